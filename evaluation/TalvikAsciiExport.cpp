// The ASCII export: a tab-separated Windows-1252 text with CR LF line ends that a
// spreadsheet opens, holding the record's settings, the spectrum and one row per
// storage interval with the counts and the results.
//
// The file is put together in memory and written at once. An export of 2048
// intervals holds some thirty thousand numbers, so the interval rows are written as
// bytes in place, without a text per field.
#include <algorithm>
#include <charconv>

#include <QFileInfo>
#include <QStringList>

#include <QCoreApplication>

#include "ExportTimeStamps.h"
#include "TalvikCalculations.h"
#include "platform/Files.h"
#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"
#include "platform/Windows1252.h"

namespace {
// The header's words are for people: in the language of the screen (numbers, units
// and the layout stay as they are).
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(AsciiExport)
};
}  // namespace

namespace {

const QLatin1Char Tab('\t');

class ExportText {
public:
    explicit ExportText(const RegionalForms& forms)
        : separatorByte(ToWindows1252(QString(forms.decimalSeparator)).at(0)), stamps(forms) {}

    void Line(const QString& text = QString()) {
        bytes += ToWindows1252(text);
        bytes += "\r\n";
    }

    QByteArray bytes;
    const char separatorByte;
    const TStampTextWriter stamps;
};

// One interval row after its time stamp, written into a buffer of the row's size.
class RowText {
public:
    explicit RowText(const ExportText& file) : separator_(file.separatorByte) {}

    void Put(char c) { *p_++ = c; }
    void Put(const char* text) {
        while (*text) *p_++ = *text++;
    }
    void Integer(int64_t value) { p_ = std::to_chars(p_, End(), value).ptr; }
    void Fixed(double value, int precision, int decimals) {
        p_ = WriteFixed(p_, value, precision, decimals, separator_);
    }
    void AppendTo(QByteArray& bytes) const { bytes.append(buffer_, p_ - buffer_); }

private:
    char* End() { return buffer_ + sizeof buffer_; }

    // 24 fields of at most 16 bytes (fixed(6, 2) needs 6 + 2 + 8), their tabs, CR LF
    char buffer_[512];
    char* p_ = buffer_;
    char separator_;
};

QString Coefficient(double v) { return FormatExponent(v, 4, 1); }

const QByteArray NotEvaluatedBytes = ToWindows1252(NotEvaluatedText());

// The seven fields of a channel. A value not above 0 is below its detection limit
// (the marker is scaled in US units) and has no error beside it; a value that was not
// evaluated at all has no limit either.
void ChannelFields(RowText& row, double exposure, double exposureError, double exposureDL, double concentration,
                   double concentrationError, double concentrationDL, double dose, double doseDL) {
    const auto valueOrBdl = [&](double v, double limit) {
        if (NotEvaluated(v, limit))
            row.Put(NotEvaluatedBytes.constData());
        else if (v > 0.0)
            row.Fixed(v, 6, 2);
        else
            row.Put("B.D.L.");
    };
    const auto errorIfReported = [&](double value, double error) {
        row.Put('\t');
        if (value > 0.0) row.Fixed(error, 3, 1);
        row.Put('\t');
    };
    const auto limitIfEvaluated = [&](double v, double limit) {
        if (!NotEvaluated(v, limit)) row.Fixed(limit, 6, 2);
    };
    valueOrBdl(exposure, exposureDL);
    errorIfReported(exposure, exposureError);
    limitIfEvaluated(exposure, exposureDL);
    row.Put('\t');
    valueOrBdl(concentration, concentrationDL);
    errorIfReported(concentration, concentrationError);
    limitIfEvaluated(concentration, concentrationDL);
    row.Put('\t');
    valueOrBdl(dose, doseDL);
}

void IntervalRow(ExportText& out, const TIntervalRecord& counts, const TIntervalResults& r) {
    out.stamps.Append(out.bytes, r.EndTime);
    RowText row(out);
    row.Put('\t');
    row.Integer(counts.Minutes);
    for (int32_t roi : counts.RoiCounts) {
        row.Put('\t');
        row.Integer(roi);
    }
    row.Put('\t');
    row.Integer(counts.BetaCounts);
    row.Put("\t\t");
    ChannelFields(row, r.AlphaExposure, r.AlphaExposureError, r.AlphaExposureDL, r.AlphaConcentration,
                  r.AlphaConcentrationError, r.AlphaConcentrationDL, r.AlphaDose, r.AlphaDoseDL);
    row.Put("\t\t");
    ChannelFields(row, r.BetaExposure, r.BetaExposureError, r.BetaExposureDL, r.BetaConcentration,
                  r.BetaConcentrationError, r.BetaConcentrationDL, r.BetaDose, r.BetaDoseDL);
    row.Put("\r\n");
    row.AppendTo(out.bytes);
}

QString UnitHeadings(const TUnitStrings& u) {
    const QString e = QLatin1Char('[') + u.ExposureUnit + QLatin1Char(']');
    const QString k = QLatin1Char('[') + u.ConcentrationUnit + QLatin1Char(']');
    const QString d = QLatin1Char('[') + u.DoseUnit + QLatin1Char(']');
    const QString percent = QStringLiteral("[%]");
    return QStringList{e, percent, e, k, percent, k, d}.join(Tab);
}

void WriteAssignments(ExportText& out, const TInstrumentData& data) {
    out.Line(L10n::tr("ASSIGNMENTS >>\tSerial Number\tUser-ID\tLabel 1\tLabel 2\tLabel 3"));
    out.Line(QStringList{QString(), FormatInteger(data.SerialNumber), FormatInteger(data.UserId),
                         FormatInteger(data.CountryCode), FormatInteger(data.RegionCode), FormatInteger(data.EntryCode)}
                 .join(Tab));
}

// e(50) is kept in Sv/Bq; US units show it in rem/nCi.
void WriteCoefficients(ExportText& out, const TInstrumentData& data, uint8_t unitCode, const TDoseCoefficients& c) {
    const bool us = unitCode == UnitsUS;
    const double factor = us ? SvBqToRemNCi : 1.0;
    out.Line(L10n::tr("COEFFICIENTS >>\tMode\tBreathing Rate\te(50)-ALPHA\te(50)-BETA\tBETA Detection Rate"));
    out.Line(us ? QStringLiteral("\t\t[m\u00B3/a]\t[rem/nCi]\t[rem/nCi}\t[%]")
                : QStringLiteral("\t\t[m\u00B3/a]\t[Sv/Bq]\t[Sv/Bq}\t[%]"));
    const QString mode =
        (data.ModeFlags & ModeFilterAnalysis) != 0 ? L10n::tr("Filter Analysis") : L10n::tr("Sampling with Pump");
    out.Line(QStringList{QString(), mode, FormatFixed(c.BreathingRate, 4, 0),
                         Coefficient(static_cast<double>(c.AlphaDoseCoefficient) * factor),
                         Coefficient(static_cast<double>(c.BetaDoseCoefficient) * factor),
                         Coefficient(c.BetaDetectionRate)}
                 .join(Tab));
}

void WriteInitialisation(ExportText& out, const TInstrumentData& data) {
    out.Line(
        L10n::tr("INITIALISATION >>\tSpectrum Offset\tROI1-L\tROI1-H\tROI2-L\tROI2-H\tROI3-L\tROI3-H"
                 "\tROI4-L\tROI4-H\tROI5-L\tROI5-H"));
    QStringList fields{QString(), FormatInteger(data.SpectrumOffset)};
    for (uint8_t limit : data.RoiLimits) fields << FormatInteger(limit);
    out.Line(fields.join(Tab));
    out.Line();
    out.Line();
    out.Line(L10n::tr("CALIBRATION >>\tCAL1\tCAL2\tCAL3\tCAL4"));
    QStringList cal{QString()};
    for (uint8_t value : data.Calibration) cal << FormatInteger(value);
    out.Line(cal.join(Tab));
}

// A damaged file may claim more channels than the record holds.
void WriteSpectrum(ExportText& out, const TInstrumentData& data) {
    const int channels = std::clamp(data.ChannelCount, 0, MaxChannels);
    QString numbers = L10n::tr("ALPHA SPECTRUM >>\t[CHANNEL]");
    QString counts = L10n::tr("\t[COUNTS]");
    for (int n = 1; n <= channels; ++n) {
        numbers += Tab + FormatInteger(n);
        counts += Tab + FormatInteger(data.Spectrum[n - 1]);
    }
    out.Line(numbers);
    out.Line(counts);
}

void WriteTimeDistribution(ExportText& out, const TInstrumentData& data, const TMeasurementData& results) {
    out.Line(L10n::tr("TIME DISTRIBUTION >>\t\tBASIC DATA\t\t\t\t\t\t\tALPHA RESULTS\t\t\t\t\t\t\t\tBETA RESULTS"));
    const QString channelHeadings =
        L10n::tr("EXPOSURE\tEXP.-ERROR\tEXP.-DL\tCONCENTRATION\tCONC.-ERROR\tCONC.-DL\tDOSE");
    out.Line(L10n::tr("Time\tINTERVAL\tROI1\tROI2\tROI3\tROI4\tROI5\tBETA\t\t") + channelHeadings +
             QStringLiteral("\t\t") + channelHeadings);
    const QString units = UnitHeadings(results.Units);
    out.Line(QStringLiteral("\t[min]\t[cts]\t[cts]\t[cts]\t[cts]\t[cts]\t[cts]\t\t") + units + QStringLiteral("\t\t") +
             units);
    // Both records hold at most MaxIntervals; a damaged count never reads past them.
    const int rows = std::min({static_cast<int>(data.IntervalCount), results.IntervalCount, MaxIntervals});
    out.bytes.reserve(out.bytes.size() + qsizetype{rows} * 192);
    for (int i = 1; i <= rows; ++i) IntervalRow(out, data.Intervals[i - 1], results.Intervals[i - 1]);
}

}  // namespace

void WriteAsciiExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                      uint8_t unitCode, const TMeasurementData& results) {
    if (data.DataValid != 1 || results.ResultsValid != 1) return;
    ExportText out(Regional());
    out.Line(L10n::tr("Talvik data exported from: ") + QFileInfo(dataFileName).fileName());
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
    WriteWholeFile(targetFileName, out.bytes);
}
