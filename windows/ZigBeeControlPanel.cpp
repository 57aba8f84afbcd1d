#include "ZigBeeControlPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(ZigBee)
};
}  // namespace

TZigBeeControlPanel::TZigBeeControlPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(L10n::tr("ZigBee-Network"));
    setFixedSize(263, 104);
    // The light face the yellow was chosen for, whatever the desktop's palette: its
    // black texts stay readable on the yellow.
    QPalette colours = style()->standardPalette();
    colours.setColor(QPalette::Window, QColor(255, 255, 102));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setStyleHint(QFont::SansSerif);
    tahoma.setPixelSize(10);
    setFont(tahoma);

    Label1 = new QLabel(L10n::tr("Select instrument"), this);
    Label1->move(7, 8);
    ChannelSelectionComboBox = new QComboBox(this);  // not editable: a drop-down list
    ChannelSelectionComboBox->setGeometry(7, 26, 249, 21);
    Label1->setBuddy(ChannelSelectionComboBox);  // names the list for a screen reader
    CancelButton = new QPushButton(L10n::tr("CANCEL"), this);
    CancelButton->setGeometry(7, 70, 75, 25);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(181, 70, 75, 25);
    OKButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TZigBeeControlPanel::RunModal() { return ModalRunner ? ModalRunner(*this) : exec(); }
