// The wireless adapter: listing the instruments of its network, choosing one,
// closing the network. After a connect the adapter relays every request to the
// chosen instrument, so nothing else in the program needs to know it is there.
#pragma once

#include <cstdint>

#include <QDialog>

#include "link/NimbrelGlobalDefinitions.h"

struct TNetworkEntry {
    uint16_t NetworkAddress;
    uint8_t DeviceFamily;
    uint8_t DeviceModel;
    uint8_t FirmwareVersion;
    uint16_t SerialNumber;
};

class TZigBeeControlPanel : public QDialog {
    Q_OBJECT
public:
    explicit TZigBeeControlPanel(QWidget* parent = nullptr);
};

// Lists the adapter's instruments, lets the user choose one and connects to it.
uint8_t SelectNetworkInstrument(TZigBeeControlPanel* panel, TComPort connection, TNetworkEntry& entry);
// Sends the connect request with address 0, which closes the network.
uint8_t CloseNetwork(TZigBeeControlPanel* panel, TComPort connection);
