#pragma once

#include <QLabel>
#include <QString>

namespace corvane::app {

class PhotoPreviewLoader;

// The photo shown large: fitted to the view, decoded on a worker, and decoded again when the view
// changes size, so a larger window shows a sharper photo. A file that cannot be shown says why in
// the view instead of leaving it blank. The view keeps the 4:3 shape of a camera photo.
class PhotoView : public QLabel {
    Q_OBJECT

public:
    explicit PhotoView(QWidget* parent = nullptr);

    void showPhoto(const QString& path);
    // The photo shown or being decoded; empty when none.
    const QString& photoPath() const { return path_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 3 / 4; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PhotoPreviewLoader* loader_;
    QString path_;
};

}  // namespace corvane::app
