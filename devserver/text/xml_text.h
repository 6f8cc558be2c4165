#pragma once

#include <string>
#include <string_view>

namespace devserver::text {

// `text` as the character data of an XML element or attribute value: well-formed UTF-8 (see
// ValidUtf8), the five markup characters as entities, and each control character that XML 1.0
// does not allow as U+FFFD.
std::string XmlText(std::string_view text);

}  // namespace devserver::text
