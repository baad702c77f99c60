// The window's work on large logs: loads and views made on a worker while the window goes on,
// swapped in whole, with the log's controls off meanwhile. The tests lower the window's limits so
// that small logs take the worker's way, and hold the worker at its start to look at the window
// while it works.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSemaphore>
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
#include "application_startup.h"
#include "background_job.h"
#include "log_table_model.h"
#include "main_window.h"
#include "progress_panel.h"
#include "scripted_dialogs.h"
#include "tdm_kestor.h"
#include "test_files.h"

using corvane::LogStore;
using corvane::LogTableModel;
using corvane::app::ApplicationStartup;
using corvane::app::DialogProvider;
using corvane::app::ProgressPanel;
using corvane::app::TdmKestor;
using corvane::app::TFrmMain;
using corvane::app::test::kLog;
using corvane::app::test::ScriptedDialogs;
using corvane::app::test::writeFile;

namespace {

// Another log: one journey of two fixes.
constexpr const char* kTrip =
    "2009/06/01 08:00:00,10.00,E,50.00,N,100,30,2,7,,,\r\n"
    "2009/06/01 08:00:30,10.01,E,50.00,N,110,35,2,7,,,\r\n";

// Holds the worker at its start until released, so that a test sees the window while it works.
class WorkerGate {
public:
    std::function<void()> observer() {
        return [this] {
            reached_.release();
            open_.acquire();
        };
    }
    // Waits until the worker stands at the gate.
    bool reached() { return reached_.tryAcquire(1, 10000); }
    void release() { open_.release(); }

private:
    QSemaphore reached_;
    QSemaphore open_;
};

QString text(const QAbstractItemModel& model, int row, int column) {
    return model.index(row, column).data().toString();
}

QStringList gridTimes(const TFrmMain& window) {
    QStringList times;
    for (int row = 0; row < window.DBGrid1->model()->rowCount(); ++row) {
        times << text(*window.DBGrid1->model(), row, 0);
    }
    return times;
}

QTreeWidgetItem* treeNode(const TFrmMain& window, const QString& label) {
    const auto found = window.TreeView1->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The controls that would read or change the log while the worker reads it, and some that would
// not.
QList<QWidget*> logControls(const TFrmMain& window) {
    return QList<QWidget*>{window.TreeView1,
                           window.ButtonFiltering,
                           window.ButtonLandmark,
                           window.DatePickerStart,
                           window.ButtonOpenFile,
                           window.ButtonDownload,
                           window.ButtonSaveFile,
                           window.ButtonKMZ,
                           window.ButtonPhotoMapping,
                           window.ButtonManualPhotoMapping,
                           window.ButtonDeleteAllMapping};
}
QList<QWidget*> otherControls(const TFrmMain& window) {
    return QList<QWidget*>{window.ButtonErase, window.ButtonOpenPhoto, window.ComboBoxTimeZone};
}

QToolButton* cancelButton(const TFrmMain& window) {
    return window.progressPanel()->findChild<QToolButton*>();
}

}  // namespace

class ViewWorkerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;

    QString path(const QString& name) const { return folder_->filePath(name); }
    // The application on kLog, every load and view made on the worker, held at gate.
    std::unique_ptr<corvane::app::test::ApplicationFixture> started(WorkerGate& gate) {
        writeFile(path(QStringLiteral("gps_log.nav")), kLog);
        writeFile(path(QStringLiteral("trip.nav")), kTrip);
        auto app = std::make_unique<corvane::app::test::ApplicationFixture>(folder_->path());
        app->window->setInlineLimits({0, 0});
        app->window->setViewWorkObserver(gate.observer());
        return app;
    }
    static void waitForWorker(const TFrmMain& window) {
        QTRY_VERIFY_WITH_TIMEOUT(!const_cast<TFrmMain&>(window).viewJob().isRunning(), 30000);
    }

private slots:
    void init() {
        Q_INIT_RESOURCE(icons);
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    // While a log loads the window runs on: timers fire, the progress shows, the grid shows the
    // open log until the new one is complete, and the controls on the log are off.
    void aLoadLeavesTheWindowRunningWithItsProgress() {
        WorkerGate gate;
        auto app = started(gate);
        TFrmMain& window = *app->window;
        const QStringList before = gridTimes(window);
        QCOMPARE(before.size(), 3);
        app->dialogs.openAnswers = {
            DialogProvider::FileChoice{path(QStringLiteral("trip.nav")), 1}};
        QTest::mouseClick(window.ButtonOpenFile, Qt::LeftButton);
        QVERIFY(gate.reached());

        QVERIFY(window.viewJob().isRunning());
        bool timerRan = false;
        QTimer::singleShot(20, &window, [&timerRan] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        QVERIFY(window.progressPanel()->isVisible());
        QCOMPARE(window.progressPanel()->text(), QStringLiteral("Loading trip.nav..."));
        QCOMPARE(gridTimes(window), before);
        for (QWidget* control : logControls(window)) {
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        }
        for (QWidget* control : otherControls(window)) {
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        }
        QVERIFY(app->dialogs.shown.isEmpty());

        gate.release();
        waitForWorker(window);
        QCOMPARE(gridTimes(window), (QStringList{QStringLiteral("2009/06/01 08:00:00"),
                                                 QStringLiteral("2009/06/01 08:00:30")}));
        QCOMPARE(window.TreeView1->currentItem()->text(0),
                 QStringLiteral("007.2009/06/01 08:00:00"));
        QVERIFY(window.slblMaxHeight->text().startsWith(QStringLiteral("110 ")));
        QVERIFY(!window.progressPanel()->isVisible());
        for (QWidget* control : logControls(window)) {
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        }
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("File Operation: File Loaded")});
    }

    // A view made on the worker reaches the grid in one piece: until then the grid and the panel
    // show the previous view, then the new one at once.
    void theGridShowsNoHalfBuiltView() {
        WorkerGate gate;
        auto app = started(gate);
        TFrmMain& window = *app->window;
        const QStringList before = gridTimes(window);
        const QString distance = window.slblTotalDistance->text();
        QSignalSpy resets(window.gridModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(window.gridModel(), &QAbstractItemModel::rowsInserted);

        window.TreeView1->setCurrentItem(treeNode(window, QStringLiteral("All")));
        QVERIFY(gate.reached());
        QCOMPARE(gridTimes(window), before);
        QCOMPARE(app->dm->CDSKestor.recordCount(), std::size_t{3});
        QCOMPARE(window.slblTotalDistance->text(), distance);
        QCOMPARE(resets.count(), 0);

        gate.release();
        waitForWorker(window);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(gridTimes(window).size(), 7);
        QCOMPARE(app->dm->FFilterMode, corvane::kFilterAllTrack);
        QVERIFY(window.slblMaxHeight->text().startsWith(QStringLiteral("70 ")));
        QCOMPARE(window.TreeView1->currentItem()->text(0), QStringLiteral("All"));
    }

    void cancellingALoadKeepsTheOpenLog() {
        WorkerGate gate;
        auto app = started(gate);
        TFrmMain& window = *app->window;
        window.DBGrid1->selectRow(2);
        const QStringList before = gridTimes(window);
        const std::size_t fixes = app->dm->CDSKestor.allFixes().size();
        app->dialogs.openAnswers = {
            DialogProvider::FileChoice{path(QStringLiteral("trip.nav")), 1}};
        QTest::mouseClick(window.ButtonOpenFile, Qt::LeftButton);
        QVERIFY(gate.reached());
        QTest::mouseClick(cancelButton(window), Qt::LeftButton);
        gate.release();
        waitForWorker(window);

        QCOMPARE(gridTimes(window), before);
        QCOMPARE(app->dm->CDSKestor.allFixes().size(), fixes);
        QCOMPARE(app->dm->CDSKestor.cursorRow(), std::size_t{2});
        QCOMPARE(window.TreeView1->currentItem()->text(0),
                 QStringLiteral("001.2008/03/15 10:00:00"));
        QVERIFY(app->dialogs.shown.isEmpty());
        QVERIFY(window.ButtonOpenFile->isEnabled());
    }

    // The tree goes back to the node whose view the grid still shows.
    void cancellingAViewKeepsTheViewAndItsNode() {
        WorkerGate gate;
        auto app = started(gate);
        TFrmMain& window = *app->window;
        const QStringList before = gridTimes(window);
        window.TreeView1->setCurrentItem(treeNode(window, QStringLiteral("2")));
        QVERIFY(gate.reached());
        QCOMPARE(window.TreeView1->currentItem()->text(0), QStringLiteral("2"));
        QTest::mouseClick(cancelButton(window), Qt::LeftButton);
        gate.release();
        waitForWorker(window);

        QCOMPARE(gridTimes(window), before);
        QCOMPARE(app->dm->FFilterMode, corvane::kFilterJourney);
        QCOMPARE(window.TreeView1->currentItem()->text(0),
                 QStringLiteral("001.2008/03/15 10:00:00"));
        QVERIFY(window.TreeView1->isEnabled());
        // The tree works as before: another node shows its view.
        gate.release();
        window.TreeView1->setCurrentItem(treeNode(window, QStringLiteral("2")));
        QVERIFY(gate.reached());
        waitForWorker(window);
        QCOMPARE(gridTimes(window).size(), 2);
    }

    void filteringAndLandmarksOnTheWorker() {
        WorkerGate gate;
        auto app = started(gate);
        TFrmMain& window = *app->window;
        gate.release();
        QTest::mouseClick(window.ButtonLandmark, Qt::LeftButton);
        QVERIFY(gate.reached());
        waitForWorker(window);
        QCOMPARE(gridTimes(window), QStringList{QStringLiteral("2008/03/15 11:10:00")});

        window.DatePickerStart->setDate(QDate(2008, 3, 15));
        window.TimePickerStart->setTime(QTime(10, 0, 5));
        window.DatePickerEnd->setDate(QDate(2008, 3, 15));
        window.TimePickerEnd->setTime(QTime(11, 0, 5));
        window.ComboBoxSpeedLower->setCurrentText(QStringLiteral("10"));
        window.ComboBoxSpeedOver->setCurrentText(QStringLiteral("40"));
        gate.release();
        QTest::mouseClick(window.ButtonFiltering, Qt::LeftButton);
        QVERIFY(gate.reached());
        waitForWorker(window);
        QCOMPARE(gridTimes(window).size(), 5);
        QCOMPARE(window.TimePickerStart->time(), QTime(10, 0, 10));
        QVERIFY(app->dm->FFilterButtonActive);

        // A click on the tree returns to the node's journey.
        gate.release();
        QTreeWidget* tree = window.TreeView1;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->currentItem()).center());
        QVERIFY(gate.reached());
        waitForWorker(window);
        QCOMPARE(gridTimes(window).size(), 3);
        QVERIFY(!app->dm->FFilterButtonActive);
    }

    // A node's picture follows the selection and its kind, as the tree paints it.
    void treePicturesFollowTheSelection() {
        writeFile(path(QStringLiteral("gps_log.nav")), kLog);
        corvane::app::test::ApplicationFixture app(folder_->path());
        TFrmMain& window = *app.window;
        const auto shows = [](QTreeWidgetItem* item, const char* picture) {
            const QIcon expected(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(picture)));
            return item->icon(0).pixmap(32, 32).toImage() == expected.pixmap(32, 32).toImage();
        };
        QTreeWidgetItem* journey = window.TreeView1->currentItem();
        QTreeWidgetItem* kindTwo = treeNode(window, QStringLiteral("2"));
        QVERIFY(shows(journey, "tree_red_folder"));
        QVERIFY(shows(kindTwo, "tree_globe"));
        QVERIFY(shows(treeNode(window, QStringLiteral("1")), "tree_blue_folder"));
        window.TreeView1->setCurrentItem(kindTwo);
        QVERIFY(shows(kindTwo, "tree_red_folder"));
        QVERIFY(shows(journey, "tree_red_folder"));
        QVERIFY(shows(treeNode(window, QStringLiteral("1")), "tree_blue_folder"));
    }

    // At start-up the window comes up first and the log follows from the worker; a log that
    // cannot be read then leaves the window without one and says why.
    void aStartLogLoadsBehindTheShownWindow_data() {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("rows");
        QTest::newRow("readable") << QByteArray(kLog) << 3;
        QTest::newRow("a line too long") << QByteArray(3000, 'x') << 0;
    }
    void aStartLogLoadsBehindTheShownWindow() {
        QFETCH(QByteArray, log);
        QFETCH(int, rows);
        writeFile(path(QStringLiteral("gps_log.nav")), log.toStdString());
        WorkerGate gate;
        ScriptedDialogs dialogs;
        ApplicationStartup::Options options;
        options.environment.workingDirectory = folder_->path().toStdString();
        options.environment.settingsFile = path(QStringLiteral("settings/corvane.conf"));
        options.environment.viewerPaths = {};
        options.splashMilliseconds = 0;
        options.windowCreated = [&gate](TFrmMain& window) {
            window.setInlineLimits({0, 0});
            window.setViewWorkObserver(gate.observer());
        };
        ApplicationStartup startup(options, dialogs);
        startup.start();
        QTRY_VERIFY(startup.mainWindow() != nullptr && startup.mainWindow()->viewJob().isRunning());
        QVERIFY(gate.reached());
        TFrmMain& window = *startup.mainWindow();
        QVERIFY(window.isVisible());
        QVERIFY(window.progressPanel()->isVisible());
        QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
        QVERIFY(!window.TreeView1->isEnabled());

        gate.release();
        waitForWorker(window);
        QCOMPARE(window.DBGrid1->model()->rowCount(), rows);
        QCOMPARE(startup.dataModule()->CDSKestor.isOpen(), rows > 0);
        QCOMPARE(window.TreeView1->topLevelItemCount(), rows > 0 ? 1 : 0);
        QCOMPARE(dialogs.shown.size(), rows > 0 ? 0 : 1);
        if (rows == 0) {
            QVERIFY2(dialogs.shown.first().contains(QStringLiteral("too long")),
                     qPrintable(dialogs.shown.first()));
        }
    }

    // A view of more rows than a step reaches the grid a step per turn of the event loop: the
    // rows there are always the view's first ones, and the cursor is followed once all are there.
    void manyRowsReachTheGridInSteps() {
        writeFile(path(QStringLiteral("log.nav")), kLog);
        LogStore store;
        store.load(path(QStringLiteral("log.nav")).toStdString());
        LogTableModel model(store, nullptr, 3);
        QSignalSpy cursor(&model, &LogTableModel::cursorRowChanged);
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(!model.complete());
        QCOMPARE(text(model, 2, 0), QStringLiteral("2008/03/15 10:00:20"));
        QTRY_VERIFY(model.complete());
        QCOMPARE(model.rowCount(), 8);
        QCOMPARE(text(model, 7, 0), QStringLiteral("2008/03/15 11:10:00"));

        store.moveTo(6);
        store.filterOff();
        QCOMPARE(model.rowCount(), 3);
        QTRY_VERIFY(model.complete());
        QCOMPARE(cursor.last().first().toInt(), 0);

        model.setFrozen(true);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.complete());
        model.setFrozen(false);
        QTRY_COMPARE(model.rowCount(), 8);
    }
};

QTEST_MAIN(ViewWorkerTest)
#include "view_worker_test.moc"
