#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <memory>

#include "background_job.h"
#include "export/export_formats.h"
#include "file_size_limit.h"
#include "geotag/photo_exif.h"
#include "image_decode.h"
#include "log_table_model.h"
#include "main_window.h"
#include "mapping_summary.h"
#include "mapping_summary_dialog.h"
#include "parameters_dialog.h"
#include "photo_test_support.h"
#include "photo_view.h"
#include "progress_dialog.h"
#include "scripted_dialogs.h"
#include "tdm_kestor.h"
#include "thumbnail_browser.h"
#include "thumbnail_model.h"

using corvane::PhotoExif;
using corvane::app::DialogProvider;
using corvane::app::TdmKestor;
using corvane::app::TFrmMain;
using corvane::app::TFrmParameters;
using corvane::app::ThumbnailBrowser;
using corvane::app::test::PhotoFolder;
using corvane::app::test::readBytes;
using corvane::app::test::ScriptedDialogs;

namespace {

// One journey whose fixes fall on the capture times of the fixture photos (13:45:10, 13:50:00,
// 14:00:00, 14:10:00 and 14:20:00), with a fix before and after them.
constexpr const char* kLog =
    "2008/05/12 13:40:00,114.00,E,22.00,N,10,5,1,1,,,\r\n"
    "2008/05/12 13:45:10,114.01,E,22.01,N,10,5,1,1,,,\r\n"
    "2008/05/12 13:50:00,114.02,E,22.02,N,10,5,1,1,,,\r\n"
    "2008/05/12 14:00:00,114.03,E,22.03,N,10,5,1,1,,,\r\n"
    "2008/05/12 14:10:00,114.04,E,22.04,N,10,5,1,1,,,\r\n"
    "2008/05/12 14:20:00,114.05,E,22.05,N,10,5,1,1,,,\r\n"
    "2008/05/12 14:30:00,114.06,E,22.06,N,10,5,1,1,,,\r\n";

constexpr int kRow1345 = 1;
constexpr int kRow1350 = 2;
constexpr int kRow1420 = 5;
constexpr int kRow1430 = 6;

PhotoExif exifOf(const QString& path) {
    return corvane::readPhotoExif(path.toStdString());
}

// The application started in a folder that holds the log above.
struct Application : corvane::app::test::PhotoApplication {
    explicit Application(const QString& folder) : PhotoApplication(folder, kLog) {}

    int gridRow() const { return window->DBGrid1->currentIndex().row(); }
    int mappedFixes() const {
        int mapped = 0;
        for (std::size_t row = 0; row < dm->CDSKestor.recordCount(); ++row) {
            mapped += dm->CDSKestor.viewFix(row).fileName.view().empty() ? 0 : 1;
        }
        return mapped;
    }
    // A user's click on a thumbnail.
    void clickThumbnail(const QString& path) {
        const int row = static_cast<int>(browser().paths().indexOf(path));
        QVERIFY(row >= 0);
        const QModelIndex index = browser().model()->index(row, 0);
        browser().scrollTo(index);
        QTest::mouseClick(browser().viewport(), Qt::LeftButton, {},
                          browser().visualRect(index).center());
    }
    void clickGridRow(int row) {
        QTableView* grid = window->DBGrid1;
        const QModelIndex cell = grid->model()->index(row, 0);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
};

}  // namespace

class PhotoPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PhotoFolder> folder_;
    QString photos_;

    QString photo(const QString& name) const { return folder_->photo(name); }
    // Copies the named fixtures (all of them when none are named) into a photo folder of the
    // test's own, so mapping never touches the originals.
    void copyFixtures(const QStringList& names = {}) {
        const QStringList files =
            names.isEmpty() ? PhotoFolder::fixtures().entryList(
                                  {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files)
                            : names;
        for (const QString& name : files) {
            QVERIFY(folder_->copyFixture(name, name));
        }
    }

private slots:
    void init() {
        Q_INIT_RESOURCE(icons);
        folder_ = std::make_unique<PhotoFolder>();
        QVERIFY(folder_->isValid());
        photos_ = folder_->photos();
    }

    void opensAFolderAndShowsItsImages() {
        copyFixtures();
        QFile::copy(photo(QStringLiteral("exif_le.jpg")), photo(QStringLiteral("notes.txt")));
        QDir(photos_).mkdir(QStringLiteral("sub.jpg"));
        Application app(folder_->path());
        const int startRow = app.gridRow();

        app.openFolder(photo(QStringLiteral("exif_be.jpg")));
        QVERIFY2(app.dialogs.openRequests.last().startsWith(QStringLiteral(
                     "|JPEG Bitmap|*.jpg;*.jpeg;*.jpe;*.jif|Camera RAW and HEIF|*.3fr;*.arw;")),
                 qPrintable(app.dialogs.openRequests.last()));
        // The dialog lists each pattern once.
        QCOMPARE(
            corvane::app::qtNameFilters(QStringLiteral("JPEG Bitmap|*.jpg;*.jpeg;*.jpe;*.jif")),
            QStringList{QStringLiteral("JPEG Bitmap (*.jpg *.jpeg *.jpe *.jif)")});
        // Nine images (the PNG too); neither the text file nor the folder.
        QCOMPARE(app.browser().count(), 9);
        QVERIFY(app.browser().paths().contains(photo(QStringLiteral("picture.png"))));
        QCOMPARE(app.browser().selectedIndex(), 0);
        QTRY_VERIFY(!app.window->ImageEnView1->pixmap().isNull());
        QCOMPARE(app.window->LabelPhotoDatetime->text(), QString());
        QCOMPARE(app.gridRow(), startRow);

        // Every thumbnail arrives from the workers; the PNG's too.
        corvane::app::ThumbnailModel& thumbnails = *app.browser().thumbnails();
        QTRY_COMPARE(thumbnails.loadedCount(), 9);
        for (int row = 0; row < 9; ++row) {
            const auto image = thumbnails.index(row)
                                   .data(corvane::app::ThumbnailModel::kThumbnailRole)
                                   .value<QImage>();
            QVERIFY2(!image.isNull(), qPrintable(app.browser().paths()[row]));
            QVERIFY(image.width() <= 93 && image.height() <= 93);
        }

        // Cancelling the dialog empties the labels and keeps the thumbnails.
        app.clickThumbnail(photo(QStringLiteral("exif_le.jpg")));
        QVERIFY(!app.window->LabelPhotoDatetime->text().isEmpty());
        app.dialogs.openAnswers = {std::nullopt};
        QTest::mouseClick(app.window->ButtonOpenPhoto, Qt::LeftButton);
        QCOMPARE(app.window->LabelPhotoDatetime->text(), QString());
        QCOMPARE(app.browser().count(), 9);
    }

    // The browser lists a folder in natural name order, and the mapping run takes the photos in
    // that order: the batch tool gives the same photos to the same fixes.
    void photosFollowNaturalNameOrder() {
        const QStringList names = {QStringLiteral("IMG_10.jpg"), QStringLiteral("img_2.jpg"),
                                   QStringLiteral("IMG_1.jpg")};
        for (const QString& name : names) {
            QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA")) +
                                    QStringLiteral("/photos/exif_le.jpg"),
                                photo(name)));
        }
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("IMG_10.jpg")));
        QCOMPARE(app.browser().paths(), (QStringList{photo(QStringLiteral("IMG_1.jpg")),
                                                     photo(QStringLiteral("img_2.jpg")),
                                                     photo(QStringLiteral("IMG_10.jpg"))}));
        QTest::mouseClick(app.window->ButtonPhotoMapping, Qt::LeftButton);
        app.waitForMapping();
        const auto& rows = app.dialogs.summaries.back().rows;
        QCOMPARE(rows.size(), std::size_t{3});
        QCOMPARE(rows[0].photo, photo(QStringLiteral("IMG_1.jpg")));
        QCOMPARE(rows[1].photo, photo(QStringLiteral("img_2.jpg")));
        QCOMPARE(rows[2].photo, photo(QStringLiteral("IMG_10.jpg")));
        // All three were taken at 13:45:10, the fix each is recorded at in turn: the last in name
        // order keeps it.
        QCOMPARE(app.fileNameAt(kRow1345), QStringLiteral("IMG_10.jpg"));
    }

    // A photo that cannot be decoded says so in the photo view instead of leaving it blank.
    void anUnreadablePhotoSaysWhyInThePhotoView() {
        copyFixtures({QStringLiteral("exif_le.jpg")});
        QFile broken(photo(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(readBytes(photo(QStringLiteral("exif_le.jpg"))).left(40));
        broken.close();
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("broken.jpg")));
        QTRY_VERIFY(app.window->ImageEnView1->text().startsWith(
            QStringLiteral("broken.jpg cannot be shown: ")));
        QVERIFY(app.window->ImageEnView1->pixmap().isNull());
        // The next photo shows again.
        app.clickThumbnail(photo(QStringLiteral("exif_le.jpg")));
        QTRY_VERIFY(!app.window->ImageEnView1->pixmap().isNull());
        QCOMPARE(app.window->ImageEnView1->text(), QString());
    }

    // Photos whose tags could not be written: the run ends with a warning, and the grid and the
    // export show exactly what the log records, fix by fix.
    void aRunWithFailuresEndsWithAWarningAndTheGridFollowsTheRecords() {
        copyFixtures({QStringLiteral("exif_le.jpg"), QStringLiteral("exif_be.jpg")});
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("exif_le.jpg")));
        const QByteArray before = readBytes(photo(QStringLiteral("exif_be.jpg")));
        {
            // Nothing larger than this can be written while the run lasts.
            const corvane::test::FileSizeLimit limit(100);
            QTest::mouseClick(app.window->ButtonPhotoMapping, Qt::LeftButton);
            app.waitForMapping();
        }
        QCOMPARE(readBytes(photo(QStringLiteral("exif_be.jpg"))), before);
        const corvane::app::MappingSummary& summary = app.dialogs.summaries.back();
        QCOMPARE(summary.failed, std::size_t{2});
        QCOMPARE(summary.rows[0].outcome, QStringLiteral("write failed"));
        QVERIFY(summary.rows[0].reason.contains(photo(QStringLiteral("exif_be.jpg"))));
        QCOMPARE(app.dialogs.icons.back(), DialogProvider::Icon::Warning);

        const QString nav = folder_->filePath(QStringLiteral("mapped"));
        app.dialogs.saveAnswers = {DialogProvider::FileChoice{nav, 1}};
        QTest::mouseClick(app.window->ButtonSaveFile, Qt::LeftButton);
        const QByteArray exported = readBytes(nav + QStringLiteral(".nav"));
        QAbstractItemModel& grid = *app.window->DBGrid1->model();
        for (int row = 0; row < grid.rowCount(); ++row) {
            const bool recorded = !app.fileNameAt(row).isEmpty();
            const bool fuchsia =
                grid.index(row, 0).data(Qt::BackgroundRole).value<QColor>() == QColor(255, 0, 255);
            QCOMPARE(fuchsia, recorded);
            if (!recorded) {
                continue;
            }
            QVERIFY(exported.contains(app.fileNameAt(row).toUtf8()));
        }
        for (const char* name : {"exif_le.jpg", "exif_be.jpg"}) {
            const bool recorded = app.fileNameAt(kRow1345) == QLatin1String(name) ||
                                  app.fileNameAt(kRow1350) == QLatin1String(name);
            QCOMPARE(exported.contains(name), recorded);
        }
    }

    void theEmbeddedThumbnailIsPreferred() {
        copyFixtures({QStringLiteral("thumbnail.jpg")});
        // The photo runs from white at the top to navy; its embedded thumbnail the other way.
        const QImage thumbnail =
            corvane::app::decodeThumbnail(photo(QStringLiteral("thumbnail.jpg")), {93, 93});
        const QImage full =
            corvane::app::decodeFitted(photo(QStringLiteral("thumbnail.jpg")), {93, 93});
        QVERIFY(!thumbnail.isNull() && !full.isNull());
        QVERIFY(qGray(thumbnail.pixel(thumbnail.width() / 2, 0)) < 100);
        QVERIFY(qGray(full.pixel(full.width() / 2, 0)) > 150);
        QCOMPARE(full.size(), QSize(93, 69));  // enlarged from 64 x 48, proportions kept
    }

    void selectingAThumbnailShowsItsTimeAndPositionAndMovesTheGrid() {
        copyFixtures();
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("exif_le.jpg")));
        // The first thumbnail (exif_be.jpg, in name order) is selected already: a click on it is
        // no new choice.
        app.clickThumbnail(photo(QStringLiteral("exif_le.jpg")));
        QCOMPARE(app.gridRow(), kRow1345);

        app.clickThumbnail(photo(QStringLiteral("exif_be.jpg")));
        QCOMPARE(app.window->LabelPhotoDatetime->text(),
                 QStringLiteral("Date Time: 2008:05:12 13:50:00"));
        QCOMPARE(app.window->LabelLongitude->text(),
                 QStringLiteral("Longitude:  D: 0  M: 0. S: 0"));
        QCOMPARE(app.gridRow(), kRow1350);

        app.clickThumbnail(photo(QStringLiteral("with_gps.jpg")));
        QCOMPARE(app.window->LabelLongitude->text(),
                 QStringLiteral("Longitude: W D: 20  M: 15. S: 0"));
        QCOMPARE(app.window->LabelLatitude->text(),
                 QStringLiteral("Latitude: N D: 10  M: 30. S: 0"));
        QCOMPARE(app.gridRow(), 3);

        // A capture time that names no moment: the labels are shown, the error reported, the grid
        // stays where it was.
        app.clickThumbnail(photo(QStringLiteral("zero_date.jpg")));
        QCOMPARE(app.window->LabelPhotoDatetime->text(),
                 QStringLiteral("Date Time: 0000:00:00 00:00:00"));
        QCOMPARE(app.dialogs.shown.last(),
                 QStringLiteral("Corvane: '0000:00:00 00:00:00' is not a valid date and time."));
        QCOMPARE(app.gridRow(), 3);
        app.clickThumbnail(photo(QStringLiteral("no_date.jpg")));
        QCOMPARE(app.dialogs.shown.last(),
                 QStringLiteral("Corvane: '' is not a valid date and time."));

        // A PNG is shown large and leaves the labels empty.
        const int notices = static_cast<int>(app.dialogs.shown.size());
        app.clickThumbnail(photo(QStringLiteral("picture.png")));
        // Enlarged to the view's width; its top row is red (the other photos hold no red).
        const auto shownRed = [&app] {
            const QImage shown = app.window->ImageEnView1->pixmap().toImage();
            return shown.width() == 320 && qRed(shown.pixel(160, 1)) > 200 &&
                   qGreen(shown.pixel(160, 1)) < 60;
        };
        QTRY_VERIFY(shownRed());
        QCOMPARE(app.window->LabelPhotoDatetime->text(), QString());
        QCOMPARE(app.dialogs.shown.size(), notices);
    }

    void automaticMappingMapsEveryPhotoBehindItsDialog() {
        copyFixtures();
        Application app(folder_->path());
        TFrmMain& window = *app.window;

        // Without thumbnails the button asks for a folder and maps nothing.
        app.dialogs.openAnswers = {
            DialogProvider::FileChoice{photo(QStringLiteral("no_exif.jpg")), 1}};
        QTest::mouseClick(window.ButtonPhotoMapping, Qt::LeftButton);
        QCOMPARE(app.browser().count(), 9);
        QVERIFY(!window.mappingJob().isRunning());
        QCOMPARE(app.mappedFixes(), 0);

        // A manual mapping made earlier is cleared by the run.
        app.clickThumbnail(photo(QStringLiteral("thumbnail.jpg")));
        app.clickGridRow(kRow1430);
        QTest::mouseClick(window.ButtonManualPhotoMapping, Qt::LeftButton);
        QCOMPARE(app.fileNameAt(kRow1430), QStringLiteral("thumbnail.jpg"));
        const QByteArray untaggable = readBytes(photo(QStringLiteral("no_exif.jpg")));

        QTest::mouseClick(window.ButtonPhotoMapping, Qt::LeftButton);
        QVERIFY(window.mappingJob().isRunning());
        QCOMPARE(window.mappingJob()
                     .dialog()
                     ->findChild<QLabel*>(QStringLiteral("ProgressText"))
                     ->text(),
                 QStringLiteral("Mapping Photograph..."));
        // The grid does not read the log while the worker edits it.
        QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
        QVERIFY(!window.ButtonDeleteAllMapping->isEnabled());
        app.waitForMapping();

        QCOMPARE(window.DBGrid1->model()->rowCount(), 7);
        QVERIFY(window.ButtonDeleteAllMapping->isEnabled());
        QCOMPARE(app.fileNameAt(kRow1345), QStringLiteral("exif_le.jpg"));
        QCOMPARE(app.fileNameAt(kRow1350), QStringLiteral("exif_be.jpg"));
        QCOMPARE(app.fileNameAt(kRow1420), QStringLiteral("thumbnail.jpg"));
        QCOMPARE(app.fileNameAt(kRow1430), QString());
        QCOMPARE(app.mappedFixes(), 5);
        QVERIFY(!app.dm->FPhotoMappingActive);
        // Tagged with the fix's position; a photo without EXIF is left byte for byte.
        const PhotoExif tagged = exifOf(photo(QStringLiteral("exif_be.jpg")));
        QCOMPARE(tagged.latitude.reference, std::string("N"));
        QCOMPARE(tagged.latitude.degreesMinutesSeconds[0], 22.0);
        QCOMPARE(tagged.latitude.degreesMinutesSeconds[1], 1.0);
        QCOMPARE(readBytes(photo(QStringLiteral("no_exif.jpg"))), untaggable);

        // What happened to each photo is told, not only coloured: every photo has its row.
        QCOMPARE(app.dialogs.shown.last(),
                 QStringLiteral("Photographs Auto-mapping: 9 of 9 photographs handled: 5 mapped, "
                                "4 skipped, 0 failed."));
        QCOMPARE(app.dialogs.icons.back(), DialogProvider::Icon::Information);
        const corvane::app::MappingSummary& summary = app.dialogs.summaries.back();
        QCOMPARE(summary.rows.size(), std::size_t{9});
        const auto rowOf = [&summary](const QString& path) {
            for (const auto& row : summary.rows) {
                if (row.photo == path) {
                    return row;
                }
            }
            return corvane::app::MappingSummary::Row{};
        };
        const auto mapped = rowOf(photo(QStringLiteral("exif_be.jpg")));
        QCOMPARE(mapped.outcome, QStringLiteral("mapped"));
        QCOMPARE(mapped.fixTime, QStringLiteral("2008/05/12 13:50:00"));
        QCOMPARE(rowOf(photo(QStringLiteral("no_exif.jpg"))).outcome, QStringLiteral("no EXIF"));
        QCOMPARE(rowOf(photo(QStringLiteral("no_exif.jpg"))).fixTime, QString());
        // Mapped rows are drawn on fuchsia.
        const QModelIndex mappedCell = window.DBGrid1->model()->index(kRow1350, 0);
        QCOMPARE(mappedCell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 255));
    }

    void cancelStopsAfterThePhotoInHand() {
        const QStringList names = {QStringLiteral("exif_le.jpg"), QStringLiteral("exif_be.jpg"),
                                   QStringLiteral("maker_note.jpg"),
                                   QStringLiteral("thumbnail.jpg")};
        copyFixtures(names);
        Application app(folder_->path());
        TFrmMain& window = *app.window;
        app.openFolder(photo(names.first()));
        QMap<QString, QByteArray> before;
        for (const QString& name : names) {
            before[photo(name)] = readBytes(photo(name));
        }

        // The worker waits after its first photo until Cancel has been pressed.
        QSemaphore firstDone;
        QSemaphore cancelled;
        window.setMappingObserver([&](std::size_t done, std::size_t) {
            if (done == 1) {
                firstDone.release();
                cancelled.acquire();
            }
        });
        const auto releaseWorker = qScopeGuard([&] { cancelled.release(); });
        QTest::mouseClick(window.ButtonPhotoMapping, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(firstDone.available() > 0, 30000);
        auto* cancel = window.mappingJob().dialog()->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The dialog stays until the worker has really stopped.
        QVERIFY(window.mappingJob().dialog() != nullptr);
        cancelled.release();
        app.waitForMapping();

        const QStringList listed = app.browser().paths();
        const PhotoExif first = exifOf(listed[0]);
        QCOMPARE(first.latitude.reference, std::string("N"));
        QCOMPARE(app.mappedFixes(), 1);
        for (int row = 1; row < listed.size(); ++row) {
            QCOMPARE(readBytes(listed[row]), before[listed[row]]);
        }
        QVERIFY2(app.dialogs.shown.last().contains(QStringLiteral("1 of 4 photographs handled")),
                 qPrintable(app.dialogs.shown.last()));
        QVERIFY(app.dialogs.shown.last().contains(QStringLiteral("cancelled")));
    }

    void singleAndManualMapping() {
        copyFixtures();
        Application app(folder_->path());
        TFrmMain& window = *app.window;
        app.openFolder(photo(QStringLiteral("exif_le.jpg")));

        // Nothing selected: neither button does anything.
        app.browser().setPaths(app.browser().paths());
        QTest::mouseClick(window.ButtonSinglePhotoMapping, Qt::LeftButton);
        QTest::mouseClick(window.ButtonManualPhotoMapping, Qt::LeftButton);
        QCOMPARE(app.mappedFixes(), 0);

        app.clickThumbnail(photo(QStringLiteral("exif_be.jpg")));
        QTest::mouseClick(window.ButtonSinglePhotoMapping, Qt::LeftButton);
        QCOMPARE(app.fileNameAt(kRow1350), QStringLiteral("exif_be.jpg"));
        QCOMPARE(exifOf(photo(QStringLiteral("exif_be.jpg"))).longitude.reference,
                 std::string("E"));
        // Already recorded within the log's span: a second click changes nothing.
        const QByteArray mapped = readBytes(photo(QStringLiteral("exif_be.jpg")));
        QTest::mouseClick(window.ButtonSinglePhotoMapping, Qt::LeftButton);
        QCOMPARE(app.mappedFixes(), 1);
        QCOMPARE(readBytes(photo(QStringLiteral("exif_be.jpg"))), mapped);

        // By hand: the fix selected in the grid, whatever the photo's time.
        app.clickThumbnail(photo(QStringLiteral("maker_note.jpg")));
        app.clickGridRow(0);
        QTest::mouseClick(window.ButtonManualPhotoMapping, Qt::LeftButton);
        QCOMPARE(app.fileNameAt(0), QStringLiteral("maker_note.jpg"));
        const PhotoExif manual = exifOf(photo(QStringLiteral("maker_note.jpg")));
        QCOMPARE(manual.longitude.degreesMinutesSeconds[0], 114.0);
        QCOMPARE(manual.latitude.degreesMinutesSeconds[1], 0.0);

        // A photo without EXIF is recorded by hand but left untouched.
        const QByteArray plain = readBytes(photo(QStringLiteral("no_exif.jpg")));
        app.clickThumbnail(photo(QStringLiteral("no_exif.jpg")));
        app.clickGridRow(kRow1430);
        QTest::mouseClick(window.ButtonManualPhotoMapping, Qt::LeftButton);
        QCOMPARE(app.fileNameAt(kRow1430), QStringLiteral("no_exif.jpg"));
        QCOMPARE(readBytes(photo(QStringLiteral("no_exif.jpg"))), plain);
        QVERIFY(app.dialogs.shown.isEmpty());
    }

    // A photo whose EXIF block cannot take the tags unharmed is refused: the single button says
    // so, and neither the photo nor the log changes.
    void singleMappingTellsARefusalAndRecordsNothing() {
        QVERIFY(folder_->copyFixture(QStringLiteral("exif_layouts/bad_ifd_offset.jpg"),
                                     QStringLiteral("damaged.jpg")));
        Application app(folder_->path());
        app.openFolder(photo(QStringLiteral("damaged.jpg")));
        app.clickThumbnail(photo(QStringLiteral("damaged.jpg")));
        const QByteArray before = readBytes(photo(QStringLiteral("damaged.jpg")));
        const int notices = static_cast<int>(app.dialogs.shown.size());
        QTest::mouseClick(app.window->ButtonSinglePhotoMapping, Qt::LeftButton);
        QCOMPARE(app.dialogs.shown.size(), notices + 1);
        QVERIFY2(app.dialogs.shown.last().contains(QStringLiteral("damaged.jpg")),
                 qPrintable(app.dialogs.shown.last()));
        QCOMPARE(app.mappedFixes(), 0);
        QCOMPARE(readBytes(photo(QStringLiteral("damaged.jpg"))), before);
    }

    void deletingMappings() {
        copyFixtures();
        Application app(folder_->path());
        TFrmMain& window = *app.window;
        app.openFolder(photo(QStringLiteral("exif_le.jpg")));
        QTest::mouseClick(window.ButtonPhotoMapping, Qt::LeftButton);
        app.waitForMapping();
        QCOMPARE(app.mappedFixes(), 5);

        app.clickGridRow(kRow1350);
        QTest::mouseClick(window.ButtonDeleteSingleMapping, Qt::LeftButton);
        QCOMPARE(app.fileNameAt(kRow1350), QString());
        QCOMPARE(app.mappedFixes(), 4);

        const int notices = static_cast<int>(app.dialogs.shown.size());
        app.dialogs.confirmAnswers = {false};
        QTest::mouseClick(window.ButtonDeleteAllMapping, Qt::LeftButton);
        QCOMPARE(app.mappedFixes(), 4);
        QCOMPARE(app.dialogs.shown.size(), notices + 1);
        QCOMPARE(app.dialogs.shown.last(),
                 QStringLiteral("Deletion Confrimation: Are you sure to delete all mapping?"));

        app.dialogs.confirmAnswers = {true};
        QTest::mouseClick(window.ButtonDeleteAllMapping, Qt::LeftButton);
        QCOMPARE(app.mappedFixes(), 0);
        QCOMPARE(app.dialogs.shown.last(), QStringLiteral("Data Operation: Deletion Completed!"));
    }

    void clickingAFixShowsItsPhoto() {
        copyFixtures();
        Application app(folder_->path());
        TFrmMain& window = *app.window;
        app.openFolder(photo(QStringLiteral("exif_le.jpg")));
        const int exifBe =
            static_cast<int>(app.browser().paths().indexOf(photo(QStringLiteral("exif_be.jpg"))));

        // exif_be.jpg (13:50:00) mapped by hand to the first fix: the click selects it, then the
        // grid moves to the fix of its capture time.
        app.clickThumbnail(photo(QStringLiteral("exif_be.jpg")));
        app.clickGridRow(0);
        QTest::mouseClick(window.ButtonManualPhotoMapping, Qt::LeftButton);
        app.clickThumbnail(photo(QStringLiteral("with_gps.jpg")));
        app.clickGridRow(0);
        QCOMPARE(app.browser().selectedIndex(), exifBe);
        QCOMPARE(window.LabelPhotoDatetime->text(),
                 QStringLiteral("Date Time: 2008:05:12 13:50:00"));
        QCOMPARE(app.gridRow(), kRow1350);

        // A fix without a photo, or whose photo is gone, changes nothing in the panel.
        app.clickThumbnail(photo(QStringLiteral("with_gps.jpg")));
        const int withGps = app.browser().selectedIndex();
        app.clickGridRow(kRow1430);
        QCOMPARE(app.browser().selectedIndex(), withGps);
        QVERIFY(QFile::remove(photo(QStringLiteral("exif_be.jpg"))));
        app.clickGridRow(0);
        QCOMPARE(app.browser().selectedIndex(), withGps);
        QVERIFY(window.LabelPhotoDatetime->text().contains(QStringLiteral("14:00:00")));
    }

    void kmzExportOpensTheArchive() {
        copyFixtures({QStringLiteral("exif_be.jpg")});
        Application app(folder_->path());
        TFrmMain& window = *app.window;
        app.openFolder(photo(QStringLiteral("exif_be.jpg")));
        app.clickThumbnail(photo(QStringLiteral("exif_be.jpg")));
        QTest::mouseClick(window.ButtonSinglePhotoMapping, Qt::LeftButton);
        window.ComboBoxInterval->setCurrentText(QStringLiteral("5"));
        window.ComboBoxTimeZone->setCurrentText(QStringLiteral("8"));

        // No viewer installed: the first-time question, cancelled, still lets the export go on.
        const QString trip = folder_->filePath(QStringLiteral("Trip"));
        app.dialogs.openAnswers = {std::nullopt};
        app.dialogs.saveAnswers = {DialogProvider::FileChoice{trip, 1}};
        QTest::mouseClick(window.ButtonKMZ, Qt::LeftButton);
        QCOMPARE(app.dialogs.openRequests.last(),
                 QStringLiteral("First Time Initialization. Please Select Path of Google "
                                "Earth!|All files|*"));
        QCOMPARE(app.dialogs.saveRequests.last(), QStringLiteral("kmz|*.kmz|Corvane"));
        QVERIFY(window.kmzJob().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!window.kmzJob().isRunning(), 60000);
        QCOMPARE(app.dialogs.openedDocuments, QStringList{trip + QStringLiteral(".kmz")});
        const QByteArray archive = readBytes(trip + QStringLiteral(".kmz"));
        QVERIFY(archive.startsWith("PK"));
        QVERIFY(archive.contains("exif_be.jpg"));
        QCOMPARE(app.dm->RecordInterval, 5);
        QCOMPARE(app.dm->TimeZoneDifferent, 8);
        QCOMPARE(window.DBGrid1->model()->rowCount(), 7);

        // The question was answered: it is not asked again. The existing archive is asked about
        // under the name really written, and "no" leaves it alone.
        const int questions = static_cast<int>(app.dialogs.openRequests.size());
        app.dialogs.saveAnswers = {DialogProvider::FileChoice{trip, 1}};
        app.dialogs.confirmAnswers = {false};
        QTest::mouseClick(window.ButtonKMZ, Qt::LeftButton);
        QCOMPARE(app.dialogs.openRequests.size(), questions);
        QCOMPARE(
            app.dialogs.shown.last(),
            QStringLiteral("Confirm Save As: %1.kmz already exists.\nDo you want to replace it?")
                .arg(trip));
        QVERIFY(!window.kmzJob().isRunning());

        // A name that ends with the extension in another case gets no second one.
        app.dialogs.saveAnswers = {DialogProvider::FileChoice{trip + QStringLiteral(".KMZ"), 1}};
        QTest::mouseClick(window.ButtonKMZ, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.kmzJob().isRunning(), 60000);
        QCOMPARE(app.dialogs.openedDocuments.last(), trip + QStringLiteral(".KMZ"));

        // A folder that does not exist: the error is shown and nothing is opened.
        app.dialogs.saveAnswers = {
            DialogProvider::FileChoice{folder_->filePath(QStringLiteral("missing/Trip")), 1}};
        QTest::mouseClick(window.ButtonKMZ, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.kmzJob().isRunning(), 60000);
        QCOMPARE(app.dialogs.openedDocuments.size(), 2);
        QVERIFY2(app.dialogs.shown.last().startsWith(QStringLiteral("Corvane: ")),
                 qPrintable(app.dialogs.shown.last()));

        // The next start remembers the answer too.
        Application again(folder_->path());
        QVERIFY(again.dm->FViewerQuestionAnswered);
    }

    // A photo gone since it was mapped is left out of the archive; the user is told which, and
    // the archive is still written and opened.
    void anArchiveTellsThePhotosItLeftOut() {
        copyFixtures({QStringLiteral("exif_be.jpg")});
        Application app(folder_->path());
        app.dm->FViewerQuestionAnswered = true;
        app.openFolder(photo(QStringLiteral("exif_be.jpg")));
        app.clickThumbnail(photo(QStringLiteral("exif_be.jpg")));
        QTest::mouseClick(app.window->ButtonSinglePhotoMapping, Qt::LeftButton);
        QCOMPARE(app.mappedFixes(), 1);
        QVERIFY(QFile::remove(photo(QStringLiteral("exif_be.jpg"))));

        const QString trip = folder_->filePath(QStringLiteral("Trip"));
        app.dialogs.saveAnswers = {DialogProvider::FileChoice{trip, 1}};
        QTest::mouseClick(app.window->ButtonKMZ, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!app.window->kmzJob().isRunning(), 60000);
        const QString told = app.dialogs.shown.last();
        QVERIFY2(told.startsWith(QStringLiteral("Convert to KMZ: A photo could not be packed")),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("exif_be.jpg")), qPrintable(told));
        QCOMPARE(app.dialogs.openedDocuments, QStringList{trip + QStringLiteral(".kmz")});
    }

    // The viewer picked at the question is remembered, and the question is not asked again.
    void aViewerPickedAtTheQuestionIsRemembered() {
        copyFixtures({QStringLiteral("exif_be.jpg")});
        Application app(folder_->path());
        const QString viewer = folder_->filePath(QStringLiteral("viewer"));
        QFile(viewer).open(QIODevice::WriteOnly);
        app.dialogs.openAnswers = {DialogProvider::FileChoice{viewer, 1}};
        app.dialogs.saveAnswers = {std::nullopt};
        QTest::mouseClick(app.window->ButtonKMZ, Qt::LeftButton);
        QCOMPARE(app.dm->GoogleEarthPath, viewer);
        QFile::remove(viewer);
        app.dialogs.saveAnswers = {std::nullopt};
        QTest::mouseClick(app.window->ButtonKMZ, Qt::LeftButton);
        QCOMPARE(app.dialogs.openRequests.size(), 1);
    }

    // When no program opens KMZ files, the user learns where the archive is and can open its
    // folder.
    void anArchiveNoProgramOpensIsShownInItsFolder() {
        copyFixtures({QStringLiteral("exif_be.jpg")});
        Application app(folder_->path());
        app.dm->FViewerQuestionAnswered = true;
        app.dialogs.documentsOpen = false;
        const QString trip = folder_->filePath(QStringLiteral("Trip"));
        for (const bool openFolder : {false, true}) {
            app.dialogs.saveAnswers = {DialogProvider::FileChoice{trip, 1}};
            app.dialogs.confirmAnswers = {true};
            app.dialogs.actionAnswers = {openFolder};
            app.dialogs.openedDocuments.clear();
            QTest::mouseClick(app.window->ButtonKMZ, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!app.window->kmzJob().isRunning(), 60000);
            QVERIFY(
                app.dialogs.shown.last().contains(QStringLiteral("written to %1.kmz").arg(trip)));
            QStringList expected{trip + QStringLiteral(".kmz")};
            if (openFolder) {
                expected << folder_->path();
            }
            QCOMPARE(app.dialogs.openedDocuments, expected);
        }
    }

    // Every photo of the run has its row, however many there were; the rows can be copied and
    // saved as CSV, which a spreadsheet reads back into the same fields.
    void theSummaryTableHoldsEveryPhotoAndSavesAsCsv() {
        corvane::PhotoMappingRun run;
        for (int i = 0; i < 30; ++i) {
            corvane::PhotoMappingResult result;
            result.photo = "/p/IMG_" + std::to_string(i) + ".jpg";
            result.outcome = corvane::PhotoOutcome::Mapped;
            result.row = 0;
            result.fixTime = corvane::DateTime::fromCivil({2008, 5, 12, 13, 45, i});
            run.results.push_back(result);
        }
        run.results[12].photo = "/p/Beach, \"north\".jpg";
        run.results[12].outcome = corvane::PhotoOutcome::WriteFailed;
        run.results[12].message = "disk full";
        run.results[13].outcome = corvane::PhotoOutcome::NoExif;
        run.results[13].row.reset();
        // A photo refused (its tags not written) failed as much as one that could not be written.
        run.results[14].outcome = corvane::PhotoOutcome::Refused;
        run.cancelled = true;
        const corvane::app::MappingSummary summary = corvane::app::summariseMapping(run, 40);
        QCOMPARE(summary.headline(),
                 QStringLiteral("30 of 40 photographs handled: 27 mapped, 1 skipped, 2 failed. "
                                "The mapping was cancelled; the photographs after these are "
                                "untouched."));

        ScriptedDialogs dialogs;
        corvane::app::MappingSummaryDialog dialog(nullptr, summary, QStringLiteral("Mapping"),
                                                  DialogProvider::Icon::Warning, dialogs);
        QTableWidget& table = *dialog.table();
        QCOMPARE(table.rowCount(), 30);
        QCOMPARE(table.item(12, 0)->text(), QStringLiteral("Beach, \"north\".jpg"));
        QCOMPARE(table.item(12, 1)->text(), QStringLiteral("write failed"));
        QCOMPARE(table.item(12, 3)->text(), QStringLiteral("disk full"));
        QCOMPARE(table.item(13, 2)->text(), QString());
        QCOMPARE(table.item(29, 2)->text(), QStringLiteral("2008/05/12 13:45:29"));

        // Copy: the selected rows as tab-separated lines under the titles.
        table.selectRow(12);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ButtonCopy")),
                          Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Photo\tOutcome\tFix time\tReason\n"
                                "\"/p/Beach, \"\"north\"\".jpg\"\twrite failed\t"
                                "2008/05/12 13:45:12\tdisk full\n"));

        // Save: the whole table, through the save dialog; an existing file is asked about.
        const QString csv = folder_->filePath(QStringLiteral("summary"));
        auto* save = dialog.findChild<QPushButton*>(QStringLiteral("ButtonSaveCsv"));
        dialogs.saveAnswers = {DialogProvider::FileChoice{csv, 1}};
        QTest::mouseClick(save, Qt::LeftButton);
        const QByteArray written = readBytes(csv + QStringLiteral(".csv"));
        QCOMPARE(written, summary.table(QLatin1Char(',')).toUtf8());
        QCOMPARE(written.count('\n'), 31);
        QVERIFY(
            written.contains("\"/p/Beach, \"\"north\"\".jpg\",write failed,"
                             "2008/05/12 13:45:12,disk full\n"));
        QVERIFY(written.contains("/p/IMG_13.jpg,no EXIF,,\n"));
        dialogs.saveAnswers = {DialogProvider::FileChoice{csv + QStringLiteral(".csv"), 1}};
        dialogs.confirmAnswers = {false};
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(dialogs.shown.last().startsWith(QStringLiteral("Confirm Save As: ")));

        // A folder that does not exist: the reason is shown, nothing is written.
        const QString missing = folder_->filePath(QStringLiteral("missing/summary.csv"));
        dialogs.saveAnswers = {DialogProvider::FileChoice{missing, 1}};
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(dialogs.icons.back(), DialogProvider::Icon::Error);
        QVERIFY2(dialogs.shown.last().contains(missing), qPrintable(dialogs.shown.last()));
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_MAIN(PhotoPanelTest)
#include "photo_panel_test.moc"
