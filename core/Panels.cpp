// The INFO and RESULTS panels, the coefficient fields and the unit switch.
#include <QCoreApplication>

#include <memory>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "ops/Presentation.h"
#include "platform/Errors.h"
#include "platform/NumberForms.h"
#include "windows/RefusedField.h"
#include "windows/TalvikGraphics.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
}  // namespace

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
double FactorTo(uint8_t unitSystem) { return unitSystem == UnitsUS ? SvBqToRemNCi : RemNCiToSvBq; }

// A coefficient's text in the other unit system, as exponent(3, 1).
QString ConvertedText(const QString& text, uint8_t target) {
    return FormatExponent(ParseFloat(text) * FactorTo(target), 3, 1);
}

// The results of the instrument data record with these coefficients, worked out beside
// the ones on show; a record without data leaves them as they are.
std::unique_ptr<TMeasurementData> EvaluatedAside(uint8_t unitSystem, const TDoseCoefficients& coefficients) {
    auto results = std::make_unique<TMeasurementData>(*Talvik().MeasurementData);
    Evaluate(*Talvik().InstrumentData, unitSystem, *results, coefficients);
    return results;
}
}  // namespace

TDoseCoefficients TMainWindow::ReadCoefficientFields() {
    const struct {
        QLineEdit* edit;
        const char* name;
        QString example;
        bool whole;
    } fields[] = {
        {AlphaDoseCoefficientEdit, QT_TRANSLATE_NOOP("MainWindow", "ALPHA e(50)"), CoefficientText(4.7e-5, UnitSystem),
         false},
        {BetaDoseCoefficientEdit, QT_TRANSLATE_NOOP("MainWindow", "BETA e(50)"), CoefficientText(1.5e-7, UnitSystem),
         false},
        {BreathingRateEdit, QT_TRANSLATE_NOOP("MainWindow", "Breathing Rate"), FormatInteger(DefaultBreathingRate),
         true},
    };
    for (const auto& field : fields) {
        try {
            if (field.whole)
                BreathingRateFromText(field.edit->text());
            else
                CoefficientFromText(field.edit->text());
        } catch (const ConversionError& error) {
            RefuseField(field.edit, L10n::tr(field.name), error.text(), field.example);
        }
    }
    TDoseCoefficients coefficients = BuildDoseCoefficients();
    ReadDoseCoefficients(coefficients);
    return coefficients;
}

// Both edits are read before either is written.
void TMainWindow::ConvertCoefficients(uint8_t target) {
    const QString alpha = ConvertedText(AlphaDoseCoefficientEdit->text(), target);
    const QString beta = ConvertedText(BetaDoseCoefficientEdit->text(), target);
    AlphaDosisCoefficientLabel->setText(CoefficientUnit(target));
    BetaDoseCoefficientLabel->setText(CoefficientUnit(target));
    AlphaDoseCoefficientEdit->setText(alpha);
    BetaDoseCoefficientEdit->setText(beta);
}

void TMainWindow::ConvertCoefficientsToUs() { ConvertCoefficients(UnitsUS); }

void TMainWindow::ConvertCoefficientsToSi() { ConvertCoefficients(UnitsSI); }

void TMainWindow::CalculateResults() {
    if (Talvik().InstrumentData->DataValid != 1) return;
    const TDoseCoefficients coefficients = ReadCoefficientFields();
    *Talvik().MeasurementData = *EvaluatedAside(UnitSystem, coefficients);
    ShowResultsPanel();
    RedrawTimeDistributionIfVisible();
}

// All or nothing: every field is read and the results in the other units are worked
// out before the window changes. A field that cannot be read, or an evaluation that
// fails, leaves units, labels, fields, results and the button's caption as they were;
// a half-made switch would show numbers of one unit system under the labels of the
// other, and the next recalculation would take them as such.
void TMainWindow::UnitsButtonClick() {
    const uint8_t target = UnitSystem == UnitsSI ? UnitsUS : UnitsSI;
    ReadCoefficientFields();  // every field readable, or the switch ends here
    TDoseCoefficients coefficients = BuildDoseCoefficients();
    ReadCoefficientTexts(ConvertedText(AlphaDoseCoefficientEdit->text(), target),
                         ConvertedText(BetaDoseCoefficientEdit->text(), target), BreathingRateEdit->text(), target,
                         coefficients);
    const std::unique_ptr<TMeasurementData> results = EvaluatedAside(target, coefficients);

    UnitSystem = target;
    if (target == UnitsUS) {
        UnitsButton->setText(L10n::tr("US -> SI"));
        ConvertCoefficientsToUs();
    } else {
        UnitsButton->setText(L10n::tr("SI -> US"));
        ConvertCoefficientsToSi();
    }
    *Talvik().MeasurementData = *results;
    ShowResultsPanel();
    RedrawTimeDistributionIfVisible();
}
