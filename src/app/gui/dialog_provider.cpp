/*
 * Implements the Qt side of DialogProvider and some helpers used around it. Each dialog method
 * first hides any visible splash screen. It then builds and runs a modal message box, file dialog
 * or mapping dialog and turns the outcome into a bool or an optional. Message boxes get an extra
 * empty row so their caption fits. The file dialogs share runFileDialog, which converts the
 * pipe-separated filter string with qtNameFilters and reports the chosen filter by its 1-based
 * position. openDocument checks the desktop's associations before asking Qt to launch the file.
 */
#include "dialog_provider.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "desktop_handlers.h"
#include "mapping_preview_dialog.h"
#include "mapping_summary_dialog.h"
#include "title_room.h"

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
        // Icon::None leaves the switch and gets NoIcon.
        case DialogProvider::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// A splash stays above every other window: a dialog under it could be neither seen nor answered,
// and the application would look hung.
void takeDownSplashScreens() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::SplashScreen && window->isVisible()) {
            window->hide();
        }
    }
}

// A message box is as wide as its text; a short one would show its caption cut.
void leaveRoomForTitle(QMessageBox& box) {
    // Only a grid layout gets the spacer. It is a new bottom row spanning every column, with zero
    // height, so only the width grows.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(titleBarWidth(box), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

std::optional<DialogProvider::FileChoice> runFileDialog(QFileDialog& dialog,
                                                        const QString& filter) {
    takeDownSplashScreens();
    const QStringList filters = qtNameFilters(filter);
    dialog.setNameFilters(filters);
    // A cancelled dialog and an accepted one with no file both give nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // A selected filter not among those set gives index -1 and is reported as filter 1; otherwise
    // a 0-based index of 2 becomes 3.
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return DialogProvider::FileChoice{dialog.selectedFiles().first(), index < 0 ? 1 : index + 1};
}

}  // namespace

QPixmap messagePicture(DialogProvider::Icon icon) {
    // The box knows the style's picture and size for each kind of message.
    QMessageBox box;
    box.setIcon(messageIcon(icon));
    return box.iconPixmap();
}

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, and a trailing description without a pattern is dropped. Example:
    // "Logs|*.nav;*.log" gives "Logs (*.nav *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

bool confirmReplace(DialogProvider& dialogs, QWidget* parent, const QString& target) {
    // The question is asked only when target exists; for a new file no dialog is shown.
    return !QFileInfo::exists(target) ||
           dialogs.confirm(
               parent, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target),
               QStringLiteral("Confirm Save As"), DialogProvider::Icon::Warning);
}

bool QtDialogProvider::confirm(QWidget* parent, const QString& text, const QString& caption,
                               Icon icon) {
    takeDownSplashScreens();
    QMessageBox box(messageIcon(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    leaveRoomForTitle(box);
    return box.exec() == QMessageBox::Ok;
}

void QtDialogProvider::notify(QWidget* parent, const QString& text, const QString& caption,
                              Icon icon) {
    takeDownSplashScreens();
    QMessageBox box(messageIcon(icon), caption, text, QMessageBox::Ok, parent);
    leaveRoomForTitle(box);
    box.exec();
}

bool QtDialogProvider::notifyWithAction(QWidget* parent, const QString& text,
                                        const QString& caption, Icon icon, const QString& action) {
    takeDownSplashScreens();
    QMessageBox box(messageIcon(icon), caption, text, QMessageBox::Ok, parent);
    leaveRoomForTitle(box);
    // The action button is added after OK, and OK stays the default, so pressing Enter does not
    // choose the action.
    QPushButton* actionButton = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // True only when the action button is the one that closed the box.
    return box.clickedButton() == actionButton;
}

void QtDialogProvider::showMappingSummary(QWidget* parent, const MappingSummary& summary,
                                          const QString& caption, Icon icon) {
    takeDownSplashScreens();
    MappingSummaryDialog dialog(parent, summary, caption, icon, *this);
    dialog.exec();
}

std::optional<std::vector<bool>> QtDialogProvider::choosePhotosToTag(
    QWidget* parent, const std::vector<PhotoMappingResult>& plan, const QString& caption) {
    takeDownSplashScreens();
    MappingPreviewDialog dialog(parent, plan, caption);
    // A cancelled preview gives nothing rather than a list of false flags.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.checks();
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
    // Qt's own overwrite question is turned off; callers use confirmReplace on the file they
    // really write.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(initialName);
    return runFileDialog(dialog, filter);
}

bool QtDialogProvider::openDocument(const QString& path) {
    // The desktop's launcher says nothing when no program takes the type: ask the desktop first.
    return desktopOpens(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace corvane::app
