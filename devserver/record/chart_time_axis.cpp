#include "devserver/record/chart_time_axis.h"

#include "devserver/record/local_days.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace devserver::record {
namespace {

using std::chrono::year_month_day;

constexpr std::int64_t kDayTicks = 86'400 * platform::kTicksPerSecond;
constexpr double kGap = 8;  // between two labels of a row

constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// Steps between two labelled times of day, in minutes.
constexpr std::array<int, 10> kTimeSteps = {1, 5, 10, 15, 30, 60, 120, 180, 360, 720};

struct LocalDay {
  year_month_day date;
  std::int64_t begin;  // within the span
  std::int64_t end;
  bool starts_at_midnight;  // and not at the start of the span
};

std::vector<LocalDay> DaysOf(std::int64_t start, std::int64_t end) {
  std::vector<LocalDay> days;
  std::int64_t begin = start;
  bool at_midnight = false;
  while (begin < end) {
    const std::optional<std::int64_t> next = NextLocalDayStart(begin);
    days.push_back({LocalDate(begin), begin, next ? std::min(*next, end) : end, at_midnight});
    if (!next) break;
    begin = *next;
    at_midnight = true;
  }
  return days;
}

unsigned MonthIndex(year_month_day date) { return static_cast<unsigned>(date.month()) - 1; }
unsigned DayOfMonth(year_month_day date) { return static_cast<unsigned>(date.day()); }
const char* Weekday(year_month_day date) {
  return kWeekdays[std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()];
}
std::string Short(const char* name, std::size_t length) { return std::string(name, length); }

// A day's label in one of several forms, longest first.
using DayForm = std::function<std::string(year_month_day)>;
const std::vector<DayForm>& DayForms() {
  static const std::vector<DayForm> forms = {
      [](year_month_day d) {
        return fmt::format("{} {:04}-{:02}-{:02}", Weekday(d), static_cast<int>(d.year()),
                           MonthIndex(d) + 1, DayOfMonth(d));
      },
      [](year_month_day d) {
        return fmt::format("{} {:04}-{:02}-{:02}", Short(Weekday(d), 3), static_cast<int>(d.year()),
                           MonthIndex(d) + 1, DayOfMonth(d));
      },
      [](year_month_day d) {
        return fmt::format("{} {:02}-{:02}", Short(Weekday(d), 3), MonthIndex(d) + 1,
                           DayOfMonth(d));
      },
      // From here on the month and its year have a row of their own.
      [](year_month_day d) { return fmt::format("{}", DayOfMonth(d)); },
  };
  return forms;
}
constexpr std::size_t kFirstFormWithoutMonth = 3;

const std::vector<DayForm>& MonthForms() {
  static const std::vector<DayForm> forms = {
      [](year_month_day d) {
        return fmt::format("{} {}", kMonths[MonthIndex(d)], static_cast<int>(d.year()));
      },
      [](year_month_day d) {
        return fmt::format("{} {}", Short(kMonths[MonthIndex(d)], 3), static_cast<int>(d.year()));
      },
      // From here on the year has a row of its own.
      [](year_month_day d) { return Short(kMonths[MonthIndex(d)], 3); },
      [](year_month_day d) { return Short(kMonths[MonthIndex(d)], 1); },
  };
  return forms;
}
constexpr std::size_t kFirstMonthFormWithoutYear = 2;

// The first form, from `first` on, whose text for `date` fits `room`.
std::optional<std::string> Fitting(const std::vector<DayForm>& forms, std::size_t first,
                                   year_month_day date, double room) {
  for (std::size_t i = first; i < forms.size(); ++i) {
    std::string text = forms[i](date);
    if (LabelWidth(text) <= room) return text;
  }
  return std::nullopt;
}

// The longest form whose text fits `room` for a date whose names are long (a Wednesday, the
// 28th of September): every full span then takes that form.
std::size_t FormFor(const std::vector<DayForm>& forms, double room) {
  const year_month_day widest{std::chrono::year{2022}, std::chrono::September,
                              std::chrono::day{28}};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (LabelWidth(forms[i](widest)) <= room) return i;
  }
  return forms.size();
}

class Layout {
 public:
  Layout(std::int64_t start, std::int64_t end, double left, double width)
      : start_(start),
        end_(end),
        left_(left),
        width_(width),
        day_width_(width * static_cast<double>(kDayTicks) / static_cast<double>(end - start)) {}

  TimeAxis Build() {
    const std::vector<LocalDay> days = DaysOf(start_, end_);
    const bool times = LayTimesOfDay(days);
    const int day_row = times ? 1 : 0;
    const std::size_t form = FormFor(DayForms(), day_width_ - kGap);
    LayMidnights(days, form >= kFirstFormWithoutMonth);
    if (form < kFirstFormWithoutMonth) {
      LayDays(days, form, day_row);
    } else if (form < DayForms().size()) {
      LayDays(days, form, day_row);
      LayWeekdays(days, day_row + 1);
      LayMonths(days, day_row + 2);
    } else {
      LayMonths(days, day_row);
    }
    return std::move(axis_);
  }

 private:
  double X(std::int64_t ticks) const {
    return left_ +
           width_ * static_cast<double>(ticks - start_) / static_cast<double>(end_ - start_);
  }

  // Kept unless it would run past the axis or into the row's last label.
  void Label(double x, int row, std::string text) {
    const double half = LabelWidth(text) / 2;
    if (x - half < left_ - 30 || x + half > left_ + width_ + 20) return;
    for (auto it = axis_.labels.rbegin(); it != axis_.labels.rend(); ++it) {
      if (it->row != row) continue;
      if (it->x + LabelWidth(it->text) / 2 + kGap > x - half) return;
      break;
    }
    axis_.rows = std::max(axis_.rows, row + 1);
    axis_.labels.push_back({x, row, std::move(text)});
  }

  // Over a run of a few days or less: "06:00", "12:00" between the midnights.
  bool LayTimesOfDay(const std::vector<LocalDay>& days) {
    int step = 0;
    for (const int minutes : kTimeSteps) {
      if (day_width_ * minutes / 1440.0 >= LabelWidth("00:00") + 2 * kGap) {
        step = minutes;
        break;
      }
    }
    if (step == 0) return false;
    for (const LocalDay& day : days) {
      for (int minute = step; minute < 1440; minute += step) {
        const std::optional<std::int64_t> at = LocalInstant(day.date, minute);
        if (!at || *at <= start_ || *at >= end_ || *at < day.begin || *at >= day.end) continue;
        axis_.lines.push_back({X(*at), TimeAxis::Kind::kTimeOfDay});
        Label(X(*at), 0, fmt::format("{:02}:{:02}", minute / 60, minute % 60));
      }
    }
    return true;
  }

  // Every midnight while days are a few pixels wide, then the months' first, then the years'.
  // Where the labels name the months apart from the days, their bounds stand out, or the years'
  // where the months are too narrow to be named.
  void LayMidnights(const std::vector<LocalDay>& days, bool months_apart) {
    const double month_width = day_width_ * 30.4;
    const bool months_named = FormFor(MonthForms(), day_width_ * 28 - kGap) < MonthForms().size();
    const int years = YearStep();
    for (const LocalDay& day : days) {
      if (!day.starts_at_midnight) continue;
      const bool month = DayOfMonth(day.date) == 1;
      const bool year =
          month && MonthIndex(day.date) == 0 && static_cast<int>(day.date.year()) % years == 0;
      const bool drawn = day_width_ >= 5 || (month && month_width >= 6) || year;
      if (!drawn) continue;
      const bool strong = months_apart && (months_named ? month : year);
      axis_.lines.push_back(
          {X(day.begin), strong ? TimeAxis::Kind::kMonth : TimeAxis::Kind::kMidnight});
    }
  }

  // Every year, or over decades every second, fifth, tenth... so that their labels fit.
  int YearStep() const {
    const double year_width = day_width_ * 365.25;
    for (const int step : {1, 2, 5, 10, 20, 50}) {
      if (year_width * step >= LabelWidth("2000") + kGap) return step;
    }
    return 100;
  }

  // Each day's label in the middle of its part of the span, shorter where the part is short.
  void LayDays(const std::vector<LocalDay>& days, std::size_t form, int row) {
    const std::size_t shortest = form < kFirstFormWithoutMonth ? kFirstFormWithoutMonth - 1 : form;
    for (const LocalDay& day : days) {
      const double room = X(day.end) - X(day.begin) - kGap;
      for (std::size_t f = form; f <= shortest; ++f) {
        std::string text = DayForms()[f](day.date);
        if (LabelWidth(text) <= room) {
          Label((X(day.begin) + X(day.end)) / 2, row, std::move(text));
          break;
        }
      }
    }
  }

  // Under each day of the month, its weekday, as short as it must be.
  void LayWeekdays(const std::vector<LocalDay>& days, int row) {
    for (const LocalDay& day : days) {
      const double room = X(day.end) - X(day.begin) - 2;
      const std::string name = Weekday(day.date);
      for (const std::size_t length : {name.size(), std::size_t{3}, std::size_t{2}}) {
        std::string text = name.substr(0, length);
        if (LabelWidth(text) <= room) {
          Label((X(day.begin) + X(day.end)) / 2, row, std::move(text));
          break;
        }
      }
    }
  }

  // The months, and below them the years when the months' labels have none.
  void LayMonths(const std::vector<LocalDay>& days, int row) {
    const std::size_t form = FormFor(MonthForms(), day_width_ * 28 - kGap);
    if (form >= MonthForms().size()) {
      LayYears(days, row);
      return;
    }
    ForEachSpan(
        days,
        [](year_month_day a, year_month_day b) {
          return a.year() == b.year() && a.month() == b.month();
        },
        [&](year_month_day date, std::int64_t begin, std::int64_t end) {
          if (auto text = Fitting(MonthForms(), form, date, X(end) - X(begin) - kGap)) {
            Label((X(begin) + X(end)) / 2, row, std::move(*text));
          }
        });
    if (form >= kFirstMonthFormWithoutYear) LayYears(days, row + 1);
  }

  // Each year's number in the middle of its part of the span, or, when only some years are
  // named, at the start of each of those.
  void LayYears(const std::vector<LocalDay>& days, int row) {
    const int step = YearStep();
    ForEachSpan(
        days, [](year_month_day a, year_month_day b) { return a.year() == b.year(); },
        [&](year_month_day date, std::int64_t begin, std::int64_t end) {
          const int year = static_cast<int>(date.year());
          std::string text = fmt::format("{}", year);
          if (step == 1 && LabelWidth(text) <= X(end) - X(begin) - kGap) {
            Label((X(begin) + X(end)) / 2, row, std::move(text));
          } else if (step > 1 && year % step == 0 && begin > start_) {
            Label(X(begin), row, std::move(text));
          }
        });
  }

  // Runs of days that `same` puts together, each given to `lay` with its part of the span.
  template <typename Same, typename Lay>
  static void ForEachSpan(const std::vector<LocalDay>& days, Same same, Lay lay) {
    std::size_t first = 0;
    for (std::size_t i = 1; i <= days.size(); ++i) {
      if (i < days.size() && same(days[first].date, days[i].date)) continue;
      lay(days[first].date, days[first].begin, days[i - 1].end);
      first = i;
    }
  }

  std::int64_t start_;
  std::int64_t end_;
  double left_;
  double width_;
  double day_width_;  // pixels per 24 hours
  TimeAxis axis_;
};

}  // namespace

double LabelWidth(const std::string& text) {
  // DejaVu Sans at 12 px: figures 7.6 px, letters 7 px on average, the space 3.8 px.
  double width = 0;
  for (const char c : text) width += c == ' ' ? 3.8 : (c >= '0' && c <= '9') ? 7.6 : 7.2;
  return width;
}

TimeAxis LayOutTimeAxis(std::int64_t start, std::int64_t end, double left, double width) {
  return Layout(start, end, left, width).Build();
}

}  // namespace devserver::record
