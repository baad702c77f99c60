/*
 * Drives the main window end to end through an Application fixture built in a fresh temporary
 * folder for each test. startWithLog writes the shared test log there as gps_log.nav before the
 * fixture is built, so the data module loads it at start-up. Dialogs are answered from queued
 * lists on the scripted seam. The parameters dialog is closed by a zero-delay timer set before the
 * click that opens it. Download and erase run against a simulated logger process, and the test
 * waits with QTRY until their background job stops.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "application_fixture.h"
#include "background_job.h"
#include "logger_sim_process.h"
#include "main_window.h"
#include "parameters_dialog.h"
#include "photo_view.h"
#include "progress_dialog.h"
#include "scripted_dialogs.h"
#include "single_instance.h"
#include "tdm_kestor.h"
#include "test_files.h"
#include "thumbnail_browser.h"

using corvane::app::DialogProvider;
using corvane::app::SingleInstance;
using corvane::app::TdmKestor;
using corvane::app::TFrmMain;
using corvane::app::TFrmParameters;
using corvane::app::test::kLog;
using corvane::app::test::readFile;
using corvane::app::test::ScriptedDialogs;
using corvane::app::test::writeFile;

namespace {

// Adds readers of grid, tree and data module state on top of the fixture's objects.
struct Application : corvane::app::test::ApplicationFixture {
    using ApplicationFixture::ApplicationFixture;

    int rows() const { return window->DBGrid1->model()->rowCount(); }
    QTreeWidgetItem* node(const QString& text) const {
        const auto found =
            window->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QString fileNameAt(int row) const {
        // Reads the file name from the data module's view at row rather than from the grid's text,
        // and decodes its bytes as UTF-8.
        const std::string_view name =
            dm->CDSKestor.viewFix(static_cast<std::size_t>(row)).fileName.view();
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    // Maps photo by hand to the fix of row, as the photo panel's button does.
    void mapByHand(const QString& photo, int row) {
        // The thumbnail list gets just this photo, and it is selected. The grid row then chooses
        // the fix before the mapping button is clicked.
        window->ImageEnMView1->setPaths({photo});
        window->ImageEnMView1->selectSilently(0);
        window->DBGrid1->selectRow(row);
        QTest::mouseClick(window->ButtonManualPhotoMapping, Qt::LeftButton);
    }
    // What a download must leave alone when it brings no new log.
    struct OpenState {
        // Row count, the file name mapped at row 1, the data module's cursor and the current tree
        // label; the defaulted == compares them field by field.
        int rows;
        QString mapped;
        std::size_t cursor;
        QString node;
        bool operator==(const OpenState&) const = default;
    };
    OpenState openState() const {
        return {rows(), fileNameAt(1), dm->CDSKestor.cursorRow(),
                window->TreeView1->currentItem() ? window->TreeView1->currentItem()->text(0)
                                                 : QString()};
    }
};

// The folder comes from CORVANE_TEST_DATA. If that variable is unset, the path becomes /photos/
// plus the name.
QString testPhoto(const QString& name) {
    return QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA")) + QStringLiteral("/photos/") + name;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;

    QString path(const QString& name) const { return folder_->filePath(name); }
    // The log must be on disk before the fixture is built, because the data module loads it while
    // the fixture is constructed.
    std::unique_ptr<Application> startWithLog() {
        writeFile(path(QStringLiteral("gps_log.nav")), kLog);
        return std::make_unique<Application>(folder_->path());
    }

private slots:
    // A new QTemporaryDir for each test keeps logs and settings apart between tests. Replacing the
    // pointer removes the previous folder.
    void init() {
        Q_INIT_RESOURCE(icons);
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    // Without gps_log.nav, start-up reports no error and every control shows its default.
    void startsWithoutALog() {
        Application app(folder_->path());
        QVERIFY(app.loadError.isEmpty());
        QCOMPARE(app.window->windowTitle(), QStringLiteral("Corvane 1.5.0.48"));
        QCOMPARE(app.window->TreeView1->topLevelItemCount(), 0);
        QCOMPARE(app.rows(), 0);
        for (QLabel* label :
             {app.window->slblTotalDistance, app.window->slblMaxSpeed, app.window->slblAvgSpeed}) {
            QCOMPARE(label->text(), QStringLiteral("0"));
        }
        QCOMPARE(app.window->LabelPhotoDatetime->text(), QString());
        QCOMPARE(app.window->ComboBoxTimeZone->currentText(), QStringLiteral("0"));
        QCOMPARE(app.window->ComboBoxInterval->currentText(), QStringLiteral("1"));
        QCOMPARE(app.parameters->ComboBoxDST->currentText(), QStringLiteral("0"));
        QCOMPARE(app.parameters->ComboBoxUnit->currentText(), QStringLiteral("SIsystem"));
        QVERIFY(!app.window->CBoxComport->isEnabled());
        QCOMPARE(app.window->size(), QSize(1012, 716));
    }

    // The fixed layout is the default and least size; a larger window gives the room to the
    // grid, the tree and the photo panel.
    void theWindowGrowsItsGridTreeAndPhotoPanel() {
        auto app = startWithLog();
        TFrmMain& window = *app->window;
        // The minimum equals the default size, so the window can only grow.
        QCOMPARE(window.minimumSize(), QSize(1012, 716));
        QVERIFY(window.maximumWidth() > 1012 && window.maximumHeight() > 716);
        QWidget* const grown[] = {window.DBGrid1, window.TreeView1, window.ImageEnView1,
                                  window.ImageEnMView1};
        std::vector<QSize> before;
        for (QWidget* widget : grown) {
            before.push_back(widget->size());
        }
        window.resize(1400, 900);
        // QTRY waits because the resize reaches the window through the event loop.
        QTRY_COMPARE(window.size(), QSize(1400, 900));
        for (std::size_t i = 0; i < before.size(); ++i) {
            QVERIFY2(
                grown[i]->width() > before[i].width() && grown[i]->height() > before[i].height(),
                qPrintable(grown[i]->objectName()));
        }
        // The photo view keeps a camera photo's shape.
        QCOMPARE(window.ImageEnView1->height(), window.ImageEnView1->width() * 3 / 4);
    }

    // Numbers and one-letter columns are as wide as their content and title, no wider.
    void shortColumnsFitTheirContentAndTitle() {
        auto app = startWithLog();
        QTableView& grid = *app->window->DBGrid1;
        QHeaderView& header = *grid.horizontalHeader();
        // Columns are found by their header title, so the check does not depend on column order.
        for (const char* name : {"LONGITUDE", "EW", "LATITUDE", "NS", "ALTITUDE", "SPEED"}) {
            int column = 0;
            while (grid.model()->headerData(column, Qt::Horizontal).toString() !=
                   QLatin1String(name)) {
                ++column;
            }
            int widestText = 0;
            for (int row = 0; row < grid.model()->rowCount(); ++row) {
                widestText =
                    std::max(widestText, grid.fontMetrics().horizontalAdvance(
                                             grid.model()->index(row, column).data().toString()));
            }
            const int width = grid.columnWidth(column);
            const int title = header.sectionSizeHint(column);
            // Lower bound: at least the title hint and wider than the widest cell text. Upper
            // bound: no more than the larger of the title hint and the text plus 24 pixels.
            QVERIFY2(width >= title && width > widestText, qPrintable(QString::number(width)));
            QVERIFY2(width <= std::max(title, widestText + 24), qPrintable(QString::number(width)));
        }
        // A journey's label is not cut at the tree's first width.
        QTreeWidget& tree = *app->window->TreeView1;
        QTreeWidgetItem* journey = app->node(QStringLiteral("001.2008/03/15 10:00:00"));
        QVERIFY(journey != nullptr);
        // The journey node's rectangle must end inside the viewport at its initial width.
        QVERIFY(tree.visualItemRect(journey).right() <= tree.viewport()->width());
    }

    void reportsABadLogAndStillStarts() {
        // A single 2047-character line plus CRLF is rejected on load. The application still
        // starts, with an empty grid and the interval at 1.
        writeFile(path(QStringLiteral("gps_log.nav")), std::string(2047, 'x') + "\r\n");
        Application app(folder_->path());
        QVERIFY(app.loadError.startsWith(QStringLiteral("CSV string is too long")));
        QCOMPARE(app.window->windowTitle(), QStringLiteral("Corvane 1.5.0.48"));
        QCOMPARE(app.dm->RecordInterval, 1);
        QCOMPARE(app.rows(), 0);
    }

    void buildsTheTreeAndShowsTheFirstJourney() {
        auto app = startWithLog();
        // The test log gives an All root with nodes 1 and 2, and node 1 holds two journeys. The
        // first journey is current after start-up, so the grid shows its 3 fixes.
        QTreeWidgetItem* root = app->window->TreeView1->topLevelItem(0);
        QVERIFY(root != nullptr);
        QCOMPARE(root->text(0), QStringLiteral("All"));
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("1"));
        QCOMPARE(root->child(0)->childCount(), 2);
        QCOMPARE(root->child(1)->child(0)->text(0), QStringLiteral("003.2008/03/15 11:00:00"));
        QCOMPARE(app->window->TreeView1->currentItem()->text(0),
                 QStringLiteral("001.2008/03/15 10:00:00"));
        QCOMPARE(app->rows(), 3);
        // The status label must match the third item the data module reports; for journey 1 it
        // starts with 25.
        QCOMPARE(app->window->slblMaxSpeed->text(),
                 QString::fromStdString(app->dm->ShowParameters()[2].value));
        QVERIFY(app->window->slblMaxSpeed->text().startsWith(QStringLiteral("25 ")));
        QCOMPARE(app->window->TimePickerStart->time(), QTime(10, 0, 0));
        QCOMPARE(app->window->TimePickerEnd->time(), QTime(10, 0, 20));
        QCOMPARE(app->window->DatePickerEnd->date(), QDate(2008, 3, 15));
    }

    void selectingNodesFiltersTheGridAndPanel() {
        auto app = startWithLog();
        // Node 2 shows its 2 fixes, and All shows all 7 fixes of the log.
        app->window->TreeView1->setCurrentItem(app->node(QStringLiteral("2")));
        QCOMPARE(app->rows(), 2);
        QVERIFY(app->window->slblMaxSpeed->text().startsWith(QStringLiteral("45 ")));
        QCOMPARE(app->window->TimePickerStart->time(), QTime(11, 0, 0));

        app->window->TreeView1->setCurrentItem(app->node(QStringLiteral("All")));
        QCOMPARE(app->rows(), 7);
        QVERIFY(app->window->slblMaxHeight->text().startsWith(QStringLiteral("70 ")));
    }

    void filteringAppliesTheWindowAndRewritesThePickers() {
        auto app = startWithLog();
        TFrmMain& window = *app->window;
        // The window 10:00:05 to 11:00:05 with speeds from 10 to 40 leaves 5 fixes across both
        // journeys.
        window.DatePickerStart->setDate(QDate(2008, 3, 15));
        window.TimePickerStart->setTime(QTime(10, 0, 5));
        window.DatePickerEnd->setDate(QDate(2008, 3, 15));
        window.TimePickerEnd->setTime(QTime(11, 0, 5));
        window.ComboBoxSpeedLower->setCurrentText(QStringLiteral("10"));
        window.ComboBoxSpeedOver->setCurrentText(QStringLiteral("40"));
        QTest::mouseClick(window.ButtonFiltering, Qt::LeftButton);
        QCOMPARE(app->rows(), 5);
        QVERIFY(app->dm->FFilterButtonActive);
        // The pickers show the first and last fix inside the window, not the times entered.
        QCOMPARE(window.TimePickerStart->time(), QTime(10, 0, 10));
        QCOMPARE(window.TimePickerEnd->time(), QTime(11, 0, 0));

        // A window that matches nothing empties the view; the button then does nothing.
        window.ComboBoxSpeedLower->setCurrentText(QStringLiteral("200"));
        QTest::mouseClick(window.ButtonFiltering, Qt::LeftButton);
        QCOMPARE(app->rows(), 0);
        window.ComboBoxSpeedLower->setCurrentText(QStringLiteral("0"));
        QTest::mouseClick(window.ButtonFiltering, Qt::LeftButton);
        QCOMPARE(app->rows(), 0);
    }

    void landmarksAndAClickOnTheTreeReturn() {
        auto app = startWithLog();
        const QString before = app->window->slblMaxSpeed->text();
        // Landmark narrows the grid to one row and keeps the panel. Clicking the current tree node
        // then restores the journey's three rows.
        QTest::mouseClick(app->window->ButtonLandmark, Qt::LeftButton);
        QCOMPARE(app->rows(), 1);
        QCOMPARE(app->window->slblMaxSpeed->text(), before);  // the panel keeps its values

        QTreeWidget* tree = app->window->TreeView1;
        const QRect selected = tree->visualItemRect(tree->currentItem());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, selected.center());
        QCOMPARE(app->rows(), 3);
    }

    void ctrlDeleteAsksAndDeletesTheCurrentFix() {
        auto app = startWithLog();
        app->window->DBGrid1->selectRow(1);
        // Answers are used in order. The first Ctrl+Delete is declined and 3 rows remain; the
        // second is accepted and removes row 1, so the 10:00:20 fix moves up to row 1.
        app->dialogs.confirmAnswers = {false, true};
        QTest::keyClick(app->window->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(app->rows(), 3);
        QTest::keyClick(app->window->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(app->rows(), 2);
        QCOMPARE(app->dialogs.shown.first(), QStringLiteral("Confirm: Delete record?"));
        QCOMPARE(app->dm->CDSKestor.viewFix(1).gpsDateTime.civil().second, 20);
        // The log file itself is never written.
        QCOMPARE(readFile(path(QStringLiteral("gps_log.nav"))), std::string(kLog));
    }

    // A fix that holds a photo is drawn on fuchsia, also while its row is the selected one;
    // other selected rows keep the selection colour.
    void selectedPhotoRowsStayFuchsia() {
        // Puts a photo name in the 10:00:10 fix of journey 1, which is row 1.
        std::string log = kLog;
        const std::string plain = "2008/03/15 10:00:10,113.91,E,22.50,N,20,15,1,1,,,";
        log.replace(log.find(plain), plain.size(),
                    "2008/03/15 10:00:10,113.91,E,22.50,N,20,15,1,1,,IMG_0001.JPG,");
        writeFile(path(QStringLiteral("gps_log.nav")), log);
        Application app(folder_->path());
        QTableView& grid = *app.window->DBGrid1;
        QCOMPARE(app.rows(), 3);
        // Grabs the viewport and returns the share of pure fuchsia pixels in the row's first cell.
        // Above one half counts as drawn fuchsia, and 0.0 as not fuchsia at all.
        const auto fuchsiaShare = [&grid](int row) {
            const QRect cell = grid.visualRect(grid.model()->index(row, 0));
            const QImage drawn = grid.viewport()->grab().toImage();
            int fuchsia = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    fuchsia += drawn.pixel(x, y) == qRgb(255, 0, 255) ? 1 : 0;
                }
            }
            return static_cast<double>(fuchsia) / (cell.width() * cell.height());
        };
        grid.selectRow(1);
        QVERIFY2(fuchsiaShare(1) > 0.5, "the selected photo row");
        grid.selectRow(2);
        QVERIFY2(fuchsiaShare(1) > 0.5, "the photo row, not selected");
        QCOMPARE(fuchsiaShare(2), 0.0);
    }

    void saveFileWritesTheChosenFormatAndAsksAboutTheRealTarget() {
        auto app = startWithLog();
        const QString trip = path(QStringLiteral("trip"));
        // Filter index 3 selects GPX. The path has no extension and gains .gpx; no dialog appears
        // because the target did not exist yet.
        app->dialogs.saveAnswers = {DialogProvider::FileChoice{trip, 3}};
        QTest::mouseClick(app->window->ButtonSaveFile, Qt::LeftButton);
        const std::string gpx = readFile(trip + QStringLiteral(".gpx"));
        QVERIFY(gpx.find("<trkpt") != std::string::npos);
        QVERIFY(app->dialogs.shown.isEmpty());

        // trip.gpx exists now: the question names it; "no" leaves it alone.
        writeFile(trip + QStringLiteral(".gpx"), "keep");
        // This save hits the existing trip.gpx. The declined overwrite leaves the contents "keep".
        app->dialogs.saveAnswers = {DialogProvider::FileChoice{trip, 3}};
        app->dialogs.confirmAnswers = {false};
        QTest::mouseClick(app->window->ButtonSaveFile, Qt::LeftButton);
        QVERIFY(app->dialogs.shown.last().contains(trip + QStringLiteral(".gpx already exists")));
        QCOMPARE(readFile(trip + QStringLiteral(".gpx")), std::string("keep"));

        // A name that already ends with the extension gets no second one.
        app->dialogs.saveAnswers = {
            DialogProvider::FileChoice{path(QStringLiteral("Trip.NAV")), 1}};
        // Filter index 1 selects the log format. The extension check ignores case, so Trip.NAV
        // gets no second extension; the interval set here also becomes the data module's
        // RecordInterval.
        app->window->ComboBoxInterval->setCurrentText(QStringLiteral("2"));
        QTest::mouseClick(app->window->ButtonSaveFile, Qt::LeftButton);
        const std::string nav = readFile(path(QStringLiteral("Trip.NAV")));
        // Positions 1 and 2 of the three fixes of journey 1 (the interval the list shows).
        QCOMPARE(nav, std::string("2008/03/15 10:00:00,113.9,E,22.5,N,10,5,1,1,,,\r\n"
                                  "2008/03/15 10:00:10,113.91,E,22.5,N,20,15,1,1,,,\r\n"));
        QVERIFY(!QFile::exists(path(QStringLiteral("Trip.NAV.nav"))));
        QCOMPARE(app->dm->RecordInterval, 2);
    }

    void downloadsAndErasesThroughTheLogger() {
        auto app = startWithLog();
        // The simulator holds 300 fixes and sends them without pacing. Its port goes into the
        // combo once the checkbox has enabled it.
        corvane::device::sim::LoggerSimProcess logger({"--fixes", "300", "--no-pacing"});
        TFrmMain& window = *app->window;
        QTest::mouseClick(window.sCheckBox1, Qt::LeftButton);
        QVERIFY(window.CBoxComport->isEnabled());
        window.CBoxComport->setEditText(QString::fromStdString(logger.port()));

        app->parameters->ComboBoxUnit->setCurrentIndex(1);
        app->parameters->ComboBoxDST->setCurrentText(QStringLiteral("2"));
        // The zero-delay timer fires once control returns to the event loop, after the click has
        // opened the dialog. Unit index 1 and daylight saving 2 then reach the data module.
        QTimer::singleShot(0, app->parameters.get(), &QDialog::accept);
        window.ButtonDownloadClick();
        QTRY_VERIFY_WITH_TIMEOUT(!window.downloadJob().isRunning(), 60000);
        QCOMPARE(app->dm->CDSKestor.allFixes().size(), std::size_t{300});
        QCOMPARE(app->dm->MesureUnit, 1);
        QCOMPARE(app->dm->DayLightSavingTime, 2);
        // The downloaded log replaces the open one, and its tree has one root.
        QVERIFY(window.TreeView1->topLevelItemCount() == 1);

        // Esc on the parameters dialog cancels: nothing is called, the log stays.
        QTimer::singleShot(0, app->parameters.get(), &QDialog::reject);
        window.ButtonDownloadClick();
        QVERIFY(!window.downloadJob().isRunning());
        QCOMPARE(app->dm->CDSKestor.allFixes().size(), std::size_t{300});

        // The first erase is declined and starts no job. The second is confirmed and runs in the
        // background.
        app->dialogs.confirmAnswers = {false, true};
        window.ButtonEraseClick();  // cancelled: the logger keeps its fixes
        QVERIFY(!window.eraseJob().isRunning());
        window.ButtonEraseClick();
        QTRY_VERIFY_WITH_TIMEOUT(!window.eraseJob().isRunning(), 60000);
        QCOMPARE(app->dialogs.shown.last(),
                 QStringLiteral(
                     "Deletion confirmation: Are you sure to delete the data log in device?"));

        // After the erase the logger holds no fixes. The download reports this and the 300 fixes
        // stay.
        QTimer::singleShot(0, app->parameters.get(), &QDialog::accept);
        window.ButtonDownloadClick();
        QTRY_VERIFY_WITH_TIMEOUT(!window.downloadJob().isRunning(), 60000);
        // The erased logger holds nothing: the download says so and keeps the log on the computer.
        QVERIFY(app->dialogs.shown.last().contains(QStringLiteral("holds no fixes")));
        QCOMPARE(app->dm->CDSKestor.allFixes().size(), std::size_t{300});
    }

    // Download is the default button of the toolbar's lists and pickers; Enter in the grid, the
    // tree or on another button starts nothing.
    void enterDownloadsFromTheToolbarOnly() {
        auto app = startWithLog();
        TFrmMain& window = *app->window;
        // Presses Enter on target; whether the parameters dialog of a download came up.
        const auto enterAsks = [&app](QWidget* target) {
            bool asked = false;
            QTimer::singleShot(0, app->parameters.get(), [&] {
                asked = app->parameters->isVisible();
                app->parameters->reject();
            });
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            // Lets the timer run when Enter opened nothing, so asked is settled before returning
            // and the timer cannot fire during a later call.
            QCoreApplication::processEvents();
            return asked;
        };
        for (QWidget* target : std::initializer_list<QWidget*>{
                 window.DBGrid1, window.TreeView1, window.ButtonErase, window.ButtonKMZ}) {
            QVERIFY2(!enterAsks(target), qPrintable(target->objectName()));
        }
        for (QWidget* target : std::initializer_list<QWidget*>{
                 window.ComboBoxTimeZone, window.ComboBoxSpeedLower, window.ButtonDownload}) {
            QVERIFY2(enterAsks(target), qPrintable(target->objectName()));
        }
        QVERIFY(!window.downloadJob().isRunning());
    }

    // A download that brings no new log leaves the log the user opened, the photos mapped in it,
    // the cursor and the tree as they were: a failed one and a cancelled one alike.
    void aFailedOrCancelledDownloadKeepsTheOpenLogAndItsMappings() {
        auto app = startWithLog();
        TFrmMain& window = *app->window;
        // Another log than gps_log.nav is open, with a photo mapped by hand.
        writeFile(path(QStringLiteral("trip.nav")), kLog);
        // Opens trip.nav through the scripted open dialog with filter index 1, so the open log is
        // not the one loaded at start-up.
        app->dialogs.openAnswers = {
            DialogProvider::FileChoice{path(QStringLiteral("trip.nav")), 1}};
        QTest::mouseClick(window.ButtonOpenFile, Qt::LeftButton);
        const QString photo = path(QStringLiteral("plain.jpg"));
        // A JPEG without EXIF data is mapped by hand to row 1, and row 2 then becomes the cursor.
        QVERIFY(QFile::copy(testPhoto(QStringLiteral("no_exif.jpg")), photo));
        app->mapByHand(photo, 1);
        QCOMPARE(app->fileNameAt(1), QStringLiteral("plain.jpg"));
        window.DBGrid1->selectRow(2);
        const Application::OpenState before = app->openState();
        QCOMPARE(before.cursor, std::size_t{2});

        QTest::mouseClick(window.sCheckBox1, Qt::LeftButton);
        // A port path that does not exist makes the download fail with a warning. The open log,
        // its mapping, the cursor and gps_log.nav must all stay as they were.
        window.CBoxComport->setEditText(path(QStringLiteral("no-such-port")));
        QTimer::singleShot(0, app->parameters.get(), &QDialog::accept);
        window.ButtonDownloadClick();
        QTRY_VERIFY_WITH_TIMEOUT(!window.downloadJob().isRunning(), 60000);
        QVERIFY(app->dialogs.shown.last().contains(QStringLiteral("did not complete")));
        QCOMPARE(app->dialogs.icons.back(), DialogProvider::Icon::Warning);
        QVERIFY(app->openState() == before);
        QCOMPARE(readFile(path(QStringLiteral("gps_log.nav"))), std::string(kLog));
        QCOMPARE(app->dm->MesureUnit, 0);
        // The grid still shows the mapped fix and the cursor where they were.
        QCOMPARE(window.DBGrid1->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 0, 255));
        QCOMPARE(window.DBGrid1->currentIndex().row(), 2);

        // A logger that stalls, and the user cancels.
        corvane::device::sim::LoggerSimProcess logger(
            {"--fixes", "3000", "--no-pacing", "--fault", "stall@1", "--stall-ms", "30000"});
        window.CBoxComport->setEditText(QString::fromStdString(logger.port()));
        QTimer::singleShot(0, app->parameters.get(), &QDialog::accept);
        window.ButtonDownloadClick();
        QVERIFY(window.downloadJob().isRunning());
        // The first QPushButton child of the progress dialog serves as its cancel button.
        auto* cancel = window.downloadJob().dialog()->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.downloadJob().isRunning(), 30000);
        QVERIFY2(app->dialogs.shown.last().contains(QStringLiteral("did not complete")),
                 qPrintable(app->dialogs.shown.last()));
        QVERIFY(app->openState() == before);
        QCOMPARE(readFile(path(QStringLiteral("gps_log.nav"))), std::string(kLog));
    }

    void aSecondStartActivatesTheFirst() {
        // The process id keeps this identity from clashing with one used by another test run.
        const QString identity =
            QStringLiteral("PREVINST:corvane-test-%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(identity);
        QVERIFY(first.becomeFirst());
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        SingleInstance second(identity);
        // The second instance fails to become first. Its request reaches the first instance as one
        // activationRequested signal.
        QVERIFY(!second.becomeFirst());
        QTRY_COMPARE(activations.count(), 1);

        auto app = startWithLog();
        app->window->showMinimized();
        // activateFromOtherInstance must bring the minimized window back to a normal state.
        app->window->activateFromOtherInstance();
        QVERIFY(!app->window->isMinimized());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
