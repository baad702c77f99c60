#pragma once

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that text starts with, its character in
// codePoint; 0 when text is empty or starts with a malformed or cut-off sequence.
std::size_t decodeUtf8(std::string_view text, char32_t& codePoint);
void appendCodePointAsUtf8(char32_t codePoint, std::string& out);

// What a text's first bytes say about its encoding.
enum class TextForm {
    Utf8,   // UTF-8 with or without a byte-order mark, or a single-byte code page
    Utf16,  // UTF-16 with a byte-order mark, or one that starts with two ASCII characters
    Utf32,  // UTF-32 with a byte-order mark
};
struct DetectedTextForm {
    TextForm form = TextForm::Utf8;
    std::endian order = std::endian::little;  // of UTF-16 and UTF-32
    std::size_t markBytes = 0;                // the byte-order mark to skip
};
// Judges the first four bytes of a text (all of it when shorter).
DetectedTextForm detectTextForm(std::string_view firstBytes);

// Appends UTF-16 text as UTF-8, up to its end or its first U+0000. False when a unit is not
// well-formed (a lone surrogate, an odd last byte): out then holds the text before that unit.
bool appendUtf16AsUtf8(std::string_view bytes, std::endian order, std::string& out);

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
