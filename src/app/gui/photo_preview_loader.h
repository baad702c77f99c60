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
    struct Preview {
        // Null when the file cannot be read as an image; error then says why.
        QImage photo;
        QString error;
    };

    explicit PhotoPreviewLoader(QObject* parent = nullptr);
    ~PhotoPreviewLoader() override;

    // Decodes path to fit box.
    void load(const QString& path, QSize box);

signals:
    void loaded(const corvane::app::PhotoPreviewLoader::Preview& preview);

private:
    void startNext();

    QFutureWatcher<Preview> watcher_;
    QString pending_;
    QSize pendingBox_;
    bool hasPending_ = false;
};

}  // namespace corvane::app
