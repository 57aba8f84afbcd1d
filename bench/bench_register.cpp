// The dose register on SQLite: the first scan of 10,000 data files of 300 intervals
// (read, hashed and evaluated on every core, stored in batches of transactions), the
// rescan with nothing changed, and the report, the view worker_years_report for one
// year and one worker's list over a register of 1,000,000 measurements. The files are
// written just before, so they are read from the page cache: the figure is the scan's
// own work, not the disk's. Where a PostgreSQL server is given (PGHOST, PGPORT, as
// tests/with-postgresql.sh sets them), the same first scan into it over loopback, in
// the same run, beside SQLite's.
//
//   bench_register [--files N] [--repetitions N]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "BenchMeasurement.h"
#include "register/DoseRegister.h"
#include "register/RegisterReport.h"
#include "register/RegisterScan.h"
#include "tests/support/RegisterFixtures.h"

namespace {

// Goals each figure is compared against in its ROW line. A missed goal only prints MISSED: main
// still returns 0, and it returns 1 only when opening, scanning or filling a register fails.
constexpr double ScanGoalFilesPerSecond = 2000;
constexpr double RescanGoalMs = 500;
constexpr double ReportGoalMs = 200;
constexpr double ListGoalMs = 10;
constexpr double ViewGoalMs = 10;
// Together with Workers this gives 1,000,000 / 1,000 = 1,000 measurements per worker, the count
// the one-worker list is checked against.
constexpr int RegisteredMeasurements = 1000000;
constexpr int Workers = 1000;  // 10 years of 100 measurements each

// Returns the argument that follows the first occurrence of name, or fallback when name is absent
// or is the last argument; for example "--files 200" gives "200". A value that is not a number
// becomes 0 through toInt, which main then raises to 1.
QString Option(const QStringList& arguments, const QString& name, const QString& fallback) {
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
}

// Sums user and system time of the whole process in milliseconds, so the time of every scanning
// thread counts. For example, 1 s user and 0.5 s system give 1500 ms. A cpu/real ratio above 1
// shows that several cores were busy.
double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct TTimed {
    // realMs starts at 1e300 so the first successful repetition always replaces it.
    double realMs = 1e300, cpuMs = 0;
};

// The fastest of the repetitions counts.
template <typename Work>
TTimed Time(int repetitions, Work work) {
    TTimed best;
    for (int k = 0; k < repetitions; ++k) {
        const double cpu = CpuMs();
        QElapsedTimer clock;
        clock.start();
        // A failed repetition discards every timing and returns the default TTimed, whose 1e300 ms
        // fails any goal; callers also check their own results, such as summary.Read.
        if (!work()) return {};
        const double real = clock.nsecsElapsed() / 1e6;
        // CPU time is kept only for the fastest repetition, measured across the same span as the
        // real time.
        if (real < best.realMs) best = {real, CpuMs() - cpu};
    }
    return best;
}

// Writes one tab-separated line per figure: ROW, figure, measured value, reference, goal, and "ok"
// or "MISSED". It is flushed at once so that a reader on a pipe sees each row as soon as it is
// made.
void Row(const QString& figure, const QString& measured, const QString& reference, const QString& goal, bool met) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(measured), qPrintable(reference),
                qPrintable(goal), met ? "ok" : "MISSED");
    std::fflush(stdout);
}

// Parses file as a register address and opens it for writing. On either failure it prints the
// error and returns false.
bool Open(TDoseRegister& reg, const QString& file) {
    TRegisterAddress address;
    QString error;
    if (!ParseRegisterAddress(file, address, error) || !reg.Open(address, TDoseRegister::TOpenMode::Write, error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(error));
        return false;
    }
    return true;
}

// Spreads the files over 100 users with serials 1000 to 1099 and ten years, and starts them 3 days
// later for every 1,000 files. For example, i = 1234 gives serial 1034, user 34, year 2015 + 12 %
// 10 = 2017 and start 4 Jan 2017 08:00. The seed i + 1 makes the content of each file differ.
void MakeFiles(const QString& root, int count) {
    for (int i = 0; i < count; ++i) {
        TFixtureMeasurement m;
        m.Serial = static_cast<uint16_t>(1000 + i % 100);
        m.UserId = static_cast<uint16_t>(i % 100);
        m.Start = QDateTime(QDate(2015 + (i / 100) % 10, 1, 1).addDays(3 * (i / 1000)), QTime(8, 0));
        m.Intervals = 300;
        m.Seed = static_cast<uint64_t>(i) + 1;
        SaveFixture(root, m);
    }
}

bool Scan(TDoseRegister& reg, const QString& data, TScanSummary& summary) {
    QString error;
    // Scans only the folder data with default options, leaving the counts in summary.
    if (ScanFolders(reg, {data}, TScanOptions{}, summary, error)) return true;
    std::fprintf(stderr, "scan failed: %s\n", qPrintable(error));
    return false;
}

// A million measurements of 1,000 workers over ten years, written straight into the
// tables as a scan would have left them.
bool FillRegister(TDoseRegister& reg) {
    // Uses the register's own connection, so the rows go into the same database that the report,
    // the view and Measurements read.
    QSqlQuery q(QSqlDatabase::database(reg.ConnectionName()));
    // The recursive CTE yields i from 0 to 999,999. Worker is i % 1000, and year is 2015 + (i /
    // 1000) / 100, so each worker has 100 rows in each of ten years. For example, i = 123456 is
    // worker 456 in 2016, starting 69 days after 1 January. Every seventh row has alpha -1 with
    // alpha_bdl set, and the measurements insert clamps that to 0. worker_years ends with 10,000
    // rows, and ANALYZE gives the query planner statistics for the timed queries.
    const QStringList statements = {
        QStringLiteral("BEGIN"),
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {count} - 1)"
            " INSERT INTO files (id, pc, path, size, modified_ms, hash, serial_number, model, firmware, user_id,"
            " start_time, end_time, year, intervals, alpha_usv, beta_usv, alpha_dl_usv, beta_dl_usv, alpha_bdl,"
            " beta_bdl, alpha_e50, beta_e50, breathing_rate, alpha_aux, beta_detection_rate)"
            " SELECT i + 1, 'bench', printf('/bench/DATA/USER_ID_%d/%d.tvk', i % {workers}, i), 66096, i, '',"
            " 1000 + i % {workers}, 3, 12, i % {workers}, strftime('%Y-%m-%d 08:00', printf('%04d-01-01', 2015 + (i / "
            "{workers}) / 100),"
            " printf('+%d days', 3 * ((i / {workers}) % 100))), '', 2015 + (i / {workers}) / 100, 300,"
            " CASE WHEN i % 7 = 0 THEN -1 ELSE (abs(random()) % 200000) / 1000.0 END, (abs(random()) % 5000) / 1000.0,"
            " 1.0, 0.1, i % 7 = 0, 0, 4.7e-5, 1.5e-7, 8100, 0, 50 FROM n")
            .replace(QStringLiteral("{count}"), QString::number(RegisteredMeasurements))
            .replace(QStringLiteral("{workers}"), QString::number(Workers)),
        QStringLiteral(
            "INSERT INTO measurements SELECT id, serial_number, start_time, user_id, year, intervals,"
            " max(alpha_usv, 0), max(beta_usv, 0), alpha_bdl, beta_bdl, end_time, model, firmware, pc, path, 1,"
            " 3600, 3600 FROM files"),
        QStringLiteral("INSERT INTO worker_years SELECT user_id, year, COUNT(*), SUM(alpha_usv), SUM(beta_usv),"
                       " SUM(alpha_bdl), SUM(beta_bdl) FROM measurements GROUP BY user_id, year"),
        QStringLiteral("COMMIT"),
        QStringLiteral("ANALYZE"),
    };
    // Runs the statements in order. The first failure stops the loop, so the statements after it,
    // COMMIT included, are not run.
    for (const QString& sql : statements)
        if (!q.exec(sql)) {
            std::fprintf(stderr, "filling the register failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    return true;
}

// The first scan into a new database on the server of PGHOST and PGPORT, once; 0
// when there is no server.
double PostgresFilesPerSecond(const QString& data, int files) {
    // Both variables must be non-empty. Otherwise it returns 0, and main prints no PostgreSQL row
    // unless PGHOST alone is set.
    if (qEnvironmentVariableIsEmpty("PGHOST") || qEnvironmentVariableIsEmpty("PGPORT")) return 0;
    {
        // The inner scope destroys the admin handle and its query before removeDatabase is called.
        // Dropping and recreating bench_register makes the scan start on an empty database.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        QSqlQuery q(admin);
        if (!admin.open() || !q.exec(QStringLiteral("DROP DATABASE IF EXISTS bench_register")) ||
            !q.exec(QStringLiteral("CREATE DATABASE bench_register"))) {
            std::fprintf(stderr, "no database on the server: %s %s\n", qPrintable(admin.lastError().text()),
                         qPrintable(q.lastError().text()));
            return 0;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    TScanSummary summary;
    // Runs a single repetition, since each scan needs the database to be freshly created.
    const TTimed scan = Time(1, [&] {
        TDoseRegister reg;
        return Open(reg, QStringLiteral("postgresql://%1:%2/bench_register")
                             .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"))) &&
               Scan(reg, data, summary) && summary.Read == files;
    });
    // A failed or incomplete scan gives 0, which fails the goal of half of SQLite's rate.
    if (summary.Read != files) return 0;
    std::printf("first scan on PostgreSQL: %d files in %.0f ms, cpu %.0f ms\n", files, scan.realMs, scan.cpuMs);
    // For example, 10,000 files in 4,000 ms give 2,500 files/s.
    return files / (scan.realMs / 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    // --files is at least 1, and --repetitions is clamped to 1 through 20, with 3 as the default.
    const int files = std::max(1, Option(arguments, QStringLiteral("--files"), QStringLiteral("10000")).toInt());
    const int repetitions =
        std::clamp(Option(arguments, QStringLiteral("--repetitions"), QStringLiteral("3")).toInt(), 1, 20);
    // --million FILE: only make the register of a million measurements (for the web
    // view's benchmark, scripts/bench-web.sh).
    if (const QString only = Option(arguments, QStringLiteral("--million"), QString()); !only.isEmpty()) {
        // Removes any earlier file first, so the fill starts from an empty register. The exit
        // status is 0 only when both opening and filling succeed.
        QFile::remove(only);
        TDoseRegister reg;
        return Open(reg, only) && FillRegister(reg) ? 0 : 1;
    }
    const QString root = BenchScratchDir();
    const QString data = root + QStringLiteral("/DATA");

    std::printf("Writing %d data files of 300 intervals ...\n", files);
    std::fflush(stdout);
    MakeFiles(root, files);

    // First scan: a new register each time.
    TScanSummary summary;
    const QString scanned = root + QStringLiteral("/scan.sqlite");
    const TTimed first = Time(repetitions, [&] {
        // Removes the database and its -wal and -shm files before each repetition, so every timed
        // scan builds a new register instead of finding the files unchanged.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(scanned + suffix);
        TDoseRegister reg;
        return Open(reg, scanned) && Scan(reg, data, summary) && summary.Read == files;
    });
    // summary is shared across repetitions, so this checks the last one that ran.
    if (summary.Read != files) {
        std::fprintf(stderr, "the first scan read %d of %d files\n", summary.Read, files);
        return 1;
    }
    // For example, 10,000 files in 4,000 ms give 2,500 files/s, which meets the 2,000 goal.
    const double perSecond = files / (first.realMs / 1e3);
    std::printf("first scan: %d files in %.0f ms (%.0f files/s), cpu %.0f ms on %d cores\n", files, first.realMs,
                perSecond, first.cpuMs, QThread::idealThreadCount());
    // The cpu/real figure shows parallelism: 12,000 ms of CPU over 4,000 ms of real time prints
    // 3.00.
    Row(QStringLiteral("register: first scan"),
        QStringLiteral("%1 files/s (%2 files, %3 ms; cpu/real %4)")
            .arg(perSecond, 0, 'f', 0)
            .arg(files)
            .arg(first.realMs, 0, 'f', 0)
            .arg(first.cpuMs / first.realMs, 0, 'f', 2),
        QStringLiteral("%1 cores, 300 intervals a file").arg(QThread::idealThreadCount()),
        QStringLiteral(">= %1 files/s").arg(ScanGoalFilesPerSecond), perSecond >= ScanGoalFilesPerSecond);

    // The row appears when the scan succeeded or PGHOST is set, so a server that is named but
    // cannot be reached shows 0 files/s and MISSED.
    if (const double postgres = PostgresFilesPerSecond(data, files);
        postgres > 0 || !qEnvironmentVariableIsEmpty("PGHOST"))
        Row(QStringLiteral("register: first scan, PostgreSQL"),
            QStringLiteral("%1 files/s over loopback").arg(postgres, 0, 'f', 0),
            QStringLiteral("SQLite in this run: %1 files/s").arg(perSecond, 0, 'f', 0),
            QStringLiteral(">= half of SQLite's"), postgres >= perSecond / 2);

    TDoseRegister reg;
    // Reopens the register left by the last first-scan repetition, where every file is already
    // registered, so the rescan must count all of them as unchanged.
    if (!Open(reg, scanned)) return 1;
    const TTimed rescan = Time(repetitions, [&] { return Scan(reg, data, summary) && summary.Unchanged == files; });
    std::printf("rescan: %.1f ms, cpu %.1f ms\n", rescan.realMs, rescan.cpuMs);
    Row(QStringLiteral("register: rescan, nothing changed"),
        QStringLiteral("%1 ms, cpu %2 ms").arg(rescan.realMs, 0, 'f', 1).arg(rescan.cpuMs, 0, 'f', 1),
        QStringLiteral("%1 files").arg(files), QStringLiteral("< %1 ms").arg(RescanGoalMs),
        rescan.realMs < RescanGoalMs);

    std::printf("Filling a register with %d measurements ...\n", RegisteredMeasurements);
    std::fflush(stdout);
    TDoseRegister big;
    const QString bigFile = root + QStringLiteral("/million.sqlite");
    if (!Open(big, bigFile) || !FillRegister(big)) return 1;
    std::vector<TWorkerYear> rows;
    QString error;
    // Each short query gets at least 5 repetitions. The row also requires exactly Workers × 10 =
    // 10,000 rows.
    const TTimed report = Time(std::max(repetitions, 5), [&] { return ReadReport(big, {}, {}, rows, error); });
    std::printf("report: %zu rows in %.1f ms %s\n", rows.size(), report.realMs, qPrintable(error));
    Row(QStringLiteral("register: report, all"),
        QStringLiteral("%1 ms, cpu %2 ms (%3 rows)")
            .arg(report.realMs, 0, 'f', 1)
            .arg(report.cpuMs, 0, 'f', 1)
            .arg(rows.size()),
        QStringLiteral("%1 measurements").arg(RegisteredMeasurements), QStringLiteral("< %1 ms").arg(ReportGoalMs),
        rows.size() == static_cast<size_t>(Workers) * 10 && report.realMs < ReportGoalMs);

    // A reporting tool's (or the web view's) workers table for a year, through the view.
    int viewRows = 0;
    QSqlQuery view(QSqlDatabase::database(big.ConnectionName()));
    // A forward-only cursor is enough because the rows are only counted. The query is executed
    // again in each repetition.
    view.setForwardOnly(true);
    const TTimed workers = Time(std::max(repetitions, 5), [&] {
        if (!view.exec(QStringLiteral("SELECT * FROM worker_years_report WHERE year = 2020 ORDER BY user_id")))
            return false;
        // Year 2020 has 100 measurements for each worker, so the view must give one row per
        // worker, 1,000 in all.
        for (viewRows = 0; view.next();) ++viewRows;
        return true;
    });
    std::printf("view, one year: %d rows in %.2f ms %s\n", viewRows, workers.realMs,
                qPrintable(view.lastError().text()));
    Row(QStringLiteral("register: workers of a year (view)"),
        QStringLiteral("%1 ms, cpu %2 ms (%3 rows)")
            .arg(workers.realMs, 0, 'f', 2)
            .arg(workers.cpuMs, 0, 'f', 2)
            .arg(viewRows),
        QStringLiteral("%1 measurements").arg(RegisteredMeasurements), QStringLiteral("< %1 ms").arg(ViewGoalMs),
        viewRows == Workers && workers.realMs < ViewGoalMs);

    std::vector<TWorkerMeasurement> list;
    const TTimed all = Time(std::max(repetitions, 5), [&] { return big.Measurements(500, {}, list, error); });
    // allRows is saved before the one-year call refills list. Only the all-years count is checked,
    // against 1,000 per worker.
    const size_t allRows = list.size();
    const TTimed year = Time(std::max(repetitions, 5), [&] { return big.Measurements(500, 2020, list, error); });
    std::printf("list: %zu measurements in %.2f ms; one year, %zu, in %.2f ms\n", allRows, all.realMs, list.size(),
                year.realMs);
    Row(QStringLiteral("register: one worker's list"),
        QStringLiteral("%1 ms all years (%2), %3 ms one year (%4)")
            .arg(all.realMs, 0, 'f', 2)
            .arg(allRows)
            .arg(year.realMs, 0, 'f', 2)
            .arg(list.size()),
        QStringLiteral("%1 measurements").arg(RegisteredMeasurements), QStringLiteral("< %1 ms").arg(ListGoalMs),
        allRows == RegisteredMeasurements / Workers && all.realMs < ListGoalMs && year.realMs < ListGoalMs);
    // Returns 0 whether or not the goals were met; the ROW lines carry the verdicts.
    return 0;
}
