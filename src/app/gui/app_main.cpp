#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "application_startup.h"
#include "dialog_provider.h"
#include "settings_store.h"
#include "single_instance.h"

using namespace corvane::app;

namespace {

// The log named on the command line as an absolute path (a running copy that opens it has its
// own working directory), or empty. Ends the process on a command line it cannot take.
QString logFileArgument(const QApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Track logs and photo geotagging for a GPS track logger."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A track log (.nav) to open instead of gps_log.nav of the working "
                       "directory; a running copy opens it."),
        QStringLiteral("[FILE]"));
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "corvane: at most one file can be opened\n");
        std::exit(2);
    }
    return files.isEmpty() ? QString() : QDir::current().absoluteFilePath(files.first());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    // Before the first window: the window manager's class of every window ("Corvane", as the
    // menu entry expects) is taken from it. The captions stay exactly the program's own texts.
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
    // The pictures live in the static GUI library, whose resource registration the linker
    // would otherwise drop.
    Q_INIT_RESOURCE(icons);
    const QString logFile = logFileArgument(qtApplication);

    // A second start brings the running copy forward, hands it its file, and ends without showing
    // anything.
    SingleInstance instance(QStringLiteral("PREVINST:corvane"));
    if (!instance.becomeFirst(logFile)) {
        return 0;
    }

    ApplicationStartup::Options options;
    // Captured once: relative log names resolve here for the whole run.
    options.environment.workingDirectory = std::filesystem::current_path();
    options.environment.settingsFile = SettingsStore::defaultFilePath();
    options.logFile = logFile;
    QtDialogProvider dialogs;
    ApplicationStartup startup(options, dialogs);
    QObject::connect(&instance, &SingleInstance::activationRequested, &startup,
                     &ApplicationStartup::activate);
    startup.start();
    return QApplication::exec();
}
