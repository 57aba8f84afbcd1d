// Who may do what in a register on a real PostgreSQL server, logging in as each: a
// scanning PC, an officer, an auditor, a worker and the web view's login, set up once
// by `talvik-register grant` and once by the README's SQL exactly as written. The
// server decides: the program runs the same queries for each of them.
//
// Runs inside the throwaway cluster of tests/with-postgresql.sh (PGHOST, PGPORT, PGUSER,
// PGPASSWORD, PGDATABASE); each test has a database of its own. Login roles belong to
// the whole cluster, so both tests use the same ones, each in its own database.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "support/RegisterFixtures.h"
#include "support/RegisterPrograms.h"
#include "support/Seams.h"

namespace {

const QString Password = QStringLiteral("pw;x");
// The logins of the README's example.
const QString ScanningPc = QStringLiteral("lab_pc"), Officer = QStringLiteral("officer_eva"),
              Auditor = QStringLiteral("auditor_jan"), Worker = QStringLiteral("anna"),
              Web = QStringLiteral("web_view");
constexpr int WorkersUser = 17, OtherUser = 18;

// The README's block of SQL that sets the roles up for the register "doses".
QString ReadmeRolesSql() {
    QFile readme(SourceDir() + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("```sql\n(-- The roles of the register \"doses\".*?)```"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(text);
    return match.captured(1);
}

class RegisterRolesTest : public SeamTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("PGPORT") || qEnvironmentVariableIsEmpty("PGHOST"))
            FAIL() << "No PostgreSQL server: run this under tests/with-postgresql.sh, as ctest does.";
        admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        Admin(QStringLiteral("SET client_min_messages = warning"));
        root = ScratchDir(QStringLiteral("register-roles"));
        BuildFixtureTree(root);
        for (const QString& login : {ScanningPc, Officer, Auditor, Worker, Web})
            Admin(QStringLiteral("DO $$BEGIN CREATE ROLE %1 LOGIN PASSWORD '%2'; EXCEPTION WHEN duplicate_object"
                                 " THEN NULL; END$$")
                      .arg(login, Password));
    }
    void TearDown() override {
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    }

    void Admin(const QString& sql) {
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // A fresh database, the register made and scanned in it by its owner.
    void MakeRegister(const QString& name) {
        database = name;
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        Admin(QStringLiteral("CREATE DATABASE %1").arg(name));
        const TProgramRun run = As(QString(), {QStringLiteral("scan")});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
    }
    QString Url(const QString& login) const {
        return QStringLiteral("postgresql://%1@%2:%3/%4")
            .arg(login.isEmpty() ? qEnvironmentVariable("PGUSER")
                                 : login + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(Password)),
                 qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), database);
    }
    // talvik-register as that login (empty: the register's owner), each on a PC of its own.
    TProgramRun As(const QString& login, const QStringList& arguments) {
        const QString config = root + QStringLiteral("/config-") + (login.isEmpty() ? QStringLiteral("owner") : login);
        return RunRegister(QStringList{QStringLiteral("--register"), Url(login)} + arguments, root, config);
    }
    QString Owner(const QStringList& arguments) {
        const TProgramRun run = As(QString(), arguments);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out;
    }
    void ExpectRefused(const QString& login, const QStringList& arguments) {
        const TProgramRun run = As(login, arguments);
        EXPECT_EQ(run.status, 74) << login.toStdString() << ' ' << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("permission denied"))) << run.err.toStdString();
    }
    // A login's own connection; a query's first column, or the server's error.
    QStringList Column(const QString& login, const QStringList& statements) {
        QStringList values;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("login"));
            db.setDatabaseName(database);
            db.setUserName(login);
            db.setPassword(Password);
            if (!db.open()) return {db.lastError().text()};
            QSqlQuery q(db);
            for (const QString& sql : statements) {
                if (!q.exec(sql)) {
                    values = {q.lastError().databaseText()};
                    break;
                }
                if (q.isSelect()) {
                    values.clear();
                    while (q.next()) values << q.value(0).toString();
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("login"));
        return values;
    }

    // Everything each login may and may not do, once the roles are set up.
    void ExpectTheRolesHold() {
        const QString user = QString::number(WorkersUser), other = QString::number(OtherUser);
        const QString report = Owner({QStringLiteral("report")});
        const QString own = Owner({QStringLiteral("report"), QStringLiteral("--user"), user});
        const QString list = Owner({QStringLiteral("list"), QStringLiteral("--user"), user});
        const QString header = list.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
        ASSERT_GT(own.count(QLatin1Char('\n')), 1);
        ASSERT_NE(Owner({QStringLiteral("list"), QStringLiteral("--user"), other}), header);

        // The worker: their own rows, nothing of another worker's, no skipped file.
        TProgramRun run = As(Worker, {QStringLiteral("report")});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, own);
        run = As(Worker, {QStringLiteral("list"), QStringLiteral("--user"), user});
        EXPECT_EQ(run.out, list) << run.err.toStdString();
        run = As(Worker, {QStringLiteral("list"), QStringLiteral("--user"), other});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, header);
        EXPECT_EQ(Column(Worker, {QStringLiteral("SELECT DISTINCT user_id FROM files")}), QStringList{user});
        EXPECT_EQ(Column(Worker, {QStringLiteral("SELECT COUNT(*) FROM files WHERE skip_reason IS NOT NULL")}),
                  QStringList{QStringLiteral("0")});
        EXPECT_TRUE(Column(Worker, {QStringLiteral("SELECT path FROM added_folders")})
                        .value(0)
                        .contains(QStringLiteral("permission denied")));
        ExpectRefused(Worker, {QStringLiteral("set"), QStringLiteral("investigation-level"), QStringLiteral("1")});

        // The auditor reads all, and may not scan or set.
        run = As(Auditor, {QStringLiteral("report")});
        EXPECT_EQ(run.out, report) << run.err.toStdString();
        AddMeasurement();
        ExpectRefused(Auditor, {QStringLiteral("scan")});
        ExpectRefused(Auditor, {QStringLiteral("set"), QStringLiteral("investigation-level"), QStringLiteral("5")});

        // The scanning PC scans, and may not change the investigation level.
        ExpectRefused(ScanningPc, {QStringLiteral("set"), QStringLiteral("investigation-level"), QStringLiteral("5")});
        run = As(ScanningPc, {QStringLiteral("scan")});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(Owner({QStringLiteral("report"), QStringLiteral("--user"), QStringLiteral("60")})
                        .contains(QStringLiteral("\n60\t2024\t1\t")));

        // The officer sets the level; the report of everyone follows it.
        ExpectRefused(Officer, {QStringLiteral("scan")});
        run = As(Officer, {QStringLiteral("set"), QStringLiteral("investigation-level"), QStringLiteral("0.001")});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(Owner({QStringLiteral("report")}).contains(QStringLiteral("\tinvestigate\n")));
        EXPECT_TRUE(Column(Officer, {QStringLiteral("UPDATE register_info SET value = '9' WHERE name ="
                                                    " 'schema_version' RETURNING name")})
                        .isEmpty());

        // The web view's login has no rights of its own; as the worker, it sees what the
        // worker sees, for the transaction only.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM measurements");
        EXPECT_TRUE(Column(Web, {count}).value(0).contains(QStringLiteral("permission denied")));
        EXPECT_EQ(Column(Web, {QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL ROLE %1").arg(Worker),
                               QStringLiteral("SELECT DISTINCT user_id FROM measurements")}),
                  QStringList{user});
        EXPECT_EQ(Column(Web, {QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL ROLE %1").arg(Worker),
                               QStringLiteral("COMMIT"), count})
                      .value(0)
                      .contains(QStringLiteral("permission denied")),
                  true);
        EXPECT_EQ(Column(Web, {QStringLiteral("SET ROLE %1").arg(Auditor), count}), Column(Auditor, {count}));
        EXPECT_TRUE(Column(Web, {QStringLiteral("SET ROLE %1").arg(ScanningPc)})
                        .value(0)
                        .contains(QStringLiteral("permission denied")));
    }
    void AddMeasurement() {
        TFixtureMeasurement m;
        m.Serial = 4321;
        m.UserId = 60;
        m.Start = QDateTime(QDate(2024, 6, 3), QTime(7, 0));
        SaveFixture(root, m);
    }

    QSqlDatabase admin;
    QString root, database;
};

TEST_F(RegisterRolesTest, TheGrantCommandSetsUpRolesTheServerEnforces) {
    MakeRegister(QStringLiteral("site_roles"));
    for (const QStringList& grant :
         {QStringList{QStringLiteral("web"), Web}, QStringList{QStringLiteral("scanner"), ScanningPc},
          QStringList{QStringLiteral("officer"), Officer}, QStringList{QStringLiteral("auditor"), Auditor},
          QStringList{QStringLiteral("worker"), Worker, QStringLiteral("--user"), QString::number(WorkersUser)}}) {
        const TProgramRun run = As(QString(), QStringList{QStringLiteral("grant")} + grant);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("granted %1 to %2").arg(grant[0], grant[1])))
            << run.out.toStdString();
    }
    ExpectTheRolesHold();

    // Granting again changes nothing; a role that is not there is said to be missing.
    EXPECT_EQ(As(QString(), {QStringLiteral("grant"), QStringLiteral("auditor"), Auditor}).status, 0);
    const TProgramRun run =
        As(QString(), {QStringLiteral("grant"), QStringLiteral("auditor"), QStringLiteral("nobody_here")});
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("there is no role nobody_here"))) << run.err.toStdString();
    // Only the owner sets roles up.
    EXPECT_EQ(As(Officer, {QStringLiteral("grant"), QStringLiteral("worker"), Officer, QStringLiteral("--user"),
                           QString::number(OtherUser)})
                  .status,
              74);
}

TEST_F(RegisterRolesTest, TheReadmesSqlSetsUpTheSameRoles) {
    const QString sql = ReadmeRolesSql();
    ASSERT_FALSE(sql.isEmpty()) << "the README holds no block of SQL for the roles";
    MakeRegister(QStringLiteral("doses"));
    QProcess psql;
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                        QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), database});
    psql.write(sql.toUtf8());
    psql.closeWriteChannel();
    ASSERT_TRUE(psql.waitForFinished(60000));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    ExpectTheRolesHold();
}

}  // namespace
