// The real serial port, on QSerialPort.
#pragma once

#include <QSerialPort>

#include "SerialPort.h"

// The device a port name or path stands for: a bare name ("ttyUSB0") is in /dev, a
// relative path is taken from the current folder, and symlinks are resolved.
QString SerialDevicePath(const QString& name);

class QtSerialPort final : public SerialPort {
public:
    // Opens the device exclusively (QSerialPort locks it against every other opener),
    // whatever name or symlink it is reached by.
    static std::unique_ptr<QtSerialPort> OpenExclusive(const QString& path);

    bool ApplyLineSettings() override;
    void SetReadTimeouts(uint32_t interByteMs, uint32_t totalMs) override;
    void Purge() override;
    int Read(uint8_t* buffer, int n) override;
    int WriteByte(uint8_t byte) override;

    QSerialPort::Parity Parity() const { return port_.parity(); }

private:
    QSerialPort port_;
    uint32_t interByteMs_ = 5000;
    uint32_t totalMs_ = 5000;
};

// The serial devices this computer has, plus device paths named on the command line
// (a simulator's pseudo-terminal, a symlink).
class SystemPortProvider final : public PortProvider {
public:
    std::unique_ptr<SerialPort> Open(const QString& name) override;
    QStringList Candidates() override;
    QString DisplayName(const QString& name) override;
    // Tells a device the user may not open (its group, and how to join it) from one
    // another program holds (which one, when the system says).
    QString OpenFailure(const QString& name) override;
    static void AddExtraDevice(const QString& path);
};
