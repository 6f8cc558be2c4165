#include "standin/host.h"

#include "host/served_host.h"
#include "standin/text.h"

#include <spdlog/pattern_formatter.h>

namespace standin {
namespace {

// The host's own line format, which lives in its sinks; the plugin must never change it.
constexpr const char* kHostPattern = "%Y-%m-%d %H:%M:%S.%e [%n] [%l] %v";

std::string DescribeCall(const RegistryCall& call) {
  const char* verb = call.operation == RegistryOperation::kRegister ? "registered" : "removed";
  return fmt::format("{} {} \"{}\" (FString count {})", verb, ChannelName(call.channel), call.id,
                     call.fstring_num);
}

// The plugin's text, which may carry bytes of its configuration file (the JSON library quotes
// what it last read), as well-formed UTF-8: bytes that are not become U+FFFD, so that the log
// stays text. Well-formed text is left as it is.
std::string AsLogText(const std::string& text) { return ToUtf8(FromUtf8(text)); }

}  // namespace

Host::Host(GameLayout layout, LogSinks sinks)
    : game_(std::make_unique<GameWorld>(layout)),
      sinks_(std::move(sinks)),
      logger_(std::make_shared<spdlog::logger>(kHostLoggerName, sinks_.begin(), sinks_.end())) {
  Serve(*this);
  logger_->set_pattern(kHostPattern);
  logger_->flush_on(spdlog::level::info);
  // The engine's view of each call, for whoever debugs the plugin against the host; the
  // program embedding the host says what they mean to an administrator.
  registry_.OnCall([this](const RegistryCall& call) {
    logger_->debug("{}", DescribeCall(call));
    call_listeners_.Notify(call);
  });
  game_->OnForcedUpdate([this](const ForcedUpdate& update) {
    logger_->debug("{}: AShooterGameState.ForceNetUpdate({}, {}, {}) DayNumber={}", update.writer,
                   update.arguments[0], update.arguments[1], update.arguments[2],
                   update.day_number);
    update_listeners_.Notify(update);
  });
}

Host::~Host() {
  UnloadPlugin();
  Withdraw(*this);
}

LoadOutcome Host::LoadPlugin(const std::string& path) {
  // The record starts afresh with each load, so that a server reloading for weeks keeps no
  // more than one load's calls and its unload's.
  registry_.ClearCalls();
  LoadOutcome outcome = loader_.Load(path);
  if (outcome.loaded) {
    logger_->info("loaded plugin {}", path);
  } else {
    logger_->error("failed to load plugin {}: {}", AsLogText(path), AsLogText(outcome.error));
  }
  return outcome;
}

void Host::UnloadPlugin() {
  if (!loader_.IsLoaded()) return;
  const std::string path = loader_.Path();
  const std::string failure = loader_.Unload();
  if (failure.empty()) {
    logger_->info("unloaded plugin {}", path);
  } else {
    logger_->error("plugin {} failed at unload: {}", AsLogText(path), AsLogText(failure));
  }
}

bool Host::RunConsole(std::u16string_view line) {
  return registry_.DispatchConsole(line, game_->World());
}

bool Host::RunRcon(std::u16string_view body) {
  return registry_.DispatchRcon(body, game_->World());
}

}  // namespace standin
