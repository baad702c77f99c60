/*
 * Connects the main window's widgets to their handlers and runs each button handler inside
 * guarded(), which turns a thrown std::exception into an error box. Device download and erase run
 * on background jobs, and their finish callbacks report back on the window; filtering changes the
 * view through changeView. The grid selection and the store's cursor follow each other in both
 * directions, and followingStore_ keeps each side from echoing the other. The file also handles
 * first-show setup, activation from another instance, the Enter and Ctrl+Delete keys, and closing,
 * which cancels the five jobs and waits for them.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "background_job.h"
#include "camera_offset_bar.h"
#include "device_link.h"
#include "dialog_provider.h"
#include "error_text.h"
#include "log_table_model.h"
#include "main_window.h"
#include "parameters_dialog.h"
#include "settings_store.h"

namespace corvane::app {

namespace {

// Splits the value into civil fields and rebuilds them with Qt's default time spec, so the fields
// show as they are, with no zone conversion.
QDateTime toQDateTime(DateTime value) {
    const CivilTime civil = value.civil();
    return QDateTime(QDate(civil.year, civil.month, civil.day),
                     QTime(civil.hour, civil.minute, civil.second));
}

// Takes the day from the date picker and the hour, minute and second from the time picker.
DateTime fromPickers(const QDateEdit* date, const QTimeEdit* time) {
    const QDate day = date->date();
    const QTime clock = time->time();
    return DateTime::fromCivil(
        {day.year(), day.month(), day.day(), clock.hour(), clock.minute(), clock.second()});
}

// Reads the shown text as an integer. Text that is not a whole number, including an empty list,
// gives 0: "15" gives 15 and "abc" gives 0.
int listNumber(const QComboBox* list) {
    bool ok = false;
    const int value = list->currentText().toInt(&ok);
    return ok ? value : 0;
}

void selectNumber(QComboBox* list, int value) {
    // If the number is not among the items, findText returns -1 and the list is left with no
    // current item.
    list->setCurrentIndex(list->findText(QString::number(value)));
}

}  // namespace

// Only std::exception and its subclasses are caught; anything else still leaves the handler.
void TFrmMain::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        showError(QString::fromStdString(error.what()));
    }
}

void TFrmMain::showError(const QString& message) {
    // Uses a fixed caption while the app title is still empty.
    dialogs_.notify(this, errorBoxText(message),
                    dm_.AppTitle.isEmpty() ? QStringLiteral("Corvane") : dm_.AppTitle,
                    DialogProvider::Icon::Error);
}

void TFrmMain::wireControls() {
    // Each button handler is wrapped in guarded, so an exception from it ends in an error box
    // rather than leaving the Qt slot.
    connect(sCheckBox1, &QCheckBox::clicked, this,
            [this] { guarded([this] { sCheckBox1Click(); }); });
    connect(ButtonDownload, &QToolButton::clicked, this,
            [this] { guarded([this] { ButtonDownloadClick(); }); });
    connect(ButtonErase, &QToolButton::clicked, this,
            [this] { guarded([this] { ButtonEraseClick(); }); });
    connect(ButtonOpenFile, &QToolButton::clicked, this,
            [this] { guarded([this] { ButtonOpenFileClick(); }); });
    connect(ButtonSaveFile, &QToolButton::clicked, this,
            [this] { guarded([this] { ButtonSaveFileClick(); }); });
    connect(ButtonFiltering, &QToolButton::clicked, this,
            [this] { guarded([this] { ButtonFilteringClick(); }); });
    connect(ButtonLandmark, &QToolButton::clicked, this,
            [this] { guarded([this] { ButtonLandmarkClick(); }); });
    // node and previous are copied into the inner lambda as the current and former items that Qt
    // reports.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem* previous) {
                guarded([this, node, previous] { TreeView1Change(node, previous); });
            });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this] { guarded([this] { TreeView1Click(); }); });
    // This is the store-to-grid direction: a cursor move in the model selects the matching grid
    // row.
    connect(model_, &LogTableModel::cursorRowChanged, this, &TFrmMain::followStoreCursor);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The user moved the grid: the store's cursor goes along, as a bound grid's does.
                if (!followingStore_ && current.isValid() &&
                    static_cast<std::size_t>(current.row()) < dm_.CDSKestor.recordCount()) {
                    // The flag is set before moveTo, so the cursorRowChanged that the move may
                    // emit is ignored by followStoreCursor. The row was first checked to be below
                    // recordCount.
                    followingStore_ = true;
                    dm_.CDSKestor.moveTo(static_cast<std::size_t>(current.row()));
                    followingStore_ = false;
                }
            });
}

// Selects and scrolls to the store's row. The flag keeps the grid's resulting currentRowChanged
// from moving the store back.
void TFrmMain::followStoreCursor(int row) {
    if (followingStore_) {
        return;
    }
    followingStore_ = true;
    DBGrid1->selectRow(row);
    DBGrid1->scrollTo(model_->index(row, 0));
    followingStore_ = false;
}

// The base handler runs first. FormShow runs only on the first show, because shown_ stays true
// through later hides and shows.
void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        guarded([this] { FormShow(); });
    }
}

// Starts the gpsbabel listing and sets both date pickers to today. The journey tree is built and
// the columns are fitted only when an open log already has records.
void TFrmMain::FormShow() {
    gpsbabelListing_.start();
    const QDate today = QDate::currentDate();
    DatePickerStart->setDate(today);
    DatePickerEnd->setDate(today);
    if (dm_.CDSKestor.isOpen() && dm_.CDSKestor.recordCount() > 0) {
        dm_.CreateDBTree();
        showJourneyTree();
        fitColumnsToContent();
    }
    setFilterButtonLit(false);
    // The lists and the parameters dialog mirror the stored settings. A stored number missing from
    // a list leaves that list with no selection.
    selectNumber(ComboBoxTimeZone, dm_.TimeZoneDifferent);
    // The interval list shows the interval that the exports will use.
    selectNumber(ComboBoxInterval, dm_.RecordInterval);
    parameters_.selectDaylightSaving(dm_.DayLightSavingTime);
    parameters_.selectUnit(dm_.MesureUnit);
    PhotoMatchingBar->showSettings(dm_.CameraClockOffset, dm_.PhotoMaxGap, dm_.PhotoInterpolation);
    LabelPhotoDatetime->clear();
    LabelLongitude->clear();
    LabelLatitude->clear();
    setWindowTitle(dm_.AppTitle + QLatin1Char(' ') + QStringLiteral(CORVANE_VERSION));
    // Fills the port list from the system on the first show.
    GetDownloadComport();
}

void TFrmMain::ShowParameters() {
    // Each statistic line goes to the label at the same position, so the returned lines must come
    // in the label order below and number at most seven.
    const auto lines = dm_.ShowParameters();
    QLabel* const labels[] = {slblTotalDistance, slblMaxHeight,     slblMaxSpeed, slblMinHeight,
                              slblTotalTime,     slblTotalMoveTime, slblAvgSpeed};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        labels[i]->setText(QString::fromStdString(lines[i].value));
    }
    // The pickers then show the current range, and the next filter starts from what is displayed.
    const QDateTime start = toQDateTime(dm_.FRangeStart);
    const QDateTime end = toQDateTime(dm_.FRangeEnd);
    DatePickerStart->setDate(start.date());
    TimePickerStart->setTime(start.time());
    DatePickerEnd->setDate(end.date());
    TimePickerEnd->setTime(end.time());
}

void TFrmMain::setFilterButtonLit(bool lit) {
    // Both icons come from the application's Qt resources.
    ButtonFiltering->setIcon(QIcon(lit ? QStringLiteral(":/icons/filter_on.svg")
                                       : QStringLiteral(":/icons/filter_off.svg")));
}

// ---- Filters and files
// ---------------------------------------------------------------------------

void TFrmMain::ButtonFilteringClick() {
    // Nothing happens while a view job is running or when the data module does not allow a window
    // filter.
    if (viewJob_->isRunning() || !dm_.windowFilterAllowed()) {
        return;
    }
    const DateTime start = fromPickers(DatePickerStart, TimePickerStart);
    const DateTime end = fromPickers(DatePickerEnd, TimePickerEnd);
    // The speed lists give 0 when their text is not a number. The callback handed to changeView
    // lights the filter button and refreshes the statistics and the pickers.
    changeView(
        dm_.windowState(start, end, listNumber(ComboBoxSpeedLower), listNumber(ComboBoxSpeedOver)),
        [this] {
            setFilterButtonLit(true);
            ShowParameters();
        });
}

void TFrmMain::ButtonSaveFileClick() {
    // Saving needs an open log with at least one record and no view job in progress.
    if (viewJob_->isRunning() || !dm_.CDSKestor.isOpen() || dm_.CDSKestor.recordCount() == 0) {
        return;
    }
    const auto choice =
        dialogs_.saveFile(this, TdmKestor::ExportFilter(), QStringLiteral("gpsdata"));
    if (!choice) {
        return;
    }
    // Ask about the file that will really be written, extension and all.
    const std::filesystem::path target =
        TdmKestor::ExportFileName(choice->filterIndex, choice->path);
    // An empty target from ExportFileName stops the save, just as declining the replace question
    // does.
    if (target.empty() ||
        !confirmReplace(dialogs_, this, QString::fromStdString(target.string()))) {
        return;
    }
    // The exports thin by the interval the list shows; keep it for the next start too.
    try {
        // A settings failure is shown, but the export still goes ahead.
        dm_.SaveExportSettings(dm_.TimeZoneDifferent, listNumber(ComboBoxInterval));
    } catch (const SettingsError& error) {
        showError(QString::fromStdString(error.what()));
    }
    // ExportToFile gets the filter index and the path the user chose, not target.
    dm_.ExportToFile(choice->filterIndex, choice->path);
}

// ---- Device
// --------------------------------------------------------------------------------------

void TFrmMain::sCheckBox1Click() {
    // The port list can be used only while the manual choice is checked.
    CBoxComport->setEnabled(sCheckBox1->isChecked());
}

// Refills the list from DeviceLink::ports and selects the first entry. With no ports the list
// stays empty.
void TFrmMain::GetDownloadComport() {
    CBoxComport->clear();
    CBoxComport->addItems(DeviceLink::ports());
    if (CBoxComport->count() > 0) {
        CBoxComport->setCurrentIndex(0);
    }
    // With the manual choice on, a port the system does not list can be typed.
    CBoxComport->setEditable(true);
}

QString TFrmMain::manualPort() const {
    // Gives an empty string when the manual choice is off; typed text is trimmed of surrounding
    // spaces.
    return sCheckBox1->isChecked() ? CBoxComport->currentText().trimmed() : QString();
}

void TFrmMain::ButtonDownloadClick() {
    // The reload after a download would replace the log a view is being made from.
    if (downloadJob_->isRunning() || eraseJob_->isRunning() || viewJob_->isRunning()) {
        return;
    }
    // Esc or the close box cancel the download.
    if (parameters_.exec() != QDialog::Accepted) {
        return;
    }
    // The port, offset, unit and folder are read on the GUI thread and captured by value, so the
    // worker lambda reads no widget.
    const QString port = manualPort();
    const int offset = parameters_.daylightSavingOffset();
    const int unit = parameters_.unitIndex();
    const std::filesystem::path folder = dm_.environment().workingDirectory;
    // The open log stays as it is until a new one has arrived: the library replaces gps_log.nav
    // only after a complete transfer, and the log in memory is not read from that file.
    auto result = std::make_shared<DeviceLink::DownloadResult>();
    // The result is shared by the work and finish lambdas, so it outlives this function. When the
    // job itself failed, its error message replaces the one in the result. The third lambda is the
    // cancel action.
    downloadJob_->start(
        [port, offset, unit, folder, result](JobControl& control) {
            *result = DeviceLink::download(port, offset, unit, folder, control);
        },
        [this, result, offset, unit](const JobOutcome& outcome) {
            guarded([&] {
                finishDownload(result->code, outcome.failed ? outcome.errorMessage : result->error,
                               offset, unit);
            });
        },
        [] { DeviceLink::cancel(); });
}

void TFrmMain::finishDownload(int result, const QString& error, int offset, int unit) {
    // A code of 1 or less means no new log arrived. An empty error is reported as a cancelled
    // download.
    if (result <= 1) {
        // Nothing new arrived: the open log, its photo mappings and the cursor stay as they were.
        const QString reason = error.isEmpty() ? tr("the download was cancelled") : error;
        dialogs_.notify(this, tr("The download did not complete: %1").arg(reason), dm_.AppTitle,
                        DialogProvider::Icon::Warning);
        return;
    }
    try {
        // Settings are saved only after a complete download. A failure to save them is shown, but
        // the new log is still opened.
        dm_.SaveDownloadSettings(offset, unit);
    } catch (const SettingsError& failure) {
        showError(QString::fromStdString(failure.what()));
    }
    // Reloads the log from the default file name, which the download replaced.
    openLog(QLatin1String(TdmKestor::kDefaultLogName));
}

void TFrmMain::ButtonEraseClick() {
    // Unlike download, erase does not check the view job.
    if (downloadJob_->isRunning() || eraseJob_->isRunning()) {
        return;
    }
    if (!dialogs_.confirm(this, QStringLiteral("Are you sure to delete the data log in device?"),
                          QStringLiteral("Deletion confirmation"), DialogProvider::Icon::None)) {
        return;
    }
    const QString port = manualPort();
    // The worker stores DeviceLink::erase's message here for the finish callback. An empty
    // message, with no job failure, counts as success and shows nothing.
    auto error = std::make_shared<QString>();
    eraseJob_->start([port, error](JobControl&) { *error = DeviceLink::erase(port); },
                     [this, error](const JobOutcome& outcome) {
                         const QString reason = outcome.failed ? outcome.errorMessage : *error;
                         if (!reason.isEmpty()) {
                             dialogs_.notify(this, tr("The logger was not erased: %1").arg(reason),
                                             dm_.AppTitle, DialogProvider::Icon::Warning);
                         }
                     },
                     [] { DeviceLink::cancel(); });
}

// ---- Grid
// ----------------------------------------------------------------------------------------

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only Ctrl+Delete with no other modifier, pressed in the grid, is consumed. Every other event
    // goes on to the base filter.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            guarded([this] { deleteCurrentRecord(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::deleteCurrentRecord() {
    // Needs the same conditions as saving: no view job, and an open log with records.
    if (viewJob_->isRunning() || !dm_.CDSKestor.isOpen() || dm_.CDSKestor.recordCount() == 0) {
        return;
    }
    if (dialogs_.confirm(this, QStringLiteral("Delete record?"), QStringLiteral("Confirm"),
                         DialogProvider::Icon::Warning)) {
        // Deletes the store's current record, which the grid selection follows.
        dm_.CDSKestor.deleteCurrent();
    }
}

// ---- Window
// --------------------------------------------------------------------------------------

void TFrmMain::activateFromOtherInstance() {
    // A minimized window is only restored, not raised.
    if (isMinimized()) {
        showNormal();
        return;
    }
    // An open modal dialog is brought forward instead of the main window, but only if it is
    // visible and enabled.
    QWidget* target = QApplication::activeModalWidget();
    if (target == nullptr || !target->isVisible() || !target->isEnabled()) {
        target = this;
    }
    target->raise();
    target->activateWindow();
}

void TFrmMain::openFromOtherInstance(const QString& file) {
    activateFromOtherInstance();
    if (file.isEmpty()) {
        return;
    }
    // Opening is refused while a modal dialog is up or any job runs. The notice is parented to
    // that dialog when there is one.
    QWidget* busyWith = QApplication::activeModalWidget();
    if (busyWith != nullptr || anyJobRunning()) {
        dialogs_.notify(busyWith != nullptr ? busyWith : this,
                        tr("%1 was not opened: the open log is in use. Open it again when the "
                           "current task has ended.")
                            .arg(file),
                        dm_.AppTitle, DialogProvider::Icon::Warning);
        return;
    }
    // Capturing file by reference is fine here because guarded runs the lambda before returning.
    guarded([this, &file] { openLog(file); });
}

bool TFrmMain::anyJobRunning() const {
    return downloadJob_->isRunning() || eraseJob_->isRunning() || mappingJob_->isRunning() ||
           kmzJob_->isRunning() || viewJob_->isRunning();
}

void TFrmMain::waitForJobs() {
    // Each job is cancelled and then waited for, in this order; null job pointers are skipped.
    for (BackgroundJob* job : {downloadJob_, eraseJob_, mappingJob_, kmzJob_, viewJob_}) {
        if (job != nullptr) {
            job->cancel();
            job->waitForFinished();
        }
    }
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Every job has ended before the base class handles the close.
    waitForJobs();
    QMainWindow::closeEvent(event);
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter count.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // Download is the default button of the toolbar's lists and pickers only: Enter in the grid,
    // the tree or on another button never starts a download the user did not mean.
    const bool onToolbar =
        focus != nullptr && (sPanel3->isAncestorOf(focus) || sPanel4->isAncestorOf(focus));
    const auto* focusButton = qobject_cast<QAbstractButton*>(focus);
    // Enter on a list or picker inside sPanel3 or sPanel4, or on the download button itself,
    // starts a download. Other buttons there, and all widgets elsewhere, get the key as usual.
    if (enter && onToolbar && (focusButton == nullptr || focusButton == ButtonDownload)) {
        guarded([this] { ButtonDownloadClick(); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace corvane::app
