// The serial line in front of a simulated device: it parses the PC's request frames,
// hands each to the device (an instrument or the adapter) and puts the reply on the
// line a short turnaround after the request's last byte. The faults of a bad line or
// a misbehaving device are switched on here.
#pragma once

#include <functional>
#include <vector>

#include "SimFrames.h"
#include "SimInstrument.h"
#include "platform/MemorySerialPort.h"

namespace sim {

// One character on the line: start bit, 8 data bits, mark parity, stop bit at 115200 baud.
constexpr double LineMsPerByte = 11.0 * 1000.0 / 115200.0;
constexpr int TurnaroundMs = 3;
// A trickling reply: one small data frame a second, for ten minutes, in place of its end.
constexpr int TrickleFrameMs = 1000;
constexpr int TrickleFrames = 600;

enum class Corruption { None, Start, ControlCheck, Checksum, End };

struct LineFaults {
    bool echo = false;        // the line returns every byte the PC sends
    bool silent = false;      // nothing ever answers
    bool noEndFrame = false;  // multi-frame replies stop before their end frame
    bool trickle = false;     // multi-frame replies never end: valid data frames keep coming, slowly
    Corruption corrupt = Corruption::None;
    int corruptFrame = 0;  // which frame of every reply is corrupted (0: the first)
    int garbageBytes = 0;  // noise before every reply
    bool pace = false;     // reply bytes at the real line rate instead of all at once
};

// Where the reply bytes go: the in-memory line, or the pseudo-terminal.
class Output {
public:
    virtual ~Output() = default;
    // bytes arrive at the PC from atMs on, perByteMs apart.
    virtual void Send(const std::vector<uint8_t>& bytes, int64_t atMs, double perByteMs) = 0;
};

// Told each request and each reply, for a hex trace of the line.
using LineTrace = std::function<void(bool fromHost, const std::vector<uint8_t>& bytes, int64_t atMs)>;

class LineDevice final : public MemoryDevice {
public:
    explicit LineDevice(RequestHandler& device, const LineFaults& faults = {}) : device_(device), faults_(faults) {}

    void Receive(uint8_t byte, int64_t nowMs, Output& out);
    void OnByteFromHost(uint8_t byte, int64_t nowMs, MemoryLine& line) override;

    LineFaults& Faults() { return faults_; }
    void SetTrace(LineTrace trace) { trace_ = std::move(trace); }
    int Requests() const { return requests_; }
    int DroppedFrames() const { return parser_.DroppedFrames(); }

    // The reply's bytes with the line's faults applied.
    std::vector<uint8_t> ReplyBytes(const Reply& reply) const;

private:
    RequestHandler& device_;
    LineFaults faults_;
    RequestParser parser_;
    LineTrace trace_;
    int requests_ = 0;
};

}  // namespace sim
