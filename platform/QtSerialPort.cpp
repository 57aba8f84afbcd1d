#include "QtSerialPort.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPortInfo>

QString SerialDevicePath(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    // A bare name is a device in /dev, as QSerialPort reads it; any other path is taken
    // from the current folder (QSerialPort would put /dev/ in front of "runs/x/tty").
    // QSerialPort locks a device under the name it is given, so a symlink and its
    // target are resolved to the one device: otherwise both would open, and root,
    // whom the terminal's own exclusive mode does not stop, would hold it twice.
    const QFileInfo info(name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name);
    const QString device = info.canonicalFilePath();
    return device.isEmpty() ? info.absoluteFilePath() : device;
#endif
}

std::unique_ptr<QtSerialPort> QtSerialPort::OpenExclusive(const QString& path) {
    auto port = std::unique_ptr<QtSerialPort>(new QtSerialPort);
    port->port_.setPortName(SerialDevicePath(path));
    if (!port->port_.open(QIODevice::ReadWrite)) return nullptr;
    return port;
}

bool QtSerialPort::ApplyLineSettings() {
    bool ok = port_.setBaudRate(115200);
    ok = port_.setParity(QSerialPort::MarkParity) && ok;
    ok = port_.setDataBits(QSerialPort::Data8) && ok;
    ok = port_.setStopBits(QSerialPort::OneStop) && ok;
    ok = port_.setFlowControl(QSerialPort::NoFlowControl) && ok;
    // A pseudo-terminal has no modem lines; the instrument's adapter cable powers its
    // level converter from DTR and RTS, so on a real port these must stick.
    ok = port_.setDataTerminalReady(true) && ok;
    ok = port_.setRequestToSend(true) && ok;
    port_.clearError();
    return ok;
}

void QtSerialPort::SetReadTimeouts(uint32_t interByteMs, uint32_t totalMs) {
    interByteMs_ = interByteMs;
    totalMs_ = totalMs;
}

void QtSerialPort::Purge() {
    port_.clear(QSerialPort::AllDirections);
    // Whatever Qt already buffered internally goes too.
    port_.readAll();
}

int QtSerialPort::Read(uint8_t* buffer, int n) {
    int got = 0;
    QElapsedTimer total;
    total.start();
    QElapsedTimer sinceByte;
    sinceByte.start();
    while (got < n) {
        const qint64 chunk = port_.read(reinterpret_cast<char*>(buffer) + got, n - got);
        if (chunk > 0) {
            got += static_cast<int>(chunk);
            sinceByte.restart();
            continue;
        }
        if (chunk < 0) break;
        const qint64 leftTotal = static_cast<qint64>(totalMs_) - total.elapsed();
        const qint64 leftGap = static_cast<qint64>(interByteMs_) - sinceByte.elapsed();
        const qint64 wait = std::min(leftTotal, leftGap);
        if (wait <= 0) break;
        if (!port_.waitForReadyRead(static_cast<int>(wait)) && port_.bytesAvailable() == 0) {
            if (port_.error() != QSerialPort::TimeoutError && port_.error() != QSerialPort::NoError) break;
            port_.clearError();
        }
    }
    return got;
}

int QtSerialPort::WriteByte(uint8_t byte) {
    const char c = static_cast<char>(byte);
    if (port_.write(&c, 1) != 1) return 0;
    while (port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(1000)) break;
    }
    return port_.bytesToWrite() == 0 ? 1 : 0;
}

namespace {
QStringList& ExtraDevices() {
    static QStringList extra;
    return extra;
}
}  // namespace

void SystemPortProvider::AddExtraDevice(const QString& path) {
    if (!ExtraDevices().contains(path)) ExtraDevices().append(path);
}

std::unique_ptr<SerialPort> SystemPortProvider::Open(const QString& name) {
    return QtSerialPort::OpenExclusive(name);
}

QStringList SystemPortProvider::Candidates() {
    QStringList names;
#ifdef Q_OS_WIN
    for (int n = 1; n <= 9; ++n) names << QStringLiteral("COM%1").arg(n);
#else
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) names << info.systemLocation();
    names.sort();
#endif
    for (const QString& extra : ExtraDevices())
        if (!names.contains(extra)) names << extra;
    return names;
}

QString SystemPortProvider::DisplayName(const QString& name) {
#ifdef Q_OS_WIN
    return name;
#else
    // A symlink given on the command line keeps its own name; /dev/pts/3 reads as pts/3.
    if (name.startsWith(QLatin1String("/dev/pts/"))) return name.mid(5);
    return QFileInfo(name).fileName();
#endif
}
