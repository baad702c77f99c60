#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace corvane::app {

// Decodes the photo shown large on a worker: a camera photo takes longer to decode than the
// window may stall. Only the latest request is delivered; a photo asked for while another is
// still decoding replaces it.
class PhotoPreviewLoader : public QObject {
    Q_OBJECT

public:
    explicit PhotoPreviewLoader(QSize box, QObject* parent = nullptr);
    ~PhotoPreviewLoader() override;

    void load(const QString& path);

signals:
    // A null image when the file cannot be read as an image.
    void loaded(const QImage& photo);

private:
    void startNext();

    const QSize box_;
    QFutureWatcher<QImage> watcher_;
    QString pending_;
    bool hasPending_ = false;
};

}  // namespace corvane::app
