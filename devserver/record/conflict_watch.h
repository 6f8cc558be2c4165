#pragma once

#include "devserver/record/day_write.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace devserver::record {

// Writers that store different values within one tick overwrite one another unseen: each such
// pattern (who wrote what, and what stood) is named once, not at every tick.
class ConflictWatch {
 public:
  // The warnings, each new to this watch, for the writes of one tick in their order.
  std::vector<std::string> Check(const std::vector<DayWrite>& tick);

  // Whether some write of the tick was overwritten by another writer's with another value.
  static bool AnyOverwritten(const std::vector<DayWrite>& tick);

 private:
  // writer and value overwritten, writer and value that stood
  using Pattern = std::tuple<std::string, std::int32_t, std::string, std::int32_t>;

  // Patterns are few in practice; a bound keeps a long run's memory flat all the same.
  static constexpr std::size_t kMaxPatterns = 1000;

  std::set<Pattern> seen_;
  bool full_ = false;
};

}  // namespace devserver::record
