// The measurement a simulated instrument holds: counts generated from a seed, or a
// saved data file served back. Generation is deterministic, so a seed reproduces a
// measurement interval for interval however often and whenever it is read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "link/NimbrelGlobalDefinitions.h"

namespace sim {

// A small deterministic generator (splitmix64): the same seed gives the same counts
// on every platform and library, which the standard distributions do not promise.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    double Uniform();  // [0, 1)
    double Gauss();
    int32_t Poisson(double mean);

private:
    uint64_t state_;
};

struct GeneratorSettings {
    uint64_t seed = 1;
    uint8_t model = 3;
    uint8_t firmware = 12;
    bool filterMode = false;
    uint8_t storageInterval = 10;  // minutes
    std::array<uint8_t, 4> calibration{20, 5, 10, 20};
};

// Produces one storage interval after the other, the way the instrument stores them.
//
// ROI2 and ROI4 carry the natural radon and thoron progeny, whose tail in ROI1 and
// beta share the evaluation subtracts again (CAL2..CAL4). On top of it come episodes
// of artificial alpha and beta activity that start only after some quiet intervals,
// so every measurement has intervals below the detection limit and measured ones.
// With the pump the long-lived activity piles up on the filter, so its counts grow
// from interval to interval; a filter analysis counts one filter, so every count
// is the sum since the start.
class MeasurementGenerator {
public:
    explicit MeasurementGenerator(const GeneratorSettings& settings);
    TIntervalRecord Next();
    int Produced() const { return index_; }

private:
    GeneratorSettings settings_;
    Random random_;
    double alphaPeak_;  // artificial alpha counts per minute at an episode's peak
    double betaPeak_;
    int alphaQuiet_;  // intervals before the first alpha episode
    int betaQuiet_;
    int period_;            // intervals of one episode
    double alphaLoad_ = 0;  // activity on the filter, counts per interval
    double betaLoad_ = 0;
    std::array<int64_t, 6> totals_{};  // filter analysis: ROI1..5 and beta since the start
    int index_ = 0;

    uint8_t IntervalByte();
    double Episode(int quiet) const;
};

// Spreads ROI counts over the channels of their regions as alpha peaks (a sharp edge
// at the high end and a tail towards low energies), with a little continuum below.
// roiLimits are channel numbers from 1 (ROI1-L, ROI1-H, ...); channels beyond
// channelCount are left alone. Counts are clamped to maxCount per channel.
void SpreadSpectrum(const std::array<int64_t, 5>& roiCounts, const uint8_t roiLimits[10], int channelCount,
                    int64_t maxCount, int32_t spectrum[]);

// Reads a data file: exactly one 66096-byte record with DataValid 1, a model 1..6,
// at most 2048 intervals and the channel count of its model. Returns false with a
// reason in error otherwise.
bool LoadMeasurementFile(const QString& path, TInstrumentData& data, QString& error);

}  // namespace sim
