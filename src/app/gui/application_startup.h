#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "splash_form.h"
#include "tdm_kestor.h"

namespace corvane::app {

class DialogProvider;
class TFrmMain;
class TFrmParameters;

// The start of the first running copy: the splash for its minimum time, then the data module, the
// parameters dialog and the main window, the main window shown, and the log loaded into it (a
// large one on a worker, the window showing the progress); a log that failed to load is reported
// (never under the splash: it is gone by then).
class ApplicationStartup : public QObject {
    Q_OBJECT

public:
    struct Options {
        TdmKestor::Environment environment;
        // The log named on the command line; empty for gps_log.nav of the working directory.
        QString logFile;
        int splashMilliseconds = TSplashForm::kMinimumShowMilliseconds;
        // Runs once the main window exists, before it is shown and loads the log: tests set it up.
        std::function<void(TFrmMain&)> windowCreated;
    };

    ApplicationStartup(Options options, DialogProvider& dialogs);
    // The window goes before the data module: its grid reads the log, and it waits for its jobs.
    ~ApplicationStartup() override;

    // Shows the splash; the rest follows when its time is up.
    void start();
    // A later start asked this copy to come forward and to open file (empty for none). Before the
    // window exists the file simply replaces the log to load.
    void activate(const QString& file);

    // Null until the splash has gone.
    TFrmMain* mainWindow() const { return window_.get(); }
    TdmKestor* dataModule() const { return dataModule_.get(); }
    TSplashForm* splash() const { return splash_.get(); }

signals:
    // The main window is shown.
    void started();

private:
    void finish();

    Options options_;
    DialogProvider& dialogs_;
    std::unique_ptr<TSplashForm> splash_;
    std::unique_ptr<TdmKestor> dataModule_;
    std::unique_ptr<TFrmParameters> parameters_;
    std::unique_ptr<TFrmMain> window_;
};

}  // namespace corvane::app
