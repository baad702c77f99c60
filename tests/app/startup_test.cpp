/*
 * Starts the application through ApplicationStartup in a temporary folder and checks what happens
 * at start: which log is loaded, how a failing log is reported, that no dialog is left under the
 * splash, and how a second start hands its file over through SingleInstance. Tests that only look
 * at dialog calls use ScriptedDialogs; those that need real dialogs use QtDialogProvider together
 * with DialogWatch, which polls for the modal dialog, records what it shows and closes it. The
 * number of rows in the window's grid tells which log is open: three fixes for gps_log.nav, one
 * for a file handed in.
 */
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "application_startup.h"
#include "dialog_provider.h"
#include "main_window.h"
#include "parameters_dialog.h"
#include "scripted_dialogs.h"
#include "single_instance.h"
#include "splash_form.h"
#include "tdm_kestor.h"
#include "test_files.h"

using corvane::app::ApplicationStartup;
using corvane::app::DialogProvider;
using corvane::app::QtDialogProvider;
using corvane::app::SingleInstance;
using corvane::app::TSplashForm;
using corvane::app::test::ScriptedDialogs;
using corvane::app::test::writeFile;

namespace {

// Three fixes for the default log and one for a handed file, so the grid's row count, 3 or 1,
// tells which was loaded.
constexpr const char* kThreeFixes =
    "2008/03/15 10:00:00,113.90,E,22.50,N,10,5,1,1,,,\r\n"
    "2008/03/15 10:00:10,113.91,E,22.50,N,20,15,1,1,,,\r\n"
    "2008/03/15 10:00:20,113.92,E,22.50,N,30,25,1,1,,,\r\n";
constexpr const char* kOneFix = "2008/05/12 13:40:00,114.00,E,22.00,N,10,5,1,1,,,\r\n";

// True when any visible top-level widget is a splash screen.
bool splashVisible() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::SplashScreen && window->isVisible()) {
            return true;
        }
    }
    return false;
}

// What the user sees when a modal dialog comes up: watches for it, notes what it was, and closes
// it as the user would.
struct DialogWatch {
    // splashShown starts true, so a test asserting it false also fails when no dialog is ever
    // seen.
    bool seen = false;
    bool visible = false;
    bool splashShown = true;
    QString text;
    int width = 0;

    // Polls every 10 ms; the first time a modal widget is active it records it, rejects it as a
    // user's close would, and deletes the timer. The lambda holds this, so the watch has to stay
    // alive until a dialog has been seen.
    void start() {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            seen = true;
            visible = modal->isVisible();
            splashShown = splashVisible();
            width = modal->width();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
            }
            qobject_cast<QDialog*>(modal)->reject();
            timer->deleteLater();
        });
        timer->start(10);
    }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;

    QString path(const QString& name) const { return folder_->filePath(name); }
    // Keeps settings and working folder inside the test's temporary folder, names no viewer
    // programs, and uses no splash unless a test asks for one.
    ApplicationStartup::Options options(int splashMilliseconds = 0) const {
        ApplicationStartup::Options options;
        options.environment.workingDirectory = folder_->path().toStdString();
        options.environment.settingsFile = path(QStringLiteral("settings/corvane.conf"));
        options.environment.viewerPaths = {};
        options.splashMilliseconds = splashMilliseconds;
        return options;
    }
    // Waits up to ten seconds for the main window to exist and be visible, spinning the event loop
    // so the splash delay and the start can run.
    static void waitUntilStarted(ApplicationStartup& startup) {
        QTRY_VERIFY_WITH_TIMEOUT(
            startup.mainWindow() != nullptr && startup.mainWindow()->isVisible(), 10000);
    }
    // Starts the application with logFile named on its command line (none when empty) and waits
    // for its window.
    std::unique_ptr<ApplicationStartup> started(DialogProvider& dialogs,
                                                const QString& logFile = {}) const {
        ApplicationStartup::Options named = options();
        named.logFile = logFile;
        auto startup = std::make_unique<ApplicationStartup>(named, dialogs);
        startup->start();
        waitUntilStarted(*startup);
        return startup;
    }
    // Rows of the window's grid: one per loaded fix.
    static int rows(ApplicationStartup& startup) {
        return startup.mainWindow()->DBGrid1->model()->rowCount();
    }

private slots:
    // Runs before every test: registers the icons resource and makes a new folder.
    void init() {
        Q_INIT_RESOURCE(icons);
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    // Two ways the default log fails: a single line of 2,148 characters, or a folder where the
    // file should be.
    void aLogThatFailsAtStartIsReportedAboveNoSplash_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a line of 2,148 characters") << false;
        QTest::newRow("a folder named gps_log.nav") << true;
    }

    // The error box of a start-up log that cannot be read is visible and answerable: the splash,
    // which stays above every window, is gone before it opens.
    void aLogThatFailsAtStartIsReportedAboveNoSplash() {
        QFETCH(bool, folder);
        if (folder) {
            QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("gps_log.nav")));
        } else {
            writeFile(path(QStringLiteral("gps_log.nav")), std::string(2148, 'x') + "\r\n");
        }
        QtDialogProvider dialogs;
        // A 50 ms splash, so the splash is still up when start returns and the error has to take
        // it down.
        ApplicationStartup startup(options(50), dialogs);
        DialogWatch watch;
        watch.start();
        startup.start();
        QVERIFY(splashVisible());
        waitUntilStarted(startup);
        QVERIFY(watch.seen);
        QVERIFY(watch.visible);
        QVERIFY(!watch.splashShown);
        QVERIFY2(!watch.text.isEmpty(), "the box says what went wrong");
        // After the error the splash is gone and no fix is loaded.
        QVERIFY(startup.splash() == nullptr);
        QCOMPARE(rows(startup), 0);
        // The caption is the system's own, nothing appended.
        QCOMPARE(startup.mainWindow()->windowTitle(), QStringLiteral("Corvane 1.5.0.48"));
    }

    void noDialogOpensUnderASplash_data() {
        QTest::addColumn<std::function<void(DialogProvider&)>>("show");
        // One row for each way a DialogProvider shows something modal: notice, question, notice
        // with an action and open dialog.
        QTest::newRow("notice") << std::function<void(DialogProvider&)>([](DialogProvider& d) {
            d.notify(nullptr, QStringLiteral("text"), QStringLiteral("caption"),
                     DialogProvider::Icon::Error);
        });
        QTest::newRow("question") << std::function<void(DialogProvider&)>([](DialogProvider& d) {
            d.confirm(nullptr, QStringLiteral("text"), QStringLiteral("caption"),
                      DialogProvider::Icon::Warning);
        });
        QTest::newRow("notice with an action")
            << std::function<void(DialogProvider&)>([](DialogProvider& d) {
                   d.notifyWithAction(nullptr, QStringLiteral("text"), QStringLiteral("caption"),
                                      DialogProvider::Icon::Information, QStringLiteral("Act"));
               });
        QTest::newRow("file dialog") << std::function<void(DialogProvider&)>([](DialogProvider& d) {
            d.openFile(nullptr, QStringLiteral("title"), QStringLiteral("nav|*.nav"));
        });
    }

    // Wherever a dialog comes from, a splash still up is taken down first.
    void noDialogOpensUnderASplash() {
        QFETCH(std::function<void(DialogProvider&)>, show);
        // A splash shown on its own, not by a start, so the provider has to find it among the
        // top-level widgets.
        TSplashForm splash;
        splash.show();
        QtDialogProvider dialogs;
        DialogWatch watch;
        watch.start();
        show(dialogs);
        QVERIFY(watch.seen && watch.visible);
        QVERIFY(!watch.splashShown);
    }

    // A short message or a small dialog is still wide enough for the window manager to write its
    // title in full beside the title bar's buttons.
    void smallDialogsLeaveRoomForTheirTitles() {
        QFont bold = QApplication::font();
        bold.setBold(true);
        // Room for a title is its width in the bold application font plus 100 pixels.
        const auto titleRoom = [&bold](const QString& title) {
            return QFontMetrics(bold).horizontalAdvance(title) + 100;
        };
        QtDialogProvider dialogs;
        DialogWatch watch;
        watch.start();
        dialogs.notify(nullptr, QStringLiteral("Done!"), QStringLiteral("Data Operation"),
                       DialogProvider::Icon::None);
        QVERIFY(watch.seen);
        QVERIFY2(watch.width >= titleRoom(QStringLiteral("Data Operation")),
                 qPrintable(QString::number(watch.width)));

        // Checks the parameters dialog's own width directly, as it is shown without being modal.
        corvane::app::TFrmParameters parameters;
        parameters.show();
        QVERIFY(parameters.width() >= titleRoom(QStringLiteral("Parameters")));
    }

    // A file named on the command line is loaded instead of gps_log.nav; one that is missing is
    // reported.
    void aFileNamedAtStartIsLoadedInsteadOfTheDefaultLog() {
        writeFile(path(QStringLiteral("gps_log.nav")), kThreeFixes);
        writeFile(path(QStringLiteral("trip.nav")), kOneFix);
        ScriptedDialogs dialogs;
        // trip.nav holds one fix and gps_log.nav three, so one row means the named file won and
        // the default log was not loaded.
        const auto startup = started(dialogs, path(QStringLiteral("trip.nav")));
        QCOMPARE(rows(*startup), 1);
        QVERIFY(dialogs.shown.isEmpty());

        ScriptedDialogs otherDialogs;
        // A second start in the same folder, naming a file that does not exist: it must show
        // exactly one notice, with the Error icon, that names the missing path.
        const auto other = started(otherDialogs, path(QStringLiteral("absent.nav")));
        QCOMPARE(otherDialogs.shown.size(), 1);
        QVERIFY2(otherDialogs.shown.first().contains(path(QStringLiteral("absent.nav"))),
                 qPrintable(otherDialogs.shown.first()));
        QCOMPARE(otherDialogs.icons.front(), DialogProvider::Icon::Error);
    }

    // A second start with a file hands it to the running copy, which opens it; a name with a
    // line end and blanks travels whole. A second start without one only brings the window
    // forward.
    void aSecondStartHandsItsFileToTheRunningCopy() {
        // The process id makes the name unique to this run, so other test runs do not reach this
        // instance.
        const QString identity =
            QStringLiteral("PREVINST:corvane-handoff-%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(identity);
        QVERIFY(first.becomeFirst());
        writeFile(path(QStringLiteral("gps_log.nav")), kThreeFixes);
        ScriptedDialogs dialogs;
        const auto running = started(dialogs);
        ApplicationStartup& startup = *running;
        // Requests arriving at the first instance are passed to activate, as they would be in the
        // running application.
        connect(&first, &SingleInstance::activationRequested, &startup,
                &ApplicationStartup::activate);
        QCOMPARE(rows(startup), 3);

        QSignalSpy requests(&first, &SingleInstance::activationRequested);
        SingleInstance plain(identity);
        // A second instance with no file fails to become first and sends an empty request; the
        // open log keeps its three rows.
        QVERIFY(!plain.becomeFirst());
        QTRY_COMPARE(requests.count(), 1);
        QCOMPARE(requests.last().first().toString(), QString());
        QCOMPARE(rows(startup), 3);

        // The name holds a line end, blanks and a non-ASCII letter; it must arrive unchanged, and
        // the one-fix file replaces the log.
        const QString odd = path(QStringLiteral("a trip\nwith a line end é.nav"));
        writeFile(odd, kOneFix);
        SingleInstance withFile(identity);
        QVERIFY(!withFile.becomeFirst(odd));
        QTRY_COMPARE(requests.count(), 2);
        QCOMPARE(requests.last().first().toString(), odd);
        QCOMPARE(rows(startup), 1);
        QVERIFY(dialogs.shown.isEmpty());
    }

    // While a dialog is open over the log, a handed file is not opened behind the user's back:
    // the user is told, and the open log stays.
    void aHandedFileWaitsUntilTheWindowIsFree() {
        writeFile(path(QStringLiteral("gps_log.nav")), kThreeFixes);
        writeFile(path(QStringLiteral("trip.nav")), kOneFix);
        ScriptedDialogs dialogs;
        const auto startup = started(dialogs);
        // An open modal dialog owned by the window stands for a user in the middle of something.
        QDialog busy(startup->mainWindow());
        busy.open();
        QVERIFY(QApplication::activeModalWidget() == &busy);
        startup->activate(path(QStringLiteral("trip.nav")));
        // The handed file is not loaded while the dialog is open: three rows remain and the last
        // notice says it was not opened.
        QCOMPARE(rows(*startup), 3);
        QVERIFY2(dialogs.shown.last().contains(QStringLiteral("was not opened")),
                 qPrintable(dialogs.shown.last()));
        busy.reject();
        // Once the dialog is closed, the same request loads the file.
        startup->activate(path(QStringLiteral("trip.nav")));
        QCOMPARE(rows(*startup), 1);
    }

    // A file handed over while the splash is still up is the one the start loads.
    void aFileHandedDuringTheSplashIsTheOneLoaded() {
        writeFile(path(QStringLiteral("gps_log.nav")), kThreeFixes);
        writeFile(path(QStringLiteral("trip.nav")), kOneFix);
        ScriptedDialogs dialogs;
        // A 100 ms splash leaves time to hand a file over before the window appears.
        ApplicationStartup startup(options(100), dialogs);
        startup.start();
        startup.activate(path(QStringLiteral("trip.nav")));
        waitUntilStarted(startup);
        // One row: the handed file replaced gps_log.nav as the log the start loads.
        QCOMPARE(rows(startup), 1);
    }

    void messagesThatAreNotOursAreIgnored_data() {
        QTest::addColumn<QByteArray>("message");
        // Each row breaks one part of a message: an unknown word, a payload that is not Base64, a
        // name that is not absolute, and no line end.
        QTest::newRow("unknown word") << QByteArray("open-all /etc/passwd\n");
        QTest::newRow("not Base64") << QByteArray("open ***\n");
        QTest::newRow("relative path")
            << QByteArray("open ") + QByteArray("trip.nav").toBase64() + '\n';
        QTest::newRow("no line end") << QByteArray("activate");
    }

    void messagesThatAreNotOursAreIgnored() {
        QFETCH(QByteArray, message);
        const QString identity =
            QStringLiteral("PREVINST:corvane-garbage-%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(identity);
        QVERIFY(first.becomeFirst());
        QSignalSpy requests(&first, &SingleInstance::activationRequested);
        // Writes the raw bytes straight to the first instance's server, skipping SingleInstance's
        // own sender.
        QLocalSocket socket;
        socket.connectToServer(first.serverName());
        QVERIFY(socket.waitForConnected(1000));
        socket.write(message);
        QVERIFY(socket.waitForBytesWritten(1000));
        socket.disconnectFromServer();
        // 100 ms for the server to read the bytes and, if it were to accept them, emit a request;
        // none may be emitted.
        QTest::qWait(100);
        QCOMPARE(requests.count(), 0);
    }
};

// A full QApplication, since the tests open windows, dialogs and a splash.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
