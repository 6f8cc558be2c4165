// The files the server writes, --timeline and --chart: what is on disk after a run that was
// killed, cut short by a full disk, or started twice on the same file.
#include "testing/config_file.h"
#include "tests/devserver/devserver_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace devserver_test {
namespace {

// The only timeline row that is no data. Its two commas make it count whenever a test counts the
// lines that hold a comma.
constexpr const char* kHeader = "local_time,writer,day_number\n";

// Every output goes into the server's own folder, so a single listing of it shows both the
// finished files and whatever was left beside them.
class OutputFiles : public DevServerTest {
 protected:
  std::string PathOf(const char* name) const { return (ServerDir() / name).string(); }

  // A chart of a short simulation, as a run before this one left it.
  std::string EarlierChart(const std::string& path) {
    WriteConfig(ConfigText(true));
    auto server = Start({"--clock", "2026-12-20T12:00", "--simulate", "1h", "--chart", path},
                        {{"TZ", "UTC0"}});
    EXPECT_EQ(server->WaitForExit(60s), 0) << server->Output();
    const std::string chart = ReadFile(path);
    // The closing tag is the last thing in a chart, so it stands for a whole file. A failed check
    // here does not stop the caller, which still gets the text back.
    EXPECT_TRUE(chart.ends_with("</svg>\n")) << chart.substr(0, 200);
    return chart;
  }

  // Looks at the folder's direct entries only. A test that writes into a subfolder has to search
  // that one itself.
  bool LeftATemporaryFile() const {
    for (const auto& entry : std::filesystem::directory_iterator(ServerDir())) {
      if (entry.path().filename().string().ends_with(".partial")) return true;
    }
    return false;
  }
};

TEST_F(OutputFiles, AKilledRunKeepsThePreviousChart) {
  const std::string path = PathOf("week.svg");
  const std::string earlier = EarlierChart(path);
  auto server = Start({"--chart", path}, {{"TZ", "UTC0"}});
  ASSERT_TRUE(server->WaitForLine("loaded plugin")) << server->Output();
  server->Send("day.set 42\n");
  // The kill has to land in a run that is under way and has a day change to draw, so the test
  // waits until the log tells of day 42.
  ASSERT_TRUE(server->WaitForLine("\\] day 42 by ")) << server->Output();
  // SIGKILL cannot be caught, so no handler or destructor gets to restore anything: the earlier
  // chart must have been left alone all along.
  server->Signal(SIGKILL);
  server->WaitForExit();
  EXPECT_EQ(ReadFile(path), earlier);
}

// The chart's folder on a file system too small for it, in a mount namespace of the server's
// own: the write fails part way, as on a full disk.
TEST_F(OutputFiles, AChartCutShortByAFullDiskFailsTheRunAndKeepsThePreviousOne) {
  // Tries the same kind of mount first, because it needs rights that a container or a plain user
  // may lack. The probe's mount goes away with its namespace.
  if (std::system("unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /mnt' "
                  ">/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no mount namespace with a tmpfs here";
  }
  const std::string earlier = EarlierChart(PathOf("earlier.svg"));
  // With 4 KiB pages a file under 24 KiB takes at most 6 of the 8 pages in the 32k file system.
  // The copy therefore fits, and at least 2 pages are left for the new chart to start in and run
  // out of.
  ASSERT_LT(earlier.size(), 24u * 1024);
  const std::string disk = PathOf("disk");
  std::filesystem::create_directory(disk);
  const std::string path = disk + "/week.svg";
  // The small file system is seen only inside the namespace and is gone when the script ends, so
  // the chart and the listing are copied out first. The server's status is saved before that, or
  // cp and ls would overwrite it. A failed setup exits with 99, which cannot pass for the server's
  // own 1.
  const char* script =
      "mount -t tmpfs -o size=32k tmpfs \"$DISK\" && cp \"$EARLIER\" \"$DISK/week.svg\" || exit "
      "99; "
      "\"$@\"; status=$?; cp \"$DISK/week.svg\" \"$AFTER\"; ls -A \"$DISK\" > \"$LISTING\"; "
      "exit $status";
  // The last list is the command put in front of the server's. Its final "sh" becomes $0 of the
  // script, so that "$@" is exactly the server and its arguments.
  ServerProcess server(
      {"--server-dir", ServerDir().string(), "--plugin", HOROLANE_PLUGIN_PATH, "--clock",
       "2026-12-20T12:00", "--simulate", "7d", "--chart", path},
      {{"TZ", "UTC0"},
       {"DISK", disk},
       {"EARLIER", PathOf("earlier.svg")},
       {"AFTER", PathOf("after.svg")},
       {"LISTING", PathOf("listing.txt")}},
      {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script, "sh"});
  EXPECT_EQ(server.WaitForExit(60s), 1) << server.Output() << server.Errors();
  EXPECT_EQ(LinesMatching(server.Output(),
                          EndsWith("[error] --chart: cannot write " + path +
                                   ": No space left on device; the previous file, if any, is kept"))
                .size(),
            1u)
      << server.Output();
  EXPECT_EQ(ReadFile(PathOf("after.svg")), earlier);
  // ls -A lists dot files too, so a temporary file with a hidden name would also show up here.
  EXPECT_EQ(ReadFile(PathOf("listing.txt")), "week.svg\n");
}

TEST_F(OutputFiles, ASecondServerOnTheSameTimelineRefusesAndLeavesTheFirstsWhole) {
  const std::string path = PathOf("live.csv");
  auto first = Start({"--timeline", path}, {{"TZ", "UTC0"}});
  first->Send("day.set 5\n");
  // The first server must already hold the file when the second starts, or either of the two could
  // be the one refused.
  ASSERT_TRUE(first->WaitForLine("\\] day 5 by ")) << first->Output();
  auto second = Start({"--timeline", path}, {{"TZ", "UTC0"}});
  EXPECT_EQ(second->WaitForExit(), 1) << second->Output();
  EXPECT_EQ(LinesMatching(second->Output(),
                          EndsWith("[error] --timeline: " + path + " is being written by process " +
                                   std::to_string(first->Pid()) +
                                   " (another horolane-devserver?): it is left to it"))
                .size(),
            1u)
      << second->Output();
  // The refusal comes before the plugin is loaded, so the second run never gets as far as a game.
  EXPECT_TRUE(LinesMatching(second->Output(), "loaded plugin").empty());
  first->Send("day.set 6\nquit\n");
  ASSERT_EQ(first->WaitForExit(), 0) << first->Output();
  const std::string timeline = ReadFile(path);
  EXPECT_TRUE(timeline.starts_with(kHeader)) << timeline;
  // Had the second server emptied the file, the first's next write at its old offset would have
  // left a gap that reads as NUL bytes.
  EXPECT_EQ(timeline.find('\0'), std::string::npos);
  EXPECT_EQ(LinesMatching(timeline, ",console,5$").size(), 1u) << timeline;
  EXPECT_EQ(LinesMatching(timeline, ",console,6$").size(), 1u) << timeline;
  // The header, day 5 and day 6 make three: no row was lost, doubled or added by the second
  // server.
  EXPECT_EQ(LinesMatching(timeline, ",").size(), 3u) << timeline;
}

TEST_F(OutputFiles, ASecondServerOnTheSameChartRefuses) {
  const std::string path = PathOf("live.svg");
  auto first = Start({"--chart", path}, {{"TZ", "UTC0"}});
  ASSERT_TRUE(first->WaitForLine("loaded plugin")) << first->Output();
  auto second = Start({"--chart", path}, {{"TZ", "UTC0"}});
  EXPECT_EQ(second->WaitForExit(), 1) << second->Output();
  EXPECT_EQ(LinesMatching(second->Output(), "\\[error\\] --chart: .* is being written by process " +
                                                std::to_string(first->Pid()))
                .size(),
            1u)
      << second->Output();
  first->Send("quit\n");
  ASSERT_EQ(first->WaitForExit(), 0) << first->Output();
  // The refused server has not spoiled the first one's temporary file: on quit the chart is still
  // put in place whole.
  EXPECT_TRUE(ReadFile(path).ends_with("</svg>\n"));
  EXPECT_FALSE(LeftATemporaryFile());
}

// As the timeline writes through a link, so does the chart: the link stays, its target (at the
// end of a chain, in another folder, or not there yet) takes the new chart whole, and nothing
// is left beside either.
TEST_F(OutputFiles, AChartThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  namespace fs = std::filesystem;
  const fs::path elsewhere = ServerDir() / "charts";
  fs::create_directory(elsewhere);
  struct Case {
    const char* name;
    // The second text is stored in the link as it stands, and a relative one is resolved from the
    // link's own folder. In "chain", week.svg leads to middle.svg and that to charts/end.svg, so
    // the target is end.svg in the charts folder.
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points at
    fs::path target;
    bool target_exists;
  };
  const std::vector<Case> cases = {
      {"relative", {{"week.svg", "real.svg"}}, ServerDir() / "real.svg", true},
      {"chain",
       {{"week.svg", "middle.svg"}, {"middle.svg", "charts/end.svg"}},
       elsewhere / "end.svg",
       true},
      {"absolute", {{"week.svg", (elsewhere / "abs.svg").string()}}, elsewhere / "abs.svg", true},
      {"dangling", {{"week.svg", "charts/new.svg"}}, elsewhere / "new.svg", false},
  };
  // Made from one simulated hour while the runs below simulate two days, so the two charts differ
  // and an untouched target is noticed.
  const std::string earlier = EarlierChart(PathOf("earlier.svg"));
  WriteConfig(ConfigText(true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, points_at] : c.links) {
      // All cases share the name week.svg, and create_symlink fails on a name that is taken.
      // Removing a link leaves its target alone, and removing a missing name is no error.
      fs::remove(ServerDir() / link);
      fs::create_symlink(points_at, ServerDir() / link);
    }
    fs::remove(c.target);
    if (c.target_exists) fs::copy_file(PathOf("earlier.svg"), c.target);
    auto server =
        Start({"--clock", "2026-12-20T12:00", "--simulate", "2d", "--chart", PathOf("week.svg")},
              {{"TZ", "UTC0"}});
    EXPECT_EQ(server->WaitForExit(60s), 0) << server->Output();
    for (const auto& [link, points_at] : c.links) {
      // symlink_status looks at the link itself. A chart renamed onto week.svg would have turned
      // it into a regular file, and read_symlink below would throw on that.
      ASSERT_TRUE(fs::is_symlink(fs::symlink_status(ServerDir() / link))) << link;
      EXPECT_EQ(fs::read_symlink(ServerDir() / link).string(), points_at);
    }
    const std::string chart = ReadFile(c.target.string());
    EXPECT_TRUE(chart.ends_with("</svg>\n")) << chart.substr(0, 200);
    EXPECT_NE(chart, earlier);
    EXPECT_FALSE(LeftATemporaryFile());
    for (const auto& entry : fs::directory_iterator(elsewhere)) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".partial")) << entry.path();
    }
  }
}

// The log's lines and the rows would be cut into one another.
TEST_F(OutputFiles, ATimelineOnStandardOutputIsRefused) {
  const std::string log = PathOf("run.log");
  // The same file under two names: standard output is sent to the log, so comparing the path's
  // text with /dev/stdout would miss the second.
  for (const std::string& timeline : {std::string("/dev/stdout"), log}) {
    auto server = Start({"--timeline", timeline}, {}, {{}, "", log, ""});
    EXPECT_NE(server->WaitForExit(), 0) << timeline;
    EXPECT_NE(server->Errors().find(" is where standard output goes"), std::string::npos)
        << server->Errors();
    // The reason goes to standard error, and not even a header or a log line has reached the file.
    EXPECT_EQ(ReadFile(log), "") << timeline;
  }
}

TEST_F(OutputFiles, AFifoWithoutAReaderIsRefusedAtOnce) {
  const std::string fifo = PathOf("rows.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A plain open of a FIFO for writing waits until somebody reads it, which here would be for
  // ever.
  auto server = Start({"--timeline", fifo, "--run-for", "30"});
  EXPECT_EQ(server->WaitForExit(), 1) << server->Output();
  EXPECT_EQ(LinesMatching(server->Output(),
                          EndsWith("[error] --timeline: cannot write " + fifo +
                                   ": a FIFO that nobody reads (start its reader first)"))
                .size(),
            1u)
      << server->Output();
}

// The reader opens the FIFO and never reads: the run goes on to its end, and what found no
// room is counted.
TEST_F(OutputFiles, AFifoWhoseReaderStopsNeverHoldsUpTheGame) {
  const std::string fifo = PathOf("rows.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would itself wait for a writer, and the server is not started
  // yet.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteConfig(ConfigText(true));
  // Sixty days of rows are far more than a pipe's buffer takes, so a writer that waited for room
  // would never reach its end and the wait below would run out.
  auto server = Start(
      {"--clock", "2026-12-20T12:00", "--simulate", "60d", "--tick-ms", "1000", "--timeline", fifo},
      {{"TZ", "UTC0"}});
  EXPECT_EQ(server->WaitForExit(60s), 0) << server->Output();
  EXPECT_EQ(LinesMatching(server->Output(), R"(\[warning\] --timeline: \d+ rows dropped while its )"
                                            R"(reader was behind$)")
                .size(),
            1u)
      << server->Output();
  // Closed only after the server has ended: with no reader left its writes would fail with a
  // broken pipe, which is another case than a full one.
  close(reader);
}

}  // namespace
}  // namespace devserver_test
