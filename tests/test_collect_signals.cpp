// `talvik --collect` on a terminal and under a signal: a bar drawn in place when
// standard error is a terminal (the records still go to standard output alone), and
// Ctrl+C, SIGTERM or SIGHUP during a download behind the adapter end the collection
// cleanly: no file, the adapter's network closed, the shell's status for the signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "link/NimbrelErrors.h"
#include "support/LineTraces.h"
#include "support/Programs.h"
#include "wireless/ZigBeeAccess.h"

namespace {

QString Text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// script(1) gives the command a pseudo-terminal and keeps what the terminal showed.
TEST(CollectOnATerminal, DrawsABarOnStandardErrorAndWritesOnlyRecordsToStandardOutput) {
    const QString folder = ScratchDir(QStringLiteral("collect_terminal"));
    SimulatorProcess adapter(
        folder,
        {QStringLiteral("--adapter"), QStringLiteral("1"), QStringLiteral("--intervals"), QStringLiteral("100")},
        QStringLiteral("adapter"));
    const QString records = folder + QStringLiteral("/records.tsv");
    const QString terminal = folder + QStringLiteral("/terminal.txt");
    const QString command = QStringList{Quoted(TalvikProgram()), QStringLiteral("--collect"),
                                        Quoted(adapter.Link()),  QStringLiteral("--data-root"),
                                        Quoted(folder),          QStringLiteral(">"),
                                        Quoted(records)}
                                .join(QLatin1Char(' '));

    const TProgramRun run =
        RunProgram(QStringLiteral("script"),
                   {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command, terminal}, folder);

    ASSERT_EQ(run.status, 0) << Text(terminal).toStdString();
    const QStringList lines = Text(records).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << Text(records).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0x2001\t1234\t17\t100\t") + folder)) << lines[0].toStdString();
    // Drawn in place: carriage returns, no line of its own for each frame; the reply of
    // 100 intervals is its status frame, 20 data frames and its end frame.
    const QString shown = Text(terminal);
    EXPECT_TRUE(shown.contains(QStringLiteral("\rInstrument 1 of 1 0x2001, SN:1234")));
    EXPECT_TRUE(shown.contains(QStringLiteral("\rInstrument 1 of 1: Time distribution ["))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("] frame 22 of 22"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("frames: ")));
    EXPECT_TRUE(shown.contains(QStringLiteral("1 instrument(s): 1 saved, 0 without data, 0 failed")));
    EXPECT_FALSE(shown.contains(lines[0]));
}

// A reader that goes away at once (`| true`): the first record's write does not end
// the collection half way (SIGPIPE), both instruments are saved and the adapter's
// network closed.
TEST(CollectIntoAPipe, GoesOnWhenTheReaderGoesAway) {
    const QString folder = ScratchDir(QStringLiteral("collect_pipe"));
    SimulatorProcess adapter(folder, {QStringLiteral("--adapter"), QStringLiteral("2")}, QStringLiteral("adapter"));
    const QString trace = folder + QStringLiteral("/line.trace");
    const QString command = QStringList{QStringLiteral("set -o pipefail;"),
                                        Quoted(TalvikProgram()),
                                        QStringLiteral("--collect"),
                                        Quoted(adapter.Link()),
                                        QStringLiteral("--data-root"),
                                        Quoted(folder),
                                        QStringLiteral("--trace"),
                                        Quoted(trace),
                                        QStringLiteral("| true")}
                                .join(QLatin1Char(' '));

    const TProgramRun run = RunProgram(QStringLiteral("bash"), {QStringLiteral("-c"), command}, folder);

    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(folder + QStringLiteral("/DATA/USER_ID_17")).entryList(QDir::Files).size(), 2);
    const std::vector<TracedRequest> requests = TracedRequests(trace);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().sent, (std::vector<uint8_t>{0x42, 0x82, 0x7D, 0xC2, 0x00, 0x00, 0xC2, 0x00, 0x45}));
}

// A run of talvik that the test can interrupt.
class Interrupted {
public:
    Interrupted(const QString& folder, const QStringList& arguments) {
        process_.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        process_.setProcessEnvironment(environment);
        process_.start(TalvikProgram(), arguments);
    }
    ~Interrupted() {
        if (process_.state() != QProcess::NotRunning) process_.kill();
        process_.waitForFinished();
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }
    // The exit status, -1 when it crashed or did not end within a minute.
    int Status() {
        if (!process_.waitForFinished(60000)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QString Out() { return QString::fromUtf8(process_.readAllStandardOutput()); }
    QString Err() { return QString::fromUtf8(process_.readAllStandardError()); }
    bool Running() const { return process_.state() != QProcess::NotRunning; }

private:
    QProcess process_;
};

// Until the trace shows the reply to the time distribution request coming in.
bool AwaitTimeDistribution(const QString& trace, Interrupted& run) {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && run.Running()) {
        const std::vector<TracedRequest> requests = TracedRequests(trace);
        if (!requests.empty() && requests.back().code == 0x61 && requests.back().received.size() >= 3) return true;
        QThread::msleep(20);
    }
    return false;
}

// The time distribution of 1024 intervals takes 2.5 s on the line: the signal comes
// at its start, and the close waits for its end. Each run's listing proves that the
// one before closed the network (a relaying adapter would pass the listing to the
// instrument, which refuses it); the last run collects the instrument whole.
TEST(CollectInterrupted, EndsTheDownloadCleanlyClosesTheNetworkAndExitsWithTheSignalsStatus) {
    const QString folder = ScratchDir(QStringLiteral("collect_signals"));
    const QString root = folder + QStringLiteral("/collected");
    ASSERT_TRUE(QDir().mkpath(root));
    SimulatorProcess adapter(folder,
                             {QStringLiteral("--adapter"), QStringLiteral("1"), QStringLiteral("--pace"),
                              QStringLiteral("--intervals"), QStringLiteral("1024")},
                             QStringLiteral("adapter"));
    ASSERT_TRUE(QFile::exists(adapter.Link()));
    const QStringList collect = {QStringLiteral("--collect"), adapter.Link(), QStringLiteral("--data-root"), root};

    const struct {
        int signal;
        const char* name;
    } interrupts[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, name] : interrupts) {
        SCOPED_TRACE(name);
        const QString trace = folder + QStringLiteral("/%1.trace").arg(QLatin1String(name));
        Interrupted run(folder, collect + QStringList{QStringLiteral("--trace"), trace});
        ASSERT_TRUE(AwaitTimeDistribution(trace, run)) << run.Err().toStdString();
        run.Signal(signal);
        EXPECT_EQ(run.Status(), 128 + signal) << run.Err().toStdString();

        EXPECT_EQ(run.Out(), QStringLiteral("0x2001\t1234\t-\t-\t%1\n").arg(ResultMessage(ResultCancelled)));
        const QString err = run.Err();
        EXPECT_TRUE(err.contains(QStringLiteral("talvik: %1: ending the exchange").arg(QLatin1String(name))))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("1 instrument(s): 0 saved, 0 without data, 0 failed, 1 stopped")));
        // Nothing half: no data file, and no file on its way to become one.
        EXPECT_TRUE(QDir(root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // The close is the next request after the download, and the adapter acknowledged it.
        const std::vector<TracedRequest> requests = TracedRequests(trace);
        ASSERT_GE(requests.size(), 2u);
        const TracedRequest& close = requests.back();
        EXPECT_EQ(requests[requests.size() - 2].code, 0x61);
        EXPECT_EQ(close.code, ZigBeeConnect);
        EXPECT_EQ(close.sent, (std::vector<uint8_t>{0x42, 0x82, 0x7D, 0xC2, 0x00, 0x00, 0xC2, 0x00, 0x45}));
        EXPECT_TRUE(close.received.contains(QStringLiteral("D2"))) << close.received.join('|').toStdString();
    }

    const TProgramRun last = RunTalvik(collect, folder);
    EXPECT_EQ(last.status, 0) << last.err.toStdString();
    EXPECT_TRUE(last.out.startsWith(QStringLiteral("0x2001\t1234\t17\t1024\t") + root)) << last.out.toStdString();
}

}  // namespace
