#include "devserver/text/local_stamps.h"

#include "devserver/text/local_time_text.h"
#include "standin/clock_source.h"

#include <limits>

namespace devserver::text {
namespace {

constexpr std::int64_t kDay = 86'400;
// "23:59:30.250", the end of FormatLocalTimestamp after the date and its space.
constexpr std::size_t kTimeOfDayLength = 12;

void AppendTwoDigits(char* at, std::int64_t value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

void LocalStamps::AppendTo(std::string& out, std::int64_t ticks) {
  const std::int64_t seconds = platform::FloorSeconds(ticks);
  if ((seconds < from_ || seconds >= to_) && !Learn(seconds, ticks)) {
    out += FormatLocalTimestamp(ticks);
    out += FormatUtcOffset(ticks);
    return;
  }
  const std::int64_t of_day = seconds - day_start_;
  const std::int64_t rest = ticks % platform::kTicksPerSecond;
  const std::int64_t milliseconds =
      (rest < 0 ? rest + platform::kTicksPerSecond : rest) / (platform::kTicksPerSecond / 1000);
  char time[kTimeOfDayLength] = {0, 0, ':', 0, 0, ':', 0, 0, '.'};
  AppendTwoDigits(time, of_day / 3600);
  AppendTwoDigits(time + 3, of_day / 60 % 60);
  AppendTwoDigits(time + 6, of_day % 60);
  time[9] = static_cast<char>('0' + milliseconds / 100);
  AppendTwoDigits(time + 10, milliseconds % 100);
  out += date_;
  out.append(time, kTimeOfDayLength);
  out += offset_;
}

// The day is taken as linear from this second to the local midnight that ends it only when the
// last second before that midnight reads 23:59:59 of the same date at the same offset: a day
// on which summer time starts or ends, or with a leap second, is converted second by second.
bool LocalStamps::Learn(std::int64_t seconds, std::int64_t ticks) {
  const auto fields = LocalFields(ticks);
  if (!fields || fields->tm_sec > 59) return false;
  const std::int64_t of_day = fields->tm_hour * 3600 + fields->tm_min * 60 + fields->tm_sec;
  const std::string stamp = FormatLocalTimestamp(seconds * platform::kTicksPerSecond);
  if (stamp.size() <= kTimeOfDayLength) return false;
  date_ = stamp.substr(0, stamp.size() - kTimeOfDayLength);
  offset_ = FormatUtcOffset(ticks);
  day_start_ = seconds - of_day;
  from_ = seconds;
  to_ = seconds + 1;
  const std::int64_t last = day_start_ + kDay - 1;
  if (last > std::numeric_limits<std::int64_t>::max() / platform::kTicksPerSecond) return true;
  const std::int64_t last_ticks = last * platform::kTicksPerSecond;
  if (FormatLocalTimestamp(last_ticks) == date_ + "23:59:59.000" &&
      FormatUtcOffset(last_ticks) == offset_) {
    to_ = last + 1;
  }
  return true;
}

}  // namespace devserver::text
