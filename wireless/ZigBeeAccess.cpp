#include "ZigBeeAccess.h"

#include "link/NimbrelErrors.h"

TZigBeeControlPanel::TZigBeeControlPanel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ZigBee-Network"));
}

// Placeholders until the adapter operations land.
uint8_t SelectNetworkInstrument(TZigBeeControlPanel*, TComPort, TNetworkEntry&) { return ResultZigBeeFailed; }
uint8_t CloseNetwork(TZigBeeControlPanel*, TComPort) { return ResultZigBeeFailed; }
