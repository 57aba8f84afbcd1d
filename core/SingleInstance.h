// One window of the program per user and display. A data file opened from the file
// manager while the program runs (the desktop entry starts "talvik FILE") opens in the
// running window: the new start hands the file over through a local socket named after
// the user and the display, and ends. The running window takes it in when no other
// handler is under way, and says so instead when the file came during a download.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// What a second start hands over: a data file to open (or none: the window is only
// raised), the devices for the port list, and when it was sent, on the clock that all
// processes of the machine share (milliseconds, QDeadlineTimer's).
struct TOpenRequest {
    qint64 SentAt = 0;
    QString DataFile;
    QStringList Devices;
};
// Now on that clock.
qint64 SharedClockMs();

QByteArray EncodeOpenRequest(const TOpenRequest& request);
// False for what is not a whole request.
bool DecodeOpenRequest(const QByteArray& bytes, TOpenRequest& request);

// The socket of this user on this display: in the user's runtime folder, named after the
// user and the display ("talvik-1000-_0"). Empty where no display is shared with a user
// (the offscreen platform of batch commands and tests, or no display at all).
QString InstanceSocketName(const QString& platform, const QString& display, const QString& waylandDisplay);
// The same for this process.
QString InstanceSocketName();

// Hands the request to the program running under that name. True once it took the
// request, or once the request waits in its socket (a running program busy with a
// transaction reads it afterwards); false when none runs there.
bool HandToRunningInstance(const QString& name, const TOpenRequest& request);

class TInstanceServer;
// At the start of a window: hands the request to the program already running under the
// name (true: this start is done), or else, given a server, listens there for the
// starts after this one.
bool HandOverOrListen(const QString& name, const TOpenRequest& request, TInstanceServer* server);

// The running program's end: listens under the name (taking it over from a program
// that ended without removing it) and emits each request it is handed.
class TInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(QObject* parent = nullptr);
    bool Listen(const QString& name);
signals:
    void Requested(const TOpenRequest& request);

private:
    QLocalServer* server_;
    void Take(QLocalSocket* socket);
};

// The downloads of this run on the shared clock, so that a request sent during one is
// known as such also when the window reads it only after it (a transaction holds the
// window until it ends).
class TDownloadPeriods {
public:
    void Begin(qint64 now = SharedClockMs());
    void End(qint64 now = SharedClockMs());
    bool UnderWay() const { return started_ >= 0; }
    bool Covers(qint64 at) const;

    // Marks the lifetime of one download.
    class Guard {
    public:
        explicit Guard(TDownloadPeriods& periods) : periods_(periods) { periods_.Begin(); }
        ~Guard() { periods_.End(); }
        // Nothing was downloaded after all (a STOP answered No): no period.
        void Discard() { periods_.started_ = -1; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        TDownloadPeriods& periods_;
    };

private:
    std::vector<std::pair<qint64, qint64>> periods_;
    qint64 started_ = -1;
};
