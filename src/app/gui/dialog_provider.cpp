#include "dialog_provider.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace corvane::app {

namespace {

QMessageBox::Icon messageIcon(DialogProvider::Icon icon) {
    switch (icon) {
        case DialogProvider::Icon::Information:
            return QMessageBox::Information;
        case DialogProvider::Icon::Warning:
            return QMessageBox::Warning;
        case DialogProvider::Icon::Error:
            return QMessageBox::Critical;
        case DialogProvider::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

std::optional<DialogProvider::FileChoice> runFileDialog(QFileDialog& dialog,
                                                        const QString& filter) {
    const QStringList filters = qtNameFilters(filter);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return DialogProvider::FileChoice{dialog.selectedFiles().first(), index < 0 ? 1 : index + 1};
}

}  // namespace

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

bool QtDialogProvider::confirm(QWidget* parent, const QString& text, const QString& caption,
                               Icon icon) {
    QMessageBox box(messageIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    return box.exec() == QMessageBox::Ok;
}

void QtDialogProvider::notify(QWidget* parent, const QString& text, const QString& caption,
                              Icon icon) {
    QMessageBox box(messageIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<DialogProvider::FileChoice> QtDialogProvider::openFile(QWidget* parent,
                                                                     const QString& title,
                                                                     const QString& filter) {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return runFileDialog(dialog, filter);
}

std::optional<DialogProvider::FileChoice> QtDialogProvider::saveFile(QWidget* parent,
                                                                     const QString& filter,
                                                                     const QString& initialName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(initialName);
    return runFileDialog(dialog, filter);
}

void QtDialogProvider::openDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace corvane::app
