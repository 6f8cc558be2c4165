#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

namespace devserver {

// The host's log sink on standard output. While a line editor owns the terminal, finished
// lines go to it instead, so that it can print them above the line being typed.
class ConsoleSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  using Divert = std::function<void(std::string line)>;

  // Empty: back to writing standard output directly.
  void SetDivert(Divert divert);

  // From now on each line is stamped with the reading of `clock` (wall-clock ticks),
  // the simulated clock when there is one, rather than the system's time; null: the system's.
  void StampWith(std::int64_t (*clock)());

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

 private:
  Divert divert_;
  std::int64_t (*clock_)() = nullptr;
};

}  // namespace devserver
