// The INFO and RESULTS panels, the coefficient fields and the unit switch.
#include <limits>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "evaluation/NimbrelTimeConversions.h"
#include "platform/ErrorReport.h"
#include "platform/NumberForms.h"

namespace {

void SetEditLook(QLineEdit* edit, const QColor& background, const QColor& text, bool bold) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    edit->setPalette(palette);
    QFont font = edit->font();
    font.setBold(bold);
    edit->setFont(font);
}

void SetBold(QLineEdit* edit, bool bold) {
    QFont font = edit->font();
    font.setBold(bold);
    edit->setFont(font);
}

// "12.34 Bqh/m³ ±8%" when measured, "< 0.20 Bqh/m³" below the detection limit. A value
// counts as measured only when it is strictly above 0 (NaN is not).
void ShowExposure(QLineEdit* edit, double value, double error, double limit, const QString& unit) {
    const bool measured = value > 0;
    SetBold(edit, measured);
    edit->setText(measured ? FormatFixed(value, 6, 2) + QLatin1Char(' ') + unit + QStringLiteral(" ±") +
                                 FormatFixed(error, 2, 0) + QLatin1Char('%')
                           : QStringLiteral("< ") + FormatFixed(limit, 6, 2) + QLatin1Char(' ') + unit);
}

void ShowDose(QLineEdit* edit, double value, double limit, const QString& unit) {
    const bool measured = value > 0;
    SetBold(edit, measured);
    edit->setText(measured ? FormatFixed(value, 5, 1) + QLatin1Char(' ') + unit
                           : QStringLiteral("< ") + FormatFixed(limit, 5, 1) + QLatin1Char(' ') + unit);
}

// The breathing rate edit reads as a signed 32-bit integer of which the low 16 bits
// are used.
uint16_t ReadBreathingRate(const QString& text) {
    const int64_t value = ParseInteger(text);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFFF);
}

}  // namespace

void TMainWindow::ShowInfoPanel() {
    const TInstrumentData& data = *Talvik().InstrumentData;
    if (data.DataValid != 1) {
        for (QLineEdit* edit : {IntervalEdit, SerialNumberEdit, UserIDEdit, CountryCodeEdit, RegionCodeEdit,
                                EntryCodeEdit, TimePeriodEdit})
            edit->clear();
        return;
    }
    IntervalEdit->setText(FormatInteger(data.StorageInterval));
    SerialNumberEdit->setText(FormatInteger(data.SerialNumber) + QStringLiteral(" FW:") +
                              FormatInteger(data.FirmwareVersion));
    UserIDEdit->setText(FormatInteger(data.UserId));
    CountryCodeEdit->setText(FormatInteger(data.CountryCode));
    RegionCodeEdit->setText(FormatInteger(data.RegionCode));
    EntryCodeEdit->setText(FormatInteger(data.EntryCode));
    // A damaged start time throws here; the edits above keep their new texts.
    const TInstrumentTime end =
        AddMinutes(data.StartTime, static_cast<uint32_t>(data.IntervalCount) * data.StorageInterval);
    TimePeriodEdit->setText(StampDateTimeText(data.StartTime) + QStringLiteral(" ... ") + StampDateTimeText(end));
    if (data.ModeFlags & ModeFilterAnalysis) {
        SetEditLook(OperationModeEdit, QColor(255, 0, 0), Qt::white, true);
        OperationModeEdit->setText(QStringLiteral("Filter Analysis"));
    } else {
        SetEditLook(OperationModeEdit, QColor(192, 192, 192), Qt::black, false);
        OperationModeEdit->setText(QStringLiteral("Sampling with Pump"));
    }
}

void TMainWindow::ShowResultsPanel() {
    const TMeasurementData& results = *Talvik().MeasurementData;
    if (results.ResultsValid != 1 || results.IntervalCount <= 0 || results.IntervalCount > MaxIntervals) {
        for (QLineEdit* edit : {AlphaExposureEdit, BetaExposureEdit, AlphaDoseEdit, BetaDoseEdit}) edit->clear();
        return;
    }
    const TIntervalResults& last = results.Intervals[results.IntervalCount - 1];
    const TUnitStrings& units = results.Units;
    ShowExposure(AlphaExposureEdit, last.AlphaExposure, last.AlphaExposureError, last.AlphaExposureDL,
                 units.ExposureUnit);
    ShowDose(AlphaDoseEdit, last.AlphaDose, last.AlphaDoseDL, units.DoseUnit);
    ShowExposure(BetaExposureEdit, last.BetaExposure, last.BetaExposureError, last.BetaExposureDL,
                 units.ExposureUnit);
    ShowDose(BetaDoseEdit, last.BetaDose, last.BetaDoseDL, units.DoseUnit);
}

TDoseCoefficients TMainWindow::BuildDoseCoefficients() const {
    const TInstrumentData& data = *Talvik().InstrumentData;
    TDoseCoefficients coefficients{};
    coefficients.AlphaDoseCoefficient = data.AlphaDoseCoefficient;
    coefficients.BetaDoseCoefficient = data.BetaDoseCoefficient;
    coefficients.BreathingRate = data.BreathingRate;
    coefficients.AlphaCoefficientAux = static_cast<float>(data.AlphaCoefficientAux);
    coefficients.BetaDetectionRate = static_cast<float>(data.BetaDetectionRate);
    return coefficients;
}

void TMainWindow::ShowDoseCoefficients(const TDoseCoefficients& coefficients) {
    const bool us = UnitSystem == UnitsUS;
    const QString unit = us ? QStringLiteral("rem/nCi") : QStringLiteral("Sv/Bq");
    const double factor = us ? SvBqToRemNCi : 1.0;
    AlphaDosisCoefficientLabel->setText(unit);
    BetaDoseCoefficientLabel->setText(unit);
    AlphaDoseCoefficientEdit->setText(FormatExponent(coefficients.AlphaDoseCoefficient * factor, 3, 1));
    BetaDoseCoefficientEdit->setText(FormatExponent(coefficients.BetaDoseCoefficient * factor, 3, 1));
    BreathingRateEdit->setText(FormatInteger(coefficients.BreathingRate));
}

void TMainWindow::ReadDoseCoefficients(TDoseCoefficients& coefficients) const {
    coefficients.AlphaDoseCoefficient = static_cast<float>(ParseFloat(AlphaDoseCoefficientEdit->text()));
    coefficients.BetaDoseCoefficient = static_cast<float>(ParseFloat(BetaDoseCoefficientEdit->text()));
    coefficients.BreathingRate = ReadBreathingRate(BreathingRateEdit->text());
    if (UnitSystem == UnitsUS) {
        coefficients.AlphaDoseCoefficient = static_cast<float>(coefficients.AlphaDoseCoefficient * RemNCiToSvBq);
        coefficients.BetaDoseCoefficient = static_cast<float>(coefficients.BetaDoseCoefficient * RemNCiToSvBq);
    }
}

namespace {
// Relabels first; both edits are read before either is written, so a text that is
// not a number leaves both numbers as they were.
void ConvertCoefficients(QLineEdit* alpha, QLineEdit* beta, QLabel* alphaUnit, QLabel* betaUnit,
                         const QString& unit, double factor) {
    alphaUnit->setText(unit);
    betaUnit->setText(unit);
    const double alphaValue = ParseFloat(alpha->text());
    const double betaValue = ParseFloat(beta->text());
    alpha->setText(FormatExponent(alphaValue * factor, 3, 1));
    beta->setText(FormatExponent(betaValue * factor, 3, 1));
}
}  // namespace

void TMainWindow::ConvertCoefficientsToUs() {
    ConvertCoefficients(AlphaDoseCoefficientEdit, BetaDoseCoefficientEdit, AlphaDosisCoefficientLabel,
                        BetaDoseCoefficientLabel, QStringLiteral("rem/nCi"), SvBqToRemNCi);
}

void TMainWindow::ConvertCoefficientsToSi() {
    ConvertCoefficients(AlphaDoseCoefficientEdit, BetaDoseCoefficientEdit, AlphaDosisCoefficientLabel,
                        BetaDoseCoefficientLabel, QStringLiteral("Sv/Bq"), RemNCiToSvBq);
}

void TMainWindow::CalculateResults() {
    if (Talvik().InstrumentData->DataValid != 1) return;
    TDoseCoefficients coefficients = BuildDoseCoefficients();
    ReadDoseCoefficients(coefficients);
    Evaluate(*Talvik().InstrumentData, UnitSystem, *Talvik().MeasurementData, coefficients);
    ShowResultsPanel();
    RedrawTimeDistributionIfVisible();
}

void TMainWindow::UnitsButtonClick() {
    if (UnitSystem != UnitsSI) {
        UnitSystem = UnitsSI;
        UnitsButton->setText(QStringLiteral("SI -> US"));
        ConvertCoefficientsToSi();
    } else {
        UnitSystem = UnitsUS;
        UnitsButton->setText(QStringLiteral("US -> SI"));
        ConvertCoefficientsToUs();
    }
    TDoseCoefficients coefficients = BuildDoseCoefficients();
    ReadDoseCoefficients(coefficients);
    Evaluate(*Talvik().InstrumentData, UnitSystem, *Talvik().MeasurementData, coefficients);
    ShowResultsPanel();
    RedrawTimeDistributionIfVisible();
}
