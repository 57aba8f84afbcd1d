// The full download of a model-3 instrument holding 2048 intervals, run by the
// program's own DownloadData on the real Qt serial port and the system clock through
// a pseudo-terminal to talvik-sim, which delivers every reply byte at the line rate.
//
// No program can beat the floor the line and the protocol set: per request the
// 100 ms pause, then 5 ms before the frame and after each of its bytes; every reply
// byte 11 bits at 115200 baud. The floor is computed for exactly the requests and
// reply bytes of this run, counted from the line trace. The program's own work
// (framing, joining, decoding, the progress window) must add almost nothing.
//
//   bench_download [--sim PATH] [--runs N]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "BenchLine.h"
#include "BenchMeasurement.h"
#include "link/CorvexAccess.h"
#include "link/LineTrace.h"
#include "platform/SerialPort.h"
#include "windows/ProgressDisplay.h"

namespace {

constexpr double GoalRatio = 1.03;

struct LineCount {
    int requests = 0;
    double requestMs = 0;  // pauses and paced request bytes
    int64_t replyBytes = 0;
    double FloorMs() const { return requestMs + double(replyBytes) * ReplyMsPerByte; }
};

LineCount CountFromTrace(const QString& path) {
    LineCount count;
    for (const TTracedExchange& exchange : ExchangesFromTrace(path)) {
        ++count.requests;
        count.requestMs += ExchangeFloorMs(exchange) - double(exchange.replyBytes) * ReplyMsPerByte;
        count.replyBytes += exchange.replyBytes;
    }
    return count;
}

double MiB(double kib) { return kib / 1024.0; }

// Resident memory now and at its peak, in KiB.
long CurrentRssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct RunResult {
    uint8_t result = 0xFF;
    int intervals = 0;
    qint64 elapsedMs = 0;
    LineCount line;
    long rssBeforeKiB = 0;
    long peakKiB = 0;
};

RunResult DownloadOnce(const QString& device, const QString& tracePath, TProgressDisplay& progress) {
    RunResult run;
    QFile::remove(tracePath);
    TComPort connection;
    connection.ReadTimeout = 5000;
    connection.Handle = Ports().Open(device);
    if (connection.Handle == NoPort) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(device));
        return run;
    }
    SetLineTraceFile(tracePath);
    auto download = std::make_unique<TDownloadRecord>();
    run.rssBeforeKiB = CurrentRssKiB();
    QElapsedTimer took;
    took.start();
    connection.Watch = &progress;
    const TTransferScope shown(&progress);
    run.result = DownloadData(connection, *download);
    run.elapsedMs = took.elapsed();
    run.peakKiB = PeakRssKiB();
    SetLineTraceFile(QString());
    Ports().Close(connection.Handle);
    run.intervals = download->IntervalCount;
    run.line = CountFromTrace(tracePath);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString program = SimulatorPath(arguments);
    if (program.isEmpty()) return 2;
    // The program's own download window counts the frames, as it does for the user.
    // In the program the main window has long been painted when a download starts, so
    // the fonts are loaded: shown once here, they do not count as the download's memory.
    TProgressDisplay progress;
    progress.Begin();
    progress.End();
    SetActiveProgress(&progress);

    QProcess simulator;
    const QString device = StartSimulator(simulator, program, FullMeasurementArguments() << QStringLiteral("--pace"));
    if (device.isEmpty()) {
        std::fprintf(stderr, "the simulator printed no device\n");
        return 2;
    }
    const QString tracePath = BenchScratchDir() + QStringLiteral("/line-trace.txt");

    bool failed = false;
    RunResult worst;
    double worstRatio = 0;
    const int runs = IntegerOption(arguments, QStringLiteral("--runs"), 1, 1, 10);
    for (int k = 0; k < runs; ++k) {
        const RunResult run = DownloadOnce(device, tracePath, progress);
        if (run.result != 0 || run.intervals != MaxIntervals) {
            std::fprintf(stderr, "download failed: result %d, %d intervals\n", run.result, run.intervals);
            failed = true;
            break;
        }
        const double floorMs = run.line.FloorMs();
        const double ratio = run.elapsedMs / floorMs;
        std::printf(
            "download %d of %d: %lld ms; floor %.0f ms (%d requests: %.0f ms of pauses and paced bytes; "
            "%lld reply bytes: %.0f ms); ratio %.4f\n",
            k + 1, runs, static_cast<long long>(run.elapsedMs), floorMs, run.line.requests, run.line.requestMs,
            static_cast<long long>(run.line.replyBytes), run.line.replyBytes * ReplyMsPerByte, ratio);
        if (ratio > worstRatio) {
            worstRatio = ratio;
            worst = run;
        }
    }
    SetActiveProgress(nullptr);
    simulator.terminate();
    simulator.waitForFinished(5000);
    if (failed) return 1;

    const double floorMs = worst.line.FloorMs();
    const double buffersKiB = (sizeof(TReplyStore) + sizeof(TJoinedReply) + sizeof(TDownloadRecord)) / 1024.0;
    const double grewKiB = std::max(0L, worst.peakKiB - worst.rssBeforeKiB);
    std::printf(
        "peak memory %.1f MiB (ru_maxrss), %.1f MiB more than before the download; the download's own "
        "buffers (reply store, joined data, download record) are %.1f MiB\n",
        MiB(worst.peakKiB), MiB(grewKiB), MiB(buffersKiB));

    PrintRow(QStringLiteral("download, 2048 intervals"), QStringLiteral("%1 ms").arg(worst.elapsedMs),
             QStringLiteral("floor %1 ms, ratio %2").arg(floorMs, 0, 'f', 0).arg(worstRatio, 0, 'f', 3),
             QStringLiteral("ratio <= %1").arg(GoalRatio), worstRatio <= GoalRatio ? "ok" : "MISSED");
    PrintRow(QStringLiteral("download, peak memory"), QStringLiteral("%1 MiB").arg(MiB(worst.peakKiB), 0, 'f', 1),
             QStringLiteral("+%1 MiB; buffers %2 MiB").arg(MiB(grewKiB), 0, 'f', 1).arg(MiB(buffersKiB), 0, 'f', 1),
             QStringLiteral("growth <= buffers + 1 MiB"), grewKiB <= buffersKiB + 1024 ? "ok" : "MISSED");
    return worstRatio <= GoalRatio ? 0 : 1;
}
