#include "ZigBeeAccess.h"

TZigBeeControlPanel::TZigBeeControlPanel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ZigBee-Network"));
}
