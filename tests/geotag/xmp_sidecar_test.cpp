/*
 * Tests writing a GPS position into an XMP sidecar, judged by what exiftool reads back rather than
 * by the text written. A position becomes whole-degree and decimal-minute texts, which are either
 * written into a new sidecar or merged into an existing packet that holds other tools' data. The
 * tests check that the other properties, the file mode, links and the file's identity are kept as
 * the test names state. Unreadable packets, files that are not regular and failed writes must
 * leave the file as it was, raising PhotoRefusedError or PhotoWriteError.
 */
#include "geotag/xmp_sidecar.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "exiftool_oracle.h"
#include "file_size_limit.h"
#include "geotag/gps_tag_writer.h"
#include "geotag/photo_exif.h"
#include "geotag_test_log.h"
#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// 22.5431 N, 113.9034 W: 22 deg 32' 35.16", 113 deg 54' 12.24".
GpsPosition harbour() {
    // West is negative, so -113.9034 gives the W texts checked below.
    return gpsPositionOfDegrees(22.5431, -113.9034);
}

// A packet from other tools. It holds plain attributes, a single-quoted about value with double
// quotes inside, an entity, a bag, a language alternative, a sequence in a foreign namespace, an
// altitude as a rational and a latitude that the writer replaces.
constexpr const char* kOtherTools =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "  <rdf:Description rdf:about='IMG_1 \"A\".CR2'\n"
    "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
    "    xmlns:darktable=\"http://darktable.sf.net/\"\n"
    "    xmp:Rating=\"3\" darktable:history_end=\"2\" exif:GPSLatitude=\"10,30.0S\"\n"
    "    exif:GPSAltitude=\"1235/10\" exif:GPSAltitudeRef=\"0\">\n"
    "   <dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>dusk</rdf:li></rdf:Bag>"
    "</dc:subject>\n"
    "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Quay &amp; boats</rdf:li>"
    "<rdf:li xml:lang=\"de-DE\">Kai</rdf:li></rdf:Alt></dc:title>\n"
    "   <darktable:history><rdf:Seq><rdf:li darktable:operation=\"exposure\" "
    "darktable:enabled=\"1\"/></rdf:Seq></darktable:history>\n"
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "<?xpacket end=\"w\"?>";

// What exiftool reads of a sidecar, but the tags written, what exiftool works out from them and
// the toolkit's name.
std::map<std::string, std::string> unwrittenTags(const fs::path& sidecar) {
    std::map<std::string, std::string> tags = test::exiftoolTags(sidecar);
    // Composite tags are exiftool's derivations from the GPS tags, so they change whenever the
    // position does.
    std::erase_if(tags, [](const auto& tag) { return tag.first.starts_with("Composite:"); });
    for (const char* written : {"XMP-exif:GPSLatitude", "XMP-exif:GPSLongitude",
                                "XMP-exif:GPSVersionID", "XMP-x:XMPToolkit"}) {
        tags.erase(written);
    }
    return tags;
}

TEST(XmpGpsTexts, HoldTheDegreesMinutesAndSecondsOfTheExifTags) {
    const XmpGpsTexts texts = xmpGpsTexts(harbour());
    // 0.5431 degrees × 60 = 32.586 minutes, written with eight decimals after the whole degrees
    // and a comma.
    EXPECT_EQ(texts.latitude, "22,32.58600000N");
    EXPECT_EQ(texts.longitude, "113,54.20400000W");
    // Zero whole degrees still carry the hemisphere: -0.5 becomes 0 degrees 30 minutes S.
    EXPECT_EQ(xmpGpsTexts(gpsPositionOfDegrees(-0.5, 0)).latitude, "0,30.00000000S");
}

TEST(XmpSidecar, ANewSidecarHoldsThePositionExiftoolReads) {
    const test::TempDir dir;
    const fs::path sidecar = dir / "IMG_1.CR2.xmp";
    EXPECT_TRUE(writeGpsSidecar(sidecar, harbour()));
    const auto tags = test::exiftoolTags(sidecar);
    // A tolerance of 1e-7 degrees allows for rounding the minutes to eight decimals.
    EXPECT_NEAR(test::exiftoolNumber(tags, "XMP-exif:GPSLatitude"), 22.5431, 1e-7);
    EXPECT_NEAR(test::exiftoolNumber(tags, "XMP-exif:GPSLongitude"), -113.9034, 1e-7);
    EXPECT_EQ(tags.at("XMP-exif:GPSVersionID"), "2.2.0.0");
    // A new sidecar begins with an XML declaration, which the other tools' packet lacks.
    EXPECT_TRUE(test::readFileBytes(sidecar).starts_with("<?xml version=\"1.0\""));
}

TEST(XmpSidecar, AnExistingSidecarKeepsEverythingElseItHolds) {
    const test::TempDir dir;
    const fs::path sidecar = dir / "IMG_1.CR2.xmp";
    test::writeFileBytes(sidecar, kOtherTools);
    ::chmod(sidecar.c_str(), 0640);
    std::map<std::string, std::string> before = unwrittenTags(sidecar);

    EXPECT_TRUE(writeGpsSidecar(sidecar, harbour()));

    const auto tags = test::exiftoolTags(sidecar);
    EXPECT_NEAR(test::exiftoolNumber(tags, "XMP-exif:GPSLatitude"), 22.5431, 1e-7);
    EXPECT_NEAR(test::exiftoolNumber(tags, "XMP-exif:GPSLongitude"), -113.9034, 1e-7);
    // Rating, subjects, both titles, the editor's history, the altitude, the resource's name.
    EXPECT_EQ(unwrittenTags(sidecar), before);
    // The about value keeps its double quotes, which were read from a single-quoted attribute.
    EXPECT_EQ(before.at("XMP-rdf:About"), "IMG_1 \"A\".CR2");
    // 1235/10 is read as 123.5; the altitude is not among the tags the writer changes.
    EXPECT_EQ(before.at("XMP-exif:GPSAltitude"), "123.5");
    struct stat status {};
    ASSERT_EQ(::stat(sidecar.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(XmpSidecar, ASidecarThatHoldsThePositionIsNotRewritten) {
    const test::TempDir dir;
    const fs::path sidecar = dir / "a.xmp";
    ASSERT_TRUE(writeGpsSidecar(sidecar, harbour()));
    struct stat before {};
    ::stat(sidecar.c_str(), &before);
    // The same position returns false, and the unchanged inode shows the file was not replaced by
    // a new one.
    EXPECT_FALSE(writeGpsSidecar(sidecar, harbour()));
    struct stat after {};
    ::stat(sidecar.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A different position is written again.
    EXPECT_TRUE(writeGpsSidecar(sidecar, gpsPositionOfDegrees(1, 2)));
}

TEST(XmpSidecar, ALinkedSidecarIsWrittenThroughItsLink) {
    const test::TempDir dir;
    fs::create_directory(dir / "library");
    test::writeFileBytes(dir / "library" / "a.xmp", kOtherTools);
    fs::create_symlink(dir / "library" / "a.xmp", dir / "a.CR2.xmp");
    EXPECT_TRUE(writeGpsSidecar(dir / "a.CR2.xmp", harbour()));
    // The link stays a link, and its target received the longitude.
    EXPECT_TRUE(fs::is_symlink(dir / "a.CR2.xmp"));
    EXPECT_EQ(test::exiftoolTags(dir / "library" / "a.xmp").count("XMP-exif:GPSLongitude"), 1u);
}

struct RefusedCase {
    const char* what;
    std::string content;
    const char* reason;
};

class XmpSidecarRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(XmpSidecarRefusal, LeavesWhatItCannotUpdateUnharmedAsItWas) {
    const test::TempDir dir;
    const fs::path sidecar = dir / "IMG_1.CR2.xmp";
    test::writeFileBytes(sidecar, GetParam().content);
    ::testing::internal::CaptureStderr();
    try {
        writeGpsSidecar(sidecar, harbour());
        FAIL() << "written";
    } catch (const PhotoRefusedError& error) {
        // The message quotes the sidecar's path, followed by the case's reason.
        EXPECT_EQ(std::string(error.what()),
                  "The sidecar \"" + sidecar.string() + "\" was not written: " + GetParam().reason);
    }
    ::testing::internal::GetCapturedStderr();
    // The refused file keeps its exact bytes.
    EXPECT_EQ(test::readFileBytes(sidecar), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Contents, XmpSidecarRefusal,
                         ::testing::Values(RefusedCase{"text", "not XMP at all",
                                                       "it does not hold a readable XMP packet"},
                                           RefusedCase{"broken",
                                                       std::string(kOtherTools).substr(0, 400),
                                                       "it does not hold a readable XMP packet"}));

TEST(XmpSidecar, NeverOpensWhatIsNoRegularFile) {
    const test::TempDir dir;
    const fs::path fifo = dir / "pipe.xmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a fifo for reading blocks until a writer appears, so refusing it must not depend on
    // opening it.
    EXPECT_THROW(writeGpsSidecar(fifo, harbour()), PhotoRefusedError);
    fs::create_directory(dir / "folder.xmp");
    EXPECT_THROW(writeGpsSidecar(dir / "folder.xmp", harbour()), PhotoRefusedError);
}

TEST(XmpSidecar, AFailedWriteLeavesTheOldSidecar) {
    const test::TempDir dir;
    const fs::path sidecar = dir / "a.xmp";
    test::writeFileBytes(sidecar, kOtherTools);
    {
        // While this object lives the write fails, which must raise PhotoWriteError rather than a
        // refusal.
        const test::FileSizeLimit limit(100);
        EXPECT_THROW(writeGpsSidecar(sidecar, harbour()), PhotoWriteError);
    }
    EXPECT_EQ(test::readFileBytes(sidecar), kOtherTools);
    // Only the sidecar remains in the directory, so no partly written file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace corvane
