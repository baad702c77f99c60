#pragma once

// The dialog seam of the benchmarks that drive windows.

#include <stdexcept>

#include "dialog_provider.h"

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

}  // namespace corvane::bench
