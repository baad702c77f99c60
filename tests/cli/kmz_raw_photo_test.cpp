/*
 * Runs the kmz command on a log naming two RAW files copied from test data. The DNG should be
 * packed as IMG_7.DNG.jpg from its embedded preview. The NEF holds no preview, so it is left out
 * with a message on stderr. The system unzip tool unpacks the archive so that the packed entry can
 * be compared with a reference JPEG. The DNG copy is then compared with its bytes from before the
 * run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli_runner.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The archive packs a RAW photo as the JPEG preview the camera embedded, named after the RAW file,
// and leaves the RAW file as it was.
TEST(KmzRawPhotoTest, PacksTheEmbeddedPreviewOfARawPhoto) {
    const test::TempDir dir;
    fs::create_directory(dir / "p");
    // The copies use an upper-case and a lower-case extension, and the output entry keeps each
    // name as it is, plus ".jpg".
    fs::copy_file(test::dataDir() / "photos" / "raw" / "dated.dng", dir / "p" / "IMG_7.DNG");
    fs::copy_file(test::dataDir() / "photos" / "raw" / "no_date.nef", dir / "p" / "IMG_8.nef");
    const std::string raw = test::readFileBytes(dir / "p" / "IMG_7.DNG");
    const std::string folder = (dir / "p").string();
    test::writeFileBytes(dir / "log.nav", "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1," +
                                              folder +
                                              ",IMG_7.DNG,\r\n"
                                              "2008/05/12 13:52:00,113.3,E,22.3,N,0,0,1,1," +
                                              folder + ",IMG_8.nef,\r\n");
    const auto result =
        test::runCli({"kmz", (dir / "log.nav").string(), (dir / "trip.kmz").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "corvane-cli: photo left out: \"" + folder +
                              "/IMG_8.nef\" (fix 2008/05/12 13:52:00): it is not a JPEG image and "
                              "holds no JPEG preview\n");
    // Needs an unzip program on PATH. A nonzero status stops the test before any entry is read.
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && unzip -q trip.kmz -d out").c_str()),
              0);
    // The preview embedded in dated.dng must equal no_exif.jpg in the test data byte for byte.
    EXPECT_EQ(test::readFileBytes(dir / "out" / "IMG_7.DNG.jpg"),
              test::readFileBytes(test::dataDir() / "photos" / "no_exif.jpg"));
    EXPECT_FALSE(fs::exists(dir / "out" / "IMG_8.nef.jpg"));
    // The RAW file itself must be unchanged by the run.
    EXPECT_EQ(test::readFileBytes(dir / "p" / "IMG_7.DNG"), raw);
}

}  // namespace
}  // namespace corvane
