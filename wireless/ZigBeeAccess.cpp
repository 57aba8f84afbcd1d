/*
 * Talks to the wireless adapter through Transact; each request gets a reply whose first payload
 * byte is the adapter's code. ListNetwork pages through the network with a first request and then
 * next requests. SelectNetworkInstrument has the user choose from that list and connects through
 * AddressInstrument, while CloseNetwork connects to address 0. Failures are logged to the wireless
 * log and returned as result codes.
 */
#include "ZigBeeAccess.h"

#include <memory>
#include <vector>

#include <QCoreApplication>

#include "link/CorvexCommunication.h"
#include "link/LinkLog.h"
#include "link/NimbrelErrors.h"

namespace {

uint8_t AskAdapter(const TComPort& connection, const TRequestFrame& request, TReplyStore& store) {
    return Transact(connection, request, PacingDelayMs, 1, EndOfReply, store);
}

// The adapter's reply code is the first payload byte of the first reply slot.
uint8_t ReplyCode(const TReplyStore& store) { return store.Slots[0].Payload[0]; }

uint8_t Fail(uint8_t result, const QString& reason) {
    LogFailure(LogWireless, reason);
    return result;
}

// Entry reply: 0xD0, address (lo, hi), model, firmware, serial (lo, hi), family.
bool ReadEntry(const TFrameSlot& slot, TNetworkEntry& entry) {
    // Fewer than 8 payload bytes is a malformed entry; the entry is left untouched.
    if (slot.Length < 8) return false;
    const uint8_t* p = slot.Payload;
    // Low byte first: payload bytes 0x34, 0x12 give address 0x1234.
    entry.NetworkAddress = static_cast<uint16_t>(p[1] | p[2] << 8);
    entry.DeviceModel = p[3];
    entry.FirmwareVersion = p[4];
    entry.SerialNumber = static_cast<uint16_t>(p[5] | p[6] << 8);
    entry.DeviceFamily = p[7];
    return true;
}

}  // namespace

uint8_t AddressInstrument(TComPort connection, uint16_t address) {
    auto store = std::make_unique<TReplyStore>();
    // The address goes out low byte first: 0x1234 is sent as 0x34, 0x12.
    const TRequestFrame request =
        MakeRequest(ZigBeeConnect, {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8)});
    const uint8_t result = AskAdapter(connection, request, *store);
    // A failing request returns its own result unchanged, so a cancel reaches the caller as a
    // cancel.
    if (result != ResultOk)
        return Fail(result, QStringLiteral("connect to address %1: the request failed with result %2")
                                .arg(Hex(address, 4))
                                .arg(result));
    // Any reply other than "done" means the adapter refused, and the result is ResultZigBeeFailed.
    if (ReplyCode(*store) != ZigBeeDone)
        return Fail(ResultZigBeeFailed, QStringLiteral("connect to address %1: expected reply %2, got %3")
                                            .arg(Hex(address, 4))
                                            .arg(Hex(ZigBeeDone), Hex(ReplyCode(*store))));
    return ResultOk;
}

// A device that keeps answering with other codes (an instrument still connected from
// an earlier run answers these requests itself) or whose list never ends would keep
// this going for ever, so both are bounded and then count as a failure.
uint8_t ListNetwork(TComPort connection, std::vector<TNetworkEntry>& entries) {
    auto store = std::make_unique<TReplyStore>();
    int entriesRead = 0;
    int unknownReplies = 0;
    for (;;) {
        // The first request is repeated until an entry has been kept, so unknown replies before
        // the first entry restart the list.
        const uint8_t code = entries.empty() ? ZigBeeListFirst : ZigBeeListNext;
        const uint8_t result = AskAdapter(connection, MakeRequest(code), *store);
        // A cancel is returned as it is and is not logged as a failure.
        if (result == ResultCancelled) return result;
        if (result != ResultOk)
            return Fail(ResultZigBeeFailed,
                        QStringLiteral("listing, request %1: failed with result %2").arg(Hex(code)).arg(result));
        const uint8_t reply = ReplyCode(*store);
        if (reply == ZigBeeEndOfList) return ResultOk;
        if (reply == ZigBeeEntry) {
            TNetworkEntry entry{};
            if (!ReadEntry(store->Slots[0], entry))
                return Fail(ResultZigBeeFailed, QStringLiteral("listing, entry %1: expected 8 payload bytes, got %2")
                                                    .arg(entriesRead + 1)
                                                    .arg(store->Slots[0].Length));
            // Counts every entry read, kept or not; the 513th entry ends the listing as a failure.
            if (++entriesRead > MaxListingEntries)
                return Fail(
                    ResultZigBeeFailed,
                    QStringLiteral("listing: more than %1 entries, the list does not end").arg(MaxListingEntries));
            // Entries beyond MaxNetworkEntries are still read, so the list can end, but they are
            // not kept.
            if (static_cast<int>(entries.size()) < MaxNetworkEntries) entries.push_back(entry);
        } else if (++unknownReplies >= MaxUnknownListingReplies) {
            return Fail(ResultZigBeeFailed,
                        QStringLiteral("listing: %1 replies neither an entry nor the end of the list (last %2)")
                            .arg(unknownReplies)
                            .arg(Hex(reply)));
        }
    }
}

namespace {

// One line per entry, in the same order, so the chosen line's index is the entry's index.
QStringList SelectionLines(const std::vector<TNetworkEntry>& entries) {
    QStringList lines;
    for (const TNetworkEntry& e : entries)
        lines << DescribeInstrument(e.DeviceFamily, e.DeviceModel, e.SerialNumber, e.FirmwareVersion);
    return lines;
}

}  // namespace

QString NoInstrumentsText() { return QCoreApplication::translate("ZigBee", "No instruments associated!"); }

uint8_t SelectNetworkInstrument(TUserInterface& ui, TComPort connection, TNetworkEntry& entry) {
    std::vector<TNetworkEntry> entries;
    entries.reserve(MaxNetworkEntries);
    const uint8_t listed = ListNetwork(connection, entries);
    if (listed != ResultOk) return listed;
    if (entries.empty()) {
        ui.Tell(NoInstrumentsText());
        return ResultOk;
    }
    const int line = ui.ChooseInstrument(SelectionLines(entries));
    // Any line outside the list, including -1, counts as cancelled.
    if (line < 0 || line >= static_cast<int>(entries.size())) return ResultOk;  // cancelled: nothing addressed
    // entry is set before the connect, so it names the chosen instrument even when the connect
    // fails.
    entry = entries[line];
    return AddressInstrument(connection, entry.NetworkAddress);
}

uint8_t CloseNetwork(TComPort connection) {
    // Never cancelled: an adapter left relaying would answer the next request, and
    // the next program, as the instrument does.
    connection.Watch = nullptr;
    return AddressInstrument(connection, 0);
}
