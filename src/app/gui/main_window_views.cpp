#include <QFileInfo>
#include <QHeaderView>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "background_job.h"
#include "dialog_provider.h"
#include "journey_tree_item.h"
#include "main_window.h"

namespace corvane::app {

namespace {

// Frees a log's fixes on a worker: handing hundreds of megabytes back takes a while.
void freeElsewhere(std::vector<TrackPoint> fixes) {
    if (fixes.empty()) {
        return;
    }
    auto held = std::make_shared<std::vector<TrackPoint>>(std::move(fixes));
    QThreadPool::globalInstance()->start([held] { std::vector<TrackPoint>().swap(*held); });
}

// The core's view of a job: its progress goes to the job, and Cancel stops the work.
ProgressCheck checkOf(JobControl& control) {
    return [&control](std::size_t done, std::size_t total) {
        control.setMaximum(static_cast<long long>(total));
        control.setProgress(static_cast<long long>(done));
        return !control.cancelRequested();
    };
}

}  // namespace

// ---- Views
// ---------------------------------------------------------------------------------------

void TFrmMain::changeView(const TdmKestor::FilterState& state, const std::function<void()>& shown) {
    const auto show = [this, shown](TdmKestor::PreparedView prepared) {
        dm_.showView(std::move(prepared));
        // The tree's pictures depend on the view.
        TreeView1->viewport()->update();
        shown();
    };
    if (dm_.viewWork(state) <= inlineLimits_.viewFixes) {
        show(dm_.prepareView(state).value());
        return;
    }
    auto prepared = std::make_shared<std::optional<TdmKestor::PreparedView>>();
    setViewWorkBusy(true);
    viewJob_->setText(tr("Making the view..."));
    viewJob_->start(
        [&dm = dm_, state, prepared, observer = viewWorkObserver_](JobControl& control) {
            if (observer) {
                observer();
            }
            // Reads the log only; the UI thread leaves it alone meanwhile.
            *prepared = dm.prepareView(state, checkOf(control));
        },
        [this, prepared, show](const JobOutcome& outcome) {
            setViewWorkBusy(false);
            if (outcome.failed || outcome.cancelled || !*prepared) {
                // The view stays as it was; so does the tree.
                followShownNode();
                if (outcome.failed) {
                    showError(outcome.errorMessage);
                }
                return;
            }
            show(std::move(**prepared));
        });
}

void TFrmMain::setViewWorkBusy(bool busy) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             TreeView1, sPanel4, ButtonDownload, ButtonOpenFile, ButtonSaveFile, ButtonKMZ,
             ButtonDeleteSingleMapping, ButtonDeleteAllMapping, ButtonManualPhotoMapping,
             ButtonSinglePhotoMapping, ButtonPhotoMapping}) {
        control->setEnabled(!busy);
    }
}

void TFrmMain::ButtonLandmarkClick() {
    if (viewJob_->isRunning()) {
        return;
    }
    changeView(dm_.landmarksState(), [this] { setFilterButtonLit(false); });
}

// ---- Journey tree
// --------------------------------------------------------------------------------

void TFrmMain::showJourneyTree() {
    const QSignalBlocker blocker(TreeView1);
    TreeView1->clear();
    const JourneyTree& tree = dm_.FTree;
    treeItems_.assign(tree.size(), nullptr);
    // The items are put together first and handed to the widget at once, so that it lays out
    // and measures them once.
    QList<QTreeWidgetItem*> roots;
    for (const JourneyTree::NodeId id : tree.depthFirst()) {
        auto* item = new JourneyTreeItem(dm_, id);
        if (const auto parent = tree.node(id).parent) {
            treeItems_[*parent]->addChild(item);
        } else {
            roots << item;
        }
        treeItems_[id] = item;
    }
    TreeView1->addTopLevelItems(roots);
    fitTreeColumn();
    if (dm_.FSelectedNode && *dm_.FSelectedNode < treeItems_.size()) {
        QTreeWidgetItem* selected = treeItems_[*dm_.FSelectedNode];
        TreeView1->setCurrentItem(selected);
        for (QTreeWidgetItem* item = selected; item != nullptr; item = item->parent()) {
            item->setExpanded(true);
        }
        // The build selected a journey and filtered to it: show what it holds.
        setFilterButtonLit(false);
        ShowParameters();
    }
}

void TFrmMain::fitTreeColumn() {
    // Per level, the label the font makes widest, whether its branch is open or not; the view
    // measures it as it draws it. Once per tree: measuring the open nodes at every change of the
    // branches open would cost the UI thread a text layout per node each time.
    const QFontMetrics metrics = TreeView1->fontMetrics();
    std::vector<std::pair<int, QTreeWidgetItem*>> widest;
    for (QTreeWidgetItem* item : treeItems_) {
        int level = 0;
        for (const QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) {
            ++level;
        }
        if (widest.size() <= static_cast<std::size_t>(level)) {
            widest.resize(static_cast<std::size_t>(level) + 1, {-1, nullptr});
        }
        const int advance = metrics.horizontalAdvance(item->text(0));
        if (advance > widest[static_cast<std::size_t>(level)].first) {
            widest[static_cast<std::size_t>(level)] = {advance, item};
        }
    }
    int width = 0;
    for (std::size_t level = 0; level < widest.size(); ++level) {
        if (QTreeWidgetItem* item = widest[level].second) {
            width = std::max(width, static_cast<int>(level) * TreeView1->indentation() +
                                        TreeView1->sizeHintForIndex(modelIndex(item)).width());
        }
    }
    TreeView1->header()->resizeSection(0, width);
}

QModelIndex TFrmMain::modelIndex(QTreeWidgetItem* item) const {
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr) {
        return TreeView1->model()->index(TreeView1->indexOfTopLevelItem(item), 0);
    }
    return TreeView1->model()->index(parent->indexOfChild(item), 0, modelIndex(parent));
}

void TFrmMain::followTreeSelection(QTreeWidgetItem* node, QTreeWidgetItem* previous) {
    // One branch open at a time: the node selected before folds away unless it leads to this one.
    if (previous != nullptr && node != nullptr) {
        bool ancestor = false;
        for (QTreeWidgetItem* item = node->parent(); item != nullptr; item = item->parent()) {
            ancestor = ancestor || item == previous;
        }
        if (!ancestor) {
            previous->setExpanded(false);
        }
    }
    if (node != nullptr) {
        node->setExpanded(true);
    }
}

void TFrmMain::followShownNode() {
    const std::optional<JourneyTree::NodeId> shown = dm_.FSelectedNode;
    QTreeWidgetItem* item = shown && *shown < treeItems_.size() ? treeItems_[*shown] : nullptr;
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (item == current) {
        return;
    }
    const QSignalBlocker blocker(TreeView1);
    TreeView1->setCurrentItem(item);
    followTreeSelection(item, current);
}

void TFrmMain::TreeView1Change(QTreeWidgetItem* node, QTreeWidgetItem* previous) {
    if (viewJob_->isRunning()) {
        // A view is being made: the tree goes back to the node it shows.
        followShownNode();
        return;
    }
    followTreeSelection(node, previous);
    if (node == nullptr) {
        return;
    }
    changeView(dm_.nodeState(static_cast<JourneyTreeItem*>(node)->node()), [this] {
        setFilterButtonLit(false);
        ShowParameters();
    });
}

void TFrmMain::TreeView1Click() {
    if (viewJob_->isRunning() || !dm_.clickReturnsToNode()) {
        return;
    }
    changeView(dm_.nodeState(*dm_.FSelectedNode), [this] {
        setFilterButtonLit(false);
        ShowParameters();
    });
}

// ---- Logs
// ----------------------------------------------------------------------------------------

void TFrmMain::openLog(const QString& path, const std::function<void()>& loaded, LogLoad load,
                       const TrackFormatChoice& format) {
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(dm_.resolveLogPath(path), sizeError);
    // gpsbabel's time does not follow the file's size.
    if (format.format != TrackFormat::Gpsbabel && (sizeError || size <= inlineLimits_.logBytes)) {
        // A file without a size is missing or not a file: the reader says which at once.
        try {
            showLoadedLog(dm_.showLog(dm_.prepareLog(path, format).value()));
        } catch (const std::exception& error) {
            logNotLoaded(QString::fromStdString(error.what()), load);
            return;
        }
        logLoaded(loaded);
        return;
    }
    auto prepared = std::make_shared<std::optional<TdmKestor::PreparedLog>>();
    setViewWorkBusy(true);
    viewJob_->setText(tr("Loading %1...").arg(QFileInfo(path).fileName()));
    viewJob_->start(
        [&dm = dm_, path, format, prepared, observer = viewWorkObserver_](JobControl& control) {
            if (observer) {
                observer();
            }
            std::optional<TdmKestor::PreparedLog> log =
                dm.prepareLog(path, format, checkOf(control));
            // A log nobody will see is freed here rather than on the UI thread.
            if (!control.cancelRequested()) {
                *prepared = std::move(log);
            }
        },
        [this, prepared, loaded, load](const JobOutcome& outcome) {
            setViewWorkBusy(false);
            if (outcome.failed) {
                logNotLoaded(outcome.errorMessage, load);
                return;
            }
            if (outcome.cancelled || !*prepared) {
                if (*prepared) {
                    freeElsewhere(std::move((*prepared)->log.fixes));
                }
                // The open log stays; at start-up there is none.
                if (load == LogLoad::AtStart) {
                    dm_.CDSKestor.close();
                }
                return;
            }
            showLoadedLog(dm_.showLog(std::move(**prepared)));
            logLoaded(loaded);
        });
}

void TFrmMain::logLoaded(const std::function<void()>& loaded) {
    if (loaded) {
        loaded();
        return;
    }
    // No notice follows this load: what the import skipped must still reach the user.
    if (dm_.FLogImport && !dm_.FLogImport->problems.empty()) {
        dialogs_.notify(this, QString::fromStdString(describeImport(*dm_.FLogImport)), dm_.AppTitle,
                        DialogProvider::Icon::Warning);
    }
}

void TFrmMain::notifyFileLoaded() {
    QString text = QLatin1String(TdmKestor::kFileLoadedMessage);
    DialogProvider::Icon icon = DialogProvider::Icon::Information;
    if (dm_.FLogImport) {
        text += QStringLiteral("\n\n") + QString::fromStdString(describeImport(*dm_.FLogImport));
        if (!dm_.FLogImport->problems.empty()) {
            icon = DialogProvider::Icon::Warning;
        }
    }
    dialogs_.notify(this, text, QLatin1String(TdmKestor::kFileLoadedCaption), icon);
}

void TFrmMain::showLoadedLog(std::vector<TrackPoint> replaced) {
    freeElsewhere(std::move(replaced));
    showJourneyTree();
    fitColumnsToContent();
}

void TFrmMain::logNotLoaded(const QString& message, LogLoad load) {
    if (load == LogLoad::AtStart) {
        // No log was loaded: the window shows none rather than an empty one.
        dm_.CDSKestor.close();
    }
    showError(message);
}

void TFrmMain::openStartLog(const QString& file) {
    openLog(file, {}, LogLoad::AtStart);
}

void TFrmMain::ButtonOpenFileClick() {
    if (viewJob_->isRunning()) {
        return;
    }
    const TrackFileFilters filters(gpsbabelListing_.formats());
    const auto choice = dialogs_.openFile(this, QString(), filters.dialogFilter());
    if (!choice) {
        return;
    }
    openLog(
        choice->path, [this] { notifyFileLoaded(); }, LogLoad::Replace,
        filters.format(choice->filterIndex));
}

}  // namespace corvane::app
