#include "devserver/sim/chart_record.h"

#include <algorithm>

namespace devserver {

ChartRecord::ChartRecord(std::int64_t start_ticks, std::int32_t start_day)
    : start_ticks_(start_ticks),
      start_day_(start_day),
      seen_day_(start_day),
      seen_since_(start_ticks) {}

// The value that stood until now is credited to the sample of its change; of two values in one
// sample, the one credited longer stays (a value that comes back adds up only while it leads).
void ChartRecord::Seen(std::int64_t ticks, std::int32_t day) {
  if (!seen_.samples.empty()) {
    ChartSeries::Sample& sample = seen_.samples.back();
    const std::int64_t stood = ticks - seen_since_;
    if (sample.longest == seen_day_) {
      sample.longest_ticks += stood;
    } else if (stood > sample.longest_ticks) {
      sample.longest = seen_day_;
      sample.longest_ticks = stood;
    }
  }
  Add(seen_, ticks, day);
  seen_day_ = day;
  seen_since_ = ticks;
}

void ChartRecord::Wrote(std::int64_t ticks, std::string_view writer, std::int32_t day) {
  auto series = writes_.find(writer);
  if (series == writes_.end()) series = writes_.emplace(std::string(writer), ChartSeries{}).first;
  Add(series->second, ticks, day);
}

void ChartRecord::Overwritten(std::int64_t ticks) { Add(overwrites_, ticks, 0); }

void ChartRecord::Add(ChartSeries& series, std::int64_t ticks, std::int32_t day) {
  ++series.events;
  std::vector<ChartSeries::Sample>& samples = series.samples;
  if (!samples.empty() && Slot(samples.back().ticks) == Slot(ticks)) {
    ChartSeries::Sample& sample = samples.back();
    sample.low = std::min(sample.low, day);
    sample.high = std::max(sample.high, day);
    sample.last = day;
    return;
  }
  samples.push_back({ticks, day, day, day, day, 0});
  if (samples.size() <= kMaxSamples) return;
  // Coarser for every series at once, so that they all keep the same resolution.
  while (samples.size() > kMaxSamples) {
    resolution_ *= 2;
    Merge(seen_);
    for (auto& [writer, writes] : writes_) Merge(writes);
    Merge(overwrites_);
  }
}

void ChartRecord::Merge(ChartSeries& series) const {
  std::vector<ChartSeries::Sample>& samples = series.samples;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (kept > 0 && Slot(samples[kept - 1].ticks) == Slot(samples[i].ticks)) {
      ChartSeries::Sample& merged = samples[kept - 1];
      merged.low = std::min(merged.low, samples[i].low);
      merged.high = std::max(merged.high, samples[i].high);
      merged.last = samples[i].last;
      if (merged.longest == samples[i].longest) {
        merged.longest_ticks += samples[i].longest_ticks;
      } else if (samples[i].longest_ticks > merged.longest_ticks) {
        merged.longest = samples[i].longest;
        merged.longest_ticks = samples[i].longest_ticks;
      }
    } else {
      samples[kept++] = samples[i];
    }
  }
  samples.resize(kept);
}

}  // namespace devserver
