// Frames and the request/reply transaction over the in-memory line on a virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "link/CorvexCommunication.h"
#include "link/NimbrelErrors.h"
#include "platform/SerialPort.h"
#include "support/Seams.h"
#include "test_link_device.h"

namespace {

class TransactTest : public SeamTest {
protected:
    TransactTest() : line(ports.AddPort(QStringLiteral("COM1"), &device)) {
        connection.Handle = Ports().Open(QStringLiteral("COM1"));
        connection.Flags = FlagDirect;
    }
    ~TransactTest() override { Ports().Close(connection.Handle); }

    uint8_t Send(const TRequestFrame& request, uint16_t frameCount = 1) {
        return Transact(connection, request, PacingDelayMs, frameCount, EndOfReply, *store);
    }

    int CallsOf(PortCall::Kind kind) const {
        int n = 0;
        for (const PortCall& c : line.calls()) n += c.kind == kind;
        return n;
    }

    ScriptedDevice device;
    MemoryLine& line;
    TComPort connection;
    std::unique_ptr<TReplyStore> store = std::make_unique<TReplyStore>();
};

TEST_F(TransactTest, OneByteRequestGoesOutAsSevenPacedBytesAfterTheInitialWait) {
    device.replies.push_back(EncodeFrame({0x00, 3, 12, 0xD2, 0x04}));
    ASSERT_EQ(Send(MakeRequest(0x40)), ResultOk);

    EXPECT_EQ(line.WrittenBytes(), (Bytes{0x42, 0x80, 0x7F, 0x40, 0x40, 0x00, 0x45}));
    // 100 ms, then the delay once before the frame and after each of its bytes.
    for (size_t i = 0; i < line.written().size(); ++i) EXPECT_EQ(line.written()[i].first, 105 + 5 * int64_t(i));
    // The port is configured and purged before anything is written...
    ASSERT_GE(line.calls().size(), 4u);
    const PortCall::Kind expected[] = {PortCall::Open, PortCall::Configure, PortCall::Timeouts, PortCall::Purge};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(line.calls()[i].kind, expected[i]);
    EXPECT_EQ(line.calls()[2].value, 5000);
    // ...and the reply is awaited at 100 + 5 x (7 + 1) ms.
    for (const PortCall& c : line.calls())
        if (c.kind == PortCall::Read) {
            EXPECT_EQ(c.atMs, 140);
            break;
        }

    EXPECT_EQ(store->FrameCount, 1);
    EXPECT_EQ(store->Slots[0].Length, 5);
    EXPECT_EQ(store->Slots[0].Mark, 1);
    EXPECT_EQ(store->Slots[0].Payload[3], 0xD2);
}

TEST_F(TransactTest, FullPayloadUsesTheWholeControlRangeAndCarriesTheSumsHighByte) {
    TRequestFrame request{};
    request.Length = 128;
    request.LastMark = 1;
    for (int i = 0; i < 128; ++i) request.Payload[i] = 0xFF;
    // 128 x 0xFF is the largest sum a frame can have, 32640 = 0x7F80: the 16-bit sum
    // of one frame never wraps, but its high byte matters.
    Bytes replyPayload(128, 0xFF);
    replyPayload[0] = 0;
    device.replies.push_back(EncodeFrame(replyPayload, false));
    ASSERT_EQ(Send(request), ResultOk);

    const Bytes written = line.WrittenBytes();
    ASSERT_EQ(written.size(), 134u);
    EXPECT_EQ(written[1], 0xFF);
    EXPECT_EQ(written[2], 0x00);
    EXPECT_EQ(written[131], 0x80);
    EXPECT_EQ(written[132], 0x7F);
    EXPECT_EQ(written[133], 0x45);
    EXPECT_EQ(store->Slots[0].Length, 128);
    EXPECT_EQ(store->Slots[0].Mark, 0);
}

TEST_F(TransactTest, RequestLengthOutOfRangeSendsOnlyTheStartByte) {
    for (int length : {0, 129}) {
        line.ClearWritten();
        TRequestFrame request{};
        request.Length = static_cast<uint8_t>(length);
        request.LastMark = 1;
        EXPECT_EQ(Send(request), ResultBadRequest) << length;
        EXPECT_EQ(line.WrittenBytes(), Bytes{0x42}) << length;
    }
}

struct BrokenReply {
    const char* name;
    Bytes bytes;
};

TEST_F(TransactTest, EveryFrameErrorGivesCodeFour) {
    const Bytes good = EncodeFrame({0x00, 1, 2, 3});
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        Bytes b = good;
        for (const auto& [index, value] : changes) b.at(index) = value;
        return b;
    };
    const BrokenReply cases[] = {
        {"short header", {0x42, 0x83}},
        {"bad start", with({{0, 0x43}})},
        {"bad control check", with({{2, 0x7B}})},
        {"short payload", Bytes(good.begin(), good.begin() + 5)},
        {"short trailer", Bytes(good.begin(), good.end() - 1)},
        {"bad checksum", with({{7, 0x07}})},
        {"bad end", with({{9, 0x46}})},
        {"bad checksum and end", with({{7, 0x07}, {9, 0x00}})},
    };
    for (const BrokenReply& c : cases) {
        device.replies.push_back(c.bytes);
        store->FrameCount = 0xBEEF;
        EXPECT_EQ(Send(MakeRequest(0x43)), ResultFrameError) << c.name;
        EXPECT_EQ(store->FrameCount, 0xBEEF) << c.name << ": the count is set only on success";
    }
}

TEST_F(TransactTest, SilenceIsNoResponseAfterOneReadTimeout) {
    const int64_t start = clock.NowMs();
    EXPECT_EQ(Send(MakeRequest(0x40)), ResultNoResponse);
    EXPECT_EQ(clock.NowMs() - start, 140 + 5000);

    // The connection's own time-out is the total per read call.
    connection.ReadTimeout = 1200;
    const int64_t again = clock.NowMs();
    EXPECT_EQ(Send(MakeRequest(0x40)), ResultNoResponse);
    EXPECT_EQ(clock.NowMs() - again, 140 + 1200);
}

TEST_F(TransactTest, SingleFrameCommandEndsAfterItsFirstFrameWithOrWithoutTheMark) {
    // A second frame queued behind the first is never read.
    device.replies.push_back(Concat({EncodeFrame({0x00, 7}, false), EncodeFrame({0x00, 8})}));
    ASSERT_EQ(Send(MakeRequest(0x53)), ResultOk);
    EXPECT_EQ(store->FrameCount, 1);
    EXPECT_EQ(store->Slots[0].Payload[1], 7);
    EXPECT_EQ(line.PendingBytes(), 8u);
}

TEST_F(TransactTest, OpenEndedReplyEndsAtItsEndFrameAndItsFramesAreToldToTheWatch) {
    RecordingWatch watch;
    connection.Watch = &watch;
    device.replies.push_back(
        Concat({EncodeFrame({0x00}), EncodeFrame({1, 2, 3}, false), EncodeFrame({4, 5}, false), EncodeFrame({0x04})}));
    ASSERT_EQ(Send(MakeRequest(0x60), 0), ResultOk);
    EXPECT_EQ(store->FrameCount, 4);
    // Without a length to work out the total is not known.
    EXPECT_EQ(watch.frames, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));

    // A marked frame whose first byte is not the end code does not end the reply.
    device.replies.push_back(Concat({EncodeFrame({0x00}), EncodeFrame({0x05}), EncodeFrame({0x04})}));
    ASSERT_EQ(Send(MakeRequest(0x61), 0), ResultOk);
    EXPECT_EQ(store->FrameCount, 3);
}

TEST_F(TransactTest, ReplyCutBeforeItsEndFrameIsNoResponseHoweverManyFramesCame) {
    RecordingWatch watch;
    connection.Watch = &watch;
    Bytes reply = EncodeFrame({0x00});
    for (int i = 0; i < 5; ++i) reply = Concat({reply, EncodeFrame(Bytes(128, uint8_t(i)), false)});
    device.replies.push_back(reply);
    EXPECT_EQ(Send(MakeRequest(0x61), 0), ResultNoResponse);
    EXPECT_EQ(watch.frames.back(), std::make_pair(6, 0));
}

TEST_F(TransactTest, EchoedRequestIsDiscardedAndTheAnswerLandsInSlotOne) {
    device.echo = true;
    device.replies.push_back(EncodeFrame({0x00, 3, 12, 0x10, 0x27}));
    ASSERT_EQ(Send(MakeRequest(0x40)), ResultOk);
    EXPECT_EQ(store->FrameCount, 1);
    EXPECT_EQ(store->Slots[0].Length, 5);
    EXPECT_EQ(store->Slots[0].Payload[0], 0x00);
    EXPECT_EQ(store->Slots[0].Payload[4], 0x27);

    // A reply that equals the request byte for byte is taken for a second echo.
    device.replies.push_back(EncodeFrame({0x40}));
    EXPECT_EQ(Send(MakeRequest(0x40)), ResultNoResponse);

    // Only the first frame can be an echo: the same bytes later in a reply are data.
    device.echo = false;
    device.replies.push_back(Concat({EncodeFrame({0x00}), EncodeFrame({0x60}), EncodeFrame({0x04})}));
    ASSERT_EQ(Send(MakeRequest(0x60), 0), ResultOk);
    EXPECT_EQ(store->FrameCount, 3);
}

TEST_F(TransactTest, NoPortAnswersOneAfterTheWaitWithoutAnyPortCall) {
    const size_t callsBefore = line.calls().size();
    TComPort none;
    const TComPort stale{.Handle = 9999, .ReadTimeout = 5000, .Flags = FlagDirect, .Chain = {}};
    for (const TComPort& c : {none, stale}) {
        const int64_t start = clock.NowMs();
        EXPECT_EQ(Transact(c, MakeRequest(0x60), PacingDelayMs, 0, EndOfReply, *store), ResultNoPort);
        EXPECT_EQ(clock.NowMs() - start, 100);
    }
    EXPECT_EQ(line.calls().size(), callsBefore);
}

// The instrument cannot be stopped in the middle of a reply: a cancel returns at once,
// and what the instrument still sends is read and dropped before the next request, so
// that it is never taken for that request's answer.
TEST_F(TransactTest, ACancelReturnsAtOnceAndTheRestOfTheReplyIsDroppedBeforeTheNextRequest) {
    RecordingWatch watch;
    watch.cancelAtFrame = 3;
    connection.Watch = &watch;
    device.perByteMs = 11.0 * 1000.0 / 115200.0;  // the line rate
    Bytes reply = EncodeFrame({0x00});
    for (int i = 0; i < 400; ++i) reply = Concat({reply, EncodeFrame(Bytes(128, uint8_t(i)), false)});
    reply = Concat({reply, EncodeFrame({0x04})});
    device.replies.push_back(reply);
    device.replies.push_back(EncodeFrame({0x00, 0x11}));

    const int64_t start = clock.NowMs();
    EXPECT_EQ(Send(MakeRequest(0x61), 0), ResultCancelled);
    EXPECT_LT(clock.NowMs() - start, 1000);      // not the 5 s the rest of the reply takes on top
    EXPECT_GT(line.PendingBytes(), 390u * 134);  // the instrument is still sending
    EXPECT_TRUE(ReplyAbandoned(connection));

    connection.Watch = nullptr;
    ASSERT_EQ(Send(MakeRequest(0x40)), ResultOk);
    EXPECT_EQ(store->Slots[0].Payload[1], 0x11);
    EXPECT_FALSE(ReplyAbandoned(connection));
    // The request went out after the last byte of the cancelled reply had come.
    const auto& written = line.written();
    ASSERT_EQ(written.size(), 14u);
    EXPECT_GE(written[7].first, written[6].first + device.turnaroundMs + (reply.size() - 1) * device.perByteMs);
}

// Cancelled while the instrument is silent, the wait ends without the read time-out;
// once cancelled, the download's further requests send nothing; a reply that never
// came holds up the next request only as long as a quiet line takes.
TEST_F(TransactTest, ACancelEndsTheWaitForASilentInstrumentAndNothingMoreIsSent) {
    RecordingWatch watch;
    watch.cancelAtPoll = 4;
    connection.Watch = &watch;
    int64_t start = clock.NowMs();
    EXPECT_EQ(Send(MakeRequest(0x40)), ResultCancelled);
    EXPECT_LT(clock.NowMs() - start, 1000);

    const size_t written = line.written().size();
    start = clock.NowMs();
    EXPECT_EQ(Send(MakeRequest(0x41)), ResultCancelled);
    EXPECT_EQ(line.written().size(), written);
    EXPECT_EQ(clock.NowMs(), start);

    connection.Watch = nullptr;
    device.replies.push_back(EncodeFrame({0x00, 0x11}));
    start = clock.NowMs();
    ASSERT_EQ(Send(MakeRequest(0x40)), ResultOk);
    EXPECT_EQ(store->Slots[0].Payload[1], 0x11);
    EXPECT_LE(clock.NowMs() - start, 100 + QuietLineMs + 100);
}

TEST_F(TransactTest, BytesLeftFromAnEarlierExchangeArePurged) {
    line.Send(EncodeFrame({0x00, 0xEE}), 10);
    line.Send(Bytes{0x13, 0x42, 0x00}, 20);
    device.replies.push_back(EncodeFrame({0x00, 0x11}));
    ASSERT_EQ(Send(MakeRequest(0x40)), ResultOk);
    EXPECT_EQ(store->Slots[0].Payload[1], 0x11);
}

TEST_F(TransactTest, ReplyStoreIsNeverOverrun) {
    // 10999 data frames and the end frame fill the store exactly.
    Bytes reply = EncodeFrame({0x00});
    const Bytes data = EncodeFrame({0x01, 0x02}, false);
    auto build = [&](int dataFrames) {
        Bytes all = reply;
        all.reserve(all.size() + data.size() * dataFrames + 7);
        for (int i = 0; i < dataFrames; ++i) all.insert(all.end(), data.begin(), data.end());
        const Bytes end = EncodeFrame({0x04});
        all.insert(all.end(), end.begin(), end.end());
        return all;
    };
    device.replies.push_back(build(ReplyStoreSlots - 2));
    ASSERT_EQ(Send(MakeRequest(0x61), 0), ResultOk);
    EXPECT_EQ(store->FrameCount, ReplyStoreSlots);
    EXPECT_EQ(store->Slots[ReplyStoreSlots - 1].Payload[0], 0x04);

    // One frame more: the transaction stops at the frame that has no slot left.
    store->FrameCount = 0;
    device.replies.push_back(build(ReplyStoreSlots - 1));
    EXPECT_EQ(Send(MakeRequest(0x61), 0), ResultFrameError);
    EXPECT_EQ(store->FrameCount, 0);
    EXPECT_EQ(store->Slots[ReplyStoreSlots - 1].Payload[0], 0x01);
}

TEST_F(TransactTest, EndlessEchoesEndAsAFrameError) {
    // A line that keeps returning the request would otherwise never end the reply.
    Bytes reply;
    const Bytes echo = EncodeFrame({0x40});
    for (int i = 0; i < ReplyStoreSlots + 1; ++i) reply.insert(reply.end(), echo.begin(), echo.end());
    device.replies.push_back(reply);
    EXPECT_EQ(Send(MakeRequest(0x40)), ResultFrameError);
}

TEST_F(TransactTest, AReplyLongerThanAnyTheInstrumentGivesEndsAsAFrameError) {
    // Well-formed frames that never end: sent slowly, they would keep the line for
    // hours before the store filled. The longest real reply, the time distribution in
    // full frames at the line rate, still arrives whole.
    struct Case {
        const char* name;
        int dataFrames;
        int payload;
        double perByteMs;
        bool endFrame;
        uint8_t expected;
    };
    const double lineRate = 11.0 * 1000.0 / 115200.0;
    const Case cases[] = {
        {"7-byte frames, one byte per 100 ms", ReplyStoreSlots - 2, 1, 100.0, false, ResultFrameError},
        {"a 128-byte frame every 4.5 s", ReplyStoreSlots - 2, 128, 4500.0 / 134, false, ResultFrameError},
        {"the longest real reply at the line rate", (0xFFFF + 127) / 128, 128, lineRate, true, ResultOk},
    };
    int port = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply = EncodeFrame({0x00});
        const Bytes data = EncodeFrame(Bytes(size_t(c.payload), 0x11), false);
        for (int i = 0; i < c.dataFrames; ++i) reply.insert(reply.end(), data.begin(), data.end());
        if (c.endFrame) reply = Concat({reply, EncodeFrame({0x04})});
        ScriptedDevice slow;  // a port of its own: the bytes left unread stay on it
        slow.perByteMs = c.perByteMs;
        slow.replies.push_back(reply);
        const QString name = QStringLiteral("COM%1").arg(port++);
        ports.AddPort(name, &slow);
        TComPort own;
        own.Handle = Ports().Open(name);
        const int64_t start = clock.NowMs();
        EXPECT_EQ(Transact(own, MakeRequest(0x61), PacingDelayMs, 0, EndOfReply, *store), c.expected);
        // Bounded by the deadline and the frame under way when it passed.
        EXPECT_LE(clock.NowMs() - start, ReplyDeadlineMs + 3 * 5000 + 1000);
        Ports().Close(own.Handle);
    }
}

TEST_F(TransactTest, GarbageBitFlipsAndTruncationEndInACodeAndStayInBounds) {
    Bytes good = EncodeFrame({0x00});
    for (int i = 0; i < 4; ++i) good = Concat({good, EncodeFrame(Bytes(128 - i * 40, uint8_t(i)), false)});
    good = Concat({good, EncodeFrame({0x04})});
    std::mt19937 random(20260315);
    for (int round = 0; round < 400; ++round) {
        Bytes reply = good;
        switch (round % 4) {
        case 0:  // bit flips
            for (int k = 0; k < 1 + round % 5; ++k) reply[random() % reply.size()] ^= uint8_t(1 << random() % 8);
            break;
        case 1:  // cut anywhere
            reply.resize(random() % reply.size());
            break;
        case 2:  // noise in front or inside
            reply.insert(reply.begin() + long(random() % reply.size()), size_t(1 + random() % 20), uint8_t(random()));
            break;
        default:  // nothing but noise
            reply.assign(size_t(random() % 600), 0);
            for (uint8_t& b : reply) b = uint8_t(random());
            break;
        }
        device.replies.push_back(reply);
        store->FrameCount = 0;
        const uint8_t result = Send(MakeRequest(0x61), 0);
        EXPECT_TRUE(result == ResultOk || result == ResultNoResponse || result == ResultFrameError) << round;
        if (result == ResultOk) {
            EXPECT_GE(store->FrameCount, 1);
            EXPECT_LE(store->FrameCount, ReplyStoreSlots);
        }
    }
}

TEST(Frames, SameFrameComparesLengthMarkAndPayloadUpToTheLength) {
    const TRequestFrame request = MakeRequest(0x31, {0x05, 0x0A});
    TFrameSlot slot{};
    slot.Length = 3;
    slot.Mark = 1;
    slot.Payload[0] = 0x31;
    slot.Payload[1] = 0x05;
    slot.Payload[2] = 0x0A;
    slot.Payload[3] = 0x99;  // beyond the length: not compared
    EXPECT_TRUE(SameFrame(request, slot));
    slot.Mark = 0;
    EXPECT_FALSE(SameFrame(request, slot));
    slot.Mark = 1;
    slot.Payload[2] = 0x0B;
    EXPECT_FALSE(SameFrame(request, slot));
    slot.Payload[2] = 0x0A;
    slot.Length = 2;
    EXPECT_FALSE(SameFrame(request, slot));

    slot.Length = 3;
    ClearFrameSlot(slot);
    EXPECT_EQ(slot.Length, 0);
    EXPECT_EQ(slot.Mark, 2);
    EXPECT_EQ(slot.Payload[0], 0);
    EXPECT_EQ(slot.Payload[2], 0);
    EXPECT_EQ(slot.Payload[3], 0x99);
    EXPECT_FALSE(SameFrame(request, slot));
}

}  // namespace
