// The texts the main window shows, as plain functions of the records, so that the
// window and the command line show the same thing from the same code; the
// coefficients as the evaluation gets them.
#pragma once

#include <QString>
#include <QStringList>

#include "evaluation/TalvikCalculations.h"
#include "link/NimbrelGlobalDefinitions.h"

// INFO panel texts.
QString SerialNumberText(const TInstrumentData& data);   // "1234 FW:12"
QString TimePeriodText(const TInstrumentData& data);     // start " ... " end; throws for a damaged start time
QString OperationModeText(const TInstrumentData& data);  // "Filter Analysis" / "Sampling with Pump"

// RESULTS panel texts; bold when the value is measured (strictly above 0), "not
// evaluated" when there is neither a value nor a limit.
struct TResultText {
    QString text;
    bool bold;
};
TResultText ExposureText(double value, double error, double limit, const QString& unit);
TResultText DoseText(double value, double limit, const QString& unit);

// A coefficient as its edit shows it: exponent(3, 1), in rem/nCi for US units.
QString CoefficientText(double svPerBq, uint8_t unitSystem);
QString CoefficientUnit(uint8_t unitSystem);
// Coefficients read back from edit texts (US e(50) converted to Sv/Bq); throws
// ConversionError for a text that is not a number.
void ReadCoefficientTexts(const QString& alpha, const QString& beta, const QString& breathingRate, uint8_t unitSystem,
                          TDoseCoefficients& coefficients);
// One field of them as the window checks it before an action: an e(50) as typed (in
// the field's own unit), which must also fit a single-precision number; the breathing
// rate, a signed 32-bit integer of which the low 16 bits count. Both throw
// ConversionError.
float CoefficientFromText(const QString& text);
uint16_t BreathingRateFromText(const QString& text);
// What is said of a field whose text cannot be read: the field, the reason, and the
// form it expects, by an example in the user's decimal separator:
//   BETA e(50) cannot be read: 'abc' is not a valid floating point value.
//   Type a number such as 1.50E-7, with '.' as the decimal separator.
QString UnreadableFieldText(const QString& field, const QString& reason, const QString& example);
// The coefficients of a record as the evaluation gets them after a download or a
// load: shown in the edits and read back, so rounded to three significant digits.
TDoseCoefficients CoefficientsAsShown(const TInstrumentData& data, uint8_t unitSystem);
TDoseCoefficients CoefficientsOfRecord(const TInstrumentData& data);
