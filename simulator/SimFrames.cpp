/*
 * Encodes reply frames and decodes request frames in the layout given in SimFrames.h. EncodeFrame
 * and DataFrames build the bytes the simulated devices send. RequestParser::Feed is a
 * byte-at-a-time state machine: start byte, control, its complement, payload, two checksum bytes
 * and end byte. It hands back a payload only when every check passes; Drop counts each rejected
 * frame and returns to waiting for a start byte.
 */
#include "SimFrames.h"

#include <algorithm>

namespace sim {

// An empty payload, or one over 128 bytes, gives no bytes at all. For example, payload 01 02 with
// the last mark gives 42 81 7E 01 02 03 00 45: control is 0x01|0x80 = 0x81, its complement 0x7E,
// and the sum 3 goes low byte first.
std::vector<uint8_t> EncodeFrame(const Frame& frame) {
    const size_t n = frame.payload.size();
    std::vector<uint8_t> bytes;
    if (n == 0 || n > static_cast<size_t>(MaxFramePayload)) return bytes;
    bytes.reserve(n + 6);
    uint8_t control = static_cast<uint8_t>(n - 1);
    if (frame.last) control |= 0x80;
    bytes.push_back(StartByte);
    bytes.push_back(control);
    bytes.push_back(static_cast<uint8_t>(~control));
    uint16_t sum = 0;
    for (uint8_t b : frame.payload) {
        bytes.push_back(b);
        sum = static_cast<uint16_t>(sum + b);
    }
    bytes.push_back(static_cast<uint8_t>(sum & 0xFF));
    bytes.push_back(static_cast<uint8_t>(sum >> 8));
    bytes.push_back(EndByte);
    return bytes;
}

// For example, 300 bytes become frames of 128, 128 and 44 bytes; empty data gives no frames.
std::vector<Frame> DataFrames(const std::vector<uint8_t>& data) {
    std::vector<Frame> frames;
    for (size_t at = 0; at < data.size(); at += MaxFramePayload) {
        const size_t n = std::min(data.size() - at, static_cast<size_t>(MaxFramePayload));
        frames.push_back({std::vector<uint8_t>(data.begin() + at, data.begin() + at + n), false});
    }
    return frames;
}

void RequestParser::Drop() {
    ++dropped_;
    state_ = State::Idle;
}

// A gap longer than GapResetMs inside a frame drops that frame before this byte is looked at, so
// the byte can start a new frame at once.
bool RequestParser::Feed(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& request) {
    if (state_ != State::Idle && nowMs - lastByteMs_ > GapResetMs) Drop();
    lastByteMs_ = nowMs;
    switch (state_) {
    case State::Idle:
        // Anything between frames is line noise.
        if (byte == StartByte) state_ = State::Control;
        return false;
    case State::Control:
        control_ = byte;
        state_ = State::Check;
        return false;
    case State::Check:
        if (byte != static_cast<uint8_t>(~control_)) {
            Drop();
            return false;
        }
        payload_.clear();
        sum_ = 0;
        state_ = State::Payload;
        return false;
    case State::Payload:
        payload_.push_back(byte);
        sum_ = static_cast<uint16_t>(sum_ + byte);
        // The length is control bits 0-6 plus one, so 1 to 128 bytes; bit 7, the last mark, plays
        // no part on requests.
        if (static_cast<int>(payload_.size()) == (control_ & 0x7F) + 1) state_ = State::SumLow;
        return false;
    case State::SumLow:
        received_ = byte;
        state_ = State::SumHigh;
        return false;
    case State::SumHigh:
        received_ = static_cast<uint16_t>(received_ | byte << 8);
        state_ = State::End;
        return false;
    case State::End:
        // The end byte and the 16-bit sum must both match; if either fails, the whole frame is
        // dropped without a reply.
        if (byte != EndByte || received_ != sum_) {
            Drop();
            return false;
        }
        state_ = State::Idle;
        request = payload_;
        return true;
    }
    return false;
}

}  // namespace sim
