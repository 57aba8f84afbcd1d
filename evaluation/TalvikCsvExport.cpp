/*
 * Turns one evaluated measurement into a table with one row per interval and writes it as CSV or
 * as an XLSX sheet. Columns fixes each column's key and type, and IntervalRow must write its cells
 * in exactly that order. Each export first checks that both records are valid. WriteRows then
 * builds the identity cells once and repeats them on every row, up to the smallest interval count
 * of the two records. A result below its limit becomes an empty cell with flag 1, and a result
 * that was not evaluated leaves the flag empty as well.
 */
#include "TalvikCsvExport.h"

#include <algorithm>
#include <charconv>

#include <QFileInfo>

#include "NimbrelTimeConversions.h"
#include "platform/CsvTable.h"
#include "platform/Files.h"
#include "platform/Windows1252.h"
#include "platform/XlsxTable.h"

namespace {

// Unit suffixes that are appended to column keys; they avoid '/' and '³', so every key stays plain
// Latin-1.
struct UnitNames {
    const char* exposure;       // "Bqh_m3"
    const char* concentration;  // "Bq_m3"
    const char* dose;           // "uSv"
    const char* coefficient;    // "Sv_Bq"
};

// Any code other than UnitsUS gets the SI names, matching the SI fallback of Evaluate.
UnitNames NamesOf(uint8_t unitCode) {
    if (unitCode == UnitsUS) return {"pCih_L", "pCi_L", "mrem", "rem_nCi"};
    return {"Bqh_m3", "Bq_m3", "uSv", "Sv_Bq"};
}

TColumn Text(const char* key) { return {QString::fromLatin1(key)}; }
TColumn Integer(const QString& key) { return {key, TColumnType::Integer}; }
TColumn Integer(const char* key) { return Integer(QString::fromLatin1(key)); }
TColumn Number(const QString& key, int decimals, bool exponent = false) {
    return {key, TColumnType::Number, decimals, exponent};
}
TColumn Time(const char* key) { return {QString::fromLatin1(key), TColumnType::DateTime}; }

QString Key(const QString& name, const char* unit) { return name + QLatin1Char('_') + QString::fromLatin1(unit); }

// 25 identity and count columns, then 15 per channel: three quantities of four columns (value,
// flag, error, limit) and a dose of three (value, flag, limit). That makes 55 columns, in the
// order IntervalRow writes them.
std::vector<TColumn> Columns(uint8_t unitCode) {
    const UnitNames u = NamesOf(unitCode);
    std::vector<TColumn> columns{Text("data_file"),
                                 Integer("serial_number"),
                                 Integer("user_id"),
                                 Integer("label_1"),
                                 Integer("label_2"),
                                 Integer("label_3"),
                                 Text("mode"),
                                 Time("start_time"),
                                 Integer("storage_interval_min"),
                                 Integer("breathing_rate_m3_a"),
                                 Number(Key(QStringLiteral("alpha_e50"), u.coefficient), 3, true),
                                 Number(Key(QStringLiteral("beta_e50"), u.coefficient), 3, true),
                                 Number(QStringLiteral("beta_detection_rate_percent"), 1),
                                 Text("comment"),
                                 Integer("interval"),
                                 Time("end_time"),
                                 Integer("interval_byte"),
                                 Number(QStringLiteral("live_time_percent"), 2),
                                 Integer("roi1_counts"),
                                 Integer("roi2_counts"),
                                 Integer("roi3_counts"),
                                 Integer("roi4_counts"),
                                 Integer("roi5_counts"),
                                 Number(QStringLiteral("alpha_counts"), 0),
                                 Integer("beta_counts")};
    for (const char* channel : {"alpha", "beta"}) {
        // Prefix such as "alpha_", giving keys like alpha_exposure_Bqh_m3,
        // alpha_exposure_below_dl, alpha_exposure_error_percent and alpha_exposure_dl_Bqh_m3.
        const QString c = QString::fromLatin1(channel) + QLatin1Char('_');
        // The averages are shown to three decimals in the time distribution window.
        for (const auto& [quantity, unit, decimals] :
             {std::tuple{"exposure", u.exposure, 2}, std::tuple{"concentration", u.concentration, 2},
              std::tuple{"avg_concentration", u.concentration, 3}}) {
            const QString q = c + QString::fromLatin1(quantity);
            columns.push_back(Number(Key(q, unit), decimals));
            columns.push_back(Integer(q + QStringLiteral("_below_dl")));
            columns.push_back(Number(q + QStringLiteral("_error_percent"), 1));
            columns.push_back(Number(Key(q + QStringLiteral("_dl"), unit), decimals));
        }
        const QString dose = c + QStringLiteral("dose");
        columns.push_back(Number(Key(dose, u.dose), 2));
        columns.push_back(Integer(dose + QStringLiteral("_below_dl")));
        columns.push_back(Number(Key(dose + QStringLiteral("_dl"), u.dose), 2));
    }
    return columns;
}

// StampToDateTime is called only for its error on an invalid stamp, and its result is discarded;
// seconds are always 0.
TDateTime TimeOf(const TInstrumentTime& stamp) {
    if (!StampIsValid(stamp)) StampToDateTime(stamp);  // throws the conversions' error
    return {stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute, 0};
}

// e(50) is a single-precision number of the instrument: the digits it has, not those of
// the double it widens to.
double Digits(float value) {
    // 32 characters hold the shortest text of any float.
    char text[32];
    double digits = 0;
    // to_chars writes the shortest text that reads back as this float, and from_chars parses that
    // text as a double. A float near 1.1e-8 therefore becomes exactly 1.1e-8, not its widened
    // binary value.
    std::from_chars(text, std::to_chars(text, text + sizeof text, value).ptr, digits);
    return digits;
}

// A value above 0, or an empty cell and the flag of a value below its detection
// limit; a value that was not evaluated at all (no limit either) leaves the flag
// empty too.
void Value(TTableWriter& table, double value, double limit) {
    // The marker, -1 in SI or -0.027 after US scaling, and any other value not above 0 become an
    // empty cell.
    if (value > 0.0)
        table.Number(value);
    else
        table.Empty();
    // With value -1 and limit 2.5 the flag is 1. With value -1 and limit 0 both are empty, since
    // nothing was evaluated.
    if (NotEvaluated(value, limit))
        table.Empty();
    else
        table.Integer(value > 0.0 ? 0 : 1);
}

// The detection limit, where there is one.
void Limit(TTableWriter& table, double value, double limit) {
    if (NotEvaluated(value, limit))
        table.Empty();
    else
        table.Number(limit);
}

// value, flag, error (empty below the limit), limit (empty where not evaluated)
void Quantity(TTableWriter& table, double value, double error, double limit) {
    Value(table, value, limit);
    // An error is meaningful only beside a reported value; below the limit the stored error is a
    // marker or 0.
    if (value > 0.0)
        table.Number(error);
    else
        table.Empty();
    Limit(table, value, limit);
}

// Doses carry no error column, so a dose takes three cells where a quantity takes four.
void Dose(TTableWriter& table, double value, double limit) {
    Value(table, value, limit);
    Limit(table, value, limit);
}

// The measurement's identity, the same in every row; e(50) in rem/nCi in US units, as
// the results show it.
struct TIdentity {
    QString file, mode, comment;
    TDateTime start;
    double alphaE50 = 0, betaE50 = 0;
};

TIdentity IdentityOf(const QString& dataFileName, const TInstrumentData& data, uint8_t unitCode,
                     const TDoseCoefficients& c) {
    // In US units, Sv/Bq becomes rem/nCi. The product is formed in double and narrowed back to
    // float, so Digits shows the digits that float holds.
    const double factor = unitCode == UnitsUS ? SvBqToRemNCi : 1.0;
    TIdentity identity;
    // Only the name is written; the directory part is dropped.
    identity.file = QFileInfo(dataFileName).fileName();
    identity.mode = (data.ModeFlags & ModeFilterAnalysis) != 0 ? QStringLiteral("Filter Analysis")
                                                               : QStringLiteral("Sampling with Pump");
    // The comment is length-prefixed: byte 0 gives the count and the text starts at byte 1.
    identity.comment = FromWindows1252(reinterpret_cast<const char*>(data.Comment + 1), data.Comment[0]);
    identity.start = TimeOf(data.StartTime);
    identity.alphaE50 = Digits(static_cast<float>(static_cast<double>(c.AlphaDoseCoefficient) * factor));
    identity.betaE50 = Digits(static_cast<float>(static_cast<double>(c.BetaDoseCoefficient) * factor));
    return identity;
}

void IntervalRow(TTableWriter& table, const TIdentity& identity, const TInstrumentData& data,
                 const TDoseCoefficients& c, int i, const TIntervalRecord& counts, const TIntervalResults& r) {
    table.Text(identity.file);
    // Country, region and entry codes fill the label_1 to label_3 columns.
    for (const int64_t value : {int64_t{data.SerialNumber}, int64_t{data.UserId}, int64_t{data.CountryCode},
                                int64_t{data.RegionCode}, int64_t{data.EntryCode}})
        table.Integer(value);
    table.Text(identity.mode);
    table.DateTime(identity.start);
    table.Integer(data.StorageInterval);
    table.Integer(c.BreathingRate);
    table.Number(identity.alphaE50);
    table.Number(identity.betaE50);
    // The detection rate is a float too, so it gets the same digit treatment as e(50).
    table.Number(Digits(c.BetaDetectionRate));
    table.Text(identity.comment);

    table.Integer(i);
    table.DateTime(TimeOf(r.EndTime));
    // The raw interval byte, written whatever the firmware means by it; live_time_percent is the
    // value derived from it.
    table.Integer(counts.Minutes);
    table.Number(r.PumpTimePercent);
    // Each ROI count gets its own column, matching roi1_counts to roi5_counts.
    for (const int32_t roi : counts.RoiCounts) table.Integer(roi);
    table.Number(r.AlphaCounts);
    table.Integer(counts.BetaCounts);
    Quantity(table, r.AlphaExposure, r.AlphaExposureError, r.AlphaExposureDL);
    Quantity(table, r.AlphaConcentration, r.AlphaConcentrationError, r.AlphaConcentrationDL);
    Quantity(table, r.AlphaAvgConcentration, r.AlphaAvgConcentrationError, r.AlphaAvgConcentrationDL);
    Dose(table, r.AlphaDose, r.AlphaDoseDL);
    Quantity(table, r.BetaExposure, r.BetaExposureError, r.BetaExposureDL);
    Quantity(table, r.BetaConcentration, r.BetaConcentrationError, r.BetaConcentrationDL);
    Quantity(table, r.BetaAvgConcentration, r.BetaAvgConcentrationError, r.BetaAvgConcentrationDL);
    Dose(table, r.BetaDose, r.BetaDoseDL);
    table.EndRow();
}

// Both records hold at most MaxIntervals; a damaged count never reads past them.
int RowsOf(const TInstrumentData& data, const TMeasurementData& results) {
    // A damaged count in either record is capped by the other record and by the array size.
    return std::min({static_cast<int>(data.IntervalCount), results.IntervalCount, MaxIntervals});
}

void WriteRows(TTableWriter& table, const QString& dataFileName, const TInstrumentData& data, uint8_t unitCode,
               const TMeasurementData& results) {
    const int rows = RowsOf(data, results);
    // Without intervals there is no row to name: a start time the evaluation never
    // had to read is not read here either.
    if (rows == 0) return;
    const TIdentity identity = IdentityOf(dataFileName, data, unitCode, results.Coefficients);
    for (int i = 1; i <= rows; ++i)
        IntervalRow(table, identity, data, results.Coefficients, i, data.Intervals[i - 1], results.Intervals[i - 1]);
}

bool Exportable(const TInstrumentData& data, const TMeasurementData& results) {
    // Both flags must be exactly 1. Evaluate clears ResultsValid before it runs, so results from a
    // run that threw are never exported.
    return data.DataValid == 1 && results.ResultsValid == 1;
}

}  // namespace

void WriteCsvExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                    uint8_t unitCode, const TMeasurementData& results) {
    if (!Exportable(data, results)) return;
    TCsvTable table(Columns(unitCode));
    // Capacity hint of about 900 bytes per row; it does not limit the output.
    table.Reserve(static_cast<size_t>(RowsOf(data, results)) * 900);
    WriteRows(table, dataFileName, data, unitCode, results);
    // The whole CSV text is built in memory before anything reaches the file.
    WriteWholeFile(targetFileName, table.Bytes());
}

void WriteXlsxExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                     uint8_t unitCode, const TMeasurementData& results) {
    if (!Exportable(data, results)) return;
    // The single sheet is named Measurement and uses the same columns as the CSV.
    TXlsxTable table(QStringLiteral("Measurement"), Columns(unitCode));
    WriteRows(table, dataFileName, data, unitCode, results);
    table.Save(targetFileName);
}
