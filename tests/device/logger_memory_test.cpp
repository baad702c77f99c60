/*
 * Tests the simulator's memory. generateMemory builds a seeded, reproducible set of journeys
 * around an origin, and loadMemory turns a log file into the records the logger would store,
 * refusing values a record cannot hold. FaultPlan parses fault specs and hands each chunk fault
 * out a limited number of times through strike().
 */
#include "logger_memory.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "fault_plan.h"
#include "test_paths.h"

namespace corvane::device::sim {
namespace {

TEST(LoggerMemoryTest, GeneratesSeveralTimeOrderedJourneysWithLandmarks) {
    const std::vector<FixRecord> fixes = generateMemory({.fixCount = 3000, .seed = 7});
    ASSERT_EQ(fixes.size(), 3000u);
    std::set<std::uint16_t> journeys;
    std::size_t landmarks = 0;
    for (std::size_t k = 0; k < fixes.size(); ++k) {
        journeys.insert(fixes[k].journey);
        landmarks += fixes[k].mode == -1 ? 1 : 0;
        // Modes are -1 for a landmark or 1 and above; 0 does not occur.
        EXPECT_TRUE(fixes[k].mode == -1 || fixes[k].mode >= 1) << k;
        if (k > 0) {
            EXPECT_GT(fixes[k].utcSeconds, fixes[k - 1].utcSeconds) << k;
            EXPECT_GE(fixes[k].journey, fixes[k - 1].journey) << k;
        }
    }
    EXPECT_GE(journeys.size(), 3u);
    // Each journey carries exactly as many landmarks as there are journeys, so one each on
    // average.
    EXPECT_EQ(landmarks, journeys.size());
    // The same seed rebuilds identical memory and another seed differs, so simulator runs repeat.
    EXPECT_EQ(generateMemory({.fixCount = 3000, .seed = 7}), fixes);
    EXPECT_NE(generateMemory({.fixCount = 3000, .seed = 8}), fixes);
    EXPECT_TRUE(generateMemory({.fixCount = 0}).empty());
}

TEST(LoggerMemoryTest, GeneratesAroundTheOriginInAnyHemisphere) {
    const std::vector<FixRecord> fixes =
        generateMemory({.fixCount = 50, .originLatitude = -33.9, .originLongitude = -70.6});
    for (const FixRecord& fix : fixes) {
        // Every fix stays within half a degree of the origin, with signs kept for the southern and
        // western hemispheres.
        EXPECT_NEAR(fix.latitudeE7 / 1e7, -33.9, 0.5);
        EXPECT_NEAR(fix.longitudeE7 / 1e7, -70.6, 0.5);
    }
}

TEST(LoggerMemoryTest, LoadsALogFileAsTheLoggerWouldHoldIt) {
    const test::TempDir folder;
    test::writeFileBytes(folder / "in.nav",
                         "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,\r\n"
                         "2008/03/15 12:35:01,70.6,W,33.9,S,-12,0,-1,4,,,\r\n");
    const std::vector<FixRecord> fixes = loadMemory(folder / "in.nav");
    // 45 m becomes 4500, -12 becomes -1200, 12.5 becomes 125 and 70.6 W becomes -706000000. The
    // second line, 5 seconds later, gives 258899701.
    const std::vector<FixRecord> expected{{258899696, 225432100, 1139543210, 4500, 125, 3, 1},
                                          {258899701, -339000000, -706000000, -1200, 0, 4, -1}};
    EXPECT_EQ(fixes, expected);
}

TEST(LoggerMemoryTest, RefusesFixesTheLoggerCouldNotHold) {
    const char* const lines[] = {
        ",1,E,1,N,0,0,1,1,,,",                        // no time
        "1999/12/31 23:59:59,1,E,1,N,0,0,1,1,,,",     // before the logger's epoch
        "2008/03/15 12:34:56,1,E,1,N,0,7000,1,1,,,",  // faster than a record holds
        "2008/03/15 12:34:56,1,E,1,N,0,0,200,1,,,",   // a mode beyond one byte
        "2008/03/15 12:34:56,1,E,1,N,0,0,1,-1,,,",    // a negative journey
    };
    const test::TempDir folder;
    for (const char* line : lines) {
        test::writeFileBytes(folder / "bad.nav",
                             std::string("2008/03/15 12:34:50,1,E,1,N,0,0,1,1,,,\r\n") + line);
        try {
            loadMemory(folder / "bad.nav");
            ADD_FAILURE() << line;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("line 2: ")) << error.what();
        }
    }
}

TEST(FaultPlanTest, StrikesEachChunkFaultTheTimesAskedThenServesCleanly) {
    FaultPlan plan;
    plan.add("corrupt@3x2");
    plan.add("hangup@9");
    plan.add("repeat@5");
    plan.add("refuse-erase");
    // "x2" makes chunk 3 fail twice; the third request is served cleanly.
    EXPECT_EQ(plan.strike(3), ChunkFault::CorruptChecksum);
    EXPECT_EQ(plan.strike(3), ChunkFault::CorruptChecksum);
    EXPECT_EQ(plan.strike(3), std::nullopt);
    // A chunk with no planned fault gets nothing.
    EXPECT_EQ(plan.strike(4), std::nullopt);
    EXPECT_EQ(plan.strike(9), ChunkFault::HangUp);
    EXPECT_EQ(plan.strike(5), ChunkFault::RepeatFirstChunk);
    EXPECT_TRUE(plan.refusesErase());
    EXPECT_FALSE(plan.holdsNothing());
    EXPECT_FALSE(plan.babbles());
    plan.add("babble");
    EXPECT_TRUE(plan.babbles());
    // Refused specs: no "@", nothing after it, an unknown kind, "x" with no count, a negative
    // chunk.
    for (const char* bad : {"corrupt", "corrupt@", "melt@3", "drop@3x", "stall@-1"}) {
        EXPECT_THROW(plan.add(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace corvane::device::sim
