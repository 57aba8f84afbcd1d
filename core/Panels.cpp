// The INFO and RESULTS panels, the coefficient fields and the unit switch.
#include "MainWindow.h"
#include "TalvikMain.h"
#include "ops/Presentation.h"
#include "platform/NumberForms.h"
#include "windows/TalvikGraphics.h"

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

void Show(QLineEdit* edit, const TResultText& shown) {
    QFont font = edit->font();
    font.setBold(shown.bold);
    edit->setFont(font);
    edit->setText(shown.text);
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
    SerialNumberEdit->setText(SerialNumberText(data));
    UserIDEdit->setText(FormatInteger(data.UserId));
    CountryCodeEdit->setText(FormatInteger(data.CountryCode));
    RegionCodeEdit->setText(FormatInteger(data.RegionCode));
    EntryCodeEdit->setText(FormatInteger(data.EntryCode));
    // A damaged start time throws here; the edits above keep their new texts.
    TimePeriodEdit->setText(TimePeriodText(data));
    const bool filter = data.ModeFlags & ModeFilterAnalysis;
    if (filter)
        SetEditLook(OperationModeEdit, QColor(255, 0, 0), Qt::white, true);
    else
        SetEditLook(OperationModeEdit, QColor(192, 192, 192), Qt::black, false);
    OperationModeEdit->setText(OperationModeText(data));
}

void TMainWindow::ClearMeasurement() {
    Talvik().InstrumentData->DataValid = 0;
    Talvik().MeasurementData->ResultsValid = 0;
    Talvik().CurrentFileName.clear();
    setWindowTitle(QString::fromLatin1(ProgramCaption));
    ShowInfoPanel();
    SetEditLook(OperationModeEdit, QColor(192, 192, 192), Qt::black, false);
    OperationModeEdit->clear();
    CommentEdit->clear();
    ShowResultsPanel();
    PaintSpectrum();
    if (GraphicWindow) GraphicWindow->hide();
    ExportButton->setEnabled(false);
}

void TMainWindow::ShowResultsPanel() {
    const TMeasurementData& results = *Talvik().MeasurementData;
    if (results.ResultsValid != 1 || results.IntervalCount <= 0 || results.IntervalCount > MaxIntervals) {
        for (QLineEdit* edit : {AlphaExposureEdit, BetaExposureEdit, AlphaDoseEdit, BetaDoseEdit}) edit->clear();
        return;
    }
    const TIntervalResults& last = results.Intervals[results.IntervalCount - 1];
    const TUnitStrings& units = results.Units;
    Show(AlphaExposureEdit,
         ExposureText(last.AlphaExposure, last.AlphaExposureError, last.AlphaExposureDL, units.ExposureUnit));
    Show(AlphaDoseEdit, DoseText(last.AlphaDose, last.AlphaDoseDL, units.DoseUnit));
    Show(BetaExposureEdit,
         ExposureText(last.BetaExposure, last.BetaExposureError, last.BetaExposureDL, units.ExposureUnit));
    Show(BetaDoseEdit, DoseText(last.BetaDose, last.BetaDoseDL, units.DoseUnit));
}

TDoseCoefficients TMainWindow::BuildDoseCoefficients() const { return CoefficientsOfRecord(*Talvik().InstrumentData); }

void TMainWindow::ShowDoseCoefficients(const TDoseCoefficients& coefficients) {
    AlphaDosisCoefficientLabel->setText(CoefficientUnit(UnitSystem));
    BetaDoseCoefficientLabel->setText(CoefficientUnit(UnitSystem));
    AlphaDoseCoefficientEdit->setText(CoefficientText(coefficients.AlphaDoseCoefficient, UnitSystem));
    BetaDoseCoefficientEdit->setText(CoefficientText(coefficients.BetaDoseCoefficient, UnitSystem));
    BreathingRateEdit->setText(FormatInteger(coefficients.BreathingRate));
}

void TMainWindow::ReadDoseCoefficients(TDoseCoefficients& coefficients) const {
    ReadCoefficientTexts(AlphaDoseCoefficientEdit->text(), BetaDoseCoefficientEdit->text(), BreathingRateEdit->text(),
                         UnitSystem, coefficients);
}

namespace {
// Relabels first; both edits are read before either is written, so a text that is
// not a number leaves both numbers as they were.
void ConvertCoefficients(QLineEdit* alpha, QLineEdit* beta, QLabel* alphaUnit, QLabel* betaUnit, const QString& unit,
                         double factor) {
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
