#include "devserver/console/sink.h"

#include "platform/wall_clock.h"

#include <chrono>
#include <cstdio>

namespace devserver {

void ConsoleSink::SetDivert(Divert divert) {
  const std::lock_guard lock(mutex_);
  divert_ = std::move(divert);
}

void ConsoleSink::StampWith(std::int64_t (*clock)()) {
  const std::lock_guard lock(mutex_);
  clock_ = clock;
}

void ConsoleSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t formatted;
  if (clock_ != nullptr) {
    spdlog::details::log_msg stamped = message;
    stamped.time = spdlog::log_clock::time_point(
        std::chrono::duration_cast<spdlog::log_clock::duration>(platform::Ticks(clock_())));
    formatter_->format(stamped, formatted);
  } else {
    formatter_->format(message, formatted);
  }
  if (divert_) {
    divert_(std::string(formatted.data(), formatted.size()));
  } else {
    std::fwrite(formatted.data(), 1, formatted.size(), stdout);
  }
}

void ConsoleSink::flush_() { std::fflush(stdout); }

}  // namespace devserver
