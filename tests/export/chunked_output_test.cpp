#include "export/chunked_output.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace corvane {
namespace {

// A mix of pieces (single characters, short and long texts, runs of one character, text built
// in place, blocks larger than any buffer), given to out and flushed; returns what they make.
std::string writeMixedPieces(ChunkedOutput& out) {
    std::mt19937_64 random(16);
    std::string expected;
    for (int i = 0; i < 20'000; ++i) {
        const char letter = static_cast<char>('a' + random() % 26);
        const auto size = static_cast<std::size_t>(random() % 40);
        switch (random() % 7) {
            case 0:
                out.append(letter);
                expected.push_back(letter);
                break;
            case 1:
                out.append(size * 20, letter);
                expected.append(size * 20, letter);
                break;
            case 2:
                out.buffer().append(size, letter);
                expected.append(size, letter);
                break;
            case 3: {
                // Now and then a piece larger than the pending area, or than a whole block.
                const std::size_t length = random() % 50 == 0 ? 70'000 + size : 600 + size;
                const std::string text(length, letter);
                out.append(text);
                expected += text;
                break;
            }
            case 4:
                out.passOnIfFull();
                break;
            default: {
                const std::string text(size, letter);
                out.append(text);
                expected += text;
                break;
            }
        }
    }
    out.flush();
    return expected;
}

TEST(ChunkedOutputTest, PassesEveryPieceOnInOrder) {
    std::ostringstream stream;
    ChunkedOutput out(stream);
    const std::string expected = writeMixedPieces(out);
    EXPECT_EQ(stream.str().size(), expected.size());
    EXPECT_TRUE(stream.str() == expected);
}

// Collecting into a string of the caller's: what was there stays in front.
TEST(ChunkedOutputTest, CollectsEveryPieceInOrder) {
    std::string collected = "before:";
    ChunkedOutput out(collected);
    const std::string expected = "before:" + writeMixedPieces(out);
    EXPECT_EQ(collected.size(), expected.size());
    EXPECT_TRUE(collected == expected);
}

}  // namespace
}  // namespace corvane
