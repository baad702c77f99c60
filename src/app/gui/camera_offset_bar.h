#pragma once

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace corvane::app {

// The photo panel's matching controls, beside the mapping buttons: the camera clock offset added
// to every capture time, a button that sets it from the selected photo and fix, the matching
// window in minutes and whether positions are interpolated. It only shows values and tells of
// the user's changes; the window keeps them.
class CameraOffsetBar : public QWidget {
    Q_OBJECT

public:
    explicit CameraOffsetBar(QWidget* parent);

    // Shows the values without telling of them as changes.
    void showSettings(std::int64_t offsetSeconds, int maxGapMinutes, bool interpolation);
    void showOffset(std::int64_t offsetSeconds);

    QLineEdit* EditCameraOffset;
    QToolButton* ButtonSynchronise;
    QSpinBox* SpinMaxGap;
    QCheckBox* CheckInterpolate;

signals:
    // The user finished typing an offset that reads as one; it is shown in its canonical form.
    void offsetChanged(std::int64_t offsetSeconds);
    // The user finished typing text that is no offset; the last offset is shown again.
    void offsetRejected(const QString& reason);
    void synchroniseRequested();
    void maxGapChanged(int minutes);
    void interpolationChanged(bool interpolation);

private:
    void readOffset();

    std::int64_t offset_ = 0;
};

}  // namespace corvane::app
