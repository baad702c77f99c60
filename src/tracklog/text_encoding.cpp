/*
 * Detects and converts the text encodings a log may arrive in, always producing UTF-8.
 * detectTextForm sniffs a byte-order mark or a zero-byte pattern, after which UTF-16 or
 * Windows-1252 bytes are converted. UTF-8 is also validated, decoded, counted, truncated and
 * case-folded by character. One strict sequence decoder serves both validation and
 * single-character decoding, and one encoder serves every conversion into UTF-8. Case folding
 * covers only ASCII letters and the two-byte Latin-1 capitals.
 */
#include "tracklog/text_encoding.h"

#include <array>
#include <cstdint>

namespace corvane {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the upper half equals Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A continuation byte has the form 10xxxxxx (0x80 to 0xBF). utf8Length and utf8Prefix treat every
// other byte as the start of a character.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool isSurrogate(char32_t codePoint) {
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// The length of the well-formed sequence at data (size > 0) whose lead byte is above 0x7F; 0 for
// a malformed one.
inline std::size_t decodeMultiByte(const unsigned char* data, std::size_t size,
                                   char32_t& codePoint) {
    const unsigned char lead = data[0];
    std::size_t length = 0;
    char32_t minimum = 0;
    // The lead byte patterns are 110xxxxx, 1110xxxx and 11110xxx. A stray continuation byte, or
    // any byte from 0xF8 up, falls through to the final branch and is malformed.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is rejected instead of being read past.
    if (length > size) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(data[k])) {
            return 0;
        }
        codePoint = (codePoint << 6) | (data[k] & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80. The upper bound
    // rejects F4 90 80 80, which decodes to 0x110000.
    if (codePoint < minimum || codePoint > 0x10FFFF || isSurrogate(codePoint)) {
        return 0;
    }
    return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = decodeMultiByte(data + i, size - i, codePoint);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// Returns the number of bytes consumed, or 0 for empty or malformed input. On a 0 return,
// codePoint must not be used; after a malformed sequence it may already hold partial bits.
std::size_t decodeUtf8(std::string_view text, char32_t& codePoint) {
    if (text.empty()) {
        return 0;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    if (data[0] < 0x80) {
        codePoint = data[0];
        return 1;
    }
    return decodeMultiByte(data, text.size(), codePoint);
}

// Expects a code point up to 0x10FFFF. For example, U+20AC takes the three-byte branch and gives
// E2 82 AC.
void appendCodePointAsUtf8(char32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Bytes from 0xA0 up map to the code point of the same value. For example, 0xE9 becomes U+00E9,
// which is written as C3 A9.
void appendWindows1252AsUtf8(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else if (byte < 0xA0) {
            appendCodePointAsUtf8(kWindows1252High[byte - 0x80], out);
        } else {
            appendCodePointAsUtf8(byte, out);
        }
    }
}

DetectedTextForm detectTextForm(std::string_view firstBytes) {
    // Returns 0x100 past the end, a value no byte can have, so a short input never matches a
    // pattern by accident.
    const auto byte = [firstBytes](std::size_t at) {
        return at < firstBytes.size()
                   ? static_cast<unsigned>(static_cast<unsigned char>(firstBytes[at]))
                   : 0x100u;
    };
    const auto isAscii = [](unsigned value) { return value >= 0x01 && value <= 0x7F; };
    // The third value is the length of the mark for the caller to skip. The UTF-32 little-endian
    // check must come before the UTF-16 one, because FF FE is also its prefix.
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        return {TextForm::Utf8, std::endian::little, 3};
    }
    // FF FE 00 00 could also be UTF-16 that starts with U+0000: a text that ends before it begins.
    if (byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0) {
        return {TextForm::Utf32, std::endian::little, 4};
    }
    if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) {
        return {TextForm::Utf32, std::endian::big, 4};
    }
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        return {TextForm::Utf16, std::endian::little, 2};
    }
    if (byte(0) == 0xFE && byte(1) == 0xFF) {
        return {TextForm::Utf16, std::endian::big, 2};
    }
    // Two ASCII characters each beside a zero byte: a single-byte log never starts so, since a
    // NUL would end its text after one character.
    if (isAscii(byte(0)) && byte(1) == 0 && isAscii(byte(2)) && byte(3) == 0) {
        // Without a mark, the length to skip is 0. For example, 41 00 42 00 is read as
        // little-endian UTF-16.
        return {TextForm::Utf16, std::endian::little, 0};
    }
    if (byte(0) == 0 && isAscii(byte(1)) && byte(2) == 0 && isAscii(byte(3))) {
        return {TextForm::Utf16, std::endian::big, 0};
    }
    return {};
}

bool appendUtf16AsUtf8(std::string_view bytes, std::endian order, std::string& out) {
    // Builds one 16-bit unit in the given byte order. For example, the bytes 3D D8 give 0xD83D
    // when little-endian and 0x3DD8 when big-endian.
    const auto unitAt = [bytes, order](std::size_t at) {
        const char32_t first = static_cast<unsigned char>(bytes[at]);
        const char32_t second = static_cast<unsigned char>(bytes[at + 1]);
        return order == std::endian::little ? first | (second << 8) : (first << 8) | second;
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t k = 0; k < units; ++k) {
        char32_t codePoint = unitAt(2 * k);
        // A zero unit ends the text with success, even when more bytes follow it.
        if (codePoint == 0) {
            return true;
        }
        if (isSurrogate(codePoint)) {
            const char32_t low = k + 1 < units ? unitAt(2 * k + 2) : 0;
            // A high surrogate (D800 to DBFF) must be followed by a low one (DC00 to DFFF). A lone
            // low surrogate fails, and so does a high surrogate in the last unit, because its low
            // is taken as 0. Anything already converted stays in out.
            if (codePoint >= 0xDC00 || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The increment
            // of k then skips the low unit.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            ++k;
        }
        appendCodePointAsUtf8(codePoint, out);
    }
    // An odd trailing byte is never read by the loop, and it makes the result false here.
    return bytes.size() % 2 == 0;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Counts code points, assuming valid UTF-8. For example, é (C3 A9) counts as one
        // character.
        count += isContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return count;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxCharacters) {
    // A text of at most maxCharacters bytes cannot hold more characters than that, so no scan is
    // needed.
    if (text.size() <= maxCharacters) {
        return text;
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[i]))) {
            // The text is cut before the lead byte of the first character past the limit, so a
            // multi-byte character is never split. For example, "aéb" with a limit of 2 gives
            // "aé", which is three bytes.
            if (characters == maxCharacters) {
                return text.substr(0, i);
            }
            ++characters;
        }
    }
    return text;
}

std::string foldCase(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (byte >= 'A' && byte <= 'Z') {
            out[i] = static_cast<char>(byte + 32);
        } else if (byte == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE (but not U+00D7, the multiplication sign) are Latin-1 capitals.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            // Adding 0x20 turns U+00C0..U+00DE into U+00E0..U+00FE without changing the byte
            // count, so folding never changes the length.
            if (next >= 0x80 && next <= 0x9E && next != 0x97) {
                out[i + 1] = static_cast<char>(next + 0x20);
            }
            // Steps over the second byte of the two-byte character, whether or not it was folded.
            ++i;
        }
    }
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Folding keeps the byte length, so texts of different sizes can never be equal. Checking the
    // size first avoids building both copies.
    return a.size() == b.size() && foldCase(a) == foldCase(b);
}

}  // namespace corvane
