#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvane::app {

// The dialog shown before each download: the daylight-saving offset and the unit system.
class TFrmParameters : public QDialog {
    Q_OBJECT

public:
    explicit TFrmParameters(QWidget* parent = nullptr);

    // Selects the offset's item; an offset outside 12 to -12 leaves the list without a selection.
    void selectDaylightSaving(int offset);
    // Selects the unit's item; a unit other than 0 or 1 leaves the list without a selection.
    void selectUnit(int unit);
    // The chosen offset: the list's text as a number, 0 when empty.
    int daylightSavingOffset() const;
    // The chosen unit: 0 metric, 1 imperial, -1 without a selection.
    int unitIndex() const;

    QLabel* Image7;
    QComboBox* ComboBoxDST;
    QLabel* Image1;
    QComboBox* ComboBoxUnit;
    QPushButton* sBitBtn1;
};

}  // namespace corvane::app
