#include "devserver/console/sink.h"
#include "devserver/thread/thread_start.h"

#include "devserver/console/short_prefix.h"
#include "devserver/text/local_time_text.h"
#include "platform/wall_clock.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

namespace devserver::console {
namespace {

// "2026-12-20 23:59:30.250", as the host's line pattern starts.
constexpr std::size_t kStampSize = 23;

bool HasStamp(const std::string& line) {
  return line.size() >= kStampSize && line[4] == '-' && line[7] == '-' && line[10] == ' ' &&
         line[13] == ':' && line[16] == ':' && line[19] == '.';
}

// A batch the writer thread takes at a time, so that the queue's room comes back as the
// output takes it rather than all at once.
constexpr std::size_t kWriteBatch = 64 * 1024;

// 0, or the errno that says the output is gone for good (a broken pipe, a closed terminal, a
// full disk).
int WriteOut(const std::string& text) {
#if defined(_WIN32)
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  return errno != 0 ? errno : EIO;
#else
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    if (wrote == 0) return EIO;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
#endif
}

// `progress`: the line on standard error to keep clear of, when the lines go to a terminal.
void WriteLines(const std::shared_ptr<OutputQueue>& queue,
                const std::shared_ptr<std::atomic<int>>& output_error,
                const std::shared_ptr<ProgressLine>& progress) {
  bool gone = false;
  for (;;) {
    const std::vector<std::string> lines = queue->Take(kWriteBatch, true);
    if (lines.empty()) return;
    std::string text;
    for (const std::string& line : lines) text += line;
    // What a gone output cannot take is let go as fast as it comes.
    if (!gone) {
      int error = 0;
      if (progress) {
        progress->Around([&] { error = WriteOut(text); });
      } else {
        error = WriteOut(text);
      }
      gone = error != 0;
      if (gone) output_error->store(error);
    }
    queue->Written();
  }
}

}  // namespace

bool StandardOutputIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

Sink::Sink(std::string report_as, std::int64_t (*clock)(), std::shared_ptr<ProgressLine> progress)
    : terminal_(StandardOutputIsTerminal()), report_(std::make_shared<ReportFormat>()) {
  report_->logger_name = std::move(report_as);
  report_->clock = clock;
  queue_ = std::make_shared<OutputQueue>(
      OutputQueue::Limits{}, [report = report_, terminal = terminal_](std::uint64_t dropped) {
        const std::string text =
            std::to_string(dropped) + " log lines dropped while the output was blocked";
        const std::lock_guard lock(report->mutex);
        const spdlog::details::log_msg message(report->logger_name, spdlog::level::warn, text);
        return Format(*report->formatter, message, report->clock.load(), terminal);
      });
  KeepReportFormatter();
  // Lines to a file or a pipe are not on the terminal: there is nothing to keep clear of.
  if (!terminal_) progress.reset();
  writer_ = thread::StartThread(
      "the log's writer thread",
      [queue = queue_, output_error = output_error_, progress = std::move(progress)] {
        WriteLines(queue, output_error, progress);
      });
}

Sink::~Sink() { Finish(); }

void Sink::StampWith(std::int64_t (*clock)()) { report_->clock = clock; }

void Sink::Print(std::string text) { queue_->PushWhole(std::move(text)); }

void Sink::Answer(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (terminal_) {
      text += line + "\n";
      continue;
    }
    const std::lock_guard lock(report_->mutex);
    const spdlog::details::log_msg message(report_->logger_name, spdlog::level::info, line);
    text += Format(*report_->formatter, message, report_->clock.load(), false);
  }
  // Bounded as a log line is: a flood of `status` on the input must not grow without end.
  queue_->Push(std::move(text));
}

void Sink::Divert(std::function<void()> wake) { queue_->Divert(std::move(wake)); }

void Sink::WaitWritten(std::chrono::milliseconds stall) {
  [[maybe_unused]] const bool written = queue_->Drain(stall);
}

std::vector<std::string> Sink::TakeDiverted() { return queue_->Take(kWriteBatch, false); }

void Sink::DivertedWritten() { queue_->Written(); }

void Sink::Finish(std::chrono::milliseconds stall) {
  if (!writer_.joinable()) return;
  const bool written = queue_->Drain(stall);
  queue_->Close();
  if (written) {
    writer_.join();
  } else {
    writer_.detach();
  }
}

std::string Sink::Format(spdlog::formatter& formatter, const spdlog::details::log_msg& message,
                         std::int64_t (*clock)(), bool terminal) {
  if (terminal) {
    const std::int64_t ticks =
        clock != nullptr
            ? clock()
            : std::chrono::duration_cast<platform::Ticks>(message.time.time_since_epoch()).count();
    return ShortLine(ticks, message.level,
                     std::string_view(message.payload.data(), message.payload.size()));
  }
  spdlog::memory_buf_t formatted;
  formatter.format(message, formatted);
  std::string line(formatted.data(), formatted.size());
#if defined(_WIN32)
  // The formatter ends a line in CR LF on Windows, and standard output, a stream in text mode,
  // makes CR LF of every LF: a file or a pipe would get CR CR LF.
  if (line.ends_with("\r\n")) line.erase(line.size() - 2, 1);
#endif
  // The simulated clock's stamp in place of the machine's. Written here rather than by the
  // formatter, whose clock counts nanoseconds in 64 bits and so ends in 2262, where --clock
  // and --speed go on to the year 9999 and beyond.
  if (clock != nullptr && HasStamp(line)) {
    line.replace(0, kStampSize, text::FormatLocalTimestamp(clock()));
  }
  return line;
}

void Sink::sink_it_(const spdlog::details::log_msg& message) {
  queue_->Push(Format(*formatter_, message, report_->clock.load(), terminal_));
}

void Sink::set_pattern_(const std::string& pattern) {
  base_sink::set_pattern_(pattern);
  KeepReportFormatter();
}

void Sink::set_formatter_(std::unique_ptr<spdlog::formatter> formatter) {
  base_sink::set_formatter_(std::move(formatter));
  KeepReportFormatter();
}

// Called with the sink's lock held, or before any other thread knows the sink.
void Sink::KeepReportFormatter() {
  const std::lock_guard lock(report_->mutex);
  report_->formatter = formatter_->clone();
}

}  // namespace devserver::console
