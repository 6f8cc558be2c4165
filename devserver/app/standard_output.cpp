/*
 * Fits text to a terminal and writes it to standard output, turning errors into a reason or a
 * Failure. ForStandardOutput only shapes the text; WriteStandardOutput sends it and PrintOrFail
 * throws on a reason that is not empty.
 */
#include "devserver/app/standard_output.h"

#include "devserver/console/sink.h"
#include "devserver/text/wrapped_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace devserver::app {

namespace {

// Under the text of a line laid out in columns ("  forceday       writes 3 from ..."), where
// its first word is followed by two spaces or more; otherwise two more than the line's own.
std::size_t HangingIndent(std::string_view line) {
  const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
  const std::size_t gap = line.find("  ", lead);
  // The first space after the first word must begin the gap: "  list    shows" has its gap at 6
  // and gives column 10, while "Usage: a  b" has a single space first and gives 2.
  if (gap != std::string_view::npos && gap < 40 && line.find(' ', lead) == gap) {
    const std::size_t column = line.find_first_not_of(' ', gap);
    if (column != std::string_view::npos && column < 40) return column;
  }
  return lead + 2;
}

}  // namespace

std::string ForStandardOutput(std::string_view text) {
  if (!console::StandardOutputIsTerminal()) return std::string(text);
  return text::FitText(
      text, [](std::string_view line) { return text::FitLine(line, HangingIndent(line)); });
}

bool IsOutputFailure(int error) { return error != 0 && error != EPIPE; }

std::string WriteStandardOutput(std::string_view text) {
#if defined(_WIN32)
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return {};
  }
  return IsOutputFailure(errno) ? std::strerror(errno) : "";
#else
  std::size_t done = 0;
  // write may take only part: if 4 of 10 bytes went, the next call offers the other 6. An
  // interrupted call wrote nothing and is repeated.
  while (done < text.size()) {
    const ssize_t wrote = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return IsOutputFailure(errno) ? std::strerror(errno) : "";
    done += static_cast<std::size_t>(wrote);
  }
  return {};
#endif
}

Failure OutputFailure(const std::string& reason) {
  return Failure(kCannotWork, "cannot write standard output: " + reason);
}

void PrintOrFail(std::string_view text) {
  // A reader that has gone gives an empty reason too, so the caller carries on.
  if (const std::string reason = WriteStandardOutput(text); !reason.empty()) {
    throw OutputFailure(reason);
  }
}

}  // namespace devserver::app
