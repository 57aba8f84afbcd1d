#include "TalvikCsvExport.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <QFileInfo>
#include <QStringList>

#include "NimbrelTimeConversions.h"
#include "platform/Files.h"
#include "platform/Windows1252.h"

namespace {

struct UnitNames {
    const char* exposure;       // "Bqh_m3"
    const char* concentration;  // "Bq_m3"
    const char* dose;           // "uSv"
    const char* coefficient;    // "Sv_Bq"
};

UnitNames NamesOf(uint8_t unitCode) {
    if (unitCode == UnitsUS) return {"pCih_L", "pCi_L", "mrem", "rem_nCi"};
    return {"Bqh_m3", "Bq_m3", "uSv", "Sv_Bq"};
}

QStringList Header(uint8_t unitCode) {
    const UnitNames u = NamesOf(unitCode);
    const auto name = [](const char* a, const char* b = nullptr) {
        return b ? QString::fromLatin1(a) + QLatin1Char('_') + QString::fromLatin1(b) : QString::fromLatin1(a);
    };
    QStringList columns{QStringLiteral("data_file"),
                        QStringLiteral("serial_number"),
                        QStringLiteral("user_id"),
                        QStringLiteral("label_1"),
                        QStringLiteral("label_2"),
                        QStringLiteral("label_3"),
                        QStringLiteral("mode"),
                        QStringLiteral("start_time"),
                        QStringLiteral("storage_interval_min"),
                        QStringLiteral("breathing_rate_m3_a"),
                        name("alpha_e50", u.coefficient),
                        name("beta_e50", u.coefficient),
                        QStringLiteral("beta_detection_rate_percent"),
                        QStringLiteral("comment"),
                        QStringLiteral("interval"),
                        QStringLiteral("end_time"),
                        QStringLiteral("interval_byte"),
                        QStringLiteral("live_time_percent"),
                        QStringLiteral("roi1_counts"),
                        QStringLiteral("roi2_counts"),
                        QStringLiteral("roi3_counts"),
                        QStringLiteral("roi4_counts"),
                        QStringLiteral("roi5_counts"),
                        QStringLiteral("alpha_counts"),
                        QStringLiteral("beta_counts")};
    for (const char* channel : {"alpha", "beta"}) {
        const QString c = QString::fromLatin1(channel) + QLatin1Char('_');
        for (const auto& [quantity, unit] :
             {std::pair{"exposure", u.exposure}, std::pair{"concentration", u.concentration},
              std::pair{"avg_concentration", u.concentration}}) {
            const QString q = c + QString::fromLatin1(quantity);
            columns << name(q.toLatin1(), unit) << q + QStringLiteral("_below_dl")
                    << q + QStringLiteral("_error_percent") << name((q + QStringLiteral("_dl")).toLatin1(), unit);
        }
        const QString dose = c + QStringLiteral("dose");
        columns << name(dose.toLatin1(), u.dose) << dose + QStringLiteral("_below_dl")
                << name((dose + QStringLiteral("_dl")).toLatin1(), u.dose);
    }
    return columns;
}

// A text cell, quoted when it holds a separator, a quote or a line end.
QByteArray TextCell(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace('"', "\"\"") + '"';
    return bytes;
}

// One row written into a buffer of the row's size: some sixty cells of at most 24 bytes.
class Row {
public:
    void Comma() { *p_++ = ','; }
    void Integer(int64_t value) { p_ = std::to_chars(p_, End(), value).ptr; }
    // The shortest form that reads back as the same number: at least the value's own
    // precision, '.' as the separator.
    void Number(double value) { p_ = std::to_chars(p_, End(), value).ptr; }
    void Number(float value) { p_ = std::to_chars(p_, End(), value).ptr; }
    void Stamp(const TInstrumentTime& stamp) {
        if (!StampIsValid(stamp)) StampToDateTime(stamp);  // throws the conversions' error
        Digits(stamp.Year, 4);
        *p_++ = '-';
        Digits(stamp.Month, 2);
        *p_++ = '-';
        Digits(stamp.Day, 2);
        *p_++ = 'T';
        Digits(stamp.Hour, 2);
        *p_++ = ':';
        Digits(stamp.Minute, 2);
        std::memcpy(p_, ":00", 3);
        p_ += 3;
    }
    // A value above 0, or an empty cell and the flag of a value below its detection
    // limit; a value that was not evaluated at all (no limit either) leaves the flag
    // empty too.
    void Value(double value, double limit) {
        if (value > 0.0) Number(value);
        *p_++ = ',';
        if (!NotEvaluated(value, limit)) *p_++ = value > 0.0 ? '0' : '1';
    }
    // The detection limit, where there is one.
    void Limit(double value, double limit) {
        if (!NotEvaluated(value, limit)) Number(limit);
    }
    void AppendTo(QByteArray& bytes) const { bytes.append(buffer_, p_ - buffer_); }

private:
    char* End() { return buffer_ + sizeof buffer_; }
    void Digits(int value, int width) {
        char digits[8];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (int n = static_cast<int>(end - digits); n < width; ++n) *p_++ = '0';
        std::memcpy(p_, digits, end - digits);
        p_ += end - digits;
    }

    char buffer_[2048];
    char* p_ = buffer_;
};

// value, flag, error (empty below the limit), limit (empty where not evaluated)
void Quantity(Row& row, double value, double error, double limit) {
    row.Comma();
    row.Value(value, limit);
    row.Comma();
    if (value > 0.0) row.Number(error);
    row.Comma();
    row.Limit(value, limit);
}

void Dose(Row& row, double value, double limit) {
    row.Comma();
    row.Value(value, limit);
    row.Comma();
    row.Limit(value, limit);
}

// The cells every row starts with; e(50) in rem/nCi in US units, as the results show it.
QByteArray Identity(const QString& dataFileName, const TInstrumentData& data, uint8_t unitCode,
                    const TDoseCoefficients& c) {
    const double factor = unitCode == UnitsUS ? SvBqToRemNCi : 1.0;
    const QString mode = (data.ModeFlags & ModeFilterAnalysis) != 0 ? QStringLiteral("Filter Analysis")
                                                                    : QStringLiteral("Sampling with Pump");
    const QString comment = FromWindows1252(reinterpret_cast<const char*>(data.Comment + 1), data.Comment[0]);
    // The texts may be long: only the numbers go through the row's buffer.
    Row row;
    for (const int64_t value : {int64_t{data.SerialNumber}, int64_t{data.UserId}, int64_t{data.CountryCode},
                                int64_t{data.RegionCode}, int64_t{data.EntryCode}}) {
        row.Comma();
        row.Integer(value);
    }
    row.Comma();
    QByteArray bytes = TextCell(QFileInfo(dataFileName).fileName());
    row.AppendTo(bytes);
    bytes += TextCell(mode);
    Row settings;
    settings.Comma();
    settings.Stamp(data.StartTime);
    settings.Comma();
    settings.Integer(data.StorageInterval);
    settings.Comma();
    settings.Integer(c.BreathingRate);
    settings.Comma();
    // e(50) is a single-precision number of the instrument: its digits, not the double's
    settings.Number(static_cast<float>(static_cast<double>(c.AlphaDoseCoefficient) * factor));
    settings.Comma();
    settings.Number(static_cast<float>(static_cast<double>(c.BetaDoseCoefficient) * factor));
    settings.Comma();
    settings.Number(c.BetaDetectionRate);
    settings.Comma();
    settings.AppendTo(bytes);
    return bytes + TextCell(comment);
}

void IntervalRow(QByteArray& out, const QByteArray& identity, int i, const TIntervalRecord& counts,
                 const TIntervalResults& r) {
    out += identity;
    Row row;
    row.Comma();
    row.Integer(i);
    row.Comma();
    row.Stamp(r.EndTime);
    row.Comma();
    row.Integer(counts.Minutes);
    row.Comma();
    row.Number(r.PumpTimePercent);
    for (int32_t roi : counts.RoiCounts) {
        row.Comma();
        row.Integer(roi);
    }
    row.Comma();
    row.Number(r.AlphaCounts);
    row.Comma();
    row.Integer(counts.BetaCounts);
    Quantity(row, r.AlphaExposure, r.AlphaExposureError, r.AlphaExposureDL);
    Quantity(row, r.AlphaConcentration, r.AlphaConcentrationError, r.AlphaConcentrationDL);
    Quantity(row, r.AlphaAvgConcentration, r.AlphaAvgConcentrationError, r.AlphaAvgConcentrationDL);
    Dose(row, r.AlphaDose, r.AlphaDoseDL);
    Quantity(row, r.BetaExposure, r.BetaExposureError, r.BetaExposureDL);
    Quantity(row, r.BetaConcentration, r.BetaConcentrationError, r.BetaConcentrationDL);
    Quantity(row, r.BetaAvgConcentration, r.BetaAvgConcentrationError, r.BetaAvgConcentrationDL);
    Dose(row, r.BetaDose, r.BetaDoseDL);
    row.AppendTo(out);
    out += '\n';
}

}  // namespace

void WriteCsvExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                    uint8_t unitCode, const TMeasurementData& results) {
    if (data.DataValid != 1 || results.ResultsValid != 1) return;
    QByteArray out = Header(unitCode).join(QLatin1Char(',')).toLatin1() + '\n';
    // Both records hold at most MaxIntervals; a damaged count never reads past them.
    const int rows = std::min({static_cast<int>(data.IntervalCount), results.IntervalCount, MaxIntervals});
    // Without intervals there is no row to name: a start time the evaluation never
    // had to read is not read here either.
    const QByteArray identity = rows > 0 ? Identity(dataFileName, data, unitCode, results.Coefficients) : QByteArray();
    out.reserve(out.size() + qsizetype{rows} * (identity.size() + 640));
    for (int i = 1; i <= rows; ++i) IntervalRow(out, identity, i, data.Intervals[i - 1], results.Intervals[i - 1]);
    WriteWholeFile(targetFileName, out);
}
