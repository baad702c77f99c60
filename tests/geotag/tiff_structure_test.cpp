/*
 * Checks that tiff::readStructure finds the chain of main directories and the Exif, Interop and
 * GPS sub-directories of a hand-built block, and that each spoiled variant is refused with an
 * exact message. Every block comes from TiffTestBlock, which writes directories, entries and
 * values at offsets the test chooses, so the tests can name the offsets and lengths the reader
 * must report. Fault cases start from the valid block and overwrite single fields. They rely on
 * its layout: an 8-byte header, then for each directory a 2-byte count, 12-byte entries and a
 * 4-byte next offset.
 */
#include "geotag/tiff_structure.h"

#include <gtest/gtest.h>

#include <functional>

#include "test_case_name.h"
#include "tiff_test_block.h"

namespace corvane {
namespace {

using test::TiffTestBlock;
using tiff::ByteOrder;

// Tag numbers that the fixture and the fault messages refer to.
constexpr std::uint16_t kMake = 0x010F;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;

// IFD0 (8-50) -> Exif (60-90) -> Interop (100-118); IFD0 -> GPS (120-138); IFD0 -> IFD1
// (160-178); the Make and capture time texts at 200 and 220.
TiffTestBlock validBlock(ByteOrder order) {
    // The layout makes a 240-byte block, since the capture-time text ends at 220 + 20; every
    // outside-the-block message quotes that size.
    TiffTestBlock block(order);
    block.ifd0At(8)
        .directory(8,
                   {block.at(kMake, tiff::kAscii, 6, 200), block.pointer(tiff::kExifPointerTag, 60),
                    block.pointer(tiff::kGpsPointerTag, 120)},
                   160)
        .directory(60, {block.at(kDateTimeOriginal, tiff::kAscii, 20, 220),
                        block.pointer(tiff::kInteropPointerTag, 100)})
        .directory(100, {block.inlined(0x0001, tiff::kAscii, 4, "R98")})
        .directory(120, {block.inlined(0x0001, tiff::kAscii, 2, "N")})
        .directory(160, {block.inlined(0x0103, tiff::kShort, 1, block.u16(6))})
        .bytes(200, std::string("Maker\0", 6))
        .bytes(220, std::string("2008:05:12 13:45:10\0", 20));
    return block;
}

// Runs once per byte order; the offsets are the same in both, and only the bytes of multi-byte
// values change.
class TiffStructureRead : public ::testing::TestWithParam<ByteOrder> {};

TEST_P(TiffStructureRead, FindsEveryDirectoryAGpsWriterMustKnow) {
    const tiff::Structure structure = tiff::readStructure(validBlock(GetParam()).str());
    EXPECT_EQ(structure.order, GetParam());
    // Two links: IFD0's next offset 160 leads to IFD1, whose next offset 0 ends the chain.
    ASSERT_EQ(structure.chain.size(), 2u);
    EXPECT_EQ(structure.ifd0().offset, 8u);
    // 8 + 2-byte count + 3 entries of 12 + 4-byte next offset = 50.
    EXPECT_EQ(structure.ifd0().span().end, 50u);
    EXPECT_EQ(structure.ifd0().next, 160u);
    EXPECT_EQ(structure.chain[1].offset, 160u);
    ASSERT_TRUE(structure.exif && structure.interop && structure.gps);
    EXPECT_EQ(structure.exif->offset, 60u);
    EXPECT_EQ(structure.interop->offset, 100u);
    EXPECT_EQ(structure.gps->offset, 120u);
    // The two chained directories plus Exif, Interop and GPS.
    EXPECT_EQ(structure.directories().size(), 5u);

    const tiff::Entry* make = structure.ifd0().find(kMake);
    ASSERT_NE(make, nullptr);
    // The first entry follows the 2-byte count: 8 + 2 = 10.
    EXPECT_EQ(make->at, 10u);
    EXPECT_FALSE(make->valueInline());
    EXPECT_EQ(make->value.begin, 200u);
    EXPECT_EQ(make->value.end, 206u);
    const tiff::Entry& reference = structure.gps->entries.at(0);
    EXPECT_TRUE(reference.valueInline());
    // A value of at most four bytes sits in the entry's own value field, 8 bytes into the entry:
    // 122 + 8 = 130.
    EXPECT_EQ(reference.value.begin, 130u);  // inside the entry at 122
    EXPECT_EQ(reference.count, 2u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffStructureRead,
                         ::testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian));

TEST(TiffStructure, AcceptsASignedPointerAndABlockWithoutSubDirectories) {
    TiffTestBlock block;
    // The GPS pointer is typed signed long rather than the long that pointer() writes, and the
    // reader still follows it.
    block.ifd0At(8)
        .directory(8, {block.at(tiff::kGpsPointerTag, tiff::kSignedLong, 1, 40)})
        .directory(40, {block.inlined(0x0001, tiff::kAscii, 2, "S")});
    const tiff::Structure structure = tiff::readStructure(block.str());
    ASSERT_TRUE(structure.gps);
    EXPECT_EQ(structure.gps->offset, 40u);
    EXPECT_FALSE(structure.exif);

    TiffTestBlock bare;
    // A directory with no entries is still a valid IFD0 and the only directory found.
    bare.ifd0At(8).directory(8, {});
    EXPECT_EQ(tiff::readStructure(bare.str()).directories().size(), 1u);
}

// name labels the generated test and the failure, spoil overwrites fields of the valid block, and
// reason must equal the exception's text exactly.
struct FaultCase {
    const char* name;
    std::function<void(TiffTestBlock&)> spoil;
    const char* reason;
};

class TiffStructureFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TiffStructureFault, IsRefusedWithItsReason) {
    TiffTestBlock block = validBlock(ByteOrder::LittleEndian);
    GetParam().spoil(block);
    try {
        tiff::readStructure(block.str());
        // Reaching this line means the spoiled block was accepted.
        ADD_FAILURE() << "read a block with " << GetParam().name;
    } catch (const tiff::StructureError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().reason);
    }
}

// Offsets in the cases follow the layout: IFD0's entries start at 10, 22 and 34, each with its
// count at +4 and its value field at +8. IFD1's next offset is at 160 + 2 + 12 = 174, and pointing
// it at 8 sends the chain back to IFD0, which is reported as IFD2. An Exif pointer of 20 lands
// inside IFD0's 8-50, and 1000 bytes at 220 pass the end of the block at 240. IFD0 at 4 lies in
// the header yet gets the same outside message as 5000.
INSTANTIATE_TEST_SUITE_P(
    Faults, TiffStructureFault,
    ::testing::Values(
        FaultCase{"a short header", [](TiffTestBlock& b) { b.size(6); },
                  "it is too short for a TIFF header"},
        FaultCase{"no byte order mark", [](TiffTestBlock& b) { b.bytes(0, "XX"); },
                  "it does not begin with a TIFF header"},
        FaultCase{"a wrong magic number", [](TiffTestBlock& b) { b.bytes(2, b.u16(43)); },
                  "it does not begin with a TIFF header"},
        FaultCase{"IFD0 past the end", [](TiffTestBlock& b) { b.ifd0At(5000); },
                  "the offset 5000 of IFD0 lies outside the block of 240 bytes"},
        FaultCase{"IFD0 inside the header", [](TiffTestBlock& b) { b.ifd0At(4); },
                  "the offset 4 of IFD0 lies outside the block of 240 bytes"},
        FaultCase{"entries past the end", [](TiffTestBlock& b) { b.bytes(160, b.u16(300)); },
                  "IFD1 (300 entries) runs past the end of the block"},
        FaultCase{"a chain that loops back",
                  [](TiffTestBlock& b) { b.bytes(160 + 2 + 12, b.u32(8)); }, "IFD2 overlaps IFD0"},
        FaultCase{"a sub-directory inside IFD0",
                  [](TiffTestBlock& b) { b.bytes(8 + 2 + 12 + 8, b.u32(20)); },
                  "the Exif directory overlaps IFD0"},
        FaultCase{"a GPS pointer past the end",
                  [](TiffTestBlock& b) { b.bytes(8 + 2 + 24 + 8, b.u32(0xFFFFFF00)); },
                  "the offset 4294967040 of the GPS directory lies outside the block of 240 "
                  "bytes"},
        FaultCase{"a count past the end",
                  [](TiffTestBlock& b) { b.bytes(60 + 2 + 4, b.u32(1000)); },
                  "the value of entry 0x9003 of the Exif directory (1000 bytes at 220) runs past "
                  "the end of the block"},
        FaultCase{"a count whose size overflows 32 bits",
                  [](TiffTestBlock& b) {
                      // The Make entry becomes 2^31 rationals of 8 bytes each: 2^31 × 8 =
                      // 17179869184 bytes, which the message quotes in full, so the size must be
                      // computed without wrapping at 32 bits.
                      b.bytes(8 + 2 + 2, b.u16(tiff::kRational)).bytes(8 + 2 + 4, b.u32(1u << 31));
                  },
                  "the value of entry 0x010F of IFD0 (17179869184 bytes at 200) runs past the "
                  "end of the block"},
        FaultCase{"an unknown format", [](TiffTestBlock& b) { b.bytes(100 + 2 + 2, b.u16(14)); },
                  "entry 0x0001 of the Interop directory has the unknown format 14"},
        FaultCase{"a pointer of two values",
                  [](TiffTestBlock& b) { b.bytes(8 + 2 + 12 + 4, b.u32(2)); },
                  "the pointer to the Exif directory is not a single offset"}),
    [](const auto& info) { return test::testCaseName(info.param.name); });

}  // namespace
}  // namespace corvane
