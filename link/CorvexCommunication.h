// Message frames and the request/reply transaction on the serial line.
//
// Wire frame, both directions:
//   0x42 ('B') | control | ~control | payload (1..128 bytes) | sum lo | sum hi | 0x45 ('E')
// control bits 0-6 are the payload length minus 1, bit 7 the last-frame mark; the
// checksum is the 16-bit sum of the payload bytes only.
//
// Payload bytes are numbered from 1 in the protocol tables; here Payload[0] is byte 1
// (the command code of a request, the status or reply code of a reply).
#pragma once

#include <cstdint>

#include <QString>

#include "NimbrelGlobalDefinitions.h"

constexpr uint8_t FrameStart = 0x42;
constexpr uint8_t FrameEnd = 0x45;
constexpr int MaxPayload = 128;
constexpr int ReplyStoreSlots = 11000;
constexpr uint8_t EndOfReply = 4;     // first payload byte of a download's end frame
constexpr uint8_t PacingDelayMs = 5;  // every caller waits 5 ms after each byte it sends

// The most data any reply carries: the time distribution holds its own length in 16 bits.
constexpr int32_t MaxReplyData = 0xFFFF;
// The longest reply the instrument can give is that time distribution in full frames,
// after its status frame and before its end frame. At 115200 baud and 11 bits a
// character (start, 8 data, mark parity, stop) it takes about 6.6 s on the line. A
// reply is given twice that, for an instrument that pauses between its frames, and one
// read time-out more; a reply still going then is no reply the instrument can give
// (a device trickling valid frames would otherwise hold the line for hours) and ends
// as a frame error.
constexpr int LongestReplyFrames = (MaxReplyData + MaxPayload - 1) / MaxPayload + 2;
constexpr int LongestReplyLineMs = LongestReplyFrames * (MaxPayload + 6) * 11 * 1000 / 115200;
constexpr int ReplyDeadlineMs = 2 * LongestReplyLineMs + 5000;

struct TRequestFrame {
    uint8_t Length;    // payload length, 1..128
    uint8_t LastMark;  // 1 = set the last-frame mark (every request does)
    uint8_t Payload[MaxPayload];
};

struct TFrameSlot {
    uint8_t Length;  // 1..128; 0 in a slot emptied as an echo
    uint8_t Mark;    // 1 = last-frame mark, 0 = none, 2 = slot emptied as an echo
    uint8_t Payload[MaxPayload];
};

// Slots[0] is slot 1. FrameCount is set only when the transaction succeeds.
struct TReplyStore {
    TFrameSlot Slots[ReplyStoreSlots];
    uint16_t FrameCount;
};

bool SameFrame(const TRequestFrame& request, const TFrameSlot& slot);
void ClearFrameSlot(TFrameSlot& slot);

// Builds a one-frame request with the last-frame mark: code, then the arguments.
TRequestFrame MakeRequest(uint8_t code, std::initializer_list<uint8_t> arguments = {});

// Applies the line settings and the read time-outs of the connection, then purges.
void ConfigurePort(const TComPort& connection);

// How many frames an open-ended reply will have, judged from its first frames (a
// download request knows what length its answer has, or where the answer says it);
// 0 while it cannot tell yet.
class ReplyLength {
public:
    virtual ~ReplyLength() = default;
    virtual int ExpectedFrames(const TReplyStore& store, int frames) = 0;
};

// Sends one request and collects its reply into store. frameCount 1 for a
// single-frame reply, 0 for an open-ended one that only its end frame closes.
// Returns 0 success, 1 no port, 2 request length out of range, 3 no (complete)
// reply, 4 frame error (also for a reply of more frames than the store holds, or one
// still going after ReplyDeadlineMs). Every failure logs its reason (link/LinkLog.h).
//
// With a watch in the connection the transaction is cancellable: 18 before anything
// is sent when the watch has cancelled already, or as soon as it cancels between two
// frames of the reply (or while the first is awaited). The instrument cannot be told
// to stop in the middle of a reply; what it still sends is read and dropped before
// the next request on the port (FinishAbandonedReply), so that it is never taken for
// that request's answer. The frames of an open-ended reply are told to the watch,
// with the total that length works out.
uint8_t Transact(TComPort connection, TRequestFrame request, uint8_t delayMs, uint16_t frameCount, uint8_t endCode,
                 TReplyStore& store, ReplyLength* length = nullptr);

// Reads and drops the rest of a reply that a cancel left on the line, until its end,
// or until the line has been quiet for QuietLineMs. Transact does it before its
// request; ReleaseConnection before the port is closed, so that the next program too
// meets a quiet line. False when the connection's watch cancelled the wait (the rest
// is then still owed).
bool FinishAbandonedReply(const TComPort& connection);
// Whether a cancelled reply may still be arriving on the connection's port.
bool ReplyAbandoned(const TComPort& connection);
// A reply goes on without a pause between its frames; a line quiet this long has ended it.
constexpr int QuietLineMs = 250;

// The window's busy pointer as Transact drives it. The window registers itself at
// start-up; without one nothing is shown.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Every transaction, single-frame or not, blocks the caller from its pause before
    // the request to the end of its reply; the window shows that it is busy meanwhile.
    virtual void TransactionStarted() {}
    virtual void TransactionEnded() {}
};
ProgressSink* ActiveProgress();
void SetActiveProgress(ProgressSink* sink);
