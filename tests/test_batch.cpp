// Batch commands through the wireless adapter and against a recorded line trace, run
// as the built programs: no window may open, every run ends on its own, the adapter
// is left closed whatever happened, and a field report replays to the same failure.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "support/AppFixture.h"
#include "support/Programs.h"

namespace {

class Batch : public AppTest {
protected:
    QString folder = ScratchDir(QStringLiteral("batch"));

    static QString Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// An adapter with 1 and 3 instruments: the first instrument is chosen (the empty
// network is among the hostile devices below).
TEST_F(Batch, CommandsThroughTheAdapterEndWithTheirStatusWhateverItsNetworkHolds) {
    struct Case {
        int members;
        int identifyStatus;
        QString chain;
        QString identifyErr;
        int readStatus;
        QString readErr;
    };
    const Case cases[] = {
        {1, 0, QStringLiteral("adapter -> ZigBee -> Talvik, SN:1234, SW:12"), QString(), 0, QString()},
        {3, 0, QStringLiteral("adapter -> ZigBee -> Talvik, SN:1234, SW:12"), QString(), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        SimulatorProcess adapter(folder, {QStringLiteral("--adapter"), QString::number(c.members)},
                                 QStringLiteral("adapter"));
        const TProgramRun identify = RunTalvik({QStringLiteral("--identify"), adapter.Link()}, folder);
        EXPECT_EQ(identify.status, c.identifyStatus);
        EXPECT_EQ(identify.out, c.chain + QLatin1Char('\n'));
        EXPECT_EQ(identify.err, c.identifyErr);

        const TProgramRun read = RunTalvik({QStringLiteral("--read"), adapter.Link()}, folder);
        EXPECT_EQ(read.status, c.readStatus);
        EXPECT_EQ(read.err, c.readErr);
        if (c.readStatus == 0)
            EXPECT_TRUE(read.out.contains(QStringLiteral("/DATA/USER_ID_17/SN1234_"))) << read.out.toStdString();
    }
}

// Devices that do not behave, on a pseudo-terminal: each command ends on its own, within
// a fixed bound well above the protocol's own time-outs (5 s of silence; a reply still
// going after ReplyDeadlineMs), with its status and message, and saves nothing on a
// failure.
TEST_F(Batch, HostileDevicesEndEachCommandWithinABound) {
    constexpr int BoundMs = 60000;
    struct Case {
        const char* name;
        QStringList simulator;
        QString command;
        int status;   // -2: any failure
        QString err;  // standard error, exactly; null: not looked at
        QString out;
        bool vanish = false;  // the device goes away once the time distribution is coming
    };
    const QString empty = QStringLiteral("No instruments associated!\n");
    const Case cases[] = {
        // The adapter, with nothing chosen, answers the second identify itself.
        {"an empty network, identify",
         {QStringLiteral("--adapter"), QStringLiteral("0")},
         QStringLiteral("--identify"),
         0,
         empty,
         QStringLiteral("instrument -> ZigBee -> Vantor wireless network interface, SN:4711, SW:3\n")},
        {"an empty network, read",
         {QStringLiteral("--adapter"), QStringLiteral("0")},
         QStringLiteral("--read"),
         5,
         empty + QStringLiteral("Unexpected response!\n"),
         QString()},
        {"silence",
         {QStringLiteral("--silent")},
         QStringLiteral("--identify"),
         3,
         QStringLiteral("No response! Instrument connected? Right COM port? Cable OK?\n"),
         QString()},
        {"a reply that never ends, one valid frame a second",
         {QStringLiteral("--trickle")},
         QStringLiteral("--read"),
         4,
         QStringLiteral("Message frame error!\n"),
         QString()},
        {"a device that vanishes in the middle of a download",
         {QStringLiteral("--intervals"), QStringLiteral("2048"), QStringLiteral("--pace")},
         QStringLiteral("--read"),
         -2,
         QString(),
         QString(),
         true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString here = folder + QStringLiteral("/%1").arg(++row);
        ASSERT_TRUE(QDir().mkpath(here));
        SimulatorProcess device(here, c.simulator);
        TProgramRun run;
        if (!c.vanish) {
            run = RunTalvik({c.command, device.Link()}, here, BoundMs);
        } else {
            const QString trace = here + QStringLiteral("/line.txt");
            QProcess talvik;
            talvik.setWorkingDirectory(here);
            talvik.start(TalvikProgram(), {c.command, device.Link(), QStringLiteral("--trace"), trace});
            // Gone once the time distribution, the longest reply, has begun to come in.
            const QDeadlineTimer started(BoundMs);
            QFile line(trace);
            while (!started.hasExpired() && talvik.state() != QProcess::NotRunning) {
                if (line.open(QIODevice::ReadOnly) && line.readAll().contains(" -- request 61")) break;
                line.close();
                QThread::msleep(50);
            }
            ASSERT_FALSE(started.hasExpired()) << "the download did not reach the time distribution";
            device.Vanish();
            ASSERT_TRUE(talvik.waitForFinished(BoundMs)) << "talvik went on after its device vanished";
            run.status = talvik.exitStatus() == QProcess::NormalExit ? talvik.exitCode() : -1;
            run.err = QString::fromUtf8(talvik.readAllStandardError());
        }
        if (c.status == -2) {
            EXPECT_GT(run.status, 0) << run.err.toStdString();
        } else {
            EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        }
        if (!c.err.isNull()) EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
        if (run.status != 0) EXPECT_FALSE(QFileInfo::exists(here + QStringLiteral("/DATA")));
    }
}

// The chosen instrument stays silent to identify: the run fails with "no response",
// and closes the network it had opened, so the next run meets the adapter again.
TEST_F(Batch, AFailedConnectionThroughTheAdapterClosesItsNetwork) {
    SimulatorProcess adapter(
        folder,
        {QStringLiteral("--adapter"), QStringLiteral("1"), QStringLiteral("--refuse"), QStringLiteral("0x40=silent")},
        QStringLiteral("adapter"));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const QString trace = folder + QStringLiteral("/run%1.trace").arg(run);
        const TProgramRun identify =
            RunTalvik({QStringLiteral("--identify"), adapter.Link(), QStringLiteral("--trace"), trace}, folder);
        EXPECT_EQ(identify.status, 3);
        EXPECT_EQ(identify.err, QStringLiteral("No response! Instrument connected? Right COM port? Cable OK?\n"));
        // Identify answered by the adapter, the listing, the connect, the silent
        // identify, then the close: C2 00 00 after the acknowledged C2 01 20.
        const QString text = Read(trace);
        EXPECT_EQ(text.count(QStringLiteral("-- request C0")), 1);
        EXPECT_EQ(text.count(QStringLiteral("-- request C2")), 2);
        const qsizetype close = text.lastIndexOf(QStringLiteral("-- request C2"));
        EXPECT_GT(close, text.lastIndexOf(QStringLiteral("-- request 40"))) << text.toStdString();
        EXPECT_TRUE(text.mid(close).contains(QStringLiteral("TX C2\n")));
        EXPECT_TRUE(text.mid(close).contains(QStringLiteral("RX D2")));
    }
}

// A line trace sent in with a report is answered again by talvik-sim --replay: the
// same request fails in the same frame, and the log names the check.
TEST_F(Batch, ARecordedTraceReplaysToTheFrameErrorItRecorded) {
    SimulatorProcess replay(folder, {QStringLiteral("--replay"),
                                     SourceDir() + QStringLiteral("/tests/traces/read-spectrum-bad-checksum.trace")});
    const TProgramRun read = RunTalvik({QStringLiteral("--read"), replay.Link(), QStringLiteral("--verbose")}, folder);
    EXPECT_EQ(read.status, 4);
    EXPECT_EQ(read.err, QStringLiteral("talvik.link: request 60, reply frame 3: bad checksum: expected 01B9, got 01B8\n"
                                       "Message frame error!\n"));
    EXPECT_TRUE(read.out.isEmpty());

    // Without --verbose only the message; the reason still goes into a trace kept.
    const QString trace = folder + QStringLiteral("/again.trace");
    const TProgramRun quiet =
        RunTalvik({QStringLiteral("--read"), replay.Link(), QStringLiteral("--trace"), trace}, folder);
    EXPECT_EQ(quiet.status, 4);
    EXPECT_EQ(quiet.err, QStringLiteral("Message frame error!\n"));
    EXPECT_TRUE(Read(trace).contains(
        QStringLiteral("-- error: request 60, reply frame 3: bad checksum: expected 01B9, got 01B8\n")));
}

}  // namespace
