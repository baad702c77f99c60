#pragma once

#include <QListView>
#include <QStringList>

namespace corvane::app {

class ThumbnailModel;

// The photo panel's thumbnail view: 93 x 93 thumbnails in rows, scrolled vertically, the selected
// one framed in red. Only a selection the user makes reports `imageSelected`; the program selects
// silently.
class ThumbnailBrowser : public QListView {
    Q_OBJECT

public:
    static constexpr int kThumbnailSide = 93;

    explicit ThumbnailBrowser(QWidget* parent = nullptr);

    // Replaces the list; nothing is selected afterwards.
    void setPaths(const QStringList& paths);
    const QStringList& paths() const;
    int count() const;
    // -1 when nothing is selected.
    int selectedIndex() const;
    QString selectedPath() const;
    // Selects row without reporting it.
    void selectSilently(int row);
    // Scrolls so that row stands in the middle of the view.
    void centreOn(int row);
    ThumbnailModel* thumbnails() const { return model_; }

signals:
    void imageSelected(int row);

private:
    ThumbnailModel* model_;
    bool selectingSilently_ = false;
};

}  // namespace corvane::app
