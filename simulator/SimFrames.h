// The instrument's side of the frame layer: it reads the PC's requests byte by byte
// and writes its replies. Kept apart from the program's own frame code on purpose, so
// that a mistake in one is caught by the other.
//
//   0x42 | control | ~control | payload (1..128) | sum lo | sum hi | 0x45
// control bits 0-6 hold the payload length minus 1, bit 7 the last-frame mark; the
// checksum is the 16-bit sum of the payload bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

constexpr uint8_t StartByte = 0x42;
constexpr uint8_t EndByte = 0x45;
constexpr int MaxFramePayload = 128;
constexpr uint8_t EndOfReplyCode = 4;  // first payload byte of a download's end frame

// One reply frame before it is put on the line.
struct Frame {
    std::vector<uint8_t> payload;  // 1..128 bytes; the first is the status or reply code
    bool last = true;              // the last-frame mark
};

std::vector<uint8_t> EncodeFrame(const Frame& frame);

// Cuts a download's data into frames of at most 128 bytes, none with the mark.
std::vector<Frame> DataFrames(const std::vector<uint8_t>& data);

// Collects request frames from the bytes the PC sends. A frame that fails a check is
// dropped without an answer, as the instrument does; a pause inside a frame means
// the PC gave up on it, so parsing starts over.
class RequestParser {
public:
    // As long as the PC itself waits between two bytes before it gives up (5 s).
    // After a request cut short the PC waits that long for an answer that does not
    // come, so its next request still starts afresh. A shorter pause is the PC (or,
    // on a pseudo-terminal, either program) not being scheduled for a moment on a
    // busy machine: the bytes are only read late, and the request stands.
    static constexpr int64_t GapResetMs = 5000;

    // True when byte completed a valid frame; its payload is then in request.
    bool Feed(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& request);
    int DroppedFrames() const { return dropped_; }

private:
    enum class State { Idle, Control, Check, Payload, SumLow, SumHigh, End };
    State state_ = State::Idle;
    uint8_t control_ = 0;
    uint16_t sum_ = 0;
    uint16_t received_ = 0;
    std::vector<uint8_t> payload_;
    int64_t lastByteMs_ = 0;
    int dropped_ = 0;

    void Drop();
};

}  // namespace sim
