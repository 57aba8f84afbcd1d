#include "ZigBeeAccess.h"

#include <memory>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "link/CorvexCommunication.h"
#include "link/NimbrelErrors.h"
#include "platform/Dialogs.h"

TZigBeeControlPanel::TZigBeeControlPanel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("ZigBee-Network"));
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

    Label1 = new QLabel(QStringLiteral("Select instrument"), this);
    Label1->move(7, 8);
    ChannelSelectionComboBox = new QComboBox(this);  // not editable: a drop-down list
    ChannelSelectionComboBox->setGeometry(7, 26, 249, 21);
    Label1->setBuddy(ChannelSelectionComboBox);  // names the list for a screen reader
    CancelButton = new QPushButton(QStringLiteral("CANCEL"), this);
    CancelButton->setGeometry(7, 70, 75, 25);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(181, 70, 75, 25);
    OKButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

int TZigBeeControlPanel::RunModal() { return ModalRunner ? ModalRunner(*this) : exec(); }

namespace {

uint8_t AskAdapter(const TComPort& connection, const TRequestFrame& request, TReplyStore& store) {
    return Transact(connection, request, PacingDelayMs, 1, EndOfReply, store);
}

uint8_t ReplyCode(const TReplyStore& store) { return store.Slots[0].Payload[0]; }

// The connect request, also used with address 0 to close the network.
uint8_t Connect(const TComPort& connection, uint16_t address) {
    auto store = std::make_unique<TReplyStore>();
    const TRequestFrame request =
        MakeRequest(ZigBeeConnect, {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8)});
    const uint8_t result = AskAdapter(connection, request, *store);
    if (result != ResultOk) return result;
    return ReplyCode(*store) == ZigBeeDone ? ResultOk : ResultZigBeeFailed;
}

// Entry reply: 0xD0, address (lo, hi), model, firmware, serial (lo, hi), family.
bool ReadEntry(const TFrameSlot& slot, TNetworkEntry& entry) {
    if (slot.Length < 8) return false;
    const uint8_t* p = slot.Payload;
    entry.NetworkAddress = static_cast<uint16_t>(p[1] | p[2] << 8);
    entry.DeviceModel = p[3];
    entry.FirmwareVersion = p[4];
    entry.SerialNumber = static_cast<uint16_t>(p[5] | p[6] << 8);
    entry.DeviceFamily = p[7];
    return true;
}

// Asks for the first, then each next instrument until the adapter ends its list.
// A device that keeps answering with other codes (an instrument still connected
// from an earlier run answers these requests itself) or whose list never ends
// would keep this going for ever, so both are bounded and then count as a failure.
uint8_t ListNetwork(const TComPort& connection, std::vector<TNetworkEntry>& entries) {
    auto store = std::make_unique<TReplyStore>();
    int entriesRead = 0;
    int unknownReplies = 0;
    for (;;) {
        const uint8_t code = entries.empty() ? ZigBeeListFirst : ZigBeeListNext;
        if (AskAdapter(connection, MakeRequest(code), *store) != ResultOk) return ResultZigBeeFailed;
        const uint8_t reply = ReplyCode(*store);
        if (reply == ZigBeeEndOfList) return ResultOk;
        if (reply == ZigBeeEntry) {
            TNetworkEntry entry{};
            if (!ReadEntry(store->Slots[0], entry)) return ResultZigBeeFailed;  // an entry without its fields
            if (++entriesRead > MaxListingEntries) return ResultZigBeeFailed;
            if (static_cast<int>(entries.size()) < MaxNetworkEntries) entries.push_back(entry);
        } else if (++unknownReplies >= MaxUnknownListingReplies) {
            return ResultZigBeeFailed;
        }
    }
}

void FillSelectionList(TZigBeeControlPanel& panel, const std::vector<TNetworkEntry>& entries) {
    QComboBox& list = *panel.ChannelSelectionComboBox;
    list.clear();
    for (const TNetworkEntry& e : entries)
        list.addItem(DescribeInstrument(e.DeviceFamily, e.DeviceModel, e.SerialNumber, e.FirmwareVersion));
    list.setCurrentIndex(0);
}

}  // namespace

uint8_t SelectNetworkInstrument(TZigBeeControlPanel* panel, TComPort connection, TNetworkEntry& entry) {
    std::vector<TNetworkEntry> entries;
    entries.reserve(MaxNetworkEntries);
    const uint8_t listed = ListNetwork(connection, entries);
    if (listed != ResultOk) return listed;
    if (entries.empty()) {
        ActiveDialogs().ShowMessage(QStringLiteral("No instruments associated!"));
        return ResultOk;
    }
    if (!panel) return ResultZigBeeFailed;  // nowhere to choose: nothing is addressed

    FillSelectionList(*panel, entries);
    if (panel->RunModal() != QDialog::Accepted) return ResultOk;  // cancelled: nothing addressed
    const int line = panel->ChannelSelectionComboBox->currentIndex();
    if (line < 0 || line >= static_cast<int>(entries.size())) return ResultOk;  // no line chosen
    entry = entries[line];
    return Connect(connection, entry.NetworkAddress);
}

uint8_t CloseNetwork(TZigBeeControlPanel*, TComPort connection) { return Connect(connection, 0); }
