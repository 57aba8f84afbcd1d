// The dose register on SQLite: its report against the Load button's doses over a tree
// of files, the rescan, cancelling, the report's arithmetic and text, and the
// talvik-register program's command line and exit statuses.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimeZone>

#include "evaluation/NimbrelTimeConversions.h"
#include "evaluation/TalvikCalculations.h"
#include "ops/DataFiles.h"
#include "ops/Presentation.h"
#include "platform/Errors.h"
#include "register/DoseRegister.h"
#include "register/RegisterCommandLine.h"
#include "register/RegisterReport.h"
#include "register/RegisterScan.h"
#include "support/RegisterChecks.h"
#include "support/RegisterFixtures.h"
#include "support/Seams.h"
#include "support/Spreadsheets.h"

namespace {

// What the Load button shows for every data file below the folders, one measurement
// counted once (the copy with the most intervals), summed per worker and year.
struct TExpectedYear {
    int measurements = 0, alphaBdl = 0, betaBdl = 0;
    double alpha = 0, beta = 0;
};
std::map<std::pair<int, int>, TExpectedYear> LoadButtonSums(const QStringList& folders) {
    struct TCopy {
        int intervals, user, year;
        bool hasDose;
        double alpha, beta;
    };
    std::map<std::pair<int, QString>, TCopy> best;
    auto data = std::make_unique<TInstrumentData>();
    auto results = std::make_unique<TMeasurementData>();
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.tvk")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (LoadDataFile(it.next(), *data) != 0) continue;
            QString start;
            try {
                Evaluate(*data, UnitsSI, *results, CoefficientsAsShown(*data, UnitsSI));
                start = StampToDateTime(data->StartTime).toString(Qt::ISODate);
            } catch (const TalvikError&) {
                continue;
            }
            const bool hasDose = results->IntervalCount > 0;
            const TIntervalResults& last = results->Intervals[std::max(0, results->IntervalCount - 1)];
            const TCopy copy{data->IntervalCount,          data->UserId,
                             data->StartTime.Year,         hasDose,
                             hasDose ? last.AlphaDose : 0, hasDose ? last.BetaDose : 0};
            const auto key = std::make_pair(int{data->SerialNumber}, start);
            if (!best.count(key) || best[key].intervals < copy.intervals) best[key] = copy;
        }
    }
    std::map<std::pair<int, int>, TExpectedYear> sums;
    for (const auto& [key, copy] : best) {
        TExpectedYear& year = sums[{copy.user, copy.year}];
        ++year.measurements;
        if (!copy.hasDose) continue;
        if (copy.alpha > 0)
            year.alpha += copy.alpha;
        else
            ++year.alphaBdl;
        if (copy.beta > 0)
            year.beta += copy.beta;
        else
            ++year.betaBdl;
    }
    return sums;
}

class RegisterTest : public SeamTest {
protected:
    void SetUp() override {
        root = ScratchDir(QStringLiteral("register"));
        tree = BuildFixtureTree(root);
        data = root + QStringLiteral("/DATA");
        address = DefaultRegisterAddress(root);
        QString error;
        ASSERT_TRUE(reg.Open(address, TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
    }

    TScanSummary Scan(const QStringList& folders, const TScanOptions& options = {}) {
        TScanSummary summary;
        QString error;
        EXPECT_TRUE(ScanFolders(reg, folders, options, summary, error)) << error.toStdString();
        return summary;
    }
    std::vector<TWorkerYear> Report(std::optional<int> user = {}, std::optional<int> year = {}) {
        std::vector<TWorkerYear> rows;
        QString error;
        EXPECT_TRUE(ReadReport(reg, user, year, rows, error)) << error.toStdString();
        return rows;
    }
    void ExpectReportEquals(const std::map<std::pair<int, int>, TExpectedYear>& expected) {
        const std::vector<TWorkerYear> rows = Report();
        ASSERT_EQ(rows.size(), expected.size());
        auto it = expected.begin();
        for (const TWorkerYear& row : rows) {
            const auto& [key, sum] = *it++;
            SCOPED_TRACE(testing::Message() << "user " << row.UserId << " year " << row.Year);
            EXPECT_EQ(std::make_pair(row.UserId, row.Year), key);
            EXPECT_EQ(row.Measurements, sum.measurements);
            EXPECT_NEAR(row.AlphaUSv, sum.alpha, 1e-9 * (1 + sum.alpha));
            EXPECT_NEAR(row.BetaUSv, sum.beta, 1e-9 * (1 + sum.beta));
            EXPECT_EQ(row.AlphaBelowLimit, sum.alphaBdl);
            EXPECT_EQ(row.BetaBelowLimit, sum.betaBdl);
        }
    }
    void ExpectConsistent() {
        EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());
    }

    QString root, data;
    TFixtureTree tree;
    TRegisterAddress address;
    TDoseRegister reg;
};

TEST_F(RegisterTest, ReportTotalsAreTheLoadButtonsDosesCountedOnce) {
    const TScanSummary summary = Scan({data, tree.Outside});
    EXPECT_EQ(summary.Read + tree.DamagedFiles, summary.Found);
    ExpectReportEquals(LoadButtonSums({data, tree.Outside}));
    ExpectConsistent();

    // The damaged files are listed with the reason the program gives, and counted nowhere.
    ASSERT_EQ(summary.Skipped.size(), static_cast<size_t>(tree.DamagedFiles));
    std::map<QString, QString> reasons;
    for (const TSkippedFile& file : summary.Skipped) reasons[QFileInfo(file.Path).fileName()] = file.Reason;
    // Which check of the load each failed, as the Load button says it.
    const QString refused = QStringLiteral("Unable to open file! Wrong file format! ");
    EXPECT_EQ(reasons[QStringLiteral("cut short.tvk")],
              refused + QStringLiteral("The file has 30000 bytes; a data file has 66096."));
    EXPECT_EQ(reasons[QStringLiteral("not valid.tvk")],
              refused + QStringLiteral("Its first byte is 0; a data file starts with 1."));
    EXPECT_EQ(reasons[QStringLiteral("CAPITALS.TVK")],
              refused + QStringLiteral("The name does not end in \".tvk\" (in small letters)."));
    EXPECT_TRUE(reasons[QStringLiteral("month 13.tvk")].contains(QStringLiteral("not a valid date")))
        << reasons[QStringLiteral("month 13.tvk")].toStdString();

    // The measurement without intervals counts and adds nothing; the one whose beta
    // channel cannot be evaluated is below the limit in beta.
    std::vector<TWorkerMeasurement> list;
    QString error;
    ASSERT_TRUE(reg.Measurements(18, 2024, list, error));
    ASSERT_EQ(list.size(), 4u);
    const auto empty = std::find_if(list.begin(), list.end(), [](const auto& m) { return m.SerialNumber == 2001; });
    ASSERT_NE(empty, list.end());
    EXPECT_EQ(empty->Intervals, 0);
    EXPECT_FALSE(empty->AlphaBelowLimit || empty->BetaBelowLimit);
    EXPECT_EQ(empty->AlphaUSv + empty->BetaUSv, 0.0);
    ASSERT_TRUE(reg.Measurements(40, 2023, list, error));
    const auto noBeta = std::find_if(list.begin(), list.end(), [](const auto& m) { return m.SerialNumber == 2002; });
    ASSERT_NE(noBeta, list.end());
    EXPECT_TRUE(noBeta->BetaBelowLimit);
    EXPECT_EQ(noBeta->BetaUSv, 0.0);
}

TEST_F(RegisterTest, ReadCopyAndStopCountOnceFromTheStop) {
    Scan({data});
    QString error;
    std::vector<TWorkerMeasurement> list;
    ASSERT_TRUE(reg.Measurements(17, 2020, list, error));
    ASSERT_EQ(list.size(), 3u);
    // The first of each year has a READ copy with half the intervals beside its STOP.
    EXPECT_EQ(list[0].Intervals, 24);
    EXPECT_TRUE(list[0].Path.startsWith(data + QStringLiteral("/USER_ID_17/SN1017_")));
    EXPECT_EQ(list[0].Start, QStringLiteral("2020-02-06 07:00"));
    EXPECT_EQ(list[0].End, QStringLiteral("2020-02-06 11:00"));
}

TEST_F(RegisterTest, RescanReadsOnlyWhatChangedAndForgetsWhatIsGone) {
    const TScanSummary first = Scan({data, tree.Outside});
    const TScanSummary again = Scan({data, tree.Outside});
    EXPECT_EQ(again.Read, 0);
    EXPECT_EQ(again.Unchanged, first.Read);
    // The damaged files are not read again, and are still there and skipped.
    EXPECT_EQ(again.SkippedBefore, tree.DamagedFiles);
    EXPECT_EQ(again.Skipped.size(), first.Skipped.size());

    // The STOP of a measurement is deleted: its READ copy counts again. A damaged file is
    // mended. A folder left out of the scan is not forgotten.
    std::vector<TWorkerMeasurement> list;
    QString error;
    ASSERT_TRUE(reg.Measurements(40, 2022, list, error));
    ASSERT_FALSE(list.empty());
    ASSERT_TRUE(QFile::remove(list[0].Path));
    WriteFixture(data + QStringLiteral("/USER_ID_17/cut short.tvk"), TFixtureMeasurement{});
    const TScanSummary third = Scan({data});
    EXPECT_EQ(third.Forgotten, 1);
    EXPECT_EQ(third.Read, 1);
    EXPECT_EQ(third.SkippedBefore, tree.DamagedFiles - 1);
    EXPECT_EQ(third.Skipped.size(), static_cast<size_t>(tree.DamagedFiles - 1));
    ExpectReportEquals(LoadButtonSums({data, tree.Outside}));
    ExpectConsistent();
    ASSERT_TRUE(reg.Measurements(40, 2022, list, error));
    EXPECT_EQ(list[0].Intervals, (24 + 2022 % 5 * 6) / 2);
}

// Every data file found is read, unchanged, skipped or kept, and every registered file
// not found is forgotten or kept: the summary adds up scan after scan, and a file
// skipped before and unchanged is still counted as skipped.
TEST_F(RegisterTest, TheCountsOfEveryScanAddUp) {
    struct TStep {
        const char* what;
        std::function<void()> change;
        int read, skipped, skippedBefore, forgotten;
    };
    const QString user17 = data + QStringLiteral("/USER_ID_17");
    std::vector<TWorkerMeasurement> list;
    QString error;
    int files = 0;
    const TStep steps[] = {
        {"first scan", [] {}, -1, tree.DamagedFiles, 0, 0},
        {"rescan, nothing changed", [] {}, 0, tree.DamagedFiles, tree.DamagedFiles, 0},
        {"one mended, one damaged, one deleted",
         [&] {
             WriteFixture(user17 + QStringLiteral("/cut short.tvk"), TFixtureMeasurement{});
             ASSERT_TRUE(reg.Measurements(40, 2022, list, error));
             QFile damaged(list[0].Path);
             ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Append));
             damaged.write("x");
             damaged.close();
             ASSERT_TRUE(reg.Measurements(18, 2020, list, error));
             ASSERT_TRUE(QFile::remove(list[0].Path));
         },
         1, tree.DamagedFiles, tree.DamagedFiles - 1, 1},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const TScanSummary s = Scan({data, tree.Outside});
        const TScanLine line = ReadScanLine(ScanCountsText(s));
        EXPECT_EQ(line.Problems, QString()) << ScanCountsText(s).toStdString();
        if (step.read >= 0) EXPECT_EQ(s.Read, step.read);
        EXPECT_EQ(line.Skipped, step.skipped);
        EXPECT_EQ(line.SkippedBefore, step.skippedBefore);
        EXPECT_EQ(line.Forgotten, step.forgotten);
        EXPECT_EQ(line.Kept + line.KeptNotFound, 0);
        // The register's list of skipped files is the summary's.
        std::vector<TSkippedFile> skipped;
        ASSERT_TRUE(reg.SkippedFiles(skipped, error));
        EXPECT_EQ(skipped.size(), s.Skipped.size());
        if (files > 0) EXPECT_EQ(line.Found, files - step.forgotten);
        files = line.Found;
    }
}

TEST_F(RegisterTest, AddedFoldersAreThisPcsAndOneThatIsNotThereKeepsItsFiles) {
    QString error;
    const QString stick = root + QStringLiteral("/stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    ASSERT_TRUE(reg.SetAddedFolders({tree.Outside, stick, tree.Outside}, error)) << error.toStdString();
    QStringList folders, missing;
    ASSERT_TRUE(FoldersToScan(reg, root, {QStringLiteral("DATA")}, folders, missing, error));
    EXPECT_EQ(folders, (QStringList{data, stick, tree.Outside}));
    EXPECT_TRUE(missing.isEmpty());
    const TScanSummary first = Scan(folders);
    ExpectReportEquals(LoadButtonSums({data, tree.Outside}));

    // The stick is unplugged: left out and named, and the files from it stay counted.
    TFixtureMeasurement onStick;
    onStick.Serial = 77;
    onStick.UserId = 77;
    WriteFixture(stick + QStringLiteral("/SN77.tvk"), onStick);
    Scan(folders);
    ASSERT_TRUE(QDir(stick).removeRecursively());
    ASSERT_TRUE(FoldersToScan(reg, root, {}, folders, missing, error));
    EXPECT_EQ(folders, (QStringList{data, tree.Outside}));
    EXPECT_EQ(missing, QStringList{stick});
    EXPECT_EQ(Scan(folders).Forgotten, 0);
    EXPECT_EQ(Report(77).size(), 1u);

    // Another PC has folders of its own.
    const TPcIdentity here = reg.Pc();
    reg.SetPc({QStringLiteral("{6c1f0a56-0000-4000-8000-000000000002}"), here.Label});  // of the same host name
    ASSERT_TRUE(reg.AddedFolders(folders, error));
    EXPECT_TRUE(folders.isEmpty());
    ASSERT_TRUE(reg.SetAddedFolders({QStringLiteral("/srv/doses")}, error));
    reg.SetPc(here);
    ASSERT_TRUE(reg.AddedFolders(folders, error));
    EXPECT_EQ(folders, (QStringList{stick, tree.Outside}));
    EXPECT_GT(first.Found, 0);
}

TEST(RegisterSchema, AVersionOneRegisterIsBroughtUpToDateKeepingItsMeasurements) {
    // A register as the first version of talvik-register left it, dumped by sqlite3.
    const QString file = ScratchDir(QStringLiteral("register-v1")) + QStringLiteral("/register.sqlite");
    QFile dump(SourceDir() + QStringLiteral("/tests/golden/register-v1.sql"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    std::vector<std::vector<QVariant>> before;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& statement :
             QString::fromUtf8(dump.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty()) continue;
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM worker_years ORDER BY user_id, year")));
        while (q.next()) {
            before.emplace_back();
            for (int c = 0; c < 7; ++c) before.back().push_back(q.value(c));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    ASSERT_EQ(before.size(), 3u);

    TRegisterAddress address;
    QString error;
    ASSERT_TRUE(ParseRegisterAddress(file, address, error));
    TDoseRegister reg;
    // Reading writes nothing: an older register is named as such, and stays as it is.
    EXPECT_FALSE(reg.Open(address, TDoseRegister::TOpenMode::Read, error));
    EXPECT_TRUE(error.contains(QStringLiteral("schema version 1 is older than this program's"))) << error.toStdString();
    reg.SetPc({QStringLiteral("{6c1f0a56-0000-4000-8000-000000000001}"), QStringLiteral("vm")});  // the PC that made it
    ASSERT_TRUE(reg.Open(address, TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
    QSqlQuery q(QSqlDatabase::database(reg.ConnectionName()));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT value FROM register_info WHERE name = 'schema_version'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), RegisterSchemaVersion);

    std::vector<TWorkerYear> rows;
    ASSERT_TRUE(ReadReport(reg, std::nullopt, std::nullopt, rows, error));
    ASSERT_EQ(rows.size(), before.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].UserId, before[i][0].toInt());
        EXPECT_EQ(rows[i].Year, before[i][1].toInt());
        EXPECT_EQ(rows[i].Measurements, before[i][2].toInt());
        EXPECT_EQ(rows[i].AlphaUSv, before[i][3].toDouble());
        EXPECT_EQ(rows[i].BetaUSv, before[i][4].toDouble());
    }
    EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());
    std::vector<TSkippedFile> skipped;
    ASSERT_TRUE(reg.SkippedFiles(skipped, error));
    EXPECT_EQ(skipped.size(), 1u);

    QStringList folders;
    ASSERT_TRUE(reg.AddedFolders(folders, error)) << error.toStdString();
    EXPECT_TRUE(folders.isEmpty());
    ASSERT_TRUE(reg.SetAddedFolders({QStringLiteral("/media/stick")}, error)) << error.toStdString();
    ASSERT_TRUE(reg.AddedFolders(folders, error));
    EXPECT_EQ(folders, QStringList{QStringLiteral("/media/stick")});
}

TEST_F(RegisterTest, CancelledScanLeavesEveryFileWholeAndTheNextScanCompletes) {
    std::atomic<bool> cancel{false};
    TScanOptions options;
    options.Cancel = &cancel;
    options.FilesPerTransaction = 1;
    options.Progress = [&](int done, int total) {
        EXPECT_LE(done, total);
        if (done == 10) cancel = true;
    };
    const TScanSummary cancelled = Scan({data, tree.Outside}, options);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(cancelled.Read + static_cast<int>(cancelled.Skipped.size()), 10);
    ExpectConsistent();

    int last = -1, total = -1;
    options.Cancel = nullptr;
    options.Progress = [&](int done, int all) {
        EXPECT_EQ(done, last + 1);
        last = done;
        total = all;
    };
    const TScanSummary rest = Scan({data, tree.Outside}, options);
    EXPECT_EQ(rest.Unchanged + rest.SkippedBefore, 10);
    EXPECT_EQ(rest.Read + static_cast<int>(rest.Skipped.size()) - rest.SkippedBefore, rest.Found - 10);
    EXPECT_EQ(last, total);
    ExpectReportEquals(LoadButtonSums({data, tree.Outside}));
}

// The report's arithmetic on rows made by hand.
TEST(RegisterReport, FiveYearTotalsAndStatus) {
    const auto year = [](int user, int y, double total) {
        TWorkerYear row;
        row.UserId = user;
        row.Year = y;
        row.AlphaUSv = total;
        row.TotalUSv = total;
        return row;
    };
    std::vector<TWorkerYear> rows = {
        year(1, 2015, 30000),     year(1, 2016, 20000),
        year(1, 2018, 40000),     year(1, 2020, 10000.001),  // 2016, 2018 and 2020 are in its five years; 2015 is not
        year(1, 2021, 6000),      year(2, 2016, 50000),
        year(2, 2017, 50000.001), year(3, 2020, 6000.001),
    };
    CompleteYears(rows, 6.0);
    const std::vector<std::pair<double, TDoseStatus>> expected = {
        {30000, TDoseStatus::Investigate},     {50000, TDoseStatus::Investigate},    {90000, TDoseStatus::Investigate},
        {70000.001, TDoseStatus::Investigate}, {56000.001, TDoseStatus::Ok},         {50000, TDoseStatus::Investigate},
        {100000.001, TDoseStatus::OverAnnual}, {6000.001, TDoseStatus::Investigate},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows[i].FiveYearUSv, expected[i].first, 1e-6);
        EXPECT_EQ(rows[i].Status, expected[i].second);
    }
    EXPECT_EQ(StatusOf(49000, 100000.5, 6000), TDoseStatus::OverFiveYear);
    EXPECT_EQ(StatusOf(50000, 100000, 60000), TDoseStatus::Ok);  // limits are exceeded only above them
    EXPECT_EQ(StatusOf(7000, 7000, 8000), TDoseStatus::Ok);
}

TEST(RegisterReport, TextForms) {
    TWorkerYear row;
    row.UserId = 17;
    row.Year = 2024;
    row.Measurements = 3;
    row.AlphaUSv = 1234.56789;
    row.BetaUSv = 0.0004;
    row.TotalUSv = 1234.56829;
    row.BetaBelowLimit = 2;
    row.FiveYearUSv = 60000;
    row.Status = TDoseStatus::OverFiveYear;
    EXPECT_EQ(FormatReport({row}, TReportFormat::Tsv),
              QStringLiteral("user_id\tyear\tmeasurements\talpha_uSv\tbeta_uSv\ttotal_uSv\talpha_bdl\tbeta_bdl\t"
                             "five_year_uSv\tstatus\n17\t2024\t3\t1234.568\t0.000\t1234.568\t0\t2\t60000.000\t"
                             "over-five-year\n"));
    EXPECT_EQ(FormatReport({}, TReportFormat::Csv),
              QStringLiteral("user_id,year,measurements,alpha_uSv,beta_uSv,total_uSv,alpha_bdl,beta_bdl,"
                             "five_year_uSv,status\n"));
    TWorkerMeasurement m;
    m.Path = QStringLiteral("/data/a, \"b\".tvk");
    EXPECT_TRUE(FormatMeasurements({m}, TReportFormat::Csv).endsWith(QStringLiteral(",\"/data/a, \"\"b\"\".tvk\",\n")));
    // A carriage return is a line end to a csv reader: quoted too, and a space in the TSV.
    m.Path = QStringLiteral("/data/a\rb.tvk");
    EXPECT_TRUE(FormatMeasurements({m}, TReportFormat::Csv).endsWith(QStringLiteral(",\"/data/a\rb.tvk\",\n")));
    EXPECT_TRUE(FormatMeasurements({m}, TReportFormat::Tsv).endsWith(QStringLiteral("\t/data/a b.tvk\t\n")));
}

TEST(RegisterAddressText, Forms) {
    TRegisterAddress address;
    QString error;
    // As libpq reads it, with this program's time-outs where the address sets none.
    ASSERT_TRUE(ParseRegisterAddress(
        QStringLiteral("postgresql://rpo:s%40c;ret@db.site:5433/doses?sslmode=require&keepalives_idle=5"), address,
        error))
        << error.toStdString();
    EXPECT_EQ(address.Kind, TRegisterAddress::TKind::PostgreSQL);
    EXPECT_EQ(address.Parameter(QStringLiteral("user")), QStringLiteral("rpo"));
    EXPECT_EQ(address.Parameter(QStringLiteral("password")), QStringLiteral("s@c;ret"));
    EXPECT_EQ(address.Parameter(QStringLiteral("host")), QStringLiteral("db.site"));
    EXPECT_EQ(address.Parameter(QStringLiteral("port")), QStringLiteral("5433"));
    EXPECT_EQ(address.Parameter(QStringLiteral("dbname")), QStringLiteral("doses"));
    EXPECT_EQ(address.Parameter(QStringLiteral("sslmode")), QStringLiteral("require"));
    EXPECT_EQ(address.Parameter(QStringLiteral("keepalives_idle")), QStringLiteral("5"));
    EXPECT_EQ(address.Parameter(QStringLiteral("connect_timeout")), QStringLiteral("10"));
    EXPECT_EQ(address.Parameter(QStringLiteral("keepalives")), QStringLiteral("1"));
    EXPECT_EQ(address.Text(), QStringLiteral("postgresql://rpo@db.site:5433/doses"));  // no password in messages
    ASSERT_TRUE(ParseRegisterAddress(QStringLiteral("postgresql://db.site/doses?connect_timeout=3"), address, error));
    EXPECT_EQ(address.Parameter(QStringLiteral("connect_timeout")), QStringLiteral("3"));
    // A socket folder as host, percent-encoded.
    ASSERT_TRUE(ParseRegisterAddress(QStringLiteral("postgresql://%2Fvar%2Frun%2Fpostgresql/doses"), address, error));
    EXPECT_EQ(address.Parameter(QStringLiteral("host")), QStringLiteral("/var/run/postgresql"));
    ASSERT_TRUE(ParseRegisterAddress(QStringLiteral("postgres://"), address, error));  // all from PGHOST, PGUSER, ...
    EXPECT_TRUE(address.Parameter(QStringLiteral("host")).isEmpty() &&
                address.Parameter(QStringLiteral("dbname")).isEmpty());
    ASSERT_TRUE(ParseRegisterAddress(QStringLiteral("sqlite:/var/lib/doses.sqlite"), address, error));
    EXPECT_EQ(address.File, QStringLiteral("/var/lib/doses.sqlite"));
    EXPECT_FALSE(ParseRegisterAddress(QStringLiteral("mysql://host/db"), address, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ParseRegisterAddress(QStringLiteral("postgresql://host/db?no_such_setting=1"), address, error));
    EXPECT_TRUE(error.contains(QStringLiteral("no_such_setting"))) << error.toStdString();
}

// The program itself.
struct TRun {
    int status = -1;
    QString out, err;
};

TRun Register(const QStringList& arguments, const QString& folder, const QStringList& environment = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TALVIK_REGISTER"));
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(BinaryDir() + QStringLiteral("/talvik-register"), arguments);
    TRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "talvik-register " << arguments.join(QLatin1Char(' ')).toStdString() << " did not finish";
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(RegisterProgram, ScanReportListAndSet) {
    const QString root = ScratchDir(QStringLiteral("register-program"));
    const TFixtureTree tree = BuildFixtureTree(root);

    TRun run = Register({QStringLiteral("report")}, root);
    EXPECT_EQ(run.status, 74) << "no register yet";
    EXPECT_TRUE(run.err.contains(QStringLiteral("a scan or talvik-register init makes one"))) << run.err.toStdString();

    // The first scan and a rescan: the last line adds up, and names as many skipped
    // files as standard error lists, the damaged files that were not read again too.
    for (const char* scan : {"first", "again"}) {
        SCOPED_TRACE(scan);
        run = Register({QStringLiteral("scan"), tree.Outside}, root);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const TScanLine line = ReadScanLine(run.out.trimmed());
        EXPECT_EQ(line.Problems, QString());
        EXPECT_EQ(line.Skipped, tree.DamagedFiles) << run.out.toStdString();
        EXPECT_EQ(run.err.count(QStringLiteral("skipped ")), tree.DamagedFiles) << run.err.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/DATA/register.sqlite")));

    // The same numbers whatever the locale; the CSV is the TSV with commas.
    run = Register({QStringLiteral("report")}, root,
                   {QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("LANG=de_DE.UTF-8")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3 * 6 - 1 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("user_id\tyear\tmeasurements\talpha_uSv\tbeta_uSv\ttotal_uSv\talpha_bdl\t"
                                       "beta_bdl\tfive_year_uSv\tstatus"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("17\t2019\t3\t"))) << lines[1].toStdString();
    EXPECT_FALSE(run.out.contains(QLatin1Char(',')));
    const TRun csv = Register({QStringLiteral("report"), QStringLiteral("--format"), QStringLiteral("csv")}, root);
    EXPECT_EQ(csv.out, QString(run.out).replace(QLatin1Char('\t'), QLatin1Char(',')));

    // The investigation level lives in the register: set low, every year is to investigate.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("17\t2020\t"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tok"))) << lines[2].toStdString();
    run = Register({QStringLiteral("set"), QStringLiteral("investigation-level"), QStringLiteral("0.001")}, root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    run = Register({QStringLiteral("report"), QStringLiteral("--user"), QStringLiteral("17"), QStringLiteral("--year"),
                    QStringLiteral("2020")},
                   root);
    EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    EXPECT_EQ(run.out.section(QLatin1Char('\n'), 1, 1),
              QString(lines[2]).replace(QStringLiteral("\tok"), QStringLiteral("\tinvestigate")));

    run = Register({QStringLiteral("list"), QStringLiteral("--user"), QStringLiteral("40"), QStringLiteral("--year"),
                    QStringLiteral("2024")},
                   root);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), 1 + 3 + 1) << run.out.toStdString();  // with the one from the stick
    EXPECT_TRUE(run.out.contains(tree.Outside + QStringLiteral("/2024/SN2003.tvk")));

    // A second scan reads nothing.
    run = Register({QStringLiteral("scan"), tree.Outside}, root);
    EXPECT_TRUE(run.out.contains(QStringLiteral(": 0 read,"))) << run.out.toStdString();

    // A folder added on this PC (as the window's settings add it) is scanned without
    // being named; one that is not there is said, and its files stay.
    const QString stick = root + QStringLiteral("/stick");
    {
        TDoseRegister reg;
        TRegisterAddress address = DefaultRegisterAddress(root);
        QString error;
        ASSERT_TRUE(reg.Open(address, TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
        ASSERT_TRUE(reg.SetAddedFolders({tree.Outside, stick}, error)) << error.toStdString();
    }
    run = Register({QStringLiteral("scan")}, root);
    ASSERT_EQ(run.status, 75) << run.err.toStdString();  // not everything was looked at
    EXPECT_TRUE(run.out.contains(QStringLiteral(": 0 read,")) && run.out.contains(QStringLiteral(" 0 forgotten,")))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("not scanned ") + stick + QStringLiteral(": the folder is not there")))
        << run.err.toStdString();
    EXPECT_TRUE(Register({QStringLiteral("list"), QStringLiteral("--user"), QStringLiteral("40")}, root)
                    .out.contains(tree.Outside + QStringLiteral("/2024/SN2003.tvk")));
}

// The report and a worker's list as workbooks for spreadsheets: the CSV's values,
// typed, also when written under German regional settings; the file given is what
// standard output would show, and one that cannot be written leaves the older one.
TEST(RegisterProgram, ReportAndListAsWorkbooksHoldTheCsvsValues) {
    const QString root = ScratchDir(QStringLiteral("register-program"));
    BuildFixtureTree(root);
    ASSERT_EQ(Register({QStringLiteral("scan")}, root).status, 0);
    const QStringList german = GermanLocaleEnvironment();
    ASSERT_FALSE(german.isEmpty());
    const QString csv = root + QStringLiteral("/table.csv"), workbook = root + QStringLiteral("/table.xlsx");
    const QStringList commands[] = {{QStringLiteral("report")},
                                    {QStringLiteral("list"), QStringLiteral("--user"), QStringLiteral("17")}};
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        TRun run = Register(
            command + QStringList{QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--output"), csv},
            root);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QString());
        QFile written(csv);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(written.readAll()),
                  Register(command + QStringList{QStringLiteral("--format"), QStringLiteral("csv")}, root).out);
        run = Register(command + QStringList{QStringLiteral("--format"), QStringLiteral("xlsx"),
                                             QStringLiteral("--output"), workbook},
                       root, german);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const TWorkbookCheck check = CompareWorkbookWithCsv(workbook, csv);
        EXPECT_TRUE(check.problems.isEmpty()) << check.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(check.rows, 2);
        EXPECT_EQ(check.kinds.value(QStringLiteral("total_uSv")), QStringLiteral("number"));
        EXPECT_EQ(check.formats.value(QStringLiteral("total_uSv")), QStringLiteral("0.000"));
        EXPECT_EQ(check.kinds.value(QStringLiteral("user_id")), QStringLiteral("number"));
        if (command[0] == QLatin1String("list")) {
            EXPECT_EQ(check.kinds.value(QStringLiteral("start")), QStringLiteral("date"));
            EXPECT_EQ(check.formats.value(QStringLiteral("start")), QStringLiteral("yyyy-mm-dd hh:mm"));
            EXPECT_EQ(check.kinds.value(QStringLiteral("file")), QStringLiteral("text"));
        } else {
            EXPECT_EQ(check.kinds.value(QStringLiteral("status")), QStringLiteral("text"));
        }
    }
    QFile older(workbook);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray before = older.readAll();
    older.close();
    QDir(root).mkdir(QStringLiteral("folder.xlsx"));
    for (const QString& target :
         {root + QStringLiteral("/missing/table.xlsx"), root + QStringLiteral("/folder.xlsx")}) {
        const TRun run = Register({QStringLiteral("report"), QStringLiteral("--format"), QStringLiteral("xlsx"),
                                   QStringLiteral("--output"), target},
                                  root);
        EXPECT_EQ(run.status, 74);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("talvik-register: Cannot create file \"%1\". ").arg(target)))
            << run.err.toStdString();
    }
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), before);
}

TEST(RegisterProgram, ExitStatuses) {
    const QString root = ScratchDir(QStringLiteral("register-program"));
    const std::vector<std::pair<QStringList, int>> cases = {
        {{QStringLiteral("--user"), QStringLiteral("17")}, 64},  // without a command: the window, which takes no user
        {{QStringLiteral("frobnicate")}, 64},
        {{QStringLiteral("list")}, 64},
        {{QStringLiteral("report"), QStringLiteral("--format"), QStringLiteral("xml")}, 64},
        {{QStringLiteral("report"), QStringLiteral("--format"), QStringLiteral("xlsx")}, 64},  // not to a terminal
        {{QStringLiteral("report"), QStringLiteral("--output")}, 64},
        {{QStringLiteral("scan"), QStringLiteral("--output"), QStringLiteral("x.csv")}, 64},
        {{QStringLiteral("report"), QStringLiteral("--user"), QStringLiteral("seventeen")}, 64},
        {{QStringLiteral("set"), QStringLiteral("investigation-level"), QStringLiteral("-1")}, 64},
        {{QStringLiteral("scan"), QStringLiteral("no such folder")}, 64},
        {{QStringLiteral("--register"), QStringLiteral("mysql://x/y"), QStringLiteral("report")}, 64},
        {{QStringLiteral("--help")}, 0},
        // No DATA/ here: named, and not taken for a folder whose files are all gone.
        {{QStringLiteral("--register"), root + QStringLiteral("/elsewhere/r.sqlite"), QStringLiteral("scan")}, 75},
    };
    for (const auto& [arguments, status] : cases) {
        const TRun run = Register(arguments, root);
        EXPECT_EQ(run.status, status) << arguments.join(QLatin1Char(' ')).toStdString() << "\n"
                                      << run.err.toStdString();
        if (status == 64)
            EXPECT_TRUE(run.err.contains(QStringLiteral("Usage:")) ||
                        run.err.contains(QStringLiteral("talvik-register:")));
    }

    // A register that is no database, or that a newer program wrote, cannot be read.
    QDir().mkpath(root + QStringLiteral("/DATA"));
    QFile junk(root + QStringLiteral("/DATA/register.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    TRun run = Register({QStringLiteral("report")}, root);
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("register.sqlite"))) << run.err.toStdString();

    const QString newer = root + QStringLiteral("/newer.sqlite");
    {
        TDoseRegister reg;
        TRegisterAddress address;
        QString error;
        ASSERT_TRUE(ParseRegisterAddress(newer, address, error));
        ASSERT_TRUE(reg.Open(address, TDoseRegister::TOpenMode::Write, error)) << error.toStdString();
        QSqlQuery q(QSqlDatabase::database(reg.ConnectionName()));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE register_info SET value = '99' WHERE name = 'schema_version'")));
    }
    run = Register({QStringLiteral("report")}, root, {QStringLiteral("TALVIK_REGISTER=") + newer});
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.contains(QStringLiteral("schema version 99 is newer"))) << run.err.toStdString();
}

}  // namespace

// What a reporting tool sees without knowing the program: the view worker_years_report
// read with sqlite3 gives the rows of report, status included; the measurements refer
// to their files; SQLite's own version field holds the schema's; and each start and end
// carries the PC's UTC offset at that time, in winter and in summer.
TEST(RegisterProgram, TheSchemaReadsWithoutTheProgram) {
    const QString root = ScratchDir(QStringLiteral("register-schema"));
    const TFixtureTree tree = BuildFixtureTree(root);
    const QStringList berlin{QStringLiteral("TZ=Europe/Berlin")};
    ASSERT_EQ(Register({QStringLiteral("scan"), tree.Outside}, root, berlin).status, 0);
    ASSERT_EQ(
        Register({QStringLiteral("set"), QStringLiteral("investigation-level"), QStringLiteral("3")}, root).status, 0);
    const TRun report = Register({QStringLiteral("report")}, root);
    ASSERT_EQ(report.status, 0) << report.err.toStdString();
    ASSERT_TRUE(report.out.contains(QStringLiteral("\tinvestigate\n")) &&
                report.out.contains(QStringLiteral("\tok\n")));

    const auto sqlite3 = [&](const QString& sql) {
        QProcess process;
        process.start(QStringLiteral("sqlite3"),
                      {QStringLiteral("-readonly"), QStringLiteral("-separator"), QStringLiteral("\t"),
                       root + QStringLiteral("/DATA/register.sqlite"), sql});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    EXPECT_EQ(sqlite3(QStringLiteral(
                  "SELECT user_id, year, measurements, printf('%.3f', alpha_usv), printf('%.3f', beta_usv),"
                  " printf('%.3f', total_usv), alpha_bdl, beta_bdl, printf('%.3f', five_year_usv), status"
                  " FROM worker_years_report ORDER BY user_id, year")),
              report.out.section(QLatin1Char('\n'), 1));
    EXPECT_EQ(sqlite3(QStringLiteral("PRAGMA user_version")), QStringLiteral("%1\n").arg(RegisterSchemaVersion));
    EXPECT_EQ(sqlite3(QStringLiteral("PRAGMA foreign_key_list(measurements)")).section(QLatin1Char('\t'), 2, 4),
              QStringLiteral("files\tfile_id\tid"));

    const QTimeZone zone("Europe/Berlin");
    QSet<int> offsets;
    for (const QString& line : sqlite3(QStringLiteral("SELECT start_time, start_utc_offset, end_time, end_utc_offset"
                                                      " FROM measurements"))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        for (int k : {0, 2}) {
            const QDateTime local = QDateTime::fromString(fields[k], QStringLiteral("yyyy-MM-dd HH:mm"));
            ASSERT_TRUE(local.isValid()) << line.toStdString();
            EXPECT_EQ(fields[k + 1].toInt(), zone.offsetFromUtc(QDateTime(local.date(), local.time(), zone)))
                << line.toStdString();
            offsets << fields[k + 1].toInt();
        }
    }
    EXPECT_EQ(offsets, (QSet<int>{3600, 7200}));
}
