/*
 * Builds the parameters dialog in code: a picture and a combo box for the daylight-saving offset,
 * another pair for the unit system, and an OK button that accepts, stacked in one column of fixed
 * size. Callers set the lists through selectDaylightSaving and selectUnit and read them back
 * through daylightSavingOffset and unitIndex.
 */
#include "parameters_dialog.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "title_room.h"

namespace corvane::app {

TFrmParameters::TFrmParameters(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Image7(new QLabel(this)),
      ComboBoxDST(new QComboBox(this)),
      Image1(new QLabel(this)),
      ComboBoxUnit(new QComboBox(this)),
      sBitBtn1(new QPushButton(tr("OK"), this)) {
    setObjectName(QStringLiteral("FrmParameters"));
    setWindowTitle(QStringLiteral("Parameters"));
    Image7->setObjectName(QStringLiteral("Image7"));
    ComboBoxDST->setObjectName(QStringLiteral("ComboBoxDST"));
    Image1->setObjectName(QStringLiteral("Image1"));
    ComboBoxUnit->setObjectName(QStringLiteral("ComboBoxUnit"));
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));

    Image7->setPixmap(QIcon(QStringLiteral(":/icons/daylight_saving.svg")).pixmap(48, 48));
    Image7->setToolTip(QStringLiteral("Daylight Saving time"));
    ComboBoxDST->setToolTip(QStringLiteral("Daylight Saving Time"));
    // The items run from "12" down to "-12", 25 offsets at indexes 0 to 24, followed by one empty
    // item at index 25.
    for (int offset = 12; offset >= -12; --offset) {
        ComboBoxDST->addItem(QString::number(offset));
    }
    ComboBoxDST->addItem(QString());
    // The list starts on the "0" item, which is at index 12.
    ComboBoxDST->setCurrentText(QStringLiteral("0"));

    Image1->setPixmap(QIcon(QStringLiteral(":/icons/unit.svg")).pixmap(48, 48));
    Image1->setToolTip(QStringLiteral("Unit"));
    ComboBoxUnit->setToolTip(QStringLiteral("Unit"));
    ComboBoxUnit->addItems({QStringLiteral("SIsystem"), QStringLiteral("Imperial System")});
    sBitBtn1->setIcon(QIcon(QStringLiteral(":/icons/download.svg")));
    sBitBtn1->setDefault(true);
    connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image7, 0, Qt::AlignHCenter);
    layout->addWidget(ComboBoxDST);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(ComboBoxUnit);
    layout->addWidget(sBitBtn1);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized by the user.
    // The unit list's minimum width from titleBarWidth then widens that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ComboBoxUnit->setMinimumWidth(titleBarWidth(*this));
}

void TFrmParameters::selectDaylightSaving(int offset) {
    // findText gives -1 for an offset without an item, such as 13, and index -1 clears the
    // selection.
    ComboBoxDST->setCurrentIndex(ComboBoxDST->findText(QString::number(offset)));
}

void TFrmParameters::selectUnit(int unit) {
    ComboBoxUnit->setCurrentIndex(unit == 0 || unit == 1 ? unit : -1);
}

int TFrmParameters::daylightSavingOffset() const {
    bool ok = false;
    // The empty item and an empty selection both fail toInt, so both read as 0.
    const int offset = ComboBoxDST->currentText().toInt(&ok);
    return ok ? offset : 0;
}

int TFrmParameters::unitIndex() const {
    return ComboBoxUnit->currentIndex();
}

}  // namespace corvane::app
