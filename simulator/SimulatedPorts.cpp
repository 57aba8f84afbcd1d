/*
 * Registers the demo's simulated ports alongside the system's own. CompositePortProvider routes
 * each name either to the system provider or to an in-memory provider on a shared clock. On its
 * first call, InstallSimulatedPorts builds one Bench for each chosen name and hands that bench's
 * line device to the memory provider. It keeps every bench alive and then makes the composite the
 * active provider.
 */
#include "SimulatedPorts.h"

#include <memory>
#include <vector>

#include "SimBench.h"
#include "platform/MemorySerialPort.h"
#include "platform/QtSerialPort.h"

namespace {

using namespace sim;

// The system's ports first, then the simulated ones; a simulated name opens the
// in-memory line, which (like a real port) only one opener can hold.
class CompositePortProvider final : public PortProvider {
public:
    explicit CompositePortProvider(Clock& clock) : memory_(clock) {}

    MemoryPortProvider& Memory() { return memory_; }
    void Add(const QString& name) { names_.append(name); }

    // Simulated names are matched first, so one shadows a system port that has the same name.
    std::unique_ptr<SerialPort> Open(const QString& name) override {
        return names_.contains(name) ? memory_.Open(name) : system_.Open(name);
    }
    QStringList Candidates() override { return system_.Candidates() + names_; }
    QString DisplayName(const QString& name) override {
        return names_.contains(name) ? name : system_.DisplayName(name);
    }
    QString OpenFailure(const QString& name) override {
        return names_.contains(name) ? memory_.OpenFailure(name) : system_.OpenFailure(name);
    }

private:
    SystemPortProvider system_;
    MemoryPortProvider memory_;
    QStringList names_;
};

// Fields not set here keep their SimOptions defaults.
SimOptions TalvikSampling() {
    SimOptions o;
    o.instrument.serial = 1234;
    o.instrument.storageInterval = 1;
    o.instrument.storedIntervals = 30;
    o.instrument.seed = 11;
    return o;
}

SimOptions TalvikFirmware9() {
    SimOptions o;
    o.instrument.firmware = 9;
    o.instrument.serial = 987;
    o.instrument.storageInterval = 10;
    o.instrument.storedIntervals = 72;
    o.instrument.sampling = false;
    o.instrument.seed = 23;
    return o;
}

// Three instruments of the kind one meets in a network: two Talviks and an older
// model, each with its own data.
void AddNetwork(Bench& bench, int64_t nowMs, const QDateTime& localNow) {
    struct Member {
        uint8_t model, firmware;
        uint16_t serial;
        bool sampling;
    };
    const Member members[] = {{3, 12, 2001, true}, {3, 10, 2002, false}, {1, 7, 3105, false}};
    bench.adapter = std::make_unique<Adapter>(AdapterConfig{});
    int k = 0;
    for (const Member& m : members) {
        InstrumentConfig config = ProgramInstrument();
        config.model = m.model;
        config.firmware = m.firmware;
        config.serial = m.serial;
        config.sampling = m.sampling;
        // The three members get stored intervals of 20, 30 and 40 and seeds 40, 41 and 42, each at
        // its own network address. Their other settings come from ProgramInstrument.
        config.storedIntervals = 20 + 10 * k;
        config.seed = 40 + k;
        bench.instruments.push_back(std::make_unique<Instrument>(config, nowMs, localNow));
        bench.adapter->AddInstrument(NetworkAddressOf(k++), *bench.instruments.back());
    }
    bench.line = std::make_unique<LineDevice>(*bench.adapter);
}

// clock is declared before provider, so it already exists when provider is constructed from it.
struct Installed {
    SystemClock clock;
    CompositePortProvider provider{clock};
    std::vector<std::unique_ptr<Bench>> benches;
};

}  // namespace

QStringList SimulatedPortNames() {
    return {QStringLiteral("SIM-Talvik"), QStringLiteral("SIM-Talvik-FW9"), QStringLiteral("SIM-ZigBee")};
}

void InstallSimulatedPorts(const QStringList& names) {
    // Deliberately never freed: ports opened from it may be closed as late as the
    // last static destructor.
    static Installed* installed = nullptr;
    // Only the first call builds anything. Later calls ignore names and only reactivate the same
    // provider.
    if (!installed) {
        installed = new Installed;
        // All benches start from one clock reading.
        const int64_t now = installed->clock.NowMs();
        const QDateTime local = installed->clock.LocalDateTime();
        for (const QString& name : SimulatedPortNames()) {
            if (!names.isEmpty() && !names.contains(name)) continue;
            auto bench = std::make_unique<Bench>();
            QString error;
            if (name == QLatin1String("SIM-ZigBee"))
                AddNetwork(*bench, now, local);
            else
                BuildBench(name == QLatin1String("SIM-Talvik") ? TalvikSampling() : TalvikFirmware9(), now, local,
                           *bench, error);
            // The memory port gets a raw pointer to the line device. The bench is then moved into
            // benches, and a moved unique_ptr keeps that device at the same address for the whole
            // run.
            installed->provider.Memory().AddPort(name, bench->line.get());
            installed->provider.Add(name);
            installed->benches.push_back(std::move(bench));
        }
    }
    SetActivePortProvider(&installed->provider);
}
