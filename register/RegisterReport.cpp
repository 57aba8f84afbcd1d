#include "RegisterReport.h"

#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include "DoseRegister.h"

QString DoseStatusText(TDoseStatus status) {
    switch (status) {
    case TDoseStatus::OverAnnual: return QStringLiteral("over-annual");
    case TDoseStatus::OverFiveYear: return QStringLiteral("over-five-year");
    case TDoseStatus::Investigate: return QStringLiteral("investigate");
    case TDoseStatus::Ok: break;
    }
    return QStringLiteral("ok");
}

TDoseStatus StatusOf(double yearUSv, double fiveYearUSv, double investigationLevelUSv) {
    if (yearUSv > AnnualLimitUSv) return TDoseStatus::OverAnnual;
    if (fiveYearUSv > FiveYearLimitUSv) return TDoseStatus::OverFiveYear;
    if (yearUSv > investigationLevelUSv) return TDoseStatus::Investigate;
    return TDoseStatus::Ok;
}

void CompleteYears(std::vector<TWorkerYear>& rows, double investigationLevelMSv) {
    for (size_t i = 0; i < rows.size(); ++i) {
        TWorkerYear& row = rows[i];
        row.FiveYearUSv = row.TotalUSv;
        for (size_t k = i; k-- > 0 && rows[k].UserId == row.UserId && rows[k].Year > row.Year - 5;)
            row.FiveYearUSv += rows[k].TotalUSv;
        row.Status = StatusOf(row.TotalUSv, row.FiveYearUSv, investigationLevelMSv * 1000.0);
    }
}

bool ReadReport(TDoseRegister& reg, std::optional<int> user, std::optional<int> year, std::vector<TWorkerYear>& rows,
                QString& error) {
    double level = DefaultInvestigationLevelMSv;
    if (!reg.InvestigationLevel(level, error)) return false;
    std::optional<int> from;
    if (year) from = *year - 4;
    if (!reg.YearSums(user, from, year, rows, error)) return false;
    CompleteYears(rows, level);
    if (year) std::erase_if(rows, [&](const TWorkerYear& row) { return row.Year != *year; });
    return true;
}

QString DoseText(double uSv) { return QString::number(uSv, 'f', 3); }

QString MeasurementNote(const TWorkerMeasurement& m) {
    return m.SharingStart > 1 ? QString::fromLatin1(SameStartWarning) : QString();
}

namespace {

QString Field(const QString& text, TReportFormat format) {
    if (format == TReportFormat::Tsv) {
        QString plain = text;
        plain.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return plain;
    }
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Line(const QStringList& fields, TReportFormat format) {
    QStringList out;
    for (const QString& field : fields) out << Field(field, format);
    return out.join(format == TReportFormat::Tsv ? QLatin1Char('\t') : QLatin1Char(',')) + QLatin1Char('\n');
}

}  // namespace

QString FormatReport(const std::vector<TWorkerYear>& rows, TReportFormat format) {
    QString text = Line(
        {QStringLiteral("user_id"), QStringLiteral("year"), QStringLiteral("measurements"), QStringLiteral("alpha_uSv"),
         QStringLiteral("beta_uSv"), QStringLiteral("total_uSv"), QStringLiteral("alpha_bdl"),
         QStringLiteral("beta_bdl"), QStringLiteral("five_year_uSv"), QStringLiteral("status")},
        format);
    for (const TWorkerYear& row : rows)
        text += Line({QString::number(row.UserId), QString::number(row.Year), QString::number(row.Measurements),
                      DoseText(row.AlphaUSv), DoseText(row.BetaUSv), DoseText(row.TotalUSv),
                      QString::number(row.AlphaBelowLimit), QString::number(row.BetaBelowLimit),
                      DoseText(row.FiveYearUSv), DoseStatusText(row.Status)},
                     format);
    return text;
}

QString FormatMeasurements(const std::vector<TWorkerMeasurement>& rows, TReportFormat format) {
    QString text =
        Line({QStringLiteral("user_id"), QStringLiteral("year"), QStringLiteral("start"), QStringLiteral("end"),
              QStringLiteral("serial"), QStringLiteral("model"), QStringLiteral("firmware"),
              QStringLiteral("intervals"), QStringLiteral("alpha_uSv"), QStringLiteral("beta_uSv"),
              QStringLiteral("total_uSv"), QStringLiteral("alpha_bdl"), QStringLiteral("beta_bdl"),
              QStringLiteral("host"), QStringLiteral("file"), QStringLiteral("note")},
             format);
    for (const TWorkerMeasurement& row : rows)
        text += Line({QString::number(row.UserId), QString::number(row.Year), row.Start, row.End,
                      QString::number(row.SerialNumber), QString::number(row.Model), QString::number(row.Firmware),
                      QString::number(row.Intervals), DoseText(row.AlphaUSv), DoseText(row.BetaUSv),
                      DoseText(MeasurementTotalUSv(row)), QString::number(row.AlphaBelowLimit ? 1 : 0),
                      QString::number(row.BetaBelowLimit ? 1 : 0), row.Host, row.Path, MeasurementNote(row)},
                     format);
    return text;
}

bool WriteReportFile(const QString& path, const QString& text, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}
