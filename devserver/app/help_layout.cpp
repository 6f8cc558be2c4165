/*
 * Lays out help text line by line, choosing each line's hanging indent from how it begins.
 */
#include "devserver/app/help_layout.h"

#include "devserver/text/wrapped_text.h"

#include <algorithm>
#include <vector>

namespace devserver::app {
namespace {

constexpr std::string_view kContinued = " \\";

std::vector<std::string> FitHelpLine(std::string_view line, std::size_t width) {
  // An empty or all-blank line finds no character, and min turns that npos into the line's length.
  const std::size_t lead = std::min(line.find_first_not_of(' '), line.size());
  if (line.starts_with("  -")) return text::FitLine(line, kHelpTextColumn, width);
  if (lead != 2) return text::FitLine(line, lead, width);
  // Room for the continuation mark is taken off first: at width 80 the text is fitted to 78.
  std::vector<std::string> lines = text::FitLine(line, lead + 2, width - kContinued.size());
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i] += kContinued;
  return lines;
}

}  // namespace

std::string FitHelp(std::string_view help, std::size_t width) {
  return text::FitText(help, [width](std::string_view line) { return FitHelpLine(line, width); });
}

}  // namespace devserver::app
