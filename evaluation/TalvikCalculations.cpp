#include <QCoreApplication>

#include "TalvikCalculations.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "NimbrelTimeConversions.h"
#include "link/InstrumentModels.h"
#include "platform/Errors.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Evaluation)
};
}  // namespace

namespace {

// Factors of one run, from the calibration and the coefficients.
struct RunFactors {
    double F;        // exposure calibration: 100 x CAL1
    double C;        // share of ROI2 (the neighbouring nuclide's tail) under ROI1
    double c3;       // share of ROI4 and of the ROI2 share seen by the beta channel
    double c4;       // further share of ROI4 seen by the beta channel
    double eta;      // beta detection efficiency
    double kdAlpha;  // dose per unit exposure, uSv per Bqh/m3
    double kdBeta;
    bool calibrationUsable;  // CAL2 below 100: C is finite and not negative
};

// Times of one interval in minutes (hours for h).
struct IntervalTimes {
    double D;  // effective sampling time
    double T;  // divisor of the exposures and concentrations
    double h;  // elapsed hours since the start
    double percent;
};

// Net counts of one channel in one interval, with what the concentration needs.
struct NetCounts {
    double net;        // n
    double threshold;  // x: decision threshold of the subtracted part
    double limit;      // L = LD(x)
    double sigma;      // s: standard deviation of n (only when n is above x)
};

// The net count L that exceeds the decision threshold x by three of its own
// standard deviations: L = x + 3 sqrt(L).
double DetectionLimit(double x) { return x + 4.5 + std::sqrt(9.0 * x + 20.25); }

double Kd(float coefficient, uint16_t breathingRate) {
    return 1000000.0 * static_cast<double>(coefficient) * breathingRate / 8760.0;
}

RunFactors Factors(const TInstrumentData& data, const TDoseCoefficients& coefficients) {
    const double cal2 = data.Calibration[1];
    RunFactors f{};
    f.F = 100.0 * data.Calibration[0];
    f.calibrationUsable = cal2 < 100.0;
    f.C = f.calibrationUsable ? cal2 / (100.0 - cal2) : 0.0;
    f.c3 = data.Calibration[2] / 100.0;
    f.c4 = data.Calibration[3] / 100.0;
    f.eta = data.BetaDetectionRate / 100.0;
    f.kdAlpha = Kd(coefficients.AlphaDoseCoefficient, coefficients.BreathingRate);
    f.kdBeta = Kd(coefficients.BetaDoseCoefficient, coefficients.BreathingRate);
    return f;
}

double Ratio(double numerator, double denominator) { return denominator != 0.0 ? numerator / denominator : 0.0; }

// Before firmware 12 the interval byte is the sampled minutes; from 12 on it is the
// percentage of the interval during which the pump did not run. In filter mode the
// whole filter since the start is counted, so the times accumulate.
IntervalTimes Times(const TInstrumentData& data, int i, double& accumulated) {
    const int q = data.StorageInterval;
    const int m = data.Intervals[i - 1].Minutes;
    const bool filter = (data.ModeFlags & ModeFilterAnalysis) != 0;
    IntervalTimes t{};
    t.h = static_cast<double>(i) * q / 60.0;
    if (!IntervalHoldsPumpStopShare(data.FirmwareVersion)) {
        accumulated = filter ? accumulated + m : m;
        t.D = accumulated;
        t.T = filter ? static_cast<double>(i) * q : q;
        t.percent = Ratio(100.0 * t.D, t.T);
    } else {
        const double sampled = q - (m * q) / 100.0;
        accumulated = filter ? accumulated + sampled : sampled;
        t.D = accumulated;
        t.T = t.D;
        t.percent = filter ? Ratio(100.0 * t.D, static_cast<double>(i) * q) : 100.0 - m;
    }
    return t;
}

NetCounts AlphaNet(const RunFactors& f, const TIntervalRecord& r) {
    const double r1 = r.RoiCounts[0], r2 = r.RoiCounts[1];
    NetCounts n{};
    n.net = r1 - f.C * r2;
    n.threshold = 3.0 * f.C * std::sqrt(3.0 * (r2 == 0.0 ? 1.0 : r2));
    n.limit = DetectionLimit(n.threshold);
    if (n.net > n.threshold) n.sigma = std::sqrt(3.0 * f.C * f.C * r2 + r1);
    return n;
}

// Background variance of the beta channel: the alpha tails (ROI4, and ROI2 through
// ROI1) that reach it. With substitute set, empty ROIs count as 1 for the threshold.
double BetaBackgroundVariance(const RunFactors& f, const TIntervalRecord& r, bool substitute) {
    double a = r.RoiCounts[3], b = r.RoiCounts[1];
    if (substitute && a == 0.0) a = 1.0;
    if (substitute && b == 0.0) b = 1.0;
    return 3.0 * f.c4 * f.c4 * a + 3.0 * f.c3 * f.c3 * a + 5.0 * f.c3 * f.c3 * f.C * f.C * b;
}

double BetaNetCount(const RunFactors& f, const TIntervalRecord& r) {
    return r.BetaCounts - (f.c4 + f.c3) * r.RoiCounts[3] - f.c3 * f.C * r.RoiCounts[1];
}

NetCounts BetaNet(const RunFactors& f, const TIntervalRecord& r) {
    NetCounts n{};
    n.net = BetaNetCount(f, r);
    n.threshold = 3.0 * std::sqrt(BetaBackgroundVariance(f, r, true));
    n.limit = DetectionLimit(n.threshold);
    if (n.net > n.threshold) n.sigma = std::sqrt(BetaBackgroundVariance(f, r, false) + r.BetaCounts);
    return n;
}

// In pump mode the filter keeps what it collected, so the interval concentration
// comes from the increase of the net count over the previous interval's. When that
// previous count is significant, its error enters the threshold of the increase.
struct Previous {
    double net = 0.0;
    double sigma = 0.0;
    bool significant = false;
};

void IncreaseThreshold(const Previous& p, const NetCounts& current, double& threshold, double& limit) {
    threshold = current.threshold;
    limit = current.limit;
    if (p.significant) {
        threshold = 3.0 * p.sigma;
        limit = DetectionLimit(threshold);
    }
}

// ROI2 of the current interval sets the significance of the previous net alpha count.
Previous PreviousAlpha(const RunFactors& f, const TIntervalRecord& before, const TIntervalRecord& current) {
    const double r1 = before.RoiCounts[0], r2 = before.RoiCounts[1];
    const double currentR2 = current.RoiCounts[1];
    Previous p;
    p.net = r1 - f.C * r2;
    p.significant = p.net > 3.0 * f.C * std::sqrt(3.0 * (currentR2 > 0.0 ? currentR2 : 1.0));
    if (p.significant) p.sigma = std::sqrt(3.0 * f.C * f.C * r2 + r1);
    return p;
}

Previous PreviousBeta(const RunFactors& f, const TIntervalRecord& before) {
    Previous p;
    p.net = BetaNetCount(f, before);
    const double variance = BetaBackgroundVariance(f, before, false);
    p.significant = p.net > 3.0 * std::sqrt(variance);
    if (p.significant) p.sigma = std::sqrt(variance + before.BetaCounts);
    return p;
}

void EvaluateAlpha(const RunFactors& f, const IntervalTimes& t, const NetCounts& n, const Previous& p,
                   TIntervalResults& out) {
    out.AlphaExposureDL = f.F * n.limit / t.T / 3600.0;
    out.AlphaExposure = BelowDetectionLimit;
    if (n.net > n.threshold) {
        out.AlphaExposure = f.F * n.net / t.T / 3600.0;
        out.AlphaExposureError = 100.0 * n.sigma / n.net;
    }
    out.AlphaAvgConcentration =
        out.AlphaExposure != BelowDetectionLimit ? out.AlphaExposure / t.h : BelowDetectionLimit;
    out.AlphaAvgConcentrationDL = out.AlphaExposureDL / t.h;
    out.AlphaAvgConcentrationError = out.AlphaExposureError;
    out.AlphaDoseDL = f.kdAlpha * out.AlphaExposureDL;
    out.AlphaDose = out.AlphaExposure > 0.0 ? f.kdAlpha * out.AlphaExposure : BelowDetectionLimit;

    double threshold = 0.0, limit = 0.0;
    IncreaseThreshold(p, n, threshold, limit);
    out.AlphaConcentrationDL = f.F * limit / t.T / t.T / 60.0;
    out.AlphaConcentration = BelowDetectionLimit;
    out.AlphaConcentrationError = BelowDetectionLimit;
    const double d = n.net - p.net;
    if (n.net > n.threshold && d > threshold) {
        out.AlphaConcentration = f.F * d / t.T / t.T / 60.0;
        out.AlphaConcentrationError = 100.0 * std::sqrt(p.sigma * p.sigma + n.sigma * n.sigma) / d;
    }
}

// The beta values are divided by the effective time D; with no sampled time they
// are not reported, while the limits still use T.
void EvaluateBeta(const RunFactors& f, const IntervalTimes& t, const NetCounts& n, const Previous& p,
                  TIntervalResults& out) {
    const bool reported = n.net > n.threshold && t.D > 0.0;
    out.BetaExposureDL = f.F * n.limit / t.T / f.eta / 3600.0;
    out.BetaExposure = BelowDetectionLimit;
    if (reported) {
        out.BetaExposure = f.F * n.net / t.D / f.eta / 3600.0;
        out.BetaExposureError = 100.0 * n.sigma / n.net;
    }
    out.BetaAvgConcentration = out.BetaExposure != BelowDetectionLimit ? out.BetaExposure / t.h : BelowDetectionLimit;
    out.BetaAvgConcentrationDL = out.BetaExposureDL / t.h;
    out.BetaAvgConcentrationError = out.BetaExposureError;
    out.BetaDoseDL = f.kdBeta * out.BetaExposureDL;
    out.BetaDose = out.BetaExposure > 0.0 ? f.kdBeta * out.BetaExposure : BelowDetectionLimit;

    double threshold = 0.0, limit = 0.0;
    IncreaseThreshold(p, n, threshold, limit);
    out.BetaConcentrationDL = f.F * limit / t.T / t.T / f.eta / 60.0;
    out.BetaConcentration = BelowDetectionLimit;
    out.BetaConcentrationError = BelowDetectionLimit;
    const double d = n.net - p.net;
    if (reported && d > threshold) {
        out.BetaConcentration = f.F * d / t.D / t.T / f.eta / 60.0;
        out.BetaConcentrationError = 100.0 * std::sqrt(p.sigma * p.sigma + n.sigma * n.sigma) / d;
    }
}

// An interval that cannot be evaluated (no time to divide by, a calibration that
// subtracts more than everything, no beta efficiency) reports its values as below
// the detection limit and no limits, rather than infinities.
void MarkAlphaUnusable(TIntervalResults& out) {
    out.AlphaExposure = out.AlphaDose = out.AlphaAvgConcentration = BelowDetectionLimit;
    out.AlphaConcentration = out.AlphaConcentrationError = BelowDetectionLimit;
    out.AlphaExposureError = out.AlphaAvgConcentrationError = 0.0;
    out.AlphaExposureDL = out.AlphaDoseDL = out.AlphaAvgConcentrationDL = out.AlphaConcentrationDL = 0.0;
}

void MarkBetaUnusable(TIntervalResults& out) {
    out.BetaExposure = out.BetaDose = out.BetaAvgConcentration = BelowDetectionLimit;
    out.BetaConcentration = out.BetaConcentrationError = BelowDetectionLimit;
    out.BetaExposureError = out.BetaAvgConcentrationError = 0.0;
    out.BetaExposureDL = out.BetaDoseDL = out.BetaAvgConcentrationDL = out.BetaConcentrationDL = 0.0;
}

// Counts that no instrument produces (negative ones from a damaged file) can still
// lead to square roots of negative numbers; such values never reach a display.
void ReplaceNonFinite(TIntervalResults& out) {
    auto value = [](double& v) {
        if (!std::isfinite(v)) v = BelowDetectionLimit;
    };
    auto zero = [](double& v) {
        if (!std::isfinite(v)) v = 0.0;
    };
    for (double* v : {&out.AlphaExposure, &out.AlphaDose, &out.AlphaAvgConcentration, &out.AlphaConcentration,
                      &out.BetaExposure, &out.BetaDose, &out.BetaAvgConcentration, &out.BetaConcentration})
        value(*v);
    for (double* v :
         {&out.AlphaExposureError, &out.AlphaExposureDL, &out.AlphaDoseDL, &out.AlphaConcentrationError,
          &out.AlphaConcentrationDL, &out.AlphaAvgConcentrationError, &out.AlphaAvgConcentrationDL,
          &out.BetaExposureError, &out.BetaExposureDL, &out.BetaDoseDL, &out.BetaConcentrationError,
          &out.BetaConcentrationDL, &out.BetaAvgConcentrationError, &out.BetaAvgConcentrationDL, &out.PumpTimePercent})
        zero(*v);
}

struct MaxTracked {
    int32_t TMeasurementData::*index;
    double TIntervalResults::*quantity;
};

constexpr MaxTracked TrackedMaxima[] = {
    {&TMeasurementData::AlphaExposureMaxIndex, &TIntervalResults::AlphaExposure},
    {&TMeasurementData::AlphaConcentrationMaxIndex, &TIntervalResults::AlphaConcentration},
    {&TMeasurementData::AlphaAvgConcentrationMaxIndex, &TIntervalResults::AlphaAvgConcentration},
    {&TMeasurementData::AlphaExposureDLMaxIndex, &TIntervalResults::AlphaExposureDL},
    {&TMeasurementData::AlphaConcentrationDLMaxIndex, &TIntervalResults::AlphaConcentrationDL},
    {&TMeasurementData::AlphaAvgConcentrationDLMaxIndex, &TIntervalResults::AlphaAvgConcentrationDL},
    {&TMeasurementData::BetaExposureMaxIndex, &TIntervalResults::BetaExposure},
    {&TMeasurementData::BetaConcentrationMaxIndex, &TIntervalResults::BetaConcentration},
    {&TMeasurementData::BetaAvgConcentrationMaxIndex, &TIntervalResults::BetaAvgConcentration},
    {&TMeasurementData::BetaExposureDLMaxIndex, &TIntervalResults::BetaExposureDL},
    {&TMeasurementData::BetaConcentrationDLMaxIndex, &TIntervalResults::BetaConcentrationDL},
    {&TMeasurementData::BetaAvgConcentrationDLMaxIndex, &TIntervalResults::BetaAvgConcentrationDL},
};
constexpr int TrackedCount = sizeof TrackedMaxima / sizeof TrackedMaxima[0];

// Only a strictly greater value moves an index, so the earliest maximum wins.
void TrackMaxima(TMeasurementData& results, int i, double (&running)[TrackedCount]) {
    const TIntervalResults& out = results.Intervals[i - 1];
    for (int k = 0; k < TrackedCount; ++k) {
        const double v = out.*TrackedMaxima[k].quantity;
        if (v > running[k]) {
            running[k] = v;
            results.*TrackedMaxima[k].index = i;
        }
    }
    if (out.AlphaCounts > results.Intervals[results.AlphaCountsMaxIndex - 1].AlphaCounts)
        results.AlphaCountsMaxIndex = i;
    if (out.BetaCounts > results.Intervals[results.BetaCountsMaxIndex - 1].BetaCounts) results.BetaCountsMaxIndex = i;
}

void ConvertToUs(TIntervalResults& out) {
    for (double* v : {&out.AlphaDose, &out.AlphaDoseDL, &out.BetaDose, &out.BetaDoseDL}) *v *= UsDoseFactor;
    for (double* v :
         {&out.AlphaExposure, &out.AlphaExposureDL, &out.BetaExposure, &out.BetaExposureDL, &out.AlphaConcentration,
          &out.AlphaConcentrationDL, &out.BetaConcentration, &out.BetaConcentrationDL, &out.AlphaAvgConcentration,
          &out.AlphaAvgConcentrationDL, &out.BetaAvgConcentration, &out.BetaAvgConcentrationDL})
        *v *= UsExposureFactor;
}

void EvaluateInterval(const TInstrumentData& data, const RunFactors& f, int i, double& accumulated,
                      TIntervalResults& out) {
    const TIntervalRecord& r = data.Intervals[i - 1];
    out = TIntervalResults{};
    out.EndTime = AddMinutes(data.StartTime, static_cast<uint32_t>(i) * data.StorageInterval);
    const IntervalTimes t = Times(data, i, accumulated);
    out.PumpTimePercent = t.percent;
    out.AlphaCounts = static_cast<double>(int64_t{r.RoiCounts[0]} + r.RoiCounts[1] + r.RoiCounts[3] + r.RoiCounts[4]);
    out.BetaCounts = r.BetaCounts;

    // Only while sampling with the pump does an interval hold just its own air: a
    // filter accumulates, so nothing from before is subtracted there.
    const bool subtractPrevious = (data.ModeFlags & ModeFilterAnalysis) == 0 && i >= 2;
    if (!f.calibrationUsable || !(t.T > 0.0) || !(t.h > 0.0)) {
        MarkAlphaUnusable(out);
        MarkBetaUnusable(out);
        return;
    }
    const Previous noPrevious;
    EvaluateAlpha(f, t, AlphaNet(f, r), subtractPrevious ? PreviousAlpha(f, data.Intervals[i - 2], r) : noPrevious,
                  out);
    if (f.eta > 0.0)
        EvaluateBeta(f, t, BetaNet(f, r), subtractPrevious ? PreviousBeta(f, data.Intervals[i - 2]) : noPrevious, out);
    else
        MarkBetaUnusable(out);
    ReplaceNonFinite(out);
}

void SetUnits(TUnitStrings& units, uint8_t unitCode) {
    if (unitCode == UnitsUS) {
        units.ExposureUnit = QStringLiteral("pCih/L");
        units.DoseUnit = QStringLiteral("mrem");
        units.ConcentrationUnit = QStringLiteral("pCi/L");
    } else {
        units.ExposureUnit = QStringLiteral("Bqh/m\u00B3");
        units.DoseUnit = QStringLiteral("\u00B5Sv");
        units.ConcentrationUnit = QStringLiteral("Bq/m\u00B3");
    }
}

void StartRun(const TInstrumentData& data, const TDoseCoefficients& coefficients, TMeasurementData& results) {
    results.FilterAnalysis = (data.ModeFlags & ModeFilterAnalysis) != 0 ? 1 : 0;
    results.StartTime = data.StartTime;
    results.Coefficients = coefficients;
    results.IntervalCount = data.IntervalCount;
    results.AlphaCountsMaxIndex = results.BetaCountsMaxIndex = 1;
    for (const MaxTracked& tracked : TrackedMaxima) results.*tracked.index = 1;
}

}  // namespace

void Evaluate(const TInstrumentData& data, uint8_t unitCode, TMeasurementData& results,
              const TDoseCoefficients& coefficients) {
    if (data.DataValid != 1) return;
    // From here on the record belongs to the new data: until this run has finished,
    // nothing in it may pass for results.
    results.ResultsValid = 0;
    if (data.IntervalCount > MaxIntervals)
        throw ConversionError(L10n::tr("The measurement claims %1 intervals, more than the %2 an instrument "
                                       "stores; the data are damaged and cannot be evaluated.")
                                  .arg(data.IntervalCount)
                                  .arg(MaxIntervals));
    StartRun(data, coefficients, results);
    const RunFactors f = Factors(data, coefficients);
    double accumulated = 0.0;
    double running[TrackedCount] = {};
    for (int i = 1; i <= data.IntervalCount; ++i) {
        TIntervalResults& out = results.Intervals[i - 1];
        EvaluateInterval(data, f, i, accumulated, out);
        TrackMaxima(results, i, running);
        if (unitCode == UnitsUS) ConvertToUs(out);
    }
    SetUnits(results.Units, unitCode);
    results.ResultsValid = 1;
}
