#pragma once
// Unicode case mapping of UTF-8 text (full mappings, language-independent).

#include <string>
#include <string_view>

namespace engine::unicode {

// The text lower-cased by the full Unicode mapping ("ÉARTH" -> "éarth", "İ" -> "i̇"); ill-formed
// UTF-8 sequences become U+FFFD.
std::string to_lower(std::string_view utf8);

}  // namespace engine::unicode
