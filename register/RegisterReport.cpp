/*
 * Builds the dose report from the register's yearly sums and writes report and measurement rows as
 * TSV, CSV or xlsx. ReadReport fetches the sums, reaching four years back when one year is asked
 * for. CompleteYears then adds each row's five-year total and status, and the rows of other years
 * are dropped afterwards. Both row kinds share one Format path through TCsvTable and one WriteFile
 * path that picks a whole-file text write or TXlsxTable. Each WriteRows overload must write its
 * values in the order of its column list.
 */
#include "RegisterReport.h"

#include <QCoreApplication>

#include "DoseRegister.h"
#include "RegisterTime.h"
#include "platform/CsvTable.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/XlsxTable.h"

QString DoseStatusText(TDoseStatus status) {
    switch (status) {
    case TDoseStatus::OverAnnual: return QStringLiteral("over-annual");
    case TDoseStatus::OverFiveYear: return QStringLiteral("over-five-year");
    case TDoseStatus::Investigate: return QStringLiteral("investigate");
    case TDoseStatus::Ok: break;
    }
    return QStringLiteral("ok");
}

// The checks run from most to least severe, and each uses a strict '>'. With a level of 6000 µSv,
// a year of 55000 is OverAnnual whatever the five-year sum, and a year of 7000 is Investigate.
// Exactly 50000 is not over the annual limit.
TDoseStatus StatusOf(double yearUSv, double fiveYearUSv, double investigationLevelUSv) {
    if (yearUSv > AnnualLimitUSv) return TDoseStatus::OverAnnual;
    if (fiveYearUSv > FiveYearLimitUSv) return TDoseStatus::OverFiveYear;
    if (yearUSv > investigationLevelUSv) return TDoseStatus::Investigate;
    return TDoseStatus::Ok;
}

void CompleteYears(std::vector<TWorkerYear>& rows, double investigationLevelMSv) {
    for (size_t i = 0; i < rows.size(); ++i) {
        TWorkerYear& row = rows[i];
        // The walk back needs the rows sorted by user and then year. It adds earlier rows of the
        // same user while their year is greater than this year minus 5. For 2024 that counts 2020
        // to 2024, and missing years add nothing. Writing k-- > 0 stops at the first row without
        // wrapping the unsigned index.
        row.FiveYearUSv = row.TotalUSv;
        for (size_t k = i; k-- > 0 && rows[k].UserId == row.UserId && rows[k].Year > row.Year - 5;)
            row.FiveYearUSv += rows[k].TotalUSv;
        // The level arrives in mSv and StatusOf compares µSv, so 6 mSv becomes 6000.
        row.Status = StatusOf(row.TotalUSv, row.FiveYearUSv, investigationLevelMSv * 1000.0);
    }
}

bool ReadReport(TDoseRegister& reg, std::optional<int> user, std::optional<int> year, std::vector<TWorkerYear>& rows,
                QString& error) {
    double level = DefaultInvestigationLevelMSv;
    // The default stands only if InvestigationLevel leaves it unchanged. If reading the level
    // fails, no sums are read.
    return reg.InvestigationLevel(level, error) && ReadReport(reg, user, year, level, rows, error);
}

bool ReadReport(TDoseRegister& reg, std::optional<int> user, std::optional<int> year, double level,
                std::vector<TWorkerYear>& rows, QString& error) {
    std::optional<int> from;
    // For year 2024, from = 2020, so the five-year total of 2024 sees its four years before. Those
    // earlier rows are erased again after CompleteYears.
    if (year) from = *year - 4;
    if (!reg.YearSums(user, from, year, rows, error)) return false;
    CompleteYears(rows, level);
    if (year) std::erase_if(rows, [&](const TWorkerYear& row) { return row.Year != *year; });
    return true;
}

QString SameStartText() { return QCoreApplication::translate("Register", SameStartWarning); }

QString MeasurementNote(const TWorkerMeasurement& m) {
    // The text is untranslated, unlike SameStartText.
    return m.SharingStart > 1 ? QString::fromLatin1(SameStartWarning) : QString();
}

namespace {

TColumn Integer(const char* key) { return {QString::fromLatin1(key), TColumnType::Integer}; }
TColumn Dose(const char* key) { return {QString::fromLatin1(key), TColumnType::Number, 3, false, true}; }
TColumn Text(const char* key) { return {QString::fromLatin1(key)}; }
TColumn Time(const char* key) { return {QString::fromLatin1(key), TColumnType::DateTime, 0, false, false, true}; }

std::vector<TColumn> ReportColumns() {
    return {Integer("user_id"), Integer("year"),      Integer("measurements"), Dose("alpha_uSv"),     Dose("beta_uSv"),
            Dose("total_uSv"),  Integer("alpha_bdl"), Integer("beta_bdl"),     Dose("five_year_uSv"), Text("status")};
}

std::vector<TColumn> MeasurementColumns() {
    return {Integer("user_id"),  Integer("year"),  Time("start"),       Time("end"),
            Integer("serial"),   Integer("model"), Integer("firmware"), Integer("intervals"),
            Dose("alpha_uSv"),   Dose("beta_uSv"), Dose("total_uSv"),   Integer("alpha_bdl"),
            Integer("beta_bdl"), Text("host"),     Text("file"),        Text("note")};
}

// One value per column in ReportColumns' order, then EndRow.
void WriteRows(TTableWriter& table, const std::vector<TWorkerYear>& rows) {
    for (const TWorkerYear& row : rows) {
        table.Integer(row.UserId);
        table.Integer(row.Year);
        table.Integer(row.Measurements);
        table.Number(row.AlphaUSv);
        table.Number(row.BetaUSv);
        table.Number(row.TotalUSv);
        table.Integer(row.AlphaBelowLimit);
        table.Integer(row.BetaBelowLimit);
        table.Number(row.FiveYearUSv);
        table.Text(DoseStatusText(row.Status));
        table.EndRow();
    }
}

// The register keeps a measurement's start and end as "yyyy-MM-dd HH:mm" of the
// instrument's clock; a text that is not one stays a text.
void Time(TTableWriter& table, const QString& text) {
    const std::optional<TClockTime> time = ParseRegisterTime(text);
    // A text that does not parse goes into the cell unchanged.
    if (!time) return table.Text(text);
    const QDate d = time->Date;
    const QTime t = time->Time;
    // Seconds are 0: the register keeps times only to the minute.
    table.DateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), 0});
}

void WriteRows(TTableWriter& table, const std::vector<TWorkerMeasurement>& rows) {
    for (const TWorkerMeasurement& row : rows) {
        table.Integer(row.UserId);
        table.Integer(row.Year);
        Time(table, row.Start);
        Time(table, row.End);
        table.Integer(row.SerialNumber);
        table.Integer(row.Model);
        table.Integer(row.Firmware);
        table.Integer(row.Intervals);
        table.Number(row.AlphaUSv);
        table.Number(row.BetaUSv);
        table.Number(MeasurementTotalUSv(row));
        // The flags are written as 0 or 1 to fit the Integer columns alpha_bdl and beta_bdl.
        table.Integer(row.AlphaBelowLimit ? 1 : 0);
        table.Integer(row.BetaBelowLimit ? 1 : 0);
        table.Text(row.Host);
        table.Text(row.Path);
        table.Text(MeasurementNote(row));
        table.EndRow();
    }
}

template <typename Row>
QString Format(const std::vector<Row>& rows, std::vector<TColumn> columns, TReportFormat format) {
    TCsvTable table(std::move(columns),
                    format == TReportFormat::Tsv ? TCsvTable::TSeparator::Tab : TCsvTable::TSeparator::Comma);
    WriteRows(table, rows);
    // The table's bytes are decoded as UTF-8 into the returned text.
    return QString::fromUtf8(table.Bytes());
}

template <typename Row>
bool WriteFile(const QString& path, const std::vector<Row>& rows, std::vector<TColumn> columns, const QString& sheet,
               TReportFormat format, QString& error) {
    try {
        // TSV and CSV are formatted whole and written by WriteWholeFile. Only the workbook uses
        // the sheet name.
        if (format != TReportFormat::Xlsx) {
            WriteWholeFile(path, Format(rows, std::move(columns), format).toUtf8());
            return true;
        }
        TXlsxTable table(sheet, std::move(columns));
        WriteRows(table, rows);
        table.Save(path);
        return true;
    } catch (const TalvikError& failure) {
        error = failure.text();
        return false;
    }
}

}  // namespace

QString FormatReport(const std::vector<TWorkerYear>& rows, TReportFormat format) {
    return Format(rows, ReportColumns(), format);
}

QString FormatMeasurements(const std::vector<TWorkerMeasurement>& rows, TReportFormat format) {
    return Format(rows, MeasurementColumns(), format);
}

bool WriteReportFile(const QString& path, const std::vector<TWorkerYear>& rows, TReportFormat format, QString& error) {
    return WriteFile(path, rows, ReportColumns(), QStringLiteral("Dose report"), format, error);
}

bool WriteMeasurementsFile(const QString& path, const std::vector<TWorkerMeasurement>& rows, TReportFormat format,
                           QString& error) {
    return WriteFile(path, rows, MeasurementColumns(), QStringLiteral("Measurements"), format, error);
}
