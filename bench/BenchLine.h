// What the benchmarks against talvik-sim on a pseudo-terminal share: starting the
// simulator, reading the line trace back as exchanges, and the floor the line and the
// protocol set for an exchange.
#pragma once

#include <cstdint>
#include <vector>

#include <QProcess>
#include <QString>
#include <QStringList>

// Every reply byte is 11 bits (start, 8 data, mark parity, stop) at 115200 baud.
constexpr double ReplyMsPerByte = 11.0 * 1000.0 / 115200.0;

// talvik-sim: given as --sim PATH, or in the build folder; empty (and said on
// standard error) when it is not there.
QString SimulatorPath(const QStringList& arguments);
// The value of "--name N" among the arguments, within low..high; fallback without it.
int IntegerOption(const QStringList& arguments, const QString& name, int fallback, int low, int high);
// Starts the simulator with options on its pseudo-terminal; the device path, or empty.
QString StartSimulator(QProcess& simulator, const QString& program, const QStringList& options);

// One request of a line trace and the reply bytes read after it.
struct TTracedExchange {
    uint8_t code = 0;
    int frameBytes = 0;  // the request's frame
    int64_t replyBytes = 0;
};
// From "-- request 60, length 1" and the "RX ..." lines that follow it.
std::vector<TTracedExchange> ExchangesFromTrace(const QString& path);

// No program can be faster on the line: the 100 ms pause before each request, 5 ms
// before its frame and after each of its bytes (the last of them overlapping the
// device's own turnaround when that is longer), and each reply byte at the line rate.
double ExchangeFloorMs(const TTracedExchange& exchange, int deviceLatencyMs = 0);

void PrintRow(const QString& figure, const QString& value, const QString& reference, const QString& goal,
              const QString& verdict);
