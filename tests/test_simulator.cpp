// The simulated instrument and adapter, driven with hand-built request frames over the
// in-memory line. Reply bytes are checked exactly, and the frames are taken apart
// here by the test's own reading of the layout, not by the program's or the
// simulator's frame code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include <QFile>

#include "simulator/SimBench.h"
#include "support/Seams.h"

namespace {

using namespace sim;
using Bytes = std::vector<uint8_t>;

// A request as the PC puts it on the line.
Bytes RequestBytes(const Bytes& payload) {
    // The length travels as size − 1 in the low seven bits, with the top bit set for requests.
    // {0x40} gives control 0x80, check 0x7F and sum 0x40 0x00, the exact bytes the identify test
    // asserts.
    const uint8_t control = static_cast<uint8_t>((payload.size() - 1) | 0x80);
    Bytes bytes{0x42, control, static_cast<uint8_t>(control ^ 0xFF)};
    unsigned sum = 0;
    for (uint8_t b : payload) {
        bytes.push_back(b);
        sum += b;
    }
    // The sum is kept to 16 bits and sent low byte first, followed by the end byte 0x45.
    bytes.insert(bytes.end(), {static_cast<uint8_t>(sum & 0xFF), static_cast<uint8_t>((sum >> 8) & 0xFF), 0x45});
    return bytes;
}

// One frame of a reply: whether the control byte's top bit was set, and the payload.
struct Parsed {
    bool mark;
    Bytes payload;
};

// Takes reply bytes apart into frames; every frame must pass every check.
std::vector<Parsed> SplitFrames(const Bytes& bytes) {
    std::vector<Parsed> frames;
    size_t at = 0;
    while (at < bytes.size()) {
        // A frame needs at least 7 bytes: start, control, check, one payload byte, two sum bytes
        // and end.
        EXPECT_GE(bytes.size() - at, 7u) << "short frame at " << at;
        if (bytes.size() - at < 7) break;
        EXPECT_EQ(bytes[at], 0x42) << "start at " << at;
        EXPECT_EQ(bytes[at + 2], static_cast<uint8_t>(~bytes[at + 1])) << "control check at " << at;
        // Payloads run from 1 to 128 bytes, so a frame is n + 6 bytes long.
        const size_t n = (bytes[at + 1] & 0x7F) + 1;
        EXPECT_LE(at + n + 6, bytes.size());
        // Stops at a frame the bytes cannot hold rather than reading past the end.
        if (at + n + 6 > bytes.size()) break;
        Bytes payload(bytes.begin() + at + 3, bytes.begin() + at + 3 + n);
        unsigned sum = 0;
        for (uint8_t b : payload) sum += b;
        // The two sum bytes, low byte first, must equal the payload's sum kept to 16 bits.
        EXPECT_EQ(bytes[at + 3 + n] | bytes[at + 4 + n] << 8, static_cast<int>(sum & 0xFFFF)) << "checksum at " << at;
        EXPECT_EQ(bytes[at + 5 + n], 0x45) << "end at " << at;
        frames.push_back({(bytes[at + 1] & 0x80) != 0, payload});
        at += n + 6;
    }
    return frames;
}

int32_t Long(const Bytes& d, size_t at) {
    // Low byte first. The top byte is widened to unsigned before its 24-bit shift, so a byte of
    // 0x80 or more does not shift into int's sign bit; the cast back gives negative counts such as
    // -1.
    return static_cast<int32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24);
}
// Unsigned 16-bit value, low byte first.
int Word(const Bytes& d, size_t at) { return d[at] | d[at + 1] << 8; }

Bytes FloatBytes(float value) {
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    return Bytes(raw, raw + 4);
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An idle instrument of the given model and firmware holding the given number of stored intervals;
// tests that need sampling set it afterwards.
InstrumentConfig Stopped(uint8_t model, uint8_t firmware, int intervals = 0) {
    InstrumentConfig config;
    config.model = model;
    config.firmware = firmware;
    config.sampling = false;
    config.storedIntervals = intervals;
    return config;
}

class Simulator : public SeamTest {
protected:
    std::unique_ptr<Bench> bench;
    std::unique_ptr<SerialPort> port;

    // Each Attach replaces the whole bench and its port, so a test may attach once per case.
    void Attach(const SimOptions& options) {
        bench = std::make_unique<Bench>();
        QString error;
        ASSERT_TRUE(BuildBench(options, clock.NowMs(), clock.LocalDateTime(), *bench, error)) << error.toStdString();
        // The old port is released before the new line is added under the same name, "SIM".
        port.reset();
        ports.AddPort(QStringLiteral("SIM"), bench->line.get());
        port = ports.Open(QStringLiteral("SIM"));
        ASSERT_TRUE(port);
        // With these timeouts a read returns nothing once the line has been quiet, which is how
        // Collect ends.
        port->SetReadTimeouts(100, 100);
    }

    void Attach(const InstrumentConfig& config) {
        SimOptions options;
        options.instrument = config;
        Attach(options);
    }

    // Instrument k of the bench; indexes above 0 exist only behind an adapter with several
    // instruments.
    Instrument& Device(int k = 0) { return *bench->instruments[k]; }
    LineFaults& Line() { return bench->line->Faults(); }

    // Writes bytes the way the program does (5 ms after each), then collects every
    // byte that arrives until the line has been quiet for 100 ms.
    Bytes Send(const Bytes& bytes) {
        for (uint8_t b : bytes) {
            port->WriteByte(b);
            clock.Sleep(5);
        }
        return Collect();
    }

    // Reads until a read returns no bytes and returns everything gathered, empty if nothing came.
    Bytes Collect() {
        Bytes reply;
        uint8_t buffer[4096];
        for (;;) {
            const int got = port->Read(buffer, sizeof buffer);
            if (got == 0) return reply;
            reply.insert(reply.end(), buffer, buffer + got);
        }
    }

    Bytes Ask(const Bytes& payload) { return Send(RequestBytes(payload)); }

    // Milliseconds from the request's last byte to the reply's first.
    int64_t FirstByteDelay(const Bytes& payload) {
        // Pauses 5 ms only between bytes, so the time measured starts at the last byte rather than
        // 5 ms after it.
        const Bytes request = RequestBytes(payload);
        for (size_t k = 0; k < request.size(); ++k) {
            if (k > 0) clock.Sleep(5);
            port->WriteByte(request[k]);
        }
        const int64_t sent = clock.NowMs();
        uint8_t byte;
        // Widened for the single read of the first byte, then restored so that Collect ends as
        // usual.
        port->SetReadTimeouts(100, 1000);
        EXPECT_EQ(port->Read(&byte, 1), 1);
        const int64_t delay = clock.NowMs() - sent;
        port->SetReadTimeouts(100, 100);
        // Drains the rest of the reply so it does not land in the next request's reply.
        Collect();
        return delay;
    }

    // The payload of a reply that must be exactly one frame with the mark.
    Bytes Single(const Bytes& payload) {
        const std::vector<Parsed> frames = SplitFrames(Ask(payload));
        EXPECT_EQ(frames.size(), 1u) << "reply to " << int(payload[0]);
        // Returns empty on a wrong frame count, so the caller's comparison fails as well.
        if (frames.size() != 1) return {};
        EXPECT_TRUE(frames[0].mark);
        return frames[0].payload;
    }

    // An open-ended reply: status frame, data frames of at most 128 bytes (all full
    // but the last), end frame. Returns the joined data.
    Bytes Download(uint8_t code) {
        const std::vector<Parsed> frames = SplitFrames(Ask({code}));
        EXPECT_GE(frames.size(), 3u);
        if (frames.size() < 3) return {};
        EXPECT_TRUE(frames.front().mark);
        EXPECT_EQ(frames.front().payload, Bytes{0});
        EXPECT_TRUE(frames.back().mark);
        EXPECT_EQ(frames.back().payload, Bytes{4});
        Bytes data;
        // Data frames lie between the first and last frames; k + 2 < size picks out every data
        // frame but the last, which alone may be shorter than 128.
        for (size_t k = 1; k + 1 < frames.size(); ++k) {
            EXPECT_FALSE(frames[k].mark) << "data frame " << k;
            if (k + 2 < frames.size()) {
                EXPECT_EQ(frames[k].payload.size(), 128u) << "data frame " << k;
            }
            data.insert(data.end(), frames[k].payload.begin(), frames[k].payload.end());
        }
        return data;
    }

    uint8_t Status(const Bytes& payload) {
        const Bytes reply = Single(payload);
        // 0xEE when the reply was not exactly one frame; no status the tests expect has that
        // value, so the comparison then fails.
        return reply.empty() ? 0xEE : reply[0];
    }
};

// ---------------------------------------------------------------------------------
// Frames and identity

TEST_F(Simulator, IdentifyAnswersWithTheExactFrame) {
    InstrumentConfig config = Stopped(3, 12);
    config.serial = 1234;
    Attach(config);
    const Bytes request = RequestBytes({0x40});
    ASSERT_EQ(request, (Bytes{0x42, 0x80, 0x7F, 0x40, 0x40, 0x00, 0x45}));
    // 0x84 is the mark with a five-byte payload: status 0, model 3, firmware 12 (0x0C) and serial
    // 1234 as 0xD2 0x04. The sum is 0 + 3 + 12 + 210 + 4 = 229 = 0xE5.
    EXPECT_EQ(Send(request), (Bytes{0x42, 0x84, 0x7B, 0x00, 0x03, 0x0C, 0xD2, 0x04, 0xE5, 0x00, 0x45}));
}

TEST_F(Simulator, IdentifyOfEveryModel) {
    struct Case {
        uint8_t model, firmware, family;
        uint16_t serial;
        Bytes expected;
    };
    // Serials go low byte first: 258 is 2, 1, and 4660 is 0x34, 0x12.
    const Case cases[] = {
        {1, 5, 1, 1, {0, 1, 5, 1, 0}},           {2, 10, 1, 258, {0, 2, 10, 2, 1}},
        {3, 9, 1, 65535, {0, 3, 9, 0xFF, 0xFF}}, {4, 255, 1, 4660, {0, 4, 255, 0x34, 0x12}},
        {5, 10, 1, 7, {0, 5, 10, 7, 0}},         {6, 1, 1, 300, {0, 6, 1, 0x2C, 0x01}},
        {7, 2, 2, 99, {0, 7, 2, 99, 0, 2}},  // above model 6 the family follows
    };
    for (const Case& c : cases) {
        InstrumentConfig config = Stopped(c.model, c.firmware);
        config.family = c.family;
        config.serial = c.serial;
        Attach(config);
        EXPECT_EQ(Single({0x40}), c.expected) << "model " << int(c.model);
    }
}

TEST_F(Simulator, BrokenOrInterruptedRequestsGetNoAnswer) {
    Attach(Stopped(3, 12));
    // The seven bytes of an identify. The spoiled copies flip the sum's low byte or the control
    // check, or replace the end byte.
    const Bytes good = RequestBytes({0x40});
    Bytes badSum = good;
    badSum[4] ^= 0x01;
    Bytes badCheck = good;
    badCheck[2] ^= 0x01;
    Bytes badEnd = good;
    badEnd[6] = 0x44;
    // None of the three spoiled requests gets any reply.
    for (const Bytes& bad : {badSum, badCheck, badEnd}) EXPECT_TRUE(Send(bad).empty());
    // Noise before a request is passed over.
    EXPECT_EQ(SplitFrames(Send(Join({0x00, 0x17, 0xFF}, good))).size(), 1u);
    // A request that stops half way is forgotten once the PC has waited in vain for
    // its answer; the next one counts.
    Send(Bytes(good.begin(), good.begin() + 4));
    // Longer than the wait after which the half request is forgotten. The three spoiled requests
    // and this cut one make the four dropped frames.
    clock.Sleep(5100);
    EXPECT_EQ(SplitFrames(Send(good)).size(), 1u);
    EXPECT_EQ(bench->line->DroppedFrames(), 4);
    // A shorter pause inside a request (the PC not scheduled for a moment) breaks nothing.
    Send(Bytes(good.begin(), good.begin() + 4));
    // 1.5 s inside a request is too short to drop it; the rest completes the frame and the count
    // stays at 4.
    clock.Sleep(1500);
    EXPECT_EQ(SplitFrames(Send(Bytes(good.begin() + 4, good.end()))).size(), 1u);
    EXPECT_EQ(bench->line->DroppedFrames(), 4);
}

TEST_F(Simulator, ReplyFollowsTheRequestAfterAShortTurnaround) {
    Attach(Stopped(3, 12));
    const int64_t delay = FirstByteDelay({0x40});
    // A turnaround of 2 to 10 ms on the simulated clock.
    EXPECT_GE(delay, 2);
    EXPECT_LE(delay, 10);
}

// ---------------------------------------------------------------------------------
// Information and settings

TEST_F(Simulator, InformationRepliesSendLimitsAndExtrasOneLess) {
    Attach(Stopped(3, 12));
    // 0x41 holds one byte and then limits; 0x42 holds further limits and then two extras. Each
    // limit and extra is sent one less than held, as the saved-measurement test shows with known
    // values.
    EXPECT_EQ(Single({0x41}), (Bytes{0, 8, 19, 26, 27, 32, 33, 39}));
    EXPECT_EQ(Single({0x42}), (Bytes{0, 40, 49, 50, 57, 11, 33}));
    EXPECT_EQ(Single({0x43}), (Bytes{0, 20, 5, 10, 20}));

    // 0x44 only from models 1, 2, 4 and 5.
    for (uint8_t model = 1; model <= 6; ++model) {
        Attach(Stopped(model, 7));
        const bool answers = model == 1 || model == 2 || model == 4 || model == 5;
        // The other models refuse 0x44 with status 5.
        EXPECT_EQ(Single({0x44}), answers ? (Bytes{0, 0x12, 0x34}) : Bytes{5}) << "model " << int(model);
    }
    Attach(Stopped(1, 7));  // 50 channels: its regions sit lower
    EXPECT_EQ(Single({0x41}), (Bytes{0, 8, 16, 21, 22, 26, 27, 32}));
}

TEST_F(Simulator, SettingsWrittenAreReadBack) {
    Attach(Stopped(3, 12));
    EXPECT_EQ(Status({0x31, 0x25, 15}), 0);
    EXPECT_EQ(Status({0x20, 1, 2, 3}), 0);
    EXPECT_EQ(Status({0x21, 0x39, 0x30, 0xC4, 0x09, 0x84, 0x1C}), 0);  // user 12345, alarm 2500, breathing 7300
    EXPECT_EQ(Status(Join(Join({0x70}, FloatBytes(5.0e-5f)), {7})), 0);
    EXPECT_EQ(Status(Join(Join({0x72}, FloatBytes(2.5e-7f)), {40})), 0);

    // Each read answers status 0 followed by exactly the bytes written: mode and interval, the
    // codes, the user setup and both coefficients.
    EXPECT_EQ(Single({0x53}), (Bytes{0, 0x25, 15}));
    EXPECT_EQ(Single({0x50}), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(Single({0x51}), (Bytes{0, 0x39, 0x30, 0xC4, 0x09, 0x84, 0x1C}));
    EXPECT_EQ(Single({0x71}), Join(Join({0}, FloatBytes(5.0e-5f)), {7}));
    EXPECT_EQ(Single({0x73}), Join(Join({0}, FloatBytes(2.5e-7f)), {40}));
}

TEST_F(Simulator, UserSetupTakesTheFormOfModelAndFirmware) {
    struct Case {
        uint8_t model, firmware;
        Bytes write;     // 0x21 as the program sends it to this instrument
        Bytes readBack;  // then 0x51
        bool coefficients;
    };
    const Case cases[] = {
        // Older Talvik firmware: beta rate and the alarm level in hundreds.
        {3, 9, {0x21, 0x11, 0x00, 45, 25}, {0, 0x11, 0x00, 0xC4, 0x09, 0xA4, 0x1F}, false},
        {3, 10, {0x21, 0x11, 0x00, 0xD0, 0x07, 0x40, 0x1F}, {0, 0x11, 0x00, 0xD0, 0x07, 0x40, 0x1F}, true},
        {1, 5, {0x21, 0x11, 0x00, 0xD0, 0x07}, {0, 0x11, 0x00, 0xD0, 0x07, 0xA4, 0x1F}, false},
        {4, 2, {0x21, 0x22, 0x01, 0x64, 0x00}, {0, 0x22, 0x01, 0x64, 0x00, 0xA4, 0x1F}, false},
    };
    for (const Case& c : cases) {
        Attach(Stopped(c.model, c.firmware));
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << " firmware " << int(c.firmware));
        // A 0x21 one byte longer than this instrument's form is refused with 5 before the right
        // form is written.
        Bytes wrongLength = c.write;
        wrongLength.push_back(0);
        EXPECT_EQ(Status(wrongLength), 5);
        EXPECT_EQ(Status(c.write), 0);
        // Every read-back carries the user ID, alarm and breathing rate. Firmware 9's 25 hundreds
        // reads back as 2500 (0x09C4), and a breathing rate the write did not carry reads as 8100
        // (0x1FA4).
        EXPECT_EQ(Single({0x51}), c.readBack);
        // Coefficient reads and writes are refused with 5 where the form has no coefficients.
        EXPECT_EQ(Status({0x71}), c.coefficients ? 0 : 5);
        EXPECT_EQ(Status(Join(Join({0x72}, FloatBytes(1e-7f)), {50})), c.coefficients ? 0 : 5);
    }
}

TEST_F(Simulator, ValuesTheInstrumentCannotTakeAreRefused) {
    Attach(Stopped(3, 12));
    EXPECT_EQ(Status({0x31, 0x01, 0}), 5);                               // no interval of 0 minutes
    EXPECT_EQ(Status({0x30, 0, 0, 12, 30, 2}), 5);                       // 30 February
    EXPECT_EQ(Status({0x30, 60, 0, 12, 1, 2}), 5);                       // second 60
    EXPECT_EQ(Status(Join(Join({0x72}, FloatBytes(1e-7f)), {101})), 5);  // above 100 %
    EXPECT_EQ(Status(Join(Join({0x70}, FloatBytes(std::nanf(""))), {0})), 5);
    EXPECT_EQ(Status({0x40, 0}), 5);  // a read with bytes it does not take
    EXPECT_EQ(Status({0x99}), 5);     // unknown command
    // The refused 0x31 left the mode and interval as they were: the beep and 10 minutes.
    EXPECT_EQ(Single({0x53}), (Bytes{0, ModeBeepOn, 10}));
}

// ---------------------------------------------------------------------------------
// Measurement control

TEST_F(Simulator, StartStopAndRecentValuesFollowTheState) {
    Attach(Stopped(3, 12, 5));
    struct Step {
        Bytes request;
        uint8_t status;
    };
    // 0x34 must clear before 0x32 starts, and 0x80 to 0x83 answer 2 while nothing runs. While
    // running, clearing, a second start, and a new interval or mode are all refused, but the US
    // units bit is taken. After 0x33 stops, a second stop is refused and the recent values answer
    // 2 again.
    const Step steps[] = {
        {{0x32}, 1},  // not cleared yet
        {{0x33}, 1},  // not sampling
        {{0x80}, 2},
        {{0x83}, 2},
        {{0x34}, 0},
        {{0x32}, 0},
        {{0x34}, 1},  // no clearing while sampling
        {{0x32}, 1},
        {{0x31, ModeBeepOn, 20}, 1},                       // another interval while sampling
        {{0x31, ModeBeepOn | ModeFilterAnalysis, 10}, 1},  // another mode while sampling
        {{0x31, ModeBeepOn | ModeUsUnits, 10}, 0},         // the units may change
        {{0x80}, 0},
        {{0x81}, 0},
        {{0x82}, 0},
        {{0x83}, 0},
        {{0x33}, 0},
        {{0x33}, 1},
        {{0x81}, 2},
    };
    for (const Step& s : steps) EXPECT_EQ(Status(s.request), s.status) << "request " << int(s.request[0]);
}

TEST_F(Simulator, RecentValuesDescribeTheRunningMeasurement) {
    InstrumentConfig config = Stopped(3, 12);
    config.serial = 0x0102;
    Attach(config);
    Status({0x34});
    Status({0x32});
    clock.Sleep(25 * 60000 + 30000);  // 25.5 minutes
    const Bytes status = Single({0x80});
    ASSERT_EQ(status.size(), 6u);
    // Serial as a word, then the whole minutes elapsed (25 for 25.5), then a flag byte whose bit 0
    // is the unit.
    EXPECT_EQ(Word(status, 1), 0x0102);
    EXPECT_EQ(Word(status, 3), 25);
    EXPECT_EQ(status[5] & 1, 0);  // microsievert
    for (uint8_t code : {0x81, 0x82, 0x83}) {
        const Bytes values = Single({code});
        ASSERT_EQ(values.size(), 9u);
        for (size_t at : {1u, 5u}) {
            float v;
            std::memcpy(&v, values.data() + at, 4);
            // Each reply carries two floats, at offsets 1 and 5, that must be finite and not
            // negative.
            EXPECT_TRUE(std::isfinite(v) && v >= 0) << "code " << int(code);
        }
    }
    Status({0x31, ModeBeepOn | ModeUsUnits, 10});
    EXPECT_EQ(Single({0x80})[5] & 1, 1);  // millirem
}

TEST_F(Simulator, IntervalsAccrueWhileSamplingAndStopDropsThePartialOne) {
    Attach(Stopped(3, 12, 40));
    // Each stored interval adds 25 bytes to a 6-byte header whose first word is the length: 40
    // intervals make 1006.
    EXPECT_EQ(Word(Download(0x61), 0), 6 + 40 * 25);
    Status({0x34});
    EXPECT_EQ(Word(Download(0x61), 0), 6);
    Status({0x32});
    clock.Sleep(35 * 60000);  // 3.5 intervals of 10 minutes
    // Only finished intervals count: 35 minutes give 3.
    EXPECT_EQ(Word(Download(0x61), 0), 6 + 3 * 25);
    clock.Sleep(22 * 60000);
    // After 57 minutes, 5 intervals are finished and 7 minutes of the sixth have run.
    EXPECT_EQ(Word(Download(0x61), 0), 6 + 5 * 25);
    EXPECT_EQ(Status({0x33}), 0);
    clock.Sleep(60 * 60000);
    const Bytes d = Download(0x61);
    // Stopping dropped the partial sixth interval, and nothing more accrues in the hour after the
    // stop.
    EXPECT_EQ(Word(d, 0), 6 + 5 * 25);
    EXPECT_EQ(d.size(), 6u + 5 * 25);
}

TEST_F(Simulator, AccelerationMakesIntervalsAccrueFaster) {
    InstrumentConfig config = Stopped(3, 12);
    config.acceleration = 60;  // a minute a second
    Attach(config);
    Status({0x34});
    Status({0x32});
    clock.Sleep(30500);
    // 30.5 seconds run as 30.5 minutes, which is three whole 10-minute intervals.
    EXPECT_EQ(Device().Intervals(clock.NowMs()).size(), 3u);
}

TEST_F(Simulator, ClockSetsTheStartOfTheNextMeasurement) {
    Attach(Stopped(3, 12));
    EXPECT_EQ(Status({0x30, 30, 58, 23, 31, 12}), 0);  // 31 December, 23:58:30; no year
    // The year was not sent, so it stays the instrument's own, which starts from the test clock
    // passed to the bench.
    EXPECT_EQ(Device().ClockAt(clock.NowMs()).date().year(), 2026);
    Status({0x34});
    Status({0x32});
    clock.Sleep(21 * 60000);
    const Bytes d = Download(0x61);
    ASSERT_GE(d.size(), 6u);
    // Header bytes 2 to 5 hold the start as minute, hour, day and month; the header has no
    // seconds.
    EXPECT_EQ((Bytes(d.begin() + 2, d.begin() + 6)), (Bytes{58, 23, 31, 12}));
    // 21 minutes give 2 whole intervals.
    EXPECT_EQ(Word(d, 0), 6 + 2 * 25);
}

TEST_F(Simulator, SwitchOffSilencesTheInstrumentUntilItsButtonIsPressed) {
    InstrumentConfig config = Stopped(3, 12);
    config.sampling = true;
    // The instrument comes back 10 s after switching off, as if its button had been pressed then.
    config.powerOnAfterMs = 10000;
    Attach(config);
    EXPECT_EQ(Status({0x35}), 0);
    // While off, it answers nothing, not even an identify.
    EXPECT_TRUE(Ask({0x40}).empty());
    clock.Sleep(10000);
    EXPECT_EQ(Status({0x40}), 0);
    EXPECT_EQ(Status({0x33}), 1);  // switching off ended the sampling
}

// ---------------------------------------------------------------------------------
// Downloads

TEST_F(Simulator, DownloadsComeInTheFormatOfEachModel) {
    struct Case {
        uint8_t model, firmware;
        size_t spectrum;
        size_t entry;
    };
    // Spectra are 150 bytes for model 1 and 240 for the others. The entry size depends on model
    // and firmware: model 2 uses 32 bytes under firmware 10 and 21 under firmware 11.
    const Case cases[] = {{1, 5, 150, 11}, {2, 10, 240, 32}, {2, 11, 240, 21}, {3, 12, 240, 25},
                          {4, 3, 240, 21}, {5, 10, 240, 32}, {5, 9, 240, 23},  {6, 2, 240, 21}};
    for (const Case& c : cases) {
        Attach(Stopped(c.model, c.firmware, 30));
        SCOPED_TRACE(testing::Message() << "model " << int(c.model) << " firmware " << int(c.firmware));
        EXPECT_EQ(Download(0x60).size(), c.spectrum);
        const Bytes d = Download(0x61);
        EXPECT_EQ(d.size(), 6 + 30 * c.entry);
        // The header's first word is the whole download's length, header included.
        EXPECT_EQ(static_cast<size_t>(Word(d, 0)), d.size());
    }
}

// Decodes entry k of a time distribution the way the layout describes it.
TIntervalRecord Entry(const Bytes& d, int k, uint8_t model, size_t size) {
    TIntervalRecord r{};
    // Entries follow the 6-byte header. Model 1 keeps its five counts as 16-bit words, the other
    // models as 32-bit values. Model 3 adds a 32-bit beta count and model 5 a word, both at offset
    // 21, so entries are 11, 25 and 23 bytes long.
    const size_t at = 6 + k * size;
    r.Minutes = d[at];
    for (int roi = 0; roi < 5; ++roi)
        r.RoiCounts[roi] = model == 1 ? Word(d, at + 1 + 2 * roi) : Long(d, at + 1 + 4 * roi);
    if (model == 3) r.BetaCounts = Long(d, at + 21);
    if (model == 5) r.ExtraWord = static_cast<uint16_t>(d[at + 21] << 8 | d[at + 22]);  // high byte first
    return r;
}

TEST_F(Simulator, DownloadContentMatchesWhatTheInstrumentHolds) {
    struct Case {
        uint8_t model, firmware;
        size_t entry;
    };
    for (const Case& c : {Case{1, 5, 11}, Case{3, 12, 25}, Case{5, 9, 23}}) {
        InstrumentConfig config = Stopped(c.model, c.firmware);
        config.sampling = true;
        config.storedIntervals = 20;
        const QDateTime attached = clock.LocalDateTime();
        Attach(config);
        SCOPED_TRACE(testing::Message() << "model " << int(c.model));
        // One more 10-minute interval finishes, making 21.
        clock.Sleep(10 * 60000 + 1);
        const Bytes d = Download(0x61);
        const auto& held = Device().Intervals(clock.NowMs());
        ASSERT_EQ(held.size(), 21u);
        ASSERT_EQ(d.size(), 6 + 21 * c.entry);
        const QDateTime start = Device().StartTime();
        EXPECT_EQ((Bytes(d.begin() + 2, d.begin() + 6)),
                  (Bytes{uint8_t(start.time().minute()), uint8_t(start.time().hour()), uint8_t(start.date().day()),
                         uint8_t(start.date().month())}));
        // Started 20 intervals of 10 minutes before it was attached.
        const QTime minute(attached.time().hour(), attached.time().minute());
        // The attach time is cut to the minute before the 200 minutes are taken off.
        EXPECT_EQ(start, QDateTime(attached.date(), minute).addSecs(-200 * 60));
        int64_t roiSums[5] = {};
        for (int k = 0; k < 21; ++k) {
            const TIntervalRecord got = Entry(d, k, c.model, c.entry);
            EXPECT_EQ(got.Minutes, held[k].Minutes) << k;
            for (int roi = 0; roi < 5; ++roi) {
                EXPECT_EQ(got.RoiCounts[roi], held[k].RoiCounts[roi]) << k;
                roiSums[roi] += got.RoiCounts[roi];
            }
            if (c.model == 3) {
                EXPECT_EQ(got.BetaCounts, held[k].BetaCounts) << k;
            }
            if (c.model == 5) {
                EXPECT_EQ(got.ExtraWord, held[k].ExtraWord) << k;
            }
        }
        // The spectrum holds the counts of the regions, and a little below them.
        const Bytes s = Download(0x60);
        const int width = c.model == 1 ? 3 : 4;
        const auto& limits = Device().Initialisation().roiLimits;
        int64_t inRegions = 0, all = 0;
        // Channels are numbered from 1, so channel ch starts at (ch − 1) × width; model 1 uses
        // 3-byte counts.
        for (size_t ch = 1; ch <= s.size() / width; ++ch) {
            const size_t at = (ch - 1) * width;
            const int64_t v = width == 3 ? (s[at] | s[at + 1] << 8 | s[at + 2] << 16) : Long(s, at);
            all += v;
            // The regions span from the first limit to the last, inclusive.
            if (ch >= limits[0] && ch <= limits[9]) inRegions += v;
        }
        // The regions hold at least all the interval counts, and what lies outside them is at most
        // a twentieth of what lies inside.
        EXPECT_GE(inRegions, roiSums[0] + roiSums[1] + roiSums[2] + roiSums[3] + roiSums[4]);
        EXPECT_LE(all - inRegions, inRegions / 20);
    }
}

TEST_F(Simulator, GeneratedCountsHoldMeasuredAndBelowLimitIntervals) {
    // The evaluation's decision thresholds for CAL 20, 5, 10, 20.
    const double c = 5.0 / 95.0, c3 = 0.10, c4 = 0.20;
    for (bool filter : {false, true}) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            InstrumentConfig config = Stopped(3, 12, 48);
            config.seed = seed;
            config.filterMode = filter;
            Attach(config);
            int alphaAbove = 0, alphaBelow = 0, betaAbove = 0, betaBelow = 0;
            for (const TIntervalRecord& r : Device().Intervals(clock.NowMs())) {
                const double r2 = r.RoiCounts[1], r4 = r.RoiCounts[3];
                // The alpha net count is the first region's count less c times the second
                // region's. Its threshold grows with the square root of the second region's count,
                // taken as at least 1, so it never falls to zero.
                const double alphaNet = r.RoiCounts[0] - c * r2;
                const double alphaThreshold = 3 * c * std::sqrt(3 * std::max(r2, 1.0));
                (alphaNet > alphaThreshold ? alphaAbove : alphaBelow)++;
                const double a = std::max(r4, 1.0), b = std::max(r2, 1.0);
                // The beta net count takes shares of the fourth and second regions' counts from
                // the beta count; its threshold is built the same way.
                const double betaNet = r.BetaCounts - (c4 + c3) * r4 - c3 * c * r2;
                const double betaThreshold = 3 * std::sqrt(3 * c4 * c4 * a + 3 * c3 * c3 * a + 5 * c3 * c3 * c * c * b);
                (betaNet > betaThreshold ? betaAbove : betaBelow)++;
            }
            SCOPED_TRACE(testing::Message() << (filter ? "filter" : "pump") << " seed " << seed);
            // Every seed, in both modes, must give intervals above and below both thresholds.
            EXPECT_GT(alphaAbove, 0);
            EXPECT_GT(alphaBelow, 0);
            EXPECT_GT(betaAbove, 0);
            EXPECT_GT(betaBelow, 0);
        }
    }
}

TEST_F(Simulator, ASeedReproducesItsMeasurement) {
    // Each call attaches a fresh instrument holding 64 stored intervals and returns its time
    // distribution.
    auto timeDistribution = [this](uint64_t seed) {
        InstrumentConfig config = Stopped(3, 12, 64);
        config.seed = seed;
        Attach(config);
        return Download(0x61);
    };
    const Bytes first = timeDistribution(7);
    EXPECT_EQ(timeDistribution(7), first);
    // Another seed must give different bytes.
    EXPECT_NE(timeDistribution(8), first);
}

// ---------------------------------------------------------------------------------
// A saved measurement served back

TInstrumentData SampleRecord() {
    // Each field set here reappears in a reply checked below.
    TInstrumentData data{};
    data.DataValid = 1;
    data.IntervalCount = 3;
    data.SerialNumber = 777;
    data.DeviceModel = 3;
    data.FirmwareVersion = 11;
    data.UserId = 42;
    data.CountryCode = 5;
    data.RegionCode = 6;
    data.EntryCode = 7;
    data.ModeFlags = ModeBeepOn | ModeFilterAnalysis;
    // Second, minute, hour, day, month and year; the download header shows minute 30, hour 9, day
    // 2 and month 11.
    data.StartTime = {0, 30, 9, 2, 11, 2025};
    data.StorageInterval = 15;
    data.SpectrumOffset = 9;
    data.InitExtra1 = 3;  // the record keeps these plus 1
    data.InitExtra2 = 0;
    // Limits are held as given here; 0x41 and 0x42 return each one less.
    const uint8_t limits[10] = {11, 18, 19, 25, 26, 30, 31, 44, 45, 59};
    std::memcpy(data.RoiLimits, limits, 10);
    const uint8_t cal[4] = {21, 6, 11, 19};
    std::memcpy(data.Calibration, cal, 4);
    data.BetaDetectionRate = 45;
    data.AlarmLevel = 600;
    data.BreathingRate = 8000;
    data.AlphaDoseCoefficient = 4.7e-5f;
    data.BetaDoseCoefficient = 1.5e-7f;
    data.ChannelCount = 60;
    // k × 1000 + 1 gives every channel its own value.
    for (int k = 0; k < 60; ++k) data.Spectrum[k] = k * 1000 + 1;
    // Counts past 16 bits and a beta count of -1 must come back unchanged through the 32-bit
    // fields.
    const int32_t counts[3][6] = {{10, 20, 30, 40, 50, 60}, {70000, 1, 0, 2, 3, 123456}, {5, 4, 3, 2, 1, -1}};
    for (int k = 0; k < 3; ++k) {
        data.Intervals[k].Minutes = static_cast<uint8_t>(15 - k);
        for (int roi = 0; roi < 5; ++roi) data.Intervals[k].RoiCounts[roi] = counts[k][roi];
        data.Intervals[k].BetaCounts = counts[k][5];
    }
    return data;
}

QString WriteRecord(const QString& name, const char* bytes, qsizetype size) {
    // Writes the raw bytes into the scratch directory; the QFile closes when it goes out of scope,
    // before the returned path is read.
    const QString path = ScratchDir(QStringLiteral("simulator")) + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes, size);
    return path;
}

TEST_F(Simulator, ASavedMeasurementIsServedBack) {
    const TInstrumentData data = SampleRecord();
    SimOptions options;
    // The record's bytes, as they lie in memory, make up the data file.
    options.dataFile = WriteRecord(QStringLiteral("served.tvk"), reinterpret_cast<const char*>(&data), sizeof data);
    Attach(options);

    // Serial 777 is 0x0309, low byte first.
    EXPECT_EQ(Single({0x40}), (Bytes{0, 3, 11, 0x09, 0x03}));
    // Offset 9, then limits 11, 18, 19, 25, 26 and 30, each less one. 0x42 continues with 31, 44,
    // 45 and 59 less one, and then the extras 3 and 0 less one, the 0 wrapping to 255.
    EXPECT_EQ(Single({0x41}), (Bytes{0, 9, 10, 17, 18, 24, 25, 29}));
    EXPECT_EQ(Single({0x42}), (Bytes{0, 30, 43, 44, 58, 2, 255}));
    EXPECT_EQ(Single({0x43}), (Bytes{0, 21, 6, 11, 19}));
    EXPECT_EQ(Single({0x50}), (Bytes{0, 5, 6, 7}));
    // User 42, alarm 600 (0x0258) and breathing rate 8000 (0x1F40).
    EXPECT_EQ(Single({0x51}), (Bytes{0, 42, 0, 0x58, 0x02, 0x40, 0x1F}));
    EXPECT_EQ(Single({0x53}), (Bytes{0, ModeBeepOn | ModeFilterAnalysis, 15}));
    EXPECT_EQ(Status({0x80}), 2);  // a saved measurement is not running

    const Bytes s = Download(0x60);
    ASSERT_EQ(s.size(), 240u);
    for (int k = 0; k < 60; ++k) EXPECT_EQ(Long(s, 4 * k), data.Spectrum[k]) << k;

    const Bytes d = Download(0x61);
    ASSERT_EQ(d.size(), 6u + 3 * 25);
    // Length 81 = 6 + 3 × 25, then the start's minute 30, hour 9, day 2 and month 11.
    EXPECT_EQ((Bytes(d.begin(), d.begin() + 6)), (Bytes{81, 0, 30, 9, 2, 11}));
    for (int k = 0; k < 3; ++k) {
        const TIntervalRecord got = Entry(d, k, 3, 25);
        EXPECT_EQ(got.Minutes, data.Intervals[k].Minutes);
        EXPECT_EQ(got.BetaCounts, data.Intervals[k].BetaCounts);
        for (int roi = 0; roi < 5; ++roi) EXPECT_EQ(got.RoiCounts[roi], data.Intervals[k].RoiCounts[roi]);
    }
    // Clearing replaces it with a fresh measurement.
    EXPECT_EQ(Status({0x34}), 0);
    EXPECT_EQ(Download(0x61).size(), 6u);
}

TEST_F(Simulator, DataFilesThatCannotBeServedAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<void(TInstrumentData&)> spoil;
        qsizetype size;
    };
    // Sizes one byte below and one above the 66096 bytes the other cases keep, then fields that
    // cannot be served: an unset valid flag, model 9, 2049 intervals, and 50 channels on a model
    // 3.
    const Case cases[] = {
        {"short", [](TInstrumentData&) {}, 66095},
        {"long", [](TInstrumentData&) {}, 66097},
        {"invalid", [](TInstrumentData& d) { d.DataValid = 0; }, 66096},
        {"model", [](TInstrumentData& d) { d.DeviceModel = 9; }, 66096},
        {"intervals", [](TInstrumentData& d) { d.IntervalCount = 2049; }, 66096},
        {"channels", [](TInstrumentData& d) { d.ChannelCount = 50; }, 66096},
    };
    for (const Case& c : cases) {
        TInstrumentData data = SampleRecord();
        c.spoil(data);
        QByteArray bytes(reinterpret_cast<const char*>(&data), sizeof data);
        // resize cuts the record short or pads it with zero bytes.
        bytes.resize(c.size, '\0');
        SimOptions options;
        options.dataFile =
            WriteRecord(QString::fromLatin1(c.name) + QStringLiteral(".tvk"), bytes.constData(), bytes.size());
        Bench refused;
        QString error;
        EXPECT_FALSE(BuildBench(options, 0, clock.LocalDateTime(), refused, error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    SimOptions missing;
    missing.dataFile = QStringLiteral("/nonexistent/file.tvk");
    Bench refused;
    QString error;
    // A file that cannot be opened is refused as well.
    EXPECT_FALSE(BuildBench(missing, 0, clock.LocalDateTime(), refused, error));
}

// ---------------------------------------------------------------------------------
// The wireless adapter

TEST_F(Simulator, AdapterListsConnectsRelaysAndCloses) {
    SimOptions options;
    options.instrument = Stopped(3, 12, 5);
    options.instrument.serial = 500;
    options.adapterInstruments = 3;
    options.adapter.serial = 0x1267;
    options.adapter.firmware = 4;
    Attach(options);

    // The adapter's own identify: 200, firmware 4, serial 0x1267 low byte first, and a last byte
    // of 4.
    EXPECT_EQ(Single({0x40}), (Bytes{0, 200, 4, 0x67, 0x12, 4}));
    // 0xC0 starts the list and 0xC1 continues it. Each entry is 0xD0, the address, 0x20, model,
    // firmware, serial and 1; the members take serials 500, 501 and 502 (0x01F4 upward).
    EXPECT_EQ(Single({0xC0}), (Bytes{0xD0, 0x01, 0x20, 3, 12, 0xF4, 0x01, 1}));
    EXPECT_EQ(Single({0xC1}), (Bytes{0xD0, 0x02, 0x20, 3, 12, 0xF5, 0x01, 1}));
    EXPECT_EQ(Single({0xC1}), (Bytes{0xD0, 0x03, 0x20, 3, 12, 0xF6, 0x01, 1}));
    // Past the last member the list answers 0xD1 on each further 0xC1, until 0xC0 starts it over.
    EXPECT_EQ(Single({0xC1}), Bytes{0xD1});
    EXPECT_EQ(Single({0xC1}), Bytes{0xD1});
    EXPECT_EQ(Single({0xC0})[1], 0x01);  // starts over

    // Connecting to an address outside the network answers 0xD3; connecting to a member answers
    // 0xD2.
    EXPECT_EQ(Single({0xC2, 0x09, 0x20}), Bytes{0xD3});  // not in the network
    EXPECT_EQ(Single({0xC2, 0x02, 0x20}), Bytes{0xD2});
    // While connected, every request goes to that member, listing included, which the member
    // refuses with 5.
    EXPECT_EQ(Single({0x40}), (Bytes{0, 3, 12, 0xF5, 0x01}));  // the second instrument answers
    EXPECT_EQ(Single({0xC0}), Bytes{5});                       // ... even to listing
    EXPECT_EQ(Status({0x34}), 0);
    EXPECT_EQ(Download(0x61).size(), 6u);
    // Clearing reached only the connected member.
    EXPECT_EQ(Device(1).Intervals(clock.NowMs()).size(), 0u);
    EXPECT_EQ(Device(0).Intervals(clock.NowMs()).size(), 5u);  // the others keep theirs
    // Address 0 closes the connection, and the adapter answers for itself again; closing a second
    // time still answers 0xD2.
    EXPECT_EQ(Single({0xC2, 0x00, 0x00}), Bytes{0xD2});
    EXPECT_EQ(Single({0x40}), (Bytes{0, 200, 4, 0x67, 0x12, 4}));
    EXPECT_EQ(Single({0xC2, 0x00, 0x00}), Bytes{0xD2});  // closing a closed network
}

TEST_F(Simulator, RelayedRepliesTakeTheRadioHopLonger) {
    SimOptions options;
    options.instrument = Stopped(3, 12);
    options.adapterInstruments = 1;
    Attach(options);
    const int64_t direct = FirstByteDelay({0x40});
    Single({0xC2, 0x01, 0x20});
    // Relayed replies start later than direct ones.
    EXPECT_GT(FirstByteDelay({0x40}), direct);
}

TEST_F(Simulator, AdapterWithUnknownListingCodesNeverEndsItsList) {
    SimOptions options;
    options.instrument = Stopped(3, 12);
    options.adapterInstruments = 2;
    options.adapter.unknownListingCodes = true;
    Attach(options);
    // Each listing request is refused with 5, 50 times in a row, and no 0xD1 ever ends the list.
    for (int k = 0; k < 50; ++k) ASSERT_EQ(Single({k == 0 ? uint8_t(0xC0) : uint8_t(0xC1)}), Bytes{5});
    EXPECT_EQ(Single({0xC2, 0x01, 0x20}), Bytes{0xD2});  // connecting still works
}

// ---------------------------------------------------------------------------------
// Faults

TEST_F(Simulator, LineFaultsShapeTheIdentifyReply) {
    const Bytes request = RequestBytes({0x40});
    // The same reply frame as in the identify test.
    const Bytes normal{0x42, 0x84, 0x7B, 0x00, 0x03, 0x0C, 0xD2, 0x04, 0xE5, 0x00, 0x45};
    // A copy of the reply with bit 0 of one byte flipped.
    auto flipped = [&](size_t at) {
        Bytes b = normal;
        b[at] ^= 0x01;
        return b;
    };
    struct Case {
        const char* name;
        std::function<void(LineFaults&)> set;
        Bytes expected;
    };
    // Echo puts the request before the reply. Each corruption flips byte 0 (start), 2 (check), 8
    // (sum low) or 10 (end). corruptFrame 1 finds no frame to spoil in a one-frame reply.
    const Case cases[] = {
        {"none", [](LineFaults&) {}, normal},
        {"echo", [](LineFaults& f) { f.echo = true; }, Join(request, normal)},
        {"silent", [](LineFaults& f) { f.silent = true; }, {}},
        {"garbage", [](LineFaults& f) { f.garbageBytes = 4; }, Join({0x00, 0xFF, 0x13, 0x55}, normal)},
        {"start", [](LineFaults& f) { f.corrupt = Corruption::Start; }, flipped(0)},
        {"check", [](LineFaults& f) { f.corrupt = Corruption::ControlCheck; }, flipped(2)},
        {"checksum", [](LineFaults& f) { f.corrupt = Corruption::Checksum; }, flipped(8)},
        {"end", [](LineFaults& f) { f.corrupt = Corruption::End; }, flipped(10)},
        {"later frame", [](LineFaults& f) { f.corrupt = Corruption::End, f.corruptFrame = 1; }, normal},
        {"no end frame", [](LineFaults& f) { f.noEndFrame = true; }, normal},  // one frame is all there is
    };
    for (const Case& c : cases) {
        InstrumentConfig config = Stopped(3, 12);
        config.serial = 1234;
        Attach(config);
        c.set(Line());
        EXPECT_EQ(Send(request), c.expected) << c.name;
    }
}

TEST_F(Simulator, LineFaultsInDownloads) {
    Attach(Stopped(3, 12, 30));
    const Bytes normal = Ask({0x61});
    const std::vector<Parsed> frames = SplitFrames(normal);
    // The status and end frames plus (756 + 127) / 128 = 6 data frames.
    ASSERT_EQ(frames.size(), 2 + (6 + 30 * 25 + 127) / 128);

    Line().noEndFrame = true;
    const Bytes cut = Ask({0x61});
    EXPECT_EQ(cut, Bytes(normal.begin(), normal.end() - 7));  // the end frame is 7 bytes
    Line().noEndFrame = false;

    // A data frame in the middle with a bad checksum; every other byte as before.
    Line().corrupt = Corruption::Checksum;
    Line().corruptFrame = 3;
    const Bytes bad = Ask({0x61});
    ASSERT_EQ(bad.size(), normal.size());
    const size_t at = 7 + 2 * 134 + 131;  // status frame, two full data frames, then frame 3's checksum
    // Only that byte differs, and only in bit 0.
    for (size_t k = 0; k < bad.size(); ++k) EXPECT_EQ(bad[k], k == at ? normal[k] ^ 0x01 : normal[k]) << k;
}

TEST_F(Simulator, RefusalsPerCommand) {
    InstrumentConfig config = Stopped(3, 12, 10);
    // SilentStatus leaves 0x41 unanswered; each other refusal answers with its status alone.
    config.faults.refusals = {{0x34, 1}, {0x81, 2}, {0x40, 7}, {0x41, SilentStatus}};
    config.faults.postExposureAnalysis = true;
    Attach(config);
    EXPECT_EQ(Single({0x34}), Bytes{1});
    EXPECT_EQ(Single({0x81}), Bytes{2});
    EXPECT_EQ(Single({0x40}), Bytes{7});
    EXPECT_TRUE(Ask({0x41}).empty());

    config.faults.refusals = {{0x60, 1}, {0x61, 5}};
    config.sampling = true;
    Attach(config);
    // With post-exposure analysis set, stopping a running measurement is refused with 5.
    EXPECT_EQ(Single({0x33}), Bytes{5});  // post-exposure analysis
    for (uint8_t code : {0x60, 0x61}) {
        const std::vector<Parsed> frames = SplitFrames(Ask({code}));
        ASSERT_EQ(frames.size(), 2u);  // the refusal, then the end
        EXPECT_TRUE(frames[0].mark && frames[1].mark);
        EXPECT_EQ(frames[0].payload, Bytes{uint8_t(code == 0x60 ? 1 : 5)});
        EXPECT_EQ(frames[1].payload, Bytes{4});
    }
}

// The fault options after --member go to that one instrument behind the adapter, on
// top of those given before it.
TEST_F(Simulator, MemberFaultsGoToTheirInstrumentOnly) {
    SimOptions options;
    QString error;
    // Options before --member go to every instrument; those after it go to member 2 only.
    ASSERT_TRUE(ParseOptions({"--adapter", "3", "--refuse", "0x35=1", "--member", "2", "--refuse", "0x40=silent"},
                             options, error))
        << error.toStdString();
    Attach(options);
    for (const uint8_t address : {0x01, 0x02, 0x03}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(Single({0xC2, address, 0x20}), Bytes{0xD2});
        // Only member 2 is silent to an identify, while every member refuses 0x35 with 1.
        EXPECT_EQ(Ask({0x40}).empty(), address == 0x02);
        EXPECT_EQ(Single({0x35}), Bytes{1});
        EXPECT_EQ(Single({0xC2, 0x00, 0x00}), Bytes{0xD2});
    }
    SimOptions beyond;
    // A --member beyond the adapter's count is refused, and the error begins by naming that
    // option.
    EXPECT_FALSE(ParseOptions({"--adapter", "2", "--member", "3", "--refuse", "0x40=silent"}, beyond, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("--member 3"))) << error.toStdString();
}

TEST_F(Simulator, OversizedTimeDistributions) {
    InstrumentConfig config = Stopped(3, 12, 100);
    config.faults.timeDistributionEntries = 2049;
    Attach(config);
    Bytes d = Download(0x61);
    // 2049 entries make 51231 bytes, which still fits the length word.
    EXPECT_EQ(d.size(), 6u + 2049 * 25);
    EXPECT_EQ(static_cast<size_t>(Word(d, 0)), d.size());

    config.faults.timeDistributionEntries = -1;
    config.faults.timeDistributionBeyond16Bits = true;
    Attach(config);
    d = Download(0x61);
    EXPECT_EQ(d.size(), 6u + 2622 * 25);   // 65556 bytes
    EXPECT_EQ(Word(d, 0), 65556 - 65536);  // what is left of the length in 16 bits
}

TEST_F(Simulator, PacingSendsAtTheLineRate) {
    Attach(Stopped(3, 12));
    auto replyDuration = [this]() {
        // Writes the spectrum request byte by byte, as Send does.
        for (uint8_t b : RequestBytes({0x60})) {
            port->WriteByte(b);
            clock.Sleep(5);
        }
        uint8_t byte;
        port->SetReadTimeouts(100, 1000);
        EXPECT_EQ(port->Read(&byte, 1), 1);
        const int64_t first = clock.NowMs();
        uint8_t rest[512];
        port->SetReadTimeouts(5, 1000);
        EXPECT_EQ(port->Read(rest, 265), 265);  // frames of 7, 134, 118 and 7 bytes, less the first byte
        return clock.NowMs() - first;
    };
    // Without pacing, the whole reply is there at once.
    EXPECT_EQ(replyDuration(), 0);
    Line().pace = true;
    // 265 character times of 11 bits at 115200 baud.
    EXPECT_NEAR(replyDuration(), 265 * 11 * 1000.0 / 115200, 1.0);
}

}  // namespace
