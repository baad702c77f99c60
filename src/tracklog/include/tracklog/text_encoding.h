#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Appends the Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined map to the
// C1 control characters of the same value, as Windows itself maps them.
void appendWindows1252AsUtf8(std::string_view bytes, std::string& out);

// Number of characters (code points) in well-formed UTF-8.
std::size_t utf8Length(std::string_view text);

// The longest prefix holding at most maxCharacters characters of well-formed UTF-8.
std::string_view utf8Prefix(std::string_view text, std::size_t maxCharacters);

// Lower-cases ASCII and the Latin-1 letters, for comparisons that ignore case.
std::string foldCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace corvane
