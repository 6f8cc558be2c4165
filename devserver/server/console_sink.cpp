/*
 * Formats each log message and hands the text to the divert callback while one is set, otherwise
 * to stdout.
 */
#include "devserver/server/console_sink.h"

#include <cstdio>

namespace devserver {

void ConsoleSink::SetDivert(Divert divert) {
  // spdlog's base sink holds this mutex around sink_it_, so the callback is not swapped in
  // mid-message.
  const std::lock_guard lock(mutex_);
  divert_ = std::move(divert);
}

void ConsoleSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t formatted;
  formatter_->format(message, formatted);
  if (divert_) {
    divert_(std::string(formatted.data(), formatted.size()));
  } else {
    std::fwrite(formatted.data(), 1, formatted.size(), stdout);
  }
}

void ConsoleSink::flush_() { std::fflush(stdout); }

}  // namespace devserver
