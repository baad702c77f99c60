/*
 * Shows a photo in a label by handing each request, and each resize that changes the size, to a
 * PhotoPreviewLoader. The box is the view's contents size. The loader's loaded signal puts either
 * the pixmap or a message into the label.
 */
#include "photo_view.h"

#include <QFileInfo>
#include <QResizeEvent>

#include "photo_preview_loader.h"

namespace corvane::app {

PhotoView::PhotoView(QWidget* parent) : QLabel(parent), loader_(new PhotoPreviewLoader(this)) {
    setMinimumSize(320, 240);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 251, 255));
    setPalette(colours);
    connect(
        loader_, &PhotoPreviewLoader::loaded, this,
        [this](const PhotoPreviewLoader::Preview& preview) {
            if (!preview.photo.isNull()) {
                setPixmap(QPixmap::fromImage(preview.photo));
                return;
            }
            // The message names the file in path_. It matches the preview because the loader emits
            // only the latest request's result.
            setText(tr("%1 cannot be shown: %2")
                        .arg(QFileInfo(path_).fileName(),
                             preview.error.isEmpty() ? tr("it is not an image") : preview.error));
        });
}

void PhotoView::showPhoto(const QString& path) {
    path_ = path;
    loader_->load(path, contentsRect().size());
}

void PhotoView::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Nothing is loaded before the first showPhoto, and a resize that keeps the same size does not
    // decode again.
    if (!path_.isEmpty() && event->size() != event->oldSize()) {
        loader_->load(path_, contentsRect().size());
    }
}

}  // namespace corvane::app
