// An in-memory serial line on a Clock (the virtual one in tests, the system clock in
// the demo). The PC side is a SerialPort; the
// other side is a MemoryDevice that receives each byte with its time and queues its
// answer bytes with the times at which they arrive. Reads wait on the virtual clock,
// so time-outs and pacing are asserted without sleeping.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Clock.h"
#include "SerialPort.h"

class MemoryLine;

class MemoryDevice {
public:
    virtual ~MemoryDevice() = default;
    // One byte from the PC arrived at nowMs; answers go out through line.Send.
    virtual void OnByteFromHost(uint8_t byte, int64_t nowMs, MemoryLine& line) = 0;
};

// What a port call did, for tests that assert the order of calls.
struct PortCall {
    enum Kind { Open, Configure, Timeouts, Purge, Read, Write, Close } kind;
    int64_t atMs;
    int value;  // Read: bytes asked for; Write: the byte; Timeouts: total ms
};

class MemoryLine {
public:
    explicit MemoryLine(Clock& clock) : clock_(clock) {}

    // Queue bytes for the PC. The first arrives at atMs at the earliest (and never
    // before bytes queued earlier); each further byte perByteMs later.
    void Send(const std::vector<uint8_t>& bytes, int64_t atMs, double perByteMs = 0.0);
    void Send(const uint8_t* bytes, size_t n, int64_t atMs, double perByteMs = 0.0);

    Clock& clock() { return clock_; }
    // Every byte the PC wrote, with its virtual time.
    const std::vector<std::pair<int64_t, uint8_t>>& written() const { return written_; }
    std::vector<uint8_t> WrittenBytes() const;
    void ClearWritten() { written_.clear(); }
    const std::vector<PortCall>& calls() const { return calls_; }
    size_t PendingBytes() const { return incoming_.size(); }

private:
    friend class MemorySerialPort;
    friend class MemoryPortProvider;
    struct Timed {
        double at;
        uint8_t byte;
    };
    Clock& clock_;
    std::deque<Timed> incoming_;
    std::vector<std::pair<int64_t, uint8_t>> written_;
    std::vector<PortCall> calls_;
    MemoryDevice* device_ = nullptr;
};

class MemorySerialPort final : public SerialPort {
public:
    MemorySerialPort(MemoryLine& line) : line_(line) {}
    ~MemorySerialPort() override;
    bool ApplyLineSettings() override;
    void SetReadTimeouts(uint32_t interByteMs, uint32_t totalMs) override;
    void Purge() override;
    int Read(uint8_t* buffer, int n) override;
    int WriteByte(uint8_t byte) override;

private:
    MemoryLine& line_;
    uint32_t interByteMs_ = 5000;
    uint32_t totalMs_ = 5000;
};

// Named in-memory ports for tests and the demo; each name has one line and device.
class MemoryPortProvider final : public PortProvider {
public:
    explicit MemoryPortProvider(Clock& clock) : clock_(clock) {}
    // Adds a port whose other end is device (not owned); nullptr leaves it silent.
    MemoryLine& AddPort(const QString& name, MemoryDevice* device);
    void SetDevice(const QString& name, MemoryDevice* device);
    // A held port exists but cannot be opened (another program has it).
    void SetHeld(const QString& name, bool held);
    MemoryLine* Line(const QString& name);
    bool IsOpen(const QString& name) const;

    std::unique_ptr<SerialPort> Open(const QString& name) override;
    QStringList Candidates() override;
    QString OpenFailure(const QString& name) override;

private:
    struct Entry {
        std::unique_ptr<MemoryLine> line;
        bool held = false;
        std::shared_ptr<bool> open = std::make_shared<bool>(false);
    };
    Clock& clock_;
    std::map<QString, Entry> ports_;
    QStringList order_;
};
