#pragma once

#include "host/log_sinks.h"

#include <memory>
#include <string>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>

// A logger that keeps its line pattern to itself. The host's sinks are shared with the
// host's own loggers, and spdlog 1.x's set_pattern would replace the formatter of every sink
// it holds, reformatting the host's lines; this logger never touches a sink's formatter.
class OwnPatternLogger final : public spdlog::logger {
 public:
  OwnPatternLogger(std::string name, const LogSinks& sinks);

  // Kept here, never handed to the sinks. The plugin writes no message; were it to, the
  // sinks would format the record themselves, as spdlog 1.x sinks do.
  void SetOwnPattern(const std::string& pattern);
  // The line this logger's pattern makes of `message`.
  std::string FormatLine(const spdlog::details::log_msg& message) const;

 private:
  std::unique_ptr<spdlog::formatter> formatter_;
};

// The plugin's one logger, empty until Load sets it up; released with the library.
std::shared_ptr<OwnPatternLogger>& PluginLog();

// Steps of Load: a logger "Horolane" over the host's sinks as they are now, pattern
// "%D %R [%n][%l] %v" in local time, flushing from info on. It writes nothing.
void SetUpPluginLog();
