#include "QtSerialPort.h"

#ifndef Q_OS_WIN
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Ports)
};
}  // namespace

namespace {
QStringList& ExtraDevices() {
    static QStringList extra;
    return extra;
}
}  // namespace

void SystemPortProvider::AddExtraDevice(const QString& path) {
    if (!ExtraDevices().contains(path)) ExtraDevices().append(path);
}

std::unique_ptr<SerialPort> SystemPortProvider::Open(const QString& name) { return QtSerialPort::OpenExclusive(name); }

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

#ifndef Q_OS_WIN
namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString ProcessName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QString Process(qint64 pid) {
    const QString name = ProcessName(pid);
    return name.isEmpty() ? QString() : QStringLiteral("%1 (process %2)").arg(name).arg(pid);
}

// A UUCP lock file (LCK..ttyUSB0, LCK..pts_3), as the serial port library and terminal
// programs leave it, starts with the holder's process number.
QString LockHolder(const QString& device) {
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : {"/var/lock", "/run/lock"}) {
        QFile lock(QString::fromLatin1(folder) + QStringLiteral("/LCK..") + name);
        if (!lock.open(QIODevice::ReadOnly)) continue;
        bool number = false;
        const qint64 pid = QString::fromLatin1(lock.readLine(32)).trimmed().toLongLong(&number);
        if (number && pid > 0 && pid != ::getpid()) return Process(pid);
    }
    return QString();
}

// Other processes with the device open, as far as this user may look into them.
QString ProcessesWithDeviceOpen(dev_t device) {
    QStringList holders;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == ::getpid()) continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            struct stat st {};
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) != 0) continue;
            if (S_ISCHR(st.st_mode) && st.st_rdev == device) {
                const QString holder = Process(pid);
                if (!holder.isEmpty()) holders << holder;
                break;
            }
        }
    }
    return holders.join(QStringLiteral(", "));
}

// Serial devices belong to a group (dialout on Debian); the user joins it, and a new
// login brings it into the user's processes.
QString PermissionAdvice(const struct stat& device) {
    const QString denied = SystemText(EACCES);
    const struct group* group = ::getgrgid(device.st_gid);
    const bool groupMayUse = (device.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (!group || !groupMayUse) {
        const struct passwd* owner = ::getpwuid(device.st_uid);
        return owner ? L10n::tr("%1: only its owner %2 may open it").arg(denied, QString::fromLocal8Bit(owner->pw_name))
                     : denied;
    }
    const QString groupName = QString::fromLocal8Bit(group->gr_name);
    const struct passwd* user = ::getpwuid(::geteuid());
    const QString userName = user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("$USER");
    bool listed = user && user->pw_gid == device.st_gid;
    for (char** member = group->gr_mem; !listed && member && *member; ++member)
        listed = userName == QString::fromLocal8Bit(*member);
    if (listed)
        return L10n::tr("%1: %2 is in the group %3, but this login is not yet; log out and in again")
            .arg(denied, userName, groupName);
    return L10n::tr(
               "%1: the device belongs to the group %2; to join it: sudo usermod -aG %2 %3, "
               "then log out and in again")
        .arg(denied, groupName, userName);
}

}  // namespace
#endif

QString SystemPortProvider::OpenFailure(const QString& name) {
#ifdef Q_OS_WIN
    QSerialPort port(name);
    if (port.open(QIODevice::ReadWrite)) return QString();
    return port.errorString();
#else
    const QString device = SerialDevicePath(name);
    const QByteArray native = QFile::encodeName(device);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return SystemText(errno);
    if (::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES) return PermissionAdvice(st);
    QSerialPort port;
    port.setPortName(device);
    if (port.open(QIODevice::ReadWrite)) return QString();
    QString holder = LockHolder(device);
    if (holder.isEmpty() && S_ISCHR(st.st_mode)) holder = ProcessesWithDeviceOpen(st.st_rdev);
    if (!holder.isEmpty()) return L10n::tr("held by another program: %1").arg(holder);
    // The library says "Permission error" both for a device held exclusively and for
    // its lock file; the permission itself was looked at above.
    if (port.error() == QSerialPort::PermissionError)
        return L10n::tr("held by another program (%1)").arg(port.errorString());
    return port.errorString();
#endif
}
