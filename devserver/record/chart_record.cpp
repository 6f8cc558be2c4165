#include "devserver/record/chart_record.h"

#include <algorithm>

namespace devserver::record {

ChartRecord::ChartRecord(std::int64_t start_ticks, std::int32_t start_day)
    : start_ticks_(start_ticks),
      start_day_(start_day),
      seen_day_(start_day),
      seen_since_(start_ticks),
      seen_by_day_(start_ticks) {}

// What stands from one event to the next within a sample counts towards its longest value;
// from its last event on, a chart sees the value stand by itself.
void ChartRecord::Seen(std::int64_t ticks, std::int32_t day) {
  if (!seen_.samples.empty() && Slot(seen_.samples.back().ticks) == Slot(ticks)) {
    Credit(seen_.samples.back(), seen_day_, ticks - seen_since_);
  }
  Add(seen_, ticks, day);
  seen_by_day_.Add(ticks, day);
  seen_day_ = day;
  seen_since_ = ticks;
}

// Of two values, the one credited longer leads; a value that comes back adds up while it leads.
void ChartRecord::Credit(ChartSeries::Sample& sample, std::int32_t day, std::int64_t ticks) {
  if (sample.longest == day) {
    sample.longest_ticks += ticks;
  } else if (ticks > sample.longest_ticks) {
    sample.longest = day;
    sample.longest_ticks = ticks;
  }
}

void ChartRecord::Wrote(std::int64_t ticks, std::string_view writer, std::int32_t day) {
  auto series = writes_.find(writer);
  if (series == writes_.end()) series = writes_.emplace(std::string(writer), ChartSeries{}).first;
  Add(series->second, ticks, day);
}

void ChartRecord::Overwritten(std::int64_t ticks) { Add(overwrites_, ticks, 0); }

// The value before the jump stood until it, not across it.
void ChartRecord::Jumped(std::int64_t from, std::int64_t to) {
  if (to <= from) return;
  if (!seen_.samples.empty() && Slot(seen_.samples.back().ticks) == Slot(from)) {
    Credit(seen_.samples.back(), seen_day_, from - seen_since_);
  }
  seen_since_ = to;
  jumps_.push_back({from, to});
}

void ChartRecord::Add(ChartSeries& series, std::int64_t ticks, std::int32_t day) {
  ++series.events;
  std::vector<ChartSeries::Sample>& samples = series.samples;
  if (!samples.empty() && Slot(samples.back().ticks) == Slot(ticks)) {
    ChartSeries::Sample& sample = samples.back();
    sample.low = std::min(sample.low, day);
    sample.high = std::max(sample.high, day);
    sample.last = day;
    sample.last_ticks = ticks;
    return;
  }
  samples.push_back({ticks, day, day, day, ticks, day, 0});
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
      const ChartSeries::Sample& next = samples[i];
      Credit(merged, merged.last, next.ticks - merged.last_ticks);
      Credit(merged, next.longest, next.longest_ticks);
      merged.low = std::min(merged.low, next.low);
      merged.high = std::max(merged.high, next.high);
      merged.last = next.last;
      merged.last_ticks = next.last_ticks;
    } else {
      samples[kept++] = samples[i];
    }
  }
  samples.resize(kept);
}

}  // namespace devserver::record
