// A full download of 2048 intervals from the simulator program through a real
// pseudo-terminal, the Qt serial port and the system clock, with the reply paced at
// the real line rate. Reports how long it took beside the least the line and the
// protocol's own waits allow.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <iostream>
#include <memory>

#include "link/CorvexAccess.h"
#include "link/LineTrace.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "support/Seams.h"

namespace {

QString SimulatorProgram() {
    QString dir = qEnvironmentVariable("TALVIK_BINARY_DIR");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    return dir + QStringLiteral("/talvik-sim");
}

// The least time the exchange needs: per request the 100 ms pause and the paced bytes
// (the delay before the frame and after each of its bytes), and every reply byte at
// 115200 baud with 11 bits a character.
struct LineBudget {
    int requests = 0;
    int64_t pacedMs = 0;
    int64_t replyBytes = 0;
    double LeastMs() const { return double(pacedMs) + double(replyBytes) * 11.0 * 1000.0 / 115200.0; }
};

LineBudget BudgetFromTrace(const QString& path) {
    LineBudget budget;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return budget;
    static const QRegularExpression request(QStringLiteral(" -- request [0-9A-F]{2}, length (\\d+)"));
    for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
        const QRegularExpressionMatch m = request.match(line);
        if (m.hasMatch()) {
            ++budget.requests;
            budget.pacedMs += 100 + 5 * (m.captured(1).toInt() + 6 + 1);
        } else if (line.contains(QLatin1String(" RX"))) {
            const QString bytes = line.section(QLatin1String(" RX"), 1).section(QLatin1Char('('), 0, 0);
            budget.replyBytes += bytes.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        }
    }
    return budget;
}

TEST(PseudoTerminalDownload, FullTalvikMemoryFromTheSimulatorProgram) {
    const QString program = SimulatorProgram();
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "talvik-sim not built at " << program.toStdString();
    QProcess simulator;
    simulator.start(program, {"--model", "3", "--firmware", "12", "--intervals", "2048", "--interval-minutes", "10",
                              "--stopped", "--pace"});
    ASSERT_TRUE(simulator.waitForStarted(5000));
    QString device;
    QElapsedTimer waiting;
    waiting.start();
    while (device.isEmpty() && waiting.elapsed() < 10000) {
        if (!simulator.canReadLine()) simulator.waitForReadyRead(200);
        while (simulator.canReadLine()) {
            const QString line = QString::fromLocal8Bit(simulator.readLine()).trimmed();
            if (line.startsWith(QLatin1String("Device: "))) device = line.mid(8);
        }
    }
    ASSERT_FALSE(device.isEmpty()) << "the simulator printed no device";

    SetActiveClock(nullptr);
    SetActivePortProvider(nullptr);
    TComPort connection;
    connection.Handle = Ports().Open(device);
    ASSERT_NE(connection.Handle, NoPort) << device.toStdString();
    const QString trace = ScratchDir(QStringLiteral("pty_download")) + QStringLiteral("/line.txt");
    ASSERT_TRUE(SetLineTraceFile(trace));

    auto download = std::make_unique<TDownloadRecord>();
    QElapsedTimer took;
    took.start();
    const uint8_t result = DownloadData(connection, *download);
    const qint64 elapsedMs = took.elapsed();
    SetLineTraceFile(QString());
    Ports().Close(connection.Handle);
    simulator.terminate();
    simulator.waitForFinished(5000);

    ASSERT_EQ(result, 0);
    EXPECT_EQ(download->IntervalCount, 2048);
    EXPECT_EQ(download->DownloadComplete, 1);
    EXPECT_EQ(download->ChannelCount, 60);

    const LineBudget budget = BudgetFromTrace(trace);
    EXPECT_EQ(budget.requests, 11);  // identity and settings once each, spectrum, time distribution
    EXPECT_GE(double(elapsedMs), budget.LeastMs() * 0.98);
    std::cout << "download of 2048 intervals: " << elapsedMs << " ms; least the line allows: " << budget.LeastMs()
              << " ms (" << budget.requests << " requests, " << budget.pacedMs << " ms of pauses and paced bytes, "
              << budget.replyBytes << " reply bytes)" << std::endl;
    RecordProperty("elapsed_ms", int(elapsedMs));
    RecordProperty("least_ms", int(budget.LeastMs()));
}

}  // namespace
