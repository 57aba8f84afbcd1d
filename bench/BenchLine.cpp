/*
 * Launches and finds the simulator, reads integer options, turns a line trace into exchanges and
 * prices each one at its line floor. ExchangesFromTrace produces the records that ExchangeFloorMs
 * prices. StartSimulator blocks until the simulator names its device or 10 s pass. PrintRow writes
 * one tab-separated ROW line to standard output.
 */
#include "BenchLine.h"

#include <algorithm>
#include <cstdio>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "link/CorvexCommunication.h"

QString SimulatorPath(const QStringList& arguments) {
    const int at = arguments.indexOf(QStringLiteral("--sim"));
    QString path;
    // A trailing "--sim" with no value counts as absent, so the build folder is used.
    if (at >= 0 && at + 1 < arguments.size()) {
        path = arguments[at + 1];
    } else {
        QString dir = qEnvironmentVariable("TALVIK_BINARY_DIR");
        // An empty environment variable counts as unset.
        if (dir.isEmpty()) dir = QStringLiteral(TALVIK_BINARY_DIR_DEFAULT);
        path = dir + QStringLiteral("/talvik-sim");
    }
    if (QFileInfo(path).isExecutable()) return path;
    std::fprintf(stderr, "talvik-sim not found at %s (give --sim PATH)\n", qPrintable(path));
    return {};
}

int IntegerOption(const QStringList& arguments, const QString& name, int fallback, int low, int high) {
    const int at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size()) return fallback;
    // A value that is not a number reads as 0 and is then clamped; for example "--runs 50" with
    // range 1..10 gives 10.
    return std::clamp(arguments[at + 1].toInt(), low, high);
}

QString StartSimulator(QProcess& simulator, const QString& program, const QStringList& options) {
    simulator.start(program, options);
    if (!simulator.waitForStarted(5000)) return {};
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 10000) {
        // Buffered lines are read without waiting; otherwise each wait lasts at most 200 ms, so
        // the 10 s deadline is rechecked often.
        if (!simulator.canReadLine() && !simulator.waitForReadyRead(200)) continue;
        while (simulator.canReadLine()) {
            const QString line = QString::fromLocal8Bit(simulator.readLine()).trimmed();
            // mid(8) drops the 8-character "Device: " prefix.
            if (line.startsWith(QLatin1String("Device: "))) return line.mid(8);
        }
    }
    return {};
}

std::vector<TTracedExchange> ExchangesFromTrace(const QString& path) {
    std::vector<TTracedExchange> exchanges;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return exchanges;
    static const QRegularExpression request(QStringLiteral(" -- request ([0-9A-F]{2}), length (\\d+)$"));
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        const QRegularExpressionMatch m = request.match(line);
        if (m.hasMatch()) {
            exchanges.push_back(
                {static_cast<uint8_t>(m.captured(1).toUInt(nullptr, 16)), m.captured(2).toInt() + 6, 0});
            continue;
        }
        const int rx = line.indexOf(QLatin1String(" RX"));
        // RX lines that come before the first request are ignored.
        if (rx < 0 || exchanges.empty()) continue;
        // The text between " RX" and the first '(' is split on spaces, and each token counts as
        // one byte: three hex tokens add 3.
        const QString bytes = line.mid(rx + 3).section(QLatin1Char('('), 0, 0);
        exchanges.back().replyBytes += bytes.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    }
    return exchanges;
}

double ExchangeFloorMs(const TTracedExchange& exchange, int deviceLatencyMs) {
    // With a 5 ms pacing delay, a 7-byte frame, latency 0 and 100 reply bytes, this is 100 + 35 +
    // 5 + 100 × 0.0955 ≈ 149.5 ms. A latency below the pacing delay changes nothing.
    return 100.0 + PacingDelayMs * exchange.frameBytes + std::max<int>(PacingDelayMs, deviceLatencyMs) +
           double(exchange.replyBytes) * ReplyMsPerByte;
}

void PrintRow(const QString& figure, const QString& value, const QString& reference, const QString& goal,
              const QString& verdict) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(value), qPrintable(reference),
                qPrintable(goal), qPrintable(verdict));
}
