// The register against a hostile site: unreadable and vanishing files and folders, names
// in any bytes, devices posing as data files, a reset clock, deep and symlinked
// folders. For each tree the scan's exit status, what it says on standard error and the
// report, against the Load button's doses of the files that must count: no worker may
// leave the report without a word.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>

#include <QDir>
#include <QFile>

#include "evaluation/TalvikCalculations.h"
#include "ops/DataFiles.h"
#include "ops/Presentation.h"
#include "platform/FileNames.h"
#include "support/RegisterFixtures.h"
#include "support/RegisterPrograms.h"
#include "support/Seams.h"

namespace {

// A data root whose names are bytes, and the files of it that must count.
struct TTree {
    QByteArray Root, Data;
    std::set<QByteArray> Counting;

    // Writes the fixture's record through a raw open() on the byte path, so the name's bytes reach
    // the file system as they are; returns the full path and, when the file counts, adds that path
    // to Counting. A failed open or short write fails an expectation but the test goes on.
    QByteArray Write(const QByteArray& path, const TFixtureMeasurement& m, bool counts = true) {
        const QByteArray full = Data + '/' + path;
        // mkpath takes text, so the parent folder, everything before the last '/', is decoded from
        // its bytes first.
        QDir().mkpath(DecodeFileName(full.left(full.lastIndexOf('/'))));
        const std::unique_ptr<TInstrumentData> record = FixtureRecord(m);
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << full.toStdString();
        EXPECT_EQ(::write(fd, record.get(), InstrumentDataSize), static_cast<ssize_t>(InstrumentDataSize));
        ::close(fd);
        if (counts) Counting.insert(full);
        return full;
    }
    // Drops every counting path that begins with the prefix; the match is on bytes, so a prefix
    // without a trailing '/' also drops sibling names that extend it.
    void Forget(const QByteArray& prefix) {
        std::erase_if(Counting, [&](const QByteArray& path) { return path.startsWith(prefix); });
    }
};

// Every measurement starts at 08:00 on its day unless a case moves the start afterwards.
TFixtureMeasurement Measurement(uint16_t serial, uint16_t user, QDate day, int intervals, uint64_t seed) {
    return FixtureOf(serial, user, QDateTime(day, QTime(8, 0)), intervals, seed);
}

// Three workers: a READ during sampling beside its STOP, two years.
void BaseTree(TTree& tree) {
    // Five files in all: three for worker 17 (both 2024), one for 18 in 2023, one for 40 in 2024;
    // four of them count.
    TFixtureMeasurement stop = Measurement(1017, 17, QDate(2024, 3, 4), 24, 1);
    tree.Write("USER_ID_17/stop.tvk", stop);
    // Changed after the STOP was written: the READ keeps its serial, worker and start but stops at
    // 12 of the 24 intervals, so only the STOP counts.
    stop.Intervals = 12;
    tree.Write("USER_ID_17/read.tvk", stop, false);  // a copy: its STOP counts
    tree.Write("USER_ID_17/later.tvk", Measurement(1017, 17, QDate(2024, 9, 1), 36, 2));
    tree.Write("USER_ID_18/a.tvk", Measurement(1018, 18, QDate(2023, 5, 6), 30, 3));
    tree.Write("USER_ID_40/b.tvk", Measurement(1040, 40, QDate(2024, 1, 9), 48, 4));
}

// One worker-year of the expected report: how many files counted and their summed doses.
struct TYear {
    int measurements = 0;
    double alpha = 0, beta = 0;
};

// The Load button's doses of each file that counts, summed per worker and year.
std::map<std::pair<int, int>, TYear> LoadButtonSums(const std::set<QByteArray>& files) {
    // Keyed by (worker id, start year); std::map keeps the keys ordered, which ExpectReport relies
    // on when it walks the report lines in that order.
    std::map<std::pair<int, int>, TYear> sums;
    // The two large structures are allocated once on the heap and reused for every file.
    auto data = std::make_unique<TInstrumentData>();
    auto results = std::make_unique<TMeasurementData>();
    for (const QByteArray& file : files) {
        // A file that fails to load fails an expectation, but the loop still evaluates and adds
        // it.
        EXPECT_EQ(LoadDataFile(DecodeFileName(file), *data), 0) << file.toStdString();
        Evaluate(*data, UnitsSI, *results, CoefficientsAsShown(*data, UnitsSI));
        TYear& year = sums[{data->UserId, data->StartTime.Year}];
        ++year.measurements;
        // A file's dose is that of its last interval; this assumes at least one interval, which
        // every fixture here has.
        const TIntervalResults& last = results->Intervals[results->IntervalCount - 1];
        // Negative doses are counted as zero, so a sum never drops below zero.
        year.alpha += std::max(0.0, double{last.AlphaDose});
        year.beta += std::max(0.0, double{last.BetaDose});
    }
    return sums;
}

// The report's first line is a header and is dropped; each other line holds tab-separated worker,
// year, count, alpha and beta, compared with the expected sums to within 0.0006.
void ExpectReport(const QString& report, const std::map<std::pair<int, int>, TYear>& expected) {
    QStringList lines = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    lines.removeFirst();
    // A worker-year missing from the report, or one too many, fails here before any line is
    // compared.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(expected.size())) << report.toStdString();
    auto it = expected.begin();
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        const auto& [key, year] = *it++;
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(std::make_pair(f[0].toInt(), f[1].toInt()), key);
        EXPECT_EQ(f[2].toInt(), year.measurements);
        EXPECT_NEAR(f[3].toDouble(), year.alpha, 0.0006);
        EXPECT_NEAR(f[4].toDouble(), year.beta, 0.0006);
    }
}

struct THostileCase {
    const char* name;
    std::function<void(TTree&)> before;  // the tree of the first scan, beside the base
    std::function<void(TTree&)> change;  // between the first scan and the second (none: one scan)
    int status;                          // of the last scan
    QStringList said;                    // on its standard error, each in one line
    bool keeps = false;                  // the second report is the first
};

// Latin-1, no UTF-8 at all, line breaks and a tab, what a spreadsheet or a command line
// would take for something else, and the longest name the system takes.
std::vector<QByteArray> HostileNames() {
    // Eight names; the last is 251 'x' bytes plus ".tvk", 255 bytes in all.
    return {"M\xe9lanie.tvk", "non\xffutf8.tvk",   "line\nbreak.tvk",     "carriage\rreturn.tvk",
            "tab\there.tvk",  "-leading dash.tvk", "=leading equals.tvk", QByteArray(251, 'x') + ".tvk"};
}

// Built once on first call; the suite instantiation reads its size, and each test takes one case
// by index.
const std::vector<THostileCase>& Cases() {
    static const std::vector<THostileCase> cases = {
        {"a registered file made unreadable and touched, a new one unreadable",
         nullptr,
         [](TTree& t) {
             // chmod 0 makes the file unreadable, and utimes with nullptr sets its times to now,
             // so the second scan sees it as changed.
             const QByteArray file = t.Data + "/USER_ID_17/stop.tvk";
             ::chmod(file.constData(), 0);
             ::utimes(file.constData(), nullptr);
             const QByteArray fresh = t.Write("USER_ID_40/new.tvk", Measurement(2040, 40, QDate(2024, 6, 1), 6, 5));
             // The new file never counts; with keeps set the report is compared with the first
             // scan's sums anyway.
             t.Counting.erase(fresh);
             ::chmod(fresh.constData(), 0);
         },
         75,
         {QStringLiteral("kept @DATA@/USER_ID_17/stop.tvk: Permission denied; what it registered stays"),
          QStringLiteral("skipped @DATA@/USER_ID_40/new.tvk: Permission denied")},
         true},
        {"a folder that cannot be read",
         nullptr,
         [](TTree& t) { ::chmod((t.Data + "/USER_ID_17").constData(), 0); },
         75,
         {QStringLiteral("not read @DATA@/USER_ID_17: Permission denied; the 3 files registered below it are kept")},
         true},
        {"the data folder not there",
         nullptr,
         [](TTree& t) { ::rename(t.Data.constData(), (t.Root + "/moved").constData()); },
         75,
         {QStringLiteral("not read @DATA@: the folder is not there; the 5 files registered below it are kept")},
         true},
        {"the data folder empty, as a disk not mounted leaves it",
         nullptr,
         [](TTree& t) {
             // The three worker folders move out beside DATA, leaving it empty; all five
             // registered files then look missing.
             for (const char* user : {"/USER_ID_17", "/USER_ID_18", "/USER_ID_40"})
                 ::rename((t.Data + user).constData(), (t.Root + user).constData());
         },
         75,
         {QStringLiteral("not forgotten: 5 registered files are no longer there, more than a tenth of the 5 this PC "
                         "registered; they stay until a scan with --forget-missing")},
         true},
        {"names in any bytes",
         [](TTree& t) {
             // Serials run from 3001 to 3008, each used as its own seed.
             uint16_t serial = 3000;
             for (const QByteArray& name : HostileNames()) {
                 ++serial;
                 t.Write("USER_ID_50/" + name, Measurement(serial, 50, QDate(2024, 2, 2), 10, serial));
             }
             // A name the decoder marks as not representable: it is not counted, and the scan is
             // expected to name it with U+FFFD in place of its bytes.
             t.Write("USER_ID_50/private\xee\xbe\xa9use.tvk", Measurement(3100, 50, QDate(2024, 2, 3), 10, 9), false);
             // A name holding a line break followed by text shaped like a scan message; the
             // expected line shows the break escaped as \n, and the check after the loop makes
             // sure no line of standard error begins with the forged words.
             const int fd =
                 ::open((t.Data + "/USER_ID_50/cut\nskipped FORGED.tvk").constData(), O_WRONLY | O_CREAT, 0644);
             EXPECT_EQ(::ftruncate(fd, 30000), 0);
             ::close(fd);
         },
         nullptr,
         0,
         {QStringLiteral("skipped @DATA@/USER_ID_50/cut\\nskipped FORGED.tvk: Unable to open file! Wrong file format! "
                         "The file has 30000 bytes; a data file has 66096."),
          QString::fromUtf8("skipped @DATA@/USER_ID_50/private\xef\xbf\xbduse.tvk: the name cannot be represented")}},
        {"devices, a FIFO and a sparse file posing as data files",
         [](TTree& t) {
             // Symlinks to character devices; the scan is expected to refuse them as not regular
             // files rather than read them.
             EXPECT_EQ(::symlink("/dev/zero", (t.Data + "/USER_ID_17/zero.tvk").constData()), 0);
             EXPECT_EQ(::symlink("/dev/urandom", (t.Data + "/USER_ID_17/random.tvk").constData()), 0);
             ::mkfifo((t.Data + "/USER_ID_17/fifo.tvk").constData(), 0644);
             const int fd = ::open((t.Data + "/USER_ID_17/huge.tvk").constData(), O_WRONLY | O_CREAT, 0644);
             // A sparse file of 4 << 30 = 4294967296 bytes, the size the expected message quotes.
             EXPECT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
             ::close(fd);
         },
         nullptr,
         0,
         {QStringLiteral("skipped @DATA@/USER_ID_17/zero.tvk: Is a device, not a regular file"),
          QStringLiteral("skipped @DATA@/USER_ID_17/random.tvk: Is a device, not a regular file"),
          QStringLiteral("skipped @DATA@/USER_ID_17/fifo.tvk: Is a named pipe (FIFO), not a regular file"),
          QStringLiteral("skipped @DATA@/USER_ID_17/huge.tvk: Unable to open file! Wrong file format! "
                         "The file has 4294967296 bytes; a data file has 66096.")}},
        {"an instrument whose clock was reset",
         [](TTree& t) {
             // Serial 777 from 2026-01-01 00:00 for three workers; and twice for one
             // worker, the second time no copy of the first; and a READ of one of them.
             for (uint16_t user : {301, 302, 303}) {
                 // Workers 301, 302 and 303 get 21, 22 and 23 intervals and their own ids as
                 // seeds, all starting at 00:00, so the same serial and start carry different
                 // data.
                 TFixtureMeasurement m = Measurement(777, user, QDate(2026, 1, 1), 20 + user % 10, user);
                 m.Start.setTime(QTime(0, 0));
                 t.Write(QStringLiteral("USER_ID_%1/reset.tvk").arg(user).toUtf8(), m);
                 // The READ of 301's measurement does not count, and the expected warning lists
                 // only the three STOPs.
                 if (user == 301) {
                     m.Intervals = 5;
                     t.Write("USER_ID_301/read.tvk", m, false);
                 }
             }
             // Same serial, day and 08:00 start for one worker, different seeds: both count, and
             // the warning names user 304 twice.
             t.Write("USER_ID_304/first.tvk", Measurement(778, 304, QDate(2026, 2, 1), 12, 41));
             t.Write("USER_ID_304/second.tvk", Measurement(778, 304, QDate(2026, 2, 1), 12, 42));
         },
         nullptr,
         0,
         {QStringLiteral("warning: serial number 777, start 2026-01-01 00:00: same instrument and start, different "
                         "data (3 measurements, users 301, 302, 303)"),
          QStringLiteral("warning: serial number 778, start 2026-02-01 08:00: same instrument and start, different "
                         "data (2 measurements, users 304, 304)")}},
        {"a file 1,500 folders deep, a symlinked folder and a loop",
         [](TTree& t) {
             // 1,500 nested "d" folders under USER_ID_60.
             QByteArray deep = "USER_ID_60";
             for (int k = 0; k < 1500; ++k) deep += "/d";
             t.Write(deep + "/deep.tvk", Measurement(4000, 60, QDate(2024, 4, 4), 8, 60));
             // Reached through DATA/linked only, once; the loop leads back to DATA.
             t.Write("../elsewhere/USER_ID_61/x.tvk", Measurement(4001, 61, QDate(2024, 4, 5), 8, 61));
             // From DATA, "../elsewhere" resolves beside DATA, so worker 61's file, which counts,
             // is reached only through this link.
             EXPECT_EQ(::symlink("../elsewhere", (t.Data + "/linked").constData()), 0);
             // From USER_ID_17, ".." leads back to DATA; the case expects no message and each file
             // counted once.
             EXPECT_EQ(::symlink("..", (t.Data + "/USER_ID_17/loop").constData()), 0);
         },
         nullptr,
         0,
         {}},
    };
    return cases;
}

// The parameter is an index into Cases().
class RegisterHostileTree : public SeamTest, public testing::WithParamInterface<size_t> {};

TEST_P(RegisterHostileTree, EveryFileCountsOrIsNamed) {
    const THostileCase& c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    TTree tree;
    tree.Root = EncodeFileName(ScratchDir(QStringLiteral("register-hostile")));
    tree.Data = tree.Root + "/DATA";
    BaseTree(tree);
    if (c.before) c.before(tree);
    const QString root = DecodeFileName(tree.Root);
    const QString config = root + QStringLiteral("/config");
    QDir().mkpath(config);
    // When RunsAsNobody() holds, the whole tree is handed to user nobody before any scan.
    if (RunsAsNobody())
        ASSERT_EQ(
            RunProgram(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), root}, root).status,
            0);
    // The register lies in the root, not in DATA, and both commands name it explicitly.
    const QStringList scan{QStringLiteral("--register"), root + QStringLiteral("/register.sqlite"),
                           QStringLiteral("scan")};
    const QStringList report{QStringLiteral("--register"), root + QStringLiteral("/register.sqlite"),
                             QStringLiteral("report")};
    const auto run = [&](const QStringList& arguments) { return RunRegister(arguments, root, config, {}, true); };

    // Taken before any scan or change, for cases whose second report must equal the first.
    const std::map<std::pair<int, int>, TYear> first = LoadButtonSums(tree.Counting);
    TProgramRun scanned = run(scan);
    // With a change, the first scan must succeed before the tree is altered; only the second
    // scan's status and messages are checked.
    if (c.change) {
        EXPECT_EQ(scanned.status, 0) << scanned.err.toStdString();
        c.change(tree);
        scanned = run(scan);
    }
    EXPECT_EQ(scanned.status, c.status) << scanned.err.toStdString();
    const QStringList lines = scanned.err.split(QLatin1Char('\n'));
    for (QString said : c.said) {
        // Expected lines name the data folder as @DATA@; each must begin some line of standard
        // error once the folder's one-line text is put in.
        said.replace(QStringLiteral("@DATA@"), OneLine(DecodeFileName(tree.Data)));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(said); }))
            << said.toStdString() << "\nin\n"
            << scanned.err.toStdString();
    }
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const QString& line) { return line.startsWith(QLatin1String("skipped FORGED")); }));
    const TProgramRun reported = run(report);
    ASSERT_EQ(reported.status, 0) << reported.err.toStdString();
    // keeps compares with the sums from before the change; otherwise with the files that count
    // now.
    ExpectReport(reported.out, c.keeps ? first : LoadButtonSums(tree.Counting));
    // What was made unreadable can be cleared away again.
    RunProgram(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwX"), root}, root);
}

// One test instance per case, from 0 to the number of cases minus one.
INSTANTIATE_TEST_SUITE_P(Cases, RegisterHostileTree, testing::Range(size_t{0}, Cases().size()));

// The Load button reaches every one of those names too: talvik --summary as a user runs it.
TEST(HostileNames, TheProgramOpensAFileWhateverBytesItsNameHolds) {
    TTree tree;
    tree.Root = EncodeFileName(ScratchDir(QStringLiteral("register-hostile")));
    tree.Data = tree.Root + "/DATA";
    // Each hostile name goes straight under DATA, with the same serial 1234 for all.
    QStringList files;
    for (const QByteArray& name : HostileNames())
        files << DecodeFileName(tree.Write(name, Measurement(1234, 17, QDate(2024, 2, 2), 10, 1)));
    // talvik gets the decoded names as arguments; each must appear in its output in one-line form,
    // and "S/N: 1234" must appear once per name, eight times.
    const TProgramRun run = RunTalvik(QStringList{QStringLiteral("--summary")} + files, DecodeFileName(tree.Root));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    for (const QByteArray& name : HostileNames())
        EXPECT_TRUE(run.out.contains(QStringLiteral("File: ") + OneLine(DecodeFileName(name)) + QLatin1Char('\n')))
            << OneLine(DecodeFileName(name)).toStdString();
    EXPECT_EQ(run.out.count(QStringLiteral("S/N: 1234")), static_cast<qsizetype>(HostileNames().size()));
}

// Every name's bytes come back from its text.
TEST(HostileNames, TextFormOfANameEncodesBackToItsBytes) {
    // Besides: a bad continuation, a surrogate, beyond U+10FFFF, cut short; and UTF-8.
    std::vector<QByteArray> names = HostileNames();
    // Invalid sequences and valid UTF-8 alike must decode as representable and encode back to the
    // same bytes.
    names.insert(names.end(),
                 {"\xc3\x28", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "caf\xc3\xa9", "\xf0\x9f\x98\x80"});
    for (const QByteArray& name : names) {
        bool representable = false;
        const QString text = DecodeFileName(name, &representable);
        EXPECT_TRUE(representable) << name.toHex().toStdString();
        EXPECT_EQ(EncodeFileName(text), name) << name.toHex().toStdString();
    }
    bool representable = true;
    DecodeFileName("\xee\xbe\xa9", &representable);  // U+EFA9 itself
    EXPECT_FALSE(representable);
    // OneLine escapes a byte that is not UTF-8 as \xe9, a line break as \n and a backslash as two
    // backslashes.
    EXPECT_EQ(OneLine(DecodeFileName("a\xe9\n\\")), QStringLiteral("a\\xe9\\n\\\\"));
}

}  // namespace
