#include "application_startup.h"

#include <QTimer>

#include "dialog_provider.h"
#include "error_text.h"
#include "main_window.h"
#include "parameters_dialog.h"

namespace corvane::app {

ApplicationStartup::ApplicationStartup(Options options, DialogProvider& dialogs)
    : options_(std::move(options)), dialogs_(dialogs) {}

ApplicationStartup::~ApplicationStartup() {
    // The parameters dialog is a child of the window: it goes before the window would take it.
    parameters_.reset();
    window_.reset();
    dataModule_.reset();
}

void ApplicationStartup::start() {
    splash_ = std::make_unique<TSplashForm>();
    splash_->show();
    QTimer::singleShot(options_.splashMilliseconds, this, &ApplicationStartup::finish);
}

void ApplicationStartup::finish() {
    dataModule_ = std::make_unique<TdmKestor>(options_.environment);
    parameters_ = std::make_unique<TFrmParameters>();
    window_ = std::make_unique<TFrmMain>(*dataModule_, *parameters_, dialogs_);
    parameters_->setParent(window_.get(), parameters_->windowFlags());
    if (options_.windowCreated) {
        options_.windowCreated(*window_);
    }

    // The module as DataModuleCreate leaves it, but for the log: the window loads that, a large
    // one on a worker while it is already up.
    const TdmKestor::StartLog start = dataModule_->startLog(options_.logFile);
    if (!start.error.isEmpty()) {
        dataModule_->CDSKestor.close();
    }
    dataModule_->DataModuleCreateSettings();
    // The splash stays on top of everything: a message under it could not be seen or answered.
    splash_.reset();
    if (!start.error.isEmpty()) {
        dialogs_.notify(nullptr, errorBoxText(start.error), dataModule_->AppTitle,
                        DialogProvider::Icon::Error);
    }
    window_->show();
    if (start.file) {
        window_->openStartLog(*start.file);
    }
    emit started();
}

void ApplicationStartup::activate(const QString& file) {
    if (!window_) {
        if (!file.isEmpty()) {
            options_.logFile = file;
        }
        return;
    }
    window_->openFromOtherInstance(file);
}

}  // namespace corvane::app
