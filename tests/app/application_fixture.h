#pragma once

#include <QString>

#include <memory>

#include "main_window.h"
#include "parameters_dialog.h"
#include "scripted_dialogs.h"
#include "tdm_kestor.h"

namespace corvane::app::test {

// The application as start-up builds it, in a folder of its own (its working directory and its
// settings), with a scripted dialog seam, and shown.
struct ApplicationFixture {
    explicit ApplicationFixture(const QString& folder) {
        TdmKestor::Environment environment;
        environment.workingDirectory = folder.toStdString();
        environment.settingsFile = folder + QStringLiteral("/settings/corvane.conf");
        environment.viewerPaths = {};
        dm = std::make_unique<TdmKestor>(environment);
        parameters = std::make_unique<TFrmParameters>();
        window = std::make_unique<TFrmMain>(*dm, *parameters, dialogs);
        loadError = dm->DataModuleCreate();
        window->show();
    }
    // The window reads the data module's log: it goes first.
    ~ApplicationFixture() { window.reset(); }

    ScriptedDialogs dialogs;
    std::unique_ptr<TdmKestor> dm;
    std::unique_ptr<TFrmParameters> parameters;
    std::unique_ptr<TFrmMain> window;
    QString loadError;
};

}  // namespace corvane::app::test
