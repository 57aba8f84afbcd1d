// The evaluation: the worked two-interval example field by field, the thresholds and
// substitutions that decide what is reported, the firmware and mode variants of the
// sampling time, the unit systems, and what a damaged record gives the user.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "evaluation/TalvikCalculations.h"
#include "gui/ErrorReport.h"
#include "support/Seams.h"

namespace {

using Field = double TIntervalResults::*;

// Firmware 12, sampling with the pump, 60-minute intervals, never a pump pause.
std::unique_ptr<TInstrumentData> WorkedExample() {
    // Returns a fresh copy on each call, so the edge cases can each start from the same unmodified
    // record after an earlier case has changed the fixture's data.
    auto data = std::make_unique<TInstrumentData>();
    data->DataValid = 1;
    data->DeviceModel = 3;
    data->FirmwareVersion = 12;
    data->IntervalCount = 2;
    // The start is 14:05, so the two 60-minute intervals end at 15:05 and 16:05. This is what
    // WorkedExampleInSiUnits checks through EndTime.
    data->StartTime = TInstrumentTime{0, 5, 14, 15, 3, 2011};
    data->StorageInterval = 60;
    // Calibration[1] is the CAL2 that the edge cases vary. Per their comments, 50 makes the factor
    // C equal 1, and 100 or more leaves nothing reported.
    const uint8_t calibration[4] = {20, 5, 10, 20};
    std::copy(calibration, calibration + 4, data->Calibration);
    // Setting this rate to 0 leaves every beta value unreported (see
    // ZeroBetaDetectionRateReportsNoBeta), while the beta counts are still passed through.
    data->BetaDetectionRate = 50;
    // The expected AlphaCounts of 2150 and 4480 are the sums of the five ROI counts in each
    // record: 1000 + 800 + 0 + 300 + 50 and 2100 + 1650 + 0 + 620 + 110.
    data->Intervals[0] = TIntervalRecord{0, {}, 2000, {1000, 800, 0, 300, 50}, 0, {}};
    data->Intervals[1] = TIntervalRecord{0, {}, 4100, {2100, 1650, 0, 620, 110}, 0, {}};
    return data;
}

// The third value, 8100, is the breathing rate that the evaluation copies into the results, as
// WorkedExampleInSiUnits checks.
TDoseCoefficients StandardCoefficients() { return TDoseCoefficients{4.7e-5f, 1.5e-7f, 8100, 0.0f, 50.0f}; }

// Equal when both round to the same six significant digits.
void ExpectSixDigits(double actual, double expected, const char* what, int interval) {
    // The tolerance is half a unit in the sixth significant digit of the expected value. For
    // 8.86940 the floor of log10 is 0, so the unit is 1e-5 and the tolerance is 5e-6. For 385.454
    // it is 5e-4. An expected 0 gives a unit of 0 and so demands an exact match.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 5);
    EXPECT_NEAR(actual, expected, 0.5 * unit) << what << " of interval " << interval;
}

// One line of the worked example: the member compared, its name for failure messages, and its
// expected values for intervals 1 and 2.
struct WorkedRow {
    Field field;
    const char* name;
    double first, second;
};

// Interval 1 lasts one hour, so its exposure, average concentration and concentration coincide.
// For interval 2 the averages are the exposure over two hours, e.g. 18.6404 / 2 = 9.3202 and limit
// 0.246054 / 2 = 0.123027. Doses keep a fixed ratio to exposure, 385.454 / 8.86940 = 810.089 /
// 18.6404.
const WorkedRow WorkedSI[] = {
    {&TIntervalResults::AlphaCounts, "AlphaCounts", 2150, 4480},
    {&TIntervalResults::AlphaExposure, "AlphaExposure", 8.86940, 18.6404},
    {&TIntervalResults::AlphaExposureError, "AlphaExposureError", 3.31223, 2.28373},
    {&TIntervalResults::AlphaExposureDL, "AlphaExposureDL", 0.201065, 0.246054},
    {&TIntervalResults::AlphaDose, "AlphaDose", 385.454, 810.089},
    {&TIntervalResults::AlphaDoseDL, "AlphaDoseDL", 8.73808, 10.6932},
    {&TIntervalResults::AlphaAvgConcentration, "AlphaAvgConcentration", 8.86940, 9.32018},
    {&TIntervalResults::AlphaAvgConcentrationDL, "AlphaAvgConcentrationDL", 0.201065, 0.123027},
    {&TIntervalResults::AlphaConcentration, "AlphaConcentration", 8.86940, 9.77096},
    {&TIntervalResults::AlphaConcentrationError, "AlphaConcentrationError", 3.31223, 5.29348},
    {&TIntervalResults::AlphaConcentrationDL, "AlphaConcentrationDL", 0.201065, 1.19718},
    {&TIntervalResults::BetaCounts, "BetaCounts", 2000, 4100},
    {&TIntervalResults::BetaExposure, "BetaExposure", 35.2924, 72.3207},
    {&TIntervalResults::BetaExposureError, "BetaExposureError", 2.37292, 1.65813},
    {&TIntervalResults::BetaExposureDL, "BetaExposureDL", 0.719403, 0.930148},
    {&TIntervalResults::BetaDose, "BetaDose", 4.89501, 10.0308},
    {&TIntervalResults::BetaDoseDL, "BetaDoseDL", 0.0997802, 0.129010},
    {&TIntervalResults::BetaAvgConcentration, "BetaAvgConcentration", 35.2924, 36.1603},
    {&TIntervalResults::BetaAvgConcentrationDL, "BetaAvgConcentrationDL", 0.719403, 0.465074},
    {&TIntervalResults::BetaConcentration, "BetaConcentration", 35.2924, 37.0283},
    {&TIntervalResults::BetaConcentrationError, "BetaConcentrationError", 2.37292, 3.95009},
    {&TIntervalResults::BetaConcentrationDL, "BetaConcentrationDL", 0.719403, 3.24815},
    {&TIntervalResults::AlphaAvgConcentrationError, "AlphaAvgConcentrationError", 3.31223, 2.28373},
    {&TIntervalResults::BetaAvgConcentrationError, "BetaAvgConcentrationError", 2.37292, 1.65813},
    {&TIntervalResults::PumpTimePercent, "PumpTimePercent", 100, 100},
};

// The four values a measurement reports for alpha. Where nothing can be reported, each of them
// must read exactly -1.
const Field AlphaReported[] = {&TIntervalResults::AlphaExposure, &TIntervalResults::AlphaDose,
                               &TIntervalResults::AlphaAvgConcentration, &TIntervalResults::AlphaConcentration};
const Field BetaReported[] = {&TIntervalResults::BetaExposure, &TIntervalResults::BetaDose,
                              &TIntervalResults::BetaAvgConcentration, &TIntervalResults::BetaConcentration};
// The detection limits matching AlphaReported and BetaReported. Where there is nothing to divide
// by, each of them must read exactly 0.
const Field AlphaLimits[] = {&TIntervalResults::AlphaExposureDL, &TIntervalResults::AlphaDoseDL,
                             &TIntervalResults::AlphaAvgConcentrationDL, &TIntervalResults::AlphaConcentrationDL};
const Field BetaLimits[] = {&TIntervalResults::BetaExposureDL, &TIntervalResults::BetaDoseDL,
                            &TIntervalResults::BetaAvgConcentrationDL, &TIntervalResults::BetaConcentrationDL};

// The 25 numeric results that ExpectAllFinite checks for NaN or infinity, whatever the input did.
const Field AllNumbers[] = {
    &TIntervalResults::PumpTimePercent,
    &TIntervalResults::AlphaCounts,
    &TIntervalResults::BetaCounts,
    &TIntervalResults::AlphaExposure,
    &TIntervalResults::AlphaExposureError,
    &TIntervalResults::AlphaExposureDL,
    &TIntervalResults::AlphaDose,
    &TIntervalResults::AlphaDoseDL,
    &TIntervalResults::BetaExposure,
    &TIntervalResults::BetaExposureError,
    &TIntervalResults::BetaExposureDL,
    &TIntervalResults::BetaDose,
    &TIntervalResults::BetaDoseDL,
    &TIntervalResults::AlphaConcentration,
    &TIntervalResults::AlphaConcentrationError,
    &TIntervalResults::AlphaConcentrationDL,
    &TIntervalResults::BetaConcentration,
    &TIntervalResults::BetaConcentrationError,
    &TIntervalResults::BetaConcentrationDL,
    &TIntervalResults::AlphaAvgConcentration,
    &TIntervalResults::AlphaAvgConcentrationError,
    &TIntervalResults::AlphaAvgConcentrationDL,
    &TIntervalResults::BetaAvgConcentration,
    &TIntervalResults::BetaAvgConcentrationError,
    &TIntervalResults::BetaAvgConcentrationDL,
};

// Each test gets a fresh worked example, an empty result record and the standard coefficients. Run
// always writes into the same results object, so a second run shows what it overwrites and what it
// leaves.
class Evaluation : public SeamTest {
protected:
    // Defaults to SI. Callers pass a unit code to test US output or an unknown code.
    void Run(uint8_t unitCode = UnitsSI) { Evaluate(*data, unitCode, *results, coefficients); }
    // Takes the 1-based interval number used by the MaxIndex fields and the failure messages, and
    // maps it to the 0-based array.
    const TIntervalResults& Interval(int i) const { return results->Intervals[i - 1]; }

    // Compares interval i against every WorkedSI row except the fields in [except, except +
    // exceptCount). The defaults give an empty range, so nothing is skipped.
    void ExpectWorked(int i, const Field* except = nullptr, size_t exceptCount = 0) const {
        for (const WorkedRow& row : WorkedSI) {
            // With the null default both ends are the same pointer, so std::find returns the end
            // at once and the row is checked.
            if (std::find(except, except + exceptCount, row.field) != except + exceptCount) continue;
            ExpectSixDigits(Interval(i).*row.field, i == 1 ? row.first : row.second, row.name, i);
        }
    }

    // Uses exact equality because the -1 and 0 markers must come out exactly, not just close.
    void ExpectEqual(int i, const Field* fields, size_t count, double expected) const {
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ(Interval(i).*fields[k], expected) << "field " << k << ", interval " << i;
    }

    // Bounded by the count the results report, so a run with zero intervals checks nothing here.
    void ExpectAllFinite() const {
        for (int i = 1; i <= results->IntervalCount; ++i)
            for (Field f : AllNumbers) EXPECT_TRUE(std::isfinite(Interval(i).*f)) << "interval " << i;
    }

    std::unique_ptr<TInstrumentData> data = WorkedExample();
    std::unique_ptr<TMeasurementData> results = std::make_unique<TMeasurementData>();
    TDoseCoefficients coefficients = StandardCoefficients();
};

// A full SI run of the worked example: the flags, the unit labels, the copied breathing rate, all
// 25 values of both intervals and the end times.
TEST_F(Evaluation, WorkedExampleInSiUnits) {
    Run();
    ASSERT_EQ(results->ResultsValid, 1);
    EXPECT_EQ(results->IntervalCount, 2);
    EXPECT_EQ(results->FilterAnalysis, 0);
    EXPECT_EQ(results->Units.ExposureUnit, QStringLiteral("Bqh/m\u00B3"));
    EXPECT_EQ(results->Units.DoseUnit, QStringLiteral("\u00B5Sv"));
    EXPECT_EQ(results->Units.ConcentrationUnit, QStringLiteral("Bq/m\u00B3"));
    EXPECT_EQ(results->Coefficients.BreathingRate, 8100);
    ExpectWorked(1);
    ExpectWorked(2);
    EXPECT_EQ(Interval(1).EndTime.Hour, 15);
    EXPECT_EQ(Interval(2).EndTime.Hour, 16);
    EXPECT_EQ(Interval(2).EndTime.Minute, 5);
}

// Checks that each maximum index points to the larger interval, and that on a tie the first
// interval keeps it.
TEST_F(Evaluation, MaxIndicesKeepTheEarliestLargestValue) {
    Run();
    const TMeasurementData& r = *results;
    // Interval 2 is larger everywhere except the average-concentration limits, which
    // fall as the elapsed time grows.
    for (int index : {r.AlphaCountsMaxIndex, r.BetaCountsMaxIndex, r.AlphaExposureMaxIndex,
                      r.AlphaConcentrationMaxIndex, r.AlphaAvgConcentrationMaxIndex, r.AlphaExposureDLMaxIndex,
                      r.AlphaConcentrationDLMaxIndex, r.BetaExposureMaxIndex, r.BetaConcentrationMaxIndex,
                      r.BetaAvgConcentrationMaxIndex, r.BetaExposureDLMaxIndex, r.BetaConcentrationDLMaxIndex})
        EXPECT_EQ(index, 2);
    // The average-concentration limits are 0.201065 then 0.123027 for alpha, and 0.719403 then
    // 0.465074 for beta, so interval 1 holds the maximum.
    EXPECT_EQ(r.AlphaAvgConcentrationDLMaxIndex, 1);
    EXPECT_EQ(r.BetaAvgConcentrationDLMaxIndex, 1);

    // Equal intervals: the earlier one keeps the index. A marker in interval 1 does
    // not hold the index against a value in interval 2.
    data->Intervals[1] = data->Intervals[0];
    // With no beta counts, interval 1's beta results become the -1 marker, and the same 2000
    // counts now appear as interval 2's increase.
    data->Intervals[0].BetaCounts = 0;
    Run();
    EXPECT_EQ(results->AlphaCountsMaxIndex, 1);
    EXPECT_EQ(results->AlphaExposureMaxIndex, 1);
    EXPECT_EQ(results->AlphaExposureDLMaxIndex, 1);
    EXPECT_EQ(results->AlphaConcentrationMaxIndex, 1);  // no increase in interval 2
    // The counts are 0 in interval 1 and 2000 in interval 2, so the index moves even though
    // interval 2 is otherwise a copy.
    EXPECT_EQ(results->BetaCountsMaxIndex, 2);
    EXPECT_EQ(results->BetaExposureMaxIndex, 2);
}

// Each row changes the worked example and checks what the change must do.
struct EdgeCase {
    // Used with SCOPED_TRACE so that a failure names the case it came from.
    const char* name;
    // Applied to a fresh worked example before the run.
    std::function<void(TInstrumentData&)> change;
    uint8_t unitCode;
    // Receives the whole result record, so a case can check the max indices and the unit labels as
    // well as single intervals.
    std::function<void(const TMeasurementData&)> check;
};

// Interval 1 of a result record, given the 0-based layout of Intervals.
const TIntervalResults& First(const TMeasurementData& r) { return r.Intervals[0]; }
const TIntervalResults& Second(const TMeasurementData& r) { return r.Intervals[1]; }

const EdgeCase EdgeCases[] = {
    {"no intervals", [](TInstrumentData& d) { d.IntervalCount = 0; }, UnitsSI,
     [](const TMeasurementData& r) {
         // With no intervals, the max indices still read 1 and the unit labels are still set.
         EXPECT_EQ(r.IntervalCount, 0);
         for (int index : {r.AlphaCountsMaxIndex, r.BetaCountsMaxIndex, r.AlphaExposureMaxIndex,
                           r.AlphaAvgConcentrationDLMaxIndex, r.BetaConcentrationDLMaxIndex})
             EXPECT_EQ(index, 1);
         EXPECT_EQ(r.Units.DoseUnit, QStringLiteral("\u00B5Sv"));
     }},
    {"empty ROI2 still has a threshold", [](TInstrumentData& d) { d.Intervals[0].RoiCounts[1] = 0; }, UnitsSI,
     [](const TMeasurementData& r) { ExpectSixDigits(First(r).AlphaExposureDL, 0.0883252, "AlphaExposureDL", 1); }},
    {"CAL2 0: one ROI1 count is an exposure, the limit is 9 counts",
     [](TInstrumentData& d) {
         // The expected limit 0.0833333 is nine times the one-count exposure 0.00925926, which is
         // the "9 counts" in the case name.
         d.Calibration[1] = 0;
         d.Intervals[0].RoiCounts[0] = 1;
     },
     UnitsSI,
     [](const TMeasurementData& r) {
         ExpectSixDigits(First(r).AlphaExposure, 0.00925926, "AlphaExposure", 1);
         ExpectSixDigits(First(r).AlphaExposureDL, 0.0833333, "AlphaExposureDL", 1);
     }},
    {"net count exactly at the threshold is not reported",
     [](TInstrumentData& d) {
         d.Calibration[1] = 50;  // C = 1: threshold 3 x sqrt(3 x 3) = 9, net 12 - 3 = 9
         d.Intervals[0].RoiCounts[0] = 12;
         d.Intervals[0].RoiCounts[1] = 3;
     },
     UnitsSI,
     [](const TMeasurementData& r) {
         // A net count equal to the threshold must be strictly exceeded, so every reported value
         // is the -1 marker while the limit is still given.
         EXPECT_EQ(First(r).AlphaExposure, -1);
         EXPECT_EQ(First(r).AlphaDose, -1);
         EXPECT_EQ(First(r).AlphaAvgConcentration, -1);
         EXPECT_EQ(First(r).AlphaConcentration, -1);
         ExpectSixDigits(First(r).AlphaExposureDL, 0.218169, "AlphaExposureDL", 1);
     }},
    {"net count one above the threshold is reported",
     [](TInstrumentData& d) {
         d.Calibration[1] = 50;
         // The net count is 13 - 3 = 10, and 10 × 0.00925926 = 0.0925926. That is the same
         // exposure per count as in the CAL2 0 case.
         d.Intervals[0].RoiCounts[0] = 13;
         d.Intervals[0].RoiCounts[1] = 3;
     },
     UnitsSI,
     [](const TMeasurementData& r) { ExpectSixDigits(First(r).AlphaExposure, 0.0925926, "AlphaExposure", 1); }},
    {"an insignificant previous net count is still subtracted, without its error",
     [](TInstrumentData& d) { d.Intervals[0].RoiCounts[0] = 30; },  // net 30 - 800 C = -12.1
     UnitsSI,
     [](const TMeasurementData& r) {
         // Interval 1's net count is negative, so it is not reported. Its counts still enter
         // interval 2's increase.
         EXPECT_EQ(First(r).AlphaExposure, -1);
         ExpectSixDigits(Second(r).AlphaConcentration, 18.7524, "AlphaConcentration", 2);
         ExpectSixDigits(Second(r).AlphaConcentrationError, 2.27008, "AlphaConcentrationError", 2);
         // This is the worked interval 2 exposure limit, not the worked concentration limit of
         // 1.19718, since no error from interval 1 is carried.
         ExpectSixDigits(Second(r).AlphaConcentrationDL, 0.246054, "AlphaConcentrationDL", 2);
     }},
    {"the previous net count's significance is judged with the current ROI2",
     [](TInstrumentData& d) {
         d.Calibration[1] = 50;  // C = 1
         d.Intervals[0].RoiCounts[0] = 15;
         d.Intervals[0].RoiCounts[1] = 3;  // previous net 12: above 9 (its own ROI2), not above 18
         d.Intervals[1].RoiCounts[0] = 100;
         d.Intervals[1].RoiCounts[1] = 12;  // net 88, threshold 3 x sqrt(36) = 18
     },
     UnitsSI,
     [](const TMeasurementData& r) {
         // 88 - 12 = 76 counts, and 76 × 0.00925926 = 0.703704.
         ExpectSixDigits(Second(r).AlphaConcentration, 0.703704, "AlphaConcentration", 2);  // increase 76
         ExpectSixDigits(Second(r).AlphaConcentrationError, 15.3446, "AlphaConcentrationError", 2);
         // 36 × 0.00925926 = 0.333333.
         ExpectSixDigits(Second(r).AlphaConcentrationDL, 0.333333, "AlphaConcentrationDL", 2);  // LD(18) = 36
     }},
    {"firmware 12, a quarter of a 10-minute interval without pump",
     [](TInstrumentData& d) {
         // A 10-minute interval starting at 14:05 ends at 14:15. This is checked through
         // EndTime.Minute below.
         d.StorageInterval = 10;
         d.Intervals[0].Minutes = 25;
     },
     UnitsSI,
     [](const TMeasurementData& r) {
         EXPECT_EQ(First(r).PumpTimePercent, 75);
         ExpectSixDigits(First(r).AlphaExposure, 70.9552, "AlphaExposure", 1);  // divided by 7.5 minutes
         // A 10-minute interval is a sixth of an hour, so the average is 70.9552 × 6 = 425.731.
         ExpectSixDigits(First(r).AlphaAvgConcentration, 425.731, "AlphaAvgConcentration", 1);
         EXPECT_EQ(First(r).EndTime.Minute, 15);
     }},
    {"firmware 11, no sampled minutes: beta not reported, its limits and alpha use the nominal time",
     [](TInstrumentData& d) { d.FirmwareVersion = 11; }, UnitsSI,
     [](const TMeasurementData& r) {
         // Both intervals must lose all four beta values and the beta concentration error.
         for (const TIntervalResults* i : {&First(r), &Second(r)}) {
             EXPECT_EQ(i->PumpTimePercent, 0);
             for (Field f : BetaReported) EXPECT_EQ(i->*f, -1);
             EXPECT_EQ(i->BetaConcentrationError, -1);
         }
         // The beta limits match the worked example exactly, since they use the nominal interval
         // time.
         ExpectSixDigits(First(r).BetaExposureDL, 0.719403, "BetaExposureDL", 1);
         ExpectSixDigits(Second(r).BetaConcentrationDL, 3.24815, "BetaConcentrationDL", 2);
         // Alpha is unchanged from the worked example.
         ExpectSixDigits(Second(r).AlphaExposure, 18.6404, "AlphaExposure", 2);
         ExpectSixDigits(Second(r).AlphaConcentration, 9.77096, "AlphaConcentration", 2);
     }},
    {"firmware 11, filter: time grows with the intervals, sampled minutes accumulate",
     [](TInstrumentData& d) {
         d.FirmwareVersion = 11;
         d.ModeFlags = ModeFilterAnalysis;
         d.Intervals[0].Minutes = 30;
         d.Intervals[1].Minutes = 45;
     },
     UnitsSI,
     [](const TMeasurementData& r) {
         EXPECT_EQ(r.FilterAnalysis, 1);
         // 30 sampled of 60 minutes gives 50. Interval 2 accumulates to (30 + 45) of 120 minutes,
         // which is 62.5.
         EXPECT_EQ(First(r).PumpTimePercent, 50);
         EXPECT_EQ(Second(r).PumpTimePercent, 62.5);
         // 9.32018 is the worked 18.6404 scaled by 60 / 120.
         ExpectSixDigits(Second(r).AlphaExposure, 9.32018, "AlphaExposure", 2);            // T = 120
         // In filter analysis the concentration is the exposure over the two elapsed hours,
         // 9.32018 / 2, with no earlier interval subtracted.
         ExpectSixDigits(Second(r).AlphaConcentration, 4.66009, "AlphaConcentration", 2);  // nothing subtracted
         ExpectSixDigits(Second(r).BetaExposure, 57.8565, "BetaExposure", 2);              // D = 75
         // The same as for alpha: 57.8565 / 2.
         ExpectSixDigits(Second(r).BetaConcentration, 28.9283, "BetaConcentration", 2);
     }},
    {"firmware 12, filter: the sampled time accumulates",
     [](TInstrumentData& d) {
         d.ModeFlags = ModeFilterAnalysis;
         d.Intervals[1].Minutes = 50;
     },
     UnitsSI,
     [](const TMeasurementData& r) {
         EXPECT_EQ(First(r).PumpTimePercent, 100);
         // Percentages are cumulative: 90 sampled of 120 elapsed minutes gives 75.
         EXPECT_EQ(Second(r).PumpTimePercent, 75);
         ExpectSixDigits(Second(r).AlphaExposure, 12.4269, "AlphaExposure", 2);  // T = D = 90
         // 12.4269 over 90 minutes, i.e. 12.4269 / 1.5 = 8.28460.
         ExpectSixDigits(Second(r).AlphaConcentration, 8.28460, "AlphaConcentration", 2);
     }},
    {"US units scale values and markers, not errors or counts",
     [](TInstrumentData& d) {
         // Empties interval 2 so that its values become markers, which show how markers are
         // converted.
         d.Intervals[1].RoiCounts[0] = 0;
         d.Intervals[1].BetaCounts = 0;
     },
     UnitsUS,
     [](const TMeasurementData& r) {
         // US values are the SI ones times 0.027 for exposure and concentration, e.g. 8.86940 ×
         // 0.027 = 0.239474, and times 0.1 for dose, e.g. 385.454 × 0.1 = 38.5454.
         ExpectSixDigits(First(r).AlphaExposure, 0.239474, "AlphaExposure", 1);
         ExpectSixDigits(First(r).AlphaDose, 38.5454, "AlphaDose", 1);
         ExpectSixDigits(First(r).BetaDoseDL, 0.00997802, "BetaDoseDL", 1);
         ExpectSixDigits(First(r).AlphaAvgConcentrationDL, 0.00542876, "AlphaAvgConcentrationDL", 1);
         // The error keeps its SI value, and the count stays 2150.
         ExpectSixDigits(First(r).AlphaExposureError, 3.31223, "AlphaExposureError", 1);
         EXPECT_EQ(First(r).AlphaCounts, 2150);
         // The -1 marker is scaled like a value: -1 × 0.027 and, for doses, -1 × 0.1.
         EXPECT_DOUBLE_EQ(Second(r).AlphaExposure, -0.027);
         EXPECT_DOUBLE_EQ(Second(r).AlphaConcentration, -0.027);
         EXPECT_DOUBLE_EQ(Second(r).BetaAvgConcentration, -0.027);
         EXPECT_DOUBLE_EQ(Second(r).AlphaDose, -0.1);
         EXPECT_DOUBLE_EQ(Second(r).BetaDose, -0.1);
         // Error markers stay at -1.
         EXPECT_EQ(Second(r).AlphaConcentrationError, -1);
         EXPECT_EQ(r.Units.ExposureUnit, QStringLiteral("pCih/L"));
         EXPECT_EQ(r.Units.DoseUnit, QStringLiteral("mrem"));
         EXPECT_EQ(r.Units.ConcentrationUnit, QStringLiteral("pCi/L"));
     }},
};

TEST_F(Evaluation, EdgeCases) {
    for (const EdgeCase& c : EdgeCases) {
        SCOPED_TRACE(c.name);
        // Data must be rebuilt for every case. Otherwise each change would stack on the previous
        // case's. The results record is reused and so must be fully overwritten by each run.
        data = WorkedExample();
        c.change(*data);
        Run(c.unitCode);
        // An ASSERT failure ends the whole test, so the remaining cases are not run.
        ASSERT_EQ(results->ResultsValid, 1);
        c.check(*results);
        ExpectAllFinite();
    }
}

// Running in US and then SI must give the worked SI values, which shows the second run starts from
// the counts rather than converting the US numbers back.
TEST_F(Evaluation, SwitchingUnitsRecomputesFromTheCounts) {
    Run(UnitsUS);
    Run(UnitsSI);
    ExpectWorked(1);
    ExpectWorked(2);
    EXPECT_EQ(results->Units.ExposureUnit, QStringLiteral("Bqh/m\u00B3"));
}

// Only 0 and 1 exist; any other code evaluates in SI and says so, rather than
// labelling SI numbers with the units of an earlier US run.
TEST_F(Evaluation, AnUnknownUnitCodeGivesSiValuesWithSiUnits) {
    Run(UnitsUS);
    // Code 2 is neither UnitsSI nor UnitsUS.
    Run(2);
    ExpectWorked(1);
    EXPECT_EQ(results->Units.ExposureUnit, QStringLiteral("Bqh/m\u00B3"));
    EXPECT_EQ(results->Units.DoseUnit, QStringLiteral("\u00B5Sv"));
}

TEST_F(Evaluation, WithoutDataTheResultsStayAsTheyWere) {
    Run();
    // Marks the data invalid and changes a count, so any recomputation would show up in interval
    // 1.
    data->DataValid = 0;
    data->Intervals[0].RoiCounts[0] = 0;
    // A US run on invalid data must leave the SI values, the valid flag and the SI labels
    // untouched.
    Run(UnitsUS);
    EXPECT_EQ(results->ResultsValid, 1);
    ExpectWorked(1);
    EXPECT_EQ(results->Units.ExposureUnit, QStringLiteral("Bqh/m\u00B3"));
}

// What the user gets when the data give nothing to divide by: the affected values
// read below the detection limit, with limits of 0, and the rest stays exact.
TEST_F(Evaluation, ZeroStorageIntervalReportsNothing) {
    // No interval time: values become -1 and limits 0 in both intervals.
    data->StorageInterval = 0;
    Run();
    ASSERT_EQ(results->ResultsValid, 1);
    for (int i : {1, 2}) {
        ExpectEqual(i, AlphaReported, 4, -1);
        ExpectEqual(i, BetaReported, 4, -1);
        ExpectEqual(i, AlphaLimits, 4, 0);
        ExpectEqual(i, BetaLimits, 4, 0);
        // The end time is not advanced past the 14:05 start.
        EXPECT_EQ(Interval(i).EndTime.Hour, 14);
    }
    // Counts do not depend on the interval time and stay exact.
    EXPECT_EQ(Interval(2).AlphaCounts, 4480);
    ExpectAllFinite();
}

TEST_F(Evaluation, IntervalWithoutPumpTimeFromFirmware12ReportsNothingForThatInterval) {
    // Gives interval 1 no pump time under firmware 12, while interval 2 keeps the worked data.
    data->Intervals[0].Minutes = 100;
    Run();
    ASSERT_EQ(results->ResultsValid, 1);
    EXPECT_EQ(Interval(1).PumpTimePercent, 0);
    ExpectEqual(1, AlphaReported, 4, -1);
    ExpectEqual(1, BetaReported, 4, -1);
    ExpectEqual(1, AlphaLimits, 4, 0);
    ExpectEqual(1, BetaLimits, 4, 0);
    ExpectWorked(2);  // interval 2 still subtracts interval 1's counts
    ExpectAllFinite();
}

TEST_F(Evaluation, ZeroBetaDetectionRateReportsNoBeta) {
    data->BetaDetectionRate = 0;
    Run();
    ASSERT_EQ(results->ResultsValid, 1);
    for (int i : {1, 2}) {
        ExpectEqual(i, BetaReported, 4, -1);
        ExpectEqual(i, BetaLimits, 4, 0);
        // The beta counts are still reported unchanged.
        EXPECT_EQ(Interval(i).BetaCounts, i == 1 ? 2000 : 4100);
    }
    // Every beta result except the counts. Excluding these lets ExpectWorked confirm that alpha is
    // untouched.
    const Field beta[] = {&TIntervalResults::BetaExposure,
                          &TIntervalResults::BetaExposureError,
                          &TIntervalResults::BetaExposureDL,
                          &TIntervalResults::BetaDose,
                          &TIntervalResults::BetaDoseDL,
                          &TIntervalResults::BetaAvgConcentration,
                          &TIntervalResults::BetaAvgConcentrationDL,
                          &TIntervalResults::BetaConcentration,
                          &TIntervalResults::BetaConcentrationError,
                          &TIntervalResults::BetaConcentrationDL,
                          &TIntervalResults::BetaAvgConcentrationError};
    ExpectWorked(1, beta, std::size(beta));
    ExpectWorked(2, beta, std::size(beta));
    ExpectAllFinite();
}

TEST_F(Evaluation, Cal2Of100OrMoreReportsNothing) {
    // 100 is the lowest value that must report nothing, and 255 is the largest a uint8_t holds.
    for (uint8_t cal2 : {100, 101, 255}) {
        SCOPED_TRACE(cal2);
        data->Calibration[1] = cal2;
        Run();
        ASSERT_EQ(results->ResultsValid, 1);
        for (int i : {1, 2}) {
            ExpectEqual(i, AlphaReported, 4, -1);
            ExpectEqual(i, BetaReported, 4, -1);
            // Only the alpha limits are required to be 0 here.
            ExpectEqual(i, AlphaLimits, 4, 0);
        }
        ExpectAllFinite();
    }
}

TEST_F(Evaluation, NegativeCountsFromADamagedFileNeverGiveNaN) {
    // Negative counts in both ROI1 and ROI2 and beta must still leave every result finite.
    data->Intervals[0].RoiCounts[0] = -5;
    data->Intervals[0].RoiCounts[1] = -7;
    data->Intervals[1].RoiCounts[3] = -1000;
    data->Intervals[1].BetaCounts = -3;
    Run();
    ASSERT_EQ(results->ResultsValid, 1);
    ExpectAllFinite();
}

// A failed run must not leave the record passing for the results of the new data.
TEST_F(Evaluation, DamagedStartTimeLeavesNoValidResults) {
    // A successful first run sets ResultsValid, so the final check shows that the failed run
    // cleared it.
    Run();
    // The date 31.4 does not exist, so converting the start time must fail.
    data->StartTime.Day = 31;
    data->StartTime.Month = 4;
    try {
        Run();
        FAIL() << "no conversion error";
    } catch (const ConversionError& error) {
        // The error text must quote the damaged start time as day.month.year hour:minute.
        EXPECT_TRUE(error.text().contains(QStringLiteral("'31.4.2011 14:05'"))) << error.text().toStdString();
    }
    EXPECT_NE(results->ResultsValid, 1);
}

TEST_F(Evaluation, MoreIntervalsThanTheRecordHoldsAreRefused) {
    Run();
    // One more than the record holds must be refused before any interval is read.
    data->IntervalCount = MaxIntervals + 1;
    EXPECT_THROW(Run(), ConversionError);
    // The earlier valid results must not survive the refused run.
    EXPECT_NE(results->ResultsValid, 1);

    // Exactly MaxIntervals is accepted. The extra intervals beyond the worked two are only
    // required to give finite values.
    data->IntervalCount = MaxIntervals;  // the full record is fine
    Run();
    EXPECT_EQ(results->ResultsValid, 1);
    EXPECT_EQ(results->IntervalCount, MaxIntervals);
    ExpectAllFinite();
}

}  // namespace
