#include "lifecycle/plugin_log.h"

OwnPatternLogger::OwnPatternLogger(std::string name, const LogSinks& sinks)
    : spdlog::logger(std::move(name), sinks.begin(), sinks.end()) {}

void OwnPatternLogger::SetOwnPattern(const std::string& pattern) {
  // The lines end as they do on the Windows server, with a carriage return.
  formatter_ = std::make_unique<spdlog::pattern_formatter>(
      pattern, spdlog::pattern_time_type::local, "\r\n");
}

std::string OwnPatternLogger::FormatLine(const spdlog::details::log_msg& message) const {
  spdlog::memory_buf_t line;
  if (formatter_) formatter_->format(message, line);
  return {line.data(), line.size()};
}

std::shared_ptr<OwnPatternLogger>& PluginLog() {
  static std::shared_ptr<OwnPatternLogger> log;
  return log;
}

void SetUpPluginLog() {
  std::shared_ptr<OwnPatternLogger>& log = PluginLog();
  // Not entered in spdlog's registry: the handle is the logger's only owner.
  log = std::make_shared<OwnPatternLogger>("Horolane", GetLogSinks());
  log->SetOwnPattern("%D %R [%n][%l] %v");
  log->flush_on(spdlog::level::info);
}
