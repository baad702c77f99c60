/*
 * Tests readPhotoMetadata and embeddedJpegPreview on RAW fixtures, along with the sidecar naming
 * rules. Reading a RAW file must leave its bytes, modification time and inode as they were. It
 * must throw PhotoReadError for a format exiv2 cannot read and PhotoNotRegularError for FIFOs and
 * folders. Other names fall back to the JPEG reader. The naming cases pin down which extensions
 * are sidecar-only and how the sidecar path is formed from the photo path.
 */
#include "geotag/photo_metadata.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "geotag/photo_formats.h"
#include "geotag_test_log.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

fs::path rawFixture(const char* name) {
    return test::dataDir() / "photos" / "raw" / name;
}

// A snapshot of a file's contents and stat data, taken before and after the code under test reads
// it.
struct FileState {
    std::string bytes;
    struct stat status {};
};

FileState stateOf(const fs::path& file) {
    FileState state{test::readFileBytes(file), {}};
    // A failed stat is recorded as a test failure, but the state is still returned with zeroed
    // status.
    EXPECT_EQ(::stat(file.c_str(), &state.status), 0);
    return state;
}

void expectUntouched(const FileState& before, const fs::path& file) {
    const FileState after = stateOf(file);
    EXPECT_EQ(after.bytes, before.bytes) << file;
    EXPECT_EQ(after.status.st_mtim.tv_sec, before.status.st_mtim.tv_sec) << file;
    EXPECT_EQ(after.status.st_mtim.tv_nsec, before.status.st_mtim.tv_nsec) << file;
    // Comparing the inode catches a file that was replaced by a new one, even when bytes and times
    // are equal.
    EXPECT_EQ(after.status.st_ino, before.status.st_ino) << file;
}

struct RawCase {
    const char* name;
    bool hasExif;
    const char* dateTimeOriginal;
};

class RawPhotoMetadata : public ::testing::TestWithParam<RawCase> {};

// Read through the EXIF library from a read-only descriptor: the file stays as it was, to its
// times.
TEST_P(RawPhotoMetadata, ReadsTheCaptureTimeAndLeavesTheFileAsItWas) {
    const fs::path raw = rawFixture(GetParam().name);
    const FileState before = stateOf(raw);
    const PhotoExif exif = readPhotoMetadata(raw);
    EXPECT_EQ(exif.hasExif, GetParam().hasExif);
    EXPECT_EQ(exif.dateTimeOriginal, GetParam().dateTimeOriginal);
    expectUntouched(before, raw);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RawPhotoMetadata,
                         ::testing::Values(RawCase{"dated.dng", true, "2008:05:12 13:45:10"},
                                           RawCase{"dated.cr2", true, "2008:05:12 13:50:00"},
                                           RawCase{"no_date.nef", true, ""}));

TEST(RawPhotoMetadata, AFormatTheLibraryCannotReadIsAReadErrorThatSaysSo) {
    const fs::path raw = rawFixture("unread.x3f");
    try {
        readPhotoMetadata(raw);
        FAIL() << "read";
    } catch (const PhotoReadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read photo \"" + raw.string() + "\". exiv2 cannot read its metadata: " +
                      raw.string() + ": The file contains data of an unknown image type");
    }
}

TEST(RawPhotoMetadata, NeitherFollowsAFifoNorReadsAFolder) {
    const test::TempDir dir;
    const fs::path fifo = dir / "pipe.cr2";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both a FIFO and a folder with a RAW extension are rejected with their own exception rather
    // than read.
    EXPECT_THROW(readPhotoMetadata(fifo), PhotoNotRegularError);
    fs::create_directory(dir / "folder.dng");
    EXPECT_THROW(readPhotoMetadata(dir / "folder.dng"), PhotoNotRegularError);
}

TEST(RawPhotoMetadata, OtherNamesAreReadAsJpegs) {
    const fs::path jpeg = test::dataDir() / "photos" / "exif_le.jpg";
    EXPECT_EQ(readPhotoMetadata(jpeg).dateTimeOriginal, readPhotoExif(jpeg).dateTimeOriginal);
    // A RAW file under a JPEG's name is no JPEG: it has no EXIF block to be read or rewritten.
    const test::TempDir dir;
    fs::copy_file(rawFixture("dated.dng"), dir / "renamed.jpg");
    // A DNG renamed to .jpg goes through the JPEG path and has no EXIF block there.
    EXPECT_FALSE(readPhotoMetadata(dir / "renamed.jpg").hasExif);
}

TEST(EmbeddedJpegPreview, IsTheJpegTheCameraEmbedded) {
    const std::string preview = test::readFileBytes(test::dataDir() / "photos" / "no_exif.jpg");
    for (const char* name : {"dated.dng", "dated.cr2"}) {
        const FileState before = stateOf(rawFixture(name));
        // The DNG and CR2 fixtures embed exactly the bytes of no_exif.jpg as their preview.
        EXPECT_EQ(embeddedJpegPreview(rawFixture(name)), preview) << name;
        expectUntouched(before, rawFixture(name));
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(embeddedJpegPreview(rawFixture("no_date.nef")), std::nullopt);
    EXPECT_EQ(embeddedJpegPreview(rawFixture("unread.x3f")), std::nullopt);
    EXPECT_EQ(embeddedJpegPreview(test::dataDir() / "photos" / "missing.cr2"), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

struct SidecarCase {
    const char* photo;
    bool sidecarOnly;
    SidecarName name;
    const char* sidecar;
};

class SidecarNaming : public ::testing::TestWithParam<SidecarCase> {};

TEST_P(SidecarNaming, NamesTheSidecarBesideThePhoto) {
    const SidecarCase& c = GetParam();
    // WithExtension appends .xmp to the whole name. BaseName replaces only the last extension, so
    // a.b.nef becomes a.b.xmp.
    EXPECT_EQ(isSidecarOnlyPhoto(c.photo), c.sidecarOnly) << c.photo;
    EXPECT_EQ(sidecarPathOf(c.photo, c.name), fs::path(c.sidecar));
    // With jpegSidecars set, every photo's tags go to a sidecar. With default options, only
    // sidecar-only types send them there.
    EXPECT_TRUE(tagsGoToSidecar(c.photo, {.jpegSidecars = true}));
    EXPECT_EQ(tagsGoToSidecar(c.photo, {}), c.sidecarOnly);
}

// Extensions match without regard to case, as .CR2 and .HeIc show. A name with no dot, or one that
// is only a leading dot like .cr2, has no extension. Neither is sidecar-only, and BaseName keeps
// the whole name.
INSTANTIATE_TEST_SUITE_P(
    Names, SidecarNaming,
    ::testing::Values(
        SidecarCase{"/p/IMG_1.CR2", true, SidecarName::WithExtension, "/p/IMG_1.CR2.xmp"},
        SidecarCase{"/p/IMG_1.CR2", true, SidecarName::BaseName, "/p/IMG_1.xmp"},
        SidecarCase{"/p/a.b.nef", true, SidecarName::BaseName, "/p/a.b.xmp"},
        SidecarCase{"/p/shot.HeIc", true, SidecarName::WithExtension, "/p/shot.HeIc.xmp"},
        SidecarCase{"/p/x.dng", true, SidecarName::WithExtension, "/p/x.dng.xmp"},
        SidecarCase{"/p/x.tif", true, SidecarName::BaseName, "/p/x.xmp"},
        SidecarCase{"/p/x.jpg", false, SidecarName::WithExtension, "/p/x.jpg.xmp"},
        SidecarCase{"/p/x.JPEG", false, SidecarName::BaseName, "/p/x.xmp"},
        SidecarCase{"/p/cr2", false, SidecarName::BaseName, "/p/cr2.xmp"},
        SidecarCase{"/p/.cr2", false, SidecarName::WithExtension, "/p/.cr2.xmp"}));

}  // namespace
}  // namespace corvane
