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
constexpr uint8_t EndOfReply = 4;      // first payload byte of a download's end frame
constexpr uint8_t PacingDelayMs = 5;   // every caller waits 5 ms after each byte it sends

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

// Sends one request and collects its reply into store. frameCount 1 for a
// single-frame reply, 0 for an open-ended one that only its end frame closes.
// Returns 0 success, 1 no port, 2 request length out of range, 3 no (complete)
// reply, 4 frame error (also for a reply of more frames than the store holds).
uint8_t Transact(TComPort connection, TRequestFrame request, uint8_t delayMs, uint16_t frameCount, uint8_t endCode,
                 TReplyStore& store);

// The download progress window as Transact drives it. The real window registers
// itself at start-up; tests install a recorder; without one nothing is shown.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void ShowProgress() = 0;
    virtual void SetProgressText(const QString& text) = 0;
    virtual void RepaintProgress() = 0;  // paint now: no events are processed during a transaction
    virtual bool ProgressVisible() const = 0;
    virtual void HideProgress() = 0;
    // Every transaction, single-frame or not, blocks the caller from its pause before
    // the request to the end of its reply; the window shows that it is busy meanwhile.
    virtual void TransactionStarted() {}
    virtual void TransactionEnded() {}
};
ProgressSink* ActiveProgress();
void SetActiveProgress(ProgressSink* sink);
