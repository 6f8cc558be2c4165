#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devserver::record {

// The time axis of a chart in local time: lines at times of day, local midnights and months,
// and labels in rows below the plot, each as fine as the width allows. Labels that would not
// fit their space or would overlap the one before in their row are left out.
struct TimeAxis {
  enum class Kind { kTimeOfDay, kMidnight, kMonth };
  struct Line {
    double x;
    Kind kind;
  };
  struct Label {
    double x;  // of its middle
    int row;   // 0 nearest the plot
    std::string text;
  };
  std::vector<Line> lines;
  std::vector<Label> labels;
  int rows = 0;
};

// The axis of [start, end] (100 ns ticks, end after start) drawn from `left` over `width`
// pixels, in the process's time zone.
TimeAxis LayOutTimeAxis(std::int64_t start, std::int64_t end, double left, double width);

// The width in pixels that the chart's labels take for `text`: an estimate for its sans-serif
// face at 12 px, a little generous so that neighbours do not touch.
double LabelWidth(const std::string& text);

}  // namespace devserver::record
