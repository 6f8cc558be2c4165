#pragma once

#include "devserver/console/output_queue.h"
#include "devserver/console/progress_line.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/base_sink.h>

namespace devserver::console {

// Whether standard output is a terminal, where a person reads it at 80 columns: what goes
// there is fitted to them (text::FitLine); in a pipe or a file nothing is wrapped.
bool StandardOutputIsTerminal();

// The host's log sink on standard output. A thread of its own writes the lines, so that an
// output that stops taking them (a pipe nobody reads, a terminal after Ctrl-S) never holds up
// the thread that logs for more than OutputQueue's wait: what finds no room then is dropped,
// and "N log lines dropped while the output was blocked" follows once the output moves again.
// While a line editor owns the terminal, it takes the lines instead, to print them above the
// line being typed. A progress line on standard error stays clear of the lines that go to a
// terminal: it is erased before them and drawn again below them.
class Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // The report of dropped lines is a warning of the logger named `report_as`. Each line is
  // stamped with the reading of `clock` (wall-clock ticks), the simulated clock when there is
  // one, rather than the system's time; null: the system's. `progress`, when given, is the
  // line on standard error that the lines keep clear of.
  explicit Sink(std::string report_as, std::int64_t (*clock)() = nullptr,
                std::shared_ptr<ProgressLine> progress = nullptr);
  // As Finish.
  ~Sink() override;

  // From now on each line is stamped with the reading of `clock`, as at construction: `clock`
  // moves the simulated clock while the server runs.
  void StampWith(std::int64_t (*clock)());

  // Text after the log that must not be dropped, such as a simulation's summary.
  void Print(std::string text);

  // An answer to an administrator's command (help, status), whole lines: on a terminal as
  // they are, elsewhere as info lines of the log, which a program reading it can tell apart.
  void Answer(const std::vector<std::string>& lines);

  // Whether the lines go to a terminal, where a person reads them at 80 columns: the log's
  // prefix is then the time of day and a level other than info (ShortLine).
  bool ToTerminal() const { return terminal_; }

  // The line editor's side: from now on `wake` is called (it must not block) when lines are
  // queued, and the editor takes them on its own thread; empty: the writer thread again.
  void Divert(std::function<void()> wake);
  // Waits until what is queued is written, as long as the output takes some within every
  // `stall`: on a console slower than the divert's wait, the line editor draws its row only
  // once the writer thread has left the console.
  void WaitWritten(std::chrono::milliseconds stall = std::chrono::seconds(1));
  std::vector<std::string> TakeDiverted();
  void DivertedWritten();

  // Gives the output what is queued for as long as it takes some within every `stall`, then
  // writes no more. The writer thread ends with it, or is left behind in a write that never
  // returns, without touching this sink again.
  void Finish(std::chrono::milliseconds stall = std::chrono::seconds(1));

  // The errno of the first write to standard output that failed, or 0.
  int OutputError() const { return output_error_->load(); }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  // Lines leave as the writer thread takes them: nothing waits here.
  void flush_() override {}
  void set_pattern_(const std::string& pattern) override;
  void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override;

 private:
  // What the report of dropped lines is made with, shared with the queue that makes it.
  struct ReportFormat {
    std::mutex mutex;
    std::unique_ptr<spdlog::formatter> formatter;
    std::string logger_name;
    std::atomic<std::int64_t (*)()> clock = nullptr;
  };

  static std::string Format(spdlog::formatter& formatter, const spdlog::details::log_msg& message,
                            std::int64_t (*clock)(), bool terminal);
  void KeepReportFormatter();

  const bool terminal_;
  std::shared_ptr<ReportFormat> report_;
  std::shared_ptr<OutputQueue> queue_;
  // Shared with the writer thread, which may outlive the sink (see Finish).
  std::shared_ptr<std::atomic<int>> output_error_ = std::make_shared<std::atomic<int>>(0);
  std::thread writer_;
};

}  // namespace devserver::console
