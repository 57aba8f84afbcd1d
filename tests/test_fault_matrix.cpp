// Every fault the simulated line and devices can inject, against the three kinds of
// exchange the program makes: a single-frame command (OFF, and the commands with a
// status of their own: STOP and Recent), a download (READ) and the adapter's instrument
// listing (choosing the adapter's port). Each ends in its result code's message; after a
// failure the instrument data record, the INFO and RESULTS panels and the spectrum are
// exactly as the measurement downloaded before left them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "core/SpectrumPlot.h"
#include "link/NimbrelErrors.h"
#include "simulator/SimAdapter.h"
#include "simulator/SimLine.h"
#include "support/AppFixture.h"
#include "windows/ZigBeeControlPanel.h"
#include "wireless/ZigBeeAccess.h"

namespace {

// The two simulated ports. Measure always downloads over Cable. Only a Listing case adds Radio,
// and the connection chain expected at the end starts with Radio's name.
const QString Cable = QStringLiteral("ttyUSB0");
const QString Radio = QStringLiteral("ttyUSB1");

// Run starts each exchange from the main window. Off and Stop first answer a confirmation with
// yes.
enum class Exchange { Off, Stop, Recent, Read, Listing };

// Arm sends the line faults to the cable, or to the radio for Listing. The refusals and
// time-distribution settings go to the cable's instrument, and unknownListingCodes goes to the
// adapter's config.
struct Faults {
    sim::LineFaults line;
    std::map<uint8_t, int> refusals;  // instrument: command -> status
    // The default -1 is also what ReadBeyondA16BitLength passes; that case sets beyond16Bits
    // instead of giving a count.
    int entries = -1;                 // time distribution entries served
    bool beyond16Bits = false;
    bool unknownListingCodes = false;
};

struct Case {
    const char* name;
    Exchange exchange;
    Faults faults;
    uint8_t result;
    // This is checked only for a successful READ. The echo and paced reads expect 12, the same
    // storedIntervals that Measure downloaded, while Read2048Intervals expects 2048.
    int intervals = 0;  // a successful READ: the intervals now in the record
};

// The captureless lambdas below convert to this function pointer, so each named Faults sets a
// single line fault and leaves everything else at its default.
Faults Line(void (*set)(sim::LineFaults&)) {
    Faults f;
    set(f.line);
    return f;
}
// Frame 0 is the default. ReadBadChecksumInADataFrame passes 2 to move the bad checksum off frame
// 0 of the download.
Faults Corrupt(sim::Corruption what, int frame = 0) {
    Faults f;
    f.line.corrupt = what;
    f.line.corruptFrame = frame;
    return f;
}
// The instrument answers the given command byte with this status. For example, Refuse(0x35, 1) is
// expected to end in ResultInvalidOperation, while statuses 2, 5 and 9 on the same command end in
// ResultUnexpected.
Faults Refuse(uint8_t command, int status) {
    Faults f;
    f.refusals[command] = status;
    return f;
}
Faults Entries(int n, bool beyond16Bits = false) {
    Faults f;
    f.entries = n;
    f.beyond16Bits = beyond16Bits;
    return f;
}

const auto echo = Line([](sim::LineFaults& l) { l.echo = true; });
const auto pace = Line([](sim::LineFaults& l) { l.pace = true; });
const auto silent = Line([](sim::LineFaults& l) { l.silent = true; });
const auto noEndFrame = Line([](sim::LineFaults& l) { l.noEndFrame = true; });
const auto garbage = Line([](sim::LineFaults& l) { l.garbageBytes = 4; });

// This goes into the adapter's config rather than the line, so only a Listing case can feel it.
Faults UnknownListingCodes() {
    Faults f;
    f.unknownListingCodes = true;
    return f;
}

using sim::Corruption;
// INSTANTIATE_TEST_SUITE_P names each test after its row's name, so the names must be unique and
// valid test-name characters.
const Case cases[] = {
    {"OffEcho", Exchange::Off, echo, ResultOk},
    {"OffPaced", Exchange::Off, pace, ResultOk},
    {"OffSilence", Exchange::Off, silent, ResultNoResponse},
    {"OffGarbage", Exchange::Off, garbage, ResultFrameError},
    {"OffBadStart", Exchange::Off, Corrupt(Corruption::Start), ResultFrameError},
    {"OffBadControlCheck", Exchange::Off, Corrupt(Corruption::ControlCheck), ResultFrameError},
    {"OffBadChecksum", Exchange::Off, Corrupt(Corruption::Checksum), ResultFrameError},
    {"OffBadEnd", Exchange::Off, Corrupt(Corruption::End), ResultFrameError},
    {"OffRefused1", Exchange::Off, Refuse(0x35, 1), ResultInvalidOperation},
    {"OffRefused2", Exchange::Off, Refuse(0x35, 2), ResultUnexpected},
    {"OffRefused5", Exchange::Off, Refuse(0x35, 5), ResultUnexpected},
    {"OffRefused9", Exchange::Off, Refuse(0x35, 9), ResultUnexpected},
    // Statuses that mean more to one command.
    {"StopRefused5", Exchange::Stop, Refuse(0x33, 5), ResultPostExposure},
    {"RecentRefused2", Exchange::Recent, Refuse(0x81, 2), ResultInvalidOperation},

    {"ReadEcho", Exchange::Read, echo, ResultOk, 12},
    {"ReadPaced", Exchange::Read, pace, ResultOk, 12},
    {"ReadSilence", Exchange::Read, silent, ResultNoResponse},
    {"ReadNoEndFrame", Exchange::Read, noEndFrame, ResultNoResponse},
    {"ReadGarbage", Exchange::Read, garbage, ResultFrameError},
    {"ReadBadStart", Exchange::Read, Corrupt(Corruption::Start), ResultFrameError},
    {"ReadBadControlCheck", Exchange::Read, Corrupt(Corruption::ControlCheck), ResultFrameError},
    {"ReadBadChecksum", Exchange::Read, Corrupt(Corruption::Checksum), ResultFrameError},
    {"ReadBadEnd", Exchange::Read, Corrupt(Corruption::End), ResultFrameError},
    {"ReadBadChecksumInADataFrame", Exchange::Read, Corrupt(Corruption::Checksum, 2), ResultFrameError},
    {"ReadRefused1", Exchange::Read, Refuse(0x60, 1), ResultInvalidOperation},
    {"ReadRefused2", Exchange::Read, Refuse(0x60, 2), ResultUnexpected},
    {"ReadRefused5", Exchange::Read, Refuse(0x61, 5), ResultUnexpected},
    {"ReadRefused9", Exchange::Read, Refuse(0x61, 9), ResultUnexpected},
    {"Read2048Intervals", Exchange::Read, Entries(2048), ResultOk, 2048},
    {"Read2049Intervals", Exchange::Read, Entries(2049), ResultUnexpected},
    {"ReadBeyondA16BitLength", Exchange::Read, Entries(-1, true), ResultUnexpected},

    {"ListingEcho", Exchange::Listing, echo, ResultOk},
    {"ListingPaced", Exchange::Listing, pace, ResultOk},
    {"ListingSilence", Exchange::Listing, silent, ResultZigBeeFailed},
    {"ListingGarbage", Exchange::Listing, garbage, ResultZigBeeFailed},
    {"ListingBadStart", Exchange::Listing, Corrupt(Corruption::Start), ResultZigBeeFailed},
    {"ListingBadControlCheck", Exchange::Listing, Corrupt(Corruption::ControlCheck), ResultZigBeeFailed},
    {"ListingBadChecksum", Exchange::Listing, Corrupt(Corruption::Checksum), ResultZigBeeFailed},
    {"ListingBadEnd", Exchange::Listing, Corrupt(Corruption::End), ResultZigBeeFailed},
    {"ListingUnknownCodes", Exchange::Listing, UnknownListingCodes(), ResultZigBeeFailed},
};

// The adapter as the program first meets it; from the first listing request on, the
// line carries the faults under test (the identify before it gets through).
class FaultsFromListing final : public sim::RequestHandler {
public:
    FaultsFromListing(sim::RequestHandler& adapter, const sim::LineFaults& faults)
        : adapter_(adapter), faults_(faults) {}
    // Arm sets this once the LineDevice wrapping this handler exists. It is cleared after the
    // faults are installed, so they are written only once.
    sim::LineDevice* line = nullptr;
    sim::Reply Handle(const std::vector<uint8_t>& request, int64_t nowMs) override {
        // Requests before the first listing request, such as the identify, pass through with no
        // faults. The empty check guards request[0].
        if (line && !request.empty() && request[0] == ZigBeeListFirst) {
            line->Faults() = faults_;
            line = nullptr;
        }
        // Every request, including the one that installs the faults, is still answered by the
        // wrapped adapter.
        return adapter_.Handle(request, nowMs);
    }

private:
    sim::RequestHandler& adapter_;
    sim::LineFaults faults_;
};

// What the main window shows of the measurement.
struct Screen {
    QStringList texts;
    QImage spectrum;
    // The defaulted comparison covers every text and every pixel of the spectrum grab, so any
    // redraw that changes the picture fails the test.
    bool operator==(const Screen&) const = default;
};

class FaultMatrix : public AppTest, public ::testing::WithParamInterface<Case> {
protected:
    // instrument sits behind the cable. member is the instrument the adapter lists, and it is made
    // only for Listing.
    std::unique_ptr<sim::Instrument> instrument, member;
    std::unique_ptr<sim::LineDevice> cable, radio;
    std::unique_ptr<sim::Adapter> adapter;
    std::unique_ptr<FaultsFromListing> armed;

    // Members are destroyed after this body runs, so closing the window here ends the program's
    // use of the ports before the devices go.
    ~FaultMatrix() override {
        if (MainWindow) MainWindow->CloseTalvik();  // while the devices still exist
    }

    static sim::InstrumentConfig Config(uint16_t serial) {
        sim::InstrumentConfig config;
        config.serial = serial;
        config.storageInterval = 10;
        // These 12 stored intervals are the count Measure asserts and the count a sound READ
        // expects again.
        config.storedIntervals = 12;
        return config;
    }

    // A measurement downloaded over a sound cable, on screen.
    void Measure() {
        instrument = std::make_unique<sim::Instrument>(Config(1234), clock.NowMs(), clock.LocalDateTime());
        cable = std::make_unique<sim::LineDevice>(*instrument);
        ports.AddPort(Cable, cable.get());
        ShowMain();
        PickPort(Cable);
        Main().SpeedButton1->click();
        ASSERT_EQ(dialogs.Messages(), QStringList({"Instrument connected", "Data transfer successful."}));
        ASSERT_EQ(Data().IntervalCount, 12);
        // Clearing here leaves only the exchange under test's messages for the comparison in the
        // test body.
        dialogs.shown.clear();
    }

    void Arm(const Faults& f) {
        if (GetParam().exchange == Exchange::Listing) {
            // Serial 2001, added at 0x2001, is what the expected chain "SN:2001" reports after a
            // successful listing.
            member = std::make_unique<sim::Instrument>(Config(2001), clock.NowMs(), clock.LocalDateTime());
            sim::AdapterConfig config;
            config.unknownListingCodes = f.unknownListingCodes;
            adapter = std::make_unique<sim::Adapter>(config);
            adapter->AddInstrument(0x2001, *member);
            armed = std::make_unique<FaultsFromListing>(*adapter, f.line);
            radio = std::make_unique<sim::LineDevice>(*armed);
            // The port is added before Run picks Radio. Picking it starts the listing.
            armed->line = radio.get();
            ports.AddPort(Radio, radio.get());
            return;
        }
        // The cable's faults are replaced whole. The instrument's faults are set field by field,
        // so its other fault settings stay as they were.
        cable->Faults() = f.line;
        instrument->Faults().refusals = f.refusals;
        instrument->Faults().timeDistributionEntries = f.entries;
        instrument->Faults().timeDistributionBeyond16Bits = f.beyond16Bits;
    }

    void Run(Exchange exchange) {
        switch (exchange) {
        case Exchange::Off:
            dialogs.confirmAnswers = {true};
            Main().OffButton->click();
            break;
        case Exchange::Stop:
            dialogs.confirmAnswers = {true};
            // STOP is started from the read button. Its case expects ResultPostExposure for status
            // 5 where other commands give ResultUnexpected.
            Main().ReadButton->click();
            break;
        case Exchange::Recent: Main().Button1->click(); break;
        case Exchange::Read: Main().SpeedButton1->click(); break;
        case Exchange::Listing: {
            // The panel's modal run is replaced by one that accepts at once, so picking the port
            // runs without a user.
            ZigBeeControlPanel->ModalRunner = [](TZigBeeControlPanel&) { return int(QDialog::Accepted); };
            PickPort(Radio);
            break;
        }
        }
    }

    Screen Shown() {
        Screen screen;
        for (QWidget* panel : {Main().InfoPanel, Main().ResultsPanel}) {
            for (QLineEdit* edit : panel->findChildren<QLineEdit*>()) screen.texts << edit->text();
            for (QLabel* label : panel->findChildren<QLabel*>())
                if (label != Main().ConnectionChainLabel) screen.texts << label->text();
        }
        screen.spectrum = Main().SpectrumPaintBox->grab().toImage();
        return screen;
    }
};

QString SuccessText(Exchange exchange) {
    switch (exchange) {
    case Exchange::Off: return QStringLiteral("Instrument has been switched off.");
    case Exchange::Listing: return QStringLiteral("Instrument connected");
    // Stop, Recent and Read all end in the same download message.
    default: return QStringLiteral("Data transfer successful.");
    }
}

TEST_P(FaultMatrix, ResultAndWhatIsLeftOnScreen) {
    const Case& c = GetParam();
    Measure();
    // This copy, taken before any faults are armed, is compared byte for byte, so a change to any
    // field of the record is caught.
    const auto record = std::make_unique<TInstrumentData>(Data());
    const Screen before = Shown();

    Arm(c.faults);
    Run(c.exchange);

    // For example, ListingSilence expects the single message ResultMessage(ResultZigBeeFailed),
    // and OffEcho expects "Instrument has been switched off.".
    const QString expected = c.result == ResultOk ? SuccessText(c.exchange) : ResultMessage(c.result);
    EXPECT_EQ(dialogs.Messages(), QStringList({expected}));
    // An OFF that succeeds must leave the record and screen alone too. Other successful exchanges
    // may change them.
    if (c.result != ResultOk || c.exchange == Exchange::Off) {
        EXPECT_EQ(std::memcmp(record.get(), &Data(), sizeof(TInstrumentData)), 0) << "the record changed";
        EXPECT_EQ(Shown(), before) << "the screen changed";
    }
    if (c.result == ResultOk && c.exchange == Exchange::Read) {
        EXPECT_EQ(Data().IntervalCount, c.intervals);
        // A successful READ must also leave the results marked valid.
        EXPECT_EQ(Results().ResultsValid, 1);
    }
    if (c.exchange == Exchange::Listing) {
        const bool connected = c.result == ResultOk;
        // Without an instrument found, the flags are 0 and the chain stops at the adapter.
        EXPECT_EQ(Main().Connection.Flags, connected ? FlagWireless : 0);
        EXPECT_EQ(Main().Connection.Chain, connected ? QStringLiteral("ttyUSB1 -> ZigBee -> Talvik, SN:2001, SW:12")
                                                     : QStringLiteral("ttyUSB1 -> ZigBee"));
    }
}

// Each test takes the name field of its row as its name, for example
// FaultMatrix.ResultAndWhatIsLeftOnScreen/OffEcho.
INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
