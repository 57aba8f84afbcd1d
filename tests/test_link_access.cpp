// The instrument commands and the download against small scripted devices.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "link/CorvexAccess.h"
#include "link/NimbrelErrors.h"
#include "platform/SerialPort.h"
#include "support/Seams.h"
#include "test_link_device.h"

namespace {

// Copies the float's bit pattern into a 32-bit integer and emits it low byte first, the order the
// scripted replies use for float fields; 12.5f has the bits 0x41480000 and becomes {0x00, 0x00,
// 0x48, 0x41}.
Bytes FloatBytes(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// Puts the scripted CommandDevice behind port COM1, opens it through Ports() and scripts a model
// 3, firmware 12 instrument, so each test starts from a working link.
class AccessTest : public SeamTest {
protected:
    AccessTest() {
        ports.AddPort(QStringLiteral("COM1"), &device);
        connection.Handle = Ports().Open(QStringLiteral("COM1"));
        connection.Flags = FlagDirect;
        Answer(3, 12);
    }
    // The handle opened in the constructor is closed here, so each test releases COM1.
    ~AccessTest() override { Ports().Close(connection.Handle); }

    // A well-behaved instrument of the given model and firmware.
    void Answer(uint8_t model, uint8_t firmware) {
        // Assigns every listed code afresh, so calling it again also restores statuses changed and
        // answers erased by an earlier case; raw replies are not touched. Byte 0 of each payload
        // is the status.
        auto& a = device.answers;
        // Serial 0xD2,0x04 is read low byte first, giving 0x04D2 = 1234; the trailing 9 is the
        // family byte, which is ignored for model 3.
        a[0x40] = {0, model, firmware, 0xD2, 0x04, 9};
        // The 8 becomes SpectrumOffset; the rest, with 0x42's first four, are ten ROI limits that
        // are read back one higher: 9,19,20,29,30,39,40,44,45,49 become
        // 10,20,21,30,31,40,41,45,46,50.
        a[0x41] = {0, 8, 9, 19, 20, 29, 30, 39};
        // The trailing 11 and 33 come back as InitExtra1 12 and InitExtra2 34, one higher as well.
        a[0x42] = {0, 40, 44, 45, 49, 11, 33};
        // Calibration bytes, which are taken over unchanged.
        a[0x43] = {0, 20, 5, 10, 21};
        // Asked for only by models 1, 2, 4 and 5; its 0x12 lands in ModelExtra[0].
        a[0x44] = {0, 0x12, 0x34};
        // Country 49, region 7, entry code 3.
        a[0x50] = {0, 49, 7, 3};
        a[0x51] = {0, 0x11, 0x00, 0xE8, 0x03, 0x50, 0x1F};  // user 17, alarm 1000, breathing 8016
        // Mode flags 5 and storage interval 10.
        a[0x53] = {0, 0x05, 10};
        // Alpha dose coefficient followed by its aux byte 7.
        a[0x71] = Concat({{0}, FloatBytes(2.5e-5f), {7}});
        // Beta dose coefficient followed by the beta detection rate 40.
        a[0x73] = Concat({{0}, FloatBytes(3.0e-7f), {40}});
        // Write and control commands are acknowledged with a bare status 0.
        for (uint8_t code : {0x20, 0x21, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x70, 0x72}) a[code] = {0};
        // 0x39,0x30 is serial 0x3039 = 12345, 0x2A,0x00 is 42 elapsed minutes, and 3 is
        // RecentDosesInMillirem | RecentAlarm.
        a[0x80] = {0, 0x39, 0x30, 0x2A, 0x00, 0x03};
        a[0x81] = Concat({{0}, FloatBytes(12.5f), FloatBytes(80.25f)});
        a[0x82] = Concat({{0}, FloatBytes(0.5f), FloatBytes(0.25f)});
        a[0x83] = Concat({{0}, FloatBytes(3.5f), FloatBytes(1.75f)});
    }

    // Each value is picked so its bytes can be recognised in the writes: UserId 0x1234 goes out as
    // 0x34,0x12, AlarmLevel 2599 = 0x0A27 as 0x27,0x0A, BreathingRate 7000 = 0x1B58 as 0x58,0x1B,
    // and the two mode flags go out together as 0x05.
    TSetupValues SomeSetup() const {
        TSetupValues s{};
        s.UserId = 0x1234;
        s.CountryCode = 1;
        s.RegionCode = 2;
        s.EntryCode = 3;
        s.ModeFlags = ModeBeepOn | ModeFilterAnalysis;
        s.StorageInterval = 15;
        s.AlarmLevel = 2599;
        s.BreathingRate = 7000;
        s.AlphaDoseCoefficient = 4.7e-5f;
        s.AlphaCoefficientAux = 9;
        s.BetaDoseCoefficient = 1.5e-7f;
        s.BetaDetectionRate = 55;
        return s;
    }

    // Records every request payload; tests edit answers and raw before each call.
    CommandDevice device;
    TComPort connection;
};

using Codes = std::vector<uint8_t>;

// One row of the table: operation picks the lambda, and code names the reply whose status byte is
// replaced.
struct StatusCase {
    const char* operation;
    uint8_t code;  // the command whose status is changed
    uint8_t status;
    uint8_t expected;
};

// Status 1 becomes 12 for every operation, and status 2 or 0xFF becomes 5. Status 5 becomes 16
// only for stop; the other operations give 5.
TEST_F(AccessTest, StatusBecomesResultCode) {
    const std::map<std::string, std::function<uint8_t()>> operations = {
        {"stop", [&] { return StopMeasurement(connection); }},
        {"off", [&] { return SwitchOffInstrument(connection); }},
        {"recent",
         [&] {
             TRecentValues v{};
             return QueryRecentValues(connection, v);
         }},
        {"identify",
         [&] {
             TDeviceIdentity id{};
             return IdentifyInstrument(connection, id);
         }},
    };
    const StatusCase cases[] = {
        {"stop", 0x33, 0, 0},     {"stop", 0x33, 1, 12},     {"stop", 0x33, 5, 16},   {"stop", 0x33, 2, 5},
        {"stop", 0x33, 0xFF, 5},  {"off", 0x35, 1, 12},      {"off", 0x35, 5, 5},     {"off", 0x35, 2, 5},
        {"recent", 0x81, 2, 12},  {"recent", 0x83, 2, 12},   {"recent", 0x80, 1, 12}, {"recent", 0x82, 5, 5},
        {"identify", 0x40, 2, 5}, {"identify", 0x40, 1, 12},
    };
    // Rescripting first keeps one case's status from leaking into the next.
    for (const StatusCase& c : cases) {
        Answer(3, 12);
        device.answers[c.code][0] = c.status;
        EXPECT_EQ(operations.at(c.operation)(), c.expected) << c.operation << " status " << int(c.status);
    }
    // A line failure is passed on as it is.
    device.answers.erase(0x33);
    // A default TComPort has no open handle, which is reported as ResultNoPort before anything is
    // sent.
    EXPECT_EQ(StopMeasurement(connection), ResultNoResponse);
    EXPECT_EQ(StopMeasurement(TComPort{}), ResultNoPort);
}

// For model 3 the family stays 1 whatever byte six says; above model six byte six is read as the
// family.
TEST_F(AccessTest, IdentifyTakesTheFamilyFromByteSixOnlyAboveModelSix) {
    TDeviceIdentity id{};
    ASSERT_EQ(IdentifyInstrument(connection, id), 0);
    EXPECT_EQ(id.DeviceModel, 3);
    EXPECT_EQ(id.FirmwareVersion, 12);
    EXPECT_EQ(id.SerialNumber, 1234);
    EXPECT_EQ(id.DeviceFamily, 1);  // byte 6 says 9 but is not read for model 3

    // Model 200 with serial bytes 0x67,0x12 gives serial 0x1267; its byte six, 4, is taken as the
    // family.
    device.answers[0x40] = {0, 200, 3, 0x67, 0x12, 4};
    ASSERT_EQ(IdentifyInstrument(connection, id), 0);
    EXPECT_EQ(id.DeviceModel, 200);
    EXPECT_EQ(id.DeviceFamily, 4);
    EXPECT_EQ(id.SerialNumber, 0x1267);
}

TEST_F(AccessTest, InstrumentInfoAddsOneToLimitsAndAsksForTheModelBytesByModel) {
    device.answers[0x41][2] = 255;  // ROI1-L 255 wraps to 0
    // Each model is read from a fresh script, so the request log shows whether 0x44 was asked.
    for (uint8_t model = 1; model <= 7; ++model) {
        Answer(model, 12);
        device.answers[0x41][2] = 255;
        device.requests.clear();
        TInstrumentInfo info{};
        ASSERT_EQ(ReadInstrumentInfo(connection, info), 0) << int(model);
        const bool extra = model == 1 || model == 2 || model == 4 || model == 5;
        EXPECT_EQ(device.Codes(), extra ? Codes({0x40, 0x41, 0x42, 0x43, 0x44}) : Codes({0x40, 0x41, 0x42, 0x43}));
        EXPECT_EQ(info.ModelExtra[0], extra ? 0x12 : 0) << int(model);
        EXPECT_EQ(info.DeviceModel, model);
        EXPECT_EQ(info.SpectrumOffset, 8);
        // Raw limits plus one; the first raw limit was set to 255, and 255 + 1 wraps to 0 in a
        // byte.
        const uint8_t limits[10] = {0, 20, 21, 30, 31, 40, 41, 45, 46, 50};
        EXPECT_EQ(0, std::memcmp(info.RoiLimits, limits, 10));
        EXPECT_EQ(info.InitExtra1, 12);
        EXPECT_EQ(info.InitExtra2, 34);
        const uint8_t cal[4] = {20, 5, 10, 21};
        EXPECT_EQ(0, std::memcmp(info.Calibration, cal, 4));
    }
}

// Status 1 on 0x43 stops the read: the model and limits from 0x40 to 0x42 stay filled, Calibration
// stays at its zero start and 0x44 is never asked.
TEST_F(AccessTest, FailingStepKeepsTheValuesOfTheStepsBefore) {
    device.answers[0x43][0] = 1;
    TInstrumentInfo info{};
    EXPECT_EQ(ReadInstrumentInfo(connection, info), ResultInvalidOperation);
    EXPECT_EQ(info.DeviceModel, 3);
    EXPECT_EQ(info.RoiLimits[9], 50);
    EXPECT_EQ(info.Calibration[0], 0);
    EXPECT_EQ(device.Codes(), Codes({0x40, 0x41, 0x42, 0x43}));
}

// For model 3, firmware 12 the settings are read as 0x51, 0x50, 0x53, after the identity and info
// reads and before the coefficient reads 0x71 and 0x73.
TEST_F(AccessTest, SetupOfTheNewerTalvikIncludesItsDoseCoefficients) {
    TSetupValues setup{};
    ASSERT_EQ(ReadSetup(connection, setup), 0);
    EXPECT_EQ(device.Codes(), Codes({0x40, 0x41, 0x42, 0x43, 0x51, 0x50, 0x53, 0x71, 0x73}));
    EXPECT_EQ(setup.UserId, 17);
    EXPECT_EQ(setup.AlarmLevel, 1000);
    // 0x50,0x1F read low byte first is 0x1F50 = 8016.
    EXPECT_EQ(setup.BreathingRate, 8016);
    EXPECT_EQ(setup.CountryCode, 49);
    EXPECT_EQ(setup.RegionCode, 7);
    EXPECT_EQ(setup.EntryCode, 3);
    EXPECT_EQ(setup.ModeFlags, 5);
    EXPECT_EQ(setup.StorageInterval, 10);
    EXPECT_EQ(setup.AlphaDoseCoefficient, 2.5e-5f);
    EXPECT_EQ(setup.AlphaCoefficientAux, 7);
    EXPECT_EQ(setup.BetaDoseCoefficient, 3.0e-7f);
    EXPECT_EQ(setup.BetaDetectionRate, 40);
}

TEST_F(AccessTest, SetupWithoutCoefficientsGetsTheDefaultsEvenWhenItFails) {
    struct Case {
        uint8_t model, firmware;
        uint8_t refused;  // command answered with status 1, 0 for none
        uint8_t expected;
    };
    // Firmware 9 on model 3 and models 1 and 5 ask for no coefficients. A refusal of 0x50 or 0x40
    // on the model that does ask still ends with the defaults in place.
    const Case cases[] = {{3, 9, 0, 0}, {1, 12, 0, 0}, {5, 10, 0, 0}, {3, 12, 0x50, 12}, {3, 12, 0x40, 12}};
    for (const Case& c : cases) {
        Answer(c.model, c.firmware);
        if (c.refused) device.answers[c.refused][0] = 1;
        device.requests.clear();
        TSetupValues setup{};
        // A marker value that shows the aux byte is left alone whenever no coefficients are read.
        setup.AlphaCoefficientAux = 0xAA;
        EXPECT_EQ(ReadSetup(connection, setup), c.expected);
        // The default rate wins even where 0x51 carried 8016, both when no coefficients are read
        // and when an earlier step failed.
        EXPECT_EQ(setup.BreathingRate, DefaultBreathingRate);
        EXPECT_EQ(setup.AlphaDoseCoefficient, DefaultAlphaDoseCoefficient);
        EXPECT_EQ(setup.BetaDoseCoefficient, DefaultBetaDoseCoefficient);
        EXPECT_EQ(setup.AlphaCoefficientAux, 0xAA);  // left as it was
        for (uint8_t code : device.Codes()) EXPECT_LT(code, 0x70) << "no coefficient request";
    }
    // A failing coefficient read still leaves usable coefficients behind.
    Answer(3, 12);
    // Status 5 on the beta read gives ResultUnexpected; the breathing rate and alpha coefficient
    // already read stay, and only the beta coefficient falls back to its default.
    device.answers[0x73][0] = 5;
    TSetupValues setup{};
    EXPECT_EQ(ReadSetup(connection, setup), ResultUnexpected);
    EXPECT_EQ(setup.BreathingRate, 8016);
    EXPECT_EQ(setup.AlphaDoseCoefficient, 2.5e-5f);
    EXPECT_EQ(setup.BetaDoseCoefficient, DefaultBetaDoseCoefficient);
}

TEST_F(AccessTest, WriteSetupSendsTheFormsOfEachModelAndFirmware) {
    // Code 0x70 is followed by the alpha coefficient and its aux byte 9; 0x72 is followed by the
    // beta coefficient and detection rate 55.
    const Bytes alpha = Concat({{0x70}, FloatBytes(4.7e-5f), {9}});
    const Bytes beta = Concat({{0x72}, FloatBytes(1.5e-7f), {55}});
    struct Case {
        uint8_t model, firmware;
        std::vector<Bytes> writes;
    };
    // Every model gets 0x31 with mode flags 5 and interval 15, then 0x20 with country, region and
    // entry.
    const Bytes common1 = {0x31, 0x05, 15}, common2 = {0x20, 1, 2, 3};
    // Model 3 firmware 9 sends 0x21 with the user id, 55 and 25. Model 3 firmware 10 adds alarm
    // and breathing rate, then the coefficient writes. Models 1, 2 and 4 send the user id and
    // alarm, and models 5 and 6 send no 0x21.
    const Case cases[] = {
        {3, 9, {common1, common2, {0x21, 0x34, 0x12, 55, 25}}},
        {3, 10, {common1, common2, {0x21, 0x34, 0x12, 0x27, 0x0A, 0x58, 0x1B}, alpha, beta}},
        {1, 12, {common1, common2, {0x21, 0x34, 0x12, 0x27, 0x0A}}},
        {2, 10, {common1, common2, {0x21, 0x34, 0x12, 0x27, 0x0A}}},
        {4, 12, {common1, common2, {0x21, 0x34, 0x12, 0x27, 0x0A}}},
        {5, 11, {common1, common2}},
        {6, 12, {common1, common2}},
    };
    for (const Case& c : cases) {
        Answer(c.model, c.firmware);
        device.requests.clear();
        ASSERT_EQ(WriteSetup(connection, SomeSetup()), 0) << int(c.model);
        // Skips the identification reads 0x40 to 0x43, plus 0x44 for the models that ask it: one
        // more for models 1, 2, 4 and 5.
        const std::vector<Bytes> writes(device.requests.begin() + 4 + (c.model != 3 && c.model != 6),
                                        device.requests.end());
        EXPECT_EQ(writes, c.writes) << int(c.model) << "/" << int(c.firmware);
    }
}

TEST_F(AccessTest, WriteSetupSendsNothingToAnInstrumentThatCannotSayWhatItIs) {
    // With 0x40 or 0x42 silent, every code sent is a read of 0x40 or above, so no write code from
    // 0x20 to 0x35 goes out.
    for (uint8_t failing : {0x40, 0x42}) {
        Answer(3, 12);
        device.answers.erase(failing);
        device.requests.clear();
        EXPECT_EQ(WriteSetup(connection, SomeSetup()), ResultNoResponse);
        for (uint8_t code : device.Codes()) EXPECT_GE(code, 0x40) << "nothing written";
    }
    // A refused write stops the rest.
    Answer(3, 12);
    // 0x31 precedes 0x20, so a refused 0x20 is the last request and 0x21 is never sent.
    device.answers[0x20][0] = 1;
    device.requests.clear();
    EXPECT_EQ(WriteSetup(connection, SomeSetup()), ResultInvalidOperation);
    EXPECT_EQ(device.Codes().back(), 0x20);
}

TEST_F(AccessTest, ClockSendsThePcTimeWithoutYearAndTellsWhatWasSent) {
    // The request carries second, minute, hour, day and month (58, 59, 23, 31, 12) and no year;
    // the text formats the same moment with the year.
    clock.SetCalendar(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)));
    QString text = QStringLiteral("old");
    ASSERT_EQ(SetInstrumentClock(connection, text), 0);
    EXPECT_EQ(device.requests.back(), (Bytes{0x30, 58, 59, 23, 31, 12}));
    EXPECT_EQ(text, QStringLiteral("31.12.2025 23:59:58"));

    // The text follows the regional short date and long time forms: M/d/yyyy and h:mm:ss AP turn
    // 7:04:03 on 5 March into "3/5/2026 7:04:03 AM".
    RegionalForms us = RegionalForms::Fixed();
    us.shortDate = QStringLiteral("M/d/yyyy");
    us.longTime = QStringLiteral("h:mm:ss AP");
    SetRegional(us);
    clock.SetCalendar(QDateTime(QDate(2026, 3, 5), QTime(7, 4, 3)));
    ASSERT_EQ(SetInstrumentClock(connection, text), 0);
    EXPECT_EQ(text, QStringLiteral("3/5/2026 7:04:03 AM"));

    // A refused clock write clears the text, while a silent line leaves the caller's text
    // untouched.
    device.answers[0x30][0] = 1;
    EXPECT_EQ(SetInstrumentClock(connection, text), ResultInvalidOperation);
    EXPECT_TRUE(text.isEmpty());
    text = QStringLiteral("kept");
    device.answers.erase(0x30);
    EXPECT_EQ(SetInstrumentClock(connection, text), ResultNoResponse);
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST_F(AccessTest, RefusedStartNeverSendsTheRunRequest) {
    // 0x34 is sent before 0x32, and 0x32 only after 0x34 succeeds.
    ASSERT_EQ(StartMeasurement(connection), 0);
    EXPECT_EQ(device.Codes(), Codes({0x34, 0x32}));
    device.requests.clear();
    device.answers[0x34][0] = 1;
    EXPECT_EQ(StartMeasurement(connection), ResultInvalidOperation);
    EXPECT_EQ(device.Codes(), Codes({0x34}));
}

TEST_F(AccessTest, RecentValuesInTheirOrder) {
    TRecentValues v{};
    ASSERT_EQ(QueryRecentValues(connection, v), 0);
    // Rates (0x81), per-minute doses (0x82) and interval doses (0x83) come before the identity
    // block 0x80.
    EXPECT_EQ(device.Codes(), Codes({0x81, 0x82, 0x83, 0x80}));
    EXPECT_EQ(v.AlphaCountRate, 12.5f);
    EXPECT_EQ(v.BetaCountRate, 80.25f);
    EXPECT_EQ(v.AlphaDoseMinute, 0.5f);
    EXPECT_EQ(v.BetaDoseMinute, 0.25f);
    EXPECT_EQ(v.AlphaDoseInterval, 3.5f);
    EXPECT_EQ(v.BetaDoseInterval, 1.75f);
    EXPECT_EQ(v.SerialNumber, 12345);
    EXPECT_EQ(v.ElapsedMinutes, 42);
    EXPECT_EQ(v.Flags, RecentDosesInMillirem | RecentAlarm);
}

TEST_F(AccessTest, ShortReplyReadsAsZerosNotAsThePreviousReply) {
    // A reply holding only its status must leave both doses zero rather than bytes left from
    // 0x81's longer reply.
    device.answers[0x82] = {0};
    TRecentValues v{};
    ASSERT_EQ(QueryRecentValues(connection, v), 0);
    EXPECT_EQ(v.AlphaDoseMinute, 0.0f);
    EXPECT_EQ(v.BetaDoseMinute, 0.0f);
}

// ---- the download ----

Bytes Spectrum(int channels, int width) {
    // Channel k holds k*1000+7 in width bytes, low byte first: channel 1 at width 4 is EF 03 00
    // 00, and channel 60 is 60007.
    Bytes d;
    for (int k = 1; k <= channels; ++k)
        for (int b = 0; b < width; ++b) d.push_back(uint8_t((k * 1000 + 7) >> (8 * b)));
    return d;
}

// Time distribution data: its own length, minute, hour, day, month, then the entries.
Bytes Distribution(uint8_t month, const std::vector<Bytes>& entries, int lengthAdjust = 0) {
    // Header: two length bytes filled in below, then minute 30, hour 14, day 27 and the month.
    Bytes d = {0, 0, 30, 14, 27, month};
    for (const Bytes& e : entries) d.insert(d.end(), e.begin(), e.end());
    // The stated length counts the six header bytes; three 25-byte entries give 6 + 75 = 81.
    // lengthAdjust makes the stated length differ from the real size.
    const int length = int(d.size()) + lengthAdjust;
    d[0] = uint8_t(length);
    d[1] = uint8_t(length >> 8);
    return d;
}

// Bytes first, first+1 and so on, wrapping past 255, so each decoded field shows which offset it
// came from.
Bytes Entry(int size, uint8_t first) {
    Bytes e(size);
    for (int i = 0; i < size; ++i) e[i] = uint8_t(first + i);
    return e;
}

class DownloadTest : public AccessTest {
protected:
    // Filling the record with 0xCD first shows every field the download leaves unwritten.
    uint8_t Download() {
        download = std::make_unique<TDownloadRecord>();
        std::memset(download.get(), 0xCD, sizeof(TDownloadRecord));
        return DownloadData(connection, *download);
    }
    // raw is checked before answers, so these two codes get whole multi-frame replies.
    void Serve(const Bytes& spectrum, const Bytes& distribution) {
        device.raw[0x60] = DownloadReply(spectrum);
        device.raw[0x61] = DownloadReply(distribution);
    }
    std::unique_ptr<TDownloadRecord> download;
};

TEST_F(DownloadTest, TalvikDownloadIsDecodedIntoTheRecord) {
    clock.SetCalendar(QDateTime(QDate(2026, 3, 15), QTime(14, 5)));
    // Sixty 4-byte channels make the 240-byte spectrum for model 3; the distribution is 6 + 3 × 25
    // = 81 bytes.
    Serve(Spectrum(60, 4), Distribution(3, {Entry(25, 10), Entry(25, 50), Entry(25, 90)}));
    ASSERT_EQ(Download(), 0);
    // The identity is read once: the settings belong to the instrument just identified.
    EXPECT_EQ(device.Codes(), Codes({0x40, 0x41, 0x42, 0x43, 0x51, 0x50, 0x53, 0x71, 0x73, 0x60, 0x61}));
    EXPECT_EQ(download->DownloadComplete, 1);
    EXPECT_EQ(download->Info.SerialNumber, 1234);
    EXPECT_EQ(download->Setup.BetaDetectionRate, 40);
    EXPECT_EQ(download->ChannelCount, 60);
    EXPECT_EQ(download->Spectrum[0], 1007);
    EXPECT_EQ(download->Spectrum[59], 60007);
    EXPECT_EQ(download->IntervalCount, 3);
    const TInstrumentTime start = download->StartTime;
    // Second 0, then minute, hour, day and month from the header; the year comes from the PC
    // calendar.
    EXPECT_EQ((std::vector<int>{start.Second, start.Minute, start.Hour, start.Day, start.Month, start.Year}),
              (std::vector<int>{0, 30, 14, 27, 3, 2026}));
    // A model 3 entry is one minutes byte, five 4-byte ROI counts and a 4-byte beta count, 25
    // bytes in all. The third entry starts at 90, so ROI 0 is bytes 91 to 94 (0x5B to 0x5E) and
    // beta is bytes 111 to 114.
    const TIntervalRecord& third = download->Intervals[2];
    EXPECT_EQ(third.Minutes, 90);
    EXPECT_EQ(third.RoiCounts[0], 0x5E5D5C5B);
    EXPECT_EQ(third.RoiCounts[4], 0x6E6D6C6B);
    EXPECT_EQ(third.BetaCounts, 0x7271706F);
    EXPECT_EQ(download->Intervals[3].Minutes, 0);  // beyond the count: cleared

    // Into the shared record; the comment stays.
    auto data = std::make_unique<TInstrumentData>();
    // Comment[0] = 2 followed by 'h' is set by hand and must survive the copy.
    std::memset(data.get(), 0, sizeof(TInstrumentData));
    data->Comment[0] = 2;
    data->Comment[1] = 'h';
    CopyDownloadToRecord(*download, *data);
    EXPECT_EQ(data->DataValid, 1);
    EXPECT_EQ(data->Comment[0], 2);
    EXPECT_EQ(data->DeviceModel, 3);
    EXPECT_EQ(data->FirmwareVersion, 12);
    EXPECT_EQ(data->SerialNumber, 1234);
    EXPECT_EQ(data->RoiLimits[1], 20);
    EXPECT_EQ(data->Calibration[3], 21);
    EXPECT_EQ(data->InitExtra2, 34);
    EXPECT_EQ(data->UserId, 17);
    EXPECT_EQ(data->StorageInterval, 10);
    EXPECT_EQ(data->AlarmLevel, 1000);
    EXPECT_EQ(data->BreathingRate, 8016);
    EXPECT_EQ(data->AlphaDoseCoefficient, 2.5e-5f);
    EXPECT_EQ(data->AlphaCoefficientAux, 7);
    EXPECT_EQ(data->BetaDetectionRate, 40);
    EXPECT_EQ(data->IntervalCount, 3);
    EXPECT_EQ(data->StartTime.Day, 27);
    EXPECT_EQ(data->ChannelCount, 60);
    EXPECT_EQ(0, std::memcmp(data->Spectrum, download->Spectrum, sizeof data->Spectrum));
    EXPECT_EQ(0, std::memcmp(data->Intervals, download->Intervals, sizeof data->Intervals));
}

// The spectrum's length follows from the model, the time distribution's from its first
// two bytes: from the first data frame on, each reply is "frame k of N" with one N.
TEST_F(DownloadTest, AWatchIsToldEachStepAndFrameKOfNOnceTheFirstFramesTellTheLength) {
    // 100 × 25 + 6 = 2506 bytes go out in 20 frames of at most 128 bytes. The 240-byte spectrum
    // takes 2, so its reply is 4 frames: status, two data and end.
    Serve(Spectrum(60, 4), Distribution(3, std::vector<Bytes>(100, Entry(25, 10))));  // 2506 bytes
    RecordingWatch watch;
    connection.Watch = &watch;
    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(watch.steps, (std::vector<TTransferStep>{TTransferStep::Settings, TTransferStep::Spectrum,
                                                       TTransferStep::TimeDistribution}));
    // Each status frame reports an unknown total of 0. The spectrum total of 4 is known from its
    // first data frame onward; the distribution total of 1 + 20 + 1 = 22 comes from the length
    // bytes in its first data frame.
    std::vector<std::pair<int, int>> expected{{1, 0}, {2, 4}, {3, 4}, {4, 4}, {1, 0}};
    for (int k = 2; k <= 22; ++k) expected.emplace_back(k, 22);  // 20 data frames between status and end
    EXPECT_EQ(watch.frames, expected);
    EXPECT_EQ(download->IntervalCount, 100);
}

struct DecodeCase {
    uint8_t model, firmware;
    int channels, width, entrySize;
};

TEST(Decoding, EveryModelsSpectrumAndEntryLayout) {
    // Model 1 uses fifty 3-byte channels and 11-byte entries; every other model uses sixty 4-byte
    // channels. The entry size depends on model and firmware, from 21 to 32 bytes.
    const DecodeCase cases[] = {{1, 12, 50, 3, 11}, {2, 10, 60, 4, 32}, {2, 11, 60, 4, 21}, {3, 9, 60, 4, 25},
                                {4, 12, 60, 4, 21}, {5, 10, 60, 4, 32}, {5, 11, 60, 4, 23}, {6, 12, 60, 4, 21}};
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << " firmware " << int(c.firmware));
        auto d = std::make_unique<TDownloadRecord>();
        d->Info.DeviceModel = c.model;
        d->Info.FirmwareVersion = c.firmware;
        const Bytes spectrum = Spectrum(c.channels, c.width);
        ASSERT_EQ(DecodeSpectrum(spectrum.data(), int(spectrum.size()), *d), 0);
        EXPECT_EQ(d->ChannelCount, c.channels);
        EXPECT_EQ(d->Spectrum[c.channels - 1], c.channels * 1000 + 7);
        // Always the other spectrum size, 240 bytes for model 1 and 150 for the rest, which must
        // give ResultWrongLength.
        const Bytes other = Spectrum(c.channels == 50 ? 60 : 50, c.channels == 50 ? 4 : 3);
        EXPECT_EQ(DecodeSpectrum(other.data(), int(other.size()), *d), ResultWrongLength);

        const Bytes td = Distribution(1, {Entry(c.entrySize, 1), Entry(c.entrySize, 100)});
        ASSERT_EQ(DecodeTimeDistribution(td.data(), int(td.size()), *d), 0);
        ASSERT_EQ(d->IntervalCount, 2);
        const TIntervalRecord& r = d->Intervals[1];
        // The second entry starts with byte 100, so Minutes is 100 on every layout.
        EXPECT_EQ(r.Minutes, 100);
        if (c.model == 1) {
            // Model 1 keeps 16-bit ROI counts: bytes 101 and 102 give 0x6665, bytes 109 and 110
            // give 0x6E6D.
            EXPECT_EQ(r.RoiCounts[0], 0x6665);
            EXPECT_EQ(r.RoiCounts[4], 0x6E6D);
        } else {
            EXPECT_EQ(r.RoiCounts[0], 0x68676665);
            EXPECT_EQ(r.RoiCounts[4], 0x78777675);
        }
        // Bytes 121 to 124 hold model 3's beta count; model 5 reads bytes 121 and 122 as
        // ExtraWord, high byte first.
        EXPECT_EQ(r.BetaCounts, c.model == 3 ? 0x7C7B7A79 : 0);
        EXPECT_EQ(r.ExtraWord, c.model == 5 ? 0x797A : 0);  // high byte first

        // One whole entry plus a single stray byte is not a whole number of entries.
        const Bytes ragged = Distribution(1, {Entry(c.entrySize, 1), Bytes{1}});
        EXPECT_EQ(DecodeTimeDistribution(ragged.data(), int(ragged.size()), *d), ResultNotWholeIntervals);
    }
}

TEST(Decoding, RefusedDataChangesNothing) {
    auto d = std::make_unique<TDownloadRecord>();
    // The 0x5A fill and the copy taken from it let a byte-for-byte compare show that a refused
    // input wrote nothing.
    std::memset(d.get(), 0x5A, sizeof(TDownloadRecord));
    d->Info.DeviceModel = 3;
    d->Info.FirmwareVersion = 12;
    auto before = std::make_unique<TDownloadRecord>(*d);
    const Bytes ok = Distribution(3, {Entry(25, 1)});
    struct Case {
        const char* name;
        Bytes data;
        uint8_t model;
        uint8_t expected;
    };
    // The stated length is one short or 25 too long; then data below the six-byte header, an empty
    // buffer, a stray byte, models 7 and 0, and a spectrum one byte short of 240.
    const Case cases[] = {
        {"own length too small", Distribution(3, {Entry(25, 1)}, -1), 3, ResultWrongLength},
        {"own length too large", Distribution(3, {Entry(25, 1)}, +25), 3, ResultWrongLength},
        {"shorter than the header", Bytes{5, 0, 1, 2, 3}, 3, ResultWrongLength},
        {"empty", Bytes{}, 3, ResultWrongLength},
        {"not whole", Distribution(3, {Entry(25, 1), Bytes{1}}), 3, ResultNotWholeIntervals},
        {"unknown model", ok, 7, ResultUnknownModel},
        {"unknown model 0", ok, 0, ResultUnknownModel},
        {"spectrum length", Bytes(239), 3, ResultWrongLength},
    };
    for (const Case& c : cases) {
        d->Info.DeviceModel = c.model;
        before->Info.DeviceModel = c.model;
        // Only the spectrum case goes to DecodeSpectrum; every other case tests the time
        // distribution.
        const bool spectrum = std::string(c.name) == "spectrum length";
        const uint8_t result = spectrum ? DecodeSpectrum(c.data.data(), int(c.data.size()), *d)
                                        : DecodeTimeDistribution(c.data.data(), int(c.data.size()), *d);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(0, std::memcmp(d.get(), before.get(), sizeof(TDownloadRecord))) << c.name;
    }
    // A null buffer is refused even with a length that would otherwise pass.
    EXPECT_EQ(DecodeTimeDistribution(nullptr, 6, *d), ResultWrongLength);
    EXPECT_EQ(DecodeSpectrum(nullptr, 240, *d), ResultWrongLength);
}

TEST(Decoding, NoMoreThanTheRecordsIntervals) {
    auto d = std::make_unique<TDownloadRecord>();
    // (65535 − 6) / 11 rounds down to 5957, the most entries a 16-bit length can describe at 11
    // bytes each.
    d->Info.DeviceModel = 1;  // 11-byte entries: a 16-bit length could describe 5957
    d->Info.FirmwareVersion = 12;
    for (int count : {2048, 2049, 5957}) {
        Bytes td = Distribution(1, {});
        td.resize(6 + 11 * size_t(count), 0x01);
        // 2048 entries make 6 + 22528 = 22534 bytes and 5957 make 65533, both within the 16-bit
        // length field.
        td[0] = uint8_t(td.size());
        td[1] = uint8_t(td.size() >> 8);
        EXPECT_EQ(DecodeTimeDistribution(td.data(), int(td.size()), *d), count <= 2048 ? 0 : ResultUnexpected) << count;
    }
    // The refused 2049 and 5957 decodes leave the count from the accepted 2048 decode; the 0x01
    // fill gives 0x0101 in its last 16-bit ROI count.
    EXPECT_EQ(d->IntervalCount, 2048);
    EXPECT_EQ(d->Intervals[2047].RoiCounts[4], 0x0101);
}

TEST_F(DownloadTest, StartYearComesFromThePcCalendar) {
    struct Case {
        QDate today;
        uint8_t startMonth;
        int year;
    };
    // A start month later than the current month falls in the previous year (December seen on 2
    // January gives 2024, April seen in March gives 2024); otherwise the current year is used.
    const Case cases[] = {{QDate(2025, 1, 2), 12, 2024},
                          {QDate(2025, 3, 3), 3, 2025},
                          {QDate(2025, 3, 3), 4, 2024},
                          {QDate(2025, 12, 31), 1, 2025}};
    for (const Case& c : cases) {
        clock.SetCalendar(QDateTime(c.today, QTime(10, 0)));
        Serve(Spectrum(60, 4), Distribution(c.startMonth, {Entry(25, 1)}));
        ASSERT_EQ(Download(), 0);
        EXPECT_EQ(download->StartTime.Year, c.year) << c.today.toString().toStdString();
        EXPECT_EQ(download->StartTime.Month, c.startMonth);
    }
}

TEST_F(DownloadTest, HeaderOnlyIsSuccessWithoutCompleteData) {
    // A distribution with only its header still succeeds and decodes the spectrum, but records no
    // intervals and is not marked complete.
    Serve(Spectrum(60, 4), Distribution(3, {}));
    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(download->IntervalCount, 0);
    EXPECT_EQ(download->DownloadComplete, 0);
    EXPECT_EQ(download->ChannelCount, 60);
}

TEST_F(DownloadTest, FailuresStopTheDownloadWithTheirCode) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint8_t expected;
        // The last two request codes show where the download stopped.
        Codes lastCodes;  // the final requests sent
    };
    const Bytes spectrum = Spectrum(60, 4);
    const Bytes distribution = Distribution(3, {Entry(25, 1)});
    // Refusals give 12 and silence gives 3. Status 3 and an over-16-bit distribution give 5, wrong
    // lengths give 7, a stray byte gives 8 and model 7 gives 9. The spectrum is decoded before
    // 0x61 is sent, but the model is judged only after both replies.
    const Case cases[] = {
        {"info refused", [&] { device.answers[0x42][0] = 1; }, 12, {0x41, 0x42}},
        {"setup silent", [&] { device.answers.erase(0x53); }, 3, {0x50, 0x53}},
        {"spectrum refused", [&] { device.raw[0x60] = DownloadReply({}, 1); }, 12, {0x73, 0x60}},
        {"spectrum status 3", [&] { device.raw[0x60] = DownloadReply({}, 3); }, 5, {0x73, 0x60}},
        {"spectrum of model 1 length", [&] { device.raw[0x60] = DownloadReply(Spectrum(50, 3)); }, 7, {0x73, 0x60}},
        {"distribution refused", [&] { device.raw[0x61] = DownloadReply({}, 1); }, 12, {0x60, 0x61}},
        {"distribution without end",
         [&] {
             Bytes cut = DownloadReply(distribution);
             // The end frame of a one-byte payload is 7 bytes, so this leaves the reply without
             // its end and the line falls silent.
             cut.resize(cut.size() - 7);
             device.raw[0x61] = cut;
         },
         3,
         {0x60, 0x61}},
        {"distribution longer than it says",
         [&] {
             device.raw[0x61] = DownloadReply(Concat({distribution, {9}}));
         },
         7,
         {0x60, 0x61}},
        {"distribution not whole",
         [&] {
             device.raw[0x61] = DownloadReply(Distribution(3, {Entry(25, 1), Bytes{1}}));
         },
         8,
         {0x60, 0x61}},
        {"unknown model", [&] { Answer(7, 12); }, 9, {0x60, 0x61}},
        {"distribution beyond 16 bits",
         [&] {
             Bytes big(70000, 1);
             device.raw[0x61] = DownloadReply(big);
         },
         5,
         {0x60, 0x61}},
    };
    for (const Case& c : cases) {
        Answer(3, 12);
        Serve(spectrum, distribution);
        c.arrange();
        device.requests.clear();
        EXPECT_EQ(Download(), c.expected) << c.name;
        EXPECT_EQ(download->DownloadComplete, 0) << c.name;
        const Codes codes = device.Codes();
        ASSERT_GE(codes.size(), 2u);
        EXPECT_EQ(Codes(codes.end() - 2, codes.end()), c.lastCodes) << c.name;
    }
}

TEST_F(DownloadTest, DamagedDataNeverOverrunsTheRecord) {
    // Well-framed replies whose content is garbage: any length field, any size.
    std::mt19937 random(4711);
    for (int round = 0; round < 200; ++round) {
        Answer(uint8_t(1 + round % 7), uint8_t(9 + round % 4));
        // Every third round gets a random size below 300; among the other rounds, those where
        // round % 7 == 1 get 150 bytes and the rest 240.
        Bytes spectrum(round % 3 == 0 ? random() % 300 : (round % 7 == 1 ? 150 : 240));
        for (uint8_t& b : spectrum) b = uint8_t(random());
        Bytes distribution(random() % (round % 10 == 0 ? 70000 : 3000));
        for (uint8_t& b : distribution) b = uint8_t(random());
        // In even rounds the first two bytes state the real size, taken modulo 65536, so the
        // decoding gets past the length check.
        if (distribution.size() >= 2 && round % 2 == 0) {
            distribution[0] = uint8_t(distribution.size());
            distribution[1] = uint8_t(distribution.size() >> 8);
        }
        Serve(spectrum, distribution);
        const uint8_t result = Download();
        // Whatever the content, only these codes may come back, and a success never records more
        // than MaxIntervals intervals.
        EXPECT_TRUE(result == 0 || result == 5 || result == 7 || result == 8 || result == 9) << round;
        if (result == 0) EXPECT_LE(download->IntervalCount, MaxIntervals);
    }
}

TEST(Joining, OnlyTheUnmarkedFramesInOrder) {
    auto store = std::make_unique<TReplyStore>();
    auto joined = std::make_unique<TJoinedReply>();
    // Only slots 1 and 2 are unmarked among the first FrameCount slots; slot 4 is unmarked but
    // lies beyond FrameCount 4, so it is not joined.
    const uint8_t marks[] = {1, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        store->Slots[i].Length = uint8_t(i + 1);
        store->Slots[i].Mark = marks[i];
        for (int b = 0; b <= i; ++b) store->Slots[i].Payload[b] = uint8_t(10 * i + b);
    }
    store->FrameCount = 4;
    JoinReplyPayloads(*store, *joined);
    ASSERT_EQ(joined->Length, 5);
    // Slot 1 gives its 2 bytes and slot 2 its 3, in slot order.
    EXPECT_EQ(Bytes(joined->Bytes, joined->Bytes + 5), (Bytes{10, 11, 20, 21, 22}));

    // A full store of full frames fits.
    for (int i = 0; i < ReplyStoreSlots; ++i) {
        store->Slots[i].Length = MaxPayload;
        store->Slots[i].Mark = 0;
    }
    store->FrameCount = ReplyStoreSlots;
    JoinReplyPayloads(*store, *joined);
    EXPECT_EQ(joined->Length, ReplyStoreSlots * MaxPayload);
}

}  // namespace
