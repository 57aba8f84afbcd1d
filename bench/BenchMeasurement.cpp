/*
 * Builds the simulated instrument in-process from fixed arguments and downloads from it over an
 * in-memory port. The port runs on a virtual clock. That clock and the port provider are installed
 * globally only for the download, then cleared.
 */
#include "BenchMeasurement.h"

#include <memory>

#include <QDir>
#include <QTemporaryDir>

#include "link/CorvexAccess.h"
#include "ops/Presentation.h"
#include "platform/Clock.h"
#include "platform/MemorySerialPort.h"
#include "platform/SerialPort.h"
#include "simulator/SimBench.h"

QStringList FullMeasurementArguments() {
    return {QStringLiteral("--model"),
            QStringLiteral("3"),
            QStringLiteral("--firmware"),
            QStringLiteral("12"),
            QStringLiteral("--intervals"),
            QStringLiteral("2048"),
            QStringLiteral("--interval-minutes"),
            QStringLiteral("10"),
            QStringLiteral("--stopped")};
}

uint8_t DownloadFullMeasurement(TInstrumentData& data) {
    sim::SimOptions options;
    QString error;
    // Failures to set up the bench return 0xFF; the download itself never runs.
    if (!sim::ParseOptions(FullMeasurementArguments(), options, error)) return 0xFF;
    VirtualClock clock(QDateTime::currentDateTime());
    sim::Bench bench;
    if (!sim::BuildBench(options, clock.NowMs(), clock.LocalDateTime(), bench, error)) return 0xFF;

    MemoryPortProvider provider(clock);
    provider.AddPort(QStringLiteral("SIM"), bench.line.get());
    // These must be installed before Ports().Open, so that "SIM" resolves to the port added above.
    SetActiveClock(&clock);
    SetActivePortProvider(&provider);
    TComPort connection{};
    connection.ReadTimeout = 5000;
    connection.Handle = Ports().Open(QStringLiteral("SIM"));
    auto download = std::make_unique<TDownloadRecord>();
    const uint8_t result = DownloadData(connection, *download);
    Ports().Close(connection.Handle);
    // Cleared before return because the provider and clock are locals about to be destroyed.
    SetActivePortProvider(nullptr);
    SetActiveClock(nullptr);
    // On failure, data is left untouched.
    if (result == 0) CopyDownloadToRecord(*download, data);
    return result;
}

TDoseCoefficients FullMeasurementCoefficients(const TInstrumentData& data, uint8_t unitSystem) {
    return CoefficientsAsShown(data, unitSystem);
}

QString BenchScratchDir() {
    // Static, so it is created once: every call returns the same folder, which is removed at
    // program exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/talvik-bench-XXXXXX"));
    return dir.path();
}
