/*
 * Drives the photo-mapping preview end to end: the preview dialog on hand-built results, and whole
 * application runs on copied fixture photos and a four-fix log. Each run clicks the mapping
 * button, after which the scripted dialog provider records the preview it was handed and answers
 * it from previewAnswers. In those answers, a nullopt answer is a cancel and a vector of bools
 * gives the rows to write. Tests then check photo bytes, the file name stored on a fix row, the
 * summaries and the shown messages. The camera offset bar's settings, synchronising and RAW
 * sidecar tagging go through the same run.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "camera_offset_bar.h"
#include "geotag/photo_exif.h"
#include "main_window.h"
#include "mapping_preview_dialog.h"
#include "mapping_preview_model.h"
#include "photo_test_support.h"
#include "settings_store.h"
#include "thumbnail_model.h"

using corvane::PhotoMappingResult;
using corvane::PhotoOutcome;
using corvane::app::DialogProvider;
using corvane::app::MappingPreviewDialog;
using corvane::app::MappingPreviewModel;
using corvane::app::test::PhotoFolder;
using corvane::app::test::readBytes;

namespace {

// Fixes at the capture times of the fixture photos exif_le.jpg (13:45:10) and exif_be.jpg
// (13:50:00), and of the RAW fixture dated.dng (13:45:10), with fixes around them.
constexpr const char* kLog =
    "2008/05/12 13:40:00,114.00,E,22.00,N,10,5,1,1,,,\r\n"
    "2008/05/12 13:45:10,114.01,E,22.01,N,10,5,1,1,,,\r\n"
    "2008/05/12 13:50:00,114.02,E,22.02,N,10,5,1,1,,,\r\n"
    "2008/05/12 14:00:00,114.03,E,22.03,N,10,5,1,1,,,\r\n";

// Rows of the fix grid, counted from 0 in kLog's order, for the 13:45:10 and 13:50:00 fixes;
// fileNameAt reads the photo recorded on such a row.
constexpr int kRow1345 = 1;
constexpr int kRow1350 = 2;

// Every application these tests start reads kLog as its track, so fix times and row numbers above
// hold in each test.
struct Application : corvane::app::test::PhotoApplication {
    explicit Application(const QString& folder) : PhotoApplication(folder, kLog) {}

    corvane::app::CameraOffsetBar& bar() const { return *window->PhotoMatchingBar; }
    // The row is the photo's place in the browser's list; selecting it silently and then calling
    // the window's select handler directly makes the window take up the photo exactly once.
    void select(const QString& photo) {
        const int row = static_cast<int>(browser().paths().indexOf(photo));
        QVERIFY(row >= 0);
        browser().selectSilently(row);
        window->ImageEnMView1ImageSelect(row);
    }
    // Moves the fix cursor, which is what manual mapping and synchronising read as the chosen fix.
    void selectFix(int row) { dm->CDSKestor.moveTo(static_cast<std::size_t>(row)); }
    void mapAndWait() {
        QTest::mouseClick(window->ButtonPhotoMapping, Qt::LeftButton);
        waitForMapping();
    }
    // Select all first so the typed text replaces the shown offset instead of adding to it; Return
    // commits it for parsing.
    void typeOffset(const QString& text) {
        QLineEdit& edit = *bar().EditCameraOffset;
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }
};

// Only photo and outcome are set; the dialog tests need no times or positions.
PhotoMappingResult planned(const char* photo, PhotoOutcome outcome) {
    PhotoMappingResult result;
    result.photo = photo;
    result.outcome = outcome;
    return result;
}

}  // namespace

// QtTest runs each private slot as a test, calling init before each one.
class MappingPreviewTest : public QObject {
    Q_OBJECT

private:
    // A fresh folder per test, made in init, so photos written by one test never reach another.
    std::unique_ptr<PhotoFolder> folder_;

    QString photo(const QString& name) const { return folder_->photo(name); }
    void copy(const QString& fixture, const QString& as) {
        QVERIFY(folder_->copyFixture(fixture, as));
    }

private slots:
    void init() {
        Q_INIT_RESOURCE(icons);
        folder_ = std::make_unique<PhotoFolder>();
        QVERIFY(folder_->isValid());
    }

    // Only photos the run would map have a check box; they start checked, and Write tags needs
    // one of them checked.
    void theTableChecksOnlyPhotosThatMap() {
        // The middle photo has no EXIF and so cannot map; the other two can.
        MappingPreviewDialog dialog(
            nullptr,
            {planned("/p/a.jpg", PhotoOutcome::Mapped), planned("/p/b.jpg", PhotoOutcome::NoExif),
             planned("/p/c.jpg", PhotoOutcome::Mapped)},
            QStringLiteral("Preview"));
        MappingPreviewModel& model = *dialog.model();
        QTableView& table = *dialog.table();
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QVERIFY(!model.index(1, 0).data(Qt::CheckStateRole).isValid());
        QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable));
        QCOMPARE(dialog.checks(), (std::vector<bool>{true, false, true}));

        // The user's Space on a row toggles its box, as a click on it does.
        dialog.show();
        table.setFocus();
        table.setCurrentIndex(model.index(2, 0));
        // Row 2 was checked, so Space clears it.
        QTest::keyClick(&table, Qt::Key_Space);
        QCOMPARE(dialog.checks(), (std::vector<bool>{true, false, false}));
        // A row without a box stays unchecked.
        table.setCurrentIndex(model.index(1, 0));
        // Row 1 is not user-checkable, so Space leaves the checks as they were.
        QTest::keyClick(&table, Qt::Key_Space);
        QCOMPARE(dialog.checks(), (std::vector<bool>{true, false, false}));
        QVERIFY(
            dialog.findChild<QLabel*>(QStringLiteral("PreviewCounts"))
                ->text()
                .startsWith(QStringLiteral("3 photographs, 2 of them can be mapped; 1 checked")));

        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonCheckNone")),
                          Qt::LeftButton);
        QCOMPARE(dialog.checks(), (std::vector<bool>{false, false, false}));
        // With no row checked there is nothing to write, so Write tags is disabled.
        QVERIFY(!dialog.writeButton()->isEnabled());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonCheckAll")),
                          Qt::LeftButton);
        QCOMPARE(dialog.checks(), (std::vector<bool>{true, false, true}));
        QTest::mouseClick(dialog.writeButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void theTableShowsWhatTheRunWouldDo() {
        copy(QStringLiteral("exif_le.jpg"), QStringLiteral("a.jpg"));
        copy(QStringLiteral("no_exif.jpg"), QStringLiteral("b.jpg"));
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("a.jpg")));
        app.dm->CameraClockOffset = -150;
        app.dm->PhotoInterpolation = true;
        // One cancel answer: the preview is recorded but nothing is written.
        app.dialogs.previewAnswers = {std::nullopt};
        app.mapAndWait();
        QCOMPARE(app.dialogs.previews.size(), std::size_t{1});

        // A model is built from the recorded results to read the cells the dialog would show.
        MappingPreviewModel model(app.dialogs.previews.back());
        const auto cell = [&model](int row, int column) {
            return model.index(row, column).data().toString();
        };
        QCOMPARE(cell(0, MappingPreviewModel::kPhoto), QStringLiteral("a.jpg"));
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(),
                 photo(QStringLiteral("a.jpg")));
        // Capture 13:45:10 plus the offset of -150 seconds gives 13:42:40; the nearest fix is
        // 13:45:10, 150 seconds later, while 13:40:00 is 160 seconds earlier.
        QCOMPARE(cell(0, MappingPreviewModel::kCaptureTime), QStringLiteral("2008/05/12 13:42:40"));
        QCOMPARE(cell(0, MappingPreviewModel::kFixTime), QStringLiteral("2008/05/12 13:45:10"));
        QCOMPARE(cell(0, MappingPreviewModel::kGap), QStringLiteral("150"));
        // Interpolated between 13:40:00 and 13:45:10: 160 of 310 seconds is 0.516129, times the
        // 0.01 degree step gives 0.005161 on both axes.
        QCOMPARE(cell(0, MappingPreviewModel::kPosition),
                 QStringLiteral("22.005161 N, 114.005161 E (interpolated)"));
        QCOMPARE(cell(0, MappingPreviewModel::kOutcome), QStringLiteral("mapped"));
        QCOMPARE(cell(1, MappingPreviewModel::kOutcome), QStringLiteral("no EXIF"));
        QCOMPARE(cell(1, MappingPreviewModel::kFixTime), QString());
    }

    // Write tags writes the checked photos only; the others stay byte for byte and unrecorded.
    void writeTagsWritesOnlyTheCheckedPhotos() {
        copy(QStringLiteral("exif_le.jpg"), QStringLiteral("a.jpg"));
        copy(QStringLiteral("exif_be.jpg"), QStringLiteral("b.jpg"));
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("a.jpg")));
        // Read after opening and before mapping, to compare with the file once the run is over.
        const QByteArray untouched = readBytes(photo(QStringLiteral("a.jpg")));
        // The answer is one bool per previewed photo in list order: a.jpg left unchecked, b.jpg
        // checked.
        app.dialogs.previewAnswers = {std::vector<bool>{false, true}};
        app.mapAndWait();

        QCOMPARE(readBytes(photo(QStringLiteral("a.jpg"))), untouched);
        QCOMPARE(
            corvane::readPhotoExif(photo(QStringLiteral("b.jpg")).toStdString()).latitude.reference,
            std::string("N"));
        // a.jpg at 13:45:10 would land on this fix, but being unchecked it is recorded nowhere.
        QCOMPARE(app.fileNameAt(kRow1345), QString());
        QCOMPARE(app.fileNameAt(kRow1350), QStringLiteral("b.jpg"));
        const auto& rows = app.dialogs.summaries.back().rows;
        QCOMPARE(rows.size(), std::size_t{2});
        // The unchecked photo counts as skipped in the message below.
        QCOMPARE(rows[0].outcome, QStringLiteral("left out"));
        QCOMPARE(rows[1].outcome, QStringLiteral("mapped"));
        QCOMPARE(app.dialogs.shown.last(),
                 QStringLiteral("Photographs Auto-mapping: 2 of 2 photographs handled: 1 mapped, "
                                "1 skipped, 0 failed."));
    }

    // Cancel in the preview writes nothing and keeps the mappings the view had.
    void cancelInThePreviewChangesNothing() {
        copy(QStringLiteral("exif_le.jpg"), QStringLiteral("a.jpg"));
        copy(QStringLiteral("exif_be.jpg"), QStringLiteral("b.jpg"));
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("a.jpg")));
        app.select(photo(QStringLiteral("b.jpg")));
        app.selectFix(0);
        QTest::mouseClick(app.window->ButtonManualPhotoMapping, Qt::LeftButton);
        // The bytes and summary count are taken after the manual mapping, so the cancelled run is
        // measured against that state.
        const QByteArray a = readBytes(photo(QStringLiteral("a.jpg")));
        const QByteArray b = readBytes(photo(QStringLiteral("b.jpg")));
        const std::size_t summaries = app.dialogs.summaries.size();

        app.dialogs.previewAnswers = {std::nullopt};
        app.mapAndWait();
        QCOMPARE(app.dialogs.previews.size(), std::size_t{1});
        QCOMPARE(readBytes(photo(QStringLiteral("a.jpg"))), a);
        QCOMPARE(readBytes(photo(QStringLiteral("b.jpg"))), b);
        QCOMPARE(app.fileNameAt(0), QStringLiteral("b.jpg"));
        QCOMPARE(app.dialogs.summaries.size(), summaries);
        // After a cancel the run is no longer marked active and the mapping button is enabled
        // again.
        QVERIFY(!app.dm->FPhotoMappingActive);
        QVERIFY(app.window->ButtonPhotoMapping->isEnabled());
    }

    void theOffsetControlsAreKeptAndUsed() {
        {
            // The store lives only in this block, so it is gone before the application below reads
            // the same file.
            corvane::app::SettingsStore store(folder_->path() +
                                              QStringLiteral("/settings/corvane.conf"));
            QVERIFY(store.openKey(QStringLiteral("\\Software\\Corvane"), true));
            store.writeInteger(QStringLiteral("CameraClockOffset"), 3600 + 150);
            store.writeInteger(QStringLiteral("PhotoMaxGap"), 20);
        }
        copy(QStringLiteral("exif_le.jpg"), QStringLiteral("a.jpg"));
        Application app(folder_->path());
        // 3600 + 150 = 3750 seconds shows as one hour, two minutes and thirty seconds.
        QCOMPARE(app.bar().EditCameraOffset->text(), QStringLiteral("+1:02:30"));
        QCOMPARE(app.bar().SpinMaxGap->value(), 20);
        QVERIFY(!app.bar().CheckInterpolate->isChecked());

        app.typeOffset(QStringLiteral("-8:00:00"));
        QCOMPARE(app.dm->CameraClockOffset, -8 * 3600);
        QCOMPARE(app.bar().EditCameraOffset->text(), QStringLiteral("-8:00:00"));
        // A day and two hours is 24 + 2 = 26 hours; the shown text gets a two-digit hour.
        app.typeOffset(QStringLiteral("+1d 2:00:00"));
        QCOMPARE(app.dm->CameraClockOffset, 26 * 3600);
        QCOMPARE(app.bar().EditCameraOffset->text(), QStringLiteral("+1d 02:00:00"));

        // Text that is no offset is refused and the offset shown again.
        app.typeOffset(QStringLiteral("8"));
        QCOMPARE(app.dm->CameraClockOffset, 26 * 3600);
        QCOMPARE(app.bar().EditCameraOffset->text(), QStringLiteral("+1d 02:00:00"));
        QVERIFY2(app.dialogs.shown.last().startsWith(
                     QStringLiteral("Corvane: '8' is not a camera clock offset")),
                 qPrintable(app.dialogs.shown.last()));

        app.bar().SpinMaxGap->setValue(5);
        app.bar().CheckInterpolate->setChecked(true);
        // Changing the controls sets the model at once, without any commit step.
        QCOMPARE(app.dm->PhotoMaxGap, 5);
        QVERIFY(app.dm->PhotoInterpolation);

        // Kept for the next start.
        corvane::app::TdmKestor next(app.dm->environment());
        // A second module on the same environment reads back what the first one stored.
        next.DataModuleCreate();
        QCOMPARE(next.CameraClockOffset, 26 * 3600);
        QCOMPARE(next.PhotoMaxGap, 5);
        QVERIFY(next.PhotoInterpolation);

        // And used: a day and two hours ahead of 13:45:10, no fix lies within 5 minutes.
        app.openFolder(photo(QStringLiteral("a.jpg")));
        app.dialogs.previewAnswers = {std::nullopt};
        app.mapAndWait();
        // The only photo is a.jpg, so the first result is its own.
        const PhotoMappingResult& result = app.dialogs.previews.back().front();
        QCOMPARE(result.outcome, PhotoOutcome::OutsideWindow);
        // PhotoMaxGap of 5 gives a window of 5 × 60 = 300 seconds; 13:45:10 moved 26 hours ahead
        // is past every fix in kLog.
        QCOMPARE(result.windowSeconds, std::int64_t{300});
    }

    // The user pairs a photo with the fix it shows; the offset that joins them is set and shown.
    void synchroniseSetsTheOffsetFromAPhotoAndAFix() {
        copy(QStringLiteral("exif_be.jpg"), QStringLiteral("b.jpg"));
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("b.jpg")));
        // Setting the same paths again resets the browser, and the first click below then finds no
        // photograph and fix chosen, as its message shows.
        app.browser().setPaths(app.browser().paths());
        QTest::mouseClick(app.bar().ButtonSynchronise, Qt::LeftButton);
        QCOMPARE(app.dialogs.shown.last(),
                 QStringLiteral("Synchronise Camera Clock: Select the photograph and the fix it "
                                "was taken at first."));
        QCOMPARE(app.dm->CameraClockOffset, 0);

        // exif_be.jpg says 13:50:00; the fix it shows was logged at 13:45:10.
        app.select(photo(QStringLiteral("b.jpg")));
        app.selectFix(kRow1345);
        QTest::mouseClick(app.bar().ButtonSynchronise, Qt::LeftButton);
        // The fix at 13:45:10 minus the camera's 13:50:00 is -290 seconds, shown as -0:04:50.
        QCOMPARE(app.dm->CameraClockOffset, -290);
        QCOMPARE(app.bar().EditCameraOffset->text(), QStringLiteral("-0:04:50"));

        // The run now puts the photo on that fix.
        app.mapAndWait();
        // 13:50:00 plus -290 seconds is exactly 13:45:10, so the run puts the photo on that fix.
        QCOMPARE(app.fileNameAt(kRow1345), QStringLiteral("b.jpg"));
    }

    // A RAW photo is listed with the preview it embeds, shows its capture time, and is tagged
    // through its sidecar while the file itself stays as it was.
    void rawPhotosAreListedShownAndTaggedThroughSidecars() {
        copy(QStringLiteral("raw/dated.dng"), QStringLiteral("a.dng"));
        Application app(folder_->path());
        const QByteArray raw = readBytes(photo(QStringLiteral("a.dng")));
        app.openFolder(photo(QStringLiteral("a.dng")));
        QCOMPARE(app.browser().paths(), QStringList{photo(QStringLiteral("a.dng"))});
        corvane::app::ThumbnailModel& thumbnails = *app.browser().thumbnails();
        // Thumbnails load in the background; QTRY_COMPARE polls until the one thumbnail is in.
        QTRY_COMPARE(thumbnails.loadedCount(), 1);
        const QImage thumbnail =
            thumbnails.index(0).data(corvane::app::ThumbnailModel::kThumbnailRole).value<QImage>();
        // The embedded preview, running from red at the top to blue, not the raw data's grey.
        QVERIFY(!thumbnail.isNull());
        // One pixel into the top edge at mid-width must be strongly red and little blue, as the
        // embedded preview is.
        const QRgb top = thumbnail.pixel(thumbnail.width() / 2, 1);
        QVERIFY2(qRed(top) > 150 && qBlue(top) < 100, qPrintable(QColor(top).name()));
        app.select(photo(QStringLiteral("a.dng")));
        QCOMPARE(app.window->LabelPhotoDatetime->text(),
                 QStringLiteral("Date Time: 2008:05:12 13:45:10"));

        app.mapAndWait();
        QCOMPARE(app.fileNameAt(kRow1345), QStringLiteral("a.dng"));
        // The tags go to a sidecar named after the whole file name plus .xmp, while the DNG's
        // bytes must match those read before mapping.
        QVERIFY(QFile::exists(photo(QStringLiteral("a.dng.xmp"))));
        QCOMPARE(readBytes(photo(QStringLiteral("a.dng"))), raw);
        QCOMPARE(app.dialogs.previews.back().front().sidecar.string(),
                 photo(QStringLiteral("a.dng.xmp")).toStdString());
    }
};

// QTEST_MAIN makes the main function running the test slots; the moc include builds the
// meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(MappingPreviewTest)
#include "mapping_preview_test.moc"
