// The evaluation: counts to exposure, concentration and dose with errors and
// detection limits, in SI or US units; and the ASCII export of a measurement.
#pragma once

#include <cstdint>

#include <QCoreApplication>
#include <QString>

#include "link/NimbrelGlobalDefinitions.h"

constexpr uint8_t UnitsSI = 0;
constexpr uint8_t UnitsUS = 1;

// Unit factors: exact decimal constants, not 1/3700.
constexpr double UsExposureFactor = 0.027;  // Bq -> pCi for exposures and concentrations
constexpr double UsDoseFactor = 0.1;        // uSv -> mrem
constexpr double SvBqToRemNCi = 3703.7037037037037037;
constexpr double RemNCiToSvBq = 0.00027;

// A result below its detection limit is stored as this marker (scaled along in US
// units); every reader treats a value not above 0 as below the detection limit.
constexpr double BelowDetectionLimit = -1.0;

// A detection limit not above 0 was never computed: the evaluation had nothing to
// divide by (no beta detection rate, which instruments other than model 3 from
// firmware 10 do not report; no sampled time; a calibration that subtracts all). A
// value not above 0 beside such a limit was not evaluated at all and is shown as
// that, never as lying below a limit of 0. Its stored value stays the marker.
inline bool NotEvaluated(double value, double limit) { return !(value > 0) && !(limit > 0); }
inline QString NotEvaluatedText() { return QCoreApplication::translate("Evaluation", "not evaluated"); }

struct TUnitStrings {
    QString ExposureUnit;       // "Bqh/m³" or "pCih/L"
    QString DoseUnit;           // "µSv" or "mrem"
    QString ConcentrationUnit;  // "Bq/m³" or "pCi/L"
};

struct TDoseCoefficients {
    float AlphaDoseCoefficient;  // Sv/Bq
    float BetaDoseCoefficient;   // Sv/Bq
    uint16_t BreathingRate;      // m3 per year
    float AlphaCoefficientAux;
    float BetaDetectionRate;
};

struct TIntervalResults {
    double PumpTimePercent;
    TInstrumentTime EndTime;
    double AlphaCounts;
    double BetaCounts;
    double AlphaExposure;
    double AlphaExposureError;
    double AlphaExposureDL;
    double AlphaDose;
    double AlphaDoseDL;
    double BetaExposure;
    double BetaExposureError;
    double BetaExposureDL;
    double BetaDose;
    double BetaDoseDL;
    double AlphaConcentration;
    double AlphaConcentrationError;
    double AlphaConcentrationDL;
    double BetaConcentration;
    double BetaConcentrationError;
    double BetaConcentrationDL;
    double AlphaAvgConcentration;
    double AlphaAvgConcentrationError;
    double AlphaAvgConcentrationDL;
    double BetaAvgConcentration;
    double BetaAvgConcentrationError;
    double BetaAvgConcentrationDL;
};

struct TMeasurementData {
    uint8_t ResultsValid;
    uint8_t FilterAnalysis;
    int32_t IntervalCount;
    TUnitStrings Units;
    TDoseCoefficients Coefficients;
    // 1-based interval numbers of each quantity's largest value (1 when none is positive).
    int32_t AlphaCountsMaxIndex;
    int32_t BetaCountsMaxIndex;
    int32_t AlphaExposureMaxIndex;
    int32_t AlphaConcentrationMaxIndex;
    int32_t AlphaAvgConcentrationMaxIndex;
    int32_t AlphaExposureDLMaxIndex;
    int32_t AlphaConcentrationDLMaxIndex;
    int32_t AlphaAvgConcentrationDLMaxIndex;
    int32_t BetaExposureMaxIndex;
    int32_t BetaConcentrationMaxIndex;
    int32_t BetaAvgConcentrationMaxIndex;
    int32_t BetaExposureDLMaxIndex;
    int32_t BetaConcentrationDLMaxIndex;
    int32_t BetaAvgConcentrationDLMaxIndex;
    TInstrumentTime StartTime;
    // Intervals[i - 1] holds interval i.
    TIntervalResults Intervals[MaxIntervals];
};

// Evaluates the instrument data record into results; does nothing when DataValid is
// not 1. Throws ConversionError for a start time that is not a date and for an
// IntervalCount above MaxIntervals (a damaged file); ResultsValid is then 0, so no
// stale results pass for the new data. An interval with nothing to divide by (no
// sampled time, StorageInterval 0, CAL2 of 100 or more; BetaDetectionRate 0 for
// beta) reports its values as below the detection limit, with limits of 0. A unit
// code other than UnitsUS gives SI values with SI unit texts.
void Evaluate(const TInstrumentData& data, uint8_t unitCode, TMeasurementData& results,
              const TDoseCoefficients& coefficients);

// Writes the tab-separated Windows-1252 export as a whole through a temporary file, so
// that an older file of that name survives any failure; does nothing without valid
// data and results. A target that is not a regular file, or a file that cannot be
// created, written or put in place, throws FileSystemError with the system's reason;
// a start or end time that is not a date throws ConversionError before anything is
// written.
void WriteAsciiExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                      uint8_t unitCode, const TMeasurementData& results);
