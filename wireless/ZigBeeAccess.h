// The wireless adapter: listing the instruments of its network, choosing one,
// closing the network. After a connect the adapter relays every request to the
// chosen instrument, so nothing else in the program needs to know it is there.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "link/NimbrelGlobalDefinitions.h"
#include "platform/UserInterface.h"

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

// What the user is told when the adapter lists no instrument.
inline const QString TextNoInstruments = QStringLiteral("No instruments associated!");
QString NoInstrumentsText();  // the same in the user's language

// Room in the instrument list; further entries an adapter reports are not kept.
constexpr int MaxNetworkEntries = 256;
// Reply codes other than an entry or the end of the list that a listing passes over
// before it gives up on the adapter.
constexpr int MaxUnknownListingReplies = 32;
// Entries a listing reads in all (kept or not) before it takes an adapter whose list
// never ends for a faulty one.
constexpr int MaxListingEntries = 2 * MaxNetworkEntries;

// Asks for the first, then each next instrument until the adapter ends its list;
// keeps the first MaxNetworkEntries. 0, 17 when the adapter fails, 18 when the
// connection's watch stopped it.
uint8_t ListNetwork(TComPort connection, std::vector<TNetworkEntry>& entries);
// The connect request: from its acknowledgement on the adapter relays to the
// instrument at address (0 closes the network). 0, the line's code, or 17 when
// the adapter answers with anything but "done".
uint8_t AddressInstrument(TComPort connection, uint16_t address);

// Lists the adapter's instruments, lets the user choose one (ui.ChooseInstrument, one
// line per instrument as DescribeInstrument words it) and connects to it. 0 also when
// the network is empty (after telling the user "No instruments associated!") or the
// user cancels: then nothing is addressed and entry is left as it was.
uint8_t SelectNetworkInstrument(TUserInterface& ui, TComPort connection, TNetworkEntry& entry);
// Sends the connect request with address 0, which closes the network; after the rest
// of a reply a cancel left on the line (the adapter relays it first), and never
// cancelled itself.
uint8_t CloseNetwork(TComPort connection);
