#pragma once

#include "devserver/server/options.h"
#include "devserver/server/tick_source.h"

#include <asio/io_context.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devserver {

// Whether the clock the plugin reads is simulated: moved to a start, run at a speed, or stepped
// in virtual time.
bool ClockIsSimulated(const ServerOptions& options);

// What paces the game loop: real time, or with --simulate virtual time that calls `on_end`
// once the duration has passed.
std::unique_ptr<TickSource> MakeTickSource(asio::io_context& game, const ServerOptions& options,
                                           std::function<void()> on_end);

// The day summary after the log, plainly, for reading in a terminal.
void PrintSummary(const std::vector<std::string>& lines);

}  // namespace devserver
