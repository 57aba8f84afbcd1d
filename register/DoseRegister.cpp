/*
 * Keeps a register of dose-meter files in SQLite or PostgreSQL. For each PC it records every file
 * that was read, and from those files it derives a measurements table and each worker's yearly
 * sums. Open connects, checks and if needed migrates the schema, prepares the write statements and
 * records this PC; only then may StoreFiles, ForgetFiles and Query be used. Each write runs in one
 * transaction through InTransaction. It first takes advisory locks on the files, then StoreOne or
 * ForgetOne collect the (serial number, start) identities that the change touches, and Settle
 * rebuilds those measurements and the worker_years rows they feed. The connection name, the call
 * guard and the prepared statements are shared by all these calls.
 */
#include "DoseRegister.h"

#include <algorithm>
#include <atomic>
#include <set>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include "MeasurementCopies.h"
#include "RegisterConnection.h"
#include "RegisterTime.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    // Gives L10n a static tr() that translates in the "Register" context, so user texts here are
    // looked up there.
    Q_DECLARE_TR_FUNCTIONS(Register)
};
}  // namespace

namespace {

// The count of retries after a PostgreSQL conflict: attempt starts at 0 and a retry needs attempt
// < 20, so the work runs at most 21 times.
constexpr int RetriesOnConflict = 20;

// Shared by every register in the process, from any thread, so that each gets its own Qt
// connection name; fetch_add returns the old value, so the first is "talvik-register-0".
std::atomic<int> connectionCounter{0};

// Advisory lock keys, the same in every process: one per file of a PC (a bigint), one
// per instrument and start (serial number and the start in minutes, exact) and one per
// worker and year (the user ID below 0, so that it is never an instrument's).
qint64 FileLockKey(const QString& pc, const QString& path) {
    // The newline between PC and path keeps ("a", "bc") and ("ab", "c") apart.
    const QByteArray digest =
        QCryptographicHash::hash((pc + QLatin1Char('\n') + path).toUtf8(), QCryptographicHash::Md5);
    // The first 8 of the 16 digest bytes, read little-endian whatever the CPU, give the same
    // signed key in every process.
    return qFromLittleEndian<qint64>(digest.constData());
}

// Treats the register's local start as UTC only to get an exact minute count: "1970-01-01 01:00"
// gives 60. A start that does not parse gives 0, so all such starts of one serial number share a
// key.
qint32 StartMinutes(const QString& start) {
    const std::optional<TClockTime> time = ParseRegisterTime(start);
    if (!time) return 0;
    return static_cast<qint32>(QDateTime(time->Date, time->Time, Qt::UTC).toSecsSinceEpoch() / 60);
}

// A PostgreSQL conflict that the same work, tried again, gets past.
bool IsTransient(const QSqlError& error) {
    // SQLSTATE 40001 is a serialization failure and 40P01 a deadlock; both roll the whole
    // transaction back.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("40001") || code == QLatin1String("40P01");
}

// The PC's offset from UTC, in seconds, at a local time "yyyy-MM-dd HH:mm" of its
// clock; none for a time that is not there (in the hour skipped in spring).
QVariant UtcOffsetAt(const QString& local) {
    const QDateTime time = QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
    // The null carries the Int type, so the driver binds a typed NULL rather than an untyped one.
    return time.isValid() ? QVariant(time.offsetFromUtc()) : QVariant(QMetaType(QMetaType::Int));
}

// Duplicates arise when a file's old and new identities are equal or two files of a batch are
// copies of one measurement. Sorting also fixes the order in which Settle deletes and inserts.
std::vector<std::pair<int, QString>> Distinct(std::vector<std::pair<int, QString>> identities) {
    std::sort(identities.begin(), identities.end());
    identities.erase(std::unique(identities.begin(), identities.end()), identities.end());
    return identities;
}

// The queries treat skip_reason IS NULL as "registered", so an empty reason has to be stored as
// NULL to count as one.
QVariant NullIfEmpty(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Qt binds a null text as NULL; a file that could not be read has no hash, but a text.
QVariant TextOrEmpty(const QString& text) { return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text); }

// Every table whose column holds a PC; TakePc rewrites a legacy label to the new PC ID in each of
// them.
const std::pair<QString, QString> PcTables[] = {{QStringLiteral("files"), QStringLiteral("pc")},
                                                {QStringLiteral("measurements"), QStringLiteral("pc")},
                                                {QStringLiteral("added_folders"), QStringLiteral("pc")}};

}  // namespace

// Prepared once per connection, used for every file.
// The reading queries, each prepared once per connection: a page of the web view or a
// list in the window runs the same few again and again, and parsing them anew was a
// tenth of a page's work.
struct TDoseRegister::TReadQueries {
    // Keyed by the exact SQL text; Query clears the whole table once it holds 64 entries.
    QHash<QString, QSqlQuery> prepared;
};

// The write statements, built by Prepare on the register's connection and dropped when preparing
// fails, when Open fails or when the register is destroyed.
struct TDoseRegister::TStatements {
    // The guard is held by reference; the destructor resets the statements before the guard for
    // that reason.
    TStatements(const QSqlDatabase& db, TCallGuard& guard)
        : lockFile(db),
          lockPair(db),
          oldIdentity(db),
          upsertFile(db),
          deleteFile(db),
          copies(db),
          deleteMeasurements(db),
          insertMeasurement(db),
          sumYear(db),
          upsertYear(db),
          deleteYear(db),
          guard(guard) {}
    QSqlQuery lockFile, lockPair, oldIdentity, upsertFile, deleteFile, copies, deleteMeasurements, insertMeasurement,
        sumYear, upsertYear, deleteYear;
    // InTransaction clears it at the start of each attempt, so an error from an earlier attempt is
    // never reported for a later one.
    QSqlError lastError;  // of the statement that failed
    TCallGuard& guard;

    // Binds by position from 0, so values must follow the placeholders' order. Progress is
    // reported after every statement, whether it ran or failed; on failure the error is kept for
    // InTransaction.
    bool Run(QSqlQuery& q, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        const bool ran = q.exec();
        guard.Progress();
        if (!ran) lastError = q.lastError();
        return ran;
    }
};

TDoseRegister::TDoseRegister()
    : connectionName_(QStringLiteral("talvik-register-%1").arg(connectionCounter.fetch_add(1))) {}

// The statements and the guard use the connection, so they go first. The QSqlDatabase handle lives
// in its own scope so that no handle is left when removeDatabase runs.
TDoseRegister::~TDoseRegister() {
    statements_.reset();
    reads_.reset();
    guard_.reset();
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

// A timeout wins over a cancel, and both win over the driver's reason; a bound of 30000 ms reads
// "30 s".
QString TDoseRegister::FailureText(const QString& reason) const {
    if (guard_ && guard_->TimedOut())
        return QStringLiteral(
                   "the server did not answer for %1 s; the connection to it was closed, and what was "
                   "not committed is not in the register")
            .arg(guard_->Bound() / 1000);
    if (guard_ && guard_->Cancelled()) return QStringLiteral("cancelled");
    return reason;
}

// The fail lambda drops the statements and cached reads but keeps the guard and the connection,
// which the destructor closes.
bool TDoseRegister::Open(const TRegisterAddress& address, TOpenMode mode, QString& error) {
    address_ = address;
    postgres_ = address.Kind == TRegisterAddress::TKind::PostgreSQL;
    writing_ = mode != TOpenMode::Read;
    const auto fail = [&](const QString& reason) {
        error = L10n::tr("Cannot open the register %1: %2").arg(address.Text(), FailureText(reason));
        statements_.reset();
        reads_.reset();
        open_ = false;
        return false;
    };
    // A SQLite file that does not exist yet cannot be read; the caller learns that it must be
    // opened for writing first.
    needsWriting_ = !writing_ && !postgres_ && !QFileInfo::exists(address.File);
    // ConnectRegister writes its own error text, so this returns without fail.
    if (!ConnectRegister(address, writing_, connectionName_, error)) return false;
    guard_ = std::make_unique<TCallGuard>(connectionName_, postgres_ ? TDialect::PostgreSQL : TDialect::SQLite);
    if (cancel_) guard_->SetCancel(cancel_);
    QString reason;
    if (postgres_) {
        // A negative timeout means it could not be read; reason then holds why.
        const int timeout = StatementTimeoutMs(connectionName_, address, reason);
        if (timeout < 0) return fail(reason);
        guard_->SetBound(timeout);
    }
    int version = 0;
    // The schema read runs under the guard, so a hung server is cut off after the bound and cancel
    // is honoured.
    guard_->Begin();
    const bool read = ReadSchemaVersion(QSqlDatabase::database(connectionName_, false),
                                        postgres_ ? TDialect::PostgreSQL : TDialect::SQLite, version, reason);
    guard_->End();
    if (!read) return fail(reason);
    if (const QString mismatch = SchemaMismatch(version, writing_); !mismatch.isEmpty()) {
        // Only a register older than the program can be fixed by opening it for writing; a newer
        // one cannot.
        needsWriting_ = version < RegisterSchemaVersion;
        return fail(mismatch);
    }
    // The PC's identity is looked up once per object and kept for later opens.
    if (pc_.Id.isEmpty() && !ThisPc(pc_, error, QString(), writing_)) return false;
    // If another PC migrated between the version read and BringUpToDate's locked re-read, the
    // migration prepares nothing, so statements are still prepared when missing.
    if (writing_ && ((version < RegisterSchemaVersion && !BringUpToDate(reason)) || (!statements_ && !Prepare(reason))))
        return fail(reason);
    // Set before TakePc, since TakePc reads through Query, which refuses a register that is not
    // open.
    open_ = true;
    if (mode == TOpenMode::Write && !TakePc(reason)) return fail(reason);
    return true;
}

// Kept so that a guard made by a later Open gets it too.
void TDoseRegister::SetCancel(const std::atomic<bool>* cancel) {
    cancel_ = cancel;
    if (guard_) guard_->SetCancel(cancel);
}

bool TDoseRegister::Writable(QString& error) const {
    if (open_ && writing_) return true;
    error = open_ ? L10n::tr("The register was opened for reading.") : L10n::tr("The register is not open.");
    return false;
}

// Replaces any earlier statements; it is called again after a migration, because the texts name
// the new schema's columns.
bool TDoseRegister::Prepare(QString& error) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    statements_ = std::make_unique<TStatements>(db, *guard_);
    TStatements& s = *statements_;
    // On SQLite the two lock statements stay unprepared; LockFiles and LockPairs return before
    // using them there. On PostgreSQL the comma-joined keys are unnested and sorted. OFFSET 0
    // keeps the subquery from being flattened, so the sort comes before the lock calls. The
    // PostgreSQL upsert has two extra leading placeholders for its CTE.
    const bool prepared =
        // All locks of a batch in one call each, in the same order in every process.
        (!postgres_ ||
         (s.lockFile.prepare(QStringLiteral(
              "SELECT pg_advisory_xact_lock(k) FROM (SELECT unnest(string_to_array(?, ',')::bigint[]) AS k"
              " ORDER BY 1 OFFSET 0) AS keys")) &&
          s.lockPair.prepare(QStringLiteral(
              "SELECT pg_advisory_xact_lock(a, b) FROM (SELECT * FROM unnest(string_to_array(?, ',')::int[],"
              " string_to_array(?, ',')::int[]) AS t (a, b) ORDER BY a, b OFFSET 0) AS keys")))) &&
        s.oldIdentity.prepare(QStringLiteral("SELECT serial_number, %1 FROM files"
                                             " WHERE pc = ? AND path = ? AND skip_reason IS NULL")
                                  .arg(TimeText(QStringLiteral("start_time")))) &&
        // PostgreSQL: the identity the file had, read in the same call (as the statement
        // began, after the file's lock was taken).
        s.upsertFile.prepare(
            (postgres_ ? QStringLiteral("WITH old AS (SELECT serial_number, %1 AS start FROM files"
                                        " WHERE pc = ? AND path = ? AND skip_reason IS NULL) ")
                             .arg(TimeText(QStringLiteral("start_time")))
                       : QString()) +
            QStringLiteral(
                "INSERT INTO files (pc, path, size, modified_ms, hash, skip_reason, serial_number, model, firmware,"
                " user_id, start_time, end_time, year, intervals, alpha_usv, beta_usv, alpha_dl_usv, beta_dl_usv,"
                " alpha_bdl, beta_bdl, alpha_e50, beta_e50, breathing_rate, alpha_aux, beta_detection_rate, "
                "interval_chain,"
                " start_utc_offset, end_utc_offset)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " ON CONFLICT (pc, path) DO UPDATE SET size = excluded.size, modified_ms = excluded.modified_ms,"
                " hash = excluded.hash, skip_reason = excluded.skip_reason, serial_number = excluded.serial_number,"
                " model = excluded.model, firmware = excluded.firmware, user_id = excluded.user_id,"
                " start_time = excluded.start_time, end_time = excluded.end_time, year = excluded.year,"
                " intervals = excluded.intervals, alpha_usv = excluded.alpha_usv, beta_usv = excluded.beta_usv,"
                " alpha_dl_usv = excluded.alpha_dl_usv, beta_dl_usv = excluded.beta_dl_usv,"
                " alpha_bdl = excluded.alpha_bdl, beta_bdl = excluded.beta_bdl, alpha_e50 = excluded.alpha_e50,"
                " beta_e50 = excluded.beta_e50, breathing_rate = excluded.breathing_rate,"
                " alpha_aux = excluded.alpha_aux, beta_detection_rate = excluded.beta_detection_rate,"
                " interval_chain = excluded.interval_chain, start_utc_offset = excluded.start_utc_offset,"
                " end_utc_offset = excluded.end_utc_offset") +
            (postgres_ ? QStringLiteral(" RETURNING (SELECT serial_number FROM old), (SELECT start FROM old)")
                       : QString())) &&
        s.deleteFile.prepare(QStringLiteral("DELETE FROM files WHERE pc = ? AND path = ?")) &&
        s.copies.prepare(
            QStringLiteral("SELECT id, user_id, year, intervals, alpha_usv, beta_usv, alpha_bdl, beta_bdl, %1,"
                           " model, firmware, pc, path, interval_chain, start_utc_offset, end_utc_offset FROM files"
                           " WHERE serial_number = ? AND start_time = ? AND skip_reason IS NULL ORDER BY id")
                .arg(TimeText(QStringLiteral("end_time")))) &&
        // The workers and years of the measurements removed, whose sums change.
        s.deleteMeasurements.prepare(QStringLiteral(
            "DELETE FROM measurements WHERE serial_number = ? AND start_time = ? RETURNING user_id, year")) &&
        s.insertMeasurement.prepare(QStringLiteral(
            "INSERT INTO measurements (file_id, serial_number, start_time, user_id, year, intervals, alpha_usv,"
            " beta_usv, alpha_bdl, beta_bdl, end_time, model, firmware, pc, path, sharing_start, start_utc_offset,"
            " end_utc_offset) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
        s.sumYear.prepare(QStringLiteral("SELECT COUNT(*), SUM(alpha_usv), SUM(beta_usv), SUM(alpha_bdl), SUM(beta_bdl)"
                                         " FROM measurements WHERE user_id = ? AND year = ?")) &&
        s.upsertYear.prepare(QStringLiteral(
            "INSERT INTO worker_years (user_id, year, measurements, alpha_usv, beta_usv, alpha_bdl, beta_bdl)"
            " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, year) DO UPDATE SET"
            " measurements = excluded.measurements, alpha_usv = excluded.alpha_usv, beta_usv = excluded.beta_usv,"
            " alpha_bdl = excluded.alpha_bdl, beta_bdl = excluded.beta_bdl")) &&
        s.deleteYear.prepare(QStringLiteral("DELETE FROM worker_years WHERE user_id = ? AND year = ?"));
    if (prepared) return true;
    // Of the statements with an error, the last in this order gives the text; if none reports one,
    // error is left as it was.
    for (QSqlQuery* q : {&s.lockFile, &s.lockPair, &s.oldIdentity, &s.upsertFile, &s.deleteFile, &s.copies,
                         &s.deleteMeasurements, &s.insertMeasurement, &s.sumYear, &s.upsertYear, &s.deleteYear})
        if (q->lastError().isValid()) error = ErrorText(q->lastError());
    statements_.reset();
    return false;
}

// Runs work between BEGIN and COMMIT, retrying a transient PostgreSQL conflict. A single Begin and
// End of the guard span all attempts, so the retries share one time bound.
bool TDoseRegister::InTransaction(const std::function<bool(QString&)>& work, QString& error) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QSqlQuery control(db);
    guard_->Begin();
    for (int attempt = 0;; ++attempt) {
        // SQLite: take the write lock at the start, so that two writers wait for each
        // other instead of failing halfway.
        if (!control.exec(postgres_ ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))) {
            error = FailureText(ErrorText(control.lastError()));
            guard_->End();
            return false;
        }
        if (statements_) statements_->lastError = QSqlError();
        QString reason;
        // A failed COMMIT counts as a failure of the work and is rolled back like one.
        if (work(reason) && control.exec(QStringLiteral("COMMIT"))) {
            guard_->End();
            return true;
        }
        // An error from BEGIN or COMMIT wins over the error of the statement that failed inside
        // the work.
        const QSqlError failed =
            control.lastError().isValid() ? control.lastError() : (statements_ ? statements_->lastError : QSqlError());
        // A fresh query, so the ROLLBACK does not overwrite control's error; its own result is
        // ignored.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        // A deadlock on attempt 3 is retried; on attempt 20 it is reported. So is any SQLite
        // error, and any retry once the guard has timed out.
        if (postgres_ && IsTransient(failed) && attempt < RetriesOnConflict && !guard_->TimedOut()) continue;
        // A reason set by the work, such as a migration error, wins over the driver's error.
        error = FailureText(reason.isEmpty() ? ErrorText(failed) : reason);
        guard_->End();
        return false;
    }
}

// Runs a reading statement and calls row for each result row. Each SQL text is prepared once and
// then reused with new bindings.
bool TDoseRegister::Query(const QString& sql, const QVariantList& values,
                          const std::function<void(const QSqlQuery&)>& row, QString& error) {
    if (!open_) {
        error = L10n::tr("The register is not open.");
        return false;
    }
    if (!reads_) reads_ = std::make_unique<TReadQueries>();
    QHash<QString, QSqlQuery>& prepared = reads_->prepared;
    auto kept = prepared.find(sql);
    const bool fresh = kept == prepared.end();
    if (fresh) {
        // Clearing drops every cached statement at once; the next calls prepare theirs anew.
        if (prepared.size() >= 64) prepared.clear();  // the texts are a handful; never without bound
        QSqlQuery q(QSqlDatabase::database(connectionName_, false));
        q.setForwardOnly(true);
        kept = prepared.insert(sql, q);
    }
    QSqlQuery& q = *kept;
    guard_->Begin();
    // A cached statement is only bound again; bindValue replaces the previous values by position.
    bool ran = !fresh || q.prepare(sql);
    for (int i = 0; ran && i < values.size(); ++i) q.bindValue(i, values[i]);
    ran = ran && q.exec();
    if (ran)
        while (q.next()) row(q);
    guard_->End();
    if (!ran) {
        error = FailureText(ErrorText(q.lastError()));
        prepared.erase(kept);  // prepared again next time, on a connection that may have changed
        return false;
    }
    // Done with its rows: an SQLite statement left active would hold its snapshot.
    q.finish();
    return true;
}

// Migrates inside a transaction; the schema lock and the re-read version make a second PC wait and
// then find nothing left to do.
bool TDoseRegister::BringUpToDate(QString& error) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    const TDialect dialect = postgres_ ? TDialect::PostgreSQL : TDialect::SQLite;
    return InTransaction(
        [&](QString& reason) {
            // Two PCs opening a new server at once: the second waits for the first's schema.
            QSqlQuery lock(db);
            // A fixed key, shared by all processes, serializes schema changes; the transaction end
            // releases it.
            if (postgres_ && !lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7310172201)"))) {
                reason = ErrorText(lock.lastError());
                return false;
            }
            int version = 0;
            // Read again under the lock: another PC may have migrated while this one waited.
            if (!ReadSchemaVersion(db, dialect, version, reason)) return false;
            if (version >= RegisterSchemaVersion) return true;
            if (!MigrateSchema(db, dialect, version, reason) || !Prepare(reason)) return false;
            // A register that had no schema has no files, so there are no measurements to derive.
            if (version == 0) return true;
            // The measurements as this program counts them, from the files registered.
            std::vector<std::pair<int, QString>> identities;
            QSqlQuery q(db);
            // Every registered identity; Settle rebuilds all their measurements and yearly sums
            // with no locks of its own (lock is false).
            if (!q.exec(QStringLiteral("SELECT DISTINCT serial_number, %1 FROM files WHERE skip_reason IS NULL")
                            .arg(TimeText(QStringLiteral("start_time"))))) {
                reason = ErrorText(q.lastError());
                return false;
            }
            while (q.next()) identities.emplace_back(q.value(0).toInt(), q.value(1).toString());
            // The schema's lock keeps every other writer out meanwhile.
            return Settle(identities, false);
        },
        error);
}

// Records this PC's ID and label; an old row that used the host name as its ID is merged into the
// new one.
bool TDoseRegister::TakePc(QString& error) {
    // Known by its name already: nothing to write (and no lock to wait for).
    bool known = false;
    // No row leaves known false; so does a row whose label differs, which is then renamed.
    if (!Query(
            QStringLiteral("SELECT label = ? FROM pcs WHERE id = ?"), {pc_.Label, pc_.Id},
            [&](const QSqlQuery& q) { known = q.value(0).toBool(); }, error))
        return false;
    if (known) return true;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    return InTransaction(
        [&](QString& reason) {
            QSqlQuery q(db);
            const auto run = [&](const QString& sql, const QVariantList& values) {
                q.prepare(sql);
                for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
                if (q.exec()) return true;
                reason = ErrorText(q.lastError());
                return false;
            };
            if (!run(QStringLiteral("INSERT INTO pcs (id, label, legacy) VALUES (?, ?, 0) ON CONFLICT (id) DO NOTHING"),
                     {pc_.Id, pc_.Label}))
                return false;
            // A row was already there with another label: only the label changes.
            if (q.numRowsAffected() != 1)
                return run(QStringLiteral("UPDATE pcs SET label = ? WHERE id = ? AND label <> ?"),
                           {pc_.Label, pc_.Id, pc_.Label});
            // A PC new to the register takes the files its host name registered before
            // PCs had identities; a second PC of that name finds them taken.
            if (!run(QStringLiteral("DELETE FROM pcs WHERE id = ? AND legacy = 1"), {pc_.Label})) return false;
            // Only when exactly one legacy row of this label was removed are its files and
            // measurements given the new ID.
            if (q.numRowsAffected() != 1) return true;
            for (const auto& [table, column] : PcTables)
                if (!run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column), {pc_.Id, pc_.Label}))
                    return false;
            return true;
        },
        error);
}

// Maps each path of this PC to its size, modification time and whether it is registered. Read
// failures were stored with time -1, so they never match a file's time.
bool TDoseRegister::KnownFiles(QHash<QString, TKnownFile>& files, QString& error) {
    files.clear();
    return Query(
        QStringLiteral("SELECT path, size, modified_ms, skip_reason IS NULL FROM files WHERE pc = ?"), {pc_.Id},
        [&](const QSqlQuery& q) {
            files.insert(q.value(0).toString(),
                         {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toBool()});
        },
        error);
}

// PostgreSQL's transaction-level advisory locks on these files, taken in one call and released at
// commit or rollback.
bool TDoseRegister::LockFiles(const QStringList& paths) {
    if (!postgres_ || paths.isEmpty()) return true;
    QStringList keys;
    for (const QString& path : paths) keys << QString::number(FileLockKey(pc_.Id, path));
    return statements_->Run(statements_->lockFile, {keys.join(QLatin1Char(','))});
}

// Taken by value, so sorting and deduplicating do not touch the caller's list.
bool TDoseRegister::LockPairs(std::vector<std::pair<int, int>> keys) {
    if (!postgres_) return true;  // SQLite: the transaction holds the whole file
    // Always in the same order, so two scans that need the same two never wait for each other.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.empty()) return true;
    QStringList firsts, seconds;
    for (const auto& [first, second] : keys) {
        firsts << QString::number(first);
        seconds << QString::number(second);
    }
    return statements_->Run(statements_->lockPair, {firsts.join(QLatin1Char(',')), seconds.join(QLatin1Char(','))});
}

// Rebuilds the measurements of each (serial number, start) from the registered files that share
// it, then recomputes every affected worker-year. With lock set, the instrument locks come first
// and the worker-year locks only after the writes.
bool TDoseRegister::Settle(const std::vector<std::pair<int, QString>>& identities, bool lock) {
    TStatements& s = *statements_;
    std::vector<std::pair<int, int>> keys;
    for (const auto& [serial, start] : identities) keys.emplace_back(serial, StartMinutes(start));
    if (lock && !LockPairs(keys)) return false;

    std::vector<std::pair<int, int>> years;  // (user ID, year) whose sums change
    for (const auto& [serialNumber, start] : identities) {
        // RETURNING gives the worker and year of each removed row, whose sums must be recomputed
        // even if no copy remains.
        if (!s.Run(s.deleteMeasurements, {serialNumber, start})) return false;
        while (s.deleteMeasurements.next())
            years.emplace_back(s.deleteMeasurements.value(0).toInt(), s.deleteMeasurements.value(1).toInt());
        s.deleteMeasurements.finish();
        // Every registered file of this instrument and start, on any PC, ordered by id.
        if (!s.Run(s.copies, {serialNumber, start})) return false;
        std::vector<TCopy> copies;
        std::vector<QVariantList> rows;
        while (s.copies.next()) {
            QVariantList row;
            // Columns in SELECT order: 0 id, 1 user, 2 year, 3 intervals, 4 and 5 doses, 6 and 7
            // below-limit flags, 8 end, 9 model, 10 firmware, 11 pc, 12 path, 13 chain, 14 and 15
            // offsets.
            for (int c = 0; c < 16; ++c) row << s.copies.value(c);
            copies.push_back({row[1].toInt(), row[3].toInt(), row[13].toByteArray()});
            rows.push_back(row);
        }
        s.copies.finish();
        // Each group yields one measurements row, built from its first copy.
        const std::vector<std::vector<size_t>> groups = GroupCopies(copies);
        for (const std::vector<size_t>& group : groups) {
            const QVariantList& f = rows[group.front()];
            const int user = f[1].toInt(), year = f[2].toInt();
            // Without intervals there is no dose: nothing adds and nothing is below a limit.
            const double alpha = f[4].isNull() ? 0.0 : CountedDose(f[4].toDouble());
            const double beta = f[5].isNull() ? 0.0 : CountedDose(f[5].toDouble());
            // sharing_start holds the number of groups, so 2 when the start is shared by two
            // measurements.
            if (!s.Run(s.insertMeasurement,
                       {f[0], serialNumber, start, user, year, f[3], alpha, beta, f[6].toInt(), f[7].toInt(), f[8],
                        f[9], f[10], f[11], f[12], static_cast<int>(groups.size()), f[14], f[15]}))
                return false;
            years.emplace_back(user, year);
        }
    }

    keys.clear();
    // The key's first half is -1 - user: user 0 gives -1 and user 42 gives -43, never a serial
    // number's range.
    for (const auto& [user, year] : years) keys.emplace_back(-1 - user, year);
    if (lock && !LockPairs(keys)) return false;
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    for (const auto& [user, year] : years) {
        // A failed step is never followed by a write; a COUNT query always returns one row.
        if (!s.Run(s.sumYear, {user, year}) || !s.sumYear.next()) return false;
        const QVariantList sums{user,
                                year,
                                s.sumYear.value(0).toInt(),
                                s.sumYear.value(1).toDouble(),
                                s.sumYear.value(2).toDouble(),
                                s.sumYear.value(3).toInt(),
                                s.sumYear.value(4).toInt()};
        s.sumYear.finish();
        // With no measurements left (when the last one moved to another worker or year) the row is
        // deleted rather than written as zeros.
        if (!s.Run(sums[2].toInt() > 0 ? s.upsertYear : s.deleteYear,
                   sums[2].toInt() > 0 ? sums : QVariantList{user, year}))
            return false;
    }
    return true;
}

// Writes one file's row and adds to identities both its new identity and the one it had before, so
// Settle rebuilds both.
bool TDoseRegister::StoreOne(const TFileFacts& f, std::vector<std::pair<int, QString>>& identities) {
    TStatements& s = *statements_;
    if (!postgres_) {
        // SQLite reads the old identity in a separate statement; PostgreSQL gets it from the
        // upsert's RETURNING.
        if (!s.Run(s.oldIdentity, {pc_.Id, f.Path})) return false;
        if (s.oldIdentity.next())
            identities.emplace_back(s.oldIdentity.value(0).toInt(), s.oldIdentity.value(1).toString());
        s.oldIdentity.finish();
    }
    const bool registered = f.SkipReason.isEmpty();
    if (registered) identities.emplace_back(f.SerialNumber, f.Start);
    const QVariant none;
    // No dose gives NULL doses and 0 flags; a skipped file gets NULL in every measured column.
    const auto dose = [&](double value) { return f.HasDose ? QVariant(value) : none; };
    const auto flag = [&](bool below) { return QVariant(f.HasDose && below ? 1 : 0); };
    const auto measured = [&](const QVariant& value) { return registered ? value : none; };
    QVariantList values{pc_.Id, f.Path, f.Size,
                        // One that could not be read is read again by every scan.
                        f.ReadFailed ? qint64{-1} : f.ModifiedMs, TextOrEmpty(f.Hash), NullIfEmpty(f.SkipReason),
                        measured(f.SerialNumber), measured(f.Model), measured(f.Firmware), measured(f.UserId),
                        measured(f.Start), measured(f.End), measured(f.Year), measured(f.Intervals),
                        measured(dose(f.AlphaDose)), measured(dose(f.BetaDose)), measured(dose(f.AlphaDoseLimit)),
                        measured(dose(f.BetaDoseLimit)), measured(flag(f.AlphaBelowLimit)),
                        measured(flag(f.BetaBelowLimit)), measured(f.AlphaCoefficient), measured(f.BetaCoefficient),
                        measured(f.BreathingRate), measured(f.AlphaCoefficientAux), measured(f.BetaDetectionRate),
                        registered ? QVariant(f.IntervalChain) : QVariant(QMetaType(QMetaType::QByteArray)),
                        measured(UtcOffsetAt(f.Start)), measured(UtcOffsetAt(f.End))};
    // The PostgreSQL CTE's two placeholders come first in the text, so PC and path are bound
    // twice.
    if (postgres_) values = QVariantList{pc_.Id, f.Path} + values;
    if (!s.Run(s.upsertFile, values)) return false;
    // A NULL old serial number means the file was new or was skipped before, so there is no old
    // identity.
    if (postgres_ && s.upsertFile.next() && !s.upsertFile.value(0).isNull())
        identities.emplace_back(s.upsertFile.value(0).toInt(), s.upsertFile.value(1).toString());
    s.upsertFile.finish();
    return true;
}

// Collects the identity the file had, if it was registered, before deleting its row; Settle then
// rebuilds that measurement without it.
bool TDoseRegister::ForgetOne(const QString& path, std::vector<std::pair<int, QString>>& identities) {
    TStatements& s = *statements_;
    if (!s.Run(s.oldIdentity, {pc_.Id, path})) return false;
    if (s.oldIdentity.next())
        identities.emplace_back(s.oldIdentity.value(0).toInt(), s.oldIdentity.value(1).toString());
    s.oldIdentity.finish();
    return s.Run(s.deleteFile, {pc_.Id, path});
}

// PostgreSQL columns are formatted as "YYYY-MM-DD HH24:MI", for example "2011-03-15 15:05"; SQLite
// columns are returned as stored.
QString TDoseRegister::TimeText(const QString& column) const {
    // The text the program works with, whatever the column's type.
    return postgres_ ? QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI')").arg(column) : column;
}

int TDoseRegister::FilesPerTransaction() const { return postgres_ ? 64 : 256; }

// all_of stops at the first file that fails; the transaction then rolls back, so none of the batch
// is kept.
bool TDoseRegister::StoreFiles(const std::vector<TFileFacts>& files, QString& error) {
    if (!Writable(error)) return false;
    return InTransaction(
        [&](QString&) {
            // The measurements of the files' instruments and starts settled once, after
            // all files of the batch: a worker's yearly sum is summed again once per
            // batch, not once per file.
            std::vector<std::pair<int, QString>> identities;
            QStringList paths;
            for (const TFileFacts& f : files) paths << f.Path;
            return LockFiles(paths) &&
                   std::all_of(files.begin(), files.end(),
                               [&](const TFileFacts& f) { return StoreOne(f, identities); }) &&
                   Settle(Distinct(identities));
        },
        error);
}

bool TDoseRegister::StoreFile(const TFileFacts& facts, QString& error) { return StoreFiles({facts}, error); }

// A path that has no row adds no identity, and its delete affects nothing.
bool TDoseRegister::ForgetFiles(const QStringList& paths, QString& error) {
    if (!Writable(error)) return false;
    return InTransaction(
        [&](QString&) {
            std::vector<std::pair<int, QString>> identities;
            return LockFiles(paths) &&
                   std::all_of(paths.begin(), paths.end(),
                               [&](const QString& p) { return ForgetOne(p, identities); }) &&
                   Settle(Distinct(identities));
        },
        error);
}
