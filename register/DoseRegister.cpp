#include "DoseRegister.h"

#include <algorithm>
#include <atomic>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtEndian>

namespace {

const QString SchemaVersionKey = QStringLiteral("schema_version");
const QString InvestigationLevelKey = QStringLiteral("investigation_level_msv");

// The schema, step by step: entry n takes a register from version n to n + 1. %ID% is
// the dialect's self-numbering key. A later version appends a step and never edits
// one that has shipped.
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
        // The copy of each measurement that counts, with what the report sums (doses
        // as they count: 0 when not above 0) and what a worker's list shows.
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
        // A worker's measurements lie scattered through the table, among everyone's;
        // this index holds all that the list shows, in its order, side by side.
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
};

constexpr int RetriesOnConflict = 20;

std::atomic<int> connectionCounter{0};

// Advisory lock keys, the same in every process: one per file of a PC (a bigint), one
// per measurement (serial number and the start in minutes, exact) and one per worker
// and year (the user ID below 0, so that it is never a measurement's).
qint64 FileLockKey(const QString& host, const QString& path) {
    const QByteArray digest =
        QCryptographicHash::hash((host + QLatin1Char('\n') + path).toUtf8(), QCryptographicHash::Md5);
    return qFromLittleEndian<qint64>(digest.constData());
}

qint32 StartMinutes(const QString& start) {
    const QDateTime time = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm"));
    return static_cast<qint32>(QDateTime(time.date(), time.time(), Qt::UTC).toSecsSinceEpoch() / 60);
}

QString ErrorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    return text;
}

// A PostgreSQL conflict that the same work, tried again, gets past.
bool IsTransient(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("40001") || code == QLatin1String("40P01");
}

QVariant NullIfEmpty(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

// Prepared once per connection, used for every file.
struct TDoseRegister::TStatements {
    explicit TStatements(const QSqlDatabase& db)
        : lockFile(db),
          lockPair(db),
          oldIdentity(db),
          upsertFile(db),
          deleteFile(db),
          counting(db),
          best(db),
          upsertMeasurement(db),
          deleteMeasurement(db),
          sumYear(db),
          upsertYear(db),
          deleteYear(db) {}
    QSqlQuery lockFile, lockPair, oldIdentity, upsertFile, deleteFile, counting, best, upsertMeasurement,
        deleteMeasurement, sumYear, upsertYear, deleteYear;
    QSqlError lastError;  // of the statement that failed
};

TDoseRegister::TDoseRegister()
    : connectionName_(QStringLiteral("talvik-register-%1").arg(connectionCounter.fetch_add(1))),
      host_(QSysInfo::machineHostName()) {}

TDoseRegister::~TDoseRegister() {
    statements_.reset();
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

bool TDoseRegister::IsOpen() const { return statements_ != nullptr; }

bool TDoseRegister::Open(const TRegisterAddress& address, TOpenMode mode, QString& error) {
    address_ = address;
    postgres_ = address.Kind == TRegisterAddress::TKind::PostgreSQL;
    const QString driver = postgres_ ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        error = QStringLiteral("The Qt SQL driver %1 is not installed (Debian package %2).")
                    .arg(driver, postgres_ ? QStringLiteral("libqt6sql6-psql") : QStringLiteral("libqt6sql6-sqlite"));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
    if (postgres_) {
        if (!address.Host.isEmpty()) db.setHostName(address.Host);
        if (address.Port >= 0) db.setPort(address.Port);
        if (!address.User.isEmpty()) db.setUserName(address.User);
        if (!address.Password.isEmpty()) db.setPassword(address.Password);
        if (!address.Database.isEmpty()) db.setDatabaseName(address.Database);
        db.setConnectOptions(address.Options);
    } else {
        const QFileInfo file(address.File);
        if (mode == TOpenMode::Existing && !file.exists()) {
            error = QStringLiteral("There is no register at \"%1\"; a scan makes one.")
                        .arg(QDir::toNativeSeparators(address.File));
            return false;
        }
        if (!QDir().mkpath(file.absolutePath())) {
            error =
                QStringLiteral("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(file.absolutePath()));
            return false;
        }
        db.setDatabaseName(address.File);
        // Another program scanning into the same file holds its lock for one file at a time.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
    }
    if (!db.open()) {
        error = QStringLiteral("Cannot open the register %1: %2").arg(address.Text(), ErrorText(db.lastError()));
        return false;
    }
    QSqlQuery pragma(db);
    if (!postgres_) {
        // The write-ahead log lets reports read while a scan writes, and a commit costs
        // no flush to disk; a power cut can lose the last commits, which the next scan
        // registers again.
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
            !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
            error =
                QStringLiteral("Cannot open the register %1: %2").arg(address.Text(), ErrorText(pragma.lastError()));
            return false;
        }
    } else {
        pragma.exec(QStringLiteral("SET client_min_messages = warning"));
    }
    if (!Migrate(error)) {
        error = QStringLiteral("Cannot open the register %1: %2").arg(address.Text(), error);
        return false;
    }

    statements_ = std::make_unique<TStatements>(db);
    TStatements& s = *statements_;
    const bool prepared =
        (!postgres_ || (s.lockFile.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)")) &&
                        s.lockPair.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)")))) &&
        s.oldIdentity.prepare(QStringLiteral("SELECT serial_number, start_time FROM files"
                                             " WHERE host = ? AND path = ? AND skip_reason IS NULL")) &&
        s.upsertFile.prepare(QStringLiteral(
            "INSERT INTO files (host, path, size, modified_ms, hash, skip_reason, serial_number, model, firmware,"
            " user_id, start_time, end_time, year, intervals, alpha_usv, beta_usv, alpha_dl_usv, beta_dl_usv,"
            " alpha_bdl, beta_bdl, alpha_e50, beta_e50, breathing_rate, alpha_aux, beta_detection_rate)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (host, path) DO UPDATE SET size = excluded.size, modified_ms = excluded.modified_ms,"
            " hash = excluded.hash, skip_reason = excluded.skip_reason, serial_number = excluded.serial_number,"
            " model = excluded.model, firmware = excluded.firmware, user_id = excluded.user_id,"
            " start_time = excluded.start_time, end_time = excluded.end_time, year = excluded.year,"
            " intervals = excluded.intervals, alpha_usv = excluded.alpha_usv, beta_usv = excluded.beta_usv,"
            " alpha_dl_usv = excluded.alpha_dl_usv, beta_dl_usv = excluded.beta_dl_usv,"
            " alpha_bdl = excluded.alpha_bdl, beta_bdl = excluded.beta_bdl, alpha_e50 = excluded.alpha_e50,"
            " beta_e50 = excluded.beta_e50, breathing_rate = excluded.breathing_rate,"
            " alpha_aux = excluded.alpha_aux, beta_detection_rate = excluded.beta_detection_rate")) &&
        s.deleteFile.prepare(QStringLiteral("DELETE FROM files WHERE host = ? AND path = ?")) &&
        s.counting.prepare(
            QStringLiteral("SELECT user_id, year FROM measurements WHERE serial_number = ? AND start_time = ?")) &&
        // Of equal copies the first registered counts; they hold the same counts.
        s.best.prepare(QStringLiteral(
            "SELECT id, user_id, year, intervals, alpha_usv, beta_usv, alpha_bdl, beta_bdl, end_time, model, firmware,"
            " host, path FROM files"
            " WHERE serial_number = ? AND start_time = ? AND skip_reason IS NULL"
            " ORDER BY intervals DESC, id LIMIT 1")) &&
        s.upsertMeasurement.prepare(QStringLiteral(
            "INSERT INTO measurements (serial_number, start_time, file_id, user_id, year, intervals, alpha_usv,"
            " beta_usv, alpha_bdl, beta_bdl, end_time, model, firmware, host, path)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (serial_number, start_time) DO UPDATE SET file_id = excluded.file_id,"
            " user_id = excluded.user_id, year = excluded.year, intervals = excluded.intervals,"
            " alpha_usv = excluded.alpha_usv, beta_usv = excluded.beta_usv, alpha_bdl = excluded.alpha_bdl,"
            " beta_bdl = excluded.beta_bdl, end_time = excluded.end_time, model = excluded.model,"
            " firmware = excluded.firmware, host = excluded.host, path = excluded.path")) &&
        s.deleteMeasurement.prepare(
            QStringLiteral("DELETE FROM measurements WHERE serial_number = ? AND start_time = ?")) &&
        s.sumYear.prepare(QStringLiteral("SELECT COUNT(*), SUM(alpha_usv), SUM(beta_usv), SUM(alpha_bdl), SUM(beta_bdl)"
                                         " FROM measurements WHERE user_id = ? AND year = ?")) &&
        s.upsertYear.prepare(QStringLiteral(
            "INSERT INTO worker_years (user_id, year, measurements, alpha_usv, beta_usv, alpha_bdl, beta_bdl)"
            " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, year) DO UPDATE SET"
            " measurements = excluded.measurements, alpha_usv = excluded.alpha_usv, beta_usv = excluded.beta_usv,"
            " alpha_bdl = excluded.alpha_bdl, beta_bdl = excluded.beta_bdl")) &&
        s.deleteYear.prepare(QStringLiteral("DELETE FROM worker_years WHERE user_id = ? AND year = ?"));
    if (!prepared) {
        for (QSqlQuery* q :
             {&s.lockFile, &s.lockPair, &s.oldIdentity, &s.upsertFile, &s.deleteFile, &s.counting, &s.best,
              &s.upsertMeasurement, &s.deleteMeasurement, &s.sumYear, &s.upsertYear, &s.deleteYear})
            if (q->lastError().isValid()) error = ErrorText(q->lastError());
        error = QStringLiteral("Cannot open the register %1: %2").arg(address.Text(), error);
        statements_.reset();
        return false;
    }
    return true;
}

bool TDoseRegister::InTransaction(const std::function<bool(QString&)>& work, QString& error) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QSqlQuery control(db);
    for (int attempt = 0;; ++attempt) {
        // SQLite: take the write lock at the start, so that two writers wait for each
        // other instead of failing halfway.
        if (!control.exec(postgres_ ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))) {
            error = ErrorText(control.lastError());
            return false;
        }
        if (statements_) statements_->lastError = QSqlError();
        QString reason;
        if (work(reason) && control.exec(QStringLiteral("COMMIT"))) return true;
        const QSqlError failed =
            control.lastError().isValid() ? control.lastError() : (statements_ ? statements_->lastError : QSqlError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (postgres_ && IsTransient(failed) && attempt < RetriesOnConflict) continue;
        error = reason.isEmpty() ? ErrorText(failed) : reason;
        return false;
    }
}

bool TDoseRegister::Migrate(QString& error) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    return InTransaction(
        [&](QString& reason) {
            QSqlQuery q(db);
            const auto run = [&](const QString& sql) {
                if (q.exec(sql)) return true;
                reason = ErrorText(q.lastError());
                return false;
            };
            // Two PCs opening a new server at once: the second waits for the first's schema.
            if (postgres_ && !run(QStringLiteral("SELECT pg_advisory_xact_lock(7310172201)"))) return false;
            if (!run(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS register_info (name TEXT PRIMARY KEY, value TEXT NOT NULL)")))
                return false;
            if (!run(QStringLiteral("SELECT value FROM register_info WHERE name = '%1'").arg(SchemaVersionKey)))
                return false;
            const int version = q.next() ? q.value(0).toInt() : 0;
            if (version > RegisterSchemaVersion) {
                reason = QStringLiteral(
                             "its schema version %1 is newer than this program's (%2); use a newer talvik-register")
                             .arg(version)
                             .arg(RegisterSchemaVersion);
                return false;
            }
            if (version == RegisterSchemaVersion) return true;
            const QString id = postgres_ ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                         : QStringLiteral("INTEGER PRIMARY KEY");
            for (int step = version; step < RegisterSchemaVersion; ++step)
                for (QString sql : Migrations[static_cast<size_t>(step)])
                    if (!run(sql.replace(QLatin1String("%ID%"), id))) return false;
            if (version == 0 && !run(QStringLiteral("INSERT INTO register_info (name, value) VALUES ('%1', '%2')")
                                         .arg(InvestigationLevelKey, QString::number(DefaultInvestigationLevelMSv))))
                return false;
            return run(version == 0 ? QStringLiteral("INSERT INTO register_info (name, value) VALUES ('%1', '%2')")
                                          .arg(SchemaVersionKey)
                                          .arg(RegisterSchemaVersion)
                                    : QStringLiteral("UPDATE register_info SET value = '%2' WHERE name = '%1'")
                                          .arg(SchemaVersionKey)
                                          .arg(RegisterSchemaVersion));
        },
        error);
}

namespace {
bool Run(QSqlQuery& q, QSqlError& failed, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (q.exec()) return true;
    failed = q.lastError();
    return false;
}
}  // namespace

bool TDoseRegister::KnownFiles(QHash<QString, TKnownFile>& files, QString& error) {
    files.clear();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT path, size, modified_ms FROM files WHERE host = ?"));
    q.bindValue(0, host_);
    if (!q.exec()) {
        error = ErrorText(q.lastError());
        return false;
    }
    while (q.next()) files.insert(q.value(0).toString(), {q.value(1).toLongLong(), q.value(2).toLongLong()});
    return true;
}

bool TDoseRegister::LockPairs(std::vector<std::pair<int, int>> keys) {
    if (!postgres_) return true;  // SQLite: the transaction holds the whole file
    // Always in the same order, so two scans that need the same two never wait for each other.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const auto& [first, second] : keys)
        if (!Run(statements_->lockPair, statements_->lastError, {first, second})) return false;
    return true;
}

bool TDoseRegister::Settle(const std::vector<std::pair<int, QString>>& identities) {
    TStatements& s = *statements_;
    std::vector<std::pair<int, int>> keys;
    for (const auto& [serial, start] : identities) keys.emplace_back(serial, StartMinutes(start));
    if (!LockPairs(keys)) return false;

    std::vector<std::pair<int, int>> years;  // (user ID, year) whose sums change
    for (const auto& [serialNumber, start] : identities) {
        if (!Run(s.counting, s.lastError, {serialNumber, start})) return false;
        if (s.counting.next()) years.emplace_back(s.counting.value(0).toInt(), s.counting.value(1).toInt());
        s.counting.finish();
        if (!Run(s.best, s.lastError, {serialNumber, start})) return false;
        if (!s.best.next()) {
            s.best.finish();
            if (!Run(s.deleteMeasurement, s.lastError, {serialNumber, start})) return false;
            continue;
        }
        const qint64 fileId = s.best.value(0).toLongLong();
        const int user = s.best.value(1).toInt(), year = s.best.value(2).toInt(), intervals = s.best.value(3).toInt();
        // Without intervals there is no dose: nothing adds and nothing is below a limit.
        const double alpha = s.best.value(4).isNull() ? 0.0 : CountedDose(s.best.value(4).toDouble());
        const double beta = s.best.value(5).isNull() ? 0.0 : CountedDose(s.best.value(5).toDouble());
        const int alphaBdl = s.best.value(6).toInt(), betaBdl = s.best.value(7).toInt();
        const QVariantList copy{s.best.value(8), s.best.value(9), s.best.value(10), s.best.value(11), s.best.value(12)};
        s.best.finish();
        if (!Run(s.upsertMeasurement, s.lastError,
                 QVariantList{serialNumber, start, fileId, user, year, intervals, alpha, beta, alphaBdl, betaBdl} +
                     copy))
            return false;
        years.emplace_back(user, year);
    }

    keys.clear();
    for (const auto& [user, year] : years) keys.emplace_back(-1 - user, year);
    if (!LockPairs(keys)) return false;
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    for (const auto& [user, year] : years) {
        if (!Run(s.sumYear, s.lastError, {user, year}) || !s.sumYear.next()) return false;
        const QVariantList sums{user,
                                year,
                                s.sumYear.value(0).toInt(),
                                s.sumYear.value(1).toDouble(),
                                s.sumYear.value(2).toDouble(),
                                s.sumYear.value(3).toInt(),
                                s.sumYear.value(4).toInt()};
        s.sumYear.finish();
        if (!Run(sums[2].toInt() > 0 ? s.upsertYear : s.deleteYear, s.lastError,
                 sums[2].toInt() > 0 ? sums : QVariantList{user, year}))
            return false;
    }
    return true;
}

bool TDoseRegister::StoreOne(const TFileFacts& f) {
    TStatements& s = *statements_;
    if (postgres_ && !Run(s.lockFile, s.lastError, {FileLockKey(host_, f.Path)})) return false;
    if (!Run(s.oldIdentity, s.lastError, {host_, f.Path})) return false;
    std::vector<std::pair<int, QString>> identities;
    if (s.oldIdentity.next())
        identities.emplace_back(s.oldIdentity.value(0).toInt(), s.oldIdentity.value(1).toString());
    s.oldIdentity.finish();
    const bool registered = f.SkipReason.isEmpty();
    if (registered) identities.emplace_back(f.SerialNumber, f.Start);
    const QVariant none;
    const auto dose = [&](double value) { return f.HasDose ? QVariant(value) : none; };
    const auto flag = [&](bool below) { return QVariant(f.HasDose && below ? 1 : 0); };
    const auto measured = [&](const QVariant& value) { return registered ? value : none; };
    if (!Run(s.upsertFile, s.lastError,
             {host_,
              f.Path,
              f.Size,
              f.ModifiedMs,
              f.Hash,
              NullIfEmpty(f.SkipReason),
              measured(f.SerialNumber),
              measured(f.Model),
              measured(f.Firmware),
              measured(f.UserId),
              measured(f.Start),
              measured(f.End),
              measured(f.Year),
              measured(f.Intervals),
              measured(dose(f.AlphaDose)),
              measured(dose(f.BetaDose)),
              measured(dose(f.AlphaDoseLimit)),
              measured(dose(f.BetaDoseLimit)),
              measured(flag(f.AlphaBelowLimit)),
              measured(flag(f.BetaBelowLimit)),
              measured(f.AlphaCoefficient),
              measured(f.BetaCoefficient),
              measured(f.BreathingRate),
              measured(f.AlphaCoefficientAux),
              measured(f.BetaDetectionRate)}))
        return false;
    return Settle(identities);
}

bool TDoseRegister::ForgetOne(const QString& path) {
    TStatements& s = *statements_;
    if (postgres_ && !Run(s.lockFile, s.lastError, {FileLockKey(host_, path)})) return false;
    if (!Run(s.oldIdentity, s.lastError, {host_, path})) return false;
    std::vector<std::pair<int, QString>> identities;
    if (s.oldIdentity.next())
        identities.emplace_back(s.oldIdentity.value(0).toInt(), s.oldIdentity.value(1).toString());
    s.oldIdentity.finish();
    if (!Run(s.deleteFile, s.lastError, {host_, path})) return false;
    return Settle(identities);
}

int TDoseRegister::FilesPerTransaction() const { return postgres_ ? 1 : 256; }

bool TDoseRegister::StoreFiles(const std::vector<TFileFacts>& files, QString& error) {
    if (!statements_) {
        error = QStringLiteral("The register is not open.");
        return false;
    }
    return InTransaction(
        [&](QString&) {
            return std::all_of(files.begin(), files.end(), [&](const TFileFacts& f) { return StoreOne(f); });
        },
        error);
}

bool TDoseRegister::StoreFile(const TFileFacts& facts, QString& error) { return StoreFiles({facts}, error); }

bool TDoseRegister::ForgetFiles(const QStringList& paths, QString& error) {
    if (!statements_) {
        error = QStringLiteral("The register is not open.");
        return false;
    }
    return InTransaction(
        [&](QString&) {
            return std::all_of(paths.begin(), paths.end(), [&](const QString& p) { return ForgetOne(p); });
        },
        error);
}

bool TDoseRegister::SkippedFiles(std::vector<TSkippedFile>& files, QString& error) {
    files.clear();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT host, path, skip_reason FROM files WHERE skip_reason IS NOT NULL"
                               " ORDER BY host, path"))) {
        error = ErrorText(q.lastError());
        return false;
    }
    while (q.next()) files.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return true;
}

bool TDoseRegister::YearSums(std::optional<int> user, std::optional<int> fromYear, std::optional<int> toYear,
                             std::vector<TWorkerYear>& rows, QString& error) {
    rows.clear();
    QStringList conditions;
    QVariantList values;
    if (user) {
        conditions << QStringLiteral("user_id = ?");
        values << *user;
    }
    if (fromYear) {
        conditions << QStringLiteral("year >= ?");
        values << *fromYear;
    }
    if (toYear) {
        conditions << QStringLiteral("year <= ?");
        values << *toYear;
    }
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT user_id, year, measurements, alpha_usv, beta_usv, alpha_bdl, beta_bdl"
                             " FROM worker_years%1 ORDER BY user_id, year")
                  .arg(conditions.isEmpty() ? QString()
                                            : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))));
    QSqlError failed;
    if (!Run(q, failed, values)) {
        error = ErrorText(failed);
        return false;
    }
    while (q.next()) {
        TWorkerYear row;
        row.UserId = q.value(0).toInt();
        row.Year = q.value(1).toInt();
        row.Measurements = q.value(2).toInt();
        row.AlphaUSv = q.value(3).toDouble();
        row.BetaUSv = q.value(4).toDouble();
        row.TotalUSv = row.AlphaUSv + row.BetaUSv;
        row.AlphaBelowLimit = q.value(5).toInt();
        row.BetaBelowLimit = q.value(6).toInt();
        rows.push_back(row);
    }
    return true;
}

bool TDoseRegister::Measurements(int user, std::optional<int> year, std::vector<TWorkerMeasurement>& rows,
                                 QString& error) {
    rows.clear();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT user_id, start_time, end_time, year, serial_number, model, firmware, intervals,"
                             " alpha_usv, beta_usv, alpha_bdl, beta_bdl, host, path FROM measurements"
                             " WHERE user_id = ?%1 ORDER BY year, start_time, serial_number")
                  .arg(year ? QStringLiteral(" AND year = ?") : QString()));
    QVariantList values{user};
    if (year) values << *year;
    QSqlError failed;
    if (!Run(q, failed, values)) {
        error = ErrorText(failed);
        return false;
    }
    while (q.next()) {
        TWorkerMeasurement row;
        row.UserId = q.value(0).toInt();
        row.Start = q.value(1).toString();
        row.End = q.value(2).toString();
        row.Year = q.value(3).toInt();
        row.SerialNumber = q.value(4).toInt();
        row.Model = q.value(5).toInt();
        row.Firmware = q.value(6).toInt();
        row.Intervals = q.value(7).toInt();
        row.AlphaUSv = q.value(8).toDouble();
        row.BetaUSv = q.value(9).toDouble();
        row.AlphaBelowLimit = q.value(10).toInt() != 0;
        row.BetaBelowLimit = q.value(11).toInt() != 0;
        row.Host = q.value(12).toString();
        row.Path = q.value(13).toString();
        rows.push_back(row);
    }
    return true;
}

bool TDoseRegister::AddedFolders(QStringList& folders, QString& error) {
    folders.clear();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT path FROM added_folders WHERE host = ? ORDER BY path"));
    q.bindValue(0, host_);
    if (!q.exec()) {
        error = ErrorText(q.lastError());
        return false;
    }
    while (q.next()) folders << q.value(0).toString();
    return true;
}

bool TDoseRegister::SetAddedFolders(const QStringList& folders, QString& error) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    return InTransaction(
        [&](QString& reason) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("DELETE FROM added_folders WHERE host = ?"));
            q.bindValue(0, host_);
            if (!q.exec()) {
                reason = ErrorText(q.lastError());
                return false;
            }
            q.prepare(QStringLiteral("INSERT INTO added_folders (host, path) VALUES (?, ?) ON CONFLICT DO NOTHING"));
            for (const QString& folder : folders) {
                q.bindValue(0, host_);
                q.bindValue(1, folder);
                if (!q.exec()) {
                    reason = ErrorText(q.lastError());
                    return false;
                }
            }
            return true;
        },
        error);
}

bool TDoseRegister::InvestigationLevel(double& mSv, QString& error) {
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!q.exec(QStringLiteral("SELECT value FROM register_info WHERE name = '%1'").arg(InvestigationLevelKey))) {
        error = ErrorText(q.lastError());
        return false;
    }
    bool ok = false;
    mSv = q.next() ? q.value(0).toString().toDouble(&ok) : DefaultInvestigationLevelMSv;
    if (!ok) mSv = DefaultInvestigationLevelMSv;
    return true;
}

bool TDoseRegister::SetInvestigationLevel(double mSv, QString& error) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    return InTransaction(
        [&](QString& reason) {
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("UPDATE register_info SET value = ? WHERE name = '%1'").arg(InvestigationLevelKey));
            q.bindValue(0, QLocale::c().toString(mSv, 'g', QLocale::FloatingPointShortest));
            if (q.exec()) return true;
            reason = ErrorText(q.lastError());
            return false;
        },
        error);
}
