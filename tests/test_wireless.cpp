// The adapter operations against the simulated adapter: listing its network, the
// selection window, connecting to the chosen instrument and closing the network.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "link/NimbrelErrors.h"
#include "support/Seams.h"
#include "test_wireless_network.h"
#include "windows/WindowUserInterface.h"
#include "windows/ZigBeeControlPanel.h"

namespace {

// Each test gets a fresh panel and ui, and `ui` is built from the panel's address, so `panel` must
// stay declared before `ui` because members initialize in declaration order.
class ZigBee : public SeamTest {
protected:
    TZigBeeControlPanel panel;
    TWindowUserInterface ui{&panel};
    Selection seen;
    TNetworkEntry entry{0xFFFF, 0xEE, 0xEE, 0xEE, 0xFFFF};  // untouched unless an instrument is chosen
};

TEST_F(ZigBee, ListsTheNetworkDescribedAndConnectsToTheChosenInstrument) {
    Network net(ports, clock, QStringLiteral("ttyUSB0"));
    Answer(panel, seen, 1, true);

    EXPECT_EQ(SelectNetworkInstrument(ui, net.Open(), entry), ResultOk);

    // ListFirst fetches the first member and two ListNext fetch the others. A third ListNext
    // learns that the list ended. The connect request is 0xC2 followed by AddressB 0x2B02, low
    // byte first.
    EXPECT_EQ(net.Requests(), (std::vector<Bytes>{ListFirst, ListNext, ListNext, ListNext, {0xC2, 0x02, 0x2B}}));
    EXPECT_EQ(seen.lines, QStringList({"Talvik, SN:2001, SW:12", "Talvik, SN:2002, SW:10", "Corvex, SN:3105, SW:7"}));
    // The window opens with the first line selected, whatever line the user then picks.
    EXPECT_EQ(seen.initialLine, 0);
    EXPECT_EQ(entry.NetworkAddress, AddressB);
    EXPECT_EQ(entry.DeviceFamily, 1);
    EXPECT_EQ(entry.DeviceModel, 3);
    EXPECT_EQ(entry.FirmwareVersion, 10);
    EXPECT_EQ(entry.SerialNumber, 2002);
    EXPECT_TRUE(net.adapter.Relaying());
    EXPECT_EQ(net.adapter.ConnectedAddress(), AddressB);
    EXPECT_TRUE(dialogs.Messages().isEmpty());  // success is the caller's to show

    // A second listing starts from the top and replaces the lines of the first.
    net.adapter.Handle(CloseRequest, clock.NowMs());
    // A fresh Selection on the same panel: three lines here, not six, shows that the combo box was
    // refilled rather than appended to.
    Selection again;
    Answer(panel, again, 2, true);
    EXPECT_EQ(SelectNetworkInstrument(ui, net.Open(), entry), ResultOk);
    EXPECT_EQ(again.lines.size(), 3);
    EXPECT_EQ(entry.SerialNumber, 3105);
    EXPECT_EQ(net.adapter.ConnectedAddress(), AddressC);
}

TEST_F(ZigBee, AnEmptyNetworkOrACancelAddressesNothingAndSucceeds) {
    // Passing false builds the adapter with no members, so the listing ends at its first request.
    Network empty(ports, clock, QStringLiteral("ttyUSB0"), false);
    Answer(panel, seen, 0, true);
    EXPECT_EQ(SelectNetworkInstrument(ui, empty.Open(), entry), ResultOk);
    // The empty network is reported to the user, yet the call still returns ResultOk.
    EXPECT_EQ(dialogs.Messages(), QStringList({"No instruments associated!"}));
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(empty.Requests(), std::vector<Bytes>{ListFirst});
    EXPECT_EQ(entry.SerialNumber, 0xFFFF);

    Network net(ports, clock, QStringLiteral("ttyUSB1"));
    // This time the user picks a line but cancels. `seen` stayed unshown above, so `seen.shown`
    // becoming true proves this window opened.
    Answer(panel, seen, 2, false);
    EXPECT_EQ(SelectNetworkInstrument(ui, net.Open(), entry), ResultOk);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(net.Requests().size(), 4u);  // the listing only: no connect request
    EXPECT_FALSE(net.adapter.Relaying());
    EXPECT_EQ(entry.SerialNumber, 0xFFFF);
    EXPECT_EQ(dialogs.Messages().size(), 1);  // nothing more was shown
}

TEST_F(ZigBee, FailuresOfTheAdapterOrTheLine) {
    enum Fault { SilentWhileListing, FrameErrorWhileListing, ConnectNotAcknowledged, SilentOnConnect };
    struct Case {
        const char* name;
        Fault fault;
        uint8_t expected;
        bool windowShown;
    };
    // Listing faults fail before any window opens. A refused connect gives ResultZigBeeFailed and
    // a silent one gives ResultNoResponse, both after the user chose.
    const Case cases[] = {
        {"adapter silent while listing", SilentWhileListing, ResultZigBeeFailed, false},
        {"frame error while listing", FrameErrorWhileListing, ResultZigBeeFailed, false},
        {"connect answered with another code", ConnectNotAcknowledged, ResultZigBeeFailed, true},
        {"connect request unanswered", SilentOnConnect, ResultNoResponse, true},
    };
    // Each case registers its own port name (ttyUSB0, ttyUSB1, …) in the shared provider.
    int port = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net(ports, clock, QStringLiteral("ttyUSB%1").arg(port++), true,
                    c.fault == ConnectNotAcknowledged ? sim::UnknownAddressCode : -1);
        if (c.fault == SilentWhileListing) net.device->Faults().silent = true;
        if (c.fault == FrameErrorWhileListing) net.device->Faults().corrupt = sim::Corruption::Checksum;
        Selection shown;
        // The callback runs while the window is up, after the listing has finished, so silence set
        // there only hits the connect request.
        Answer(panel, shown, 0, true, [&] {
            if (c.fault == SilentOnConnect) net.device->Faults().silent = true;
        });
        EXPECT_EQ(SelectNetworkInstrument(ui, net.Open(), entry), c.expected);
        EXPECT_EQ(shown.shown, c.windowShown);
        EXPECT_TRUE(dialogs.Messages().isEmpty());  // failures are the caller's to show
    }
}

TEST_F(ZigBee, UnknownListingRepliesForEverEndWithAFailureWithinSeconds) {
    // As an instrument answers that still holds a connection of an earlier run.
    Network net(ports, clock, QStringLiteral("ttyUSB0"));
    // Every listing request is answered with a code the listing does not recognize.
    net.adapter.Config().unknownListingCodes = true;
    Answer(panel, seen, 0, true);
    const int64_t start = clock.NowMs();

    EXPECT_EQ(SelectNetworkInstrument(ui, net.Open(), entry), ResultZigBeeFailed);

    const int64_t took = clock.NowMs() - start;
    const std::vector<Bytes> requests = net.Requests();
    // One request goes out per unknown reply until MaxUnknownListingReplies is reached, then the
    // listing gives up.
    EXPECT_EQ(requests.size(), static_cast<size_t>(MaxUnknownListingReplies));
    EXPECT_EQ(requests.front(), ListFirst);
    EXPECT_EQ(requests.back(), ListFirst);  // no entry yet: the first one is asked for again
    EXPECT_LT(took, 10000) << "the listing should give up within seconds";
    EXPECT_FALSE(seen.shown);
}

TEST_F(ZigBee, ALongNetworkKeepsTheFirst256AndANeverEndingOneFails) {
    struct Case {
        int members;
        uint8_t expected;
        int lines;  // -1: the window is not shown
    };
    // A listing longer than MaxNetworkEntries is kept only up to that count. One beyond
    // MaxListingEntries fails before the window opens.
    const Case cases[] = {{MaxNetworkEntries + 44, ResultOk, MaxNetworkEntries},
                          {MaxListingEntries + 1, ResultZigBeeFailed, -1}};
    int port = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        // One simulated instrument is registered under every address.
        sim::Instrument talvik(sim::InstrumentConfig{}, clock.NowMs(), clock.LocalDateTime());
        Network net(ports, clock, QStringLiteral("ttyUSB%1").arg(port++), false);
        // Addresses start at 1, so line i of the window holds address i+1: the chosen line
        // MaxNetworkEntries-1 is address MaxNetworkEntries.
        for (int k = 1; k <= c.members; ++k) net.adapter.AddInstrument(static_cast<uint16_t>(k), talvik);
        Selection shown;
        Answer(panel, shown, MaxNetworkEntries - 1, true);

        EXPECT_EQ(SelectNetworkInstrument(ui, net.Open(), entry), c.expected);

        EXPECT_EQ(shown.shown ? shown.lines.size() : -1, c.lines);
        if (c.expected == ResultOk) {
            // With M members this is ListFirst, M-1 ListNext, one ListNext that hits the end, and
            // the connect request: M+2.
            EXPECT_EQ(net.Requests().size(), static_cast<size_t>(c.members + 2));  // read on to the end of the list
            EXPECT_EQ(entry.NetworkAddress, MaxNetworkEntries);                    // the last line kept
            // Low byte 0x00 then high byte 0x01 gives address 0x0100, matching MaxNetworkEntries
            // above.
            EXPECT_EQ(net.Requests().back(), (Bytes{0xC2, 0x00, 0x01}));
        }
    }
}

TEST_F(ZigBee, CloseNetworkSendsAddressZeroAndReportsTheAnswer) {
    struct Case {
        const char* name;
        bool silent;
        int answer;  // -1: the adapter's own
        uint8_t expected;
    };
    const Case cases[] = {{"acknowledged", false, -1, ResultOk},
                          {"another code", false, sim::UnknownAddressCode, ResultZigBeeFailed},
                          {"no answer", true, -1, ResultNoResponse}};
    int port = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The close request also starts with 0xC2, so a given answer code intercepts it before the
        // adapter sees it.
        Network net(ports, clock, QStringLiteral("ttyUSB%1").arg(port++), true, c.answer);
        // Starts relaying to AddressA (0x1A01, low byte first) without writing to the line.
        net.adapter.Handle({0xC2, 0x01, 0x1A}, clock.NowMs());  // relaying to the first instrument
        net.device->Faults().silent = c.silent;

        EXPECT_EQ(CloseNetwork(net.Open()), c.expected);

        EXPECT_EQ(net.Requests(), std::vector<Bytes>{CloseRequest});
        // Relaying ends only when the real adapter received the close. It stays on if the line was
        // silent or if the wrapper answered instead.
        EXPECT_EQ(net.adapter.Relaying(), c.silent || c.answer >= 0);
    }
}

TEST_F(ZigBee, SelectionWindowLooksAsDesignedAndItsButtonsCloseIt) {
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("ZigBee-Network"));
    EXPECT_EQ(panel.size(), QSize(263, 104));
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(255, 255, 102));
    EXPECT_EQ(panel.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(panel.font().pixelSize(), 10);
    EXPECT_EQ(panel.Label1->text(), QStringLiteral("Select instrument"));
    EXPECT_FALSE(panel.ChannelSelectionComboBox->isEditable());
    EXPECT_EQ(panel.ChannelSelectionComboBox->width(), 249);
    EXPECT_LT(panel.Label1->y(), panel.ChannelSelectionComboBox->y());
    EXPECT_EQ(panel.CancelButton->text(), QStringLiteral("CANCEL"));
    EXPECT_EQ(panel.OKButton->text(), QStringLiteral("OK"));
    EXPECT_LT(panel.CancelButton->x(), panel.OKButton->x());
    EXPECT_GT(panel.OKButton->y(), panel.ChannelSelectionComboBox->geometry().bottom());

    // The real modal loop, closed by each button.
    for (QPushButton* button : {panel.OKButton, panel.CancelButton}) {
        // The zero-delay click is queued and fires once RunModal's event loop spins, which ends
        // the loop with that button's result.
        QTimer::singleShot(0, button, &QPushButton::click);
        EXPECT_EQ(panel.RunModal(), button == panel.OKButton ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(panel.isVisible());
    }
}

}  // namespace
