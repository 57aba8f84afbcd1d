// talvik-sim: a simulated instrument (or the wireless adapter with instruments behind
// it) on a pseudo-terminal. The program opens the printed device like a serial port;
// everything it sends is fed to the same device core the in-memory ports use, with
// the real clock. See --help.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "SimBench.h"
#include "platform/Clock.h"
#include "platform/ProgramInfo.h"
#include "platform/Translations.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Simulator)
};
}  // namespace

namespace {

using namespace sim;

volatile sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

// Reply bytes waiting for the time at which the line delivers them.
class PtyOutput final : public Output {
public:
    void Send(const std::vector<uint8_t>& bytes, int64_t atMs, double perByteMs) override {
        double at = static_cast<double>(atMs);
        if (!queue_.empty()) at = std::max(at, queue_.back().at + perByteMs);
        for (uint8_t b : bytes) {
            queue_.push_back({at, b});
            at += perByteMs;
        }
    }

    bool Due(int64_t nowMs) const { return !queue_.empty() && queue_.front().at <= nowMs; }

    // Milliseconds until the next byte is due; -1 when nothing waits.
    int WaitMs(int64_t nowMs) const {
        if (queue_.empty()) return -1;
        return static_cast<int>(std::clamp<double>(std::ceil(queue_.front().at - nowMs), 0, 1000));
    }

    // Writes every byte that is due. Nobody reading for long means the bytes went
    // into the void, as they would on a real line; they are dropped. "Long" is as long
    // as the program itself waits for a byte (5 s): a busy machine may keep it from
    // reading for a moment, and a serial port's buffers hold more than that.
    void Flush(int fd, int64_t nowMs) {
        uint8_t chunk[4096];
        while (Due(nowMs)) {
            size_t n = 0;
            for (; n < sizeof chunk && n < queue_.size() && queue_[n].at <= nowMs; ++n) chunk[n] = queue_[n].byte;
            const ssize_t written = write(fd, chunk, n);
            if (written <= 0) {
                if (nowMs - queue_.front().at > ReaderGoneMs)
                    while (Due(nowMs - ReaderGoneMs)) queue_.pop_front();
                return;
            }
            queue_.erase(queue_.begin(), queue_.begin() + written);
        }
    }

private:
    static constexpr int64_t ReaderGoneMs = 5000;
    struct Timed {
        double at;
        uint8_t byte;
    };
    std::deque<Timed> queue_;
};

struct Pty {
    int master = -1;
    int slave = -1;  // held open so that the device stays valid between the program's opens
    QString path;
};

bool OpenPty(Pty& pty, QString& error) {
    pty.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) {
        error = L10n::tr("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const char* name = ptsname(pty.master);
    if (!name) {
        error = L10n::tr("the pseudo-terminal has no name");
        return false;
    }
    pty.path = QString::fromLocal8Bit(name);
    pty.slave = open(name, O_RDWR | O_NOCTTY);
    termios tio{};
    if (pty.slave < 0 || tcgetattr(pty.slave, &tio) != 0) {
        error = L10n::tr("cannot open %1: %2").arg(pty.path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Raw: no echo, no line editing, no translation of the binary frames.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(pty.slave, TCSANOW, &tio);
    fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    return true;
}

// Only a symlink may be replaced; any other file at the path is the user's.
bool MakeLink(const QString& link, const QString& target, QString& error) {
    const QByteArray path = link.toLocal8Bit();
    struct stat st;
    if (lstat(path.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = L10n::tr("%1 exists and is not a symlink; not replaced").arg(link);
            return false;
        }
        unlink(path.constData());
    }
    if (symlink(target.toLocal8Bit().constData(), path.constData()) != 0) {
        error = L10n::tr("cannot create the symlink %1: %2").arg(link, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

void RemoveLink(const QString& link, const QString& target) {
    if (link.isEmpty()) return;
    if (QFileInfo(link).symLinkTarget() == QFileInfo(target).absoluteFilePath()) unlink(link.toLocal8Bit().constData());
}

void TraceLine(bool fromHost, const std::vector<uint8_t>& bytes, int64_t atMs) {
    static const int64_t origin = atMs;
    std::fprintf(stderr, "%9.3f %s", (atMs - origin) / 1000.0, fromHost ? "PC  ->" : "    <-");
    const size_t shown = std::min<size_t>(bytes.size(), 48);
    for (size_t k = 0; k < shown; ++k) std::fprintf(stderr, " %02X", bytes[k]);
    if (shown < bytes.size()) std::fprintf(stderr, " ... (%zu bytes)", bytes.size());
    std::fprintf(stderr, "\n");
}

QString Describe(const SimOptions& o, Bench& bench) {
    if (bench.replay)
        return L10n::tr("replaying %1 (%2 recorded exchanges)").arg(o.replayFile).arg(bench.replay->Exchanges().size());
    QString text;
    if (bench.adapter)
        text = L10n::tr("wireless adapter (model 200, serial %1, firmware %2) with %3 instrument(s): ")
                   .arg(o.adapter.serial)
                   .arg(o.adapter.firmware)
                   .arg(o.adapterInstruments);
    if (bench.adapter && o.adapterInstruments == 0) return text + L10n::tr("an empty network");
    const Instrument& first = *bench.instruments.front();
    text += L10n::tr("model %1, firmware %2, serial %3, %4")
                .arg(first.Model())
                .arg(first.Firmware())
                .arg(first.Serial())
                .arg(first.Sampling() ? L10n::tr("sampling") : L10n::tr("stopped"));
    if (!o.dataFile.isEmpty()) text += QStringLiteral(", serving ") + o.dataFile;
    return text;
}

// The program to start against the device: the talvik installed beside this
// simulator, by its name alone when the search path finds that very one (as from the
// package), else by its path - relative when it lies below the current folder, as a
// build's does.
QString ProgramBeside() {
    const QString name = QStringLiteral("talvik");
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    if (!beside.exists()) return name;
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == beside.canonicalFilePath()) return name;
    const QString relative = QDir::current().relativeFilePath(beside.absoluteFilePath());
    if (relative.startsWith(QLatin1String("../"))) return beside.absoluteFilePath();
    return relative.contains(QLatin1Char('/')) ? relative : QStringLiteral("./") + relative;
}

// A path as a shell takes it back: quoted when it holds anything but plain characters.
QString ShellWord(const QString& path) {
    static const QString plain = QStringLiteral("+-./:=@_");
    for (const QChar c : path)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !plain.contains(c))
            return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                   QLatin1Char('\'');
    return path;
}

void Serve(Pty& pty, LineDevice& line) {
    Clock& clock = ActiveClock();
    PtyOutput out;
    uint8_t buffer[512];
    while (!stopRequested) {
        const int64_t now = clock.NowMs();
        const int wait = out.WaitMs(now);
        pollfd fd{pty.master, static_cast<short>(POLLIN | (out.Due(now) ? POLLOUT : 0)), 0};
        // A bounded wait, so that a signal arriving just before poll is seen soon.
        const int ready = poll(&fd, 1, wait < 0 ? 250 : std::min(wait, 250));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (fd.revents & POLLIN)) {
            const ssize_t n = read(pty.master, buffer, sizeof buffer);
            const int64_t at = clock.NowMs();
            for (ssize_t k = 0; k < n; ++k) line.Receive(buffer[k], at, out);
        }
        out.Flush(pty.master, clock.NowMs());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstallTranslations(app);
    const QString program = QStringLiteral("talvik-sim");
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    SimOptions options;
    QString error;
    if (!ParseOptions(arguments, options, error)) {
        std::fputs(qPrintable(UsageErrorText(program, error)), stderr);
        return ExitUsage;
    }
    if (options.help) {
        std::fputs(qPrintable(HelpText()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", qPrintable(VersionText(program)));
        return 0;
    }
    Clock& clock = ActiveClock();
    Bench bench;
    if (!BuildBench(options, clock.NowMs(), clock.LocalDateTime(), bench, error)) {
        std::fprintf(stderr, "talvik-sim: %s\n", qPrintable(error));
        return ExitNoInput;
    }
    if (options.trace) bench.line->SetTrace(TraceLine);

    Pty pty;
    if (!OpenPty(pty, error)) {
        std::fprintf(stderr, "talvik-sim: %s\n", qPrintable(error));
        return ExitOsError;
    }
    if (!options.linkPath.isEmpty() && !MakeLink(options.linkPath, pty.path, error)) {
        std::fprintf(stderr, "talvik-sim: %s\n", qPrintable(error));
        return ExitIoError;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the terminal closed: the link goes all the same

    const QString device = options.linkPath.isEmpty() ? pty.path : options.linkPath;
    std::printf("talvik-sim: %s\n", qPrintable(Describe(options, bench)));
    std::printf("Device: %s\n", qPrintable(pty.path));
    if (!options.linkPath.isEmpty())
        std::printf("Link: %s -> %s\n", qPrintable(options.linkPath), qPrintable(pty.path));
    // The program takes a bare name for a device in /dev: a link made in the current
    // folder is named as a path.
    const QString argument = device.contains(QLatin1Char('/')) ? device : QStringLiteral("./") + device;
    std::printf("%s\n  %s %s\n", qPrintable(L10n::tr("Start the program against it with:")),
                qPrintable(ShellWord(ProgramBeside())), qPrintable(ShellWord(argument)));
    std::printf("%s\n", qPrintable(L10n::tr("Serving requests; stop with Ctrl+C.")));
    std::fflush(stdout);

    Serve(pty, *bench.line);

    RemoveLink(options.linkPath, pty.path);
    close(pty.slave);
    close(pty.master);
    std::printf("talvik-sim: %s\n", qPrintable(L10n::tr("stopped after %1 request(s).").arg(bench.line->Requests())));
    return 0;
}
