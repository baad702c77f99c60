/*
 * Holds field text compactly: FieldText keeps one heap block with a 32-bit length followed by the
 * bytes, and LetterText copies a short leading piece into a fixed array.
 */
#include "tracklog/field_text.h"

#include "tracklog/text_encoding.h"

namespace corvane {

LetterText::LetterText(std::string_view text) {
    const std::string_view first = utf8Prefix(text, 1);
    std::memcpy(bytes_.data(), first.data(), std::min(first.size(), bytes_.size()));
}

void FieldText::assign(std::string_view text) {
    // Empty text keeps no block, so a null block stands for empty text.
    if (text.empty()) {
        data_.reset();
        return;
    }
    const auto size = static_cast<std::uint32_t>(text.size());
    auto block = std::make_unique_for_overwrite<char[]>(sizeof size + text.size());
    std::memcpy(block.get(), &size, sizeof size);
    std::memcpy(block.get() + sizeof size, text.data(), text.size());
    data_ = std::move(block);
}

}  // namespace corvane
