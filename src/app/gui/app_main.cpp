#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "dialog_provider.h"
#include "error_text.h"
#include "main_window.h"
#include "parameters_dialog.h"
#include "settings_store.h"
#include "single_instance.h"
#include "splash_form.h"
#include "tdm_kestor.h"

using namespace corvane::app;

namespace {

// The objects that live from the end of the splash to the end of the event loop.
struct Application {
    std::unique_ptr<TdmKestor> dmKestor;
    std::unique_ptr<TFrmParameters> FrmParameters;
    std::unique_ptr<TFrmMain> FrmMain;

    ~Application() {
        // The window's grid reads the data module's log, so the window goes first; it waits for
        // its running jobs before it goes.
        FrmMain.reset();
        FrmParameters.reset();
        dmKestor.reset();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    // The pictures live in the static GUI library, whose resource registration the linker
    // would otherwise drop.
    Q_INIT_RESOURCE(icons);
    // Captured once: relative log names resolve here for the whole run.
    const std::filesystem::path workingDirectory = std::filesystem::current_path();

    // A second start brings the running copy forward and ends without showing anything.
    SingleInstance instance(QStringLiteral("PREVINST:corvane"));
    if (!instance.becomeFirst()) {
        return 0;
    }

    auto splash = std::make_unique<TSplashForm>();
    splash->show();

    QtDialogProvider dialogs;
    Application application;
    QTimer::singleShot(TSplashForm::kMinimumShowMilliseconds, [&] {
        QApplication::setApplicationName(QStringLiteral("Corvane"));
        QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));

        TdmKestor::Environment environment;
        environment.appTitle = QStringLiteral("Corvane");
        environment.workingDirectory = workingDirectory;
        environment.settingsFile = SettingsStore::defaultFilePath();
        application.dmKestor = std::make_unique<TdmKestor>(environment);
        application.FrmParameters = std::make_unique<TFrmParameters>();
        application.FrmMain =
            std::make_unique<TFrmMain>(*application.dmKestor, *application.FrmParameters, dialogs);
        application.FrmParameters->setParent(application.FrmMain.get(),
                                             application.FrmParameters->windowFlags());

        const QString loadError = application.dmKestor->DataModuleCreate();
        if (!loadError.isEmpty()) {
            dialogs.notify(nullptr, errorBoxText(loadError), QStringLiteral("Corvane"),
                           DialogProvider::Icon::Error);
        }
        QObject::connect(&instance, &SingleInstance::activationRequested, application.FrmMain.get(),
                         &TFrmMain::activateFromOtherInstance);
        splash.reset();
        application.FrmMain->show();
    });
    return QApplication::exec();
}
