/*
 * Tests how the KMZ export handles photos that are not JPEG files through the optional
 * photoPreview pair in KmzExportOptions. The pair is a predicate telling whether a file's kind may
 * hold a preview and a reader that returns the preview bytes. Fake raw files hold "RAW " plus
 * their name. The fixture's reader looks that content up in previews_ and counts its calls in
 * reads_. The tests check which previews are packed and under what entry names, which photos are
 * skipped and for what reason, and when the reader is called at all.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "export/kmz_export.h"
#include "export_test_fixes.h"
#include "kmz_test_archive.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::jpegBytes;
using test::readArchive;
using test::writeFileBytes;

// Photos that are no JPEGs, each with what a reader of their previews finds in them: the reader
// here stands in for the EXIF library, which this library does not link.
class KmzPhotoPreviewTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(dir_ / "p"); }

    // Writes a fake raw photo and registers what the reader should find in it; nullopt stands for
    // a file with no preview.
    void addRaw(const std::string& name, std::optional<std::string> preview) {
        const std::string content = "RAW " + name;
        writeFileBytes(dir_ / "p" / name, content);
        previews_[content] = std::move(preview);
    }

    // The fixes 1 to count, fix k showing photo names[k - 1] when there is one.
    void assign(const std::vector<std::string>& names) {
        auto fixes = test::numberedFixes(static_cast<int>(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Every fix points at the same folder p.
            fixes[i].path = (dir_ / "p").string();
            fixes[i].fileName = names[i];
        }
        store_.assign(fixes);
    }

    KmzExportResult run(bool withReader = true) {
        KmzExportOptions options;
        if (withReader) {
            // The first function decides by extension whether a file may hold a preview, so .txt
            // files never reach the reader.
            options.photoPreview = {
                [](const fs::path& photo) { return photo.extension() != ".txt"; },
                [this](const fs::path& file) -> std::optional<std::string> {
                    ++reads_;
                    // The reader is given the opened file itself, whatever its name.
                    EXPECT_TRUE(file.string().starts_with("/proc/self/fd/")) << file;
                    // The reader sees only a descriptor path, so it finds the preview by the
                    // file's content.
                    const auto found = previews_.find(test::readFileBytes(file));
                    return found == previews_.end() ? std::nullopt : found->second;
                }};
        }
        // No progress callback is passed.
        return exportViewToKmz(store_, archive_, options, nullptr, cancel_);
    }

    // Keys the entries by name, so a test can look up a photo without knowing where it sits in the
    // archive.
    std::map<std::string, std::string> entries() const {
        std::map<std::string, std::string> byName;
        for (const test::ArchiveEntry& entry : readArchive(archive_)) {
            byName[entry.name] = entry.data;
        }
        return byName;
    }

    test::TempDir dir_;
    fs::path archive_ = dir_ / "trip.kmz";
    LogStore store_;
    std::atomic<bool> cancel_{false};
    std::map<std::string, std::optional<std::string>> previews_;
    int reads_ = 0;
};

TEST_F(KmzPhotoPreviewTest, ARawPhotoGoesInAsItsPreviewNamedAfterIt) {
    addRaw("IMG_1.CR2", jpegBytes("preview one"));
    writeFileBytes(dir_ / "p" / "IMG_1.jpg", jpegBytes("the camera's own JPEG"));
    assign({"IMG_1.CR2", "IMG_1.jpg", "IMG_1.CR2"});
    const KmzExportResult result = run();
    ASSERT_TRUE(result.written()) << result.error;
    EXPECT_TRUE(result.skippedPhotos.empty());
    const auto packed = entries();
    // The preview's entry name is the raw file's name with .jpg appended, so it does not clash
    // with the camera's IMG_1.jpg.
    EXPECT_EQ(packed.at("IMG_1.CR2.jpg"), jpegBytes("preview one"));
    EXPECT_EQ(packed.at("IMG_1.jpg"), jpegBytes("the camera's own JPEG"));
    EXPECT_EQ(packed.size(), 3u);
    EXPECT_NE(packed.at("Corvane.kml").find("IMG_1.CR2.jpg"), std::string::npos);
    // Once to choose it, once to pack it; the second fix naming it adds nothing.
    EXPECT_EQ(reads_, 2);
}

TEST_F(KmzPhotoPreviewTest, APhotoWithoutAJpegPreviewIsLeftOutAndSaysWhy) {
    addRaw("none.nef", std::nullopt);
    // The explicit length keeps the bytes that follow the embedded NUL.
    addRaw("tiff.dng", std::string("II*\0 not a JPEG at all", 22));
    // Only the first five bytes of a valid JPEG, so a cut-off preview is rejected like the others.
    addRaw("cut.cr2", jpegBytes("a preview").substr(0, 5));
    assign({"none.nef", "tiff.dng", "cut.cr2"});
    const KmzExportResult result = run();
    ASSERT_TRUE(result.written()) << result.error;
    ASSERT_EQ(result.skippedPhotos.size(), 3u);
    for (const KmzSkippedPhoto& skipped : result.skippedPhotos) {
        EXPECT_EQ(skipped.reason, "it is not a JPEG image and holds no JPEG preview");
    }
    // Only the document is archived.
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(KmzPhotoPreviewTest, WithoutAReaderAPhotoThatIsNoJpegIsLeftOutAsBefore) {
    addRaw("IMG_1.CR2", jpegBytes("preview one"));
    assign({"IMG_1.CR2"});
    const KmzExportResult result = run(false);
    ASSERT_TRUE(result.written());
    ASSERT_EQ(result.skippedPhotos.size(), 1u);
    // Without a reader, the reason does not mention a preview.
    EXPECT_EQ(result.skippedPhotos[0].reason, "it is not a JPEG image");
}

TEST_F(KmzPhotoPreviewTest, AFileOfAKindThatEmbedsNoPreviewIsNeverRead) {
    addRaw("notes.txt", jpegBytes("would be a preview"));
    assign({"notes.txt"});
    const KmzExportResult result = run();
    ASSERT_TRUE(result.written());
    ASSERT_EQ(result.skippedPhotos.size(), 1u);
    EXPECT_EQ(result.skippedPhotos[0].reason, "it is not a JPEG image");
    EXPECT_EQ(reads_, 0);
}

TEST_F(KmzPhotoPreviewTest, ARawPhotoMustBeARegularFileAtTheFixsPath) {
    addRaw("real.cr2", jpegBytes("preview"));
    fs::create_symlink(dir_ / "p" / "real.cr2", dir_ / "p" / "link.cr2");
    ASSERT_EQ(::mkfifo((dir_ / "p" / "pipe.cr2").c_str(), 0600), 0);
    assign({"link.cr2", "pipe.cr2"});
    const KmzExportResult result = run();
    ASSERT_TRUE(result.written());
    ASSERT_EQ(result.skippedPhotos.size(), 2u);
    // The reasons follow the order of the fixes, and both files are turned away before any read.
    EXPECT_EQ(result.skippedPhotos[0].reason, "it is a symbolic link");
    EXPECT_EQ(result.skippedPhotos[1].reason, "it is not a regular file");
    EXPECT_EQ(reads_, 0);
}

TEST_F(KmzPhotoPreviewTest, APreviewThatIsGoneByTheTimeItIsPackedFailsTheExport) {
    addRaw("IMG_1.CR2", jpegBytes("preview one"));
    assign({"IMG_1.CR2"});
    KmzExportOptions options;
    int calls = 0;
    options.photoPreview = {[](const fs::path&) { return true; },
                            [&calls](const fs::path&) -> std::optional<std::string> {
                                // The preview is there when the photo is chosen but gone when it
                                // is packed.
                                return ++calls == 1 ? std::optional(jpegBytes("first"))
                                                    : std::nullopt;
                            }};
    const KmzExportResult result = exportViewToKmz(store_, archive_, options, nullptr, cancel_);
    EXPECT_EQ(result.outcome, KmzExportResult::Outcome::Failed);
    EXPECT_NE(result.error.find("changed while the archive was being written"), std::string::npos)
        << result.error;
    // No archive existed before, and none is left behind.
    EXPECT_FALSE(fs::exists(archive_));
}

}  // namespace
}  // namespace corvane
