#pragma once

#include <cstddef>
#include <string_view>

namespace devserver::check {

// How deep the plugin lets arrays and objects nest in config.json before it refuses the file.
inline constexpr std::size_t kPluginNestingLimit = 64;

// Whether the first JSON value of `text` opens more than `levels` arrays and objects one inside
// another before anything else ends its parse. Nothing is kept, so that a file of nothing but
// '[' costs no memory in proportion to its size.
bool NestsDeeperThan(std::string_view text, std::size_t levels);

}  // namespace devserver::check
