// The one byte-stream seam under all protocol code. Protocol code sees only this:
// open exclusively, line settings, the two read time-outs, purge, read up to n,
// write one byte, close. Waiting goes through the active Clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QString>
#include <QStringList>

#include "PortHandle.h"

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // 115200 baud, mark parity, 8 data bits, 1 stop bit, DTR and RTS on, no flow
    // control. Returns false when the port refused a setting.
    virtual bool ApplyLineSettings() = 0;
    // interByteMs: longest silence between two bytes of one read; totalMs: longest a
    // whole read call may take.
    virtual void SetReadTimeouts(uint32_t interByteMs, uint32_t totalMs) = 0;
    // Drop whatever waits in both directions.
    virtual void Purge() = 0;
    // Read up to n bytes; returns how many arrived before a time-out (0 on failure).
    virtual int Read(uint8_t* buffer, int n) = 0;
    // Write one byte; returns the count written (0 or 1).
    virtual int WriteByte(uint8_t byte) = 0;
};

// Where ports come from: the real serial devices, or in-memory ones in tests.
class PortProvider {
public:
    virtual ~PortProvider() = default;
    // Opens the named port exclusively; nullptr when it does not exist or is held.
    virtual std::unique_ptr<SerialPort> Open(const QString& name) = 0;
    // Every device name this provider may offer in the port list, in order.
    virtual QStringList Candidates() = 0;
    // The short name shown for a device (the device path is opened).
    virtual QString DisplayName(const QString& name) { return name; }
    // Why the named port cannot be opened right now, in words for the user; empty when
    // it can, or when the provider cannot tell.
    virtual QString OpenFailure(const QString& name) {
        (void)name;
        return QString();
    }
};

// Open ports by handle, as the connection record carries them. A closed or never
// opened handle resolves to nullptr.
class PortRegistry {
public:
    TPortHandle Open(const QString& name);  // NoPort when the open fails
    void Close(TPortHandle handle);
    SerialPort* Find(TPortHandle handle) const;
    int OpenCount() const { return static_cast<int>(ports_.size()); }

private:
    std::map<TPortHandle, std::unique_ptr<SerialPort>> ports_;
    TPortHandle next_ = 1;
};

PortProvider& ActivePortProvider();
void SetActivePortProvider(PortProvider* provider);  // nullptr restores the system's ports
PortRegistry& Ports();
