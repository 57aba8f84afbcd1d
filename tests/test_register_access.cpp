// Who reaches an SQLite register and how: readers that may not write (another user's
// register, a register in the middle of a scan) read without a single write; a
// register of the program before is brought up to date only where writing is asked,
// each PC taking its own files; two PCs of one host name, each with its own tree under
// the same path, keep each other's files; and a scan waiting for another writer stops
// when it is cancelled.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "register/DoseRegister.h"
#include "register/RegisterReport.h"
#include "register/RegisterScan.h"
#include "support/RegisterChecks.h"
#include "support/RegisterFixtures.h"
#include "support/RegisterPrograms.h"
#include "support/Seams.h"

namespace {

// The files of tests/golden/register-v2.sql, written again where it says @ROOT@.
void WriteVersionTwoTree(const QString& root) {
    const auto at = [](QDate day, QTime time) { return QDateTime(day, time); };
    SaveFixture(root, FixtureOf(1017, 17, at(QDate(2024, 3, 4), QTime(7, 0)), 24, 11));
    SaveFixture(root, FixtureOf(1017, 17, at(QDate(2024, 3, 4), QTime(7, 0)), 12, 11));  // its READ
    SaveFixture(root, FixtureOf(1018, 18, at(QDate(2023, 5, 6), QTime(8, 0)), 36, 12));
    SaveFixture(root, FixtureOf(1018, 18, at(QDate(2024, 6, 7), QTime(9, 30)), 48, 13));
    QFile cut(root + QStringLiteral("/DATA/USER_ID_18/cut short.tvk"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray(30000, 1));
    WriteFixture(root + QStringLiteral("/stick/SN2003.tvk"),
                 FixtureOf(2003, 40, at(QDate(2024, 1, 9), QTime(6, 30)), 96, 14));
    SaveFixture(root + QStringLiteral("/lab"), FixtureOf(3001, 51, at(QDate(2024, 2, 2), QTime(6, 0)), 30, 15));
}

// An SQLite file made from a dump, with @ROOT@ standing for root.
void LoadDump(const QString& dumpFile, const QString& root, const QString& file) {
    QFile dump(dumpFile);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dump"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (QString statement : QString::fromUtf8(dump.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            statement.replace(QStringLiteral("@ROOT@"), root);
            if (statement.trimmed().isEmpty()) continue;
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dump"));
}

QString Report(TDoseRegister& reg) {
    std::vector<TWorkerYear> rows;
    QString error;
    EXPECT_TRUE(ReadReport(reg, std::nullopt, std::nullopt, rows, error)) << error.toStdString();
    return FormatReport(rows, TReportFormat::Tsv);
}

TRegisterAddress SQLiteAt(const QString& file) {
    TRegisterAddress address;
    QString error;
    EXPECT_TRUE(ParseRegisterAddress(file, address, error));
    return address;
}

TEST(RegisterMigration, AVersionTwoRegisterGivesEachPcItsFilesAndForgetsNone) {
    const QString root = ScratchDir(QStringLiteral("register-v2"));
    ASSERT_NO_FATAL_FAILURE(WriteVersionTwoTree(root));
    const QString file = root + QStringLiteral("/register.sqlite");
    ASSERT_NO_FATAL_FAILURE(LoadDump(SourceDir() + QStringLiteral("/tests/golden/register-v2.sql"), root, file));

    // Reading writes nothing, so an older register is said to be one.
    const TProgramRun refused = RunRegister({QStringLiteral("--register"), file, QStringLiteral("report")}, root);
    EXPECT_EQ(refused.status, 74);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("its schema version 2 is older than this program's (%1); a scan "
                                                    "or talvik-register init brings it up to date")
                                         .arg(RegisterSchemaVersion)))
        << refused.err.toStdString();

    // The PC called vm takes the files vm registered; lab-pc's stay lab-pc's.
    const TPcIdentity vm = FixturePc(QStringLiteral("vm"));
    QString before, error;
    {
        TDoseRegister reg;
        reg.SetPc(vm);
        ASSERT_TRUE(reg.Open(SQLiteAt(file), TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
        before = Report(reg);
        EXPECT_EQ(before.count(QLatin1Char('\n')), 1 + 5);
        EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());
        std::vector<TWorkerMeasurement> list;
        ASSERT_TRUE(reg.Measurements(51, 2024, list, error));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Host, QStringLiteral("lab-pc"));
        ASSERT_TRUE(reg.Measurements(17, 2024, list, error));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(std::make_pair(list[0].Host, list[0].Pc), std::make_pair(vm.Label, vm.Id));
        QStringList folders;
        ASSERT_TRUE(reg.AddedFolders(folders, error));
        EXPECT_EQ(folders, QStringList{root + QStringLiteral("/stick")});

        // Its scan reads its files again (for their intervals) and forgets none.
        TScanSummary summary;
        ASSERT_TRUE(
            ScanFolders(reg, {root + QStringLiteral("/DATA"), root + QStringLiteral("/stick")}, {}, summary, error))
            << error.toStdString();
        EXPECT_EQ(summary.Forgotten, 0);
        EXPECT_EQ(summary.Read, 5);
        EXPECT_EQ(summary.Skipped.size(), 1u);  // cut short
        EXPECT_TRUE(summary.Complete());
        EXPECT_EQ(Report(reg), before);
        EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());
    }
    // A second PC of the name vm finds vm's files taken: its scan adds its own only.
    TDoseRegister other;
    other.SetPc(FixturePc(QStringLiteral("vm, the second")));
    other.SetPc({other.Pc().Id, QStringLiteral("vm")});
    ASSERT_TRUE(other.Open(SQLiteAt(file), TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
    QHash<QString, TKnownFile> known;
    ASSERT_TRUE(other.KnownFiles(known, error));
    EXPECT_TRUE(known.isEmpty());
    EXPECT_EQ(Report(other), before);
}

// A register of schema 3 as that version's program filled it (the files of the
// version 2 register, scanned by the PCs "vm" and "lab-pc"): brought up to date it counts
// what a fresh scan of the same files counts, its measurements refer to their files,
// SQLite's version field says so, and vm's rescan gives its times their UTC offsets.
TEST(RegisterMigration, AVersionThreeRegisterCountsAsAFreshScan) {
    const QString root = ScratchDir(QStringLiteral("register-v3"));
    ASSERT_NO_FATAL_FAILURE(WriteVersionTwoTree(root));
    const QString file = root + QStringLiteral("/register.sqlite");
    ASSERT_NO_FATAL_FAILURE(LoadDump(SourceDir() + QStringLiteral("/tests/golden/register-v3.sql"), root, file));
    const QStringList vmFolders{root + QStringLiteral("/DATA"), root + QStringLiteral("/stick")};
    QString fresh, error;
    {
        const QString freshFile = root + QStringLiteral("/fresh.sqlite");
        for (const auto& [pc, folders] :
             {std::make_pair(QStringLiteral("vm"), vmFolders),
              std::make_pair(QStringLiteral("lab-pc"), QStringList{root + QStringLiteral("/lab/DATA")})}) {
            TDoseRegister reg;
            reg.SetPc(FixturePc(pc));
            TScanSummary summary;
            ASSERT_TRUE(reg.Open(SQLiteAt(freshFile), TDoseRegister::TOpenMode::Write, error) &&
                        ScanFolders(reg, folders, {}, summary, error))
                << error.toStdString();
            fresh = Report(reg);
        }
    }
    EXPECT_EQ(fresh.count(QLatin1Char('\n')), 1 + 5);

    TDoseRegister reg;
    reg.SetPc(FixturePc(QStringLiteral("vm")));
    ASSERT_TRUE(reg.Open(SQLiteAt(file), TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
    EXPECT_EQ(Report(reg), fresh);
    const QSqlDatabase db = QSqlDatabase::database(reg.ConnectionName());
    EXPECT_EQ(RegisterInconsistencies(db), QString());
    TScanSummary summary;
    ASSERT_TRUE(ScanFolders(reg, vmFolders, {}, summary, error)) << error.toStdString();
    EXPECT_EQ(summary.Forgotten, 0);
    EXPECT_TRUE(summary.Complete());
    EXPECT_EQ(Report(reg), fresh);
    EXPECT_EQ(RegisterInconsistencies(db), QString());
    QSqlQuery q(db);
    for (const auto& [sql, expected] :
         {std::make_pair(QStringLiteral("PRAGMA user_version"), RegisterSchemaVersion),
          std::make_pair(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_list('measurements')"), 1),
          std::make_pair(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check('measurements')"), 0),
          std::make_pair(
              QStringLiteral("SELECT COUNT(*) FROM measurements m JOIN pcs p ON p.id = m.pc"
                             " WHERE p.label = 'vm' AND (start_utc_offset IS NULL OR end_utc_offset IS NULL)"),
              0)}) {
        ASSERT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(0).toInt(), expected) << sql.toStdString();
    }
}

TEST(RegisterReading, AReaderThatMayNotWriteReadsWhatTheWriterCommitted) {
    const QString root = ScratchDir(QStringLiteral("register-reading"));
    const TFixtureTree tree = BuildFixtureTree(root);
    const QString data = root + QStringLiteral("/DATA");
    const QString config = root + QStringLiteral("/config");
    TProgramRun run = RunRegister({QStringLiteral("scan")}, root, config);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString report = RunRegister({QStringLiteral("report")}, root, config).out;

    // A register that is not there, or no register, is said; nothing is made.
    run = RunRegister({QStringLiteral("--register"), root + QStringLiteral("/none.sqlite"), QStringLiteral("list"),
                       QStringLiteral("--user"), QStringLiteral("17")},
                      root, config);
    EXPECT_EQ(run.status, 74);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/none.sqlite")));
    QFile(root + QStringLiteral("/empty.sqlite")).open(QIODevice::WriteOnly);
    run = RunRegister({QStringLiteral("--register"), root + QStringLiteral("/empty.sqlite"), QStringLiteral("report")},
                      root, config);
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("it holds no register yet; a scan or talvik-register init makes one")))
        << run.err.toStdString();
    EXPECT_EQ(QFileInfo(root + QStringLiteral("/empty.sqlite")).size(), 0);

    // While a scan holds the register for writing, a report reads what was committed.
    {
        TRegisterWriter writer(data + QStringLiteral("/register.sqlite"));
        ASSERT_TRUE(writer.Holding());
        ASSERT_TRUE(writer.Exec(QStringLiteral("DELETE FROM worker_years")));
        run = RunRegister({QStringLiteral("report")}, root, config);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, report);
    }

    // Another user's register, in a folder this one cannot write: read as it is, not
    // written; a scan says why it cannot.
    ASSERT_EQ(chmod(QFile::encodeName(data).constData(), RunsAsNobody() ? 0755 : 0555), 0);
    ASSERT_EQ(
        chmod(QFile::encodeName(data + QStringLiteral("/register.sqlite")).constData(), RunsAsNobody() ? 0644 : 0444),
        0);
    const QString readerConfig = root + QStringLiteral("/reader-config");
    QDir().mkpath(readerConfig);
    if (RunsAsNobody()) ASSERT_EQ(chown(QFile::encodeName(readerConfig).constData(), 65534, 65534), 0);
    run = RunRegister({QStringLiteral("report")}, root, readerConfig, {}, true);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, report);
    run = RunRegister({QStringLiteral("scan")}, root, readerConfig, {}, true);
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("readonly database"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/register.sqlite-wal")));
    chmod(QFile::encodeName(data).constData(), 0755);
    EXPECT_GT(tree.DamagedFiles, 0);
}

// Both PCs call themselves lab-pc and keep their files under the same folder, each its own.
TEST(RegisterPcs, TwoPcsOfOneHostNameKeepEachOthersFiles) {
    const QString root = ScratchDir(QStringLiteral("register-pcs"));
    const QString here = root + QStringLiteral("/DATA root");  // where each PC sees its tree
    const QString file = root + QStringLiteral("/register.sqlite");
    QDir().mkpath(here);
    for (const char* pc : {"a", "b"}) {
        const QString tree = root + QStringLiteral("/tree-") + QLatin1String(pc);
        for (int k = 0; k < 4; ++k) {
            TFixtureMeasurement m;
            m.Serial = static_cast<uint16_t>(pc[0] == 'a' ? 5100 + k : 5200 + k);
            m.UserId = static_cast<uint16_t>(pc[0] == 'a' ? 71 + k % 2 : 72 + k % 2);
            m.Start = QDateTime(QDate(2024, 1 + k, 10), QTime(8, 0));
            m.Intervals = 12 + k;
            m.Seed = m.Serial;
            SaveFixture(tree, m);
        }
        QDir().mkpath(root + QStringLiteral("/config-") + QLatin1String(pc));
    }
    for (const char* pc : {"a", "b", "a", "b"}) {
        const TProgramRun run =
            RunRegisterOnPc(QStringLiteral("lab-pc"), root + QStringLiteral("/tree-") + QLatin1String(pc), here,
                            root + QStringLiteral("/config-") + QLatin1String(pc),
                            {QStringLiteral("--register"), file, QStringLiteral("scan")});
        ASSERT_EQ(run.status, 0) << pc << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral(" 0 forgotten,"))) << pc << ": " << run.out.toStdString();
    }
    // The report is that of both trees scanned into one register from two folders.
    const TProgramRun reference =
        RunRegister({QStringLiteral("--register"), root + QStringLiteral("/both.sqlite"), QStringLiteral("scan"),
                     root + QStringLiteral("/tree-a"), root + QStringLiteral("/tree-b")},
                    root + QStringLiteral("/tree-a"), root + QStringLiteral("/config-a"));
    ASSERT_EQ(reference.status, 0) << reference.err.toStdString();
    const auto report = [&](const QString& register_) {
        return RunRegister({QStringLiteral("--register"), register_, QStringLiteral("report")}, root).out;
    };
    EXPECT_EQ(report(file), report(root + QStringLiteral("/both.sqlite")));
    EXPECT_EQ(report(file).count(QLatin1Char('\n')), 1 + 3);
}

TEST(RegisterCancel, AScanWaitingForAnotherWriterStopsWhenCancelled) {
    const QString root = ScratchDir(QStringLiteral("register-cancel"));
    BuildFixtureTree(root);
    const QString file = root + QStringLiteral("/DATA/register.sqlite");
    TDoseRegister reg;
    QString error;
    ASSERT_TRUE(reg.Open(SQLiteAt(file), TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
    auto writer = std::make_unique<TRegisterWriter>(file);
    ASSERT_TRUE(writer->Holding());

    // The scan waits for the lock for up to a minute; cancelled, it stops. (Cancelled
    // before it waits, it stops all the same.)
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    TScanOptions options;
    options.Cancel = &cancel;
    TScanSummary summary;
    EXPECT_TRUE(ScanFolders(reg, {root + QStringLiteral("/DATA")}, options, summary, error)) << error.toStdString();
    canceller.join();
    EXPECT_TRUE(summary.Cancelled);
    EXPECT_EQ(summary.Read, 0);
    writer.reset();

    EXPECT_TRUE(ScanFolders(reg, {root + QStringLiteral("/DATA")}, {}, summary, error)) << error.toStdString();
    EXPECT_EQ(summary.Read + static_cast<int>(summary.Skipped.size()), summary.Found);
    EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());
}

}  // namespace
