#include "RegisterStatement.h"

#include <QSysInfo>

#include "DoseRegister.h"
#include "RegisterReport.h"

namespace {

// Where a register is kept, in words a reader of the statement can follow up: the
// database on its server, or the file on the PC that holds it.
QString SiteOf(const TRegisterAddress& address) {
    if (address.Kind == TRegisterAddress::TKind::SQLite)
        return QStringLiteral("file on %1").arg(QSysInfo::machineHostName());
    QString host = address.Parameter(QStringLiteral("host"));
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("%1 (local)").arg(QSysInfo::machineHostName());
    QString database = address.Parameter(QStringLiteral("dbname"));
    if (database.isEmpty()) database = qEnvironmentVariable("PGDATABASE");
    return database.isEmpty() ? QStringLiteral("PostgreSQL server %1").arg(host)
                              : QStringLiteral("database %1 on PostgreSQL server %2").arg(database, host);
}

}  // namespace

bool ReadDoseStatement(TDoseRegister& reg, int user, int year, const QDateTime& issued, TDoseStatement& statement,
                       QString& error) {
    statement = TDoseStatement();
    statement.Register = reg.Address().Text();
    statement.Site = SiteOf(reg.Address());
    statement.IssuedOn = QSysInfo::machineHostName();
    statement.Issued = issued;
    statement.UserId = user;
    statement.Year = year;
    if (!reg.InvestigationLevel(statement.InvestigationLevelMSv, error)) return false;
    // The sums of the year and the years before, as the report makes them, with a row
    // for every year of the five, so that a year without measurements shows as 0.
    std::vector<TWorkerYear> sums;
    if (!reg.YearSums(user, year - 4, year, sums, error)) return false;
    for (int y = year - 4; y <= year; ++y) {
        TWorkerYear row;
        row.UserId = user;
        row.Year = y;
        for (const TWorkerYear& sum : sums)
            if (sum.Year == y) row = sum;
        statement.Years.push_back(row);
    }
    CompleteYears(statement.Years, statement.InvestigationLevelMSv);
    return reg.Measurements(user, year, statement.Measurements, error);
}

QString DoseStatementFileName(int user, int year) {
    return QStringLiteral("talvik-dose-statement-%1-%2.pdf").arg(user).arg(year);
}
