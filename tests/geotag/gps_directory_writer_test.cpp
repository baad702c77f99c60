/*
 * Checks tiffWithGpsPosition, which takes the bytes of a TIFF block and returns them with GPS tags
 * 0 to 4 set to a position. Blocks are built with TiffTestBlock at fixed offsets, so each test
 * knows exactly which bytes may change. When a GPS directory has room for every tag, its entries
 * and values are overwritten in place; otherwise a new GPS directory is appended. When IFD0 lacks
 * a GPS pointer, a copy of IFD0 holding one is appended and the header repointed. Results are read
 * back with tiff::readStructure and compared byte by byte with the input.
 */
#include "geotag/gps_directory_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tiff_test_block.h"

namespace corvane {
namespace {

using test::TiffTestBlock;
using tiff::ByteOrder;

// Latitude 22°32′35.16″ S and longitude 113°54′12.24″ W, each part a rational as written to tags 2
// and 4.
const GpsPosition kPosition{
    'S', {{{22, 1}, {32, 1}, {3516, 100}}}, 'W', {{{113, 1}, {54, 1}, {1224, 100}}}};

// GPS tag 6 is the altitude in the EXIF GPS directory; the tests use it as a tag the writer must
// leave alone.
constexpr std::uint16_t kAltitude = 6;

// IFD0 (8-38) with the Make text at 200 and a pointer to the Exif directory (60-78), then IFD1
// (160-178): no GPS directory, and no room in IFD0 for a pointer to one.
TiffTestBlock blockWithoutGps(ByteOrder order = ByteOrder::LittleEndian) {
    TiffTestBlock block(order);
    // IFD0 at 8 with two entries ends at 8 + 2 + 2 × 12 + 4 = 38, which is where the offsets above
    // come from.
    block.ifd0At(8)
        .directory(
            8, {block.at(0x010F, tiff::kAscii, 6, 200), block.pointer(tiff::kExifPointerTag, 60)},
            160)
        .directory(60, {block.inlined(0x9000, 7, 4, "0230")})
        .directory(160, {block.inlined(0x0103, tiff::kShort, 1, block.u16(6))})
        .bytes(200, std::string("Maker\0", 6));
    return block;
}

// The same with a GPS directory at 220 holding gpsEntries, and value room from 300 on.
TiffTestBlock blockWithGps(const std::vector<test::TestEntry>& gpsEntries) {
    // With a third entry IFD0 spans 8 to 50, and the GPS pointer's value field lies at 34 + 8 = 42
    // to 46.
    TiffTestBlock block = blockWithoutGps();
    block
        .directory(
            8,
            {block.at(0x010F, tiff::kAscii, 6, 200), block.pointer(tiff::kExifPointerTag, 60),
             block.pointer(tiff::kGpsPointerTag, 220)},
            160)
        .directory(220, gpsEntries)
        .bytes(300, std::string(80, '\x77'));
    return block;
}

// How a test's GPS directory holds the five tags and an altitude, whose value lies at 348.
struct GpsLayout {
    bool version = true;
    // Count of both reference entries; the inlined four-byte value field holds the letter and its
    // NUL at either count.
    std::uint32_t refCount = 2;
    std::uint32_t latitudeCount = 3;
    // Latitude at 300 and longitude at 324 give each 24 bytes, three rationals of 8, ending at 348
    // where the altitude value starts.
    std::uint32_t latitudeAt = 300;
    std::uint32_t longitudeAt = 324;
};

std::vector<test::TestEntry> gpsEntries(const GpsLayout& layout) {
    const TiffTestBlock b;
    std::vector<test::TestEntry> entries;
    if (layout.version) {
        // With the version entry the directory holds six entries and spans 220 to 220 + 2 + 6 × 12
        // + 4 = 298, just below the value room.
        entries.push_back(b.inlined(0, tiff::kByte, 4, std::string("\2\2\0\0", 4)));
    }
    entries.insert(entries.end(),
                   {b.inlined(1, tiff::kAscii, layout.refCount, "N"),
                    b.at(2, tiff::kRational, layout.latitudeCount, layout.latitudeAt),
                    b.inlined(3, tiff::kAscii, layout.refCount, "E"),
                    b.at(4, tiff::kRational, 3, layout.longitudeAt),
                    b.at(kAltitude, tiff::kRational, 1, 348)});
    return entries;
}

// Three rationals of eight bytes each, numerator then denominator, in the given byte order: the
// value bytes expected of tags 2 and 4.
std::string rationalBytes(const std::array<GpsRational, 3>& parts, ByteOrder order) {
    std::string bytes;
    for (const GpsRational& part : parts) {
        tiff::appendU32(bytes, part.numerator, order);
        tiff::appendU32(bytes, part.denominator, order);
    }
    return bytes;
}

// The 12 bytes of an entry as it stands in block, so entries can be compared across blocks.
std::string entryBytes(const std::string& block, const tiff::Entry& entry) {
    return block.substr(entry.at, tiff::kEntrySize);
}

// The bytes of the span an entry's value occupies in block.
std::string valueBytes(const std::string& block, const tiff::Entry& entry) {
    return block.substr(entry.value.begin, entry.value.end - entry.value.begin);
}

// The written tags 0 to 4, whatever directory holds them.
void expectPositionTags(const std::string& out, ByteOrder order) {
    const tiff::Structure structure = tiff::readStructure(out);
    // An ASSERT in a void helper ends only the helper; the calling test goes on.
    ASSERT_TRUE(structure.gps);
    const tiff::Directory& gps = *structure.gps;
    struct Expected {
        std::uint16_t type;
        std::uint32_t count;
        std::string value;
    };
    const Expected expected[] = {{tiff::kByte, 4, std::string("\2\2\0\0", 4)},
                                 {tiff::kAscii, 2, std::string("S\0", 2)},
                                 {tiff::kRational, 3, rationalBytes(kPosition.latitude, order)},
                                 {tiff::kAscii, 2, std::string("W\0", 2)},
                                 {tiff::kRational, 3, rationalBytes(kPosition.longitude, order)}};
    // Tags 0 to 4 index expected directly, so expected must stay in tag order.
    for (std::uint16_t tag = 0; tag <= 4; ++tag) {
        const tiff::Entry* entry = gps.find(tag);
        ASSERT_NE(entry, nullptr) << tag;
        EXPECT_EQ(entry->type, expected[tag].type) << tag;
        EXPECT_EQ(entry->count, expected[tag].count) << tag;
        EXPECT_EQ(valueBytes(out, *entry), expected[tag].value) << tag;
    }
}

// Drops header bytes 4 to 8, the IFD0 offset, the one header field that copying IFD0 changes.
std::string withoutIfd0Offset(std::string block) {
    return block.erase(4, 4);
}

// The offsets at which two blocks of the same length differ.
std::vector<std::size_t> differences(const std::string& before, const std::string& after) {
    std::vector<std::size_t> at;
    // Only the common length is compared, so bytes appended by the writer are not listed.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i]) {
            at.push_back(i);
        }
    }
    return at;
}

class GpsDirectoryAppend : public ::testing::TestWithParam<ByteOrder> {};

TEST_P(GpsDirectoryAppend, CopiesIfd0WithAPointerAndMovesNothing) {
    const ByteOrder order = GetParam();
    const std::string in = blockWithoutGps(order).str();
    const std::string out = tiffWithGpsPosition(in, kPosition);

    // Only the header's IFD0 offset changes among the old bytes.
    ASSERT_GT(out.size(), in.size());
    EXPECT_EQ(withoutIfd0Offset(out.substr(0, in.size())), withoutIfd0Offset(in));
    const tiff::Structure before = tiff::readStructure(in);
    const tiff::Structure after = tiff::readStructure(out);
    // The copy of IFD0 starts at the old end of the block and keeps IFD1 at 160 as its next
    // directory.
    EXPECT_EQ(after.ifd0().offset, in.size());
    EXPECT_EQ(after.ifd0().next, 160u);
    ASSERT_EQ(after.ifd0().entries.size(), 3u);
    // The copied entries match byte for byte, so the Make value still lies at 200 and the Exif
    // pointer still names 60.
    EXPECT_EQ(entryBytes(out, after.ifd0().entries[0]), entryBytes(in, before.ifd0().entries[0]));
    EXPECT_EQ(entryBytes(out, after.ifd0().entries[1]), entryBytes(in, before.ifd0().entries[1]));
    EXPECT_EQ(after.ifd0().entries[2].tag, tiff::kGpsPointerTag);
    EXPECT_EQ(after.exif->offset, 60u);
    EXPECT_EQ(after.chain.at(1).offset, 160u);
    ASSERT_TRUE(after.gps);
    EXPECT_EQ(after.gps->entries.size(), 5u);
    // Directories must start on an even offset, as TIFF requires.
    EXPECT_EQ(after.gps->offset % 2, 0u);
    expectPositionTags(out, order);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, GpsDirectoryAppend,
                         ::testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian));

TEST(GpsDirectoryWriter, AppendsOnAWordBoundaryAfterAnOddBlock) {
    TiffTestBlock block = blockWithoutGps();
    // Padding the block to 241 bytes makes the appended IFD0 start at the next even offset, 242.
    const std::string in = block.size(241).str();
    const std::string out = tiffWithGpsPosition(in, kPosition);
    EXPECT_EQ(withoutIfd0Offset(out.substr(0, in.size())), withoutIfd0Offset(in));
    EXPECT_EQ(tiff::readStructure(out).ifd0().offset, 242u);
}

TEST(GpsDirectoryWriter, KeepsTheDirectoriesAfterACopiedIfd0WithinItsReach) {
    // IFD1 with 30 entries needs more room than the copy of IFD0 and the GPS directory take.
    TiffTestBlock block = blockWithoutGps();
    std::vector<test::TestEntry> many;
    for (std::uint16_t tag = 1; tag <= 30; ++tag) {
        many.push_back(block.inlined(tag, tiff::kShort, 1, block.u16(tag)));
    }
    // The four bytes at 8 + 2 + 24 = 34 are IFD0's next-directory field, here aimed at a 30-entry
    // IFD1 at 400 instead of 160.
    const std::string in = block.directory(400, many).bytes(8 + 2 + 24, block.u32(400)).str();
    const std::string out = tiffWithGpsPosition(in, kPosition);
    const std::size_t ifd0At = tiff::readStructure(out).ifd0().offset;
    // At least 2 + 30 × 12 = 362 bytes must follow the new IFD0's offset, and IFD1 must still read
    // with all 30 entries.
    EXPECT_GE(out.size() - ifd0At, 2 + 30 * tiff::kEntrySize);
    EXPECT_EQ(tiff::readStructure(out).chain.at(1).entries.size(), 30u);
}

TEST(GpsDirectoryWriter, WritesInPlaceWhenEveryTagHasItsRoom) {
    // Reference counts of 2 and 1 both fit the inlined value field, so both are written in place.
    for (const std::uint32_t refCount : {2u, 1u}) {
        const std::string in = blockWithGps(gpsEntries({.refCount = refCount})).str();
        const std::string out = tiffWithGpsPosition(in, kPosition);
        ASSERT_EQ(out.size(), in.size()) << refCount;
        // Only the five entries (from 222 on) and the two coordinates (300-347) change.
        for (const std::size_t at : differences(in, out)) {
            // Five 12-byte entries from 222 cover tags 0 to 4 up to 282; the two coordinate values
            // span 300 to 348.
            EXPECT_TRUE((at >= 222 && at < 222 + 5 * tiff::kEntrySize) || (at >= 300 && at < 348))
                << at;
        }
        expectPositionTags(out, ByteOrder::LittleEndian);
        const tiff::Structure structure = tiff::readStructure(out);
        EXPECT_EQ(structure.gps->offset, 220u);
        // The altitude entry keeps its bytes exactly.
        EXPECT_EQ(entryBytes(out, *structure.gps->find(kAltitude)),
                  entryBytes(in, *tiff::readStructure(in).gps->find(kAltitude)));
        // Written again, the same position changes nothing.
        EXPECT_EQ(tiffWithGpsPosition(out, kPosition), out);
    }
}

struct AppendCase {
    // Suffix for the generated test name.
    const char* name;
    GpsLayout gps;
};

class GpsDirectoryWithoutRoom : public ::testing::TestWithParam<AppendCase> {};

TEST_P(GpsDirectoryWithoutRoom, GetsANewDirectoryKeepingItsOtherTags) {
    const std::string in = blockWithGps(gpsEntries(GetParam().gps)).str();
    const std::string out = tiffWithGpsPosition(in, kPosition);
    // IFD0 keeps its place: only its GPS pointer's value changes.
    EXPECT_EQ(differences(in, out), (std::vector<std::size_t>{42, 43}));
    // After the pointer, every old byte is kept and the new directory follows them.
    EXPECT_EQ(in.substr(44), out.substr(44, in.size() - 44));
    const tiff::Structure structure = tiff::readStructure(out);
    EXPECT_EQ(structure.ifd0().offset, 8u);
    EXPECT_EQ(structure.gps->offset, in.size());
    expectPositionTags(out, ByteOrder::LittleEndian);
    const tiff::Entry* altitude = structure.gps->find(kAltitude);
    ASSERT_NE(altitude, nullptr);
    EXPECT_EQ(altitude->valueField, 348u);  // the old value, where it was
}

// Each case breaks one condition for writing in place: the version entry is missing, both
// coordinates share one value, the latitude has room for two rationals only, or its 24 bytes from
// 340 run into the altitude value at 348.
INSTANTIATE_TEST_SUITE_P(
    Cases, GpsDirectoryWithoutRoom,
    ::testing::Values(AppendCase{"no_version", {.version = false}},
                      AppendCase{"coordinates_sharing_one_value", {.longitudeAt = 300}},
                      AppendCase{"a_latitude_of_two_rationals", {.latitudeCount = 2}},
                      AppendCase{"a_latitude_stored_inside_the_altitude", {.latitudeAt = 340}}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged block may point a coordinate's value at the TIFF header: writing it there in place
// would break the block, so the new values go into a new directory, where a second write finds
// them.
TEST(GpsDirectoryWriter, NeverWritesAValueOverTheHeader) {
    TiffTestBlock block;
    block.ifd0At(40)
        .directory(
            40,
            {block.pointer(tiff::kExifPointerTag, 80), block.pointer(tiff::kGpsPointerTag, 220)}, 0)
        .directory(80, {block.inlined(0x9000, 7, 4, "0230")})
        .directory(220, gpsEntries({.longitudeAt = 0}))
        .bytes(300, std::string(80, '\x77'));
    const std::string in = block.str();
    const std::string out = tiffWithGpsPosition(in, kPosition);
    EXPECT_EQ(out.substr(0, 8), in.substr(0, 8));
    EXPECT_EQ(tiff::readStructure(out).gps->offset, in.size());
    expectPositionTags(out, ByteOrder::LittleEndian);
    // The second write finds the values in the appended directory and changes nothing.
    EXPECT_EQ(tiffWithGpsPosition(out, kPosition), out);
}

TEST(GpsDirectoryWriter, RefusesABlockItCannotTrust) {
    EXPECT_THROW(tiffWithGpsPosition("not a TIFF block", kPosition), tiff::StructureError);
    TiffTestBlock looping;
    // A directory at 8 naming itself as next forms a loop; the writer is expected to throw rather
    // than follow it.
    looping.ifd0At(8).directory(8, {}, 8);
    EXPECT_THROW(tiffWithGpsPosition(looping.str(), kPosition), tiff::StructureError);
}

}  // namespace
}  // namespace corvane
