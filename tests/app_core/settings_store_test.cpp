/*
 * Tests SettingsStore, which keeps keys and their integer and string values in a JSON file. Key
 * paths are backslash-separated and matched without regard to case or a leading or trailing
 * backslash, and value names are matched without regard to case. A store must open or create a key
 * before it can write to it. Each write reaches the file at once, so a second store on the same
 * path reads it, and a write keeps the keys of other stores. Failures throw SettingsError, whose
 * message names the value or key.
 */
#include "settings_store.h"

#include <gtest/gtest.h>

#include "test_paths.h"

namespace corvane::app {
namespace {

using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// The spelling used to create the key; the tests then reach the same key through other spellings.
const QString kKey = QStringLiteral("\\Software\\Corvane");

class SettingsStoreTest : public ::testing::Test {
protected:
    // The cfg folder does not exist until placeFile creates it, so the first write of a store has
    // to create it.
    QString file() const { return QString::fromStdString((dir_ / "cfg/settings.json").string()); }
    // Puts a file there as another program (or a crash of one) might have left it.
    void placeFile(const std::string& bytes) const {
        std::filesystem::create_directories(dir_ / "cfg");
        writeFileBytes(file().toStdString(), bytes);
    }

    // Each test has its own directory, and file() and placeFile both resolve paths inside it.
    TempDir dir_;
};

// Returns the message of the SettingsError that call throws, or "no error" if it returns normally;
// any other exception escapes and fails the test.
template <typename Call>
std::string errorOf(Call call) {
    try {
        call();
    } catch (const SettingsError& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(SettingsStoreTest, KeysAndValuesRoundTripThroughTheFile) {
    SettingsStore store(file());
    // Neither a missing key nor openKey without creation makes the key; only openKey with creation
    // does.
    EXPECT_FALSE(store.keyExists(kKey));
    EXPECT_FALSE(store.openKey(kKey, false));
    EXPECT_TRUE(store.openKey(kKey, true));
    store.writeInteger("RecordInterval", -7);
    store.writeString("GoogleEarthPath", QStringLiteral("/opt/viewer \u00e9"));

    // A second store opened on the path while the first is still alive sees both values, so
    // nothing waits for a close or a save.
    SettingsStore again(file());
    EXPECT_TRUE(again.keyExists("Software\\Corvane"));
    // A parent of a created key exists too, here in another case.
    EXPECT_TRUE(again.keyExists("\\SOFTWARE"));
    ASSERT_TRUE(again.openKey("software\\corvane\\", false));
    EXPECT_EQ(again.readInteger("recordinterval"), -7);
    EXPECT_EQ(again.readString("GOOGLEEARTHPATH"), QStringLiteral("/opt/viewer \u00e9"));
}

TEST_F(SettingsStoreTest, NamesDifferingOnlyInCaseAreOneValue) {
    SettingsStore store(file());
    store.openKey(kKey, true);
    // The second write replaces the first value; the file keeps the name as it was first written.
    store.writeInteger("DayLightSavingTime", 1);
    store.writeInteger("DaylightSavingtime", 3);
    EXPECT_EQ(store.readInteger("DayLightSavingTime"), 3);
    const std::string bytes = readFileBytes(file().toStdString());
    EXPECT_NE(bytes.find("DayLightSavingTime"), std::string::npos);
    EXPECT_EQ(bytes.find("DaylightSavingtime"), std::string::npos);
}

TEST_F(SettingsStoreTest, ReadErrorsNameTheValue) {
    SettingsStore store(file());
    store.openKey(kKey, true);
    // Each value is stored with the type the other read does not accept.
    store.writeString("RecordInterval", "5");
    store.writeInteger("GoogleEarthPath", 5);
    EXPECT_EQ(errorOf([&] { store.readInteger("RecordInterval"); }),
              "Invalid data type for 'RecordInterval'");
    EXPECT_EQ(errorOf([&] { store.readString("GoogleEarthPath"); }),
              "Invalid data type for 'GoogleEarthPath'");
    EXPECT_EQ(errorOf([&] { store.readInteger("MesureUnit"); }),
              "Failed to get data for 'MesureUnit'");
    // Unlike readInteger, readString of a missing value returns an empty string rather than
    // throwing.
    EXPECT_EQ(store.readString("Missing"), QString());
    EXPECT_FALSE(store.valueExists("MesureUnit"));
}

TEST_F(SettingsStoreTest, OnlyWholeThirtyTwoBitNumbersAreIntegers) {
    // 2147483648 is one above the largest 32-bit int and -2147483648 is the smallest, so only Low
    // reads; 1.5 is not whole and true is a boolean.
    placeFile(R"({"Software\\Corvane": {"Big": 2147483648, "Half": 1.5, "Low": -2147483648,)"
              R"( "Flag": true}})");
    SettingsStore store(file());
    ASSERT_TRUE(store.openKey(kKey, false));
    EXPECT_EQ(store.readInteger("Low"), INT32_MIN);
    for (const char* name : {"Big", "Half", "Flag"}) {
        EXPECT_EQ(errorOf([&] { store.readInteger(name); }),
                  std::string("Invalid data type for '") + name + "'");
    }
}

TEST_F(SettingsStoreTest, WritesWithoutCurrentKeyFail) {
    SettingsStore store(file());
    EXPECT_EQ(errorOf([&] { store.writeInteger("MesureUnit", 1); }),
              "Failed to set data for 'MesureUnit'");
    store.openKey(kKey, true);
    // closeKey leaves no current key, so writes fail as they did before openKey.
    store.closeKey();
    EXPECT_EQ(errorOf([&] { store.writeString("GoogleEarthPath", "x"); }),
              "Failed to set data for 'GoogleEarthPath'");
}

TEST_F(SettingsStoreTest, UnwritableLocationReportsEachOperation) {
    // A file stands where the folder of the settings file would have to be created, so nothing can
    // be written there.
    writeFileBytes(dir_ / "blocker", "a file where the folder should be");
    SettingsStore store(QString::fromStdString((dir_ / "blocker/settings.json").string()));
    EXPECT_EQ(errorOf([&] { store.createKey(kKey); }), "Failed to create key \\Software\\Corvane");
    // openKey with creation returns false here, while createKey throws.
    EXPECT_FALSE(store.openKey(kKey, true));
    EXPECT_FALSE(store.currentKey());
}

TEST_F(SettingsStoreTest, DamagedFileIsNeverOverwritten) {
    // JSON cut off before its closing braces.
    const std::string damaged = "{\"Software\\\\Corvane\": {\"MesureUnit\": 1";
    placeFile(damaged);
    SettingsStore store(file());
    EXPECT_FALSE(store.keyExists(kKey));
    EXPECT_FALSE(store.openKey(kKey, true));
    EXPECT_THROW(store.createKey(kKey), SettingsError);
    // No call on a file that does not parse rewrites it.
    EXPECT_EQ(readFileBytes(file().toStdString()), damaged);
}

TEST_F(SettingsStoreTest, WritesKeepValuesOfOtherKeysAndProcesses) {
    SettingsStore first(file());
    SettingsStore second(file());
    first.openKey(kKey, true);
    second.openKey("\\Software\\Other", true);
    first.writeInteger("TimeZoneDifferent", 8);
    // If second wrote an older copy of the file, it would drop first's key; the reads show that
    // both keys survive.
    second.writeInteger("TimeZoneDifferent", -3);
    first.writeInteger("MesureUnit", 1);
    EXPECT_EQ(first.readInteger("TimeZoneDifferent"), 8);
    EXPECT_EQ(second.readInteger("TimeZoneDifferent"), -3);
}

}  // namespace
}  // namespace corvane::app
