// Transact against a line that answers every request with the fuzz input.
//
// Input: one option byte, then the bytes the line delivers after the request.
//   bits 0-1  frame count: 0 open-ended (a download), 1 single frame, 2 two frames, 3 open-ended
//   bit 2     the line echoes the request before the reply
//   bit 3     reply bytes trickle in 2.6 s apart, so that a read call times out inside a frame
//   bits 4-7  0x10: the reply is repeated until it exceeds the reply store (12000 times, at
//             most 128 kB); kept to one value of the byte, as such an input is slow
// A successful open-ended reply is joined as a download joins it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "link/CorvexAccess.h"
#include "link/CorvexCommunication.h"
#include "platform/Clock.h"
#include "platform/MemorySerialPort.h"
#include "platform/SerialPort.h"

namespace {

// Answers once the request frame is complete (its length is read from its control byte).
class ReplayDevice final : public MemoryDevice {
public:
    ReplayDevice(const std::vector<uint8_t>& reply, bool echo, double perByteMs)
        : reply_(reply), echo_(echo), perByteMs_(perByteMs) {}

    void OnByteFromHost(uint8_t byte, int64_t nowMs, MemoryLine& line) override {
        request_.push_back(byte);
        if (request_.size() < 2) return;
        const size_t total = static_cast<size_t>(request_[1] & 0x7F) + 7;
        if (request_.size() < total) return;
        if (echo_) line.Send(request_, nowMs);
        line.Send(reply_, nowMs + 2, perByteMs_);
        request_.clear();
    }

private:
    const std::vector<uint8_t>& reply_;
    bool echo_;
    double perByteMs_;
    std::vector<uint8_t> request_;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

VirtualClock* clock_ = nullptr;
TReplyStore* store = nullptr;
TJoinedReply* joined = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    clock_ = new VirtualClock;
    SetActiveClock(clock_);
    store = new TReplyStore;
    joined = new TJoinedReply;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    const uint16_t frameCount = (options & 3) == 1 ? 1 : (options & 3) == 2 ? 2 : 0;
    std::vector<uint8_t> reply(data + 1, data + size);
    if ((options & 0xF0) == 0x10 && !reply.empty()) {
        const size_t copies = std::min<size_t>(12000, (1u << 17) / reply.size());
        reply.reserve(reply.size() * copies);
        for (size_t k = 1; k < copies; ++k) reply.insert(reply.end(), data + 1, data + size);
    }

    // A fresh provider per input: the in-memory line records every call it sees.
    MemoryPortProvider ports(*clock_);
    ReplayDevice device(reply, options & 4, (options & 8) ? 2600.0 : 0.0);
    ports.AddPort(QStringLiteral("FUZZ"), &device);
    SetActivePortProvider(&ports);
    TComPort connection;
    connection.Handle = Ports().Open(QStringLiteral("FUZZ"));

    store->FrameCount = 0;
    const TRequestFrame request = MakeRequest(frameCount == 0 ? 0x60 : 0x40);
    const uint8_t result = Transact(connection, request, PacingDelayMs, frameCount, EndOfReply, *store);
    Check(result == 0 || result == 3 || result == 4);
    if (result == 0) {
        const int frames = store->FrameCount;
        Check(frames >= 1 && frames <= ReplyStoreSlots);
        for (int i = 0; i < frames; ++i) Check(store->Slots[i].Length >= 1 && store->Slots[i].Length <= MaxPayload);
        // Short of the count asked for, only an end frame completes a reply.
        const TFrameSlot& last = store->Slots[frames - 1];
        const bool endFrame = last.Mark == 1 && last.Payload[0] == EndOfReply;
        Check(frameCount == 0 ? endFrame : frames == frameCount || (frames < frameCount && endFrame));
        if (frameCount == 0) {
            JoinReplyPayloads(*store, *joined);
            Check(joined->Length >= 0 && joined->Length <= ReplyStoreSlots * MaxPayload);
        }
    }

    Ports().Close(connection.Handle);
    SetActivePortProvider(nullptr);
    return 0;
}
