#pragma once

#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

#include "geotag/mapping_result.h"

class QWidget;

namespace corvane::app {

struct MappingSummary;

// Every question, notice and file dialog of the windows goes through this seam, so tests can
// answer them; the application uses QtDialogProvider, which shows the real Qt dialogs.
class DialogProvider {
public:
    enum class Icon { None, Information, Warning, Error };

    struct FileChoice {
        QString path;
        // 1-based position of the chosen filter in the filter list.
        int filterIndex = 1;
    };

    virtual ~DialogProvider() = default;

    // A question with OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& text, const QString& caption,
                         Icon icon) = 0;
    // A notice with a single OK button.
    virtual void notify(QWidget* parent, const QString& text, const QString& caption,
                        Icon icon) = 0;
    // A notice with OK and a second button labelled action; true when the user chose the action.
    virtual bool notifyWithAction(QWidget* parent, const QString& text, const QString& caption,
                                  Icon icon, const QString& action) = 0;
    // What a photo mapping run did, photo by photo, in a table the user can copy or save.
    virtual void showMappingSummary(QWidget* parent, const MappingSummary& summary,
                                    const QString& caption, Icon icon) = 0;
    // The preview of a mapping run: the photos of its plan, of which the user checks those whose
    // tags are to be written. One flag per photo of the plan; nothing when the user cancels.
    virtual std::optional<std::vector<bool>> choosePhotosToTag(
        QWidget* parent, const std::vector<PhotoMappingResult>& plan, const QString& caption) = 0;
    // filter: "description|pattern|description|pattern...". Nothing when the user cancels.
    virtual std::optional<FileChoice> openFile(QWidget* parent, const QString& title,
                                               const QString& filter) = 0;
    // Never asks about overwriting: the caller asks about the file it will really write.
    virtual std::optional<FileChoice> saveFile(QWidget* parent, const QString& filter,
                                               const QString& initialName) = 0;
    // Opens a file (or a folder, in the file manager) with the desktop's handler for its type,
    // as a double click in the file manager would; the path never passes through a shell. False
    // when the desktop names no program for the type, and then nothing is started.
    virtual bool openDocument(const QString& path) = 0;
};

class QtDialogProvider : public DialogProvider {
public:
    bool confirm(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    void notify(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    bool notifyWithAction(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                          const QString& action) override;
    void showMappingSummary(QWidget* parent, const MappingSummary& summary, const QString& caption,
                            Icon icon) override;
    std::optional<std::vector<bool>> choosePhotosToTag(QWidget* parent,
                                                       const std::vector<PhotoMappingResult>& plan,
                                                       const QString& caption) override;
    std::optional<FileChoice> openFile(QWidget* parent, const QString& title,
                                       const QString& filter) override;
    std::optional<FileChoice> saveFile(QWidget* parent, const QString& filter,
                                       const QString& initialName) override;
    bool openDocument(const QString& path) override;
};

// The standard picture of a message box with icon; null for Icon::None.
QPixmap messagePicture(DialogProvider::Icon icon);

// "nav|*.nav|csv|*.csv" as Qt's name filters: "nav (*.nav)", "csv (*.csv)".
QStringList qtNameFilters(const QString& filter);

// Before a save replaces an existing file: asks "Confirm Save As" about target, the file that
// will really be written. True when target does not exist or the user agrees.
bool confirmReplace(DialogProvider& dialogs, QWidget* parent, const QString& target);

}  // namespace corvane::app
