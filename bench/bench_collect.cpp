// `talvik --collect` at the end of a shift: N instruments of 2048 intervals behind the
// wireless adapter, run by the program's own collection with the command line's
// progress, on the real Qt serial port and the system clock through a pseudo-terminal
// to talvik-sim, which delivers every reply byte at the line rate.
//
// The floor is computed from exactly the requests the protocol prescribes for this
// work: the adapter's own (identify, the listing up to its end), and per instrument
// its address, identify, download (identity, settings, spectrum, time distribution)
// and close; each with its pause, its paced bytes, the device's turnaround (and the
// radio hop of a relayed request), and its reply bytes at the line rate. A request
// the program sends beyond those is named, and its time counts against the ratio.
//
//   bench_collect [--sim PATH] [--instruments N]
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include "BenchLine.h"
#include "BenchMeasurement.h"
#include "core/BatchProgress.h"
#include "link/CorvexCommands.h"
#include "link/InstrumentModels.h"
#include "link/LineTrace.h"
#include "ops/Collection.h"
#include "simulator/SimAdapter.h"
#include "simulator/SimLine.h"
#include "wireless/ZigBeeAccess.h"

namespace {

constexpr double GoalRatio = 1.03;

// The command line's answerer: progress to a stream nobody reads, as a pipe would take it.
class BenchUser final : public TUserInterface {
public:
    explicit BenchUser(TBatchProgress& progress) : progress_(progress) {}
    void Tell(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool Confirm(const QString&, const QString&) override { return true; }
    int ChooseInstrument(const QStringList&) override { return 0; }
    TTransferWatch* Transfer() override { return &progress_; }

private:
    TBatchProgress& progress_;
};

struct TPrescribed {
    uint8_t code;
    int latencyMs;  // the device's: the adapter's turnaround, and the radio hop when relayed
};

// The requests the protocol prescribes for collecting instruments of this model.
std::vector<TPrescribed> PrescribedRequests(int instruments, uint8_t model, uint8_t firmware) {
    const int own = sim::TurnaroundMs;
    const int relayed = sim::TurnaroundMs + sim::AdapterConfig{}.relayLatencyMs;
    std::vector<TPrescribed> requests{{CmdIdentify, own}, {ZigBeeListFirst, own}};
    for (int k = 0; k < instruments; ++k) requests.push_back({ZigBeeListNext, own});  // the last ends the list
    const TModelRules& rules = ModelRules(model, firmware);
    for (int k = 0; k < instruments; ++k) {
        requests.push_back({ZigBeeConnect, own});
        requests.push_back({CmdIdentify, relayed});
        for (uint8_t code : {CmdIdentify, CmdReadRoiLimits, CmdReadMoreRoiLimits, CmdReadCalibration})
            requests.push_back({code, relayed});
        if (rules.ModelExtra) requests.push_back({CmdReadModelExtra, relayed});
        for (uint8_t code : {CmdReadUserSetup, CmdReadLabels, CmdReadMode}) requests.push_back({code, relayed});
        if (rules.DoseCoefficients)
            for (uint8_t code : {CmdReadAlphaCoefficient, CmdReadBetaCoefficient}) requests.push_back({code, relayed});
        requests.push_back({CmdReadSpectrum, relayed});
        requests.push_back({CmdReadTimeDistribution, relayed});
        requests.push_back({ZigBeeConnect, own});  // the close
    }
    return requests;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString program = SimulatorPath(arguments);
    if (program.isEmpty()) return 2;
    const int instruments = IntegerOption(arguments, QStringLiteral("--instruments"), 3, 1, 10);
    QProcess simulator;
    const QString device =
        StartSimulator(simulator, program,
                       FullMeasurementArguments()
                           << QStringLiteral("--pace") << QStringLiteral("--adapter") << QString::number(instruments));
    if (device.isEmpty()) {
        std::fprintf(stderr, "the simulator printed no device\n");
        return 2;
    }
    const QString root = BenchScratchDir() + QStringLiteral("/collect");
    QDir().mkpath(root);
    const QString tracePath = BenchScratchDir() + QStringLiteral("/collect-trace.txt");
    QFile::remove(tracePath);

    QString unread;
    QTextStream err(&unread);
    TBatchProgress progress(err, true, false);
    BenchUser user(progress);
    TCollectOptions options;
    options.DataRoot = root;
    SetLineTraceFile(tracePath);
    QElapsedTimer took;
    took.start();
    const TCollection collection = CollectInstruments(user, device, device, options);
    const qint64 elapsedMs = took.elapsed();
    SetLineTraceFile(QString());
    simulator.terminate();
    simulator.waitForFinished(5000);

    int saved = 0;
    for (const TCollected& instrument : collection.Instruments) saved += !instrument.SavedFile.isEmpty();
    if (collection.Code != 0 || saved != instruments) {
        std::fprintf(stderr, "collection failed: code %d, %d of %d saved\n", collection.Code, saved, instruments);
        return 1;
    }

    // The trace against the prescribed requests, in order; what is not prescribed is extra.
    const std::vector<TTracedExchange> traced = ExchangesFromTrace(tracePath);
    const std::vector<TPrescribed> prescribed = PrescribedRequests(instruments, 3, 12);
    double floorMs = 0;
    size_t next = 0;
    QStringList extra;
    for (const TTracedExchange& exchange : traced) {
        if (next < prescribed.size() && exchange.code == prescribed[next].code) {
            floorMs += ExchangeFloorMs(exchange, prescribed[next].latencyMs);
            ++next;
        } else {
            extra << QStringLiteral("%1").arg(exchange.code, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    if (next != prescribed.size()) {
        std::fprintf(stderr, "the trace holds %zu of the %zu prescribed requests\n", next, prescribed.size());
        return 1;
    }
    const double ratio = elapsedMs / floorMs;
    std::printf(
        "collect of %d instruments: %lld ms; floor %.0f ms (%zu prescribed requests); %lld requests not "
        "prescribed%s%s; ratio %.4f\n",
        instruments, static_cast<long long>(elapsedMs), floorMs, prescribed.size(),
        static_cast<long long>(extra.size()), extra.isEmpty() ? "" : ": ", qPrintable(extra.join(' ')), ratio);
    PrintRow(QStringLiteral("collect, %1 x 2048 intervals").arg(instruments), QStringLiteral("%1 ms").arg(elapsedMs),
             QStringLiteral("floor %1 ms, ratio %2; %3 extra requests")
                 .arg(floorMs, 0, 'f', 0)
                 .arg(ratio, 0, 'f', 3)
                 .arg(extra.size()),
             QStringLiteral("ratio <= %1").arg(GoalRatio), ratio <= GoalRatio && extra.isEmpty() ? "ok" : "MISSED");
    return ratio <= GoalRatio && extra.isEmpty() ? 0 : 1;
}
