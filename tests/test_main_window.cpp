// The main window at work: confirmations, the instrument buttons, taking a download
// in, the Recent read-out, the coefficient fields and the unit switch.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "core/SpectrumPlot.h"
#include "gui/ErrorReport.h"
#include "link/NimbrelErrors.h"
#include "simulator/SimLine.h"
#include "support/AppFixture.h"
#include "windows/TalvikGraphics.h"

namespace {

// The name under which Connect registers the simulated instrument and then picks it from the port
// list.
const QString Port = QStringLiteral("ttyUSB0");
// The message that every instrument button shows when no port is open. The test without a port
// expects it five times, once per button.
const QString NoAccess =
    QStringLiteral("No access to COM Port! Selected port available at this PC? No access by another application?");

// The bytes of a request frame of one payload byte, as the line carries it.
std::vector<uint8_t> Request(uint8_t code) { return {0x42, 0x80, 0x7F, code, code, 0x00, 0x45}; }

// True when the request frame for code appears anywhere in the bytes written so far. It cannot
// tell how often or in which order requests went out, only whether one did.
bool Sent(const MemoryLine& line, uint8_t code) {
    const std::vector<uint8_t> bytes = line.WrittenBytes();
    const std::vector<uint8_t> frame = Request(code);
    return std::search(bytes.begin(), bytes.end(), frame.begin(), frame.end()) != bytes.end();
}

// The fixture holds the simulated instrument, the device that speaks for it on the line, and the
// memory line of its port. Connect builds instrument only when no handler is passed, so tests with
// their own handler leave it null.
class MainWindowTest : public AppTest {
protected:
    sim::InstrumentConfig config;
    std::unique_ptr<sim::Instrument> instrument;
    std::unique_ptr<sim::LineDevice> device;
    MemoryLine* line = nullptr;

    // Defaults for the simulator. Tests change config before calling Connect, because the
    // instrument is built from it there. With 12 stored intervals, a download gives IntervalCount
    // 12, as the stop-and-read test checks.
    MainWindowTest() {
        config.model = 3;
        config.firmware = 12;
        config.storageInterval = 10;
        config.storedIntervals = 12;
    }

    // The instrument on ttyUSB0, chosen in the port list; the messages so far are forgotten.
    void Connect(sim::RequestHandler* handler = nullptr) {
        // The simulator is built from config and from the clock's current time and date, so
        // changes made to config after this point do not reach it.
        if (!handler) {
            instrument = std::make_unique<sim::Instrument>(config, clock.NowMs(), clock.LocalDateTime());
            handler = instrument.get();
        }
        // The fixture owns the device, which must live as long as the port registered on it. The
        // line pointer refers to that port's memory line for the rest of the test.
        device = std::make_unique<sim::LineDevice>(*handler);
        line = &ports.AddPort(Port, device.get());
        ShowMain();
        PickPort(Port);
        // A fatal assertion in a helper returns only from the helper. If connecting shows anything
        // other than exactly this one message, the test still goes on, with the failure recorded.
        ASSERT_EQ(dialogs.Messages(), QStringList({"Instrument connected"}));
        // Forgetting the dialogs and the written bytes means later checks see only what the test's
        // own clicks cause, not the exchange made while connecting.
        dialogs.shown.clear();
        line->ClearWritten();
    }

    void Click(QAbstractButton* button) { button->click(); }
};

TEST_F(MainWindowTest, TheConnectionChainNamesPortAndInstrument) {
    Connect();
    EXPECT_EQ(Main().ConnectionChainLabel->text(), QStringLiteral("ttyUSB0 -> Talvik, SN:1234, SW:12"));
    EXPECT_EQ(Main().Connection.Flags, FlagDirect);
}

// Three "no" answers, one for each confirmation. The buttons are clicked in the same order as the
// titles checked below: Run, then Read, then Off.
TEST_F(MainWindowTest, NoToAConfirmationSendsNothing) {
    Connect();
    dialogs.confirmAnswers = {false, false, false};
    Click(Main().RunButton);
    Click(Main().ReadButton);
    Click(Main().OffButton);
    EXPECT_TRUE(line->WrittenBytes().empty());
    EXPECT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Message), 0);
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 3);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Start sample"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("You really want to clear data?"));
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("Stop sample"));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("You really want to stop sample?"));
    EXPECT_EQ(dialogs.shown[2].title, QStringLiteral("Switch off"));
    EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("You really want to switch the instrument?"));
    // Declining leaves the data record invalid: nothing was downloaded.
    EXPECT_EQ(Data().DataValid, 0);
}

// No Connect here, so no port is open. All three confirmations are answered yes, so each of the
// five buttons gets as far as using the port, and each reports the no-access message.
TEST_F(MainWindowTest, EveryInstrumentButtonWithoutAPortReportsCode1) {
    ShowMain();
    dialogs.confirmAnswers = {true, true, true};
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(Main().RunButton), static_cast<QAbstractButton*>(Main().ReadButton),
          static_cast<QAbstractButton*>(Main().SpeedButton1), static_cast<QAbstractButton*>(Main().OffButton),
          static_cast<QAbstractButton*>(Main().Button1)})
        Click(button);
    EXPECT_EQ(dialogs.Messages(), QStringList(5, NoAccess));
}

TEST_F(MainWindowTest, StopAndReadTakeTheMeasurementIn) {
    Connect();
    // Export is enabled by hand so that the check below shows the new download turning it off.
    Main().ExportButton->setEnabled(true);  // as after an earlier save
    dialogs.confirmAnswers = {true};
    Click(Main().ReadButton);
    EXPECT_EQ(dialogs.Messages(), QStringList({"Data transfer successful."}));
    EXPECT_TRUE(Sent(*line, 0x33));
    EXPECT_EQ(Data().DataValid, 1);
    EXPECT_EQ(Data().IntervalCount, 12);
    EXPECT_EQ(Results().ResultsValid, 1);
    EXPECT_FALSE(Main().ExportButton->isEnabled());
    EXPECT_EQ(Main().SerialNumberEdit->text(), QStringLiteral("1234 FW:12"));
    EXPECT_EQ(Main().IntervalEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(Main().OperationModeEdit->text(), QStringLiteral("Sampling with Pump"));
    EXPECT_FALSE(Main().AlphaExposureEdit->text().isEmpty());
    EXPECT_FALSE(Main().BetaDoseEdit->text().isEmpty());
    EXPECT_EQ(Main().AlphaDoseCoefficientEdit->text(), QStringLiteral("4.70E-5"));
    EXPECT_EQ(Main().BreathingRateEdit->text(), QStringLiteral("8100"));
}

// A refused stop does not end the read: the download request 0x61 still goes out, and the only
// message shown is the success message, with nothing about the refusal.
TEST_F(MainWindowTest, StopRefusedAsInvalidStillDownloadsAndReportsOnlySuccess) {
    config.sampling = false;  // a stopped instrument refuses the stop with status 1
    Connect();
    dialogs.confirmAnswers = {true};
    Click(Main().ReadButton);
    EXPECT_TRUE(Sent(*line, 0x33));
    EXPECT_TRUE(Sent(*line, 0x61));
    EXPECT_EQ(dialogs.Messages(), QStringList({"Data transfer successful."}));
    EXPECT_EQ(Data().DataValid, 1);
}

// With the simulator in post-exposure analysis, the stop gets a refusal that is shown as its own
// message. The download request 0x60 is never sent, and the data stays invalid.
TEST_F(MainWindowTest, StopDuringPostExposureAnalysisDownloadsNothing) {
    config.faults.postExposureAnalysis = true;
    Connect();
    dialogs.confirmAnswers = {true};
    Click(Main().ReadButton);
    EXPECT_EQ(dialogs.Messages(), QStringList({"No access during 180 Minutes post exposure analysis!"}));
    EXPECT_FALSE(Sent(*line, 0x60));
    EXPECT_EQ(Data().DataValid, 0);
}

// A first download fills the results and the graphic window is shown. A second download with no
// time-distribution entries still succeeds, yet it invalidates the results, empties the four
// result fields and hides the graphic window, while the data stays valid with zero intervals.
TEST_F(MainWindowTest, ReadBeforeTheFirstIntervalShowsBothMessagesAndEmptiesTheResults) {
    Connect();
    Click(Main().SpeedButton1);  // a first download with data
    ASSERT_EQ(Results().ResultsValid, 1);
    Main().ShowTimeDistributionGraphic();
    ASSERT_TRUE(GraphicWindow->isVisible());
    dialogs.shown.clear();

    // The running simulator's faults are changed between the two downloads. This works only
    // because Connect built instrument itself.
    instrument->Faults().timeDistributionEntries = 0;  // as right after START
    Click(Main().SpeedButton1);
    EXPECT_EQ(dialogs.Messages(), QStringList({"Data transfer successful.",
                                               "No data available! Wait for finishing the first storage interval."}));
    EXPECT_EQ(Results().ResultsValid, 0);
    EXPECT_EQ(Data().DataValid, 1);
    EXPECT_EQ(Data().IntervalCount, 0);
    for (QLineEdit* edit :
         {Main().AlphaExposureEdit, Main().BetaExposureEdit, Main().AlphaDoseEdit, Main().BetaDoseEdit})
        EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(GraphicWindow->isVisible());
    EXPECT_EQ(Main().SerialNumberEdit->text(), QStringLiteral("1234 FW:12"));  // the info panel is refreshed
}

// A download that fails must leave the whole data record, byte for byte, and the shown exposure
// text exactly as they were after the earlier successful download.
TEST_F(MainWindowTest, AFailedDownloadChangesNothing) {
    Connect();
    Click(Main().SpeedButton1);
    ASSERT_EQ(Data().DataValid, 1);
    // A heap copy of the whole record. The memcmp below compares every byte of it, so any field
    // the failed download touched would show up.
    auto before = std::make_unique<TInstrumentData>(Data());
    const QString exposure = Main().AlphaExposureEdit->text();
    dialogs.shown.clear();
    // The device leaves out the end frame, so the open-ended reply never finishes. The transaction
    // reports no response, which the window shows as the no-response message.
    device->Faults().noEndFrame = true;
    Click(Main().SpeedButton1);
    EXPECT_EQ(dialogs.Messages(), QStringList({"No response! Instrument connected? Right COM port? Cable OK?"}));
    EXPECT_EQ(std::memcmp(before.get(), &Data(), sizeof(TInstrumentData)), 0);
    EXPECT_EQ(Main().AlphaExposureEdit->text(), exposure);
}

// Answers the four recent-value requests with fixed numbers.
class RecentValues : public sim::RequestHandler {
public:
    // Appended as the last byte of the 0x80 answer; the test sets it to choose the dose unit and
    // the alarm state.
    uint8_t flags = 0;
    // Every answer starts with status byte 0. The put lambda appends each float as its four raw
    // bytes in host byte order, two floats per request.
    sim::Reply Handle(const std::vector<uint8_t>& request, int64_t) override {
        std::vector<uint8_t> payload{0};
        auto put = [&](float a, float b) {
            for (float v : {a, b}) {
                uint8_t bytes[4];
                std::memcpy(bytes, &v, 4);
                payload.insert(payload.end(), bytes, bytes + 4);
            }
        };
        // request[0] is the request code. Code 0x40 gets the answer that connecting needs, so
        // Connect succeeds with this handler.
        switch (request[0]) {
        case 0x40: payload.insert(payload.end(), {3, 12, 0xD2, 0x04}); break;
        case 0x81: put(12345.6f, 87.4f); break;
        case 0x82: put(0.01234f, 0.5f); break;
        case 0x83: put(1.5f, 0.0f); break;
        // Read low byte first, 0xD2 0x04 is 1234 and 0x5A 0x00 is 90, which match "Serial Number:
        // 1234" and "Elapsed Time: 90min" in the expected read-out.
        case 0x80: payload.insert(payload.end(), {0xD2, 0x04, 0x5A, 0x00, flags}); break;
        // Any other code is answered with status 5 and no further bytes.
        default: payload[0] = 5;
        }
        // Every request is answered with a single frame.
        return {{sim::Frame{payload, true}}, 0};
    }
};

// With the millirem flag set, all four doses carry mrem. The count rate 12345.6 is shown as
// 1.235E4cpm and 87.4 as 87cpm, and the alarm flag adds the last line.
TEST_F(MainWindowTest, RecentShowsTheRunningValuesLineByLine) {
    RecentValues values;
    values.flags = RecentDosesInMillirem | RecentAlarm;
    Connect(&values);
    Click(Main().Button1);
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].split(QLatin1Char('\n')),
              QStringList({"Serial Number: 1234", "Elapsed Time: 90min", "Alpha Count Rate: 1.235E4cpm",
                           "Beta Count Rate: 87cpm", "Alpha Dose (1 min): 0.0123mrem", "Beta Dose (1 min): 0.5000mrem",
                           "Alpha Dose (Interval): 1.5000mrem", "Beta Dose (Interval): 0.0000mrem", "Alarm"}));

    values.flags = 0;  // microsievert, whatever the window's unit switch says
    // Switching the window's units between the two reads shows that the Recent units come only
    // from the instrument's flags.
    Click(Main().UnitsButton);
    dialogs.shown.clear();
    Click(Main().Button1);
    const QStringList lines = dialogs.Messages()[0].split(QLatin1Char('\n'));
    // lines[4] is the first dose line and lines[8] the alarm line of the nine-line read-out.
    EXPECT_EQ(lines[4], QStringLiteral("Alpha Dose (1 min): 0.0123µSv"));
    EXPECT_EQ(lines[8], QStringLiteral("No alarm"));
}

// A simulator that is not sampling refuses the recent-value request, which is reported as an
// invalid operation.
TEST_F(MainWindowTest, RecentRefusedWhenNotSampling) {
    config.sampling = false;
    Connect();
    Click(Main().Button1);
    EXPECT_EQ(dialogs.Messages(), QStringList({"Invalid operation! First start or stop measurement!"}));
}

// Under a decimal comma, SI to US turns 4,7E-5 Sv/Bq into 4.7e-5 × 100 rem/Sv × 37 Bq/nCi =
// 0.1739, shown as 1,74E-1 rem/nCi. Converting back writes two decimals, 4,70E-5, one more digit
// than was typed.
TEST_F(MainWindowTest, TheUnitSwitchConvertsTheCoefficientsWithADecimalComma) {
    SetRegional(RegionalForms::Fixed(QLatin1Char(',')));
    ShowMain();
    // The form's own start texts.
    Main().AlphaDoseCoefficientEdit->setText(QStringLiteral("4,7E-5"));
    Main().BetaDoseCoefficientEdit->setText(QStringLiteral("1,5E-7"));
    Click(Main().UnitsButton);
    EXPECT_EQ(Main().UnitSystem, UnitsUS);
    EXPECT_EQ(Main().UnitsButton->text(), QStringLiteral("US -> SI"));
    EXPECT_EQ(Main().AlphaDoseCoefficientEdit->text(), QStringLiteral("1,74E-1"));
    EXPECT_EQ(Main().AlphaDosisCoefficientLabel->text(), QStringLiteral("rem/nCi"));
    Click(Main().UnitsButton);
    EXPECT_EQ(Main().UnitSystem, UnitsSI);
    EXPECT_EQ(Main().UnitsButton->text(), QStringLiteral("SI -> US"));
    EXPECT_EQ(Main().AlphaDoseCoefficientEdit->text(), QStringLiteral("4,70E-5"));
    EXPECT_EQ(Main().BetaDoseCoefficientEdit->text(), QStringLiteral("1,50E-7"));
    EXPECT_EQ(Main().BetaDoseCoefficientLabel->text(), QStringLiteral("Sv/Bq"));
    // No error dialog appears, because every text was read under the comma.
    EXPECT_TRUE(dialogs.Errors().isEmpty());
}

// The start text uses a decimal point. Downloading, recalculating and then switching units must
// raise no error under the user's own separator.
TEST_F(MainWindowTest, TheStartTextsReadUnderTheUsersSeparator) {
    // A new user with a decimal point can recalculate and switch units at once.
    EXPECT_EQ(Main().AlphaDoseCoefficientEdit->text(), QStringLiteral("4.7E-5"));
    Connect();
    Click(Main().SpeedButton1);
    Click(Main().RecalculateButton);
    Click(Main().UnitsButton);
    EXPECT_TRUE(dialogs.Errors().isEmpty());
    EXPECT_EQ(Main().AlphaExposureEdit->text().contains(QStringLiteral("pCih/L")) ||
                  Main().AlphaExposureEdit->text().contains(QStringLiteral("pCih/L")),
              true);
}

// A breathing rate that cannot be parsed is reported with an example value. Both the stored dose
// and its shown text stay unchanged.
TEST_F(MainWindowTest, RecalculateWithABadTextKeepsTheResults) {
    Connect();
    Click(Main().SpeedButton1);
    const double dose = Results().Intervals[Results().IntervalCount - 1].AlphaDose;
    const QString shown = Main().AlphaDoseEdit->text();
    Main().BreathingRateEdit->setText(QStringLiteral("81x0"));
    Click(Main().RecalculateButton);
    EXPECT_EQ(dialogs.Errors(), QStringList({"Breathing Rate cannot be read: '81x0' is not a valid integer value.\n"
                                             "Type a whole number such as 8100."}));
    EXPECT_EQ(Results().Intervals[Results().IntervalCount - 1].AlphaDose, dose);
    EXPECT_EQ(Main().AlphaDoseEdit->text(), shown);

    // A doubled breathing rate doubles a measured dose.
    Main().BreathingRateEdit->setText(QStringLiteral("16200"));
    Click(Main().RecalculateButton);
    // Guarded by dose > 0, because a zero dose has nothing to double and the tolerance 1e-9 × dose
    // would be zero.
    if (dose > 0) EXPECT_NEAR(Results().Intervals[Results().IntervalCount - 1].AlphaDose, 2 * dose, 1e-9 * dose);
}

// The results are filled by hand, without a download. A value of -1 marks a result below the
// limit: the panel shows "<" and the limit instead, 0.719403 as 0.72 and 0.0997802 as 0.1. The
// error 8.4 shows as ±8%, and 385.454 as 385.5.
TEST_F(MainWindowTest, TheResultsPanelMarksMeasuredAndBelowLimitValues) {
    ShowMain();
    Results().ResultsValid = 1;
    Results().IntervalCount = 1;
    Results().Units = {QStringLiteral("Bqh/m³"), QStringLiteral("µSv"), QStringLiteral("Bq/m³")};
    TIntervalResults& r = Results().Intervals[0];
    r.AlphaExposure = 12.34;
    r.AlphaExposureError = 8.4;
    r.AlphaDose = 385.454;
    r.BetaExposure = -1;
    r.BetaExposureDL = 0.719403;
    r.BetaDose = -1;
    r.BetaDoseDL = 0.0997802;
    Main().ShowResultsPanel();
    EXPECT_EQ(Main().AlphaExposureEdit->text(), QStringLiteral("12.34 Bqh/m³ ±8%"));
    // A measured value is shown in bold; a below-limit value is not.
    EXPECT_TRUE(Main().AlphaExposureEdit->font().bold());
    EXPECT_EQ(Main().AlphaDoseEdit->text(), QStringLiteral("385.5 µSv"));
    EXPECT_EQ(Main().BetaExposureEdit->text(), QStringLiteral("< 0.72 Bqh/m³"));
    EXPECT_FALSE(Main().BetaExposureEdit->font().bold());
    EXPECT_EQ(Main().BetaDoseEdit->text(), QStringLiteral("< 0.1 µSv"));
}

// Instruments that do not report their beta detection rate leave it 0 in the record:
// the beta channel cannot be evaluated, and the panel says so instead of showing a
// detection limit of 0. The stored results stay the marker, not above 0.
TEST_F(MainWindowTest, ABetaChannelWithoutDetectionRateIsNotEvaluated) {
    config.model = 2;
    config.firmware = 11;
    Connect();
    dialogs.confirmAnswers = {true};
    Click(Main().ReadButton);
    // Guards the premise: the simulator for model 2 with firmware 11 really leaves the beta rate
    // at 0 after the download.
    ASSERT_EQ(Data().BetaDetectionRate, 0);
    const TIntervalResults& last = Results().Intervals[Results().IntervalCount - 1];
    EXPECT_LT(last.BetaDose, 0);
    EXPECT_EQ(Main().BetaExposureEdit->text(), QStringLiteral("not evaluated"));
    EXPECT_EQ(Main().BetaDoseEdit->text(), QStringLiteral("not evaluated"));
    EXPECT_FALSE(Main().BetaDoseEdit->font().bold());
    EXPECT_TRUE(Main().AlphaDoseEdit->text().endsWith(QStringLiteral(" µSv")));
}

// The filter-analysis mode is shown bold on red, and the pump mode plain on grey.
TEST_F(MainWindowTest, TheInfoPanelShowsTheModeInItsColours) {
    ShowMain();
    Data().DataValid = 1;
    Data().SerialNumber = 0;
    Data().FirmwareVersion = 0;
    Data().StorageInterval = 60;
    Data().IntervalCount = 2048;
    // As the expected period shows, these fields give minute 5, hour 14, day 15, month 3 and year
    // 2011; the first field does not appear in the text.
    Data().StartTime = {0, 5, 14, 15, 3, 2011};
    Data().ModeFlags = ModeFilterAnalysis;
    Main().ShowInfoPanel();
    EXPECT_EQ(Main().SerialNumberEdit->text(), QStringLiteral("0 FW:0"));
    EXPECT_EQ(Main().OperationModeEdit->text(), QStringLiteral("Filter Analysis"));
    EXPECT_TRUE(Main().OperationModeEdit->font().bold());
    EXPECT_EQ(Main().OperationModeEdit->palette().color(QPalette::Base), QColor(255, 0, 0));
    // 2048 intervals of 60 minutes: 122880 minutes after the start.
    EXPECT_EQ(Main().TimePeriodEdit->text(), QStringLiteral("15.03.2011 14:05 ... 08.06.2011 22:05"));
    Data().ModeFlags = 0;
    Main().ShowInfoPanel();
    EXPECT_EQ(Main().OperationModeEdit->text(), QStringLiteral("Sampling with Pump"));
    EXPECT_FALSE(Main().OperationModeEdit->font().bold());
    EXPECT_EQ(Main().OperationModeEdit->palette().color(QPalette::Base), QColor(192, 192, 192));

    // A damaged start time ends the refresh with the conversion error; what was filled stays.
    Data().StartTime.Month = 13;
    // The serial number is changed before the failing refresh, to show that fields filled before
    // the start time is converted are still updated.
    Data().SerialNumber = 77;
    // The refresh is run through RunHandler, which returns false here, and exactly one error
    // dialog is shown while the period text keeps its earlier value.
    EXPECT_TRUE(RunHandler([&] { Main().ShowInfoPanel(); }) == false);
    EXPECT_EQ(Main().SerialNumberEdit->text(), QStringLiteral("77 FW:0"));
    EXPECT_EQ(Main().TimePeriodEdit->text(), QStringLiteral("15.03.2011 14:05 ... 08.06.2011 22:05"));
    EXPECT_EQ(dialogs.Errors().size(), 1);
}

// Without valid results the button shows nothing. After a download, the window appears and points
// at the window's own results record.
TEST_F(MainWindowTest, TheTimeDistributionButtonDoesNothingWithoutData) {
    ShowMain();
    Click(Main().ShowTimeDistributionButton);
    EXPECT_FALSE(GraphicWindow->isVisible());
    Connect();
    Click(Main().SpeedButton1);
    Click(Main().ShowTimeDistributionButton);
    EXPECT_TRUE(GraphicWindow->isVisible());
    EXPECT_EQ(GraphicWindow->Results, &Results());
}

}  // namespace

namespace {

// The window as the operator sees it after STOP, in both unit systems; the pictures
// land in the test's scratch folder for a look.
TEST_F(MainWindowTest, AfterStopBothUnitSystemsFillTheWindow) {
    // With 48 stored intervals, the window is filled with more data than the default 12.
    config.storedIntervals = 48;
    Connect();
    dialogs.confirmAnswers = {true};
    Click(Main().ReadButton);
    ASSERT_EQ(Results().ResultsValid, 1);
    const QString folder = ScratchDir(QStringLiteral("main_window"));
    // The window is rendered into an image and saved as a PNG file; the test needs the save to
    // succeed.
    ASSERT_TRUE(Main().grab().save(folder + QStringLiteral("/si.png")));
    EXPECT_TRUE(Main().AlphaDoseEdit->text().endsWith(QStringLiteral("µSv")));
    Click(Main().UnitsButton);
    ASSERT_TRUE(Main().grab().save(folder + QStringLiteral("/us.png")));
    EXPECT_TRUE(Main().AlphaDoseEdit->text().endsWith(QStringLiteral("mrem")));
    EXPECT_TRUE(Main().AlphaExposureEdit->text().contains(QStringLiteral("pCih/L")));
    EXPECT_EQ(Main().AlphaDosisCoefficientLabel->text(), QStringLiteral("rem/nCi"));
}

}  // namespace

namespace {

// Choosing an entry with the keyboard (no drop-down first) must not leave the earlier
// port held.
TEST_F(MainWindowTest, ChoosingAgainWithoutTheDropDownReleasesTheEarlierPort) {
    Connect();
    ASSERT_TRUE(ports.IsOpen(Port));
    // Running the port check again on the same selection reconnects. Exactly one message and one
    // open port mean the earlier handle was released before the new one was opened.
    Main().CheckSelectedComPort();
    EXPECT_EQ(dialogs.Messages(), QStringList({"Instrument connected"}));
    EXPECT_EQ(Ports().OpenCount(), 1);
    EXPECT_EQ(Main().Connection.Flags, FlagDirect);
}

// Choosing a port connects to it, and a port with nothing behind it holds the window
// for five seconds: only a deliberate choice from the opened list connects. A wheel
// notch over the closed box changes nothing; an arrow key or a letter opens the list.
TEST_F(MainWindowTest, APortIsChosenOnlyFromTheOpenedList) {
    // Two ports with no device behind them; the first of them is the box's initial entry.
    ports.AddPort(QStringLiteral("ttyS0"), nullptr);  // nothing behind it
    ports.AddPort(QStringLiteral("ttyS1"), nullptr);
    ShowMain();
    TPortComboBox* box = Main().PortSelectionComboBox;
    ASSERT_EQ(box->currentText(), QStringLiteral("ttyS0"));
    // Checks that nothing was chosen: no connection handle, no port open and no dialog shown.
    const auto nothingChosen = [&](const char* what) {
        EXPECT_EQ(Main().Connection.Handle, NoPort) << what;
        EXPECT_EQ(Ports().OpenCount(), 0) << what;
        EXPECT_TRUE(dialogs.shown.empty()) << what;
    };

    // One wheel notch down and one up over the closed box leave the first port selected and open
    // nothing.
    for (const int delta : {-120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        nothingChosen("wheel");
        EXPECT_EQ(box->currentText(), QStringLiteral("ttyS0"));
    }
    // Each of these keys opens the list without choosing an entry. Hiding the list afterwards
    // makes the next key start again from a closed box.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_T}) {
        QTest::keyClick(box, key);
        nothingChosen("key");
        EXPECT_TRUE(box->view()->isVisible()) << "the list opens on key " << key;
        box->hidePopup();
    }

    // Enter on the second port of the opened list chooses it, and it is silent.
    box->showPopup();
    // Selecting the second row and pressing Return in the list commits the choice and connects.
    // The port stays open with a handle, but with no device behind it the exchange gets no answer.
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("ttyS1"));
    EXPECT_NE(Main().Connection.Handle, NoPort);
    // Choosing the silent port shows only the no-response message; the connected message never
    // appears.
    EXPECT_EQ(dialogs.Messages(),
              QStringList({QStringLiteral("No response! Instrument connected? Right COM port? Cable OK?")}));
}

}  // namespace
