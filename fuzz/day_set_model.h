#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What day.set must store for a text, worked out here on its own: the second piece of the text
// split at every U+0020, read as the C runtime's _wtoi reads a NUL-terminated wide string.
namespace fuzz {

std::vector<std::u16string_view> SpaceSeparatedPieces(std::u16string_view text);

// Leading white space, an optional sign, decimal digits (of the scripts the Windows C runtime
// reads) up to the first other character, a NUL included, clamped to the 32-bit range; no
// digits give 0.
std::int32_t ReadLikeWtoi(std::u16string_view piece);

// nullopt when the text has fewer than two pieces and nothing may be written.
std::optional<std::int32_t> ExpectedDay(std::u16string_view text);

}  // namespace fuzz
