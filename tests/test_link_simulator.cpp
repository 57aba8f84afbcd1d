// Every operation against the simulated instruments, in memory on the virtual clock:
// each model and the firmware versions that change the wire format, then the faults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "link/CorvexAccess.h"
#include "link/InstrumentModels.h"
#include "link/NimbrelErrors.h"
#include "platform/SerialPort.h"
#include "simulator/SimBench.h"
#include "support/Seams.h"
#include "test_link_device.h"

namespace {

// The request payloads the PC wrote, split from the line's bytes.
std::vector<Bytes> SentRequests(const MemoryLine& line) {
    // Each frame is read as a start byte, a length byte whose low 7 bits hold the payload length
    // minus one, one more byte, then the payload, with 6 bytes of overhead in all. A length byte
    // of 0x80 gives a 1-byte payload in a 7-byte frame. A trailing partial frame ends the loop
    // instead of being read past the end.
    const Bytes all = line.WrittenBytes();
    std::vector<Bytes> requests;
    size_t at = 0;
    while (at + 3 <= all.size()) {
        const size_t length = (all[at + 1] & 0x7F) + 1;
        if (at + length + 6 > all.size()) break;
        requests.emplace_back(all.begin() + long(at + 3), all.begin() + long(at + 3 + length));
        at += length + 6;
    }
    return requests;
}

// The first payload byte is the request code; SentRequests never yields an empty payload, since
// its length rule gives at least one byte.
std::vector<uint8_t> CodesOf(const std::vector<Bytes>& requests) {
    std::vector<uint8_t> codes;
    for (const Bytes& r : requests) codes.push_back(r.front());
    return codes;
}

class SimulatorTest : public SeamTest {
protected:
    // A stopped instrument with 30 stored intervals of 10 minutes.
    static sim::SimOptions Options(uint8_t model, uint8_t firmware) {
        sim::SimOptions options;
        options.instrument.model = model;
        options.instrument.firmware = firmware;
        options.instrument.serial = 4321;
        options.instrument.storageInterval = 10;
        options.instrument.storedIntervals = 30;
        options.instrument.sampling = false;
        options.instrument.seed = 7 + model;
        return options;
    }

    void Build(const sim::SimOptions& options) {
        // Closes the handle of an earlier Build before its bench is replaced, so one test can
        // rebuild with new options, as LineFaultsDuringADownload does in its loop.
        if (connection.Handle != NoPort) Ports().Close(connection.Handle);
        bench = std::make_unique<sim::Bench>();
        QString error;
        // The bench starts from the virtual clock's time and calendar, so stored intervals and the
        // start time are reckoned against the test clock.
        ASSERT_TRUE(sim::BuildBench(options, clock.NowMs(), clock.LocalDateTime(), *bench, error))
            << error.toStdString();
        line = &ports.AddPort(QStringLiteral("SIM"), bench->line.get());
        connection.Handle = Ports().Open(QStringLiteral("SIM"));
        connection.Flags = FlagDirect;
    }

    ~SimulatorTest() override { Ports().Close(connection.Handle); }

    // Valid only after Build; the operations under test talk to the first instrument of the bench.
    sim::Instrument& Instrument() { return *bench->instruments.front(); }

    // A fresh record for each call, so values left by an earlier download cannot satisfy a later
    // expectation.
    uint8_t Download() {
        download = std::make_unique<TDownloadRecord>();
        return DownloadData(connection, *download);
    }

    std::unique_ptr<sim::Bench> bench;
    MemoryLine* line = nullptr;
    TComPort connection;
    std::unique_ptr<TDownloadRecord> download;
};

// The protocol's own numbers for each model and the firmware versions that change the
// wire format; the model table must agree with them (ModelTable.AgreesWithTheProtocol).
struct Variant {
    uint8_t model, firmware;
    int channels, channelBytes;  // spectrum
    int entrySize;               // time distribution entry
    bool modelExtra;             // asked 0x44
    TUserSetupForm setupForm;    // what 0x21 carries
    bool coefficients;           // asked and written 0x70..0x73
    // Interval fields that only some variants carry; they are compared only when set.
    bool betaCounts, extraWord;
};

// Each TEST_P below runs once per row of the variants table.
class EveryModel : public SimulatorTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(EveryModel, IdentifyAndReadInformationAndSettings) {
    const Variant& v = GetParam();
    const uint8_t model = v.model, firmware = v.firmware;
    Build(Options(model, firmware));

    TDeviceIdentity id{};
    ASSERT_EQ(IdentifyInstrument(connection, id), 0);
    EXPECT_EQ(id.DeviceModel, model);
    EXPECT_EQ(id.FirmwareVersion, firmware);
    EXPECT_EQ(id.SerialNumber, 4321);
    EXPECT_EQ(id.DeviceFamily, 1);

    TInstrumentInfo info{};
    ASSERT_EQ(ReadInstrumentInfo(connection, info), 0);
    const sim::InstrumentInitialisation& init = Instrument().Initialisation();
    EXPECT_EQ(info.SpectrumOffset, init.spectrumOffset);
    EXPECT_EQ(info.InitExtra1, init.initExtra1);
    EXPECT_EQ(info.InitExtra2, init.initExtra2);
    // The ROI limits and calibration are compared as raw bytes, 10 and 4 of them.
    EXPECT_EQ(0, std::memcmp(info.RoiLimits, init.roiLimits.data(), 10));
    EXPECT_EQ(0, std::memcmp(info.Calibration, init.calibration.data(), 4));
    // Where 0x44 is not asked, both ModelExtra bytes must stay at the zero that {} gave them.
    EXPECT_EQ(info.ModelExtra[0], v.modelExtra ? init.modelExtra[0] : 0);
    EXPECT_EQ(info.ModelExtra[1], v.modelExtra ? init.modelExtra[1] : 0);

    TSetupValues setup{};
    ASSERT_EQ(ReadSetup(connection, setup), 0);
    const sim::InstrumentSettings& s = Instrument().Settings();
    EXPECT_EQ(setup.UserId, s.userId);
    EXPECT_EQ(setup.CountryCode, s.countryCode);
    EXPECT_EQ(setup.RegionCode, s.regionCode);
    EXPECT_EQ(setup.EntryCode, s.entryCode);
    EXPECT_EQ(setup.ModeFlags, s.modeFlags);
    EXPECT_EQ(setup.StorageInterval, s.storageInterval);
    EXPECT_EQ(setup.AlarmLevel, s.alarmLevel);
    // Variants without coefficients must fall back to the default values, not to whatever the
    // simulator holds.
    if (v.coefficients) {
        EXPECT_EQ(setup.BreathingRate, s.breathingRate);
        EXPECT_EQ(setup.AlphaDoseCoefficient, s.alphaDoseCoefficient);
        EXPECT_EQ(setup.AlphaCoefficientAux, s.alphaCoefficientAux);
        EXPECT_EQ(setup.BetaDoseCoefficient, s.betaDoseCoefficient);
        EXPECT_EQ(setup.BetaDetectionRate, s.betaDetectionRate);
    } else {
        EXPECT_EQ(setup.BreathingRate, DefaultBreathingRate);
        EXPECT_EQ(setup.AlphaDoseCoefficient, DefaultAlphaDoseCoefficient);
        EXPECT_EQ(setup.BetaDoseCoefficient, DefaultBetaDoseCoefficient);
    }
}

TEST_P(EveryModel, CompleteDownloadDecodedIntoTheRecord) {
    const Variant& v = GetParam();
    const uint8_t model = v.model, firmware = v.firmware;
    Build(Options(model, firmware));
    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(download->DownloadComplete, 1);

    const int channels = v.channels;
    const int width = v.channelBytes;
    const std::vector<uint8_t> spectrum = Instrument().SpectrumData(clock.NowMs());
    ASSERT_EQ(int(spectrum.size()), channels * width);
    EXPECT_EQ(download->ChannelCount, channels);
    for (int k = 0; k < channels; ++k) {
        int64_t count = 0;
        // Bytes are assembled from the highest index down, so the first byte is least significant:
        // with width 3, bytes 01 02 03 give 0x030201.
        for (int b = width - 1; b >= 0; --b) count = count << 8 | spectrum[size_t(k * width + b)];
        // Going through uint32_t makes a 4-byte channel with its top bit set compare as the
        // negative int32_t the record holds.
        EXPECT_EQ(download->Spectrum[k], int32_t(uint32_t(count))) << "channel " << k + 1;
    }

    const std::vector<TIntervalRecord>& intervals = Instrument().Intervals(clock.NowMs());
    ASSERT_EQ(download->IntervalCount, intervals.size());
    ASSERT_EQ(intervals.size(), 30u);
    for (size_t i = 0; i < intervals.size(); ++i) {
        const TIntervalRecord& got = download->Intervals[i];
        const TIntervalRecord& want = intervals[i];
        EXPECT_EQ(got.Minutes, want.Minutes) << i;
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(got.RoiCounts[r], model == 1 ? int32_t(uint16_t(want.RoiCounts[r])) : want.RoiCounts[r]) << i;
        if (v.betaCounts) EXPECT_EQ(got.BetaCounts, want.BetaCounts) << i;
        if (v.extraWord) EXPECT_EQ(got.ExtraWord, want.ExtraWord) << i;
    }
    const QDateTime start = Instrument().StartTime();
    const TInstrumentTime& t = download->StartTime;
    // The seconds are expected to be 0, whatever the instrument's start time holds.
    EXPECT_EQ((std::vector<int>{t.Second, t.Minute, t.Hour, t.Day, t.Month, t.Year}),
              (std::vector<int>{0, start.time().minute(), start.time().hour(), start.date().day(), start.date().month(),
                                start.date().year()}));

    auto data = std::make_unique<TInstrumentData>();
    // Zeroed so that fields CopyDownloadToRecord leaves untouched have a known value.
    std::memset(data.get(), 0, sizeof(TInstrumentData));
    CopyDownloadToRecord(*download, *data);
    EXPECT_EQ(data->DataValid, 1);
    EXPECT_EQ(data->DeviceModel, model);
    EXPECT_EQ(data->FirmwareVersion, firmware);
    EXPECT_EQ(data->SerialNumber, 4321);
    EXPECT_EQ(data->IntervalCount, 30);
    EXPECT_EQ(data->StorageInterval, 10);
    EXPECT_EQ(data->ChannelCount, channels);
    // The whole array is compared, so entries past the 30th must match as well.
    EXPECT_EQ(0, std::memcmp(data->Intervals, download->Intervals, sizeof data->Intervals));
}

TEST_P(EveryModel, WriteSettingsClockStartStopAndOff) {
    const Variant& v = GetParam();
    const uint8_t model = v.model, firmware = v.firmware;
    Build(Options(model, firmware));

    TSetupValues setup{};
    setup.UserId = 0x0203;
    setup.CountryCode = 44;
    setup.RegionCode = 5;
    setup.EntryCode = 6;
    setup.ModeFlags = ModeBeepOn | ModeButtonLocked;
    setup.StorageInterval = 5;
    setup.AlarmLevel = 1500;
    setup.BreathingRate = 7300;
    setup.AlphaDoseCoefficient = 3.3e-5f;
    setup.AlphaCoefficientAux = 2;
    setup.BetaDoseCoefficient = 2.2e-7f;
    setup.BetaDetectionRate = 60;
    // Only WriteSetup's own requests are left on the line to split.
    line->ClearWritten();
    ASSERT_EQ(WriteSetup(connection, setup), 0);
    std::vector<Bytes> sent = SentRequests(*line);
    // WriteSetup first sends four reads, plus 0x44 where the model asks it, before its writes;
    // these are dropped here.
    const size_t infoRequests = 4 + (v.modelExtra ? 1 : 0);
    ASSERT_GE(sent.size(), infoRequests);
    sent.erase(sent.begin(), sent.begin() + long(infoRequests));
    // 0x20 carries the country, region and entry codes 44, 5, 6.
    std::vector<Bytes> expected = {{0x31, 0x03, 5}, {0x20, 44, 5, 6}};
    // 0x21 starts with the user id 0x0203 low byte first, as 03 02. Here 60 is the beta detection
    // rate and 15 is the alarm 1500 in hundreds.
    if (v.setupForm == TUserSetupForm::RateAndAlarmHundreds) expected.push_back({0x21, 0x03, 0x02, 60, 15});
    if (v.setupForm == TUserSetupForm::AlarmAndBreathing)
        expected.push_back({0x21, 0x03, 0x02, 0xDC, 0x05, 0x84, 0x1C});
    if (v.setupForm == TUserSetupForm::AlarmLevel) expected.push_back({0x21, 0x03, 0x02, 0xDC, 0x05});
    if (v.coefficients) {
        uint8_t a[4], b[4];
        std::memcpy(a, &setup.AlphaDoseCoefficient, 4);
        std::memcpy(b, &setup.BetaDoseCoefficient, 4);
        // Each coefficient goes as the raw 4 bytes of its float in memory order, followed by its
        // aux value 2 or its detection rate 60.
        expected.push_back({0x70, a[0], a[1], a[2], a[3], 2});
        expected.push_back({0x72, b[0], b[1], b[2], b[3], 60});
    }
    EXPECT_EQ(sent, expected);
    const sim::InstrumentSettings& s = Instrument().Settings();
    EXPECT_EQ(s.storageInterval, 5);
    EXPECT_EQ(s.countryCode, 44);
    // With no 0x21 form the user id is never sent, so it is not checked.
    if (v.setupForm != TUserSetupForm::None) EXPECT_EQ(s.userId, 0x0203);
    if (v.coefficients) EXPECT_EQ(s.betaDoseCoefficient, 2.2e-7f);

    clock.SetCalendar(QDateTime(QDate(2026, 7, 9), QTime(8, 30, 15)));
    QString text;
    ASSERT_EQ(SetInstrumentClock(connection, text), 0);
    const QDateTime pc = clock.LocalDateTime();
    EXPECT_LE(std::abs(Instrument().ClockAt(clock.NowMs()).secsTo(pc)), 1);
    // The text repeats the calendar set above as day.month.year hours:minutes:seconds.
    EXPECT_EQ(text, QStringLiteral("09.07.2026 08:30:15"));

    TRecentValues recent{};
    // A stopped instrument refuses both the recent-values query and STOP with
    // ResultInvalidOperation.
    EXPECT_EQ(QueryRecentValues(connection, recent), ResultInvalidOperation);  // not sampling
    EXPECT_EQ(StopMeasurement(connection), ResultInvalidOperation);
    ASSERT_EQ(StartMeasurement(connection), 0);
    EXPECT_TRUE(Instrument().Sampling());
    // The storage interval is now 5 minutes from WriteSetup, so 17 minutes hold 3 whole intervals,
    // which the download below must return.
    clock.Sleep(17 * 60 * 1000);  // three storage intervals and a bit
    ASSERT_EQ(QueryRecentValues(connection, recent), 0);
    EXPECT_EQ(recent.SerialNumber, 4321);
    EXPECT_EQ(recent.ElapsedMinutes, 17);
    EXPECT_TRUE(std::isfinite(recent.AlphaCountRate) && recent.AlphaCountRate >= 0);
    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(download->IntervalCount, 3);
    // START while sampling is refused.
    EXPECT_EQ(StartMeasurement(connection), ResultInvalidOperation);
    ASSERT_EQ(StopMeasurement(connection), 0);
    EXPECT_FALSE(Instrument().Sampling());
    ASSERT_EQ(SwitchOffInstrument(connection), 0);
    TDeviceIdentity id{};
    // Once switched off, nothing answers, so even identification gets ResultNoResponse.
    EXPECT_EQ(IdentifyInstrument(connection, id), ResultNoResponse);
}

using Form = TUserSetupForm;
// One table feeds both the parameterised tests and the ModelTable check, so the two cannot drift
// apart.
const Variant variants[] = {
    // model, firmware, channels, bytes, entry, 0x44, 0x21 form, e(50), beta, extra word
    {1, 12, 50, 3, 11, true, Form::AlarmLevel, false, false, false},
    {2, 10, 60, 4, 32, true, Form::AlarmLevel, false, false, false},
    {2, 11, 60, 4, 21, true, Form::AlarmLevel, false, false, false},
    {3, 9, 60, 4, 25, false, Form::RateAndAlarmHundreds, false, true, false},
    {3, 10, 60, 4, 25, false, Form::AlarmAndBreathing, true, true, false},
    {3, 12, 60, 4, 25, false, Form::AlarmAndBreathing, true, true, false},
    {4, 12, 60, 4, 21, true, Form::AlarmLevel, false, false, false},
    {5, 10, 60, 4, 32, true, Form::None, false, false, true},
    {5, 11, 60, 4, 23, true, Form::None, false, false, true},
    {6, 12, 60, 4, 21, false, Form::None, false, false, false},
};
// Names such as "Model3Firmware12"; each model/firmware pair occurs once in the table, so no two
// names clash.
INSTANTIATE_TEST_SUITE_P(Simulator, EveryModel, ::testing::ValuesIn(variants), [](const auto& info) {
    return "Model" + std::to_string(info.param.model) + "Firmware" + std::to_string(info.param.firmware);
});

TEST(ModelTable, AgreesWithTheProtocol) {
    for (const Variant& v : variants) {
        SCOPED_TRACE("model " + std::to_string(v.model) + " firmware " + std::to_string(v.firmware));
        const TModelRules& rules = ModelRules(v.model, v.firmware);
        EXPECT_EQ(rules.Model, v.model);
        EXPECT_EQ(rules.SpectrumChannels, v.channels);
        EXPECT_EQ(rules.ChannelBytes, v.channelBytes);
        EXPECT_EQ(rules.EntrySize, v.entrySize);
        EXPECT_EQ(rules.ModelExtra, v.modelExtra);
        EXPECT_EQ(rules.SetupForm, v.setupForm);
        EXPECT_EQ(rules.DoseCoefficients, v.coefficients);
        EXPECT_EQ(rules.BetaCounts, v.betaCounts);
        EXPECT_EQ(rules.ExtraWord, v.extraWord);
    }
    // Every firmware of every model has exactly one row; other models none.
    for (int model = 0; model <= 255; ++model) {
        for (int firmware = 0; firmware <= 255; ++firmware) {
            int rows = 0;
            for (const TModelRules& row : ModelTable())
                rows += row.Model == model && firmware >= row.FirmwareFrom && firmware <= row.FirmwareTo;
            ASSERT_EQ(rows, model >= 1 && model <= HighestInstrumentModel ? 1 : 0) << model << "/" << firmware;
        }
    }
    // An EntrySize of 0 is what ModelRules gives for a model that is not in the table.
    EXPECT_EQ(ModelRules(7, 12).EntrySize, 0);  // a model outside the table cannot be decoded
}

TEST_F(SimulatorTest, RefusalsAndTheStatesOfTheInstrument) {
    sim::SimOptions options = Options(3, 12);
    options.instrument.sampling = true;
    options.instrument.faults.postExposureAnalysis = true;
    Build(options);
    // A sampling instrument in post-exposure analysis refuses STOP with ResultPostExposure.
    EXPECT_EQ(StopMeasurement(connection), ResultPostExposure);

    // START while sampling: the clear request is refused and the run request never sent.
    line->ClearWritten();
    EXPECT_EQ(StartMeasurement(connection), ResultInvalidOperation);
    // START sends the clear request 0x34 first and stops at its refusal.
    EXPECT_EQ(CodesOf(SentRequests(*line)), std::vector<uint8_t>{0x34});

    // A refusal value of 7 on 0x61 maps to ResultUnexpected, a value of 1 to
    // ResultInvalidOperation.
    Instrument().Faults().refusals[0x61] = 7;
    EXPECT_EQ(Download(), ResultUnexpected);
    Instrument().Faults().refusals[0x61] = 1;
    EXPECT_EQ(Download(), ResultInvalidOperation);
    Instrument().Faults().refusals[0x51] = sim::SilentStatus;
    line->ClearWritten();
    EXPECT_EQ(Download(), ResultNoResponse);
    const std::vector<uint8_t> codes = CodesOf(SentRequests(*line));
    // With 0x51 silent, the download must stop there; the refusal still set on 0x61 is never
    // reached.
    EXPECT_EQ(codes.back(), 0x51) << "no data request after a failed setup read";
}

// A reply with no intervals still returns 0, but the record must not be marked complete.
TEST_F(SimulatorTest, HeaderOnlyDataIsNoCompleteDownload) {
    sim::SimOptions options = Options(3, 12);
    options.instrument.storedIntervals = 0;
    Build(options);
    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(download->IntervalCount, 0);
    EXPECT_EQ(download->DownloadComplete, 0);
}

TEST_F(SimulatorTest, MeasurementStartedInDecemberReadInJanuary) {
    clock.SetCalendar(QDateTime(QDate(2025, 12, 31), QTime(22, 0)));
    // 30 intervals of 10 minutes are 5 hours before 22:00. Read two days later, the year must come
    // from the start, 2025, not from the PC's 2026.
    Build(Options(3, 12));  // 30 intervals of 10 minutes: started at 17:00 on 31 December
    clock.SetCalendar(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(download->StartTime.Month, 12);
    EXPECT_EQ(download->StartTime.Day, 31);
    EXPECT_EQ(download->StartTime.Year, 2025);
}

TEST_F(SimulatorTest, OversizedTimeDistributionsAreRefusedWithoutOverrun) {
    for (int fault = 0; fault < 2; ++fault) {
        // Fault 0 makes model 3 report 2049 entries; fault 1 makes model 1 give values beyond 16
        // bits. Each must fail with ResultUnexpected and leave the record incomplete.
        sim::SimOptions options = Options(fault == 0 ? 3 : 1, 12);
        if (fault == 0)
            options.instrument.faults.timeDistributionEntries = 2049;
        else
            options.instrument.faults.timeDistributionBeyond16Bits = true;
        Build(options);
        EXPECT_EQ(Download(), ResultUnexpected) << fault;
        EXPECT_EQ(download->DownloadComplete, 0);
    }
}

struct LineFaultCase {
    const char* name;
    sim::LineFaults faults;
    uint8_t expected;
};

TEST_F(SimulatorTest, LineFaultsDuringADownload) {
    auto corrupt = [](sim::Corruption c, int frame) {
        sim::LineFaults f;
        f.corrupt = c;
        f.corruptFrame = frame;
        return f;
    };
    sim::LineFaults echo, noEnd, silent, garbage, paced;
    echo.echo = true;
    noEnd.noEndFrame = true;
    silent.silent = true;
    garbage.garbageBytes = 5;
    paced.pace = true;
    // Echo and pacing must not disturb a download. A missing end frame or silence gives 3, and
    // garbage or any corrupted part gives 4. A corruptFrame of 2 hits a data frame rather than the
    // first.
    const LineFaultCase cases[] = {
        {"echo", echo, 0},
        {"paced", paced, 0},
        {"no end frame", noEnd, 3},
        {"silent", silent, 3},
        {"garbage before every reply", garbage, 4},
        {"bad start", corrupt(sim::Corruption::Start, 0), 4},
        {"bad control check", corrupt(sim::Corruption::ControlCheck, 0), 4},
        {"bad checksum in a data frame", corrupt(sim::Corruption::Checksum, 2), 4},
        {"bad end", corrupt(sim::Corruption::End, 0), 4},
    };
    for (const LineFaultCase& c : cases) {
        sim::SimOptions options = Options(3, 12);
        options.line = c.faults;
        Build(options);
        const uint8_t result = Download();
        EXPECT_EQ(result, c.expected) << c.name;
        // The interval count is checked only when success was both expected and obtained, so a
        // failing case reports a single mismatch.
        if (c.expected == 0 && result == 0) EXPECT_EQ(download->IntervalCount, 30) << c.name;
    }
}

}  // namespace
