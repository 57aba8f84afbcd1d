#include "CorvexCommunication.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "LineTrace.h"
#include "LinkLog.h"
#include "NimbrelErrors.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/TransferWatch.h"

namespace {
ProgressSink* activeProgress = nullptr;
}

ProgressSink* ActiveProgress() { return activeProgress; }
void SetActiveProgress(ProgressSink* sink) { activeProgress = sink; }

bool SameFrame(const TRequestFrame& request, const TFrameSlot& slot) {
    if (slot.Length != request.Length || slot.Mark != request.LastMark) return false;
    // Length is at most MaxPayload in a stored slot; a request longer than that can
    // never have been received, so it never matches.
    if (request.Length > MaxPayload) return false;
    return std::memcmp(slot.Payload, request.Payload, request.Length) == 0;
}

void ClearFrameSlot(TFrameSlot& slot) {
    const int length = slot.Length <= MaxPayload ? slot.Length : MaxPayload;
    std::memset(slot.Payload, 0, length);
    slot.Length = 0;
    slot.Mark = 2;
}

TRequestFrame MakeRequest(uint8_t code, std::initializer_list<uint8_t> arguments) {
    TRequestFrame request{};
    request.LastMark = 1;
    request.Payload[0] = code;
    if (arguments.size() + 1 > static_cast<size_t>(MaxPayload)) {
        // Too long for one frame: length 0 makes Transact refuse it with code 2.
        request.Length = 0;
        return request;
    }
    std::copy(arguments.begin(), arguments.end(), request.Payload + 1);
    request.Length = static_cast<uint8_t>(arguments.size() + 1);
    return request;
}

void ConfigurePort(const TComPort& connection) {
    SerialPort* port = Ports().Find(connection.Handle);
    if (!port) return;
    // A setting the port refuses is not fatal: a pseudo-terminal, for one, has no
    // modem lines, and the instrument answers or not; the reply decides.
    port->ApplyLineSettings();
    port->SetReadTimeouts(5000, connection.ReadTimeout);
    port->Purge();
}

namespace {

// The port as one transaction uses it: paced writes, bounded reads, and the trace.
class PacedLine {
public:
    PacedLine(SerialPort& port, uint8_t delayMs) : port_(port), delayMs_(delayMs), trace_(ActiveLineTrace()) {}

    void Write(uint8_t byte) {
        if (trace_) trace_->Sent(ActiveClock().NowMs(), byte);
        port_.WriteByte(byte);  // the count written is not examined
        ActiveClock().Sleep(delayMs_);
    }

    // A failing read counts as no bytes; a count beyond what was asked is not believed.
    int Read(uint8_t* buffer, int n) {
        int got = port_.Read(buffer, n);
        if (got < 0) got = 0;
        if (got > n) got = n;
        if (trace_) trace_->Received(ActiveClock().NowMs(), buffer, got, n);
        return got;
    }

    // The first bytes of a frame, read in short slices with the watch asked between
    // them, so that a cancel is seen while the instrument has not begun the frame.
    // Once a byte has come the rest is read as any other. Waits no longer in all than
    // Read would; cancelled is set only when nothing of the frame had come.
    int ReadWatched(uint8_t* buffer, int n, uint32_t totalMs, TTransferWatch& watch, bool& cancelled) {
        const int64_t deadline = ActiveClock().NowMs() + totalMs;
        int got = 0;
        while (got == 0) {
            if (watch.Cancelled()) {
                cancelled = true;
                break;
            }
            const int64_t left = deadline - ActiveClock().NowMs();
            if (left <= 0) break;
            port_.SetReadTimeouts(5000, static_cast<uint32_t>(std::min<int64_t>(left, WatchedSliceMs)));
            got = std::max(port_.Read(buffer, n), 0);
            if (got > 0 && got < n) {
                port_.SetReadTimeouts(5000,
                                      static_cast<uint32_t>(std::max<int64_t>(deadline - ActiveClock().NowMs(), 0)));
                got += std::max(port_.Read(buffer + got, n - got), 0);
            }
        }
        got = std::min(got, n);
        port_.SetReadTimeouts(5000, totalMs);
        if (trace_ && !cancelled) trace_->Received(ActiveClock().NowMs(), buffer, got, n);
        return got;
    }

    void Note(const char* text) {
        if (trace_) trace_->Note(ActiveClock().NowMs(), text);
    }

    void Note(const TRequestFrame& request) {
        if (!trace_) return;
        char text[32];
        std::snprintf(text, sizeof text, "request %02X, length %d", request.Payload[0], request.Length);
        trace_->Note(ActiveClock().NowMs(), text);
    }

    static constexpr int WatchedSliceMs = 50;

private:
    SerialPort& port_;
    uint8_t delayMs_;
    LineTrace* trace_;
};

// Returns false when the request's length does not fit a frame; only the start byte
// has gone out then.
bool WriteRequest(PacedLine& line, const TRequestFrame& request) {
    line.Write(FrameStart);
    if (request.Length == 0 || request.Length > MaxPayload) return false;
    uint8_t control = static_cast<uint8_t>(request.Length - 1);
    if (request.LastMark == 1) control |= 0x80;
    line.Write(control);
    line.Write(control ^ 0xFF);
    uint16_t sum = 0;
    for (int i = 0; i < request.Length; ++i) {
        line.Write(request.Payload[i]);
        sum = static_cast<uint16_t>(sum + request.Payload[i]);
    }
    line.Write(static_cast<uint8_t>(sum & 0xFF));
    line.Write(static_cast<uint8_t>(sum >> 8));
    line.Write(FrameEnd);
    return true;
}

struct ReceiveState {
    uint8_t code = 0;     // the request's command code, for the log
    int frameNumber = 0;  // the frame being read, from 1 in order of arrival, echoes included
    int frames = 0;       // slots in use (j)
    int framesRead = 0;   // every frame stored, echoes included
    bool error = false;
    bool timedOut = false;
    bool echo = false;
    bool cancelled = false;
    TTransferWatch* watch = nullptr;  // the operation's, when it is cancellable
    uint32_t readTimeout = 5000;

    // Marks the reply as failed and says why, naming the request and the frame.
    void Fail(const QString& why) {
        error = true;
        LogFailure(LogLink, QStringLiteral("request %1, reply frame %2: %3").arg(Hex(code)).arg(frameNumber).arg(why));
    }
};

// The slot for a frame whose payload has arrived, or nullptr when the transaction
// has read as many frames as the store holds. Replies the instrument sends are a few
// hundred frames; one that goes on past the store (or an endless echo) is a broken
// line and ends as a frame error rather than overrunning the store or never ending.
TFrameSlot* NextSlot(TReplyStore& store, ReceiveState& state) {
    if (state.framesRead >= ReplyStoreSlots) return nullptr;
    ++state.framesRead;
    if (state.echo) return &store.Slots[0];  // the frame after an echo replaces it
    return &store.Slots[state.frames++];
}

void ReadFrame(PacedLine& line, TReplyStore& store, ReceiveState& state) {
    state.frameNumber = state.framesRead + 1;
    uint8_t header[3];
    const int got = state.watch ? line.ReadWatched(header, 3, state.readTimeout, *state.watch, state.cancelled)
                                : line.Read(header, 3);
    if (state.cancelled) return;
    if (got == 0) {
        state.timedOut = true;
        return;
    }
    if (got < 3) {
        state.Fail(QStringLiteral("short header: %1 of 3 bytes before the time-out").arg(got));
        return;
    }
    if (header[0] != FrameStart)
        state.Fail(QStringLiteral("bad start byte: expected %1, got %2").arg(Hex(FrameStart), Hex(header[0])));
    const uint8_t check = static_cast<uint8_t>(header[1] ^ 0xFF);
    if (header[2] != check)
        state.Fail(QStringLiteral("bad control check: expected %1, got %2").arg(Hex(check), Hex(header[2])));
    if (state.error) return;

    const int length = (header[1] & 0x7F) + 1;
    uint8_t payload[MaxPayload];
    if (const int arrived = line.Read(payload, length); arrived < length) {
        state.Fail(QStringLiteral("short payload: %1 of %2 bytes before the time-out").arg(arrived).arg(length));
        return;
    }
    TFrameSlot* slot = NextSlot(store, state);
    if (!slot) {
        state.Fail(QStringLiteral("more frames than the reply store holds (%1)").arg(ReplyStoreSlots));
        return;
    }
    slot->Length = static_cast<uint8_t>(length);
    slot->Mark = (header[1] & 0x80) ? 1 : 0;
    std::memcpy(slot->Payload, payload, length);
    uint16_t sum = 0;
    for (int i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + payload[i]);

    uint8_t trailer[3];
    if (const int arrived = line.Read(trailer, 3); arrived < 3) {
        state.Fail(QStringLiteral("short trailer: %1 of 3 bytes before the time-out").arg(arrived));
    } else {
        const int received = trailer[0] | trailer[1] << 8;
        if (received != sum)
            state.Fail(QStringLiteral("bad checksum: expected %1, got %2").arg(Hex(sum, 4), Hex(received, 4)));
        if (trailer[2] != FrameEnd)
            state.Fail(QStringLiteral("bad end byte: expected %1, got %2").arg(Hex(FrameEnd), Hex(trailer[2])));
    }
}

// A line that returns what was sent delivers the request first; only the first
// frame of a reply is taken for such an echo.
bool DiscardEcho(const TRequestFrame& request, TReplyStore& store, ReceiveState& state) {
    if (state.frames == 1 && SameFrame(request, store.Slots[0])) {
        ClearFrameSlot(store.Slots[0]);
        state.echo = true;
        return true;
    }
    state.echo = false;
    return false;
}

// Replies a cancel left on the line, by port: what of each is still to come.
struct TAbandonedReply {
    uint16_t framesLeft;  // of a reply of a fixed number of frames; 0: open-ended, until its end frame
    uint8_t endCode;
};
std::map<TPortHandle, TAbandonedReply>& AbandonedReplies() {
    static std::map<TPortHandle, TAbandonedReply> replies;
    return replies;
}

uint8_t Receive(PacedLine& line, const TRequestFrame& request, uint16_t frameCount, uint8_t endCode, TReplyStore& store,
                ReceiveState& state, ReplyLength* length) {
    state.code = request.Payload[0];
    const int64_t deadline = ActiveClock().NowMs() + ReplyDeadlineMs;
    for (;;) {
        ReadFrame(line, store, state);
        if (state.cancelled) break;
        if (!state.error && !state.timedOut && ActiveClock().NowMs() > deadline)
            state.Fail(QStringLiteral("the reply is still going after %1 ms, longer than any reply of the instrument")
                           .arg(ReplyDeadlineMs));
        if (DiscardEcho(request, store, state)) continue;
        if (state.error || state.timedOut || state.frames == frameCount) break;
        if (state.watch && frameCount == 0)
            state.watch->Frames(state.frames, length ? length->ExpectedFrames(store, state.frames) : 0);
        const TFrameSlot& last = store.Slots[state.frames - 1];
        if (last.Mark == 1 && last.Payload[0] == endCode) break;
    }
    if (state.cancelled) {
        line.Note("cancelled: the rest of the reply is dropped before the next request");
        return ResultCancelled;
    }
    if (state.error) return ResultFrameError;
    if (state.frames == 0 || state.timedOut) {
        LogFailure(LogLink, state.frames == 0
                                ? QStringLiteral("request %1: no reply within the read time-out").arg(Hex(state.code))
                                : QStringLiteral("request %1: the reply stopped after %2 frame(s) without its end")
                                      .arg(Hex(state.code))
                                      .arg(state.frames));
        return ResultNoResponse;
    }
    store.FrameCount = static_cast<uint16_t>(state.frames);
    return 0;
}

// Reads bytes and drops them until the line has been quiet for QuietLineMs.
void DropUntilQuiet(PacedLine& line, int64_t deadline) {
    uint8_t bytes[MaxPayload + 6];
    while (ActiveClock().NowMs() < deadline && line.Read(bytes, sizeof bytes) > 0) {}
}

// Reads the abandoned reply's frames, dropping them, to its end; a line that stays
// quiet or no longer carries frames has ended it too. False when the watch cancelled.
bool DrainAbandoned(SerialPort& port, TPortHandle handle, TTransferWatch* watch) {
    auto it = AbandonedReplies().find(handle);
    if (it == AbandonedReplies().end()) return true;
    TAbandonedReply owed = it->second;
    if (watch) watch->Step(TTransferStep::EarlierReply);
    PacedLine line(port, 0);
    line.Note("the rest of a cancelled reply, read and dropped");
    port.SetReadTimeouts(QuietLineMs, QuietLineMs);
    const int64_t deadline = ActiveClock().NowMs() + ReplyDeadlineMs;
    for (;;) {
        if (watch && watch->Cancelled()) return false;
        uint8_t header[3];
        const int got = ActiveClock().NowMs() < deadline ? line.Read(header, 3) : 0;
        if (got == 0) break;
        const int n = (header[1] & 0x7F) + 1;
        uint8_t payload[MaxPayload];
        uint8_t trailer[3];
        if (got < 3 || header[0] != FrameStart || header[2] != (header[1] ^ 0xFF) || line.Read(payload, n) < n ||
            line.Read(trailer, 3) < 3) {
            DropUntilQuiet(line, deadline);
            break;
        }
        if (owed.framesLeft > 0 && --owed.framesLeft == 0) break;
        if (owed.framesLeft == 0 && (header[1] & 0x80) && payload[0] == owed.endCode) break;
    }
    AbandonedReplies().erase(handle);
    return true;
}

uint8_t Exchange(const TComPort& connection, const TRequestFrame& request, uint8_t delayMs, uint16_t frameCount,
                 uint8_t endCode, TReplyStore& store, ReplyLength* length) {
    SerialPort* port = connection.Handle == NoPort ? nullptr : Ports().Find(connection.Handle);
    if (!port) {
        LogFailure(LogLink, QStringLiteral("request %1: no port open").arg(Hex(request.Payload[0])));
        return ResultNoPort;
    }
    if (!DrainAbandoned(*port, connection.Handle, connection.Watch)) return ResultCancelled;
    ConfigurePort(connection);
    ActiveClock().Sleep(delayMs);
    PacedLine line(*port, delayMs);
    line.Note(request);
    if (!WriteRequest(line, request)) {
        LogFailure(LogLink, QStringLiteral("request %1: payload length %2 does not fit a frame (1 to %3)")
                                .arg(Hex(request.Payload[0]))
                                .arg(request.Length)
                                .arg(MaxPayload));
        return ResultBadRequest;
    }
    ReceiveState state;
    state.watch = connection.Watch;
    state.readTimeout = connection.ReadTimeout;
    const uint8_t result = Receive(line, request, frameCount, endCode, store, state, length);
    if (result == ResultCancelled)
        AbandonedReplies()[connection.Handle] = {static_cast<uint16_t>(frameCount == 0 ? 0 : frameCount - state.frames),
                                                 endCode};
    return result;
}

}  // namespace

bool FinishAbandonedReply(const TComPort& connection) {
    SerialPort* port = connection.Handle == NoPort ? nullptr : Ports().Find(connection.Handle);
    if (!port) {
        AbandonedReplies().erase(connection.Handle);
        return true;
    }
    return DrainAbandoned(*port, connection.Handle, connection.Watch);
}

bool ReplyAbandoned(const TComPort& connection) { return AbandonedReplies().count(connection.Handle) > 0; }

uint8_t Transact(TComPort connection, TRequestFrame request, uint8_t delayMs, uint16_t frameCount, uint8_t endCode,
                 TReplyStore& store, ReplyLength* length) {
    // A download the user stopped sends nothing more.
    if (connection.Watch && connection.Watch->Cancelled()) return ResultCancelled;
    ProgressSink* progress = ActiveProgress();
    if (progress) progress->TransactionStarted();
    // The instrument needs a pause between the end of one exchange and the next request.
    ActiveClock().Sleep(100);
    const uint8_t result = Exchange(connection, request, delayMs, frameCount, endCode, store, length);
    if (progress) progress->TransactionEnded();
    return result;
}
