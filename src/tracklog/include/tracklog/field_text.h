#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

// A one-character text (EW, NS) kept inline: the UTF-8 bytes of at most one character.
class LetterText {
public:
    LetterText() = default;
    // Keeps the first character of text (text must be well-formed UTF-8).
    explicit LetterText(std::string_view text);

    std::string_view view() const {
        return {bytes_.data(), ::strnlen(bytes_.data(), bytes_.size())};
    }
    operator std::string_view() const { return view(); }
    bool empty() const { return bytes_[0] == '\0'; }
    std::string str() const { return std::string(view()); }
    bool operator==(const LetterText& other) const { return view() == other.view(); }
    bool operator==(std::string_view other) const { return view() == other; }
    // True when the text is exactly the one ASCII letter: the hemisphere tests, once per fix.
    bool is(char letter) const { return bytes_[0] == letter && bytes_[1] == '\0'; }

private:
    std::array<char, 4> bytes_{};
};

// A text field of a fix (PATH, FILENAME, RESERVED). Most fixes carry none, so an empty text costs
// one null pointer and no allocation; that keeps a million fixes within a small memory budget.
class FieldText {
public:
    FieldText() = default;
    explicit FieldText(std::string_view text) { assign(text); }
    FieldText(const FieldText& other) { assign(other.view()); }
    FieldText(FieldText&&) noexcept = default;
    FieldText& operator=(const FieldText& other) {
        if (this != &other) {
            assign(other.view());
        }
        return *this;
    }
    FieldText& operator=(FieldText&&) noexcept = default;
    FieldText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    std::string_view view() const {
        if (!data_) {
            return {};
        }
        std::uint32_t size;
        std::memcpy(&size, data_.get(), sizeof size);
        return {data_.get() + sizeof size, size};
    }
    operator std::string_view() const { return view(); }
    bool empty() const { return !data_; }
    std::string str() const { return std::string(view()); }
    bool operator==(const FieldText& other) const { return view() == other.view(); }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    void assign(std::string_view text);
    std::unique_ptr<char[]> data_;
};

}  // namespace corvane
