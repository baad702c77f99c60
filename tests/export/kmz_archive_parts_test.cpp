// The parts a KMZ archive is made of, each against an outside oracle: zlib for the CRC-32 and the
// deflated text, and unzip, zipinfo, Python's zipfile and libzip reading what the ZIP writer lays
// out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "export/kmz_block_relay.h"
#include "export/kmz_crc32.h"
#include "export/kmz_deflater.h"
#include "export/kmz_zip_writer.h"
#include "export_test_fixes.h"
#include "kmz_test_archive.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Gives the same pseudo-random bytes for a given seed, so a failing offset or size reproduces;
// each byte is the low eight bits of one mt19937 draw.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// zlib's CRC-32 is the oracle, and 0 is zlib's starting value.
std::uint32_t zlibCrc(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The CRC under test, continued from crc so that an input can be fed in two calls.
std::uint32_t ourCrc(std::uint32_t crc, std::string_view bytes) {
    return updateCrc32(crc, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

TEST(KmzCrc32Test, MatchesZlibAtEveryLengthAlignmentAndSplit) {
    const std::string bytes = randomBytes(1 << 20, 1);
    // Offsets 0, 5, 10 and 15 start the data at different alignments, and every length from 0 to
    // 300 is tried. Each part is also split at a third of its size, with the first CRC fed in as
    // the start of the second call; for sizes below 3 the first piece is empty.
    for (std::size_t offset = 0; offset < 16; offset += 5) {
        for (std::size_t size = 0; size <= 300; ++size) {
            const std::string_view part(bytes.data() + offset, size);
            ASSERT_EQ(ourCrc(0, part), zlibCrc(part)) << "offset " << offset << " size " << size;
            const std::size_t split = size / 3;
            ASSERT_EQ(ourCrc(ourCrc(0, part.substr(0, split)), part.substr(split)), zlibCrc(part))
                << "continued after " << split;
        }
    }
    // The whole mebibyte at once, far beyond the short lengths above.
    EXPECT_EQ(ourCrc(0, bytes), zlibCrc(bytes));
    EXPECT_EQ(ourCrc(0, "123456789"), 0xCBF43926u) << "the published check value";
}

TEST(KmzBlockRelayTest, DrainsEveryBlockInOrderWithItsPosition) {
    std::string drained;
    std::vector<std::uint64_t> positions;
    // Blocks of capacity 4 are filled through block() and handed over with a byte count and a
    // stream position. The drain must see them in hand-over order, so the positions are the
    // running sums 0, 1, 3, 6.
    BlockRelay relay(4, [&](std::string_view bytes, std::uint64_t position) {
        drained += bytes;
        positions.push_back(position);
    });
    std::uint64_t position = 0;
    for (const std::string_view text : {"a", "bc", "def", "ghij"}) {
        text.copy(relay.block().data(), text.size());
        relay.handOver(text.size(), position);
        position += text.size();
    }
    // wait lets every handed-over block be drained before drained and positions are read.
    relay.wait();
    EXPECT_EQ(drained, "abcdefghij");
    EXPECT_EQ(positions, (std::vector<std::uint64_t>{0, 1, 3, 6}));
}

TEST(KmzBlockRelayTest, PassesAFailureOnToTheFillingThread) {
    int drains = 0;
    BlockRelay relay(4, [&](std::string_view, std::uint64_t) {
        if (++drains == 2) {
            throw std::system_error(ENOSPC, std::generic_category());
        }
    });
    // The second drain throws. The failure surfaces on the next handOver, and again on wait, so
    // the filling side learns of it at either point, and the third block is never drained.
    relay.handOver(1);
    relay.handOver(1);
    EXPECT_THROW(relay.handOver(1), std::system_error) << "the second block failed";
    EXPECT_THROW(relay.wait(), std::system_error);
    EXPECT_EQ(drains, 2) << "nothing is drained after a failure";
}

// Window bits of -15 make inflate read raw deflate data without a zlib header or trailer. The loop
// takes 4 KiB of output per pass while inflate returns Z_OK, and the Z_STREAM_END check fails the
// test on truncated data.
std::string inflated(std::string_view deflated) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    std::string text;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    int status = Z_OK;
    while (status == Z_OK) {
        char block[4096];
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(block, sizeof block - stream.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&stream);
    return text;
}

TEST(KmzDeflaterTest, KeepsTheTextItsSizeAndItsCrc) {
    std::string text;
    // The numbers vary (i*7919 mod 100000), so the text compresses without being trivial. The
    // 20000 lines, of about 44 bytes each, reach far past the 100010 bytes where the writes below
    // split.
    for (int i = 0; i < 20000; ++i) {
        text +=
            "<coordinates>113." + std::to_string(i * 7919 % 100000) + ",22.5,45</coordinates>\r\n";
    }
    // A fast level and the strongest one must both round-trip, count the uncompressed bytes and
    // match zlib's CRC. Output below a quarter of the input shows that compression took place.
    for (const int level : {1, 9}) {
        Deflater deflater(level);
        std::ostream out(&deflater);
        // Blocks as the XML writer passes them on, and single characters.
        out.write(text.data(), 100000);
        for (std::size_t i = 100000; i < 100010; ++i) {
            out.put(text[i]);
        }
        out.write(text.data() + 100010, static_cast<std::streamsize>(text.size() - 100010));
        // deflated, size and crc32 are read only after finish, which ends the deflate stream.
        deflater.finish();
        EXPECT_TRUE(out.good());
        EXPECT_EQ(inflated(deflater.deflated()), text) << level;
        EXPECT_EQ(deflater.size(), text.size());
        EXPECT_EQ(deflater.crc32(), zlibCrc(text));
        EXPECT_LT(deflater.deflated().size(), text.size() / 4);
    }
}

// The value zipinfo -v gives after key, on the first line that has it.
std::string zipinfoValue(const std::string& output, std::string_view key) {
    // A missing key yields a text naming it, so the mismatch shows in the failure message instead
    // of a substr from npos.
    const std::size_t at = output.find(key);
    if (at == std::string::npos) {
        return "(no " + std::string(key) + ")";
    }
    // Skips the spaces zipinfo pads with and keeps the rest of that line.
    const std::size_t start = output.find_first_not_of(' ', at + key.size());
    return output.substr(start, output.find('\n', start) - start);
}

// A ZIP written into a file of its own, its data written beside the writer as a caller does.
class ZipWriterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GE(fd_, 0); }
    void TearDown() override { ::close(fd_); }

    // addEntry returns the offset where the entry's data belongs; the test then writes the data
    // there itself with pwrite on the shared descriptor.
    void addStored(const std::string& name, const std::string& data, std::time_t modified) {
        const ZipEntry entry{
            name, ZipEntry::Method::Stored, 0, zlibCrc(data), data.size(), data.size(), modified};
        const std::uint64_t offset = zip_.addEntry(entry);
        ASSERT_EQ(::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(data.size()));
    }

    // What libzip reads, checking that every local header agrees with the central directory.
    std::vector<std::pair<std::string, std::string>> readWithLibzip(std::size_t readUpTo) {
        int error = 0;
        zip_t* archive = zip_open(archive_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        EXPECT_NE(archive, nullptr) << "libzip error " << error;
        std::vector<std::pair<std::string, std::string>> entries;
        // With ZIP_CHECKCONS, an inconsistent archive fails to open, and the empty list fails the
        // caller's comparison.
        if (archive == nullptr) {
            return entries;
        }
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
            std::string data;
            // Entries larger than readUpTo are listed with empty data, so a 4 GiB entry can be
            // listed without being read.
            if (stat.size <= readUpTo) {
                data.resize(stat.size);
                zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
                EXPECT_EQ(zip_fread(file, data.data(), data.size()),
                          static_cast<zip_int64_t>(data.size()));
                zip_fclose(file);
            }
            entries.emplace_back(stat.name, data);
        }
        zip_close(archive);
        return entries;
    }

    // Members initialise in declaration order: the directory, the path inside it, the descriptor
    // opened on that path, then the writer on that descriptor. Reordering them would hand an unset
    // path or descriptor to the next member.
    test::TempDir dir_;
    fs::path archive_ = dir_ / "test.zip";
    int fd_ = ::open(archive_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ZipWriter zip_{fd_};
};

TEST_F(ZipWriterTest, WritesWhatUnzipZipinfoPythonAndLibzipRead) {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    // The document goes through the deflater at level 6 and is passed to addEntry with its
    // deflated bytes, so here the writer writes the data itself, unlike addStored.
    Deflater deflater(6);
    std::ostream(&deflater) << text;
    deflater.finish();
    const std::string deflated(deflater.deflated());
    zip_.addEntry({"doc.kml", ZipEntry::Method::Deflated, 6, deflater.crc32(), deflater.size(),
                   deflated.size(), 1205584496},
                  deflated);
    const std::string photo = test::jpegBytes(randomBytes(70000, 2));
    addStored("IMG_0001.jpg", photo, 1205584496);
    // A name with non-ASCII bytes must come back byte for byte. Time 0 must clamp to the earliest
    // year a ZIP date holds, and the empty entry checks size zero.
    addStored("\xC3\x86r\xC3\xB8.jpg", "non-ASCII name", 1205584496);
    addStored("old.txt", "before 1980", 0);
    addStored("empty", "", 1205584496);
    zip_.finish();

    const auto unzip = test::runCommand("unzip -tq " + test::shellQuoted(archive_.string()));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    const auto zipinfo = test::runCommand("zipinfo -v " + test::shellQuoted(archive_.string()));
    EXPECT_EQ(zipinfo.exitCode, 0) << zipinfo.output;
    // Level 6 must be recorded so that zipinfo reports normal deflation, and each entry's
    // attributes must read as a regular file with mode 0644.
    EXPECT_EQ(zipinfoValue(zipinfo.output, "compression sub-type (deflation):"), "normal");
    EXPECT_EQ(zipinfoValue(zipinfo.output, "Unix file attributes (100644 octal):"), "-rw-r--r--");

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"doc.kml", text},
        {"IMG_0001.jpg", photo},
        {"\xC3\x86r\xC3\xB8.jpg", "non-ASCII name"},
        {"old.txt", "before 1980"},
        {"empty", ""}};
    EXPECT_EQ(readWithLibzip(1 << 20), expected);
    const auto python = test::readArchive(archive_);
    ASSERT_EQ(python.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(python[i].name, expected[i].first);
        EXPECT_EQ(python[i].data, expected[i].second);
    }
    const auto dates = test::runCommand(
        "python3 -c 'import sys,zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.date_time[0])' " +
        test::shellQuoted(archive_.string()));
    EXPECT_EQ(dates.output, "2008\n2008\n2008\n1980\n2008\n") << "local times, clamped to 1980";
}

// The entry written last but listed first, as a KMZ's document goes in after its photos: every
// reader finds it first, and unzip and libzip find each local header where the directory says.
TEST_F(ZipWriterTest, ListsAnEntryFirstThatWasWrittenLast) {
    const std::string photo = test::jpegBytes(randomBytes(70000, 3));
    addStored("IMG_0001.jpg", photo, 1205584496);
    addStored("IMG_0002.jpg", "second", 1205584496);
    addStored("doc.kml", "<kml/>", 1205584496);
    // finish(2) lists the third entry added first in the central directory, while its data stays
    // where it was written, and the others keep their order.
    zip_.finish(2);

    const auto unzip = test::runCommand("unzip -tq " + test::shellQuoted(archive_.string()));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"doc.kml", "<kml/>"}, {"IMG_0001.jpg", photo}, {"IMG_0002.jpg", "second"}};
    EXPECT_EQ(readWithLibzip(1 << 20), expected);
    const auto python = test::readArchive(archive_);
    ASSERT_EQ(python.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(python[i].name, expected[i].first);
    }
    // A fresh writer on the same descriptor has no entries, so index 1 is out of range.
    EXPECT_THROW(ZipWriter(fd_).finish(1), std::out_of_range) << "no second entry to list first";
}

// The CRC-32 of count zero bytes, without making them.
std::uint32_t zerosCrc(std::uint64_t count) {
    // Each step appends one 1 MiB block of zeros with crc32_combine, so count is rounded up to
    // whole mebibytes. bigSize, 4 GiB plus 1 MiB, is exactly 4097 blocks.
    const std::string block(1 << 20, '\0');
    uLong crc = 0;
    uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(block.data()), block.size());
    for (std::uint64_t done = 0; done < count; done += block.size()) {
        crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(block.size()));
    }
    return static_cast<std::uint32_t>(crc);
}

TEST_F(ZipWriterTest, UsesZip64WhereSizesOffsetsOrTheCountNeedIt) {
    // An entry past 4 GiB whose data is a hole in a sparse file, so that the test writes little.
    const std::uint64_t bigSize = (std::uint64_t{1} << 32) + (1 << 20);
    // Nothing is written for big.bin, which leaves a hole that reads as zeros to match zerosCrc.
    // after.txt therefore starts past 4 GiB, and its offset needs Zip64.
    zip_.addEntry(
        {"big.bin", ZipEntry::Method::Stored, 0, zerosCrc(bigSize), bigSize, bigSize, 1205584496});
    addStored("after.txt", "past the first 4 GiB", 1205584496);
    // 70000 empty entries bring the count to 70002, past the 65535 a plain end record can hold.
    for (int i = 0; i < 70000; ++i) {
        addStored("n" + std::to_string(i), "", 1205584496);
    }
    zip_.finish();

    const auto listing = test::runCommand(
        "python3 -c 'import sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "i=z.infolist()\n"
        "print(len(i), i[0].file_size, i[1].header_offset > 2**32, z.read(\"after.txt\"))' " +
        test::shellQuoted(archive_.string()));
    EXPECT_EQ(listing.output,
              "70002 " + std::to_string(bigSize) + " True b'past the first 4 GiB'\n")
        << listing.output;
    // A readUpTo of 100 keeps libzip from reading big.bin's 4 GiB while it still reads after.txt.
    const auto libzip = readWithLibzip(100);
    ASSERT_EQ(libzip.size(), 70002u);
    EXPECT_EQ(libzip[1],
              std::make_pair(std::string("after.txt"), std::string("past the first 4 GiB")));
    const auto unzip =
        test::runCommand("unzip -p " + test::shellQuoted(archive_.string()) + " after.txt");
    EXPECT_EQ(unzip.output, "past the first 4 GiB");
    const auto zipinfo =
        test::runCommand("zipinfo -v " + test::shellQuoted(archive_.string()) + " big.bin");
    EXPECT_EQ(zipinfo.exitCode, 0) << zipinfo.output;
    EXPECT_EQ(zipinfoValue(zipinfo.output, "uncompressed size:"),
              std::to_string(bigSize) + " bytes");
}

}  // namespace
}  // namespace corvane
