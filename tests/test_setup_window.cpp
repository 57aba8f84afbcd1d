// The setup window against a simulated instrument on an in-memory line: what it reads
// into its controls, the requests it writes, the clock, and what stops a write.
#include <cstring>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "link/NimbrelErrors.h"
#include "platform/SerialPort.h"
#include "simulator/SimInstrument.h"
#include "simulator/SimLine.h"
#include "support/Seams.h"
#include "windows/RefusedField.h"
#include "windows/TalvikSetup.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Unit-system codes as the window's OpenModal takes them.
constexpr uint8_t SI = 0;
constexpr uint8_t US = 1;

// The window's messages after a read and after a write, compared character for character with what
// it shows.
const QString ReadText = QStringLiteral("Actual settings have been read from the instrument.");
const QString WrittenText = QStringLiteral("Actual settings have been witten to the instrument.");

// The payloads of the request frames the PC wrote:
// 0x42 | control | ~control | payload | sum lo | sum hi | 0x45.
std::vector<Bytes> RequestPayloads(const Bytes& written) {
    // Frame length comes from the control byte's low seven bits plus one, so a one-byte request
    // such as {0x40} occupies 3 + 1 + 3 = 7 bytes. Only the start byte is checked; the control
    // check, the sum and the end byte are skipped over. A frame cut short is reported and ends the
    // split, and the final check fails if bytes are left over.
    std::vector<Bytes> payloads;
    size_t at = 0;
    while (at + 3 <= written.size()) {
        EXPECT_EQ(written[at], 0x42) << "at byte " << at;
        const size_t length = (written[at + 1] & 0x7F) + 1u;
        if (at + 3 + length + 3 > written.size()) {
            ADD_FAILURE() << "frame cut short at byte " << at;
            break;
        }
        payloads.emplace_back(written.begin() + at + 3, written.begin() + at + 3 + length);
        at += 3 + length + 3;
    }
    EXPECT_EQ(at, written.size());
    return payloads;
}

// The float's bytes as they lie in memory, the form the expected 0x70 and 0x72 requests carry.
Bytes FloatBytes(float value) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Builds a request payload from the head bytes, then the tail, then one last byte, as for a code,
// a float and a trailing byte.
Bytes Concat(Bytes head, const Bytes& tail, uint8_t last) {
    head.insert(head.end(), tail.begin(), tail.end());
    head.push_back(last);
    return head;
}

class SetupWindowTest : public SeamTest {
protected:
    // Each call builds a new model-3 instrument with the given firmware on its own port named COM
    // plus the firmware, COM9 or COM12 here.
    void Connect(uint8_t firmware) {
        sim::InstrumentConfig config;
        config.model = 3;
        config.firmware = firmware;
        config.sampling = false;  // the interval and the mode can be written only while idle
        instrument = std::make_unique<sim::Instrument>(config, clock.NowMs(), clock.LocalDateTime());
        device = std::make_unique<sim::LineDevice>(*instrument);
        const QString name = QStringLiteral("COM%1").arg(firmware);
        line = &ports.AddPort(name, device.get());
        // NoPort means the open failed; the assertion stops the test before the handle is used.
        connection.Handle = Ports().Open(name);
        ASSERT_NE(connection.Handle, NoPort);
        connection.Flags = FlagDirect;
    }
    // Closes the port only if the test left it open. The write test closes its own and sets
    // NoPort, so no port is closed twice.
    ~SetupWindowTest() override {
        if (connection.Handle != NoPort) Ports().Close(connection.Handle);
    }

    // Opens the window as the main window does and closes it as soon as it is up.
    void Open(uint8_t units) {
        // The zero-delay accept fires once OpenModal's event loop runs, so the window opens and
        // closes within OpenModal, and each test can inspect what opening left behind as soon as
        // Open returns.
        QTimer::singleShot(0, &window, &QDialog::accept);
        window.OpenModal(units, connection);
    }

    // Payloads of every byte written since the port was added or last cleared.
    std::vector<Bytes> Requests() const { return RequestPayloads(line->WrittenBytes()); }

    std::unique_ptr<sim::Instrument> instrument;
    std::unique_ptr<sim::LineDevice> device;
    MemoryLine* line = nullptr;
    TComPort connection;
    // One window serves the whole test, and its controls keep their text across Open calls; the
    // refused-read test relies on this.
    TSetupWindow window;
};

TEST_F(SetupWindowTest, OpeningReadsTheSettingsIntoTheControlsInUsUnits) {
    Connect(12);
    Open(US);

    EXPECT_EQ(window.SetupUnitSystem, US);
    EXPECT_EQ(window.SetupConnection.Handle, connection.Handle);
    EXPECT_EQ(dialogs.Messages(), QStringList{ReadText});
    // Firmware 12 is read in this order: the four information requests, then 0x51, 0x50 and 0x53,
    // then the two coefficient reads 0x71 and 0x73.
    const std::vector<Bytes> expected = {{0x40}, {0x41}, {0x42}, {0x43}, {0x51}, {0x50}, {0x53}, {0x71}, {0x73}};
    EXPECT_EQ(Requests(), expected);

    EXPECT_EQ(window.UserIDEdit->text(), QStringLiteral("17"));
    EXPECT_EQ(window.CountryCodeEdit->text(), QStringLiteral("49"));
    EXPECT_EQ(window.RegionCodeEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(window.EntryCodeEdit->text(), QStringLiteral("3"));
    EXPECT_EQ(window.AlarmLevelEdit->text(), QStringLiteral("100.0"));  // 1000 µSv
    EXPECT_EQ(window.BreathingRateEdit->text(), QStringLiteral("8100"));
    // The simulator's coefficients shown in US units, as in the conversion tests.
    EXPECT_EQ(window.AlphaE50Edit->text(), QStringLiteral("1.74E-1"));
    EXPECT_EQ(window.BetaE50Edit->text(), QStringLiteral("5.56E-4"));
    EXPECT_EQ(window.BetaDetectionRateEdit->text(), QStringLiteral("50"));
    EXPECT_EQ(window.SampleIntervalEdit->text(), QStringLiteral("10"));
    EXPECT_TRUE(window.BeepCheckBox->isChecked());
    // Only the beep bit is set: sampling rather than filter analysis, and unlocked.
    EXPECT_TRUE(window.SamplingRadioButton->isChecked());
    EXPECT_FALSE(window.FilterAnalysisRadioButton->isChecked());
    EXPECT_TRUE(window.UnlockRadioButton->isChecked());
    EXPECT_FALSE(window.LockRadioButton->isChecked());
    EXPECT_EQ(window.AlarmLevelUnitLabel->text(), QStringLiteral("mrem"));
    EXPECT_EQ(window.AlphaE50UnitLabel->text(), QStringLiteral("rem/nCi"));
    EXPECT_EQ(window.BetaE50UnitLabel->text(), QStringLiteral("rem/nCi"));
}

TEST_F(SetupWindowTest, OlderFirmwareShowsTheDefaultsItIsNotAskedFor) {
    Connect(9);
    Open(SI);

    // Firmware 9 is not asked 0x71 or 0x73, so the list stops after 0x53 and the coefficient,
    // breathing and beta-rate entries show defaults.
    const std::vector<Bytes> expected = {{0x40}, {0x41}, {0x42}, {0x43}, {0x51}, {0x50}, {0x53}};
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(window.BreathingRateEdit->text(), QStringLiteral("8100"));
    EXPECT_EQ(window.AlphaE50Edit->text(), QStringLiteral("4.70E-5"));
    EXPECT_EQ(window.BetaE50Edit->text(), QStringLiteral("1.50E-7"));
    EXPECT_EQ(window.BetaDetectionRateEdit->text(), QStringLiteral("100"));
    EXPECT_EQ(window.AlarmLevelEdit->text(), QStringLiteral("1000"));
    EXPECT_EQ(window.AlarmLevelUnitLabel->text(), QStringLiteral("µSv"));
}

TEST_F(SetupWindowTest, WritingSendsExactlyTheRequestsOfTheFirmware) {
    struct Case {
        uint8_t firmware;
        uint8_t units;
        std::vector<Bytes> requests;
    };
    const float alphaUs = static_cast<float>(1.74e-1 * 0.00027);  // 4.698E-5 Sv/Bq
    const float betaUs = static_cast<float>(5.56e-4 * 0.00027);
    const Case cases[] = {
        // 4242 = 0x1092; the rate travels with the user ID and the alarm level in hundreds.
        {9, SI, {{0x40}, {0x41}, {0x42}, {0x43}, {0x31, 0x07, 30}, {0x20, 1, 2, 3}, {0x21, 0x92, 0x10, 80, 12}}},
        // 9125 = 0x23A5; 0x20 in the mode tells the instrument to show US units.
        {12,
         US,
         {{0x40},
          {0x41},
          {0x42},
          {0x43},
          {0x31, 0x27, 30},
          {0x20, 1, 2, 3},
          {0x21, 0x92, 0x10, 0xD2, 0x04, 0xA5, 0x23},
          Concat({0x70}, FloatBytes(alphaUs), 0),
          Concat({0x72}, FloatBytes(betaUs), 80)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        Connect(c.firmware);
        Open(c.units);
        // Clears the opening read's bytes and message so only the write is compared.
        line->ClearWritten();
        dialogs.shown.clear();

        window.UserIDEdit->setText(QStringLiteral("4242"));
        window.CountryCodeEdit->setText(QStringLiteral("1"));
        window.RegionCodeEdit->setText(QStringLiteral("2"));
        window.EntryCodeEdit->setText(QStringLiteral("3"));
        // Both units give 1234.5: 123.45 mrem times 10. Firmware 9 carries the alarm in hundreds,
        // so 12 is sent and 1200 held. Firmware 12 sends 1234 (0x04D2), the half rounded to even.
        window.AlarmLevelEdit->setText(c.units == US ? QStringLiteral("123.45") : QStringLiteral("1234.5"));
        window.BreathingRateEdit->setText(QStringLiteral("9125"));
        window.BetaDetectionRateEdit->setText(QStringLiteral("80"));
        window.SampleIntervalEdit->setText(QStringLiteral("30"));
        // Filter analysis and lock join the beep checked by the read, so the mode goes out as
        // 0x07, or as 0x27 with the US bit.
        window.FilterAnalysisRadioButton->setChecked(true);
        window.LockRadioButton->setChecked(true);
        window.SetupSpeedButton->click();

        EXPECT_EQ(dialogs.Messages(), QStringList{WrittenText});
        EXPECT_EQ(Requests(), c.requests);
        const sim::InstrumentSettings& held = instrument->Settings();
        EXPECT_EQ(held.userId, 4242);
        EXPECT_EQ(held.countryCode, 1);
        EXPECT_EQ(held.regionCode, 2);
        EXPECT_EQ(held.entryCode, 3);
        EXPECT_EQ(held.storageInterval, 30);
        EXPECT_EQ(held.betaDetectionRate, 80);
        // Only the bits the window controls are compared.
        EXPECT_EQ(held.modeFlags & 0x27, c.units == US ? 0x27 : 0x07);
        if (c.firmware == 12) {
            EXPECT_EQ(held.alarmLevel, 1234);
            EXPECT_EQ(held.breathingRate, 9125);
            EXPECT_EQ(held.alphaDoseCoefficient, alphaUs);
        } else {
            EXPECT_EQ(held.alarmLevel, 1200);
        }
        // Closes this case's port before the next Connect; setting NoPort keeps the destructor
        // from closing it again.
        Ports().Close(connection.Handle);
        connection.Handle = NoPort;
    }
}

TEST_F(SetupWindowTest, SettingTheClockReportsTheDateAndTimeSent) {
    clock.SetCalendar(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    Connect(12);
    // The clock button needs only a connection, so the window is given one directly, without a
    // read.
    window.SetupConnection = connection;
    window.SetTimeSpeedButton->click();

    EXPECT_EQ(dialogs.Messages(), QStringList{QStringLiteral("Clock set to 31.12.2026 23:59:58")});
    // 0x30 carries second, minute, hour, day and month: 58, 59, 23, 31, 12. No year is sent,
    // though the message shows one.
    const std::vector<Bytes> expected = {{0x30, 58, 59, 23, 31, 12}};
    EXPECT_EQ(Requests(), expected);
}

TEST_F(SetupWindowTest, WithoutAPortNothingIsSentAndTheControlsStay) {
    const QString noPort = ResultMessage(ResultNoPort);
    // The controls are filled with values that could be sent, so the missing port alone stops each
    // step.
    window.UserIDEdit->setText(QStringLiteral("5"));
    window.AlphaE50Edit->setText(QStringLiteral("4.70E-5"));
    window.BetaE50Edit->setText(QStringLiteral("1.50E-7"));
    window.AlarmLevelEdit->setText(QStringLiteral("100"));
    window.BreathingRateEdit->setText(QStringLiteral("8100"));
    window.SampleIntervalEdit->setText(QStringLiteral("60"));
    window.BetaDetectionRateEdit->setText(QStringLiteral("100"));
    for (QLineEdit* code : {window.CountryCodeEdit, window.RegionCodeEdit, window.EntryCodeEdit})
        code->setText(QStringLiteral("1"));

    Open(SI);  // connection has no port
    window.SetupSpeedButton->click();
    window.SetTimeSpeedButton->click();

    // One refusal each for the read on opening, the write and the clock.
    EXPECT_EQ(dialogs.Messages(), (QStringList{noPort, noPort, noPort}));
    EXPECT_EQ(window.UserIDEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(window.SampleIntervalEdit->text(), QStringLiteral("60"));
    // No read took place, so neither mode radio button was checked.
    EXPECT_FALSE(window.SamplingRadioButton->isChecked());
    EXPECT_FALSE(window.FilterAnalysisRadioButton->isChecked());
}

TEST_F(SetupWindowTest, ARefusedReadKeepsTheControlsAndTheirUnits) {
    Connect(12);
    Open(SI);
    window.UserIDEdit->setText(QStringLiteral("edited"));
    dialogs.shown.clear();
    // 0x53 is refused with status 5. It comes after 0x51 and 0x50 in the read, so the user ID has
    // already been answered when the read fails.
    instrument->Faults().refusals[0x53] = 5;

    Open(US);

    EXPECT_EQ(dialogs.Messages(), QStringList{ResultMessage(ResultUnexpected)});
    // Nothing from the failed read reaches the controls. The user ID keeps its edited text, and
    // the alarm level keeps its SI value and unit label even though the window was opened in US
    // units.
    EXPECT_EQ(window.UserIDEdit->text(), QStringLiteral("edited"));
    EXPECT_EQ(window.AlarmLevelEdit->text(), QStringLiteral("1000"));
    EXPECT_EQ(window.AlarmLevelUnitLabel->text(), QStringLiteral("µSv"));
}

// An entry that cannot be read or sent stops the write before any request: the entry
// is marked and keeps the keyboard, and the message names it and, for a number that
// cannot be read, the form it expects in the user's decimal separator.
TEST_F(SetupWindowTest, AnEntryThatCannotBeSentStopsTheWriteBeforeAnyRequest) {
    Connect(12);
    const struct {
        uint8_t units;
        QChar separator;
        // Pointer to the member holding the entry, so one loop can reach each edit on the window.
        QLineEdit* TSetupWindow::*edit;
        QString text;
        QString error;    // through the general error report
        QString message;  // or a plain message
    } cases[] = {
        {SI, QLatin1Char('.'), &TSetupWindow::AlphaE50Edit, QString(),
         QStringLiteral("ALPHA e(50) cannot be read: '' is not a valid floating point value.\n"
                        "Type a number such as 4.70E-5, with '.' as the decimal separator."),
         QString()},
        {SI, QLatin1Char('.'), &TSetupWindow::BetaE50Edit, QStringLiteral("4,7E-5"),
         QStringLiteral("BETA e(50) cannot be read: '4,7E-5' is not a valid floating point value.\n"
                        "Type a number such as 1.50E-7, with '.' as the decimal separator."),
         QString()},
        {US, QLatin1Char(','), &TSetupWindow::AlarmLevelEdit, QStringLiteral("10.5"),
         QStringLiteral("Alarm Level cannot be read: '10.5' is not a valid floating point value.\n"
                        "Type a number such as 15,0, with ',' as the decimal separator."),
         QString()},
        {SI, QLatin1Char('.'), &TSetupWindow::UserIDEdit, QStringLiteral("12a"),
         QStringLiteral("User ID cannot be read: '12a' is not a valid integer value.\n"
                        "Type a whole number such as 1."),
         QString()},
        {SI, QLatin1Char(','), &TSetupWindow::SampleIntervalEdit, QString(),
         QStringLiteral("Sample Interval cannot be read: '' is not a valid integer value.\n"
                        "Type a whole number such as 60."),
         QString()},
        {SI, QLatin1Char('.'), &TSetupWindow::UserIDEdit, QStringLiteral("70000"), QString(),
         QStringLiteral("User ID must be a whole number from 0 to 65535.")},
    };
    for (const auto& c : cases) {
        QLineEdit* edit = window.*c.edit;
        SCOPED_TRACE(edit->accessibleName().toStdString());
        // The separator is set before Open, so the values read and the example in the message both
        // use it; "10.5" cannot be read under ','.
        SetRegional(RegionalForms::Fixed(c.separator));
        Open(c.units);
        // Clears the opening read, so an empty line afterwards means the write sent nothing.
        line->ClearWritten();
        dialogs.shown.clear();
        edit->setText(c.text);
        window.SetupSpeedButton->click();
        EXPECT_EQ(dialogs.Errors(), c.error.isNull() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(dialogs.Messages(), c.message.isNull() ? QStringList() : QStringList{c.message});
        EXPECT_TRUE(line->WrittenBytes().empty());
        EXPECT_TRUE(MarkedRefused(edit));
        EXPECT_EQ(window.focusWidget(), edit);
    }
    // None of the cases reached the instrument; its user ID is still the simulator's 17.
    EXPECT_EQ(instrument->Settings().userId, 17);
}

// Whatever font the system puts in place of the form's, no control may cover another
// or reach beyond the window. The rendering is kept for a look.
TEST_F(SetupWindowTest, TheControlsFitTheWindowWithoutCoveringEachOther) {
    Connect(12);
    Open(US);

    // Only Panel1's direct children are compared with each other; the radio buttons sit in other
    // parents and are checked against those below.
    const QList<QWidget*> controls = window.Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        EXPECT_TRUE(window.Panel1->contentsRect().contains(control->geometry())) << control->metaObject()->className();
        for (QWidget* other : controls)
            if (other != control)
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << control->metaObject()->className() << " and " << other->metaObject()->className() << " at "
                    << control->y();
    }
    for (QRadioButton* radio : {window.SamplingRadioButton, window.FilterAnalysisRadioButton, window.LockRadioButton,
                                window.UnlockRadioButton})
        EXPECT_TRUE(radio->parentWidget()->contentsRect().contains(radio->geometry())) << radio->text().toStdString();

    // The save must succeed, so a missing scratch directory fails the test.
    EXPECT_TRUE(window.grab().save(ScratchDir(QStringLiteral("setup_window")) + QStringLiteral("/setup.png")));
}

}  // namespace
