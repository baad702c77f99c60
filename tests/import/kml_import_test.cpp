/*
 * These tests check KML import and KMZ archive import. Both are compared with the same fourteen
 * expected fixes from tracksFixes. writeArchive builds zip archives with libzip in a temporary
 * directory, so each KMZ test can choose its entry names, entry order and whether the archive is
 * read from a file or from memory. The last test checks the errors for an archive without KML and
 * a cut-short archive.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include "import_test_support.h"
#include "test_paths.h"

namespace corvane {
namespace {

using test::ExpectedFix;
using test::importFile;
using test::kmhBetween;

const std::vector<ExpectedFix>& tracksFixes() {
    // A function-local static builds the list once for all tests. It holds five journeys and one
    // landmark, mode -1 in journey 0, between journeys 2 and 3.
    static const std::vector<ExpectedFix> fixes = {
        // A TimeStamp gives a line no times.
        {50, 10, "", 100, std::nullopt, 1, 1},
        {50.001, 10.001, "", 101, std::nullopt, 1, 1},
        {50.002, 10.002, "", 102, std::nullopt, 1, 1},
        // A TimeSpan spreads over its points.
        {51, 11, "2010/05/01 11:00:00", 100, std::nullopt, 1, 2},
        {51.001, 11.001, "2010/05/01 11:00:05", 101, kmhBetween(51, 11, 51.001, 11.001, 5), 1, 2},
        {51.002, 11.002, "2010/05/01 11:00:11", 102, kmhBetween(51.001, 11.001, 51.002, 11.002, 6),
         1, 2},
        {-52.25, -12.5, "2010/05/01 11:00:00", 5, std::nullopt, -1, 0},
        {53, 13, "2010/05/01 13:00:00", 1, std::nullopt, 1, 3},
        {53, 13.001, "2010/05/01 13:00:05", 2, kmhBetween(53, 13, 53, 13.001, 5), 1, 3},
        {53, 13.002, "2010/05/01 13:00:10", 4, kmhBetween(53, 13.001, 53, 13.002, 5), 1, 3},
        {54, 14, "", std::nullopt, std::nullopt, 1, 4},
        {54.1, 14.1, "", std::nullopt, std::nullopt, 1, 4},
        {55, 15, "", std::nullopt, std::nullopt, 1, 5},
        {55.1, 15.1, "", std::nullopt, std::nullopt, 1, 5},
    };
    return fixes;
}

TEST(KmlImportTest, ReadsTracksLinesAndPlacemarks) {
    const ImportedLog log = importFile("kml_tracks.kml");
    EXPECT_EQ(log.format, TrackFormat::Kml);
    test::expectFixes(log.fixes, tracksFixes());
    EXPECT_EQ(log.journeys, 5u);
    EXPECT_EQ(log.landmarks, 1u);
}

// The placemark's TimeSpan counts wherever it stands; polygons are outlines, not tracks; a point
// without a TimeStamp takes the start of its TimeSpan.
TEST(KmlImportTest, TakesTimeSpansAfterTheirLinesAndLeavesPolygons) {
    test::expectFixes(
        importFile("kml_span_after_and_polygon.kml").fixes,
        {ExpectedFix{51, 11, "2010/05/01 11:00:00", std::nullopt, std::nullopt, 1, 1},
         ExpectedFix{51.001, 11.001, "2010/05/01 11:00:11", std::nullopt,
                     kmhBetween(51, 11, 51.001, 11.001, 11), 1, 1},
         ExpectedFix{6, 5, "2010/05/01 12:00:00", std::nullopt, std::nullopt, -1, 0}});
}

// Writes a zip archive of the named entries.
void writeArchive(const std::filesystem::path& target,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        // With its last argument 0, zip_source_buffer does not take over the bytes. The entries
        // must stay alive until zip_close, which is when libzip writes the archive. Each ASSERT
        // returns from this void function on failure.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Each test gets kml_tracks.kml's bytes in kml_ and a fresh temporary directory in dir_.
class KmzImportTest : public ::testing::Test {
protected:
    std::string kml_ = test::readFileBytes(test::importData("kml_tracks.kml"));
    test::TempDir dir_;
};

TEST_F(KmzImportTest, ReadsDocKmlOfTheArchive) {
    const auto file = dir_ / "trip.kmz";
    // A non-KML entry comes first, so doc.kml must be found by name rather than by position.
    writeArchive(file, {{"images/photo.jpg", "not a track"}, {"doc.kml", kml_}});
    const ImportedLog log = importTrackFile(file, {});
    EXPECT_EQ(log.format, TrackFormat::Kmz);
    test::expectFixes(log.fixes, tracksFixes());
}

TEST_F(KmzImportTest, TakesTheFirstKmlWhenNoneIsNamedDocKml) {
    const auto file = dir_ / "trip.zip";
    // With no doc.kml, the first KML entry in archive order is taken, even with an upper-case
    // extension. The empty b.kml after it is left unread, and a .zip name reads as an archive too.
    writeArchive(file, {{"readme.txt", "hello"}, {"tracks/Trip.KML", kml_}, {"b.kml", ""}});
    test::expectFixes(importTrackFile(file, {}).fixes, tracksFixes());
}

TEST_F(KmzImportTest, ReadsAnArchiveInMemory) {
    const auto file = dir_ / "trip.kmz";
    writeArchive(file, {{"doc.kml", kml_}});
    const std::string bytes = test::readFileBytes(file);
    // The archive's bytes are passed with a name alone, without a file on disk.
    test::expectFixes(importTrackBytes(bytes, "trip.kmz", {}).fixes, tracksFixes());
}

TEST_F(KmzImportTest, SaysWhatIsWrongWithAnArchive) {
    const auto noKml = dir_ / "photos.kmz";
    writeArchive(noKml, {{"a.jpg", "x"}});
    // The catch checks the message and then rethrows, so EXPECT_THROW still fails when nothing is
    // thrown.
    EXPECT_THROW(
        {
            try {
                importTrackFile(noKml, {});
            } catch (const TrackImportError& failure) {
                EXPECT_EQ(std::string(failure.what()),
                          noKml.string() + ": the KMZ archive holds no KML document");
                throw;
            }
        },
        TrackImportError);
    const auto broken = dir_ / "broken.kmz";
    // The bytes start with a zip local header signature but end there, so opening the archive
    // fails. The message must start with the path and the fixed text, followed by the archive
    // library's reason.
    test::writeFileBytes(broken, std::string("PK\x03\x04", 4) + "cut short");
    EXPECT_THROW(
        {
            try {
                importTrackFile(broken, {});
            } catch (const TrackImportError& failure) {
                EXPECT_TRUE(std::string(failure.what())
                                .starts_with(broken.string() + ": is no readable KMZ archive: "))
                    << failure.what();
                throw;
            }
        },
        TrackImportError);
}

}  // namespace
}  // namespace corvane
