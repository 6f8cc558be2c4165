#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::app {

// The one of `known` options that `given` most likely mistypes (a letter missing, added,
// changed or two swapped, at most two such slips, and fewer than a third of its letters):
// "--chek" gives "--check". None when no option is that near, or two are equally near.
std::optional<std::string> NearestOption(std::string_view given,
                                         const std::vector<std::string>& known);

}  // namespace devserver::app
