// The files the server writes, in the process itself and on either system: a chart put in
// place whole, a second writer refused with the holder named, and a failure told in the
// system's own words with the previous file kept.
#include "devserver/record/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace devserver_test {
namespace {

namespace fs = std::filesystem;
using devserver::record::KeptFiles;
using devserver::record::LiveOutput;
using devserver::record::OutputKind;
using devserver::record::WholeOutput;

constexpr const char* kChart = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" )"
                               R"(font-family="DejaVu Sans, Verdana, sans-serif">)"
                               "\n</svg>\n";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("horolane-output-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string PathOf(const char* name) const { return (dir_ / name).string(); }
  bool LeftATemporaryFile() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().ends_with(".partial")) return true;
    }
    return false;
  }

  fs::path dir_;
};

TEST_F(OutputFile, AChartReplacesThePreviousOneWholeAndLeavesNothingBeside) {
  const std::string path = PathOf("week.svg");
  WriteAll(path, kChart);
  const std::string next = std::string(kChart) + "<!-- the next run -->\n";
  {
    WholeOutput chart(path, OutputKind::kChart, {});
    EXPECT_TRUE(fs::exists(chart.TemporaryPath()));
    EXPECT_EQ(ReadAll(path), kChart);  // nothing of the new one until it is whole
    EXPECT_EQ(chart.Commit(next), "");
  }
  EXPECT_EQ(ReadAll(path), next);
  EXPECT_FALSE(LeftATemporaryFile());
}

TEST_F(OutputFile, ARunThatNeverCommitsKeepsThePreviousChart) {
  const std::string path = PathOf("week.svg");
  WriteAll(path, kChart);
  { WholeOutput chart(path, OutputKind::kChart, {}); }
  EXPECT_EQ(ReadAll(path), kChart);
  EXPECT_FALSE(LeftATemporaryFile());
}

// In the same process too the second opening is another holder of the file: both systems
// lock per opening, which is what a second server would be.
TEST_F(OutputFile, ASecondWriterIsRefusedNamingTheHolderAndTheFirstGoesOnWhole) {
  struct Case {
    const char* name;
    OutputKind kind;
    std::function<std::shared_ptr<void>(const std::string&)> open;
  };
  const Case cases[] = {
      {"timeline", OutputKind::kTimeline,
       [](const std::string& path) {
         return std::make_shared<LiveOutput>(path, OutputKind::kTimeline, KeptFiles{});
       }},
      {"chart", OutputKind::kChart,
       [](const std::string& path) {
         return std::make_shared<WholeOutput>(path, OutputKind::kChart, KeptFiles{});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(c.name);
    auto first = c.open(path);
    if (c.kind == OutputKind::kTimeline) {
      auto& timeline = *static_cast<LiveOutput*>(first.get());
      ASSERT_TRUE(timeline.Queue("local_time,writer,day_number\n2026-12-20 12:00,console,5\n"));
      ASSERT_EQ(timeline.Flush(), "");
    }
    try {
      c.open(path);
      ADD_FAILURE() << "a second writer was let in";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), path + " is being written by process " +
                                               std::to_string(getpid()) +
                                               " (another horolane-devserver?): it is left to it");
    }
    if (c.kind == OutputKind::kTimeline) {
      auto& timeline = *static_cast<LiveOutput*>(first.get());
      ASSERT_TRUE(timeline.Queue("2026-12-20 12:01,console,6\n"));
      EXPECT_EQ(timeline.Close(), "");
      EXPECT_EQ(ReadAll(path),
                "local_time,writer,day_number\n2026-12-20 12:00,console,5\n"
                "2026-12-20 12:01,console,6\n");
    } else {
      EXPECT_EQ(static_cast<WholeOutput*>(first.get())->Commit(kChart), "");
      EXPECT_EQ(ReadAll(path), kChart);
    }
    first.reset();
    EXPECT_NO_THROW(c.open(path)) << "the lock outlived its holder";
  }
  EXPECT_FALSE(LeftATemporaryFile());
}

// What stands in the chart's place by the time it is done cannot be replaced by a file: the
// system's reason is told, not the C runtime's catch-all, and what is there stays.
TEST_F(OutputFile, AChartThatCannotBePutInPlaceSaysWhyAndKeepsWhatIsThere) {
  const std::string path = PathOf("week.svg");
  WholeOutput chart(path, OutputKind::kChart, {});
  fs::create_directory(path);
  WriteAll(fs::path(path) / "inside", "kept");
  const std::string message = chart.Commit(kChart);
  const std::string kept = "; the previous file, if any, is kept";
#if defined(_WIN32)
  // Windows' own words ("Access is denied", Wine's "Access denied") with their number.
  const std::string reason = " denied (error 5)";
#else
  const std::string reason = ": Is a directory";
#endif
  EXPECT_TRUE(message.starts_with("cannot write " + path + ": ")) << message;
  EXPECT_TRUE(message.ends_with(reason + kept)) << message;
  EXPECT_EQ(ReadAll(fs::path(path) / "inside"), "kept");
  EXPECT_FALSE(LeftATemporaryFile());
}

}  // namespace
}  // namespace devserver_test
