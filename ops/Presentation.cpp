/*
 * Builds the panel texts from a data record and carries dose coefficients between the record, the
 * edit texts and the evaluation. A result text shows either a measured value, an upper limit as "<
 * limit" or "not evaluated", and only a measured value is bold. Coefficients become text in the
 * unit system's form and are read back through ReadCoefficientTexts; CoefficientsAsShown sends a
 * record's coefficients through that round trip, so the evaluation gets exactly what the edits
 * display. The field readers throw ConversionError for text that does not fit the record's types.
 */
#include <QCoreApplication>

#include "Presentation.h"

#include <cmath>
#include <limits>

#include "evaluation/NimbrelTimeConversions.h"
#include "platform/Errors.h"
#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Presentation)
};
}  // namespace

QString SerialNumberText(const TInstrumentData& data) {
    return FormatInteger(data.SerialNumber) + QStringLiteral(" FW:") + FormatInteger(data.FirmwareVersion);
}

QString TimePeriodText(const TInstrumentData& data) {
    // The end is computed as in DataFileName, and StampDateTimeText can throw for a damaged start
    // time.
    const TInstrumentTime end =
        AddMinutes(data.StartTime, static_cast<uint32_t>(data.IntervalCount) * data.StorageInterval);
    return StampDateTimeText(data.StartTime) + QStringLiteral(" ... ") + StampDateTimeText(end);
}

QString OperationModeText(const TInstrumentData& data) {
    return (data.ModeFlags & ModeFilterAnalysis) ? L10n::tr("Filter Analysis") : L10n::tr("Sampling with Pump");
}

// The cases are checked in order: "not evaluated" first, then a value above 0 with its error in
// percent, and any other value falls back to the limit. E.g. value 0 with limit 0.12 gives "< "
// and the limit, not bold.
TResultText ExposureText(double value, double error, double limit, const QString& unit) {
    if (NotEvaluated(value, limit)) return {NotEvaluatedText(), false};
    if (value > 0)
        return {FormatFixed(value, 6, 2) + QLatin1Char(' ') + unit + QStringLiteral(" ±") + FormatFixed(error, 2, 0) +
                    QLatin1Char('%'),
                true};
    return {QStringLiteral("< ") + FormatFixed(limit, 6, 2) + QLatin1Char(' ') + unit, false};
}

TResultText DoseText(double value, double limit, const QString& unit) {
    if (NotEvaluated(value, limit)) return {NotEvaluatedText(), false};
    if (value > 0) return {FormatFixed(value, 5, 1) + QLatin1Char(' ') + unit, true};
    return {QStringLiteral("< ") + FormatFixed(limit, 5, 1) + QLatin1Char(' ') + unit, false};
}

QString CoefficientText(double svPerBq, uint8_t unitSystem) {
    // For US units the Sv/Bq value is multiplied by SvBqToRemNCi before formatting; the value
    // passed in stays in Sv/Bq.
    return FormatExponent(unitSystem == UnitsUS ? svPerBq * SvBqToRemNCi : svPerBq, 3, 1);
}

QString CoefficientUnit(uint8_t unitSystem) {
    return unitSystem == UnitsUS ? QStringLiteral("rem/nCi") : QStringLiteral("Sv/Bq");
}

float CoefficientFromText(const QString& text) {
    const double value = ParseFloat(text);
    // Beyond a single-precision number the coefficient would be infinite, and so
    // would every dose; converted to the other unit system it could not be shown.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max()))
        throw ConversionError(L10n::tr("'%1' is too large for a dose coefficient").arg(text));
    return static_cast<float>(value);
}

uint16_t BreathingRateFromText(const QString& text) {
    const int64_t value = ParseInteger(text);
    // The text must fit a signed 32-bit integer, and only its low 16 bits are kept; e.g. 65537
    // gives 1, and -1 gives 65535.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw ConversionError(L10n::tr("'%1' is not a valid integer value").arg(text));
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFFF);
}

QString UnreadableFieldText(const QString& field, const QString& reason, const QString& example) {
    // The example decides the wording: an example containing the user's decimal separator is
    // described as a decimal number, and any other as a whole number.
    const QChar separator = Regional().decimalSeparator;
    const QString form =
        example.contains(separator)
            ? L10n::tr("a number such as %1, with '%2' as the decimal separator").arg(example, separator)
            : L10n::tr("a whole number such as %1").arg(example);
    return L10n::tr("%1 cannot be read: %2.\nType %3.").arg(field, reason, form);
}

// US values are typed in rem/nCi and multiplied by RemNCiToSvBq, so the two e(50) fields end in
// Sv/Bq. The breathing rate can throw, as BreathingRateFromText does. The other fields of
// coefficients are left as they were.
void ReadCoefficientTexts(const QString& alpha, const QString& beta, const QString& breathingRate, uint8_t unitSystem,
                          TDoseCoefficients& coefficients) {
    coefficients.AlphaDoseCoefficient = static_cast<float>(ParseFloat(alpha));
    coefficients.BetaDoseCoefficient = static_cast<float>(ParseFloat(beta));
    coefficients.BreathingRate = BreathingRateFromText(breathingRate);
    if (unitSystem == UnitsUS) {
        coefficients.AlphaDoseCoefficient = static_cast<float>(coefficients.AlphaDoseCoefficient * RemNCiToSvBq);
        coefficients.BetaDoseCoefficient = static_cast<float>(coefficients.BetaDoseCoefficient * RemNCiToSvBq);
    }
}

TDoseCoefficients CoefficientsOfRecord(const TInstrumentData& data) {
    TDoseCoefficients coefficients{};
    coefficients.AlphaDoseCoefficient = data.AlphaDoseCoefficient;
    coefficients.BetaDoseCoefficient = data.BetaDoseCoefficient;
    coefficients.BreathingRate = data.BreathingRate;
    // The two auxiliary record values are narrowed to float here.
    coefficients.AlphaCoefficientAux = static_cast<float>(data.AlphaCoefficientAux);
    coefficients.BetaDetectionRate = static_cast<float>(data.BetaDetectionRate);
    return coefficients;
}

TDoseCoefficients CoefficientsAsShown(const TInstrumentData& data, uint8_t unitSystem) {
    // Starting from the record keeps the auxiliary fields. Only the two e(50) values and the
    // breathing rate are replaced by their displayed-and-read-back forms; e.g. 1.2345E-7 Sv/Bq
    // becomes 1.23E-7. In US units the rounding happens in rem/nCi before the conversion back.
    TDoseCoefficients coefficients = CoefficientsOfRecord(data);
    ReadCoefficientTexts(CoefficientText(coefficients.AlphaDoseCoefficient, unitSystem),
                         CoefficientText(coefficients.BetaDoseCoefficient, unitSystem),
                         FormatInteger(coefficients.BreathingRate), unitSystem, coefficients);
    return coefficients;
}
