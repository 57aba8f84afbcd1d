#include "RegisterStatement.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "DoseRegister.h"
#include "RegisterReport.h"

namespace {
// The texts of the statement a worker reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(DoseStatement)
};
}  // namespace

namespace {

// Where a register is kept, in words a reader of the statement can follow up: the
// database on its server, or the file on the PC that holds it.
QString SiteOf(const TRegisterAddress& address) {
    if (address.Kind == TRegisterAddress::TKind::SQLite)
        return L10n::tr("SQLite file on PC %1").arg(QSysInfo::machineHostName());
    // What the address leaves out libpq takes from the environment, and so does this.
    const auto setting = [&address](const char* keyword, const char* variable) {
        const QString value = address.Parameter(QLatin1String(keyword));
        return value.isEmpty() ? qEnvironmentVariable(variable) : value;
    };
    QString host = setting("host", "PGHOST");
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = L10n::tr("%1 (local)").arg(QSysInfo::machineHostName());
    const QString database = setting("dbname", "PGDATABASE");
    return database.isEmpty() ? L10n::tr("PostgreSQL server %1").arg(host)
                              : L10n::tr("database %1 on PostgreSQL server %2").arg(database, host);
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
