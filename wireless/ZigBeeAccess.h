// The wireless adapter: listing the instruments of its network, choosing one,
// closing the network. After a connect the adapter relays every request to the
// chosen instrument, so nothing else in the program needs to know it is there.
#pragma once

#include <cstdint>
#include <functional>

#include <QDialog>

#include "link/NimbrelGlobalDefinitions.h"

class QComboBox;
class QLabel;
class QPushButton;

struct TNetworkEntry {
    uint16_t NetworkAddress;
    uint8_t DeviceFamily;
    uint8_t DeviceModel;
    uint8_t FirmwareVersion;
    uint16_t SerialNumber;
};

// Adapter requests and its reply codes (first payload byte of its reply).
constexpr uint8_t ZigBeeListFirst = 0xC0;
constexpr uint8_t ZigBeeListNext = 0xC1;
constexpr uint8_t ZigBeeConnect = 0xC2;  // with the network address, low byte first; 0 closes
constexpr uint8_t ZigBeeEntry = 0xD0;
constexpr uint8_t ZigBeeEndOfList = 0xD1;
constexpr uint8_t ZigBeeDone = 0xD2;

// Room in the instrument list; further entries an adapter reports are not kept.
constexpr int MaxNetworkEntries = 256;
// Reply codes other than an entry or the end of the list that a listing passes over
// before it gives up on the adapter.
constexpr int MaxUnknownListingReplies = 32;
// Entries a listing reads in all (kept or not) before it takes an adapter whose list
// never ends for a faulty one.
constexpr int MaxListingEntries = 2 * MaxNetworkEntries;

// The modal "ZigBee-Network" window in which the user picks one instrument.
class TZigBeeControlPanel : public QDialog {
    Q_OBJECT
public:
    explicit TZigBeeControlPanel(QWidget* parent = nullptr);

    // Shows the window modally; QDialog::Accepted when closed with OK. Runs
    // ModalRunner instead when one is set (tests pick a line and answer there).
    int RunModal();
    std::function<int(TZigBeeControlPanel&)> ModalRunner;

    QLabel* Label1;
    QComboBox* ChannelSelectionComboBox;
    QPushButton* CancelButton;
    QPushButton* OKButton;
};

// Lists the adapter's instruments, lets the user choose one and connects to it.
// 0 also when the network is empty (after telling the user) or the user cancels:
// then nothing is addressed and entry is left as it was.
uint8_t SelectNetworkInstrument(TZigBeeControlPanel* panel, TComPort connection, TNetworkEntry& entry);
// Sends the connect request with address 0, which closes the network.
uint8_t CloseNetwork(TZigBeeControlPanel* panel, TComPort connection);
