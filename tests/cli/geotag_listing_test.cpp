/*
 * Checks the order in which geotag goes through a folder, using four copies of one photo whose
 * names differ in letter case, number width and extension case. Each expected name must turn up in
 * the output at or after the one before it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "test_paths.h"

namespace corvane {
namespace {

using test::runCli;

// A folder's photos are handled in the photo browser's order: natural name order, case ignored.
TEST(GeotagListingTest, AFolderIsHandledInNaturalNameOrder) {
    const test::TempDir dir;
    test::writeFileBytes(dir / "log.nav", "2008/05/12 13:40:00,114.00,E,22.00,N,10,5,1,1,,,\r\n");
    std::filesystem::create_directory(dir / "photos");
    const std::string names[] = {"IMG_10.jpg", "img_2.JPG", "IMG_1.jpg", "Beach.jpg"};
    for (const std::string& name : names) {
        std::filesystem::copy_file(test::dataDir() / "photos" / "no_exif.jpg",
                                   dir / "photos" / name);
    }
    const auto result = runCli({"geotag", (dir / "log.nav").string(), (dir / "photos").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::size_t previous = 0;
    // Numbers compare as numbers, so IMG_10 follows img_2, and img_2.JPG falls between IMG_1 and
    // IMG_10 despite its lower-case name.
    for (const char* name : {"Beach.jpg", "IMG_1.jpg", "img_2.JPG", "IMG_10.jpg"}) {
        const std::size_t line = result.out.find((dir / "photos" / name).string());
        ASSERT_NE(line, std::string::npos) << name << " missing from\n" << result.out;
        EXPECT_GE(line, previous) << name << " out of order in\n" << result.out;
        previous = line;
    }
}

}  // namespace
}  // namespace corvane
