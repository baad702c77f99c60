#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QStringList>

#include <vector>

#include "thumbnail_loader.h"

namespace corvane::app {

// The photos of the thumbnail browser: one row per photo path, in the order given, with its
// thumbnail once a worker has decoded it. Rows on screen are decoded first; the rest follow in the
// background, so opening a large folder never waits for its photos.
class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int kPathRole = Qt::UserRole;
    // The thumbnail's QImage; null until decoded, and for a photo that cannot be decoded.
    static constexpr int kThumbnailRole = Qt::UserRole + 1;
    // True once the worker is done with the row, decoded or not.
    static constexpr int kLoadedRole = Qt::UserRole + 2;

    explicit ThumbnailModel(QSize thumbnailBox, QObject* parent = nullptr);

    void setPaths(const QStringList& paths);
    const QStringList& paths() const { return paths_; }
    // Rows whose thumbnail has been decoded (or found undecodable) so far.
    int loadedCount() const { return loadedCount_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void storeThumbnail(int row, const QImage& thumbnail);

    // Painting a row asks for its thumbnail first, from the const data().
    mutable ThumbnailLoader loader_;
    QStringList paths_;
    std::vector<QImage> thumbnails_;
    std::vector<bool> loaded_;
    int loadedCount_ = 0;
};

}  // namespace corvane::app
