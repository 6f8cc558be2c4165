#pragma once

#include "devserver/record/chart_record.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace devserver::record {

// The value axis of a chart: the day numbers the run keeps to on the main part of the plot,
// and those far from them, if any, on a strip of their own above or below it, past a break,
// so that one brief write far away (a day.set 365 against a weekday policy's 1 to 7) does not
// squash everything else into a flat line.
//
// The core of a run is every value a policy wrote and the values players saw, less the
// briefest of them at either end: the lowest ones that together stood less than a twentieth of
// the run, and the highest ones alike. A value is far when it lies further from the core than
// the core is wide (and more than kLeastReach from it); every other value is on the main part.
//
// A strip of a few values (up to kMaxStripRows) gives each its own row, evenly apart, with its
// own label: on one scale from the least to the most, a 100 between a 42 and a 1085 would sit
// beside the 42's label and read as 42. More values share a scale, labelled at its ends.
struct ValueAxis {
  static constexpr std::int64_t kLeastReach = 10;
  static constexpr int kBriefShare = 20;  // a twentieth of the run
  static constexpr std::size_t kMaxStripRows = 8;

  // A part of the plot from `top` to `bottom` (pixels), with the values `least` to `most` in
  // it, drawn between `low` and `high`: the main part keeps a margin around its values.
  struct Part {
    double top;
    double bottom;
    std::int32_t least;
    std::int32_t most;
    double low;
    double high;
    // A strip's values, one row each from the bottom up; empty for a scale.
    std::vector<std::int32_t> rows = {};
    double Y(double value) const;
  };
  Part main;
  std::optional<Part> above;
  std::optional<Part> below;

  // The height of a value seen or written in the run, in whichever part holds it.
  double Y(std::int32_t value) const {
    if (above && value > main.most) return above->Y(value);
    if (below && value < main.least) return below->Y(value);
    return main.Y(value);
  }
};

// The axis of a run through `end_ticks` on the plot from `top` over `height` pixels.
ValueAxis LayOutValueAxis(const ChartRecord& record, std::int64_t end_ticks, double top,
                          double height);

}  // namespace devserver::record
