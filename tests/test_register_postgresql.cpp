// The dose register on a real PostgreSQL server: two scans at once into one register
// (two processes of one PC, and two PCs) give the report of one scan, a scan killed
// in the middle of a file leaves no half-registered measurement, a role that may only
// select reads the report, a frozen server ends a scan in bounded time, a data folder
// that is not there forgets nothing, and two PCs of one host name keep each other's
// files. Runs inside the
// throwaway cluster of tests/with-postgresql.sh, which sets PGHOST, PGPORT, PGUSER,
// PGPASSWORD and PGDATABASE; each test has a database of its own in it.
//
// To catch the scans in the middle of their work, the test locks every measurement
// already registered (another PC registered them before), so that a scan settling one
// of them waits inside its transaction after it wrote its file's row; the test lets go
// only when the server shows the scans waiting.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "register/DoseRegister.h"
#include "register/RegisterReport.h"
#include "register/RegisterScan.h"
#include "support/RegisterChecks.h"
#include "support/RegisterFixtures.h"
#include "support/RegisterPrograms.h"
#include "support/Seams.h"

namespace {

struct TRun {
    int status = -1;
    QString out, err;
};

QProcess* StartRegister(const QStringList& arguments, const QString& folder) {
    auto* process = new QProcess;
    process->setWorkingDirectory(folder);
    process->start(BinaryDir() + QStringLiteral("/talvik-register"), arguments);
    return process;
}

TRun Finish(QProcess* process) {
    TRun run;
    if (!process->waitForFinished(300000)) {
        process->kill();
        process->waitForFinished();
        ADD_FAILURE() << "talvik-register " << process->arguments().join(QLatin1Char(' ')).toStdString()
                      << " did not finish";
    } else {
        run.status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }
    run.out = QString::fromUtf8(process->readAllStandardOutput());
    run.err = QString::fromUtf8(process->readAllStandardError());
    delete process;
    return run;
}

TRun Register(const QStringList& arguments, const QString& folder) { return Finish(StartRegister(arguments, folder)); }

// Every process of the server (the postmaster and its children), stopped as a host that
// hangs stops them, and always let go again.
class TFrozenServer {
public:
    explicit TFrozenServer(const QString& dataDirectory) {
        QFile pidFile(dataDirectory + QStringLiteral("/postmaster.pid"));
        if (!pidFile.open(QIODevice::ReadOnly)) return;
        const pid_t postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
        pids_.push_back(postmaster);
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            // pid (name) state ppid ...: the name may hold blanks, the fields after it not.
            const QString line = QString::fromLatin1(stat.readAll());
            if (line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).section(QLatin1Char(' '), 1, 1).toInt() == postmaster)
                pids_.push_back(entry.toInt());
        }
        for (const pid_t pid : pids_) kill(pid, SIGSTOP);
    }
    ~TFrozenServer() { Thaw(); }
    void Thaw() {
        for (const pid_t pid : pids_) kill(pid, SIGCONT);
        pids_.clear();
    }
    size_t Processes() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

class RegisterPostgresTest : public SeamTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("PGPORT") || qEnvironmentVariableIsEmpty("PGHOST"))
            FAIL() << "No PostgreSQL server: run this under tests/with-postgresql.sh, as ctest does.";
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        database = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
        QSqlQuery q(admin);
        q.exec(QStringLiteral("SET client_min_messages = warning"));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database)));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE DATABASE %1").arg(database))) << q.lastError().text().toStdString();
        // The password comes from PGPASSWORD, in the test and in the programs it starts.
        url = QStringLiteral("postgresql://%1@%2:%3/%4")
                  .arg(qEnvironmentVariable("PGUSER"), qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"),
                       database);
        QString error;
        ASSERT_TRUE(ParseRegisterAddress(url, address, error)) << error.toStdString();
        ASSERT_TRUE(reg.Open(address, TDoseRegister::TOpenMode::Write, error)) << error.toStdString();

        locker = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("locker"));
        locker.setDatabaseName(database);
        ASSERT_TRUE(locker.open()) << locker.lastError().text().toStdString();

        root = ScratchDir(QStringLiteral("register-postgresql"));
        tree = BuildFixtureTree(root);
        data = root + QStringLiteral("/DATA");
    }
    void TearDown() override {
        if (!reader.isEmpty())
            QSqlQuery(QSqlDatabase::database(QStringLiteral("admin")))
                .exec(QStringLiteral("DROP OWNED BY %1").arg(reader));
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    }

    // More measurements, so that two scans have something to do side by side: a READ
    // and a STOP each.
    void AddMeasurements(int count) {
        for (int k = 0; k < count; ++k) {
            TFixtureMeasurement m;
            m.Serial = static_cast<uint16_t>(3000 + k % 7);
            m.UserId = static_cast<uint16_t>(50 + k % 5);
            m.Start = QDateTime(QDate(2024, 1, 1).addDays(k), QTime(8, 0));
            m.Intervals = 36;
            m.Seed = 5000 + static_cast<uint64_t>(k);
            SaveFixture(root, m);
            m.Intervals = 12;
            SaveFixture(root, m);
        }
    }

    // The data root as another PC registered it.
    void RegisterDataOnAnotherPC() {
        TDoseRegister other;
        other.SetPc(FixturePc(QStringLiteral("pc-0")));
        TScanSummary summary;
        QString error;
        ASSERT_TRUE(other.Open(address, TDoseRegister::TOpenMode::Write, error) &&
                    ScanFolders(other, {data}, TScanOptions{}, summary, error))
            << error.toStdString();
    }
    // Changes to the registered measurements wait from here on; reads go on.
    void HoldWrites() {
        QSqlQuery q(locker);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT serial_number FROM measurements FOR UPDATE")))
            << q.lastError().text().toStdString();
        ASSERT_GT(q.size(), 0);
    }
    void ReleaseWrites() { QSqlQuery(locker).exec(QStringLiteral("ROLLBACK")); }
    // Until the server shows that many sessions waiting for a lock.
    void AwaitWaiting(int sessions, const std::vector<QProcess*>& scans = {}) {
        QSqlQuery q(locker);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(DISTINCT pid) FROM pg_locks WHERE NOT granted")));
            ASSERT_TRUE(q.next());
            if (q.value(0).toInt() >= sessions) return;
            for (QProcess* scan : scans)
                ASSERT_FALSE(scan->waitForFinished(0))
                    << "a scan ended before it waited: " << scan->readAllStandardError().toStdString();
            ASSERT_LT(clock.elapsed(), 180000) << "the scans never waited for the lock";
            QThread::msleep(50);
        }
    }

    QString Report() {
        const TRun run = Register({QStringLiteral("--register"), url, QStringLiteral("report")}, root);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out;
    }
    // The same tree scanned once into an SQLite register.
    QString ReferenceReport(const QStringList& folders) {
        const QString file = root + QStringLiteral("/reference.sqlite");
        QFile::remove(file);
        TRun run = Register(QStringList{QStringLiteral("--register"), file, QStringLiteral("scan")} + folders, root);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        run = Register({QStringLiteral("--register"), file, QStringLiteral("report")}, root);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return run.out;
    }
    int Count(const QString& sql) {
        QSqlQuery q(locker);
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }

    QString database, url, root, data, reader;
    TRegisterAddress address;
    TDoseRegister reg;
    QSqlDatabase locker;
    TFixtureTree tree;
};

TEST_F(RegisterPostgresTest, TwoScansAtOnceGiveTheReportOfOneScan) {
    AddMeasurements(150);
    const QString reference = ReferenceReport({tree.Outside});

    RegisterDataOnAnotherPC();
    HoldWrites();
    const QStringList scan{QStringLiteral("--register"), url, QStringLiteral("scan"), tree.Outside};
    std::vector<QProcess*> scans{StartRegister(scan, root), StartRegister(scan, root)};
    AwaitWaiting(2, scans);
    ReleaseWrites();
    for (QProcess* process : scans) {
        const TRun run = Finish(process);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
    }
    EXPECT_EQ(Report(), reference);
    EXPECT_EQ(RegisterInconsistencies(locker), QString());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM files")),
              Count(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT pc, path FROM files) d")));
}

TEST_F(RegisterPostgresTest, TwoPCsScanningOneShareAtOnceCountEachMeasurementOnce) {
    AddMeasurements(100);
    const QString reference = ReferenceReport({tree.Outside});

    RegisterDataOnAnotherPC();
    HoldWrites();
    std::vector<std::thread> pcs;
    std::atomic<int> failures{0};
    for (const QString& host : {QStringLiteral("pc-a"), QStringLiteral("pc-b")})
        pcs.emplace_back([&, host] {
            // Each PC's connection is opened in the thread that scans.
            TDoseRegister pc;
            pc.SetPc(FixturePc(host));
            TScanSummary summary;
            QString error;
            if (!pc.Open(address, TDoseRegister::TOpenMode::Write, error) ||
                !ScanFolders(pc, {data, tree.Outside}, TScanOptions{}, summary, error)) {
                ADD_FAILURE() << host.toStdString() << ": " << error.toStdString();
                ++failures;
            }
        });
    AwaitWaiting(2);
    ReleaseWrites();
    for (std::thread& pc : pcs) pc.join();
    ASSERT_EQ(failures, 0);
    EXPECT_EQ(Report(), reference);
    EXPECT_EQ(RegisterInconsistencies(locker), QString());
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM files WHERE pc = '%1'").arg(FixturePc(QStringLiteral("pc-a")).Id)),
        Count(QStringLiteral("SELECT COUNT(*) FROM files WHERE pc = '%1'").arg(FixturePc(QStringLiteral("pc-b")).Id)));
}

// Two PCs add different measurements of one worker and year at the same moment: each
// transaction sums that year while the other's measurement is not yet committed. Both
// are held just before they write the sum; the second must sum again after the first.
TEST_F(RegisterPostgresTest, SumsOfAWorkerAndYearTakeInMeasurementsAddedAtOnce) {
    std::vector<std::thread> pcs;
    std::atomic<int> failures{0}, opened{0};
    std::atomic<bool> go{false};
    for (int k = 0; k < 2; ++k)
        pcs.emplace_back([&, k] {
            TDoseRegister pc;
            pc.SetPc(FixturePc(QStringLiteral("pc-%1").arg(k)));
            TFileFacts facts;
            facts.Path = QStringLiteral("/DATA/USER_ID_7/SN%1.tvk").arg(100 + k);
            facts.Hash = QStringLiteral("0");
            facts.SerialNumber = 100 + k;
            facts.UserId = 7;
            facts.Start = facts.End = QStringLiteral("2024-05-0%1 08:00").arg(k + 1);
            facts.Year = 2024;
            facts.Intervals = 6;
            facts.HasDose = true;
            facts.AlphaDose = 100.0 + k;
            facts.BetaDose = 1.0;
            QString error;
            const bool open = pc.Open(address, TDoseRegister::TOpenMode::Write, error);
            ++opened;
            while (!go) QThread::msleep(10);
            if (!open || !pc.StoreFile(facts, error)) {
                ADD_FAILURE() << error.toStdString();
                ++failures;
            }
        });
    // Opening prepares statements on the table, which the lock would hold up.
    while (opened < 2) QThread::msleep(10);
    QSqlQuery q(locker);
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(q.exec(QStringLiteral("LOCK TABLE worker_years IN EXCLUSIVE MODE")));
    go = true;
    AwaitWaiting(2);
    ReleaseWrites();
    for (std::thread& pc : pcs) pc.join();
    ASSERT_EQ(failures, 0);
    EXPECT_EQ(RegisterInconsistencies(locker), QString());
    EXPECT_EQ(Count(QStringLiteral("SELECT measurements FROM worker_years WHERE user_id = 7 AND year = 2024")), 2);
}

TEST_F(RegisterPostgresTest, KilledScanLeavesNoHalfRegisteredMeasurement) {
    TRun run = Register({QStringLiteral("--register"), url, QStringLiteral("scan")}, root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString before = Report();
    const int filesBefore = Count(QStringLiteral("SELECT COUNT(*) FROM files"));

    // Copies of registered measurements, brought in by hand: the scan of their folder
    // stops inside its first file's transaction, after that file's row was written and
    // before its measurement was settled, and is killed there.
    const QString copies = root + QStringLiteral("/copies");
    QDir().mkpath(copies);
    QDirIterator files(data + QStringLiteral("/USER_ID_18"), {QStringLiteral("*.tvk")}, QDir::Files);
    for (int k = 0; k < 5 && files.hasNext(); ++k) QFile::copy(files.next(), copies + QStringLiteral("/%1.tvk").arg(k));
    HoldWrites();
    QProcess* scan = StartRegister({QStringLiteral("--register"), url, QStringLiteral("scan"), copies}, root);
    AwaitWaiting(1, {scan});
    scan->kill();
    scan->waitForFinished();
    delete scan;
    ReleaseWrites();

    EXPECT_EQ(Report(), before);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM files")), filesBefore);
    EXPECT_EQ(RegisterInconsistencies(locker), QString());

    run = Register({QStringLiteral("--register"), url, QStringLiteral("scan"), copies}, root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM files")), filesBefore + 5);
    EXPECT_EQ(Report(), before);
}

TEST_F(RegisterPostgresTest, UnreachableServerIsStatus74) {
    const TRun run =
        Register({QStringLiteral("--register"),
                  QStringLiteral("postgresql://nobody@127.0.0.1:1/none?connect_timeout=5"), QStringLiteral("report")},
                 root);
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("postgresql://nobody@127.0.0.1:1/none"))) << run.err.toStdString();
}

// A role that may only select: its report is the owner's, it writes nothing (no
// schema, no migration), and its scan is refused with the server's reason. Its
// password holds a ';', which the address hands to libpq as it is.
TEST_F(RegisterPostgresTest, ARoleThatMaySelectOnlyReadsTheReport) {
    TRun run = Register({QStringLiteral("--register"), url, QStringLiteral("scan")}, root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    reader = QStringLiteral("reader_") + database;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("admin")));
    q.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(reader));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'se;cr''et'").arg(reader)))
        << q.lastError().text().toStdString();
    QSqlQuery grant(locker);
    ASSERT_TRUE(grant.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(reader)));
    const QString readerUrl =
        QStringLiteral("postgresql://%1:se;cr'et@%2:%3/%4")
            .arg(reader, qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), database);
    run = Register({QStringLiteral("--register"), readerUrl, QStringLiteral("report")}, root);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, Report());
    AddMeasurements(1);  // something for its scan to write
    run = Register({QStringLiteral("--register"), readerUrl, QStringLiteral("scan")}, root);
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("permission denied"))) << run.err.toStdString();

    // A database without a register is said to be one, and stays without.
    ASSERT_TRUE(grant.exec(QStringLiteral("DROP TABLE register_info CASCADE")));
    run = Register({QStringLiteral("--register"), readerUrl, QStringLiteral("report")}, root);
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("it holds no register yet"))) << run.err.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tablename = 'register_info'")), 0);
}

// The server's processes stop (a host that hangs) while a scan waits in a transaction:
// the scan gives up once the statement time-out and a margin have passed, with 74, and
// the rescan after the server goes on completes the register.
TEST_F(RegisterPostgresTest, AFrozenServerEndsTheScanAndTheRescanCompletes) {
    const QString reference = ReferenceReport({});
    RegisterDataOnAnotherPC();
    QSqlQuery q(locker);
    ASSERT_TRUE(q.exec(QStringLiteral("SHOW data_directory")) && q.next());
    const QString dataDirectory = q.value(0).toString();
    HoldWrites();
    const QString frozenUrl = url + QStringLiteral("?options=-c%20statement_timeout%3D5000");
    QProcess* scan = StartRegister({QStringLiteral("--register"), frozenUrl, QStringLiteral("scan")}, root);
    AwaitWaiting(1, {scan});
    TFrozenServer frozen(dataDirectory);
    ASSERT_GT(frozen.Processes(), 1u);
    const TRun run = Finish(scan);  // the test's own bound is minutes
    frozen.Thaw();
    EXPECT_EQ(run.status, 74) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("did not answer for 10 s")) ||
                run.err.contains(QStringLiteral("statement timeout")))
        << run.err.toStdString();
    ReleaseWrites();
    EXPECT_EQ(RegisterInconsistencies(locker), QString());
    const TRun again = Register({QStringLiteral("--register"), url, QStringLiteral("scan")}, root);
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(Report(), reference);
}

// A scan that waits for another PC's lock stops when it is cancelled.
TEST_F(RegisterPostgresTest, ACancelledScanStopsWhileItWaits) {
    RegisterDataOnAnotherPC();
    HoldWrites();
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        AwaitWaiting(1);
        cancel = true;
    });
    TScanOptions options;
    options.Cancel = &cancel;
    TScanSummary summary;
    QString error;
    EXPECT_TRUE(ScanFolders(reg, {data}, options, summary, error)) << error.toStdString();
    canceller.join();
    ReleaseWrites();
    EXPECT_TRUE(summary.Cancelled);
    EXPECT_EQ(RegisterInconsistencies(locker), QString());
}

// With the register on a server, a data folder that is not there (a disk not mounted)
// forgets none of the files registered from it.
TEST_F(RegisterPostgresTest, ADataFolderThatIsNotThereForgetsNothing) {
    TRun run = Register({QStringLiteral("--register"), url, QStringLiteral("scan")}, root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString before = Report();
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("DATA"), QStringLiteral("DATA.away")));
    run = Register({QStringLiteral("--register"), url, QStringLiteral("scan")}, root);
    EXPECT_EQ(run.status, 75);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not read %1: the folder is not there; the ").arg(data)))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral(" 0 forgotten,"))) << run.out.toStdString();
    EXPECT_EQ(Report(), before);
}

// Two PCs of one host name, each with its own tree under the same folder: the report
// is that of both trees.
TEST_F(RegisterPostgresTest, TwoPcsOfOneHostNameKeepEachOthersFiles) {
    const QString here = root + QStringLiteral("/seen");
    QDir().mkpath(here);
    const QString other = root + QStringLiteral("/other");
    AddMeasurements(0);
    TFixtureMeasurement m;
    m.Serial = 6001;
    m.UserId = 90;
    m.Intervals = 30;
    m.Seed = 6001;
    SaveFixture(other, m);
    const QString reference = ReferenceReport({other + QStringLiteral("/DATA")});
    for (const QString& tree : {root, other, root, other}) {
        const TProgramRun run = RunRegisterOnPc(QStringLiteral("lab-pc"), tree, here, tree + QStringLiteral("/config"),
                                                {QStringLiteral("--register"), url, QStringLiteral("scan")});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral(" 0 forgotten,"))) << run.out.toStdString();
    }
    EXPECT_EQ(Report(), reference);
    EXPECT_EQ(RegisterInconsistencies(locker), QString());
}

}  // namespace

// What a reporting tool sees on the server: the view worker_years_report read with psql
// gives the rows of report, status included; times are of the server's time type and
// the measurements refer to their files.
TEST_F(RegisterPostgresTest, TheViewGivesPsqlTheReportsRows) {
    TRun run = Register({QStringLiteral("--register"), url, QStringLiteral("scan")}, root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    run = Register({QStringLiteral("--register"), url, QStringLiteral("set"), QStringLiteral("investigation-level"),
                    QStringLiteral("3")},
                   root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString report = Report();
    ASSERT_TRUE(report.contains(QStringLiteral("\tinvestigate\n")) && report.contains(QStringLiteral("\tok\n")));
    const auto psql = [&](const QString& sql) {
        QProcess process;
        process.start(QStringLiteral("psql"),
                      {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-F"),
                       QStringLiteral("\t"), QStringLiteral("-d"), database, QStringLiteral("-c"), sql});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    EXPECT_EQ(psql(QStringLiteral("SELECT user_id, year, measurements, round(alpha_usv::numeric, 3),"
                                  " round(beta_usv::numeric, 3), round(total_usv::numeric, 3), alpha_bdl, beta_bdl,"
                                  " round(five_year_usv::numeric, 3), status FROM worker_years_report"
                                  " ORDER BY user_id, year")),
              report.section(QLatin1Char('\n'), 1));
    EXPECT_EQ(psql(QStringLiteral("SELECT DISTINCT data_type FROM information_schema.columns WHERE column_name"
                                  " IN ('start_time', 'end_time')")),
              QStringLiteral("timestamp without time zone\n"));
    EXPECT_EQ(psql(QStringLiteral("SELECT confrelid::regclass FROM pg_constraint WHERE contype = 'f'"
                                  " AND conrelid = 'measurements'::regclass")),
              QStringLiteral("files\n"));
}
