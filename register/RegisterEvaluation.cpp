/*
 * Loads one data file into a workspace kept across calls, evaluates it with the coefficients as
 * the SI fields show them, and copies the instrument's identity, time span, coefficients, interval
 * chain and last-interval doses into a TFileFacts. A load refusal or an evaluation error sets only
 * SkipReason and returns. Each call overwrites the workspace's two records, so one evaluator
 * handles one file at a time.
 */
#include "RegisterEvaluation.h"

#include "MeasurementCopies.h"

#include "evaluation/NimbrelTimeConversions.h"
#include "evaluation/TalvikCalculations.h"
#include "link/NimbrelErrors.h"
#include "ops/DataFiles.h"
#include "ops/Presentation.h"
#include "platform/Errors.h"

struct TDataFileEvaluator::TWorkspace {
    TInstrumentData data{};
    TMeasurementData results{};
};

TDataFileEvaluator::TDataFileEvaluator() : workspace_(std::make_unique<TWorkspace>()) {}
TDataFileEvaluator::~TDataFileEvaluator() = default;

namespace {
QString StampText(const TInstrumentTime& stamp) {
    return StampToDateTime(stamp).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
}  // namespace

void TDataFileEvaluator::Evaluate(const QString& path, TFileFacts& facts) {
    TInstrumentData& data = workspace_->data;
    TMeasurementData& results = workspace_->results;
    QString refusal;
    // A code other than ResultOk is a refusal; RefusedFileText joins it with the loader's own text
    // into the message the user would see.
    const uint8_t code = LoadDataFile(path, data, &refusal);
    if (code != ResultOk) {
        facts.SkipReason = RefusedFileText(code, refusal);
        return;
    }
    try {
        // The coefficient fields show the file's coefficients in SI units and the
        // evaluation reads them back from there, rounded as shown.
        const TDoseCoefficients coefficients = CoefficientsAsShown(data, UnitsSI);
        ::Evaluate(data, UnitsSI, results, coefficients);
        facts.Start = StampText(data.StartTime);
        // The end is the start plus IntervalCount × StorageInterval minutes: for example, 48
        // intervals of 30 minutes end 1440 minutes, one day, after the start.
        facts.End =
            StampText(AddMinutes(data.StartTime, static_cast<uint32_t>(data.IntervalCount) * data.StorageInterval));
        facts.Year = data.StartTime.Year;
        facts.AlphaCoefficient = coefficients.AlphaDoseCoefficient;
        facts.BetaCoefficient = coefficients.BetaDoseCoefficient;
        facts.BreathingRate = coefficients.BreathingRate;
        facts.AlphaCoefficientAux = coefficients.AlphaCoefficientAux;
        facts.BetaDetectionRate = coefficients.BetaDetectionRate;
    } catch (const TalvikError& error) {
        facts.SkipReason = error.text();
        return;
    }
    // Reached only when the evaluation succeeded, so a skipped file keeps these fields at their
    // defaults.
    facts.SerialNumber = data.SerialNumber;
    facts.Model = data.DeviceModel;
    facts.Firmware = data.FirmwareVersion;
    facts.UserId = data.UserId;
    facts.Intervals = data.IntervalCount;
    facts.IntervalChain = IntervalChain(data.Intervals, data.IntervalCount, sizeof data.Intervals[0]);
    // Requiring at least one interval keeps the index IntervalCount - 1 below from being -1.
    facts.HasDose = results.ResultsValid == 1 && results.IntervalCount > 0;
    if (facts.HasDose) {
        const TIntervalResults& last = results.Intervals[results.IntervalCount - 1];
        facts.AlphaDose = last.AlphaDose;
        facts.BetaDose = last.BetaDose;
        facts.AlphaDoseLimit = last.AlphaDoseDL;
        facts.BetaDoseLimit = last.BetaDoseDL;
        // Written as !(dose > 0), so a dose of 0, a negative dose or a NaN all count as below the
        // limit.
        facts.AlphaBelowLimit = !(last.AlphaDose > 0);
        facts.BetaBelowLimit = !(last.BetaDose > 0);
    }
}
