/*
 * Generates the counts a simulated instrument stores, spreads region counts into a spectrum and
 * reads saved data files. Random is a splitmix64 step with uniform, Gaussian and Poisson draws
 * built on it, and MeasurementGenerator owns one seeded from the settings. The constructor draws
 * the per-measurement peaks, quiet lengths and period. Each Next call then draws one interval in a
 * fixed order, so adding, removing or reordering a draw changes every measurement a seed produces.
 */
#include "SimMeasurement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QCoreApplication>
#include <QFile>

#include "link/InstrumentModels.h"

namespace sim {

uint64_t Random::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Random::Gauss() {
    const double u1 = 1.0 - Uniform();  // (0, 1], so the logarithm is finite
    const double u2 = Uniform();
    // Box–Muller: only the cosine value of the pair is returned, so each call spends two uniform
    // draws.
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

int32_t Random::Poisson(double mean) {
    if (mean <= 0) return 0;
    // Below 30, k counts the uniform factors multiplied in before the product falls to e^-mean or
    // below. For mean 2 the limit is about 0.135, and draws of 0.9, 0.5 and 0.2 give products 0.9,
    // 0.45 and 0.09, so k = 2.
    if (mean < 30) {
        const double limit = std::exp(-mean);
        int32_t k = 0;
        double p = Uniform();
        while (p > limit) {
            ++k;
            p *= Uniform();
        }
        return k;
    }
    // From 30 up, a rounded normal approximation costs two draws whatever the mean. The clamp
    // keeps the result at 0 or above and within int32_t.
    const double value = std::round(mean + std::sqrt(mean) * Gauss());
    return static_cast<int32_t>(std::clamp(value, 0.0, 2.0e9));
}

namespace {
// Natural background per minute of sampling, in counts.
constexpr double RadonRoi2PerMinute = 12.0;
constexpr double Roi3PerMinute = 3.0;
constexpr double ThoronRoi4PerMinute = 6.0;
constexpr double Roi5PerMinute = 2.0;
}  // namespace

MeasurementGenerator::MeasurementGenerator(const GeneratorSettings& settings)
    : settings_(settings), random_(settings.seed * 7919 + 17) {
    // Ranges drawn here, in this order: alpha peak in [1, 6), beta peak in [2, 10), alpha quiet 3
    // to 8 intervals, beta quiet 2 to 6 intervals after it, and period 6 to 17 intervals.
    alphaPeak_ = 1.0 + 5.0 * random_.Uniform();
    betaPeak_ = 2.0 + 8.0 * random_.Uniform();
    alphaQuiet_ = 3 + static_cast<int>(random_.Uniform() * 6);
    betaQuiet_ = alphaQuiet_ + 2 + static_cast<int>(random_.Uniform() * 5);
    period_ = 6 + static_cast<int>(random_.Uniform() * 12);
}

double MeasurementGenerator::Episode(int quiet) const {
    // Example: quiet 5 and period 10 give 0 up to interval 4 and 1 at interval 10. The value is
    // about 0 at 15, stays 0 through 24 while the sine is negative, and a new episode begins at
    // 25.
    if (index_ < quiet) return 0.0;
    // Half a sine of activity, then as long again without any.
    const double phase = M_PI * static_cast<double>(index_ - quiet) / period_;
    return std::max(0.0, std::sin(phase));
}

uint8_t MeasurementGenerator::IntervalByte() {
    const uint8_t q = settings_.storageInterval;
    // In filter mode the short-circuit spends no draw and there is never a pause. Otherwise about
    // one interval in 16 pauses.
    const bool pause = !settings_.filterMode && random_.Uniform() < 1.0 / 16;
    if (IntervalHoldsPumpStopShare(settings_.firmware)) {
        // The share of the interval, in percent, during which the pump stood still.
        return pause ? static_cast<uint8_t>(5 + random_.Uniform() * 45) : 0;
    }
    // The minutes sampled in the interval.
    if (!pause || q == 0) return q;
    // A pause loses 1 to max(1, q/2) minutes: q = 10 gives 9 down to 5, and q = 1 gives 0.
    return static_cast<uint8_t>(q - 1 - static_cast<int>(random_.Uniform() * std::max(1, q / 2)));
}

TIntervalRecord MeasurementGenerator::Next() {
    TIntervalRecord record{};
    const double q = settings_.storageInterval;
    // calibration[1] = 5 gives c ≈ 0.0526. From 100 on, c is 0, so the divisor is never zero or
    // negative.
    const double c =
        settings_.calibration[1] >= 100 ? 0.0 : settings_.calibration[1] / (100.0 - settings_.calibration[1]);
    const double c3 = settings_.calibration[2] / 100.0;
    const double c4 = settings_.calibration[3] / 100.0;
    // Radon progeny follow the day: more in the early morning than in the afternoon.
    const double day = 1.0 + 0.4 * std::sin(2.0 * M_PI * (index_ * q) / 1440.0);
    const double roi2 = RadonRoi2PerMinute * q * day;
    const double roi4 = ThoronRoi4PerMinute * q * day;

    // Drawn before the counts, so whether a pause is drawn shifts every later draw.
    record.Minutes = IntervalByte();
    double alpha = alphaPeak_ * q * Episode(alphaQuiet_);
    double beta = betaPeak_ * q * Episode(betaQuiet_);
    if (settings_.filterMode) {
        // One filter, counted on: every count is the sum since the start.
        const double means[6] = {c * roi2 + alpha,  roi2,
                                 Roi3PerMinute * q, roi4,
                                 Roi5PerMinute * q, (c4 + c3) * roi4 + c3 * c * roi2 + beta};
        // Totals are kept in 64 bits and clamped to INT32_MAX when stored, so a long run saturates
        // instead of wrapping.
        for (int k = 0; k < 6; ++k) totals_[k] += random_.Poisson(means[k]);
        for (int k = 0; k < 5; ++k)
            record.RoiCounts[k] = static_cast<int32_t>(std::min<int64_t>(totals_[k], INT32_MAX));
        record.BetaCounts = static_cast<int32_t>(std::min<int64_t>(totals_[5], INT32_MAX));
    } else {
        // The loads only ever grow, so counts stay raised after an episode has ended.
        alphaLoad_ += alpha;
        betaLoad_ += beta;
        record.RoiCounts[1] = random_.Poisson(roi2);
        record.RoiCounts[0] = random_.Poisson(c * roi2 + alphaLoad_);
        record.RoiCounts[2] = random_.Poisson(Roi3PerMinute * q);
        record.RoiCounts[3] = random_.Poisson(roi4);
        record.RoiCounts[4] = random_.Poisson(Roi5PerMinute * q);
        record.BetaCounts = random_.Poisson((c4 + c3) * roi4 + c3 * c * roi2 + betaLoad_);
    }
    const TModelRules& rules = ModelRules(settings_.model, settings_.firmware);
    // Zeroed after the draw rather than skipped, so every model consumes the same stream.
    if (!rules.BetaCounts) record.BetaCounts = 0;
    // Some models store a further word with each interval.
    if (rules.ExtraWord) record.ExtraWord = static_cast<uint16_t>(0x0200 + (index_ % 97) * 3);
    ++index_;
    return record;
}

void SpreadSpectrum(const std::array<int64_t, 5>& roiCounts, const uint8_t roiLimits[10], int channelCount,
                    int64_t maxCount, int32_t spectrum[]) {
    std::vector<int64_t> channels(static_cast<size_t>(std::max(channelCount, 0)), 0);
    int64_t all = 0;
    for (int r = 0; r < 5; ++r) {
        // Limits are clamped into 1..channelCount. A region left empty, or one without counts, is
        // skipped, but its counts still feed the continuum total.
        const int low = std::max<int>(roiLimits[2 * r], 1);
        const int high = std::min<int>(roiLimits[2 * r + 1], channelCount);
        const int64_t counts = std::max<int64_t>(roiCounts[r], 0);
        all += counts;
        if (high < low || counts == 0) continue;
        // Weights rise towards the high edge: 1, 2, 4, ... capped, the tail on the left.
        std::vector<int64_t> weight;
        int64_t weightSum = 0;
        for (int ch = low; ch <= high; ++ch) {
            const int64_t w = int64_t{1} << std::min(ch - low, 6);
            weight.push_back(w);
            weightSum += w;
        }
        int64_t given = 0;
        for (int ch = low; ch <= high; ++ch) {
            // Example: 10 counts weighted 1, 2 and 4 give shares of 1, 2 and 5 by integer
            // division. The remaining 2 go to the top channel, so the region still holds exactly
            // 10.
            const int64_t share = counts * weight[ch - low] / weightSum;
            channels[ch - 1] += share;
            given += share;
        }
        channels[high - 1] += counts - given;
    }
    // A thin continuum below the first region, from degraded alphas.
    const int firstLow = std::clamp<int>(roiLimits[0], 1, channelCount + 1);
    for (int ch = 1; ch < firstLow; ++ch) channels[ch - 1] += all / 200 / ch;
    for (int ch = 0; ch < channelCount; ++ch) spectrum[ch] = static_cast<int32_t>(std::min(channels[ch], maxCount));
}

bool LoadMeasurementFile(const QString& path, TInstrumentData& data, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("Simulator", "cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.size() == static_cast<qint64>(InstrumentDataSize) ? file.readAll() : QByteArray();
    if (bytes.size() != static_cast<qsizetype>(InstrumentDataSize)) {
        error = QCoreApplication::translate("Simulator", "%1 holds %2 bytes; a data file holds exactly %3")
                    .arg(path)
                    .arg(file.size())
                    .arg(InstrumentDataSize);
        return false;
    }
    // data is overwritten before the checks run, so a rejected file still changes the caller's
    // record.
    std::memcpy(&data, bytes.constData(), InstrumentDataSize);
    if (data.DataValid != 1) {
        error = QCoreApplication::translate("Simulator", "%1 holds no valid measurement (first byte %2, not 1)")
                    .arg(path)
                    .arg(data.DataValid);
        return false;
    }
    // Checked before ModelRules is asked for the model's channel count.
    if (!KnownModel(data.DeviceModel)) {
        error =
            QCoreApplication::translate("Simulator", "%1 comes from instrument model %2; models 1 to 6 can be served")
                .arg(path)
                .arg(data.DeviceModel);
        return false;
    }
    if (data.IntervalCount > MaxIntervals) {
        error = QCoreApplication::translate("Simulator", "%1 claims %2 intervals; a record holds at most %3")
                    .arg(path)
                    .arg(data.IntervalCount)
                    .arg(MaxIntervals);
        return false;
    }
    const int channels = ModelRules(data.DeviceModel, data.FirmwareVersion).SpectrumChannels;
    if (data.ChannelCount != channels) {
        error = QCoreApplication::translate("Simulator", "%1 holds %2 spectrum channels; model %3 has %4")
                    .arg(path)
                    .arg(data.ChannelCount)
                    .arg(data.DeviceModel)
                    .arg(channels);
        return false;
    }
    return true;
}

}  // namespace sim
