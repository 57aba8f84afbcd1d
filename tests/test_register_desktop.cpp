// The dose register's window on a desktop with a window manager (Xvfb and openbox), as
// a user sees it: screenshots of the workers, one worker's year with its plot and the
// skipped files, kept in build/scratch/register-desktop/ for a person to look at; a
// scan of 10,000 data files held by the test at two points while the window is
// grabbed, then cancelled from the screen; the real program, worked with the
// keyboard, starting talvik on a measurement; and the real program closed while its
// scan waits for another writer, which ends with its window.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "register/DoseRegister.h"
#include "register/RegisterReport.h"
#include "support/RegisterChecks.h"
#include "support/RegisterFixtures.h"
#include "support/Seams.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;
const QString Caption = QStringLiteral("^Talvik Dose Register$");

// talvik-test-register-window on the desktop: the window with a hand on its scan and
// a line on standard output for everything that happened.
class TWindowOnScreen {
public:
    explicit TWindowOnScreen(VirtualDesktop& screen) : screen_(screen) {}

    bool Start(const QString& root, const QStringList& options = {}) {
        program_.process.setProcessEnvironment(screen_.Environment());
        program_.process.setProcessChannelMode(QProcess::SeparateChannels);
        program_.process.start(BinaryDir() + QStringLiteral("/tests/talvik-test-register-window"),
                               QStringList{root} + options);
        window_ = screen_.WaitForWindow(Caption);
        return (!window_.isEmpty() || screen_.Fail(QStringLiteral("the register window did not appear"))) &&
               !Await(QStringLiteral("ready")).isEmpty();
    }

    // The first line since the last mark that is the words or begins with them; empty
    // when none came in time. Lines of the window and of the scan's thread come in
    // either order, so a wait for one does not pass over the other.
    QString Await(const QString& words, int timeoutMs = 3 * StepMs) {
        const QDeadlineTimer deadline(timeoutMs);
        for (qsizetype seen = from_;;) {
            for (; seen < lines_.size(); ++seen)
                if (lines_[seen] == words || lines_[seen].startsWith(words + QLatin1Char(' '))) return lines_[seen];
            if (deadline.hasExpired() || program_.process.state() == QProcess::NotRunning) break;
            program_.process.waitForReadyRead(100);
            while (program_.process.canReadLine())
                lines_ << QString::fromLocal8Bit(program_.process.readLine()).trimmed();
        }
        screen_.Fail(QStringLiteral("no \"%1\" from the window; it said on standard error: %2")
                         .arg(words, QString::fromLocal8Bit(program_.process.readAllStandardError())));
        return {};
    }
    // Later waits look at what comes from now on.
    void Mark() { from_ = lines_.size(); }

    bool Send(const QString& command) {
        Mark();
        program_.process.write((command + QLatin1Char('\n')).toLocal8Bit());
        return program_.process.waitForBytesWritten(StepMs);
    }

    // Shows a page, and answers once the window has painted it.
    bool Show(const QString& command) {
        return Send(command) && !Await(QStringLiteral("done ") + command.section(QLatin1Char(' '), 0, 0)).isEmpty();
    }

    QRect Where(const QString& control) {
        if (!Send(QStringLiteral("where ") + control)) return {};
        const QStringList at = Await(QStringLiteral("at ") + control).split(QLatin1Char(' '));
        if (at.size() != 6) return {};
        return QRect(at[2].toInt(), at[3].toInt(), at[4].toInt(), at[5].toInt());
    }

    const QString& Window() const { return window_; }

private:
    VirtualDesktop& screen_;
    ChildProcess program_;
    QString window_;
    QStringList lines_;
    qsizetype from_ = 0;
};

// The fixture tree, scanned by the program into DATA/register.sqlite.
void ScannedTree(const QString& root) {
    BuildFixtureTree(root);
    QProcess scan;
    scan.setWorkingDirectory(root);
    scan.start(BinaryDir() + QStringLiteral("/talvik-register"), {QStringLiteral("scan")});
    ASSERT_TRUE(scan.waitForFinished(120000) && scan.exitCode() == 0) << scan.readAllStandardError().toStdString();
}

// The real talvik-register in root, its settings in root/config; its window's id.
QString StartProgram(VirtualDesktop& screen, ChildProcess& program, const QString& root,
                     const std::vector<std::pair<QString, QString>>& environment = {}) {
    QProcessEnvironment env = screen.Environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.remove(QStringLiteral("TALVIK_REGISTER"));
    for (const auto& [name, value] : environment) env.insert(name, value);
    program.process.setProcessEnvironment(env);
    program.process.setWorkingDirectory(root);
    program.process.start(BinaryDir() + QStringLiteral("/talvik-register"));
    return screen.WaitForWindow(Caption);
}

int CountColour(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

// The share of a progress bar's width its chunk fills, read along a line near its top
// (clear of the text): the chunk's colour is that of its first tenth.
double FilledShare(const QImage& image, const QRect& bar) {
    const int y = bar.top() + 4;
    const QColor chunk = image.pixelColor(bar.left() + bar.width() / 10, y);
    int filled = 0;
    for (int x = bar.left() + 2; x < bar.right() - 1; ++x) filled += image.pixelColor(x, y) == chunk;
    return double(filled) / (bar.width() - 3);
}

TEST(RegisterDesktop, WorkersOneWorkersYearAndTheSkippedFilesOnScreen) {
    const QString root = ScratchDir(QStringLiteral("register-desktop"));
    const TFixtureTree tree = BuildFixtureTree(root);
    AddWorkerOverTheAnnualLimit(root);
    VirtualDesktop screen;
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    TWindowOnScreen window(screen);
    ASSERT_TRUE(window.Start(root)) << screen.error.toStdString();
    ASSERT_FALSE(window.Await(QStringLiteral("finished 0")).isEmpty()) << screen.error.toStdString();

    ASSERT_TRUE(window.Show(QStringLiteral("workers"))) << screen.error.toStdString();
    const QImage workers = screen.Grab(window.Window());
    ASSERT_FALSE(workers.isNull()) << screen.error.toStdString();
    workers.save(root + QStringLiteral("/workers.png"));
    // The worker over the annual limit stands out in red, with its picture.
    const QRect table = window.Where(QStringLiteral("workers"));
    EXPECT_GT(CountColour(workers, table, QColor(255, 0, 0)), 100);

    ASSERT_TRUE(window.Show(QStringLiteral("worker 51 2024"))) << screen.error.toStdString();
    const QImage worker = screen.Grab(window.Window());
    ASSERT_FALSE(worker.isNull()) << screen.error.toStdString();
    worker.save(root + QStringLiteral("/worker-51-2024.png"));
    const QRect plot = window.Where(QStringLiteral("plot"));
    ASSERT_TRUE(plot.isValid());
    // The annual limit and the investigation level are drawn across the plot.
    EXPECT_GT(CountColour(worker, plot, QColor(255, 0, 0)), plot.width() / 2);
    EXPECT_GT(CountColour(worker, plot, QColor(128, 128, 0)), plot.width() / 4);

    ASSERT_TRUE(window.Show(QStringLiteral("skipped"))) << screen.error.toStdString();
    const QImage skipped = screen.Grab(window.Window());
    ASSERT_FALSE(skipped.isNull()) << screen.error.toStdString();
    skipped.save(root + QStringLiteral("/skipped.png"));
    EXPECT_NE(skipped, workers);
    EXPECT_EQ(tree.DamagedFiles, 4);

    // The settings, closed with Escape.
    ASSERT_TRUE(window.Show(QStringLiteral("settings"))) << screen.error.toStdString();
    const QString dialog = screen.WaitForWindow(QStringLiteral("^Register Settings$"), StepMs, {window.Window()});
    ASSERT_FALSE(dialog.isEmpty()) << screen.error.toStdString();
    EXPECT_TRUE(screen.SaveScreenshot(root + QStringLiteral("/settings.png"), dialog)) << screen.error.toStdString();
    ASSERT_TRUE(screen.Dismiss(dialog, {QStringLiteral("Escape")})) << screen.error.toStdString();
    EXPECT_FALSE(window.Await(QStringLiteral("closed settings")).isEmpty()) << screen.error.toStdString();
}

TEST(RegisterDesktop, TenThousandFilesTheBarAdvancesTheWindowRepaintsAndCancelLeavesAConsistentRegister) {
    const QString root = ScratchDir(QStringLiteral("register-desktop"));
    constexpr int Files = 10000;
    WriteManyFixtures(root, Files);
    VirtualDesktop screen;
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    TWindowOnScreen window(screen);
    ASSERT_TRUE(window.Start(root, {QStringLiteral("--gate"), QStringLiteral("2500")})) << screen.error.toStdString();

    // Held after a quarter of the files: the window shows it.
    ASSERT_FALSE(window.Await(QStringLiteral("waiting 2500 10000")).isEmpty()) << screen.error.toStdString();
    ASSERT_FALSE(window.Await(QStringLiteral("shown 2500")).isEmpty()) << screen.error.toStdString();
    const QRect bar = window.Where(QStringLiteral("progress"));
    const QRect status = window.Where(QStringLiteral("status"));
    const QRect cancel = window.Where(QStringLiteral("cancel"));
    ASSERT_TRUE(bar.isValid() && status.isValid() && cancel.isValid()) << screen.error.toStdString();
    const QImage first = screen.Grab(window.Window());
    ASSERT_FALSE(first.isNull()) << screen.error.toStdString();
    first.save(root + QStringLiteral("/scan-2500.png"));

    // Let go to three quarters: the bar has advanced, and the status line says so.
    ASSERT_TRUE(window.Send(QStringLiteral("allow 7500")));
    ASSERT_FALSE(window.Await(QStringLiteral("waiting 7500 10000")).isEmpty()) << screen.error.toStdString();
    ASSERT_FALSE(window.Await(QStringLiteral("shown 7500")).isEmpty()) << screen.error.toStdString();
    const QImage second = screen.Grab(window.Window());
    ASSERT_FALSE(second.isNull()) << screen.error.toStdString();
    second.save(root + QStringLiteral("/scan-7500.png"));
    EXPECT_NEAR(FilledShare(first, bar), 0.25, 0.05);
    EXPECT_NEAR(FilledShare(second, bar), 0.75, 0.05);
    EXPECT_NE(first.copy(status), second.copy(status)) << "the status line was not repainted";

    // Cancel, pressed on the screen, then the scan may go on: it stops after the files
    // it is storing.
    window.Mark();
    ASSERT_TRUE(screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"),
                            window.Window(), QString::number(cancel.center().x()), QString::number(cancel.center().y()),
                            QStringLiteral("click"), QStringLiteral("1")}))
        << screen.error.toStdString();
    ASSERT_FALSE(window.Await(QStringLiteral("cancel")).isEmpty()) << screen.error.toStdString();
    ASSERT_TRUE(window.Send(QStringLiteral("allow 20000")));
    const QStringList finished = window.Await(QStringLiteral("finished")).split(QLatin1Char(' '));
    ASSERT_EQ(finished.size(), 5) << screen.error.toStdString();
    EXPECT_EQ(finished[1], QStringLiteral("1")) << "not cancelled";
    EXPECT_EQ(finished[4], QStringLiteral("1")) << "the scan failed";
    const int read = finished[2].toInt();
    EXPECT_GE(read, 7500);
    EXPECT_LT(read, Files);
    const QImage after = screen.Grab(window.Window());
    after.save(root + QStringLiteral("/scan-cancelled.png"));

    // The register holds whole files only: every registered file has its measurement,
    // the sums are those of the measurements, and the window shows the report.
    TDoseRegister reg;
    QString error;
    ASSERT_TRUE(reg.Open(DefaultRegisterAddress(root), TDoseRegister::TOpenMode::Read, error)) << error.toStdString();
    const QSqlDatabase db = QSqlDatabase::database(reg.ConnectionName());
    EXPECT_EQ(RegisterInconsistencies(db), QString());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM files")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), read);
    std::vector<TWorkerYear> report;
    ASSERT_TRUE(ReadReport(reg, std::nullopt, std::nullopt, report, error));
    EXPECT_EQ(finished[3].toInt(), static_cast<int>(report.size()));
    int measurements = 0;
    for (const TWorkerYear& row : report) {
        std::vector<TWorkerMeasurement> list;
        ASSERT_TRUE(reg.Measurements(row.UserId, row.Year, list, error));
        double alpha = 0, beta = 0;
        for (const TWorkerMeasurement& m : list) {
            alpha += m.AlphaUSv;
            beta += m.BetaUSv;
        }
        EXPECT_EQ(row.Measurements, static_cast<int>(list.size()));
        EXPECT_NEAR(row.AlphaUSv, alpha, 1e-6 * (1 + alpha));
        EXPECT_NEAR(row.BetaUSv, beta, 1e-6 * (1 + beta));
        measurements += row.Measurements;
    }
    EXPECT_EQ(measurements, read);

    // The data files are half a gigabyte; the screenshots stay.
    QDir(root + QStringLiteral("/DATA")).removeRecursively();
}

TEST(RegisterDesktop, TheProgramWorkedWithTheKeyboardStartsTalvikOnAMeasurement) {
    const QString root = ScratchDir(QStringLiteral("register-desktop"));
    ASSERT_NO_FATAL_FAILURE(ScannedTree(root));
    QProcess list;
    list.setWorkingDirectory(root);
    list.start(BinaryDir() + QStringLiteral("/talvik-register"),
               {QStringLiteral("list"), QStringLiteral("--user"), QStringLiteral("17"), QStringLiteral("--year"),
                QStringLiteral("2024")});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QString expected = QString::fromUtf8(list.readAllStandardOutput())
                                 .section(QLatin1Char('\n'), 1, 1)
                                 .section(QLatin1Char('\t'), -2, -2);  // the file, before the note
    ASSERT_TRUE(expected.endsWith(QStringLiteral(".tvk"))) << expected.toStdString();

    // A stand-in for talvik that writes down what it was given.
    const QString record = root + QStringLiteral("/started.txt");
    const QString script = root + QStringLiteral("/talvik");
    ASSERT_TRUE(WriteRecordingTalvik(root, record));

    VirtualDesktop screen;
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    ChildProcess program;
    const QString window = StartProgram(
        screen, program, root,
        {{QStringLiteral("TALVIK_PROGRAM"), script}, {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}});
    ASSERT_FALSE(window.isEmpty()) << "the window did not appear: " << screen.error.toStdString();

    // The worker's page (Alt+O), its measurements (Alt+M), Enter on the first.
    ASSERT_TRUE(screen.PressKeys(window, {QStringLiteral("alt+o"), QStringLiteral("alt+m"), QStringLiteral("Return")}))
        << screen.error.toStdString();
    for (QDeadlineTimer deadline(StepMs); !QFile::exists(record) && !deadline.hasExpired();) PauseMs(100);
    QFile started(record);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "talvik was not started";
    EXPECT_EQ(QString::fromUtf8(started.readAll()), QStringLiteral("1\n") + expected + QLatin1Char('\n'));
    EXPECT_TRUE(screen.SaveScreenshot(root + QStringLiteral("/program-worker.png"), window))
        << screen.error.toStdString();
}

// The register held by another writer: the window's scan waits for it. Closed, the
// window takes the scan with it and the process ends, without waiting out the lock.
TEST(RegisterDesktop, TheProgramEndsWithItsWindowWhileItsScanWaits) {
    const QString root = ScratchDir(QStringLiteral("register-desktop"));
    ASSERT_NO_FATAL_FAILURE(ScannedTree(root));
    TFixtureMeasurement m;  // one file for the window's scan to store
    m.Serial = 4711;
    SaveFixture(root, m);
    TRegisterWriter writer(root + QStringLiteral("/DATA/register.sqlite"));
    ASSERT_TRUE(writer.Holding());

    VirtualDesktop screen;
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    ChildProcess program;
    // Under the sanitizers: whatever the process ends with, not what libdbus (Qt's
    // session bus on X) keeps for the life of any window program that ends normally.
    std::vector<std::pair<QString, QString>> environment;
    if (const QString sanitizers = qEnvironmentVariable("ASAN_OPTIONS"); !sanitizers.isEmpty())
        environment.emplace_back(QStringLiteral("ASAN_OPTIONS"), sanitizers + QStringLiteral(":detect_leaks=0"));
    const QString window = StartProgram(screen, program, root, environment);
    ASSERT_FALSE(window.isEmpty()) << "the window did not appear: " << screen.error.toStdString();
    PauseMs(1000);  // the scan reaches the lock (it waits up to a minute there)
    EXPECT_TRUE(screen.SaveScreenshot(root + QStringLiteral("/waiting-scan.png"), window))
        << screen.error.toStdString();
    ASSERT_TRUE(screen.Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) && PauseMs(300) &&
                screen.Xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")}))
        << screen.error.toStdString();
    EXPECT_TRUE(program.process.waitForFinished(StepMs)) << "the process outlived its window";
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
}

}  // namespace
