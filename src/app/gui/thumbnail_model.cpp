/*
 * Keeps one row per path with a thumbnail slot and a loaded flag, fed by an owned ThumbnailLoader
 * whose loaded signal lands in storeThumbnail. data() for the thumbnail role on a row still
 * unloaded asks the loader to take that row first. setPaths replaces everything inside a model
 * reset, so views drop the old rows before the new ones appear.
 */
#include "thumbnail_model.h"

#include <QFileInfo>

namespace corvane::app {

ThumbnailModel::ThumbnailModel(QSize thumbnailBox, QObject* parent)
    : QAbstractListModel(parent), loader_(thumbnailBox) {
    connect(&loader_, &ThumbnailLoader::loaded, this, &ThumbnailModel::storeThumbnail);
}

void ThumbnailModel::setPaths(const QStringList& paths) {
    beginResetModel();
    paths_ = paths;
    // Both vectors match the list's length, so any row the loader reports indexes them directly.
    thumbnails_.assign(static_cast<std::size_t>(paths.size()), QImage());
    loaded_.assign(static_cast<std::size_t>(paths.size()), false);
    loadedCount_ = 0;
    // The loader gets the same list, so its row numbers are this model's row numbers; results for
    // the old list are dropped by the loader.
    loader_.setPaths(paths);
    endResetModel();
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= paths_.size()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case kPathRole:
            return paths_[index.row()];
        case Qt::ToolTipRole:
            return QFileInfo(paths_[index.row()]).fileName();
        case kLoadedRole:
            return bool(loaded_[row]);
        case kThumbnailRole:
            // The view asks only for rows it paints: those are the ones the user waits for.
            if (!loaded_[row]) {
                // A row painted several times before a worker takes it is queued each time; the
                // loader skips the repeats.
                loader_.prioritise(index.row());
            }
            return thumbnails_[row];
        default:
            return {};
    }
}

void ThumbnailModel::storeThumbnail(int row, const QImage& thumbnail) {
    // Rows outside the list or already stored are ignored, so loadedCount_ counts each row once.
    if (row < 0 || row >= paths_.size() || loaded_[static_cast<std::size_t>(row)]) {
        return;
    }
    thumbnails_[static_cast<std::size_t>(row)] = thumbnail;
    loaded_[static_cast<std::size_t>(row)] = true;
    ++loadedCount_;
    const QModelIndex changed = index(row);
    // Both roles change together: the picture and the fact that the row is done.
    emit dataChanged(changed, changed, {kThumbnailRole, kLoadedRole});
}

}  // namespace corvane::app
