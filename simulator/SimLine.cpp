/*
 * Each byte from the PC goes through the request parser; a complete request goes to the device
 * behind the line, and its reply is scheduled on the line with the configured faults applied.
 * Bytes from a device's RawReply go out as they are and skip the reply faults. A Handle reply's
 * frames are encoded, then prefixed with noise, shortened or corrupted. OnByteFromHost wraps the
 * in-memory line as an Output.
 */
#include "SimLine.h"

namespace sim {

namespace {

class MemoryOutput final : public Output {
public:
    explicit MemoryOutput(MemoryLine& line) : line_(line) {}
    void Send(const std::vector<uint8_t>& bytes, int64_t atMs, double perByteMs) override {
        line_.Send(bytes, atMs, perByteMs);
    }

private:
    MemoryLine& line_;
};

// Noise that never holds a start byte, so it cannot pass for the beginning of a frame.
constexpr uint8_t Noise[] = {0x00, 0xFF, 0x13, 0x55, 0xAA, 0x07};

void Corrupt(std::vector<uint8_t>& frame, Corruption corruption) {
    // Frames shorter than seven bytes are left unchanged; each corruption flips the low bit of the
    // first, third, third-from-last or last byte.
    if (frame.size() < 7) return;
    switch (corruption) {
    case Corruption::Start: frame[0] ^= 0x01; break;
    case Corruption::ControlCheck: frame[2] ^= 0x01; break;
    case Corruption::Checksum: frame[frame.size() - 3] ^= 0x01; break;
    case Corruption::End: frame[frame.size() - 1] ^= 0x01; break;
    case Corruption::None: break;
    }
}

}  // namespace

std::vector<uint8_t> LineDevice::ReplyBytes(const Reply& reply) const {
    std::vector<uint8_t> bytes;
    // The noise repeats in a cycle: eight garbage bytes give 00 FF 13 55 AA 07 00 FF.
    for (int k = 0; k < faults_.garbageBytes; ++k) bytes.push_back(Noise[k % std::size(Noise)]);
    size_t frames = reply.frames.size();
    // The last frame is dropped only when the reply has more than one frame, so a single-frame
    // reply always goes out whole.
    if ((faults_.noEndFrame || faults_.trickle) && frames > 1) --frames;
    for (size_t k = 0; k < frames; ++k) {
        std::vector<uint8_t> frame = EncodeFrame(reply.frames[k]);
        // The index counts only encoded frames, not noise; an index past the last frame corrupts
        // nothing.
        if (static_cast<int>(k) == faults_.corruptFrame) Corrupt(frame, faults_.corrupt);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

void LineDevice::Receive(uint8_t byte, int64_t nowMs, Output& out) {
    if (faults_.silent) return;
    if (faults_.echo) out.Send({byte}, nowMs, 0.0);
    std::vector<uint8_t> request;
    if (!parser_.Feed(byte, nowMs, request)) return;
    ++requests_;
    if (trace_) trace_(true, request, nowMs);
    std::vector<uint8_t> recorded;
    if (device_.RawReply(request, recorded)) {
        // An empty recording means the device stays silent.
        if (recorded.empty()) return;
        if (trace_) trace_(false, recorded, nowMs + TurnaroundMs);
        out.Send(recorded, nowMs + TurnaroundMs, faults_.pace ? LineMsPerByte : 0.0);
        return;
    }
    const Reply reply = device_.Handle(request, nowMs);
    if (reply.frames.empty()) return;
    const std::vector<uint8_t> bytes = ReplyBytes(reply);
    // A request ending at 1000 ms with no extra delay is answered from 1003 ms.
    const int64_t at = nowMs + TurnaroundMs + reply.extraDelayMs;
    if (trace_) trace_(false, bytes, at);
    out.Send(bytes, at, faults_.pace ? LineMsPerByte : 0.0);
    // With trickle, 600 frames one second apart follow, the last at + 600000 ms.
    if (faults_.trickle && reply.frames.size() > 1) {
        // Each frame well within the PC's 5 s wait for a byte, so only the length of
        // the whole reply can tell it is no reply the instrument gives.
        const std::vector<uint8_t> frame = EncodeFrame(Frame{{0x11}, false});
        for (int k = 1; k <= TrickleFrames; ++k) out.Send(frame, at + int64_t{k} * TrickleFrameMs, 0.0);
    }
}

void LineDevice::OnByteFromHost(uint8_t byte, int64_t nowMs, MemoryLine& line) {
    MemoryOutput out(line);
    Receive(byte, nowMs, out);
}

}  // namespace sim
