#include "RegisterConnection.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Register)
};
}  // namespace

namespace {

constexpr int DefaultStatementTimeoutMs = 60000;
// Beyond the server's own statement time-out: what the answer may take to come back.
constexpr int AnswerMarginMs = 5000;
constexpr int CancelGraceMs = 300;
constexpr int SQLiteLockWaitMs = 60000;

int BusyHandler(void* guard, int attempt) { return static_cast<TCallGuard*>(guard)->KeepWaiting(attempt) ? 1 : 0; }

// libpq's conninfo form of a value: quoted, with backslash and quote escaped.
QString Quoted(QString value) {
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool Probe(const QSqlDatabase& db, QString& error) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next()) return true;
    error = ErrorText(q.lastError());
    return false;
}

bool ConnectSQLite(const TRegisterAddress& address, bool writing, QSqlDatabase& db, QString& error) {
    const QFileInfo file(address.File);
    const QString where = QDir::toNativeSeparators(address.File);
    if (!writing && !file.exists()) {
        error = L10n::tr("There is no register at \"%1\"; a scan or talvik-register init makes one.").arg(where);
        return false;
    }
    if (writing && !QDir().mkpath(file.absolutePath())) {
        error = L10n::tr("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(file.absolutePath()));
        return false;
    }
    db.setDatabaseName(address.File);
    if (!writing) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        error = ErrorText(db.lastError());
        return false;
    }
    if (writing) {
        // The write-ahead log lets reports read while a scan writes, and a commit costs
        // no flush to disk; a power cut can lose the last commits, which the next scan
        // registers again.
        QSqlQuery pragma(db);
        // The measurements' key to their files is kept by SQLite too.
        if (pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
            pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
            pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
            return true;
        error = ErrorText(pragma.lastError());
        return false;
    }
    if (Probe(db, error)) return true;
    // A register this user may read but not write beside (another user's, a share
    // mounted read-only) cannot get the side files of the log. Where no log is there
    // no scan is running and the file holds everything: read it as it is.
    const QFileInfo log(address.File + QStringLiteral("-wal"));
    if (QFileInfo(file.absolutePath()).isWritable() || (log.exists() && log.size() > 0)) return false;
    db.close();
    db.setDatabaseName(
        QStringLiteral("%1?immutable=1").arg(QUrl::fromLocalFile(address.File).toString(QUrl::FullyEncoded)));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!db.open()) {
        error = ErrorText(db.lastError());
        return false;
    }
    return Probe(db, error);
}

bool ConnectPostgreSQL(const TRegisterAddress& address, QSqlDatabase& db, QString& error) {
    // Qt's driver quotes these; every other setting goes as written below, where the
    // driver turns each ';' into a blank.
    QStringList options;
    for (const auto& [keyword, value] : address.Parameters) {
        if (keyword == QLatin1String("host"))
            db.setHostName(value);
        else if (keyword == QLatin1String("user"))
            db.setUserName(value);
        else if (keyword == QLatin1String("password"))
            db.setPassword(value);
        else if (keyword == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (value.contains(QLatin1Char(';'))) {
            error = QStringLiteral(
                        "the setting %1 holds a ';', which Qt's PostgreSQL driver cannot pass on; give it "
                        "in the environment or in a service file instead")
                        .arg(keyword);
            return false;
        } else
            options << keyword + QLatin1Char('=') + Quoted(value);
    }
    db.setConnectOptions(options.join(QLatin1Char(' ')));
    if (!db.open()) {
        error = ErrorText(db.lastError());
        return false;
    }
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
    return true;
}

}  // namespace

bool ConnectRegister(const TRegisterAddress& address, bool writing, const QString& connectionName, QString& error) {
    const bool postgres = address.Kind == TRegisterAddress::TKind::PostgreSQL;
    const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        error = L10n::tr("The Qt SQL driver %1 is not installed (Debian package %2).")
                    .arg(driver, postgres ? QStringLiteral("libqt6sql6-psql") : QStringLiteral("libqt6sql6-sqlite"));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
    QString reason;
    if (postgres ? ConnectPostgreSQL(address, db, reason) : ConnectSQLite(address, writing, db, reason)) return true;
    if (error.isEmpty())
        error = reason.startsWith(QLatin1String("There is no register"))
                    ? reason
                    : L10n::tr("Cannot open the register %1: %2").arg(address.Text(), reason);
    return false;
}

int StatementTimeoutMs(const QString& connectionName, const TRegisterAddress& address, QString& error) {
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    const bool given = address.Parameter(QStringLiteral("options")).contains(QLatin1String("statement_timeout")) ||
                       qEnvironmentVariable("PGOPTIONS").contains(QLatin1String("statement_timeout"));
    if (!given && !q.exec(QStringLiteral("SET statement_timeout = %1").arg(DefaultStatementTimeoutMs))) {
        error = ErrorText(q.lastError());
        return -1;
    }
    if (!q.exec(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'statement_timeout'")) || !q.next()) {
        error = ErrorText(q.lastError());
        return -1;
    }
    return q.value(0).toInt();
}

// ---------------------------------------------------------------------------

TCallGuard::TCallGuard(const QString& connectionName, TDialect dialect) : dialect_(dialect) {
    const QVariant handle = QSqlDatabase::database(connectionName, false).driver()->handle();
    if (dialect == TDialect::SQLite && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite_ = *static_cast<sqlite3* const*>(handle.constData());
        // In place of a fixed busy time-out, so that a cancelled scan stops waiting.
        if (sqlite_) sqlite3_busy_handler(static_cast<sqlite3*>(sqlite_), BusyHandler, this);
    } else if (dialect == TDialect::PostgreSQL &&
               (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)) {
        if (auto* connection = *static_cast<PGconn* const*>(handle.constData())) socket_ = PQsocket(connection);
    }
}

TCallGuard::~TCallGuard() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
    if (sqlite_) sqlite3_busy_handler(static_cast<sqlite3*>(sqlite_), nullptr, nullptr);
}

qint64 TCallGuard::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TCallGuard::SetBound(int ms) {
    boundMs_ = ms > 0 ? ms + AnswerMarginMs : 0;
    std::lock_guard lock(mutex_);
    if (boundMs_ > 0 && !watcher_.joinable()) watcher_ = std::thread([this] { Watch(); });
}

void TCallGuard::SetCancel(const std::atomic<bool>* cancel) {
    cancel_ = cancel;
    std::lock_guard lock(mutex_);
    if (cancel && !watcher_.joinable()) watcher_ = std::thread([this] { Watch(); });
}

void TCallGuard::Begin() {
    cancelledCall_ = false;
    answeredAt_ = Now();
    busySince_ = answeredAt_.load();
}

void TCallGuard::Progress() { answeredAt_ = Now(); }

void TCallGuard::End() { busySince_ = 0; }

bool TCallGuard::KeepWaiting(int attempt) {
    if (attempt == 0) waitingSince_ = Now();
    const std::atomic<bool>* cancel = cancel_;
    if ((cancel && cancel->load()) || Now() - waitingSince_ > SQLiteLockWaitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

void TCallGuard::EndCall() {
    if (dialect_ == TDialect::SQLite) {
        if (sqlite_) sqlite3_interrupt(static_cast<sqlite3*>(sqlite_));
    } else if (socket_ >= 0) {
        // The call wakes up to a closed connection; the server rolls its transaction
        // back once it looks again. Closing the descriptor is libpq's, not ours.
        ::shutdown(socket_, SHUT_RDWR);
    }
}

void TCallGuard::Watch() {
    qint64 cancelSeen = 0;
    std::unique_lock lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, std::chrono::milliseconds(100));
        const qint64 since = busySince_;
        const std::atomic<bool>* cancel = cancel_;
        if (since == 0 || !cancel || !cancel->load()) cancelSeen = 0;
        if (since == 0) continue;
        const qint64 now = Now();
        if (cancel && cancel->load()) {
            if (cancelSeen == 0) cancelSeen = now;
            if (now - cancelSeen >= CancelGraceMs && !cancelledCall_) {
                cancelledCall_ = true;
                EndCall();
            }
        }
        const int bound = boundMs_;
        if (bound > 0 && now - answeredAt_ > bound && !timedOut_) {
            timedOut_ = true;
            EndCall();
        }
    }
}
