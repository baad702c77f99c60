/*
 * Builds the main window's widgets and lays them out: a banner over a left block, which holds two
 * fixed-height control rows above a splitter with the journey tree and the log grid, and a right
 * block with the photo view, the mapping buttons and the thumbnail browser. The helpers in the
 * anonymous namespace create icon buttons, picture labels and pick lists and give each one an
 * object name, which the rest of the application and the tests find it by. The constructor builds
 * every block, then creates the background jobs, then calls the wire functions, which use both.
 * The destructor waits for the jobs and deletes them before it detaches and deletes the grid's
 * model.
 */
#include "main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "background_job.h"
#include "camera_offset_bar.h"
#include "journey_tree_item.h"
#include "log_table_model.h"
#include "photo_row_delegate.h"
#include "photo_view.h"
#include "progress_panel.h"
#include "thumbnail_browser.h"

namespace corvane::app {

namespace {

// The window's default and least client size; the two blocks fill its width exactly, 690 + 322 =
// 1012.
constexpr int kClientWidth = 1012;
constexpr int kClientHeight = 716;
constexpr int kLeftBlockWidth = 690;
constexpr int kRightBlockWidth = 322;
// The fixed height of the device row and the filter row.
constexpr int kRowHeight = 70;
// The least starting width of the tree; buildLogArea widens it when a journey's label needs more.
constexpr int kTreeWidth = 260;
// The rows fitColumnsToContent measures, from the first on screen.
constexpr int kMeasuredRows = 1000;

// Loads an SVG from the resources by its base name, e.g. "download" gives ":/icons/download.svg".
QIcon picture(const char* name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

// Returns the same pointer with its type kept, so a widget can be created, named and assigned in
// one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const char* icon, const QString& hint,
                           int size) {
    auto* button = named(new QToolButton(parent), name);
    button->setIcon(picture(icon));
    // The icon is 12 pixels smaller than the button: a 60-pixel button shows a 48-pixel icon, with
    // 6 pixels of margin on each side.
    button->setIconSize(QSize(size - 12, size - 12));
    button->setFixedSize(size, size);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QLabel* pictureLabel(QWidget* parent, const char* name, const char* icon, const QString& hint) {
    auto* label = named(new QLabel(parent), name);
    // The icon is rendered once, as a 28 by 28 pixmap.
    label->setPixmap(picture(icon).pixmap(28, 28));
    label->setToolTip(hint);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QComboBox* pickList(QWidget* parent, const char* name, const QStringList& items,
                    const QString& hint) {
    auto* list = named(new QComboBox(parent), name);
    list->addItems(items);
    list->setToolTip(hint);
    // Only the listed items can be chosen; nothing can be typed.
    list->setEditable(false);
    return list;
}

// The values from "from" to "to", both included, in either direction; the sign of step picks the
// end test. E.g. numbers(0, 200, 10) gives the 21 values 0, 10, …, 200.
QStringList numbers(int from, int to, int step) {
    QStringList items;
    for (int value = from; step > 0 ? value <= to : value >= to; value += step) {
        items << QString::number(value);
    }
    return items;
}

// A picture above the list it labels.
QWidget* stacked(QWidget* parent, QWidget* top, QWidget* bottom) {
    // The picture is centred over the list, and the list takes the box's full width.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(top, 0, Qt::AlignHCenter);
    layout->addWidget(bottom);
    return box;
}

}  // namespace

// The gpsbabel listing is built from the program named in the data module's environment.
TFrmMain::TFrmMain(TdmKestor& dataModule, TFrmParameters& parameters, DialogProvider& dialogs)
    : dm_(dataModule),
      parameters_(parameters),
      dialogs_(dialogs),
      gpsbabelListing_(dataModule.environment().gpsbabelProgram) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QLatin1String(kInitialCaption));
    setWindowIcon(picture("app"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Image1 = named(new QLabel(central), "Image1");
    // The banner's height is fixed, so only the blocks below it grow with the window.
    Image1->setFixedHeight(74);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(picture("banner").pixmap(kClientWidth, 74));
    // A wider window carries on the banner's last colour and its underline.
    Image1->setStyleSheet(
        QStringLiteral("QLabel { background: #D6EEE9; border-bottom: 2px solid #13A08B; }"));
    layout->addWidget(Image1);

    // The layout's own sizes are the window's default and least size; a larger window gives the
    // grid, the tree and the photo panel the room, in the proportions of the two blocks.
    auto* blocks = new QHBoxLayout;
    blocks->setSpacing(0);
    auto* left = new QWidget(central);
    left->setMinimumWidth(kLeftBlockWidth);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(buildDeviceRow());
    leftLayout->addWidget(buildFilterRow());
    leftLayout->addWidget(buildLogArea(), 1);
    // The stretch factors are the blocks' widths, so extra width is shared 690 : 322, as at the
    // default size.
    blocks->addWidget(left, kLeftBlockWidth);
    blocks->addWidget(buildPhotoBlock(), kRightBlockWidth);
    // The blocks take every extra pixel of height; the banner and the status bar keep theirs.
    layout->addLayout(blocks, 1);
    setCentralWidget(central);

    statusBar()->setFixedHeight(19);
    progressPanel_ = new ProgressPanel(statusBar());
    statusBar()->addWidget(progressPanel_);
    // The least size and the starting size are the same, so the layout never has to squeeze below
    // the sizes it was built for.
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);

    downloadJob_ = new BackgroundJob(this, tr("Downloading the logger's memory..."),
                                     QStringLiteral(":/icons/download.svg"));
    eraseJob_ = new BackgroundJob(this, tr("Erasing the logger's memory..."),
                                  QStringLiteral(":/icons/erase.svg"));
    mappingJob_ = new BackgroundJob(this, QStringLiteral("Mapping Photograph..."),
                                    QStringLiteral(":/icons/progress_mapping.svg"));
    kmzJob_ = new BackgroundJob(this, QStringLiteral("Converting to KMZ..."),
                                QStringLiteral(":/icons/progress_kmz.svg"));
    for (BackgroundJob* job : {downloadJob_, eraseJob_, mappingJob_, kmzJob_}) {
        job->setParent(this);
    }
    // The view job reports its progress through the status bar's progress panel and is built with
    // its own constructor, unlike the four jobs above.
    viewJob_ = new BackgroundJob(progressPanel_, this);
    // Wiring comes last, because the handlers refer to the controls and the jobs created above.
    wireControls();
    wirePhotoPanel();
    wirePhotoMatching();
    wireTrackWindow();
}

TFrmMain::~TFrmMain() {
    // Every running job is waited for before any job object is deleted.
    waitForJobs();
    // Ending these jobs waits for their workers, which use the log the grid's model listens to.
    delete mappingJob_;
    delete kmzJob_;
    delete viewJob_;
    // The model listens to the data module's store; it must not outlive this window.
    DBGrid1->setModel(nullptr);
    delete model_;
}

QWidget* TFrmMain::buildDeviceRow() {
    // The row is kept both in sPanel3, for code that finds it by name, and in a local for
    // building.
    auto* row = sPanel3 = named(new QWidget(this), "sPanel3");
    row->setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    sCheckBox1 = named(new QCheckBox(row), "sCheckBox1");
    sCheckBox1->setToolTip(QStringLiteral("Enable Manual download"));
    Image2 = pictureLabel(row, "Image2", "port", QString());
    // The port list starts empty and disabled.
    CBoxComport = pickList(row, "CBoxComport", {}, QStringLiteral("Select Comport"));
    CBoxComport->setEnabled(false);
    CBoxComport->setMinimumWidth(96);
    // The check box and the port picture sit side by side above the port list.
    auto* portTop = new QWidget(row);
    auto* portTopLayout = new QHBoxLayout(portTop);
    portTopLayout->setContentsMargins(0, 0, 0, 0);
    portTopLayout->addWidget(sCheckBox1);
    portTopLayout->addWidget(Image2);
    layout->addWidget(stacked(row, portTop, CBoxComport));

    ButtonDownload =
        pictureButton(row, "ButtonDownload", "download", QStringLiteral("Download"), 60);
    ButtonErase = pictureButton(row, "ButtonErase", "erase", QStringLiteral("Delete Log"), 60);
    ButtonOpenFile =
        pictureButton(row, "ButtonOpenFile", "open_file", QStringLiteral("Open file"), 60);
    ButtonSaveFile =
        pictureButton(row, "ButtonSaveFile", "save_file", QStringLiteral("Save file"), 60);
    for (QToolButton* button : {ButtonDownload, ButtonErase, ButtonOpenFile, ButtonSaveFile}) {
        layout->addWidget(button);
    }

    Image3 = pictureLabel(row, "Image3", "time_zone", QStringLiteral("Time Zone"));
    ComboBoxTimeZone =
        pickList(row, "ComboBoxTimeZone", numbers(12, -12, -1), QStringLiteral("Time Zone"));
    ComboBoxTimeZone->setCurrentText(QStringLiteral("0"));
    layout->addWidget(stacked(row, Image3, ComboBoxTimeZone));

    Image6 = pictureLabel(row, "Image6", "record_interval", QStringLiteral("Record Interval"));
    ComboBoxInterval = pickList(
        row, "ComboBoxInterval",
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
         QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30"),
         QStringLiteral("40"), QStringLiteral("50")},
        QStringLiteral("Record Interval"));
    layout->addWidget(stacked(row, Image6, ComboBoxInterval));

    ButtonKMZ = pictureButton(row, "ButtonKMZ", "kmz", QStringLiteral("Convert to KMZ"), 60);
    layout->addWidget(ButtonKMZ);
    layout->addStretch();
    return row;
}

QWidget* TFrmMain::buildFilterRow() {
    auto* row = sPanel4 = named(new QWidget(this), "sPanel4");
    row->setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    Image5 = pictureLabel(row, "Image5", "calendar", QString());
    layout->addWidget(Image5);
    DatePickerStart = named(new QDateEdit(row), "DatePickerStart");
    DatePickerEnd = named(new QDateEdit(row), "DatePickerEnd");
    // The time pickers start at 00:00:00 and 23:59:59, so a range of dates covers its first and
    // last days in full.
    TimePickerStart = named(new QTimeEdit(QTime(0, 0, 0), row), "TimePickerStart");
    TimePickerEnd = named(new QTimeEdit(QTime(23, 59, 59), row), "TimePickerEnd");
    for (QDateEdit* picker : {DatePickerStart, DatePickerEnd}) {
        picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        picker->setCalendarPopup(true);
    }
    for (QTimeEdit* picker : {TimePickerStart, TimePickerEnd}) {
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    auto* dates = new QGridLayout;
    dates->setVerticalSpacing(2);
    // Row 0 holds the lower bound (">=") and row 1 the upper bound ("<="), each a date beside a
    // time.
    dates->addWidget(new QLabel(QStringLiteral(">="), row), 0, 0);
    dates->addWidget(DatePickerStart, 0, 1);
    dates->addWidget(TimePickerStart, 0, 2);
    dates->addWidget(new QLabel(QStringLiteral("<="), row), 1, 0);
    dates->addWidget(DatePickerEnd, 1, 1);
    dates->addWidget(TimePickerEnd, 1, 2);
    layout->addLayout(dates);

    Image4 = pictureLabel(row, "Image4", "speed", QString());
    layout->addWidget(Image4);
    // The lower speed list runs 0 to 200 and the upper one 200 down to 0, both in steps of 10, so
    // each list's first item is the widest bound.
    ComboBoxSpeedLower = pickList(row, "ComboBoxSpeedLower", numbers(0, 200, 10), QString());
    ComboBoxSpeedOver = pickList(row, "ComboBoxSpeedOver", numbers(200, 0, -10), QString());
    auto* speeds = new QGridLayout;
    speeds->setVerticalSpacing(2);
    speeds->addWidget(new QLabel(QStringLiteral(">="), row), 0, 0);
    speeds->addWidget(ComboBoxSpeedLower, 0, 1);
    speeds->addWidget(new QLabel(QStringLiteral("<="), row), 1, 0);
    speeds->addWidget(ComboBoxSpeedOver, 1, 1);
    layout->addLayout(speeds);

    ButtonFiltering =
        pictureButton(row, "ButtonFiltering", "filter_off", QStringLiteral("Filtering"), 60);
    ButtonLandmark = pictureButton(row, "ButtonLandmark", "poi", QStringLiteral("POI"), 60);
    layout->addWidget(ButtonFiltering);
    layout->addWidget(ButtonLandmark);
    ButtonTrack = pictureButton(row, "ButtonTrack", "track", QStringLiteral("Track"), 60);
    layout->addWidget(ButtonTrack);
    layout->addStretch();
    return row;
}

QWidget* TFrmMain::buildLogArea() {
    Splitter1 = named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    TreeView1 = named(new QTreeWidget(Splitter1), "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setIndentation(35);
    // The tree's icons are drawn at the side JourneyTreeItem gives its pictures.
    TreeView1->setIconSize(QSize(JourneyTreeItem::kPictureSide, JourneyTreeItem::kPictureSide));
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A label is never cut short: the column is as wide as the widest one, scrolled if need be
    // (fitTreeColumn).
    TreeView1->header()->setSectionResizeMode(QHeaderView::Fixed);
    TreeView1->header()->setStretchLastSection(false);

    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    DBGrid1 = named(new QTableView(right), "DBGrid1");
    // The model reads the data module's CDSKestor store.
    model_ = new LogTableModel(dm_.CDSKestor);
    DBGrid1->setModel(model_);
    // The delegate is a child of the grid and is deleted with it.
    DBGrid1->setItemDelegate(new PhotoRowDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setShowGrid(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows have one height, so the view need not measure a million of them.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is 20 pixels high.
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    for (int column = 0; column < model_->columnCount(); ++column) {
        // Hidden columns and fixed widths come from the model's static column rules, as in the
        // first window.
        DBGrid1->setColumnHidden(column, LogTableModel::columnHidden(column));
        if (const int width = LogTableModel::defaultColumnWidth(column); width > 0) {
            DBGrid1->setColumnWidth(column, width);
        }
    }
    // Fitting runs after the fixed widths are set; it changes only the columns whose default width
    // is 0.
    fitColumnsToContent();
    // The time column is as wide as a full time in the font in use, which may need more than its
    // usual 120 pixels.
    const int timeWidth =
        DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) + 16;
    const int timeColumn = LogTableModel::columnOf(Field::GpsDateTime);
    // The larger of the current width and the measured time width is kept, so a width that is
    // already wider is not narrowed.
    DBGrid1->setColumnWidth(timeColumn, std::max(DBGrid1->columnWidth(timeColumn), timeWidth));
    // The window's eventFilter sees the grid's events.
    DBGrid1->installEventFilter(this);
    rightLayout->addWidget(DBGrid1, 1);
    rightLayout->addWidget(buildStatisticsPanel());

    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(right);
    // The tree starts wide enough for a journey's label ("001.2008/03/15 10:00:00") at its level.
    const int journeyLabel =
        2 * TreeView1->indentation() + TreeView1->iconSize().width() +
        TreeView1->fontMetrics().horizontalAdvance(QStringLiteral("000.0000/00/00 00:00:00")) + 40;
    const int treeWidth = std::max(kTreeWidth, journeyLabel);
    // The grid side gets the rest of the left block, e.g. a tree of 260 leaves 690 − 260 = 430 for
    // the grid.
    Splitter1->setSizes({treeWidth, kLeftBlockWidth - treeWidth});
    // A wider window widens the tree too, by half as much as the grid.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 2);
    return Splitter1;
}

void TFrmMain::fitColumnsToContent() {
    // The rows on screen and a bounded number after them are measured, so a large log costs no
    // more than a small one; and measured with the font's advances, the delegate's margins taken
    // from one cell, since measuring each cell through the style would keep the UI thread busy
    // for tens of milliseconds.
    const QFontMetrics metrics = DBGrid1->fontMetrics();
    const int rows = model_->rowCount();
    // rowAt(0) is −1 when no row is at the top of the view, e.g. an empty log; measuring then
    // starts at row 0.
    const int first = std::max(0, DBGrid1->rowAt(0));
    // At most kMeasuredRows rows are measured, e.g. first 5000 in a log of 5400 rows gives end
    // 5400, and first 0 in a million rows gives end 1000.
    const int end = std::min(rows, first + kMeasuredRows);
    const auto advance = [this, &metrics](int row, int column) {
        return metrics.horizontalAdvance(model_->index(row, column).data().toString());
    };
    for (int column = 0; column < model_->columnCount(); ++column) {
        // Hidden columns and columns with a fixed default width keep their widths.
        if (LogTableModel::columnHidden(column) || LogTableModel::defaultColumnWidth(column) != 0) {
            continue;
        }
        int content = 0;
        // When there are no rows to measure, content stays 0 and the header's hint alone sets the
        // width.
        if (first < end) {
            // The margins are the cell's size hint minus its text advance, measured once on the
            // first row and used for every row of the column.
            const int margins = DBGrid1->sizeHintForIndex(model_->index(first, column)).width() -
                                advance(first, column);
            int widest = 0;
            for (int row = first; row < end; ++row) {
                widest = std::max(widest, advance(row, column));
            }
            // One extra pixel for the grid line when it is drawn.
            content = widest + margins + (DBGrid1->showGrid() ? 1 : 0);
        }
        // A column is never narrower than its title needs.
        DBGrid1->setColumnWidth(
            column, std::max(content, DBGrid1->horizontalHeader()->sectionSizeHint(column)));
    }
}

QWidget* TFrmMain::buildStatisticsPanel() {
    auto* panel = named(new QWidget(this), "sPanel8");
    // The panel's height is fixed, so the grid above it takes the extra height.
    panel->setFixedHeight(76);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(1);
    // Each value label starts as "0", right-aligned, and carries its object name.
    const auto value = [panel](const char* name) {
        auto* label = named(new QLabel(QStringLiteral("0"), panel), name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    slblTotalDistance = value("slblTotalDistance");
    slblTotalTime = value("slblTotalTime");
    slblTotalMoveTime = value("slblTotalMoveTime");
    slblMaxHeight = value("slblMaxHeight");
    slblMinHeight = value("slblMinHeight");
    slblMaxSpeed = value("slblMaxSpeed");
    slblAvgSpeed = value("slblAvgSpeed");
    // The captions and values are laid out in two pairs of grid columns: the left three in columns
    // 0 and 1, the right four in columns 2 and 3, each pair starting at row 0.
    const std::pair<const char*, QLabel*> leftColumn[] = {{"Total Distance:", slblTotalDistance},
                                                          {"Total Time:", slblTotalTime},
                                                          {"Total Moved Time:", slblTotalMoveTime}};
    const std::pair<const char*, QLabel*> rightColumn[] = {{"Max Height:", slblMaxHeight},
                                                           {"Min Height:", slblMinHeight},
                                                           {"Max Speed:", slblMaxSpeed},
                                                           {"Avg. Spd.:", slblAvgSpeed}};
    int row = 0;
    for (const auto& [caption, label] : leftColumn) {
        grid->addWidget(new QLabel(QLatin1String(caption), panel), row, 0);
        grid->addWidget(label, row++, 1);
    }
    row = 0;
    for (const auto& [caption, label] : rightColumn) {
        grid->addWidget(new QLabel(QLatin1String(caption), panel), row, 2);
        grid->addWidget(label, row++, 3);
    }
    // Extra width goes to the value columns, so the captions stay at their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return panel;
}

QWidget* TFrmMain::buildPhotoBlock() {
    auto* block = new QWidget(this);
    // The block is never narrower than its share of the default width.
    block->setMinimumWidth(kRightBlockWidth);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(0);

    ImageEnView1 = named(new PhotoView(block), "ImageEnView1");
    layout->addWidget(ImageEnView1);

    auto* panel = named(new QWidget(block), "sPanel5");
    // The mapping panel's height is fixed; the photo view and the thumbnail browser share what is
    // left.
    panel->setFixedHeight(130);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->setSpacing(1);
    LabelPhotoDatetime =
        named(new QLabel(QStringLiteral("PhotoDatetime"), panel), "LabelPhotoDatetime");
    LabelLongitude = named(new QLabel(QStringLiteral("Longitude"), panel), "LabelLongitude");
    LabelLatitude = named(new QLabel(QStringLiteral("Latitude"), panel), "LabelLatitude");
    for (QLabel* label : {LabelPhotoDatetime, LabelLongitude, LabelLatitude}) {
        panelLayout->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    ButtonDeleteSingleMapping =
        pictureButton(panel, "ButtonDeleteSingleMapping", "delete_single_mapping",
                      QStringLiteral("Delete single mapping"), 48);
    ButtonDeleteAllMapping = pictureButton(panel, "ButtonDeleteAllMapping", "delete_all_mapping",
                                           QStringLiteral("Delete all mapping"), 48);
    ButtonManualPhotoMapping = pictureButton(panel, "ButtonManualPhotoMapping", "manual_mapping",
                                             QStringLiteral("Photograph Manual-mapping"), 48);
    ButtonSinglePhotoMapping =
        pictureButton(panel, "ButtonSinglePhotoMapping", "single_auto_mapping",
                      QStringLiteral("Single Photograph Autoa-mpping"), 48);
    ButtonPhotoMapping = pictureButton(panel, "ButtonPhotoMapping", "auto_mapping",
                                       QStringLiteral("Photographs Auto-mapping"), 48);
    ButtonOpenPhoto = pictureButton(panel, "ButtonOpenPhoto", "open_photo_folder",
                                    QStringLiteral("Open photograph  folder"), 48);
    for (QToolButton* button :
         {ButtonDeleteSingleMapping, ButtonDeleteAllMapping, ButtonManualPhotoMapping,
          ButtonSinglePhotoMapping, ButtonPhotoMapping, ButtonOpenPhoto}) {
        buttons->addWidget(button);
    }
    panelLayout->addLayout(buttons);
    PhotoMatchingBar = new CameraOffsetBar(panel);
    panelLayout->addWidget(PhotoMatchingBar);
    layout->addWidget(panel);

    ImageEnMView1 = named(new ThumbnailBrowser(block), "ImageEnMView1");
    // The thumbnail browser alone has a stretch factor, so it takes the block's extra height.
    layout->addWidget(ImageEnMView1, 1);
    return block;
}

}  // namespace corvane::app
