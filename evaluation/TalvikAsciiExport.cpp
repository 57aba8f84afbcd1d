// The ASCII export: a tab-separated Windows-1252 text with CR LF line ends that a
// spreadsheet opens, holding the record's settings, the spectrum and one row per
// storage interval with the counts and the results.
#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "NimbrelTimeConversions.h"
#include "TalvikCalculations.h"
#include "platform/Errors.h"
#include "platform/NumberForms.h"
#include "platform/Windows1252.h"

namespace {

const QLatin1Char Tab('\t');

class ExportFile {
public:
    explicit ExportFile(QFile& file) : file_(file) {}

    void Line(const QString& text = QString()) {
        const QByteArray bytes = ToWindows1252(text) + "\r\n";
        if (file_.write(bytes) != bytes.size()) Fail();
    }

    void Finish() {
        if (!file_.flush()) Fail();
        file_.close();
    }

private:
    [[noreturn]] void Fail() {
        const QString reason = file_.errorString();
        file_.close();
        throw FileSystemError(QStringLiteral("Cannot write the export file %1: %2").arg(file_.fileName(), reason));
    }

    QFile& file_;
};

QString Value(double v) { return FormatFixed(v, 6, 2); }

// A value not above 0 is below its detection limit (the marker is scaled in US units).
QString ValueOrBdl(double v) { return v > 0.0 ? Value(v) : QStringLiteral("B.D.L."); }

QString ErrorIfReported(double value, double error) { return value > 0.0 ? FormatFixed(error, 3, 1) : QString(); }

QString Coefficient(double v) { return FormatExponent(v, 4, 1); }

QStringList ChannelFields(double exposure, double exposureError, double exposureDL, double concentration,
                          double concentrationError, double concentrationDL, double dose) {
    return {ValueOrBdl(exposure),      ErrorIfReported(exposure, exposureError),
            Value(exposureDL),         ValueOrBdl(concentration),
            ErrorIfReported(concentration, concentrationError), Value(concentrationDL),
            ValueOrBdl(dose)};
}

QString IntervalRow(const TIntervalRecord& counts, const TIntervalResults& r) {
    QStringList fields{StampDateTimeText(r.EndTime), FormatInteger(counts.Minutes)};
    for (int32_t roi : counts.RoiCounts) fields << FormatInteger(roi);
    fields << FormatInteger(counts.BetaCounts) << QString();
    fields << ChannelFields(r.AlphaExposure, r.AlphaExposureError, r.AlphaExposureDL, r.AlphaConcentration,
                            r.AlphaConcentrationError, r.AlphaConcentrationDL, r.AlphaDose);
    fields << QString();
    fields << ChannelFields(r.BetaExposure, r.BetaExposureError, r.BetaExposureDL, r.BetaConcentration,
                            r.BetaConcentrationError, r.BetaConcentrationDL, r.BetaDose);
    return fields.join(Tab);
}

QString UnitHeadings(const TUnitStrings& u) {
    const QString e = QLatin1Char('[') + u.ExposureUnit + QLatin1Char(']');
    const QString k = QLatin1Char('[') + u.ConcentrationUnit + QLatin1Char(']');
    const QString d = QLatin1Char('[') + u.DoseUnit + QLatin1Char(']');
    const QString percent = QStringLiteral("[%]");
    return QStringList{e, percent, e, k, percent, k, d}.join(Tab);
}

void WriteAssignments(ExportFile& out, const TInstrumentData& data) {
    out.Line(QStringLiteral("ASSIGNMENTS >>\tSerial Number\tUser-ID\tLabel 1\tLabel 2\tLabel 3"));
    out.Line(QStringList{QString(), FormatInteger(data.SerialNumber), FormatInteger(data.UserId),
                         FormatInteger(data.CountryCode), FormatInteger(data.RegionCode), FormatInteger(data.EntryCode)}
                 .join(Tab));
}

// e(50) is kept in Sv/Bq; US units show it in rem/nCi.
void WriteCoefficients(ExportFile& out, const TInstrumentData& data, uint8_t unitCode, const TDoseCoefficients& c) {
    const bool us = unitCode == UnitsUS;
    const double factor = us ? SvBqToRemNCi : 1.0;
    out.Line(QStringLiteral("COEFFICIENTS >>\tMode\tBreathing Rate\te(50)-ALPHA\te(50)-BETA\tBETA Detection Rate"));
    out.Line(us ? QStringLiteral("\t\t[m\u00B3/a]\t[rem/nCi]\t[rem/nCi}\t[%]")
                : QStringLiteral("\t\t[m\u00B3/a]\t[Sv/Bq]\t[Sv/Bq}\t[%]"));
    const QString mode = (data.ModeFlags & ModeFilterAnalysis) != 0 ? QStringLiteral("Filter Analysis")
                                                                     : QStringLiteral("Sampling with Pump");
    out.Line(QStringList{QString(), mode, FormatFixed(c.BreathingRate, 4, 0),
                         Coefficient(static_cast<double>(c.AlphaDoseCoefficient) * factor),
                         Coefficient(static_cast<double>(c.BetaDoseCoefficient) * factor),
                         Coefficient(c.BetaDetectionRate)}
                 .join(Tab));
}

void WriteInitialisation(ExportFile& out, const TInstrumentData& data) {
    out.Line(QStringLiteral("INITIALISATION >>\tSpectrum Offset\tROI1-L\tROI1-H\tROI2-L\tROI2-H\tROI3-L\tROI3-H"
                            "\tROI4-L\tROI4-H\tROI5-L\tROI5-H"));
    QStringList fields{QString(), FormatInteger(data.SpectrumOffset)};
    for (uint8_t limit : data.RoiLimits) fields << FormatInteger(limit);
    out.Line(fields.join(Tab));
    out.Line();
    out.Line();
    out.Line(QStringLiteral("CALIBRATION >>\tCAL1\tCAL2\tCAL3\tCAL4"));
    QStringList cal{QString()};
    for (uint8_t value : data.Calibration) cal << FormatInteger(value);
    out.Line(cal.join(Tab));
}

// A damaged file may claim more channels than the record holds.
void WriteSpectrum(ExportFile& out, const TInstrumentData& data) {
    const int channels = std::clamp(data.ChannelCount, 0, MaxChannels);
    QString numbers = QStringLiteral("ALPHA SPECTRUM >>\t[CHANNEL]");
    QString counts = QStringLiteral("\t[COUNTS]");
    for (int n = 1; n <= channels; ++n) {
        numbers += Tab + FormatInteger(n);
        counts += Tab + FormatInteger(data.Spectrum[n - 1]);
    }
    out.Line(numbers);
    out.Line(counts);
}

void WriteTimeDistribution(ExportFile& out, const TInstrumentData& data, const TMeasurementData& results) {
    out.Line(QStringLiteral("TIME DISTRIBUTION >>\t\tBASIC DATA\t\t\t\t\t\t\tALPHA RESULTS\t\t\t\t\t\t\t\tBETA RESULTS"));
    const QString channelHeadings =
        QStringLiteral("EXPOSURE\tEXP.-ERROR\tEXP.-DL\tCONCENTRATION\tCONC.-ERROR\tCONC.-DL\tDOSE");
    out.Line(QStringLiteral("Time\tINTERVAL\tROI1\tROI2\tROI3\tROI4\tROI5\tBETA\t\t") + channelHeadings +
             QStringLiteral("\t\t") + channelHeadings);
    const QString units = UnitHeadings(results.Units);
    out.Line(QStringLiteral("\t[min]\t[cts]\t[cts]\t[cts]\t[cts]\t[cts]\t[cts]\t\t") + units + QStringLiteral("\t\t") +
             units);
    // Both records hold at most MaxIntervals; a damaged count never reads past them.
    const int rows = std::min({static_cast<int>(data.IntervalCount), results.IntervalCount, MaxIntervals});
    for (int i = 1; i <= rows; ++i) out.Line(IntervalRow(data.Intervals[i - 1], results.Intervals[i - 1]));
}

}  // namespace

void WriteAsciiExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                      uint8_t unitCode, const TMeasurementData& results) {
    if (data.DataValid != 1 || results.ResultsValid != 1) return;
    QFile file(targetFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    ExportFile out(file);
    out.Line(QStringLiteral("Talvik data exported from: ") + QFileInfo(dataFileName).fileName());
    out.Line();
    out.Line();
    WriteAssignments(out, data);
    out.Line();
    out.Line();
    WriteCoefficients(out, data, unitCode, results.Coefficients);
    out.Line();
    out.Line();
    WriteInitialisation(out, data);
    out.Line();
    out.Line();
    WriteSpectrum(out, data);
    out.Line();
    out.Line();
    WriteTimeDistribution(out, data, results);
    out.Finish();
}
