#include "RegisterSchema.h"

#include <vector>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include "RegisterRecords.h"

namespace {

const QString SchemaVersionKey = QStringLiteral("schema_version");
const QString InvestigationLevelKey = QStringLiteral("investigation_level_msv");

// The schema, step by step: entry n takes a register from version n to n + 1. %ID% is
// the dialect's self-numbering key, %BLOB% its type for bytes.
const std::vector<std::vector<QString>> Migrations = {
    {
        QStringLiteral("CREATE TABLE files ("
                       " id %ID%,"
                       " host TEXT NOT NULL,"
                       " path TEXT NOT NULL,"
                       " size BIGINT NOT NULL,"
                       " modified_ms BIGINT NOT NULL,"
                       " hash TEXT NOT NULL,"
                       " skip_reason TEXT,"
                       " serial_number INTEGER,"
                       " model INTEGER,"
                       " firmware INTEGER,"
                       " user_id INTEGER,"
                       " start_time TEXT,"
                       " end_time TEXT,"
                       " year INTEGER,"
                       " intervals INTEGER,"
                       " alpha_usv DOUBLE PRECISION,"
                       " beta_usv DOUBLE PRECISION,"
                       " alpha_dl_usv DOUBLE PRECISION,"
                       " beta_dl_usv DOUBLE PRECISION,"
                       " alpha_bdl INTEGER,"
                       " beta_bdl INTEGER,"
                       " alpha_e50 DOUBLE PRECISION,"
                       " beta_e50 DOUBLE PRECISION,"
                       " breathing_rate INTEGER,"
                       " alpha_aux DOUBLE PRECISION,"
                       " beta_detection_rate DOUBLE PRECISION,"
                       " UNIQUE (host, path))"),
        QStringLiteral("CREATE INDEX files_identity ON files (serial_number, start_time)"),
        QStringLiteral("CREATE TABLE measurements ("
                       " serial_number INTEGER NOT NULL,"
                       " start_time TEXT NOT NULL,"
                       " file_id BIGINT NOT NULL,"
                       " user_id INTEGER NOT NULL,"
                       " year INTEGER NOT NULL,"
                       " intervals INTEGER NOT NULL,"
                       " alpha_usv DOUBLE PRECISION NOT NULL,"
                       " beta_usv DOUBLE PRECISION NOT NULL,"
                       " alpha_bdl INTEGER NOT NULL,"
                       " beta_bdl INTEGER NOT NULL,"
                       " end_time TEXT NOT NULL,"
                       " model INTEGER NOT NULL,"
                       " firmware INTEGER NOT NULL,"
                       " host TEXT NOT NULL,"
                       " path TEXT NOT NULL,"
                       " PRIMARY KEY (serial_number, start_time))"),
        QStringLiteral("CREATE INDEX measurements_by_worker ON measurements (user_id, year, start_time, serial_number,"
                       " end_time, model, firmware, intervals, alpha_usv, beta_usv, alpha_bdl, beta_bdl, host, path)"),
        // The report's sums, kept with every change of a measurement: summing a
        // million measurements for each report would take too long. Each row is the
        // sum of its measurements as one query over them gives it, never adjusted by
        // differences, so rounding cannot creep in.
        QStringLiteral("CREATE TABLE worker_years ("
                       " user_id INTEGER NOT NULL,"
                       " year INTEGER NOT NULL,"
                       " measurements INTEGER NOT NULL,"
                       " alpha_usv DOUBLE PRECISION NOT NULL,"
                       " beta_usv DOUBLE PRECISION NOT NULL,"
                       " alpha_bdl INTEGER NOT NULL,"
                       " beta_bdl INTEGER NOT NULL,"
                       " PRIMARY KEY (user_id, year))"),
    },
    {
        // The folders a PC scans besides its data root, as its user added them; a
        // path means a folder only on its PC.
        QStringLiteral("CREATE TABLE added_folders (host TEXT NOT NULL, path TEXT NOT NULL, PRIMARY KEY (host, path))"),
    },
    {
        // Files belong to a PC by its identity, no longer by its host name, which two
        // PCs may share. The host names found become PCs of their own ("legacy"), each
        // taken over by the first PC of that name that writes to the register.
        QStringLiteral("ALTER TABLE files RENAME COLUMN host TO pc"),
        QStringLiteral("ALTER TABLE added_folders RENAME COLUMN host TO pc"),
        QStringLiteral("CREATE TABLE pcs (id TEXT PRIMARY KEY, label TEXT NOT NULL, legacy INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO pcs (id, label, legacy) SELECT pc, pc, 1 FROM files UNION"
                       " SELECT pc, pc, 1 FROM added_folders"),
        // Copies of a measurement are told by their intervals: each file's running
        // digest of them. The files registered before are read again for it.
        QStringLiteral("ALTER TABLE files ADD COLUMN interval_chain %BLOB%"),
        QStringLiteral("UPDATE files SET modified_ms = -1 WHERE skip_reason IS NULL"),
        // A measurement is one copy of each group of copies: several may share an
        // instrument and its start (a reset clock), so the counting file is the key.
        // A worker's measurements lie scattered through the table, among everyone's;
        // the second index holds all that the list shows, in its order, side by side.
        QStringLiteral("DROP TABLE measurements"),
        QStringLiteral("CREATE TABLE measurements ("
                       " file_id BIGINT PRIMARY KEY,"
                       " serial_number INTEGER NOT NULL,"
                       " start_time TEXT NOT NULL,"
                       " user_id INTEGER NOT NULL,"
                       " year INTEGER NOT NULL,"
                       " intervals INTEGER NOT NULL,"
                       " alpha_usv DOUBLE PRECISION NOT NULL,"
                       " beta_usv DOUBLE PRECISION NOT NULL,"
                       " alpha_bdl INTEGER NOT NULL,"
                       " beta_bdl INTEGER NOT NULL,"
                       " end_time TEXT NOT NULL,"
                       " model INTEGER NOT NULL,"
                       " firmware INTEGER NOT NULL,"
                       " pc TEXT NOT NULL,"
                       " path TEXT NOT NULL,"
                       " sharing_start INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX measurements_identity ON measurements (serial_number, start_time)"),
        QStringLiteral("CREATE INDEX measurements_by_worker ON measurements (user_id, year, start_time, serial_number,"
                       " end_time, model, firmware, intervals, alpha_usv, beta_usv, alpha_bdl, beta_bdl, pc, path,"
                       " sharing_start)"),
        QStringLiteral("DELETE FROM worker_years"),
    },
    {
        // For readers that know nothing of this program (a reporting tool, a script):
        // each measurement refers to its file, times are of the database's time type
        // (PostgreSQL; SQLite keeps ISO 8601 text, "2024-03-04 07:00"), and beside each
        // start and end, as the instrument's clock showed them in local time, the PC's
        // offset from UTC then, in seconds, so that a register gathered across summer
        // and winter time can be put in the order of the events. The files registered
        // before are read again for the offsets.
        QStringLiteral("ALTER TABLE files ADD COLUMN start_utc_offset INTEGER"),
        QStringLiteral("ALTER TABLE files ADD COLUMN end_utc_offset INTEGER"),
        QStringLiteral("%PG% ALTER TABLE files ALTER COLUMN start_time TYPE %TIME% USING start_time::%TIME%,"
                       " ALTER COLUMN end_time TYPE %TIME% USING end_time::%TIME%"),
        QStringLiteral("UPDATE files SET modified_ms = -1 WHERE skip_reason IS NULL"),
        QStringLiteral("DROP TABLE measurements"),
        // The key is checked at the commit: a file's row may go before the measurement
        // that counted it is settled anew in the same transaction.
        QStringLiteral("CREATE TABLE measurements ("
                       " file_id BIGINT PRIMARY KEY REFERENCES files (id) DEFERRABLE INITIALLY DEFERRED,"
                       " serial_number INTEGER NOT NULL,"
                       " start_time %TIME% NOT NULL,"
                       " user_id INTEGER NOT NULL,"
                       " year INTEGER NOT NULL,"
                       " intervals INTEGER NOT NULL,"
                       " alpha_usv DOUBLE PRECISION NOT NULL,"
                       " beta_usv DOUBLE PRECISION NOT NULL,"
                       " alpha_bdl INTEGER NOT NULL,"
                       " beta_bdl INTEGER NOT NULL,"
                       " end_time %TIME% NOT NULL,"
                       " model INTEGER NOT NULL,"
                       " firmware INTEGER NOT NULL,"
                       " pc TEXT NOT NULL,"
                       " path TEXT NOT NULL,"
                       " sharing_start INTEGER NOT NULL,"
                       " start_utc_offset INTEGER,"
                       " end_utc_offset INTEGER)"),
        QStringLiteral("CREATE INDEX measurements_identity ON measurements (serial_number, start_time)"),
        QStringLiteral("CREATE INDEX measurements_by_worker ON measurements (user_id, year, start_time, serial_number,"
                       " end_time, model, firmware, intervals, alpha_usv, beta_usv, alpha_bdl, beta_bdl, pc, path,"
                       " sharing_start)"),
        QStringLiteral("DELETE FROM worker_years"),
        // The report as talvik-register report gives it, status included, from the
        // sums kept per worker and year (one row each, never a million measurements
        // summed per query). It runs with the reader's rights, so a worker sees their
        // own rows only here too.
        QStringLiteral("CREATE VIEW worker_years_report %VIEW% AS"
                       " SELECT user_id, year, measurements, alpha_usv, beta_usv, total_usv, alpha_bdl, beta_bdl,"
                       " five_year_usv, CASE WHEN total_usv > %ANNUAL% THEN 'over-annual'"
                       " WHEN five_year_usv > %FIVE% THEN 'over-five-year'"
                       " WHEN total_usv > 1000 * (SELECT CAST(value AS DOUBLE PRECISION) FROM register_info"
                       " WHERE name = 'investigation_level_msv') THEN 'investigate' ELSE 'ok' END AS status"
                       " FROM (SELECT y.user_id, y.year, y.measurements, y.alpha_usv, y.beta_usv,"
                       " y.alpha_usv + y.beta_usv AS total_usv, y.alpha_bdl, y.beta_bdl,"
                       " (SELECT SUM(p.alpha_usv + p.beta_usv) FROM worker_years p WHERE p.user_id = y.user_id"
                       " AND p.year BETWEEN y.year - 4 AND y.year) AS five_year_usv FROM worker_years y) AS sums"),
    },
};

}  // namespace

QString ErrorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    return text;
}

bool ReadSchemaVersion(const QSqlDatabase& db, TDialect dialect, int& version, QString& error) {
    QSqlQuery q(db);
    const auto fail = [&] {
        error = ErrorText(q.lastError());
        return false;
    };
    if (!q.exec(dialect == TDialect::PostgreSQL
                    ? QStringLiteral("SELECT to_regclass('register_info') IS NOT NULL")
                    : QStringLiteral(
                          "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'register_info'")) ||
        !q.next())
        return fail();
    version = 0;
    if (!q.value(0).toBool()) return true;
    if (!q.exec(QStringLiteral("SELECT value FROM register_info WHERE name = '%1'").arg(SchemaVersionKey)))
        return fail();
    if (q.next()) version = q.value(0).toInt();
    return true;
}

QString SchemaMismatch(int version, bool writing) {
    if (version > RegisterSchemaVersion)
        return QCoreApplication::translate(
                   "Register", "its schema version %1 is newer than this program's (%2); use a newer talvik-register")
            .arg(version)
            .arg(RegisterSchemaVersion);
    if (writing || version == RegisterSchemaVersion) return {};
    if (version == 0)
        return QCoreApplication::translate("Register",
                                           "it holds no register yet; a scan or talvik-register init makes one");
    return QStringLiteral(
               "its schema version %1 is older than this program's (%2); a scan or talvik-register init "
               "brings it up to date")
        .arg(version)
        .arg(RegisterSchemaVersion);
}

bool MigrateSchema(const QSqlDatabase& db, TDialect dialect, int from, QString& error) {
    QSqlQuery q(db);
    const auto run = [&](const QString& sql) {
        if (q.exec(sql)) return true;
        error = ErrorText(q.lastError()) + QStringLiteral(" (") + sql.left(60) + QStringLiteral("...)");
        return false;
    };
    const bool postgres = dialect == TDialect::PostgreSQL;
    if (from == 0 &&
        !run(QStringLiteral("CREATE TABLE IF NOT EXISTS register_info (name TEXT PRIMARY KEY, value TEXT NOT NULL)")))
        return false;
    for (int step = from; step < RegisterSchemaVersion; ++step)
        for (QString sql : Migrations[static_cast<size_t>(step)]) {
            sql.replace(QLatin1String("%ID%"),
                        postgres ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                 : QStringLiteral("INTEGER PRIMARY KEY"));
            sql.replace(QLatin1String("%BLOB%"), postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
            sql.replace(QLatin1String("%TIME%"), postgres ? QStringLiteral("timestamp(0)") : QStringLiteral("TEXT"));
            sql.replace(QLatin1String("%VIEW%"),
                        postgres ? QStringLiteral("WITH (security_invoker = true)") : QString());
            sql.replace(QLatin1String("%ANNUAL%"), QString::number(AnnualLimitUSv, 'f', 0));
            sql.replace(QLatin1String("%FIVE%"), QString::number(FiveYearLimitUSv, 'f', 0));
            if (sql.startsWith(QLatin1String("%PG% "))) {
                if (!postgres) continue;
                sql.remove(0, 5);
            }
            if (!run(sql)) return false;
        }
    // SQLite's own field for the version too, where a tool looks for it first.
    if (!postgres && !run(QStringLiteral("PRAGMA user_version = %1").arg(RegisterSchemaVersion))) return false;
    if (from == 0)
        return run(QStringLiteral("INSERT INTO register_info (name, value) VALUES ('%1', '%2')")
                       .arg(InvestigationLevelKey, QString::number(DefaultInvestigationLevelMSv))) &&
               run(QStringLiteral("INSERT INTO register_info (name, value) VALUES ('%1', '%2')")
                       .arg(SchemaVersionKey)
                       .arg(RegisterSchemaVersion));
    return run(QStringLiteral("UPDATE register_info SET value = '%2' WHERE name = '%1'")
                   .arg(SchemaVersionKey)
                   .arg(RegisterSchemaVersion));
}
