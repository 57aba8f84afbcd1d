// A simulated instrument of family 1 (models 1 to 6, any firmware): it answers every
// request of the command set from its own state, keeps what is written to it, samples
// in simulated time and serves its spectrum and time distribution in its model's
// format.
//
// Behaviour that the protocol leaves to the instrument, as this one does it:
// - a command it does not know, a known command with the wrong number of bytes, or
//   a value it cannot take (a date that does not exist, a storage interval of 0) is
//   answered with status 5;
// - start (0x34 clear, 0x32 run), stop and a change of the storage interval are
//   refused with status 1 when they do not fit the state: 0x34 and 0x32 while it
//   samples, 0x32 before the data were cleared, 0x33 and 0x31 when not sampling /
//   while sampling respectively;
// - recent values 0x80..0x83 are refused with status 2 when it is not sampling;
// - stop is refused with status 5 while the post-exposure analysis runs;
// - a refused download is a status frame with the refusal and the end frame, so the
//   PC learns of it at once instead of waiting for an end that never comes;
// - a partial interval is not stored: stop and switch-off drop it; more than 2048
//   intervals are not stored either (sampling goes on, the memory is full);
// - switch-off (0x35) is acknowledged, then the instrument is silent until someone
//   presses its button again (after powerOnAfterMs; 0 means never).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>

#include "SimFrames.h"
#include "SimMeasurement.h"
#include "link/CorvexCommands.h"
#include "link/InstrumentModels.h"
#include "link/NimbrelGlobalDefinitions.h"

namespace sim {

// A reply as the device puts it on the line: its frames, and any time it takes
// beyond the usual turnaround.
struct Reply {
    std::vector<Frame> frames;  // empty: no answer at all
    int extraDelayMs = 0;
};

// Whatever sits behind the line: an instrument, or the wireless adapter.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    virtual Reply Handle(const std::vector<uint8_t>& request, int64_t nowMs) = 0;
    // A device that answers with bytes exactly as they go on the line (a recording,
    // damaged bytes and all) puts them in bytes and returns true; the line then sends
    // them without its faults, instead of Handle's frames.
    virtual bool RawReply(const std::vector<uint8_t>& /*request*/, std::vector<uint8_t>& /*bytes*/) { return false; }
};

constexpr int SilentStatus = -1;  // a refusal that is no answer at all

struct InstrumentFaults {
    std::map<uint8_t, int> refusals;            // command -> status to answer with, or SilentStatus
    bool postExposureAnalysis = false;          // stop is answered with status 5 while sampling
    int timeDistributionEntries = -1;           // serve this many entries whatever is stored; -1: as stored
    bool timeDistributionBeyond16Bits = false;  // more entries than a 16-bit length can hold
};

struct InstrumentConfig {
    uint8_t model = 3;
    uint8_t family = 1;  // reported by identify for models above 6 only
    uint8_t firmware = 12;
    uint16_t serial = 1234;
    uint64_t seed = 1;
    uint8_t storageInterval = 10;  // minutes
    bool filterMode = false;
    int storedIntervals = 24;  // intervals held at power-on
    bool sampling = true;      // sampling at power-on (the stored intervals belong to it)
    std::array<uint8_t, 4> calibration{20, 5, 10, 20};
    double acceleration = 1.0;                      // simulated instrument time per real time
    int64_t powerOnAfterMs = 10000;                 // line time after OFF until it answers again; 0: never
    std::shared_ptr<const TInstrumentData> served;  // a saved measurement, held instead of generated data
    InstrumentFaults faults;
};

// What the setup commands read and write.
struct InstrumentSettings {
    uint16_t userId = 17;
    uint8_t countryCode = 49;
    uint8_t regionCode = 7;
    uint8_t entryCode = 3;
    uint8_t modeFlags = ModeBeepOn;
    uint8_t storageInterval = 10;
    uint16_t alarmLevel = 1000;  // microsievert
    uint16_t breathingRate = 8100;
    float alphaDoseCoefficient = 4.7e-5f;
    uint8_t alphaCoefficientAux = 0;
    float betaDoseCoefficient = 1.5e-7f;
    uint8_t betaDetectionRate = 50;
};

// Values fixed at the factory, in the form the PC keeps them: ROI limits as channel
// numbers from 1 and the two further values as stored. The wire carries each of
// them one less.
struct InstrumentInitialisation {
    uint8_t spectrumOffset = 8;
    uint8_t initExtra1 = 12;
    uint8_t initExtra2 = 34;
    std::array<uint8_t, 10> roiLimits{};
    std::array<uint8_t, 4> calibration{};
    std::array<uint8_t, 2> modelExtra{0x12, 0x34};
};

// Spectrum channels and time distribution entry size of a model.
int ChannelCountOf(uint8_t model);
int EntrySizeOf(uint8_t model, uint8_t firmware);
// The smallest entry count whose time distribution no 16-bit length can express.
int EntriesBeyond16Bits(uint8_t model, uint8_t firmware);
// One time distribution entry in the model's layout.
std::vector<uint8_t> EncodeEntry(const TIntervalRecord& record, uint8_t model, uint8_t firmware);

class Instrument final : public RequestHandler {
public:
    Instrument(const InstrumentConfig& config, int64_t nowMs, const QDateTime& localNow);
    Reply Handle(const std::vector<uint8_t>& request, int64_t nowMs) override;

    uint8_t Model() const { return config_.model; }
    uint8_t Family() const { return config_.family; }
    uint8_t Firmware() const { return config_.firmware; }
    uint16_t Serial() const { return config_.serial; }
    bool Sampling() const { return sampling_; }
    bool SwitchedOff(int64_t nowMs) const;
    const InstrumentSettings& Settings() const { return settings_; }
    const InstrumentInitialisation& Initialisation() const { return init_; }
    InstrumentFaults& Faults() { return config_.faults; }
    // The instrument's own clock at a line time.
    QDateTime ClockAt(int64_t nowMs) const;
    // The stored intervals as of nowMs (intervals completed meanwhile are stored first).
    const std::vector<TIntervalRecord>& Intervals(int64_t nowMs);
    QDateTime StartTime() const { return start_; }
    // The data of the two downloads exactly as they go out (D without the framing).
    std::vector<uint8_t> SpectrumData(int64_t nowMs);
    std::vector<uint8_t> TimeDistributionData(int64_t nowMs);

private:
    InstrumentConfig config_;
    InstrumentSettings settings_;
    InstrumentInitialisation init_;
    QDateTime clockBase_;
    int64_t clockAnchorMs_;
    int64_t offUntilMs_ = -1;  // -1: on; else silent until then (INT64_MAX: for good)

    std::vector<TIntervalRecord> intervals_;
    QDateTime start_;
    bool sampling_ = false;
    bool cleared_ = false;
    int64_t samplingStartMs_ = 0;
    int measurements_ = 0;
    std::unique_ptr<MeasurementGenerator> generator_;
    TIntervalRecord pending_{};                           // the interval being sampled
    std::optional<std::vector<int32_t>> servedSpectrum_;  // from a data file until cleared

    void LoadServed(const TInstrumentData& data, const QDateTime& localNow);
    void Generate(int64_t nowMs);
    void StartSampling(int64_t nowMs);
    void Advance(int64_t nowMs);
    double SampledMinutes(int64_t nowMs) const;
    GeneratorSettings CurrentGeneratorSettings() const;

    Reply Dispatch(const std::vector<uint8_t>& request, int64_t nowMs);
    Reply Identify() const;
    Reply Info(uint8_t code) const;
    Reply ReadSetup(uint8_t code) const;
    Reply WriteSetup(const std::vector<uint8_t>& request);
    Reply WriteUserSetup(const std::vector<uint8_t>& request);
    Reply WriteCoefficients(const std::vector<uint8_t>& request);
    Reply SetClock(const std::vector<uint8_t>& request, int64_t nowMs);
    Reply Control(uint8_t code, int64_t nowMs);
    // The running values the recent-value requests report.
    struct Running {
        double elapsedMinutes, intervalMinutes;
        double alphaRate, betaRate;              // counts per minute
        double alphaDoseMinute, betaDoseMinute;  // microsievert
    };
    Running RunningValues(int64_t nowMs) const;
    Reply Recent(uint8_t code, int64_t nowMs);
    Reply Download(uint8_t code, int64_t nowMs);
    const TModelRules& Rules() const { return ModelRules(config_.model, config_.firmware); }
    bool HasCoefficients() const { return Rules().DoseCoefficients; }
};

}  // namespace sim
