/*
 * Exercises exportViewToKmz end to end. Each test fills a LogStore with numbered fixes, points
 * some of them at JPEG files made in a temporary folder, exports to trip.kmz and reads the archive
 * back through Python's zipfile. The checks cover the KML document's placemarks, times, names and
 * photo links. The fixture points TMPDIR at an empty folder and fails in TearDown if the export
 * left anything there. The failure and cancellation tests first write an old archive, then check
 * that it survives byte for byte and that nothing else is left in the output folder. Some checks
 * run unzip, xmllint and gpsbabel, so those tools must be installed.
 */
#include "export/kmz_export.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>

#include "export/kmz_archive.h"
#include "export/kmz_deflater.h"
#include "export/kmz_photo_plan.h"
#include "export_test_fixes.h"
#include "file_size_limit.h"
#include "fileio/safe_replace.h"
#include "kmz_test_archive.h"
#include "test_paths.h"

namespace corvane {
namespace {

using test::jpegBytes;
using test::readArchive;
using test::readFileBytes;
using test::runCommand;
using test::shellQuoted;
using test::TempDir;
using test::writeFileBytes;

// Turns each %XX escape into the byte it names, so a link in the document can be compared with an
// archive entry name; for example "it%27s" becomes "it's". A '%' with fewer than two characters
// after it is kept as it is, and std::stoi throws on digits that are not hex.
std::string percentDecoded(std::string_view url) {
    std::string text;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            text.push_back(
                static_cast<char>(std::stoi(std::string(url.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            text.push_back(url[i]);
        }
    }
    return text;
}

// Returns the first capture group of every non-overlapping match, in text order, so each pattern
// passed here needs one group. No match gives an empty vector.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

class KmzExportTest : public ::testing::Test {
protected:
    // Saves the caller's TMPDIR before overriding it, so TearDown can put it back once it has
    // checked that the test's own folder is still empty.
    void SetUp() override {
        // The export makes no scratch files: TMPDIR stays empty.
        std::filesystem::create_directory(dir_ / "tmp");
        std::filesystem::create_directory(dir_ / "out");
        // An unset TMPDIR leaves previousTmp_ empty, which tells TearDown to unset the variable
        // again rather than set it to some value.
        if (const char* tmp = std::getenv("TMPDIR")) {
            previousTmp_ = tmp;
        }
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp")) << "scratch files left behind";
        if (previousTmp_) {
            ::setenv("TMPDIR", previousTmp_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

    // A JPEG photo told apart by its payload; returns its folder.
    std::filesystem::path photo(const std::string& folder, const std::string& name,
                                const std::string& payload) {
        std::filesystem::create_directories(dir_ / folder);
        writeFileBytes(dir_ / folder / name, jpegBytes(payload));
        // Returns the folder, not the file, because a fix keeps its folder in path and the photo's
        // name in fileName.
        return dir_ / folder;
    }

    // count numbered fixes, the one at index showing a photo called name.
    void assignWithPhoto(int count, std::size_t index, const std::string& name) {
        auto fixes = test::numberedFixes(count);
        // The payload is the name itself, so photos with different names have different bytes.
        fixes[index].path = photo("p", name, name).string();
        fixes[index].fileName = name;
        store_.assign(fixes);
    }

    // Exports under the document name "Corvane", hence the entry Corvane.kml, with the given
    // thinning interval and time-zone offset in hours. The progress callback appends each count it
    // gets to visited_, which is cleared first so it holds only this run.
    KmzExportResult run(int interval = 1, int timeZone = 0) {
        visited_.clear();
        return exportViewToKmz(
            store_, archive_, KmzExportOptions{"Corvane", interval, timeZone},
            [this](std::size_t count) { visited_.push_back(count); }, cancel_);
    }

    // The KML document is the first central-directory entry. An empty archive records a failure
    // and yields an empty string, so the caller's later checks still run.
    std::string kml() {
        const auto entries = readArchive(archive_);
        EXPECT_FALSE(entries.empty());
        return entries.empty() ? std::string() : entries.front().data;
    }

    // The positions of the numbered fixes behind the placemarks, Start and Stop included.
    std::vector<int> placemarkPositions() {
        // The regex captures each point's longitude, and the test helpers map it back to the
        // 1-based position of its numbered fix.
        std::vector<int> positions;
        for (const std::string& lon :
             matches(kml(), "<extrude>1</extrude>\r\n +<coordinates>([0-9.]+),")) {
            positions.push_back(test::positionOfLongitude(test::leadingNumber(lon)));
        }
        return positions;
    }

    TempDir dir_;
    std::optional<std::string> previousTmp_;
    // Built from dir_, which is possible only because dir_ is declared, and so constructed,
    // earlier.
    std::filesystem::path archive_ = dir_ / "out" / "trip.kmz";
    LogStore store_;
    // One cancel flag is handed to every export; the cancellation tests set it from inside the
    // progress callback.
    std::atomic<bool> cancel_{false};
    std::vector<std::size_t> visited_;
};

// With interval 5 over 12 fixes, the export keeps position 1, every fifth position and the last
// one: 1, 5, 10 and 12.
TEST_F(KmzExportTest, ThinsWithItsOwnRule) {
    auto fixes = test::numberedFixes(12);
    store_.assign(fixes);
    ASSERT_TRUE(run(5).written());
    EXPECT_EQ(placemarkPositions(), (std::vector<int>{1, 5, 10, 12}));

    // A three-character name such as "a.j" does not make its fix a placemark.
    fixes[2].fileName = "a.j";
    store_.assign(fixes);
    ASSERT_TRUE(run(5).written());
    EXPECT_EQ(placemarkPositions(), (std::vector<int>{1, 5, 10, 12}));

    fixes[2].fileName = "ab.jpg";              // named, though no such photo exists
    fixes[3].fileName = "\xC3\xA9t\xC3\xA9s";  // four characters
    fixes[6].fileName = "\xC3\xA9t\xC3\xA9";   // three characters in five bytes
    store_.assign(fixes);
    ASSERT_TRUE(run(5).written());
    // Positions 3 and 4 join the thinned set because their names have at least four characters,
    // counted as characters and not bytes. Position 7's three-character name does not add it. The
    // named photo does not need to exist.
    EXPECT_EQ(placemarkPositions(), (std::vector<int>{1, 3, 4, 5, 10, 12}));
    EXPECT_EQ(readArchive(archive_).size(), 1u) << "a missing photo is not archived";
    // No balloon is written when no photo could be packed.
    EXPECT_EQ(kml().find("<description>"), std::string::npos);

    ASSERT_TRUE(run(0).written());
    EXPECT_EQ(placemarkPositions().size(), 12u) << "an interval below 1 counts as 1";
}

TEST_F(KmzExportTest, ExportsASingleFixAsStartAndStop) {
    store_.assign(test::numberedFixes(1));
    ASSERT_TRUE(run(5).written());
    // One fix serves as both Start and Stop, so its position appears twice, and the progress
    // callback runs once with count 1.
    EXPECT_EQ(placemarkPositions(), (std::vector<int>{1, 1}));
    EXPECT_EQ(matches(kml(), "<name>(Start|Stop|Path)</name>"),
              (std::vector<std::string>{"Start", "Stop", "Path"}));
    EXPECT_EQ(visited_, std::vector<std::size_t>{1});
}

TEST_F(KmzExportTest, FillsNamesSpeedsAndShiftedTimes) {
    auto fixes = test::numberedFixes(3);
    fixes[0].gpsDateTime = DateTime::fromCivil({2008, 3, 15, 1, 0, 0});
    fixes[1].gpsDateTime = DateTime::fromCivil({2008, 3, 15, 9, 30, 0});
    fixes[1].speed = 13.5;
    fixes[2].gpsDateTime = DateTime::fromCivil({2008, 3, 15, 12, 0, 0});
    fixes[2].latitude = 33.86;
    fixes[2].ns = LetterText("S");
    fixes[2].ew = LetterText("W");
    store_.assign(fixes);
    // With offset 8 the stored times are read as local and moved back 8 hours for timePosition, so
    // 01:00 on the 15th becomes 17:00Z on the 14th. The placemark names keep the stored time.
    ASSERT_TRUE(run(1, 8).written());
    const std::string text = kml();
    EXPECT_EQ(matches(text, "<timePosition>([^<]*)<"),
              (std::vector<std::string>{"2008-03-14T17:00:00Z", "2008-03-15T01:30:00Z",
                                        "2008-03-15T04:00:00Z"}));
    EXPECT_NE(text.find("<name>2008/03/15 01:00:00</name>"), std::string::npos);
    // Speed 13.5 is rounded to 14 in the placemark name.
    EXPECT_NE(text.find("<name>2008/03/15 09:30:00 Altitude: 45 Speed: 14</name>"),
              std::string::npos);
    // South and west make the latitude and longitude negative; the third value is the altitude.
    EXPECT_NE(text.find("<coordinates>-100.003,-33.86,45</coordinates>"), std::string::npos);

    // A negative offset moves the times forward: 01:00 at offset -2 becomes 03:00Z.
    ASSERT_TRUE(run(1, -2).written());
    EXPECT_EQ(matches(kml(), "<timePosition>([^<]*)<").front(), "2008-03-15T03:00:00Z");
}

TEST_F(KmzExportTest, ListsTheDeflatedDocumentFirstThenPhotosUnderDistinctNames) {
    auto fixes = test::numberedFixes(6);
    fixes[1].path = photo("a", "IMG_0001.JPG", "first photo").string();
    fixes[1].fileName = "IMG_0001.JPG";
    fixes[2].path = photo("b", "IMG_0001.JPG", "second photo").string();
    fixes[2].fileName = "IMG_0001.JPG";
    fixes[3] = fixes[1];  // the first photo again: one entry serves both
    fixes[3].longitude = 100.004;
    fixes[3].gpsDateTime = fixes[2].gpsDateTime.plusSeconds(1);
    fixes[4].path = photo("c", "img_0001.jpg", "third photo").string();
    fixes[4].fileName = "img_0001.jpg";
    // The first photo once more, through a linked folder: still the same file.
    std::filesystem::create_directory_symlink(dir_ / "a", dir_ / "alias");
    fixes[5].path = (dir_ / "alias").string();
    fixes[5].fileName = "IMG_0001.JPG";
    store_.assign(fixes);
    // Interval 10 over six fixes alone would keep only positions 1 and 6. Every fix that names a
    // photo is kept as well, which gives the five image links checked below.
    ASSERT_TRUE(run(10).written());

    // The photos are written while the document is built, and the document after them.
    const auto unzip = test::runCommand("unzip -tq " + test::shellQuoted(archive_.string()));
    // unzip -t tests every entry's CRC and the archive's structure.
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output;
    const auto entries = readArchive(archive_);
    // Four entries: the document and three photos. The fourth and sixth fixes reach the first
    // photo's file, directly and through the linked folder, so they reuse its entry.
    ASSERT_EQ(entries.size(), 4u);
    // readArchive lists entries in central-directory order, where the document comes first even
    // though its data is written after the photos.
    EXPECT_EQ(entries[0].name, "Corvane.kml");
    EXPECT_EQ(entries[0].method, 8);
    EXPECT_EQ(entries[0].levelBits, 3) << "deflated at the fastest level";
    // A clashing name gets _2, _3 and so on before its extension, numbered by entry. img_0001.jpg
    // clashes with IMG_0001.JPG although only the case differs, so it becomes img_0001_3.jpg.
    const struct {
        std::string name, data;
    } photos[] = {{"IMG_0001.JPG", "first photo"},
                  {"IMG_0001_2.JPG", "second photo"},
                  {"img_0001_3.jpg", "third photo"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i + 1].name, photos[i].name);
        EXPECT_EQ(entries[i + 1].method, 0) << "stored";
        EXPECT_EQ(entries[i + 1].data, jpegBytes(photos[i].data));
    }
    // Each fix's link names the entry its photo went into, so a repeated photo repeats the first
    // name.
    EXPECT_EQ(matches(entries[0].data, "<img src='([^']*)'"),
              (std::vector<std::string>{"IMG_0001.JPG", "IMG_0001_2.JPG", "IMG_0001.JPG",
                                        "img_0001_3.jpg", "IMG_0001.JPG"}));
}

TEST_F(KmzExportTest, LinksAwkwardNamesSoTheyResolveAndStayWellFormed) {
    // These names hold an apostrophe, an ampersand, a CDATA terminator, quotes and angle brackets,
    // and one name equal to the document's own name.
    const std::vector<std::string> names = {"it's & me.jpg", "\xC3\x86r\xC3\xB8 ]]> x.jpg",
                                            "Corvane.kml", "a\"b<c>.jpg"};
    auto fixes = test::numberedFixes(static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        fixes[i].path = photo("p", names[i], "photo " + std::to_string(i)).string();
        fixes[i].fileName = names[i];
    }
    store_.assign(fixes);
    ASSERT_TRUE(run().written());
    const auto entries = readArchive(archive_);
    ASSERT_EQ(entries.size(), names.size() + 1);
    const auto links = matches(entries[0].data, "<img src='([^']*)'");
    ASSERT_EQ(links.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Links are percent-encoded, so decoding one must give back the exact entry name.
        EXPECT_EQ(percentDecoded(links[i]), entries[i + 1].name);
        EXPECT_EQ(entries[i + 1].data, jpegBytes("photo " + std::to_string(i)));
    }
    EXPECT_EQ(entries[3].name, "Corvane_2.kml") << "the document keeps its own name";

    // xmllint confirms that the escaped links leave the document well-formed.
    writeFileBytes(dir_ / "doc.kml", entries[0].data);
    const auto lint = runCommand("xmllint --noout " + shellQuoted((dir_ / "doc.kml").string()));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

TEST_F(KmzExportTest, GpsbabelAndXmllintReadTheDocument) {
    auto fixes = test::numberedFixes(30);
    fixes[6].path = photo("p", "IMG_0007.JPG", "jpeg").string();
    fixes[6].fileName = "IMG_0007.JPG";
    store_.assign(fixes);
    ASSERT_TRUE(run(5).written());
    writeFileBytes(dir_ / "doc.kml", kml());
    const auto lint = runCommand("xmllint --noout " + shellQuoted((dir_ / "doc.kml").string()));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    // gpsbabel turns the KML into unicsv on standard output: a header, then one line per waypoint.
    const auto read = runCommand("gpsbabel -i kml -f " + shellQuoted((dir_ / "doc.kml").string()) +
                                 " -o unicsv -F -");
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // Header, then the placemarks of positions 1, 5, 7, 10, 15, 20, 25, 30.
    EXPECT_EQ(std::count(read.output.begin(), read.output.end(), '\n'), 1 + 8) << read.output;
}

TEST_F(KmzExportTest, LeavesTheUsersFolderAlone) {
    // A file with the document's name and a folder holding a file with the photo's name sit beside
    // the archive; neither may be overwritten.
    writeFileBytes(dir_ / "out" / "Corvane.kml", "mine");
    std::filesystem::create_directory(dir_ / "out" / "~Corvane");
    writeFileBytes(dir_ / "out" / "~Corvane" / "keep.jpg", "mine too");
    auto fixes = test::numberedFixes(2);
    fixes[0].path = photo("p", "keep.jpg", "theirs").string();
    fixes[0].fileName = "keep.jpg";
    store_.assign(fixes);
    store_.moveTo(1);
    ASSERT_TRUE(run().written());
    EXPECT_EQ(readFileBytes(dir_ / "out" / "Corvane.kml"), "mine");
    EXPECT_EQ(readFileBytes(dir_ / "out" / "~Corvane" / "keep.jpg"), "mine too");
    // Only those two and trip.kmz remain, so the export created nothing else there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"),
                            std::filesystem::directory_iterator()),
              3);
    EXPECT_EQ(store_.position(), 2u);
    EXPECT_FALSE(store_.displaySuspended());
    // umask can only be read by setting it, so it is set to 0 and put straight back. With a mask
    // of 022 the expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(archive_).permissions(), std::filesystem::perms(0666 & ~mask))
        << "an archive is as readable as any file the user creates";
}

TEST_F(KmzExportTest, AFailedExportKeepsTheOldArchive) {
    writeFileBytes(archive_, "old archive");
    assignWithPhoto(3, 1, "gone.jpg");
    const std::filesystem::path gone = dir_ / "p" / "gone.jpg";
    // The photo, chosen while the document is built, then taken away or swapped for a link to
    // a file that must not be packed before the archive opens it again: the archive is not
    // written at all. The archive packs each photo as soon as it is chosen, so the change comes
    // between the two here.
    const struct {
        std::function<void()> change;
        std::string reason;
    } changes[] = {
        {[&] { std::filesystem::remove(gone); }, std::strerror(ENOENT)},
        {[&] {
             std::filesystem::remove(gone);
             std::filesystem::create_symlink("/etc/passwd", gone);
         },
         "it is a symbolic link"},
    };
    for (const auto& change : changes) {
        // The photo is made again at the start of each pass, because each pass ends by removing
        // it.
        photo("p", "gone.jpg", "gone.jpg");
        KmzPhotoPlan plan("Corvane.kml");
        // add gives the chosen photo's index into plan.photos().
        const auto chosen = plan.add(store_.viewFix(1), "gone.jpg");
        ASSERT_TRUE(chosen);
        change.change();
        {
            // The SafeReplace and the writer are scoped to this block, so both are destroyed
            // before the old archive is read back below.
            SafeReplace file(archive_);
            KmzArchiveWriter writer(file, {}, cancel_);
            writer.pack(plan.photos()[*chosen]);
            // An empty document, deflated at level 1 and finished, is enough to call finish.
            Deflater document(1);
            document.finish();
            try {
                // The photo is checked again when the archive is finished. The error names the
                // photo's full path and the reason it can no longer be packed.
                writer.finish("Corvane.kml", document);
                ADD_FAILURE() << "a changed photo was packed";
            } catch (const KmzPhotoError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "The photo \"" + gone.string() +
                              "\" can no longer be packed: " + change.reason);
            }
        }
        EXPECT_EQ(readFileBytes(archive_), "old archive");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"),
                                std::filesystem::directory_iterator()),
                  1);
        std::filesystem::remove(gone);
    }

    // An output folder that does not exist fails the export, with an error naming the archive's
    // path.
    archive_ = dir_ / "missing" / "trip.kmz";
    const auto missing = run();
    EXPECT_EQ(missing.outcome, KmzExportResult::Outcome::Failed);
    EXPECT_NE(missing.error.find(archive_.string()), std::string::npos) << missing.error;

    // An empty store is reported as Failed.
    store_.assign({});
    EXPECT_EQ(run().outcome, KmzExportResult::Outcome::Failed);
}

TEST_F(KmzExportTest, AWriteThatFailsMidPhotoKeepsTheOldArchive) {
    writeFileBytes(archive_, "old archive");
    auto fixes = test::numberedFixes(3);
    // The 4 MiB payload is four times the 1 MiB file size limit below, so the write fails partway
    // through the photo.
    fixes[1].path = photo("p", "big.jpg", std::string(4 << 20, 'x')).string();
    fixes[1].fileName = "big.jpg";
    store_.assign(fixes);
    KmzExportResult result;
    {
        // A full disk, as far as this process can tell.
        const test::FileSizeLimit limit(1 << 20);
        result = run();
    }
    EXPECT_EQ(result.outcome, KmzExportResult::Outcome::Failed);
    // The error is the archive's path followed by the system's EFBIG message.
    EXPECT_EQ(result.error,
              "Cannot create file \"" + archive_.string() + "\". " + std::strerror(EFBIG));
    EXPECT_EQ(readFileBytes(archive_), "old archive");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(KmzExportTest, StopsBetweenRecordsWhenCancelled) {
    store_.assign(test::numberedFixes(10));
    const auto result = exportViewToKmz(
        store_, archive_, {}, [&](std::size_t visited) { cancel_ = visited == 3; }, cancel_);
    EXPECT_EQ(result.outcome, KmzExportResult::Outcome::Cancelled);
    EXPECT_TRUE(result.error.empty());
    EXPECT_FALSE(std::filesystem::exists(archive_));

    cancel_ = false;
    ASSERT_TRUE(run().written());
    // Once the flag is cleared, a full run reports every count from 1 to 10 in order.
    EXPECT_EQ(visited_, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(KmzExportTest, ACancelledExportKeepsTheOldArchiveAndLeavesNothingElse) {
    writeFileBytes(archive_, "old archive");
    assignWithPhoto(10, 4, "a.jpg");
    // While the document is built, and once it is built but before the archive is written.
    for (const std::size_t cancelAt : {3u, 10u}) {
        cancel_ = false;
        const auto result = exportViewToKmz(
            store_, archive_, {}, [&](std::size_t visited) { cancel_ = visited == cancelAt; },
            cancel_);
        EXPECT_EQ(result.outcome, KmzExportResult::Outcome::Cancelled) << cancelAt;
        EXPECT_EQ(readFileBytes(archive_), "old archive");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "out"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

}  // namespace
}  // namespace corvane
