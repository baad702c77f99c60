/*
 * Checks how the data module starts and how it stores its settings. On a first run
 * DataModuleCreate writes defaults to a settings file. A later run reads the stored values, stops
 * at the first value of the wrong type and leaves the file untouched. Each Save method writes its
 * values, and the tests check whether it leaves the key open. Start-up also loads a log and
 * returns any failure as a message while the rest of the setup still runs. The fixture puts the
 * settings file two folders deep in a fresh temp folder and offers two viewer paths, neither
 * present unless a test creates it.
 */
#include <gtest/gtest.h>

#include "tdm_kestor.h"
#include "test_paths.h"

namespace corvane::app {
namespace {

using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

const QString kKey = QStringLiteral("\\Software\\Corvane");

// A data module whose start-up folder, settings file and viewer paths all lie in a fresh folder.
class DataModuleStartTest : public ::testing::Test {
protected:
    // Only the start-up folder is made here; the config folders are left for the first run's write
    // to create.
    DataModuleStartTest() { std::filesystem::create_directory(dir_ / "work"); }

    QString settingsFile() const {
        return QString::fromStdString((dir_ / "config/corvane/settings.json").string());
    }
    QString viewerPath() const { return QString::fromStdString((dir_ / "viewer").string()); }

    TdmKestor::Environment environment() const {
        TdmKestor::Environment env;
        env.workingDirectory = dir_ / "work";
        env.settingsFile = settingsFile();
        // Two viewer candidates: a first run holds the first in memory when neither exists, and
        // stores one that does exist.
        env.viewerPaths = {viewerPath(), QString::fromStdString((dir_ / "other").string())};
        return env;
    }

    // The settings a first start would find after an earlier start wrote these values.
    void storeValues(const std::function<void(SettingsStore&)>& write) {
        // Opened with creation allowed, so the key exists before the module starts and the start
        // counts as a later run.
        SettingsStore store(settingsFile());
        ASSERT_TRUE(store.openKey(kKey, true));
        write(store);
    }

    TempDir dir_;
};

TEST_F(DataModuleStartTest, FirstRunWritesTheDefaults) {
    TdmKestor module(environment());
    // An empty message means the start reported no error.
    EXPECT_EQ(module.DataModuleCreate(), QString());
    EXPECT_EQ(module.AppTitle, "Corvane");
    EXPECT_EQ(module.FRegistryKey, kKey);
    EXPECT_EQ(module.TimeZoneDifferent, 0);
    EXPECT_EQ(module.RecordInterval, 1);
    EXPECT_EQ(module.DayLightSavingTime, 0);
    EXPECT_EQ(module.MesureUnit, 0);
    // Held in memory although the viewer is not there, and not stored.
    EXPECT_EQ(module.GoogleEarthPath, viewerPath());

    SettingsStore store(settingsFile());
    ASSERT_TRUE(store.openKey(kKey, false));
    EXPECT_EQ(store.readInteger("TimeZoneDifferent"), 0);
    EXPECT_EQ(store.readInteger("RecordInterval"), 1);
    EXPECT_EQ(store.readInteger("DayLightSavingTime"), 0);
    EXPECT_EQ(store.readInteger("MesureUnit"), 0);
    EXPECT_FALSE(store.valueExists("GoogleEarthPath"));
}

TEST_F(DataModuleStartTest, FirstRunStoresAViewerThatExists) {
    writeFileBytes(dir_ / "other", "");
    TdmKestor module(environment());
    module.DataModuleCreate();
    EXPECT_EQ(module.GoogleEarthPath, QString::fromStdString((dir_ / "other").string()));
    SettingsStore store(settingsFile());
    store.openKey(kKey, false);
    EXPECT_EQ(store.readString("GoogleEarthPath"), module.GoogleEarthPath);
}

TEST_F(DataModuleStartTest, LaterRunReadsWhatIsStoredAndWritesNothing) {
    storeValues([](SettingsStore& store) {
        // Written in lower case yet read as TimeZoneDifferent, so value names are matched without
        // regard to case.
        store.writeInteger("timezonedifferent", 8);
        store.writeInteger("RecordInterval", 10);
        store.writeInteger("MesureUnit", 1);
        store.writeString("GoogleEarthPath", "/somewhere/viewer");
    });
    const std::string before = readFileBytes(settingsFile().toStdString());
    TdmKestor module(environment());
    module.DataModuleCreate();
    EXPECT_EQ(module.TimeZoneDifferent, 8);
    EXPECT_EQ(module.RecordInterval, 10);
    EXPECT_EQ(module.DayLightSavingTime, 0);  // missing: neither read nor written back
    EXPECT_EQ(module.MesureUnit, 1);
    EXPECT_EQ(module.GoogleEarthPath, "/somewhere/viewer");
    // The bytes are equal, so reading did not rewrite the file, not even to add the missing
    // DayLightSavingTime.
    EXPECT_EQ(readFileBytes(settingsFile().toStdString()), before);
}

TEST_F(DataModuleStartTest, WrongTypeStopsReadingSilently) {
    storeValues([](SettingsStore& store) {
        store.writeInteger("TimeZoneDifferent", -4);
        // A string where an integer is expected stops the reading here. TimeZoneDifferent, read
        // before it, is kept, and each value after it keeps its default.
        store.writeString("RecordInterval", "5");
        store.writeInteger("DayLightSavingTime", 2);
        store.writeInteger("MesureUnit", 1);
        store.writeString("GoogleEarthPath", "/somewhere/viewer");
    });
    TdmKestor module(environment());
    EXPECT_EQ(module.DataModuleCreate(), QString());
    EXPECT_EQ(module.TimeZoneDifferent, -4);
    EXPECT_EQ(module.DayLightSavingTime, 0);
    EXPECT_EQ(module.MesureUnit, 0);
    // GoogleEarthPath ends up empty, not the first viewer path that a first run would offer.
    EXPECT_EQ(module.GoogleEarthPath, QString());
    // The exports divide by it: below 1 counts as 1.
    EXPECT_EQ(module.RecordInterval, 1);
}

TEST_F(DataModuleStartTest, StoredIntervalBelowOneCountsAsOne) {
    storeValues([](SettingsStore& store) { store.writeInteger("RecordInterval", -3); });
    TdmKestor module(environment());
    module.DataModuleCreate();
    // -3 is stored, but the module holds 1.
    EXPECT_EQ(module.RecordInterval, 1);
}

TEST_F(DataModuleStartTest, DownloadSpellingUpdatesTheSameValue) {
    {
        TdmKestor module(environment());
        module.DataModuleCreate();
        module.SaveDownloadSettings(-2, 1);
        // SaveDownloadSettings leaves the key open, and the key is reported without its leading
        // backslash.
        EXPECT_EQ(module.FRegistry()->currentKey(), std::optional<QString>("Software\\Corvane"));
    }
    TdmKestor next(environment());
    next.DataModuleCreate();
    EXPECT_EQ(next.DayLightSavingTime, -2);
    EXPECT_EQ(next.MesureUnit, 1);
    // The download write names the value DaylightSavingtime, as the error message below shows. The
    // file never gains that spelling, because with case ignored the write updates the
    // DayLightSavingTime entry.
    EXPECT_EQ(readFileBytes(settingsFile().toStdString()).find("DaylightSavingtime"),
              std::string::npos);
}

TEST_F(DataModuleStartTest, ExportAndViewerWritesCloseTheKey) {
    TdmKestor module(environment());
    module.DataModuleCreate();
    // Unlike the download write, these saves close the key after writing.
    module.SaveExportSettings(5, 20);
    EXPECT_FALSE(module.FRegistry()->currentKey());
    module.SaveGoogleEarthPath("/usr/bin/viewer");
    TdmKestor next(environment());
    next.DataModuleCreate();
    EXPECT_EQ(next.TimeZoneDifferent, 5);
    EXPECT_EQ(next.RecordInterval, 20);
    EXPECT_EQ(next.GoogleEarthPath, "/usr/bin/viewer");
    // Storing a viewer path also marks the viewer question as answered for the next run.
    EXPECT_TRUE(next.FViewerQuestionAnswered);
}

TEST_F(DataModuleStartTest, TheViewerQuestionAnsweredWithoutAViewerIsRemembered) {
    TdmKestor module(environment());
    module.DataModuleCreate();
    EXPECT_FALSE(module.FViewerQuestionAnswered);
    module.SaveViewerQuestionAnswered();
    EXPECT_FALSE(module.FRegistry()->currentKey());
    TdmKestor next(environment());
    next.DataModuleCreate();
    EXPECT_TRUE(next.FViewerQuestionAnswered);
    EXPECT_EQ(next.GoogleEarthPath, QString());  // no viewer was stored
}

TEST_F(DataModuleStartTest, UnwritableStoreKeepsDefaultsInMemoryAndReportsLaterWrites) {
    // A plain file sits where the config folder must go, so the settings file can never be
    // created.
    writeFileBytes(dir_ / "config", "a file where the folder should be");
    TdmKestor module(environment());
    // The start reports no error although its default writes cannot land; the defaults are held in
    // memory only.
    EXPECT_EQ(module.DataModuleCreate(), QString());
    EXPECT_EQ(module.RecordInterval, 1);
    EXPECT_EQ(module.GoogleEarthPath, viewerPath());
    try {
        module.SaveDownloadSettings(3, 1);
        FAIL() << "the write succeeded";
    } catch (const SettingsError& error) {
        // The error names the value the download write tried to set.
        EXPECT_STREQ(error.what(), "Failed to set data for 'DaylightSavingtime'");
    }
    // The values the download used stay in memory for the reload that follows.
    EXPECT_EQ(module.DayLightSavingTime, 3);
    EXPECT_EQ(module.MesureUnit, 1);
}

TEST_F(DataModuleStartTest, LoadsAndFiltersTheStartLog) {
    // The middle fix has kind -1 and is left out of the whole-track view, which keeps 2 records
    // ending at 12:00:09.
    writeFileBytes(dir_ / "work/gps_log.nav",
                   "2008/03/15 12:00:00,113,E,22,N,0,0,1,1,,,\r\n"
                   "2008/03/15 12:00:05,113,E,22,N,0,0,-1,1,,,\r\n"
                   "2008/03/15 12:00:09,113,E,22,N,0,0,2,1,,,\r\n");
    TdmKestor module(environment());
    EXPECT_EQ(module.DataModuleCreate(), QString());
    EXPECT_EQ(module.FFilterMode, kFilterAllTrack);
    EXPECT_EQ(module.CDSKestor.recordCount(), 2u);
    EXPECT_EQ(formatLogDateTime(module.FRangeEnd), "2008/03/15 12:00:09");
    EXPECT_TRUE(module.FTree.empty());  // the window builds it when it first shows
}

TEST_F(DataModuleStartTest, FailedStartLoadIsReportedAndTheRestStillRuns) {
    // A 3000-character line of x's cannot be read as a log.
    writeFileBytes(dir_ / "work/gps_log.nav", std::string(3000, 'x') + "\r\n");
    storeValues([](SettingsStore& store) { store.writeInteger("MesureUnit", 1); });
    TdmKestor module(environment());
    const QString error = module.DataModuleCreate();
    EXPECT_FALSE(error.isEmpty());
    // The log stays closed, yet the title and stored settings are still set and the store is open.
    EXPECT_FALSE(module.CDSKestor.isOpen());
    EXPECT_EQ(module.AppTitle, "Corvane");
    EXPECT_EQ(module.MesureUnit, 1);
    ASSERT_NE(module.FRegistry(), nullptr);
}

TEST_F(DataModuleStartTest, AFileNamedAtStartReplacesTheDefaultLogAndMustExist) {
    writeFileBytes(dir_ / "work/gps_log.nav",
                   "2008/03/15 12:00:00,0,E,0,N,10,7,1,1,,,\r\n"
                   "2008/03/15 12:00:09,0,E,0,N,10,7,1,1,,,\r\n");
    writeFileBytes(dir_ / "work/trip.nav", "2008/03/15 13:00:00,1,E,0,N,10,7,1,1,,,\r\n");
    TdmKestor named(environment());
    // A relative name is looked up in the start-up folder and used instead of gps_log.nav.
    EXPECT_EQ(named.DataModuleCreate("trip.nav"), QString());
    EXPECT_EQ(named.CDSKestor.recordCount(), 1u);
    EXPECT_EQ(formatLogDateTime(named.FRangeEnd), "2008/03/15 13:00:00");

    TdmKestor missing(environment());
    const QString error = missing.DataModuleCreate("absent.nav");
    EXPECT_TRUE(error.contains("absent.nav")) << error.toStdString();
    EXPECT_TRUE(error.contains("No such file")) << error.toStdString();
    // A missing named file gives an error with its name and the system's reason, and the log stays
    // closed.
    EXPECT_FALSE(missing.CDSKestor.isOpen());
    EXPECT_EQ(missing.AppTitle, "Corvane");
}

TEST_F(DataModuleStartTest, TitleIsCutTo255Characters) {
    TdmKestor::Environment env = environment();
    env.appTitle = QString(300, u'T');
    TdmKestor module(env);
    module.DataModuleCreate();
    // The 300 characters are cut to 255, and the key is built from the cut title.
    EXPECT_EQ(module.AppTitle.size(), 255);
    EXPECT_EQ(module.FRegistryKey, "\\Software\\" + QString(255, u'T'));
}

TEST_F(DataModuleStartTest, DestroyClosesTheStore) {
    TdmKestor module(environment());
    module.DataModuleCreate();
    module.DataModuleDestroy();
    // Destroying drops the store, so any later save throws SettingsError.
    EXPECT_EQ(module.FRegistry(), nullptr);
    EXPECT_THROW(module.SaveExportSettings(1, 1), SettingsError);
}

TEST_F(DataModuleStartTest, TrackWindowSettingsAreReadWhenStoredAndKeptWhenSaved) {
    {
        TdmKestor module(environment());
        module.DataModuleCreate();
        // The first run stores neither: the default tile layer, no place for the window yet.
        EXPECT_EQ(module.TileUrlTemplate, QString::fromLatin1(TdmKestor::kDefaultTileUrlTemplate));
        EXPECT_EQ(module.TrackWindowGeometry, QString());
        SettingsStore store(settingsFile());
        store.openKey(kKey, false);
        EXPECT_FALSE(store.valueExists("TileUrlTemplate"));
        EXPECT_FALSE(store.valueExists("TrackWindowGeometry"));

        // Each of these saves stores its value and leaves no key open.
        module.SaveTileUrlTemplate("http://127.0.0.1:8080/{z}/{x}/{y}.png");
        module.SaveTrackWindowGeometry("AdnQywADAAA=");
        EXPECT_EQ(module.FRegistry()->currentKey(), std::nullopt);
    }
    TdmKestor module(environment());
    module.DataModuleCreate();
    EXPECT_EQ(module.TileUrlTemplate, "http://127.0.0.1:8080/{z}/{x}/{y}.png");
    EXPECT_EQ(module.TrackWindowGeometry, "AdnQywADAAA=");
    // The other values were left as they were.
    EXPECT_EQ(module.RecordInterval, 1);

    module.DataModuleDestroy();
    EXPECT_THROW(module.SaveTileUrlTemplate("none"), SettingsError);
    // The save throws with no store, yet the value it was given is already held in memory.
    EXPECT_EQ(module.TileUrlTemplate, "none");
}

}  // namespace
}  // namespace corvane::app
