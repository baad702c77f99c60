/*
 * Feeds the export fixes whose folder and file name fields point somewhere other than a plain JPEG
 * in the named folder: parent-folder names, relative folders, links, pipes, devices, directories,
 * and non-JPEG or missing files. SetUp builds each kind of file under a temporary photos folder.
 * The single test checks that only the good photo is packed, byte for byte and once even though
 * two fixes name it. It also checks that every other fix gets one skipped-photo report, in fix
 * order, with the expected folder, name, time and reason, and that the KML stays well-formed with
 * a placemark for every fix.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "export/kmz_export.h"
#include "export_test_fixes.h"
#include "kmz_test_archive.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::jpegBytes;
using test::writeFileBytes;

// A fix's PATH and FILENAME as a hostile or careless log may give them, and what the export says
// about its photo.
struct PhotoField {
    // The label SCOPED_TRACE shows when a check fails.
    std::string what;
    std::string folder;
    std::string fileName;
    // The exact reason the export gives, or the system's message for a missing file.
    std::string reason;
};

// The reason texts as the export reports them; they are compared exactly.
const std::string kNotPlain = "its file name is not a plain file name";
const std::string kNotFull = "its folder is not a full path";
const std::string kLink = "it is a symbolic link";
const std::string kNotRegular = "it is not a regular file";
const std::string kNotJpeg = "it is not a JPEG image";

// Counts where part starts in text, overlapping hits included, because each search resumes one
// character after the last hit.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class KmzUntrustedFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace std::string_literals;
        fs::create_directories(photos_ / "sub");
        fs::create_directories(dir_ / "elsewhere");
        // A directory whose name ends in .jpg.
        fs::create_directories(photos_ / "folder.jpg");
        writeFileBytes(photos_ / "good.jpg", jpegBytes("good"));
        writeFileBytes(photos_ / "sub" / "inner.jpg", jpegBytes("inner"));
        writeFileBytes(dir_ / "elsewhere" / "private.jpg", jpegBytes("private"));
        // Text content under a .jpg name, so only the file's content can show that it is not a
        // JPEG.
        writeFileBytes(photos_ / "text.jpg", "root:x:0:0:root:/root:/bin/bash\n");
        writeFileBytes(photos_ / "empty.jpg", "");
        // A JPEG start whose first segment claims more bytes than the file holds.
        writeFileBytes(photos_ / "short.jpg", "\xFF\xD8\xFF\xE1\x40\x00Exif"s);
        fs::create_symlink(dir_ / "elsewhere" / "private.jpg", photos_ / "link.jpg");
        fs::create_symlink("/etc/passwd", photos_ / "passwd-link.jpg");
        ASSERT_EQ(::mkfifo((photos_ / "pipe.jpg").c_str(), 0600), 0);
    }

    test::TempDir dir_;
    fs::path photos_ = dir_ / "photos";
};

TEST_F(KmzUntrustedFieldsTest, PacksOnlyJpegFilesAtTheNamedPlaceAndReportsTheRest) {
    const std::string photos = photos_.string();
    const std::string missing = std::strerror(ENOENT);
    const std::vector<PhotoField> fields = {
        {"parent folders to a system file", photos, "../../../../../../etc/passwd", kNotPlain},
        {"parent folders to a real photo", photos, "../elsewhere/private.jpg", kNotPlain},
        {"a folder in the name", photos, "sub/inner.jpg", kNotPlain},
        {"an absolute name", photos, "/etc/passwd", kNotPlain},
        {"the parent folder itself", photos, "..", kNotPlain},
        {"a name in the Windows form", photos, "..\\..\\etc\\passwd", kNotPlain},
        {"a relative folder", "photos", "good.jpg", kNotFull},
        {"no folder", "", "good.jpg", kNotFull},
        {"a system folder", "/etc", "passwd", kNotJpeg},
        {"a link to a photo", photos, "link.jpg", kLink},
        {"a link to a system file", photos, "passwd-link.jpg", kLink},
        {"a pipe", photos, "pipe.jpg", kNotRegular},
        {"a device", "/dev", "null", kNotRegular},
        {"a folder named .jpg", photos, "folder.jpg", kNotRegular},
        {"text named .jpg", photos, "text.jpg", kNotJpeg},
        {"a cut JPEG start", photos, "short.jpg", kNotJpeg},
        {"an empty file", photos, "empty.jpg", kNotJpeg},
        {"a missing photo", photos, "gone.jpg", missing},
        {"a name with a line break", photos, "two\nlines.jpg", missing},
    };
    // The good photo first and last: the one photo of the archive, once.
    auto fixes = test::numberedFixes(static_cast<int>(fields.size()) + 2);
    // The first and last of the 21 fixes name the good photo, and positions 2 to 20 carry the
    // fields in order.
    fixes.front().path = photos;
    fixes.front().fileName = "good.jpg";
    fixes.back().path = photos;
    fixes.back().fileName = "good.jpg";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fixes[i + 1].path = fields[i].folder;
        fixes[i + 1].fileName = fields[i].fileName;
    }
    LogStore store;
    store.assign(fixes);
    const fs::path archive = dir_ / "trip.kmz";
    const std::atomic<bool> cancel{false};

    // Default options and no progress callback.
    const KmzExportResult result = exportViewToKmz(store, archive, {}, nullptr, cancel);

    ASSERT_TRUE(result.written()) << result.error;
    const auto entries = test::readArchive(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "good.jpg");
    EXPECT_EQ(entries[1].data, jpegBytes("good")) << "packed byte for byte";
    // There is one report per bad field, in fix order; the second fix naming the good photo adds
    // none.
    ASSERT_EQ(result.skippedPhotos.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const KmzSkippedPhoto& skipped = result.skippedPhotos[i];
        SCOPED_TRACE(fields[i].what);
        EXPECT_EQ(skipped.folder, fields[i].folder);
        EXPECT_EQ(skipped.fileName, fields[i].fileName);
        EXPECT_EQ(skipped.reason, fields[i].reason);
        EXPECT_EQ(skipped.fixTime, fixes[i + 1].gpsDateTime);
        // describe() puts each report on a single line.
        EXPECT_EQ(skipped.describe().find('\n'), std::string::npos);
    }
    // Entry 14 is the text file. Its report quotes the folder and name joined by a slash, then
    // gives the fix time and the reason.
    EXPECT_EQ(result.skippedPhotos[14].describe(),
              "\"" + photos + "/text.jpg\" (fix 2008/03/15 12:35:11): it is not a JPEG image");
    // A line break in a name is written as \x0A, which keeps the report on one line.
    EXPECT_NE(result.skippedPhotos.back().describe().find("/two\\x0Alines.jpg\""),
              std::string::npos);

    const auto check = test::runCommand("unzip -tq " + test::shellQuoted(archive.string()));
    EXPECT_EQ(check.exitCode, 0) << check.output;
    // Every placemark is there; only the good photo's two have a balloon.
    const std::string& kml = entries[0].data;
    writeFileBytes(dir_ / "doc.kml", kml);
    const auto lint =
        test::runCommand("xmllint --noout " + test::shellQuoted((dir_ / "doc.kml").string()));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    // 21 fixes plus the path make 22 placemarks.
    EXPECT_EQ(occurrences(kml, "<Placemark>"), fixes.size() + 1) << "every fix and the path";
    EXPECT_EQ(occurrences(kml, "<img src='"), 2u);
    EXPECT_EQ(occurrences(kml, "<img src='good.jpg'"), 2u);
}

}  // namespace
}  // namespace corvane
