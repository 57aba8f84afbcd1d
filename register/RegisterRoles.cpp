#include "RegisterRoles.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "DoseRegister.h"

namespace {

struct TKindName {
    TRoleKind Kind;
    const char* Name;
};
constexpr TKindName KindNames[] = {{TRoleKind::Scanner, "scanner"},
                                   {TRoleKind::Officer, "officer"},
                                   {TRoleKind::Auditor, "auditor"},
                                   {TRoleKind::Worker, "worker"},
                                   {TRoleKind::Web, "web"}};

// PostgreSQL cuts longer names, and two group roles cut alike would be one.
constexpr int LongestName = 63;

QString Quoted(QString name) {
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The set-up every grant runs again: the group roles, what each may do on which table,
// and the policies on the rows. The table owner (who made the register) is not bound
// by them.
QStringList SetUpStatements(const QString& database) {
    const auto group = [&](TRoleKind kind) { return Quoted(GroupRoleName(database, kind)); };
    const QString scanner = group(TRoleKind::Scanner), officer = group(TRoleKind::Officer),
                  auditor = group(TRoleKind::Auditor), worker = group(TRoleKind::Worker);
    const QString staff = scanner + QLatin1String(", ") + officer + QLatin1String(", ") + auditor;
    // A worker's own user IDs: the mapping's rows for the role the session acts as
    // (after SET ROLE, that role, not the web view's login).
    const QString own = QStringLiteral("user_id IN (SELECT user_id FROM worker_logins WHERE login = current_user)");
    QStringList sql;
    // Two grants at once: the second waits for the first's set-up.
    sql << QStringLiteral("SELECT pg_advisory_xact_lock(7310172201)");
    for (const TKindName& k : KindNames)
        sql << QStringLiteral("DO $$BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END$$")
                   .arg(group(k.Kind));
    sql << QStringLiteral(
        "CREATE TABLE IF NOT EXISTS worker_logins (login TEXT NOT NULL, user_id INTEGER NOT NULL,"
        " PRIMARY KEY (login, user_id))");
    const QString tables = QStringLiteral("files, measurements, worker_years, pcs, added_folders");
    sql << QStringLiteral("GRANT SELECT ON register_info TO %1, %2").arg(staff, worker)
        << QStringLiteral("GRANT UPDATE (value) ON register_info TO %1").arg(officer)
        << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(tables, scanner)
        << QStringLiteral("GRANT USAGE ON SEQUENCE files_id_seq TO %1").arg(scanner)
        << QStringLiteral("GRANT SELECT ON %1, worker_logins, worker_years_report TO %2, %3")
               .arg(tables, officer, auditor)
        << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON worker_logins TO %1").arg(officer)
        << QStringLiteral(
               "GRANT SELECT ON files, measurements, worker_years, pcs, worker_logins, worker_years_report TO %1")
               .arg(worker);
    const auto policy = [&](const QString& table, const QString& name, const QString& rest) {
        sql << QStringLiteral("DROP POLICY IF EXISTS %1 ON %2").arg(name, table)
            << QStringLiteral("CREATE POLICY %1 ON %2 %3").arg(name, table, rest);
    };
    for (const QString& table : {QStringLiteral("files"), QStringLiteral("measurements"),
                                 QStringLiteral("worker_years"), QStringLiteral("pcs"), QStringLiteral("added_folders"),
                                 QStringLiteral("worker_logins"), QStringLiteral("register_info")}) {
        sql << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table);
        // What each may do on the table's rows is then up to the privileges above.
        if (table != QLatin1String("register_info"))
            policy(table, QStringLiteral("staff"), QStringLiteral("TO %1 USING (true) WITH CHECK (true)").arg(staff));
    }
    policy(QStringLiteral("measurements"), QStringLiteral("own"),
           QStringLiteral("FOR SELECT TO %1 USING (%2)").arg(worker, own));
    policy(QStringLiteral("worker_years"), QStringLiteral("own"),
           QStringLiteral("FOR SELECT TO %1 USING (%2)").arg(worker, own));
    policy(QStringLiteral("files"), QStringLiteral("own"),
           QStringLiteral("FOR SELECT TO %1 USING (skip_reason IS NULL AND %2)").arg(worker, own));
    // The PCs' names beside the worker's own measurements, no others.
    policy(QStringLiteral("pcs"), QStringLiteral("own"),
           QStringLiteral("FOR SELECT TO %1 USING (id IN (SELECT pc FROM measurements))").arg(worker));
    policy(QStringLiteral("worker_logins"), QStringLiteral("own"),
           QStringLiteral("FOR SELECT TO %1 USING (login = current_user)").arg(worker));
    policy(QStringLiteral("register_info"), QStringLiteral("readable"), QStringLiteral("FOR SELECT USING (true)"));
    // The officer sets the investigation level, and nothing else there (not the
    // schema version).
    policy(QStringLiteral("register_info"), QStringLiteral("investigation_level"),
           QStringLiteral("FOR UPDATE TO %1 USING (name = 'investigation_level_msv')"
                          " WITH CHECK (name = 'investigation_level_msv')")
               .arg(officer));
    return sql;
}

}  // namespace

std::optional<TRoleKind> RoleKindNamed(const QString& word) {
    for (const TKindName& k : KindNames)
        if (word == QLatin1String(k.Name)) return k.Kind;
    return std::nullopt;
}

QStringList RoleKindNames() {
    QStringList names;
    for (const TKindName& k : KindNames) names << QLatin1String(k.Name);
    return names;
}

QString GroupRoleName(const QString& database, TRoleKind kind) {
    for (const TKindName& k : KindNames)
        if (k.Kind == kind) return database + QLatin1Char('_') + QLatin1String(k.Name);
    return {};
}

bool GrantRole(TDoseRegister& reg, TRoleKind kind, const QString& role, std::optional<int> user, QString& error) {
    if (reg.Address().Kind != TRegisterAddress::TKind::PostgreSQL) {
        error = QStringLiteral(
            "roles are kept by a PostgreSQL server; an SQLite register is guarded by its file's permissions");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(reg.ConnectionName(), false);
    QSqlQuery q(db);
    QString failed;
    // The server prepares queries only; roles, grants and policies are sent as they are.
    const auto run = [&](const QString& sql, const QVariantList& values = {}) {
        bool ran = false;
        if (values.isEmpty()) {
            ran = q.exec(sql);
        } else if (q.prepare(sql)) {
            for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
            ran = q.exec();
        }
        if (ran) return true;
        failed = ErrorText(q.lastError());
        return false;
    };
    const auto rows = [&](const QString& sql, const QVariantList& values, QStringList& found) {
        if (!run(sql, values)) return false;
        while (q.next()) found << q.value(0).toString();
        return true;
    };
    if (!run(QStringLiteral("SELECT current_database()")) || !q.next()) {
        error = failed;
        return false;
    }
    const QString database = q.value(0).toString();
    for (const TKindName& k : KindNames)
        if (GroupRoleName(database, k.Kind).toUtf8().size() > LongestName) {
            error = QCoreApplication::translate(
                        "Register", "the database's name is too long for its roles' names (%1 bytes at most)")
                        .arg(LongestName - 8);
            return false;
        }
    const auto group = [&](TRoleKind k) { return Quoted(GroupRoleName(database, k)); };
    // Members of a group, as the server has them.
    const QString members = QStringLiteral(
        "SELECT r.rolname FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member"
        " JOIN pg_roles g ON g.oid = m.roleid WHERE g.rolname = ? ORDER BY 1");
    if (!run(QStringLiteral("BEGIN"))) {
        error = failed;
        return false;
    }
    bool ok = true;
    for (const QString& sql : SetUpStatements(database))
        if (!(ok = run(sql))) break;
    if (ok && !run(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role})) ok = false;
    if (ok && !q.next()) {
        ok = false;
        failed = QStringLiteral("there is no role %1 on the server; make it first (CREATE ROLE ... LOGIN)").arg(role);
    }
    if (ok && kind == TRoleKind::Web) {
        // No rights of its own: only what the role it takes may do.
        QStringList persons;
        // It reads the register's version (and the investigation level, no one's
        // dose) when it connects, before it takes anyone's role.
        ok = run(QStringLiteral("ALTER ROLE %1 NOINHERIT").arg(Quoted(role))) &&
             run(QStringLiteral("GRANT %1 TO %2").arg(group(TRoleKind::Web), Quoted(role))) &&
             run(QStringLiteral("GRANT SELECT ON register_info TO %1").arg(Quoted(role)));
        for (const TRoleKind k : {TRoleKind::Officer, TRoleKind::Auditor, TRoleKind::Worker})
            ok = ok && rows(members, {GroupRoleName(database, k)}, persons);
        persons.removeDuplicates();
        for (const QString& person : persons)
            if (ok && person != role) ok = run(QStringLiteral("GRANT %1 TO %2").arg(Quoted(person), Quoted(role)));
    } else if (ok) {
        ok = run(QStringLiteral("GRANT %1 TO %2").arg(group(kind), Quoted(role)));
        if (ok && kind == TRoleKind::Worker)
            ok = run(QStringLiteral("INSERT INTO worker_logins (login, user_id) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                     {role, *user});
        // A scanning PC is a machine, not a person who signs in to the web view.
        QStringList webs;
        if (ok && kind != TRoleKind::Scanner) ok = rows(members, {GroupRoleName(database, TRoleKind::Web)}, webs);
        for (const QString& web : webs)
            if (ok && web != role) ok = run(QStringLiteral("GRANT %1 TO %2").arg(Quoted(role), Quoted(web)));
    }
    if (ok && run(QStringLiteral("COMMIT"))) return true;
    error = failed;
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return false;
}
