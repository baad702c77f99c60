/*
 * Tests TileUrlTemplate::parse. It turns an http or https tile address with {z}, {x} and {y}
 * placeholders into a template whose url fills them from a tile id. For "none" or blank text it
 * returns nothing, which turns tiles off. For anything it refuses it throws a TileTemplateError
 * whose message gives the reason.
 */
#include "map/tile_url_template.h"

#include <gtest/gtest.h>

namespace corvane::map {
namespace {

TEST(TileUrlTemplateTest, FillsInZoomColumnAndRow) {
    const auto tiles = TileUrlTemplate::parse("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    ASSERT_TRUE(tiles);
    // The tile id lists zoom, column and row, in that order.
    EXPECT_EQ(tiles->url({12, 3343, 1785}), "https://tile.openstreetmap.org/12/3343/1785.png");
    const auto reordered =
        TileUrlTemplate::parse("http://127.0.0.1:8080/t?x={x}&y={y}&z={z}&again={z}");
    ASSERT_TRUE(reordered);
    // Placeholders may come in any order and may repeat; each occurrence is filled.
    EXPECT_EQ(reordered->url({0, 0, 0}), "http://127.0.0.1:8080/t?x=0&y=0&z=0&again=0");
    // The scheme is accepted in any letter case.
    EXPECT_TRUE(TileUrlTemplate::parse("HTTPS://Host.example/{z}/{x}/{y}.png"));
    // Surrounding blanks of a pasted address do not count.
    EXPECT_EQ(TileUrlTemplate::parse("  https://a.example/{z}/{x}/{y}.png\n")->text(),
              "https://a.example/{z}/{x}/{y}.png");
}

TEST(TileUrlTemplateTest, NoneAndBlankTurnTilesOff) {
    for (const char* text : {"none", "NONE", " None ", "", "   "}) {
        EXPECT_FALSE(TileUrlTemplate::parse(text)) << '"' << text << '"';
    }
}

struct RefusedCase {
    const char* text;
    const char* reason;
};

class RefusedTemplateTest : public ::testing::TestWithParam<RefusedCase> {};

// Only the catch path passes: a parse that returns fails the test, and the expected reason must
// appear in the message.
TEST_P(RefusedTemplateTest, SaysWhatIsWrong) {
    try {
        TileUrlTemplate::parse(GetParam().text);
        FAIL() << "accepted " << GetParam().text;
    } catch (const TileTemplateError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos)
            << error.what();
    }
}

// Refusals cover any scheme but http and https, an empty server name, a missing placeholder,
// braces other than the three placeholders, and blanks or control characters inside the address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RefusedTemplateTest,
    ::testing::Values(
        // Only the web: never a local file, never another program's scheme.
        RefusedCase{"file:///home/user/{z}/{x}/{y}.png", "http:// or https://"},
        RefusedCase{"/tmp/{z}/{x}/{y}.png", "http:// or https://"},
        RefusedCase{"ftp://host/{z}/{x}/{y}.png", "http:// or https://"},
        RefusedCase{"https:///{z}/{x}/{y}.png", "names no server"},
        RefusedCase{"https://host/{z}/{x}.png", "needs {z}, {x} and {y}"},
        RefusedCase{"https://{s}.host/{z}/{x}/{y}.png", "unknown placeholder {s}"},
        RefusedCase{"https://host/{z}/{x}/{y}.png?{", "unknown placeholder {"},
        RefusedCase{"https://host/{z} /{x}/{y}.png", "blank or a control character"},
        RefusedCase{"https://host/{z}/{x}/{y}\x01.png", "blank or a control character"}));

TEST(TileUrlTemplateTest, RefusesAnAddressLongerThanAnyTileServers) {
    const std::string longAddress = "https://host/{z}/{x}/{y}/" + std::string(3000, 'a');
    EXPECT_THROW(TileUrlTemplate::parse(longAddress), TileTemplateError);
}

}  // namespace
}  // namespace corvane::map
