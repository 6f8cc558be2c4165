#pragma once

#include "host/export.h"

#include <memory>
#include <vector>

#include <spdlog/sinks/sink.h>

using LogSinks = std::vector<std::shared_ptr<spdlog::sinks::sink>>;

// The host's own sink list, shared with the host's loggers.
HOST_API LogSinks& GetLogSinks();
