/*
 * Simulates a serial line in memory on a Clock. Bytes the device side sends are queued with
 * fractional arrival times, and MemorySerialPort reads them by advancing the clock to each
 * arrival. Its writes are recorded and handed to the device at once. Every port call is appended
 * to the line's log with the clock time. MemoryPortProvider keeps one line per name, in the order
 * added, and opens a name only while it is not held and no port of it is alive, which a flag
 * shared with the open port tracks.
 */
#include "MemorySerialPort.h"

#include <algorithm>
#include <cmath>

void MemoryLine::Send(const std::vector<uint8_t>& bytes, int64_t atMs, double perByteMs) {
    Send(bytes.data(), bytes.size(), atMs, perByteMs);
}

void MemoryLine::Send(const uint8_t* bytes, size_t n, int64_t atMs, double perByteMs) {
    double at = static_cast<double>(atMs);
    // Bytes stay in arrival order: a new burst starts no earlier than one byte-time after the last
    // queued byte, so last at 10.0, perByteMs 0.5 and atMs 8 put the first new byte at 10.5.
    if (!incoming_.empty()) at = std::max(at, incoming_.back().at + perByteMs);
    for (size_t i = 0; i < n; ++i) {
        incoming_.push_back({at, bytes[i]});
        at += perByteMs;
    }
}

std::vector<uint8_t> MemoryLine::WrittenBytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(written_.size());
    for (const auto& w : written_) bytes.push_back(w.second);
    return bytes;
}

// Closing is only logged; bytes still queued stay on the line for the next port opened on it.
MemorySerialPort::~MemorySerialPort() { line_.calls_.push_back({PortCall::Close, line_.clock_.NowMs(), 0}); }

bool MemorySerialPort::ApplyLineSettings() {
    line_.calls_.push_back({PortCall::Configure, line_.clock_.NowMs(), 0});
    return true;
}

void MemorySerialPort::SetReadTimeouts(uint32_t interByteMs, uint32_t totalMs) {
    line_.calls_.push_back({PortCall::Timeouts, line_.clock_.NowMs(), static_cast<int>(totalMs)});
    interByteMs_ = interByteMs;
    totalMs_ = totalMs;
}

void MemorySerialPort::Purge() {
    const double now = static_cast<double>(line_.clock_.NowMs());
    line_.calls_.push_back({PortCall::Purge, line_.clock_.NowMs(), 0});
    // Only what has already arrived is dropped; bytes still on their way come later.
    while (!line_.incoming_.empty() && line_.incoming_.front().at <= now) line_.incoming_.pop_front();
}

int MemorySerialPort::Read(uint8_t* buffer, int n) {
    Clock& clock = line_.clock_;
    line_.calls_.push_back({PortCall::Read, clock.NowMs(), n});
    const int64_t start = clock.NowMs();
    const int64_t totalDeadline = start + totalMs_;
    int64_t last = start;
    int got = 0;
    while (got < n) {
        // The read gives up at the total deadline or after the inter-byte gap, which
        // only counts once the first byte has come.
        int64_t deadline = totalDeadline;
        if (got > 0) deadline = std::min(deadline, last + static_cast<int64_t>(interByteMs_));
        if (line_.incoming_.empty()) {
            // With nothing queued, the read waits out its deadline and returns the bytes it
            // already has.
            clock.SleepUntil(deadline);
            break;
        }
        // Arrival times are fractional; rounding up keeps a byte from being read before its time,
        // so a byte due at 10.2 is read at 11.
        const int64_t arrival = static_cast<int64_t>(std::ceil(line_.incoming_.front().at));
        // Example: total 100 ms from 0, inter-byte gap 50, one byte at 3 and the next at 60: the
        // deadline becomes 53, so the read ends at 53 with one byte.
        if (arrival > deadline) {
            clock.SleepUntil(deadline);
            break;
        }
        clock.SleepUntil(arrival);
        buffer[got++] = line_.incoming_.front().byte;
        line_.incoming_.pop_front();
        last = clock.NowMs();
    }
    return got;
}

int MemorySerialPort::WriteByte(uint8_t byte) {
    const int64_t now = line_.clock_.NowMs();
    line_.calls_.push_back({PortCall::Write, now, byte});
    line_.written_.push_back({now, byte});
    // The device answers from inside the write, so its reply is already queued when the next read
    // begins.
    if (line_.device_) line_.device_->OnByteFromHost(byte, now, line_);
    return 1;
}

namespace {
// Wraps a memory port so that the provider knows while it is open.
class TrackedPort final : public SerialPort {
public:
    // The flag is shared with the provider's entry, so IsOpen and Open see the port as open
    // exactly while this wrapper is alive.
    TrackedPort(MemoryLine& line, std::shared_ptr<bool> open) : port_(line), open_(std::move(open)) { *open_ = true; }
    ~TrackedPort() override { *open_ = false; }
    bool ApplyLineSettings() override { return port_.ApplyLineSettings(); }
    void SetReadTimeouts(uint32_t a, uint32_t b) override { port_.SetReadTimeouts(a, b); }
    void Purge() override { port_.Purge(); }
    int Read(uint8_t* buffer, int n) override { return port_.Read(buffer, n); }
    int WriteByte(uint8_t byte) override { return port_.WriteByte(byte); }

private:
    MemorySerialPort port_;
    std::shared_ptr<bool> open_;
};
}  // namespace

MemoryLine& MemoryPortProvider::AddPort(const QString& name, MemoryDevice* device) {
    Entry& entry = ports_[name];
    if (!entry.line) {
        entry.line = std::make_unique<MemoryLine>(clock_);
        // Adding a name again only swaps its device; the line, its queue and log, and its place in
        // order_ are kept.
        order_.append(name);
    }
    entry.line->device_ = device;
    return *entry.line;
}

void MemoryPortProvider::SetDevice(const QString& name, MemoryDevice* device) { AddPort(name, device); }

void MemoryPortProvider::SetHeld(const QString& name, bool held) {
    auto it = ports_.find(name);
    if (it != ports_.end()) it->second.held = held;
}

MemoryLine* MemoryPortProvider::Line(const QString& name) {
    auto it = ports_.find(name);
    return it == ports_.end() ? nullptr : it->second.line.get();
}

bool MemoryPortProvider::IsOpen(const QString& name) const {
    auto it = ports_.find(name);
    return it != ports_.end() && *it->second.open;
}

std::unique_ptr<SerialPort> MemoryPortProvider::Open(const QString& name) {
    auto it = ports_.find(name);
    // Unknown, held and already open names are refused; OpenFailure checks the same three cases in
    // the same order to give the reason.
    if (it == ports_.end() || it->second.held || *it->second.open) return nullptr;
    it->second.line->calls_.push_back({PortCall::Open, clock_.NowMs(), 0});
    return std::make_unique<TrackedPort>(*it->second.line, it->second.open);
}

QStringList MemoryPortProvider::Candidates() { return order_; }

QString MemoryPortProvider::OpenFailure(const QString& name) {
    auto it = ports_.find(name);
    if (it == ports_.end()) return QStringLiteral("no such port");
    if (it->second.held) return QStringLiteral("held by another program");
    if (*it->second.open) return QStringLiteral("already open");
    return QString();
}
