/*
 * Builds the photo panel's row of matching controls: a camera offset edit, a sync button, a gap
 * spin box and an interpolation check box. Typed offset text is parsed when editing finishes.
 * Valid text is shown again in formatted form and, if its value differs, is announced through
 * offsetChanged. Invalid text restores the last accepted offset and reports the parser's message.
 * The gap and interpolation controls forward their changes directly as signals. showSettings loads
 * values into all of them without raising any of those signals.
 */
#include "camera_offset_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "geotag/camera_offset.h"
#include "geotag/geotag_options.h"

namespace corvane::app {

CameraOffsetBar::CameraOffsetBar(QWidget* parent)
    : QWidget(parent),
      EditCameraOffset(new QLineEdit(this)),
      ButtonSynchronise(new QToolButton(this)),
      SpinMaxGap(new QSpinBox(this)),
      CheckInterpolate(new QCheckBox(tr("Interp."), this)) {
    setObjectName(QStringLiteral("CameraOffsetBar"));
    // One hint text, which includes kCameraOffsetForm, serves both the label and the edit.
    const QString offsetHint =
        tr("Camera clock offset, added to every capture time before matching: the logger's time "
           "less the camera's, as %1 (\"-1:02:30\", \"+8:00:00\", \"+1d 02:00:00\")")
            .arg(QString::fromUtf8(kCameraOffsetForm.data(),
                                   static_cast<qsizetype>(kCameraOffsetForm.size())));
    auto* clock = new QLabel(tr("Clock"), this);
    clock->setToolTip(offsetHint);
    EditCameraOffset->setObjectName(QStringLiteral("EditCameraOffset"));
    EditCameraOffset->setToolTip(offsetHint);
    // Sized for the widest offset text, "+9999d 00:00:00", plus 12 pixels.
    EditCameraOffset->setMaximumWidth(
        EditCameraOffset->fontMetrics().horizontalAdvance(QStringLiteral("+9999d 00:00:00")) + 12);

    ButtonSynchronise->setObjectName(QStringLiteral("ButtonSynchronise"));
    ButtonSynchronise->setText(tr("Sync"));
    ButtonSynchronise->setToolTip(
        tr("Synchronise from a photo: select a photo and the fix it was taken at (a photo of the "
           "logger's clock, or of a place the track passes), then click to set the offset from "
           "them"));

    auto* gap = new QLabel(tr("Gap"), this);
    SpinMaxGap->setObjectName(QStringLiteral("SpinMaxGap"));
    // The gap can range from 0 to kLargestMaxGapMinutes.
    SpinMaxGap->setRange(0, static_cast<int>(kLargestMaxGapMinutes));
    SpinMaxGap->setSuffix(tr(" min"));
    // Typed, or stepped with the arrow keys and the wheel: the panel has no room for buttons.
    SpinMaxGap->setButtonSymbols(QAbstractSpinBox::NoButtons);
    SpinMaxGap->setMaximumWidth(
        SpinMaxGap->fontMetrics().horizontalAdvance(QStringLiteral("10080 min")) + 10);
    const QString gapHint =
        tr("A photo joins a following fix only when it was taken less than this long before it");
    gap->setToolTip(gapHint);
    SpinMaxGap->setToolTip(gapHint);

    CheckInterpolate->setObjectName(QStringLiteral("CheckInterpolate"));
    CheckInterpolate->setToolTip(
        tr("Write the position interpolated between the fixes before and after the capture time "
           "when both lie within the gap; the photo is still recorded at the fix chosen"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(clock);
    layout->addWidget(EditCameraOffset, 1);
    layout->addWidget(ButtonSynchronise);
    layout->addWidget(gap);
    layout->addWidget(SpinMaxGap);
    layout->addWidget(CheckInterpolate);

    // The offset is read only when editing finishes, such as on Enter or focus loss, and not on
    // every keystroke.
    connect(EditCameraOffset, &QLineEdit::editingFinished, this, &CameraOffsetBar::readOffset);
    connect(ButtonSynchronise, &QToolButton::clicked, this, &CameraOffsetBar::synchroniseRequested);
    connect(SpinMaxGap, &QSpinBox::valueChanged, this, &CameraOffsetBar::maxGapChanged);
    connect(CheckInterpolate, &QCheckBox::toggled, this, &CameraOffsetBar::interpolationChanged);
    // The bar starts at an offset of 0 without emitting offsetChanged.
    showOffset(0);
}

void CameraOffsetBar::showSettings(std::int64_t offsetSeconds, int maxGapMinutes,
                                   bool interpolation) {
    showOffset(offsetSeconds);
    // The blockers keep loaded values from being reported as the user's changes; showOffset emits
    // nothing of its own.
    const QSignalBlocker gapQuiet(SpinMaxGap);
    const QSignalBlocker interpolationQuiet(CheckInterpolate);
    SpinMaxGap->setValue(maxGapMinutes);
    CheckInterpolate->setChecked(interpolation);
}

void CameraOffsetBar::showOffset(std::int64_t offsetSeconds) {
    // offset_ is the last accepted offset; readOffset compares against it and restores it when
    // text is rejected.
    offset_ = offsetSeconds;
    EditCameraOffset->setText(QString::fromStdString(formatCameraOffset(offsetSeconds)));
}

void CameraOffsetBar::readOffset() {
    // Trimmed first, so spaces around the offset are accepted.
    const std::string text = EditCameraOffset->text().trimmed().toStdString();
    std::int64_t offset = 0;
    try {
        offset = parseCameraOffset(text);
    } catch (const CameraOffsetError& error) {
        // offset_ keeps its value; only the text is put back.
        showOffset(offset_);
        emit offsetRejected(QString::fromStdString(error.what()));
        return;
    }
    // Compared before showOffset overwrites offset_. The same value typed in another form only
    // rewrites the text, with no signal.
    const bool changed = offset != offset_;
    showOffset(offset);
    if (changed) {
        emit offsetChanged(offset);
    }
}

}  // namespace corvane::app
