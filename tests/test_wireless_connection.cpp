// The whole program connecting through the simulated adapter: the port selection's
// adapter branch, working through the adapter, and releasing the connection.
#include <gtest/gtest.h>

#include <cstring>

#include <QLabel>

#include "link/CorvexAccess.h"
#include "link/CorvexCommands.h"
#include "link/NimbrelErrors.h"
#include "support/AppFixture.h"
#include "test_wireless_network.h"

namespace {

class ThroughAdapter : public AppTest {
protected:
    // The program lets go of its connection while the simulated devices still exist.
    ~ThroughAdapter() override {
        if (MainWindow) MainWindow->CloseTalvik();
    }
    Network& AddNetwork(const QString& name, bool withMembers = true) {
        networks.push_back(std::make_unique<Network>(ports, clock, name, withMembers));
        return *networks.back();
    }
    // Picks the network's port; in the selection window the user answers as given.
    void Connect(Network& net, int line, bool ok = true) {
        Answer(*ZigBeeControlPanel, seen, line, ok);
        PickPort(net.name);
    }
    Selection seen;
    std::vector<std::unique_ptr<Network>> networks;
    std::unique_ptr<sim::Instrument> twin;
    std::unique_ptr<sim::LineDevice> cable;
};

TEST_F(ThroughAdapter, TheChainShowsPortAdapterAndWhatAnswersBehindIt) {
    enum Outcome { Chosen, Cancelled, EmptyNetwork, ListingFails };
    struct Case {
        const char* name;
        Outcome outcome;
        QString chain;
        uint8_t flags;
        QStringList messages;
    };
    const QString adapter = QStringLiteral("Vantor wireless network interface, SN:4711, SW:3");
    const Case cases[] = {
        {"second instrument chosen",
         Chosen,
         "ttyUSB0 -> ZigBee -> Talvik, SN:2002, SW:10",
         FlagWireless,
         {"Instrument connected"}},
        // Nothing addressed: the adapter itself answers the second identify.
        {"selection cancelled", Cancelled, "ttyUSB1 -> ZigBee -> " + adapter, FlagWireless, {"Instrument connected"}},
        {"no instruments",
         EmptyNetwork,
         "ttyUSB2 -> ZigBee -> " + adapter,
         FlagWireless,
         {"No instruments associated!", "Instrument connected"}},
        {"listing answered with unknown codes",
         ListingFails,
         "ttyUSB3 -> ZigBee",
         0,
         {"Access to ZigBee adapter failed!"}},
    };
    for (int k = 0; k < 4; ++k) AddNetwork(QStringLiteral("ttyUSB%1").arg(k), cases[k].outcome != EmptyNetwork);
    ShowMain();

    for (int k = 0; k < 4; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        Network& net = *networks[k];
        net.adapter.Config().unknownListingCodes = c.outcome == ListingFails;
        dialogs.shown.clear();

        Connect(net, 1, c.outcome != Cancelled);

        EXPECT_EQ(Main().Connection.Chain, c.chain);
        EXPECT_EQ(Main().ConnectionChainLabel->text(), c.chain);
        EXPECT_EQ(Main().Connection.Flags, c.flags);
        EXPECT_NE(Main().Connection.Handle, NoPort);
        EXPECT_EQ(dialogs.Messages(), c.messages);
    }
    // The next pick's drop-down closed the first network again.
    EXPECT_EQ(networks[0]->Requests(), (std::vector<Bytes>{IdentifyRequest,
                                                           ListFirst,
                                                           ListNext,
                                                           ListNext,
                                                           ListNext,
                                                           {0xC2, 0x02, 0x2B},
                                                           IdentifyRequest,
                                                           CloseRequest}));
}

TEST_F(ThroughAdapter, ADownloadThroughTheAdapterEqualsADirectOne) {
    Network& net = AddNetwork(QStringLiteral("ttyUSB0"));
    // The second instrument of the network once more, on a cable of its own.
    twin = std::make_unique<sim::Instrument>(MemberConfig(TheMembers[1]), clock.NowMs(), clock.LocalDateTime());
    cable = std::make_unique<sim::LineDevice>(*twin);
    ports.AddPort(QStringLiteral("ttyS0"), cable.get());
    ShowMain();

    PickPort(QStringLiteral("ttyS0"));
    ASSERT_EQ(Main().Connection.Flags, FlagDirect);
    auto direct = std::make_unique<TDownloadRecord>();
    ASSERT_EQ(DownloadData(Main().Connection, *direct), ResultOk);

    Connect(net, 1);
    ASSERT_EQ(Main().Connection.Flags, FlagWireless);
    auto wireless = std::make_unique<TDownloadRecord>();
    ASSERT_EQ(DownloadData(Main().Connection, *wireless), ResultOk);

    EXPECT_EQ(wireless->DownloadComplete, 1);
    EXPECT_GT(wireless->IntervalCount, 0);
    EXPECT_EQ(wireless->Info.SerialNumber, 2002);
    EXPECT_EQ(std::memcmp(&wireless->Info, &direct->Info, sizeof direct->Info), 0);
    EXPECT_EQ(wireless->IntervalCount, direct->IntervalCount);
    EXPECT_EQ(std::memcmp(&wireless->StartTime, &direct->StartTime, sizeof direct->StartTime), 0);
    EXPECT_EQ(wireless->ChannelCount, direct->ChannelCount);
    EXPECT_EQ(std::memcmp(wireless->Spectrum, direct->Spectrum, sizeof direct->Spectrum), 0);
    EXPECT_EQ(std::memcmp(wireless->Intervals, direct->Intervals, sizeof(TIntervalRecord) * direct->IntervalCount), 0);
}

// The chosen instrument stays silent to identify: the connection fails, yet the
// adapter relays already, so the next release closes its network before the port.
TEST_F(ThroughAdapter, AFailedIdentifyBehindTheAdapterStillClosesTheNetwork) {
    Network& net = AddNetwork(QStringLiteral("ttyUSB0"));
    net.instruments[1]->Faults().refusals[CmdIdentify] = sim::SilentStatus;
    ShowMain();
    Connect(net, 1);
    EXPECT_EQ(dialogs.Messages().last(),
              QStringLiteral("No response! Instrument connected? Right COM port? Cable OK?"));
    EXPECT_EQ(Main().Connection.Flags, FlagWireless);
    ASSERT_TRUE(net.adapter.Relaying());

    net.line->ClearWritten();
    Main().SelectComPort();
    EXPECT_EQ(net.Requests(), std::vector<Bytes>{CloseRequest});
    EXPECT_FALSE(net.adapter.Relaying());
    EXPECT_FALSE(ports.IsOpen(net.name));
}

// Releasing a connection through the adapter: by dropping the port list down or by
// closing the program, with the adapter answering or gone silent meanwhile.
struct Release {
    bool closeProgram;
    bool adapterSilent;
};

void PrintTo(const Release& r, std::ostream* os) {
    *os << (r.closeProgram ? "closing the program" : "dropping the list down")
        << (r.adapterSilent ? ", adapter silent" : ", adapter answering");
}

class ReleasingTheAdapter : public ThroughAdapter, public ::testing::WithParamInterface<Release> {};

TEST_P(ReleasingTheAdapter, ClosesTheNetworkBeforeThePort) {
    Network& net = AddNetwork(QStringLiteral("ttyUSB0"));
    ShowMain();
    Connect(net, 2);
    ASSERT_EQ(Main().Connection.Flags, FlagWireless);
    ASSERT_TRUE(net.adapter.Relaying());
    net.line->ClearWritten();
    net.device->Faults().silent = GetParam().adapterSilent;
    const size_t callsBefore = net.line->calls().size();
    const int messagesBefore = dialogs.Messages().size();

    if (GetParam().closeProgram) {
        Main().close();
    } else {
        Main().SelectComPort();
    }

    EXPECT_EQ(net.Requests(), std::vector<Bytes>{CloseRequest});
    EXPECT_EQ(net.adapter.Relaying(), GetParam().adapterSilent);
    // The port closes only after the last byte of the close request went out.
    const std::vector<PortCall>& calls = net.line->calls();
    size_t firstClose = calls.size(), lastWrite = 0;
    for (size_t k = callsBefore; k < calls.size(); ++k) {
        if (calls[k].kind == PortCall::Close && firstClose == calls.size()) firstClose = k;
        if (calls[k].kind == PortCall::Write) lastWrite = k;
    }
    ASSERT_LT(firstClose, calls.size());
    EXPECT_LT(lastWrite, firstClose);
    EXPECT_FALSE(ports.IsOpen(net.name));
    EXPECT_EQ(dialogs.Messages().size(), messagesBefore);  // the close request's result is not shown
    if (!GetParam().closeProgram) {
        EXPECT_EQ(Main().Connection.Handle, NoPort);
        EXPECT_EQ(Main().Connection.Flags, 0);
        EXPECT_TRUE(Main().PortSelectionComboBox->findText(net.name) >= 0);  // free again, so listed
    }
}

INSTANTIATE_TEST_SUITE_P(Wireless, ReleasingTheAdapter,
                         ::testing::Values(Release{false, false}, Release{false, true}, Release{true, false},
                                           Release{true, true}),
                         [](const ::testing::TestParamInfo<Release>& info) {
                             return std::string(info.param.closeProgram ? "ClosingTheProgram" : "DroppingTheListDown") +
                                    (info.param.adapterSilent ? "WithTheAdapterSilent" : "");
                         });

}  // namespace
