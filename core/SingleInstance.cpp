#include "SingleInstance.h"

#include <unistd.h>

#include <memory>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
// A request is a few lines of UTF-8: the first names the protocol, then "sent", "file"
// and "device" lines, then "end". The running program answers "taken".
const QByteArray Magic = "talvik-open 1";
const QByteArray Taken = "taken\n";
// Far more than a path and a few devices; a peer sending more is not one of ours.
constexpr qsizetype MaxRequest = 64 * 1024;
constexpr int ConnectMs = 2000;
}  // namespace

qint64 SharedClockMs() { return QDeadlineTimer::current().deadline(); }

QByteArray EncodeOpenRequest(const TOpenRequest& request) {
    QByteArray bytes = Magic + '\n';
    bytes += "sent " + QByteArray::number(request.SentAt) + '\n';
    // A path holds no line break that a file manager would hand over; one that does is
    // not sent rather than split.
    if (!request.DataFile.isEmpty()) bytes += "file " + request.DataFile.toUtf8() + '\n';
    for (const QString& device : request.Devices) bytes += "device " + device.toUtf8() + '\n';
    return bytes + "end\n";
}

bool DecodeOpenRequest(const QByteArray& bytes, TOpenRequest& request) {
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3 || lines.first() != Magic) return false;
    TOpenRequest decoded;
    bool sent = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line == "end") {
            if (!sent) return false;
            request = decoded;
            return true;
        }
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space), value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "sent")
            decoded.SentAt = value.toLongLong(&sent);
        else if (key == "file")
            decoded.DataFile = QString::fromUtf8(value);
        else if (key == "device")
            decoded.Devices << QString::fromUtf8(value);
    }
    return false;  // no end: cut short
}

QString InstanceSocketName(const QString& platform, const QString& display, const QString& waylandDisplay) {
    const QString shown = platform == QLatin1String("wayland") || (platform.isEmpty() && !waylandDisplay.isEmpty())
                              ? waylandDisplay
                              : display;
    if (shown.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return {};
    QString safe = shown;
    for (QChar& c : safe)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-')) c = QLatin1Char('_');
    // The runtime folder is the user's own (mode 0700); the toolkit makes one under /tmp
    // where the session gives none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("talvik-%1-%2").arg(getuid()).arg(safe));
}

QString InstanceSocketName() {
    return InstanceSocketName(QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                              qEnvironmentVariable("WAYLAND_DISPLAY"));
}

bool HandToRunningInstance(const QString& name, const TOpenRequest& request) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(ConnectMs)) return false;
    socket.write(EncodeOpenRequest(request));
    if (!socket.waitForBytesWritten(ConnectMs)) return false;
    // A running program answers at once, unless a transaction holds it: the request
    // then waits in the socket and is read afterwards.
    socket.waitForReadyRead(ConnectMs);
    return socket.state() == QLocalSocket::ConnectedState || socket.readAll() == Taken;
}

// No socket options: with them the toolkit puts its socket in place by renaming, over
// that of a program already listening. The runtime folder keeps others out.
TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) Take(socket);
    });
}

bool TInstanceServer::Listen(const QString& name) {
    if (server_->listen(name)) return true;
    // A program that ended without a word left its socket behind; nobody answers there.
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(ConnectMs)) return false;  // another one runs after all
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void TInstanceServer::Take(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        TOpenRequest request;
        if (DecodeOpenRequest(*received, request)) {
            socket->write(Taken);
            socket->disconnectFromServer();
            // Handled from the event loop, once this socket is done with: opening a file
            // may show a box, whose loop would otherwise run inside this one.
            QMetaObject::invokeMethod(
                this, [this, request] { emit Requested(request); }, Qt::QueuedConnection);
        } else if (received->size() > MaxRequest) {
            socket->abort();
        }
    });
}

bool HandOverOrListen(const QString& name, const TOpenRequest& request, TInstanceServer* server) {
    // Two starts at once (several files opened together) must not both find nobody and
    // both listen: the look and the listen are made under a lock.
    QLockFile lock(name + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) return false;
    if (HandToRunningInstance(name, request)) return true;
    if (server) server->Listen(name);
    return false;
}

void TDownloadPeriods::Begin(qint64 now) { started_ = now; }

void TDownloadPeriods::End(qint64 now) {
    if (started_ < 0) return;
    periods_.emplace_back(started_, now);
    started_ = -1;
}

bool TDownloadPeriods::Covers(qint64 at) const {
    if (started_ >= 0 && at >= started_) return true;
    for (const auto& [from, to] : periods_)
        if (at >= from && at <= to) return true;
    return false;
}
