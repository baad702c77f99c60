#pragma once

// What the window's benchmark programs share: a dialog seam that takes no dialog, and their main.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <stdexcept>

#include "dialog_provider.h"

// Outside any namespace, where the resource's own function is declared.
inline void loadWindowIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace corvane::bench {

// Nothing asks anything during the actions measured: a question or a notice would be a fault,
// and a file dialog is cancelled.
class RefusingDialogs : public app::DialogProvider {
public:
    bool confirm(QWidget*, const QString& text, const QString&, Icon) override {
        throw std::runtime_error("unexpected question: " + text.toStdString());
    }
    void notify(QWidget*, const QString& text, const QString&, Icon) override {
        throw std::runtime_error("unexpected notice: " + text.toStdString());
    }
    bool notifyWithAction(QWidget*, const QString& text, const QString&, Icon,
                          const QString&) override {
        throw std::runtime_error("unexpected notice: " + text.toStdString());
    }
    void showMappingSummary(QWidget*, const app::MappingSummary&, const QString&, Icon) override {
        throw std::runtime_error("unexpected mapping summary");
    }
    std::optional<std::vector<bool>> choosePhotosToTag(QWidget*,
                                                       const std::vector<PhotoMappingResult>&,
                                                       const QString&) override {
        throw std::runtime_error("unexpected mapping preview");
    }
    std::optional<FileChoice> openFile(QWidget*, const QString&, const QString&) override {
        return {};
    }
    std::optional<FileChoice> saveFile(QWidget*, const QString&, const QString&) override {
        return {};
    }
    bool openDocument(const QString& path) override {
        throw std::runtime_error("unexpected opening of " + path.toStdString());
    }
};

// The main of a window benchmark program: the window offscreen, its pictures loaded.
inline int runWindowBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    loadWindowIcons();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace corvane::bench
