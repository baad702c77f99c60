#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <mutex>
#include <vector>

namespace corvane::app {

// Decodes the thumbnails of a list of photos on worker threads, every photo once, in list order,
// except that photos asked for (those on screen) jump the queue. Each result arrives through
// `loaded` on the loader's own thread. A new list drops what is still queued for the old one.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    explicit ThumbnailLoader(QSize box, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Starts on a new list; the photos are read from their own copies of the paths.
    void setPaths(const QStringList& paths);
    // Decodes row before the photos merely waiting their turn.
    void prioritise(int row);
    // Blocks until no worker decodes any more (the queue is dropped first).
    void stop();

signals:
    // A null image when the photo cannot be decoded.
    void loaded(int row, const QImage& thumbnail);

private:
    enum class RowState : unsigned char { Waiting, Taken };

    void startWorkers();
    void work();
    // The next row to decode, or -1 when none is left.
    int takeRow(QString& path, quint64& generation);

    const QSize box_;
    QThreadPool pool_;
    std::mutex mutex_;
    QStringList paths_;
    std::vector<RowState> states_;
    std::deque<int> priority_;
    int nextInOrder_ = 0;
    int workers_ = 0;
    quint64 generation_ = 0;
};

}  // namespace corvane::app
