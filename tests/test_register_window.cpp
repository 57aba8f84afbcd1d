// The dose register's window on the offscreen platform, on a register scanned from a
// tree of data files: its scan, its export, a worker's year plotted, opening a
// measurement in talvik, and the keyboard.
#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "register/DoseRegister.h"
#include "registerwindow/CumulativeDosePlot.h"
#include "registerwindow/RegisterWindow.h"
#include "support/RegisterChecks.h"
#include "support/RegisterWindowFixtures.h"
#include "support/Spreadsheets.h"

namespace {

struct TRun {
    int status = -1;
    QString out;
};

TRun RegisterProgram(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TALVIK_REGISTER"));
    process.setProcessEnvironment(env);
    process.start(BinaryDir() + QStringLiteral("/talvik-register"), arguments);
    TRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

TEST_F(RegisterWindowTest, ScansAndShowsTheLatestYearAndExportsWhatIsShownAsTheCommandLineDoes) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    EXPECT_FALSE(window->ScanProgressBar->isVisible());
    EXPECT_EQ(ReadScanLine(window->StatusLabel->text()).Skipped, 4) << window->StatusLabel->text().toStdString();
    // This year is not in the register: the latest there is.
    EXPECT_EQ(window->YearComboBox->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(window->WorkersShown.rowCount(), 4);
    EXPECT_EQ(window->SkippedShown.rowCount(), tree.DamagedFiles);
    EXPECT_EQ(window->Tabs->tabText(window->Tabs->indexOf(window->SkippedPage)), QStringLiteral("&Skipped files (4)"));
    EXPECT_TRUE(window->WorkersSummaryLabel->text().contains(QStringLiteral("1 over a limit")))
        << window->WorkersSummaryLabel->text().toStdString();

    // The export is the command line's report of the same rows, byte for byte.
    EXPECT_EQ(Exported(QStringLiteral("2024.csv")),
              RegisterProgram({QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2024"),
                               QStringLiteral("--format"), QStringLiteral("csv")},
                              root)
                  .out);
    // By default a workbook for spreadsheets, with the same cells.
    dialogs.saveAnswers.push_back(root + QStringLiteral("/2024.xlsx"));
    window->Export();
    EXPECT_EQ(dialogs.shown.back().title,
              QStringLiteral("Workbooks for spreadsheets (*.xlsx)|*.xlsx|CSV files for scripts (*.csv)|*.csv"));
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral(".xlsx"));
    const TWorkbookCheck check =
        CompareWorkbookWithCsv(root + QStringLiteral("/2024.xlsx"), root + QStringLiteral("/2024.csv"));
    EXPECT_TRUE(check.problems.isEmpty()) << check.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(check.rows, 1 + 4);
    EXPECT_TRUE(window->StatusLabel->text().endsWith(QStringLiteral("2024.xlsx")))
        << window->StatusLabel->text().toStdString();
    window->YearComboBox->setCurrentIndex(window->YearComboBox->findText(QStringLiteral("All years")));
    emit window->YearComboBox->activated(window->YearComboBox->currentIndex());
    EXPECT_EQ(Exported(QStringLiteral("all.csv")),
              RegisterProgram({QStringLiteral("report"), QStringLiteral("--format"), QStringLiteral("csv")}, root).out);
    // Filtered and sorted as shown.
    window->UserFilterEdit->setText(QStringLiteral("4"));
    window->WorkersTable->sortByColumn(TWorkersModel::TotalColumn, Qt::DescendingOrder);
    const QStringList lines = Exported(QStringLiteral("40.csv")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 6);
    double previous = 1e300;
    for (const QString& line : lines.mid(1)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("40,"))) << line.toStdString();
        const double total = line.section(QLatin1Char(','), 5, 5).toDouble();
        EXPECT_LE(total, previous);
        previous = total;
    }

    // One worker's measurements of a year, as `list` writes them.
    window->OpenWorker(17, 2023);
    EXPECT_EQ(window->Tabs->currentWidget(), window->WorkerPage);
    EXPECT_EQ(window->ShownYear(), 2023);
    EXPECT_EQ(Exported(QStringLiteral("17-2023.csv")),
              RegisterProgram(
                  {QStringLiteral("list"), QStringLiteral("--user"), QStringLiteral("17"), QStringLiteral("--year"),
                   QStringLiteral("2023"), QStringLiteral("--format"), QStringLiteral("csv")},
                  root)
                  .out);

    // A file that cannot be written says why, and nothing is left of it.
    EXPECT_EQ(Exported(QStringLiteral("no such folder/x.csv")), QString());
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("no such folder/x.csv")) &&
                dialogs.Errors()[0].contains(QStringLiteral("No such file or directory")))
        << dialogs.Errors()[0].toStdString();
}

// The status bar's counts add up and agree with the skipped files' tab, after the first
// scan and after a rescan that reads none of them again, in the command line's words.
TEST_F(RegisterWindowTest, TheScanCountsAddUpAgreeWithTheTabAndAreTheCommandLines) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    const auto tab = [&] { return window->Tabs->tabText(window->Tabs->indexOf(window->SkippedPage)); };
    for (const char* scan : {"first", "again"}) {
        SCOPED_TRACE(scan);
        const TScanLine line = ReadScanLine(window->StatusLabel->text());
        EXPECT_EQ(line.Problems, QString()) << window->StatusLabel->text().toStdString();
        EXPECT_EQ(line.Skipped, tree.DamagedFiles);
        EXPECT_EQ(tab(), QStringLiteral("&Skipped files (%1)").arg(line.Skipped));
        EXPECT_EQ(window->SkippedShown.rowCount(), line.Skipped);
        window->Rescan();
        WaitForScan();
    }
    EXPECT_EQ(ReadScanLine(window->StatusLabel->text()).SkippedBefore, tree.DamagedFiles);
    // The command line's scan of the same register, with nothing changed, says the same.
    const TRun run = RegisterProgram({QStringLiteral("scan")}, root);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(window->StatusLabel->text(), run.out.trimmed());
}

TEST_F(RegisterWindowTest, TheWorkersYearIsPlottedAndEnterOnAMeasurementStartsTalvikWithItsFile) {
    // A stand-in for talvik that writes down what it was given.
    const QString record = root + QStringLiteral("/started.txt");
    const QString script = root + QStringLiteral("/talvik");
    ASSERT_TRUE(WriteRecordingTalvik(root, record));
    qputenv(TalvikProgramVariable, script.toLocal8Bit());
    ASSERT_NO_FATAL_FAILURE(StartWindow());

    window->OpenWorker(51, std::nullopt);
    EXPECT_EQ(window->ShownYear(), 2024);
    EXPECT_EQ(window->DosePlot->Data().UserId, 51);
    EXPECT_EQ(window->DosePlot->Data().Measurements.size(), 2u);
    EXPECT_TRUE(window->WorkerSummaryLabel->text().contains(QStringLiteral("over-annual")))
        << window->WorkerSummaryLabel->text().toStdString();

    window->OpenWorker(17, 2024);
    window->MeasurementsTable->setFocus();
    window->MeasurementsTable->setCurrentIndex(window->MeasurementsShown.index(2, 0));
    const QString path = ShownMeasurements(window->MeasurementsShown)[2].Path;
    QTest::keyClick(window->MeasurementsTable, Qt::Key_Return);
    for (QDeadlineTimer deadline(20000); !QFile::exists(record) && !deadline.hasExpired();) QTest::qWait(50);
    EXPECT_EQ(Contents(record), QStringLiteral("1\n") + path + QLatin1Char('\n'));
    EXPECT_TRUE(dialogs.Errors().isEmpty());

    // A rescan keeps the worker, the year and the measurement chosen.
    window->Rescan();
    WaitForScan();
    EXPECT_EQ(window->ShownUser(), 17);
    EXPECT_EQ(window->ShownYear(), 2024);
    EXPECT_EQ(window->MeasurementsTable->currentIndex().row(), 2);

    // A file that has gone is said, and nothing is started.
    QFile::remove(record);
    ASSERT_TRUE(QFile::remove(path));
    QTest::keyClick(window->MeasurementsTable, Qt::Key_Return);
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("is no longer there")))
        << dialogs.Errors()[0].toStdString();
    // talvik that cannot be started: the reason.
    qputenv(TalvikProgramVariable, (root + QStringLiteral("/no-such-program")).toLocal8Bit());
    window->OpenMeasurement(0);
    ASSERT_EQ(dialogs.Errors().size(), 2);
    EXPECT_TRUE(dialogs.Errors()[1].startsWith(QStringLiteral("Cannot start"))) << dialogs.Errors()[1].toStdString();
    qunsetenv(TalvikProgramVariable);
    EXPECT_FALSE(QFile::exists(record));
}

// Keys go where the user's keys go: to the widget that has the focus.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(key), modifiers);
}

// The widgets Tab visits from first, once round.
std::vector<QWidget*> TabChain(QWidget* first) {
    std::vector<QWidget*> chain;
    first->setFocus(Qt::TabFocusReason);
    for (QWidget* at = QApplication::focusWidget(); at && chain.size() < 50;) {
        chain.push_back(at);
        Press(Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == first) break;
    }
    return chain;
}

ptrdiff_t Place(const std::vector<QWidget*>& chain, QWidget* widget) {
    return std::find(chain.begin(), chain.end(), widget) - chain.begin();
}

TEST_F(RegisterWindowTest, TheKeyboardReachesEveryControlByNameAndEscapeCancelsTheScan) {
    // The scan is held after its fifth file until the test lets it go.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
    window = std::make_unique<TRegisterWindow>(setup);
    window->Scanner().ScanThreadObserver = [&](int done, int) {
        if (done != 5) return;
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
    window->Start();
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return held; }));
    }
    // While the scan is held, the window takes its keys: Escape cancels.
    ASSERT_TRUE(window->CancelScanButton->isVisible());
    Press(Qt::Key_Escape);
    // The shortcut presses the button as a click would, which takes a moment to show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->CancelScanButton->isEnabled(); }, 20000));
    EXPECT_TRUE(window->StatusLabel->text().startsWith(QStringLiteral("Cancelling")));
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(finished.wait(ScanWaitMs));
    // Stopped after the files stored with the fifth (on SQLite a transaction holds those read so far).
    const QString cancelled = window->StatusLabel->text();
    ASSERT_TRUE(cancelled.startsWith(QStringLiteral("Scan cancelled: "))) << cancelled.toStdString();
    const int stored = cancelled.section(QLatin1Char(' '), 2, 2).toInt();  // read or skipped
    EXPECT_GE(stored, 5);
    EXPECT_LT(stored, 78);
    TDoseRegister reg;
    QString error;
    ASSERT_TRUE(reg.Open(DefaultRegisterAddress(root), TDoseRegister::TOpenMode::Read, error));
    EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());
    // F5 scans the rest.
    // A scan of the few files left may end while the key is still being handled: the
    // count of finished scans says it, where a wait begun after it would not.
    const qsizetype scans = finished.size();
    Press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() > scans; }, ScanWaitMs));
    const TScanLine rest = ReadScanLine(window->StatusLabel->text());
    EXPECT_EQ(rest.Problems, QString());
    EXPECT_EQ(rest.Unchanged + rest.SkippedBefore, stored) << window->StatusLabel->text().toStdString();

    // Tab in reading order, and every control has a name for a screen reader.
    const std::vector<QWidget*> workers = TabChain(window->UserFilterEdit);
    EXPECT_LT(Place(workers, window->UserFilterEdit), Place(workers, window->YearComboBox));
    EXPECT_LT(Place(workers, window->YearComboBox), Place(workers, window->WorkersTable));
    EXPECT_LT(Place(workers, window->WorkersTable), static_cast<ptrdiff_t>(workers.size()));
    window->Tabs->setCurrentWidget(window->WorkerPage);
    const std::vector<QWidget*> worker = TabChain(window->WorkerComboBox);
    const std::vector<QWidget*> order = {window->WorkerComboBox, window->YearsTable, window->DosePlot,
                                         window->MeasurementsTable};
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(Place(worker, order[i - 1]), Place(worker, order[i])) << i;
    EXPECT_LT(Place(worker, window->MeasurementsTable), static_cast<ptrdiff_t>(worker.size()));
    for (QWidget* control : workers)
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
            << control->metaObject()->className();
    for (QWidget* control : worker)
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
            << control->metaObject()->className();
    EXPECT_TRUE(
        window->DosePlot->accessibleDescription().startsWith(QStringLiteral("Cumulative dose of user %1 in %2: ")
                                                                 .arg(window->ShownUser().value_or(0))
                                                                 .arg(window->ShownYear().value_or(0))))
        << window->DosePlot->accessibleDescription().toStdString();

    // Ctrl+F, digits and Enter: the table of the workers with those IDs, and Enter opens one.
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window->Tabs->currentWidget(), window->WorkersPage);
    EXPECT_EQ(QApplication::focusWidget(), window->UserFilterEdit);
    QTest::keyClicks(window->UserFilterEdit, QStringLiteral("5"));
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->WorkersTable);
    ASSERT_EQ(window->WorkersShown.rowCount(), 1);
    Press(Qt::Key_Return);
    EXPECT_EQ(window->Tabs->currentWidget(), window->WorkerPage);
    EXPECT_EQ(window->ShownUser(), 51);
    // Ctrl+U: US units, remembered.
    Press(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(window->Units(), TDisplayUnits::US);
    EXPECT_TRUE(window->WorkerSummaryLabel->text().contains(QStringLiteral(" mrem in 2024")))
        << window->WorkerSummaryLabel->text().toStdString();
    EXPECT_EQ(LoadWindowSettings(*settings).Units, TDisplayUnits::US);
    // The shortcuts are named in the hints.
    EXPECT_TRUE(window->RescanAction->toolTip().endsWith(QStringLiteral("(F5)")));
    EXPECT_TRUE(window->ExportAction->toolTip().endsWith(QStringLiteral("(Ctrl+E)")));
    EXPECT_TRUE(window->CancelScanButton->toolTip().endsWith(QStringLiteral("(Esc)")));
}

}  // namespace
