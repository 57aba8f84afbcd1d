// The dose register's window on the offscreen platform: its models against a register
// scanned from a tree of data files (several workers and years, one over the annual
// limit, one above the investigation level, READ and duplicate copies, damaged files),
// the cumulative dose plot's geometry on numbers and its painting, and the window
// itself: its scan, export, settings and opening a measurement in talvik.
#include <arpa/inet.h>
#include <ctime>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <tuple>

#include "platform/NumberForms.h"
#include "register/DoseRegister.h"
#include "register/RegisterReport.h"
#include "register/RegisterScan.h"
#include "registerwindow/CumulativeDosePlot.h"
#include "registerwindow/RegisterModels.h"
#include "registerwindow/RegisterSettingsDialog.h"
#include "registerwindow/RegisterWindow.h"
#include "support/RegisterChecks.h"
#include "support/RegisterFixtures.h"
#include "support/Seams.h"
#include "support/Spreadsheets.h"
#include "windows/PlotOutput.h"
#include "windows/TalvikGraphics.h"

namespace {

constexpr int ScanWaitMs = 120000;

TFixtureTree BuildTree(const QString& root) {
    TFixtureTree tree = BuildFixtureTree(root);
    AddWorkerOverTheAnnualLimit(root);
    return tree;
}

const TWorkerYear& RowOf(const std::vector<TWorkerYear>& rows, int user, int year) {
    static const TWorkerYear none{};
    for (const TWorkerYear& row : rows)
        if (row.UserId == user && row.Year == year) return row;
    ADD_FAILURE() << "no row for user " << user << " in " << year;
    return none;
}

// A register scanned from the tree, for the models.
class RegisterModelsTest : public SeamTest {
protected:
    void SetUp() override {
        root = ScratchDir(QStringLiteral("register-models"));
        tree = BuildTree(root);
        QString error;
        ASSERT_TRUE(reg.Open(DefaultRegisterAddress(root), TDoseRegister::TOpenMode::Write, error))
            << error.toStdString();
        TScanSummary summary;
        ASSERT_TRUE(ScanFolders(reg, {root + QStringLiteral("/DATA"), tree.Outside}, {}, summary, error));
        ASSERT_TRUE(ReadReport(reg, std::nullopt, std::nullopt, report, error));
    }

    QVariant Cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
    }

    QString root;
    TFixtureTree tree;
    TDoseRegister reg;
    std::vector<TWorkerYear> report;
};

TEST_F(RegisterModelsTest, WorkersAreTheReportsRowsWithTheirStatusInColourAndPicture) {
    TWorkersModel model;
    model.SetRows(report, DefaultInvestigationLevelMSv);
    TWorkersFilter shown;
    shown.setSourceModel(&model);

    // One year: the workers of that year, in the register's order, the register's numbers.
    shown.SetYear(2024);
    std::vector<int> users;
    for (const TWorkerYear& row : shown.ShownRows()) users.push_back(row.UserId);
    EXPECT_EQ(users, (std::vector<int>{17, 18, 40, 51}));
    const TWorkerYear& heavy = RowOf(report, 51, 2024);
    EXPECT_EQ(heavy.Status, TDoseStatus::OverAnnual);
    EXPECT_EQ(Cell(shown, 3, TWorkersModel::TotalColumn, SortRole).toDouble(), heavy.TotalUSv);
    EXPECT_EQ(Cell(shown, 3, TWorkersModel::FiveYearColumn, SortRole).toDouble(), heavy.FiveYearUSv);
    EXPECT_EQ(Cell(shown, 3, TWorkersModel::TotalColumn).toString(), FormatFixed(heavy.TotalUSv / 1000, 15, 3));
    EXPECT_EQ(Cell(shown, 3, TWorkersModel::MeasurementsColumn).toString(), QStringLiteral("2"));
    EXPECT_EQ(shown.headerData(TWorkersModel::TotalColumn, Qt::Horizontal).toString(), QStringLiteral("Total [mSv]"));

    // Each status by its text, colour and picture.
    struct TCase {
        int user, year;
        TDoseStatus status;
        QString text;
        QColor colour;
    };
    const TCase cases[] = {
        {51, 2024, TDoseStatus::OverAnnual, QStringLiteral("over-annual"), QColor(255, 0, 0)},
        {18, 2019, TDoseStatus::Investigate, QStringLiteral("investigate"), QColor(128, 128, 0)},
        {17, 2020, TDoseStatus::Ok, QStringLiteral("ok"), QColor(0, 0, 0)},
    };
    shown.SetYear(std::nullopt);
    std::vector<QImage> pictures;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int row = 0;
        while (row < shown.rowCount() && !(shown.RowAt(row)->UserId == c.user && shown.RowAt(row)->Year == c.year))
            ++row;
        ASSERT_LT(row, shown.rowCount());
        EXPECT_EQ(shown.RowAt(row)->Status, c.status);
        EXPECT_EQ(Cell(shown, row, TWorkersModel::StatusColumn).toString(), c.text);
        EXPECT_EQ(Cell(shown, row, TWorkersModel::UserColumn, Qt::ForegroundRole).value<QColor>(), c.colour);
        EXPECT_FALSE(Cell(shown, row, TWorkersModel::StatusColumn, Qt::ToolTipRole).toString().isEmpty());
        const QIcon icon = Cell(shown, row, TWorkersModel::StatusColumn, Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull());
        pictures.push_back(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
    }
    // Told apart by their shapes, not by colour alone: the opaque pixels differ.
    const auto shape = [](const QImage& picture) {
        QImage mask = picture.createAlphaMask();
        return mask;
    };
    EXPECT_NE(shape(pictures[0]), shape(pictures[1]));
    EXPECT_NE(shape(pictures[0]), shape(pictures[2]));
    EXPECT_NE(shape(pictures[1]), shape(pictures[2]));

    // Sorted by the numbers: the largest total, the worst status first.
    shown.SetYear(2024);
    shown.sort(TWorkersModel::TotalColumn, Qt::DescendingOrder);
    EXPECT_EQ(shown.RowAt(0)->UserId, 51);
    for (int r = 1; r < shown.rowCount(); ++r) EXPECT_GE(shown.RowAt(r - 1)->TotalUSv, shown.RowAt(r)->TotalUSv);
    shown.SetYear(std::nullopt);
    shown.sort(TWorkersModel::StatusColumn, Qt::DescendingOrder);
    EXPECT_EQ(shown.RowAt(0)->Status, TDoseStatus::OverAnnual);
    EXPECT_EQ(shown.RowAt(1)->Status, TDoseStatus::Investigate);

    // The user filter takes the digits an ID begins with.
    shown.sort(-1);
    shown.SetUserPrefix(QStringLiteral("1"));
    std::set<int> filtered;
    for (const TWorkerYear& row : shown.ShownRows()) filtered.insert(row.UserId);
    EXPECT_EQ(filtered, (std::set<int>{17, 18}));
    EXPECT_EQ(shown.rowCount(), 6 + 5);  // 18 has no measurement in 2021

    // US units: mrem, one decimal.
    model.SetUnits(TDisplayUnits::US);
    EXPECT_EQ(shown.headerData(TWorkersModel::FiveYearColumn, Qt::Horizontal).toString(),
              QStringLiteral("Five years [mrem]"));
    EXPECT_EQ(Cell(shown, 0, TWorkersModel::TotalColumn).toString(), FormatFixed(shown.RowAt(0)->TotalUSv / 10, 15, 1));
}

TEST_F(RegisterModelsTest, MeasurementsOfAYearCountEachCopyOnceAndSkippedFilesHaveTheirReason) {
    std::vector<TWorkerMeasurement> rows;
    QString error;
    ASSERT_TRUE(reg.Measurements(17, 2024, rows, error));
    TMeasurementsModel model;
    model.SetRows(rows);
    QSortFilterProxyModel shown;
    shown.setSourceModel(&model);
    shown.setSortRole(SortRole);
    // Three measurements and one saved twice under two names; the first also as a READ copy.
    ASSERT_EQ(shown.rowCount(), 4);
    EXPECT_EQ(shown.data(shown.index(0, TMeasurementsModel::StartColumn)).toString(),
              QStringLiteral("06.02.2024 07:00"));
    EXPECT_EQ(shown.data(shown.index(0, TMeasurementsModel::IntervalsColumn)).toString(), QStringLiteral("48"));
    for (int r = 0; r < 4; ++r) {
        const TWorkerMeasurement& m = rows[static_cast<size_t>(r)];
        EXPECT_EQ(shown.data(shown.index(r, TMeasurementsModel::TotalColumn), SortRole).toDouble(),
                  m.AlphaUSv + m.BetaUSv);
        EXPECT_EQ(shown.data(shown.index(r, TMeasurementsModel::FileColumn)).toString(), m.Path);
    }
    shown.sort(TMeasurementsModel::TotalColumn, Qt::DescendingOrder);
    const std::vector<TWorkerMeasurement> sorted = ShownMeasurements(shown);
    for (size_t r = 1; r < sorted.size(); ++r)
        EXPECT_GE(MeasurementTotalUSv(sorted[r - 1]), MeasurementTotalUSv(sorted[r]));

    // Below the detection limit: marked, and shown in grey.
    ASSERT_TRUE(reg.Measurements(40, 2023, rows, error));
    model.SetRows(rows);
    int noBeta = 0;
    while (noBeta < model.rowCount() && rows[static_cast<size_t>(noBeta)].SerialNumber != 2002) ++noBeta;
    ASSERT_LT(noBeta, model.rowCount());
    EXPECT_EQ(model.data(model.index(noBeta, TMeasurementsModel::BelowLimitColumn)).toString(), QStringLiteral("beta"));
    EXPECT_EQ(model.data(model.index(noBeta, TMeasurementsModel::BetaColumn), Qt::ForegroundRole).value<QColor>(),
              QColor(128, 128, 128));

    std::vector<TSkippedFile> skipped;
    ASSERT_TRUE(reg.SkippedFiles(skipped, error));
    TSkippedFilesModel skippedModel;
    skippedModel.SetRows(skipped);
    ASSERT_EQ(skippedModel.rowCount(), tree.DamagedFiles);
    for (int r = 0; r < skippedModel.rowCount(); ++r)
        EXPECT_FALSE(skippedModel.data(skippedModel.index(r, TSkippedFilesModel::ReasonColumn)).toString().isEmpty());
}

// ---------------------------------------------------------------------------
// The plot's geometry, on numbers.

TWorkerMeasurement Measured(const QString& start, double alpha, double beta, int year = 2024) {
    TWorkerMeasurement m;
    m.Start = start;
    m.Year = year;
    m.AlphaUSv = alpha;
    m.BetaUSv = beta;
    return m;
}

TEST(CumulativeDoseGeometry, YearFractionsStepsAndScale) {
    const std::pair<QString, double> fractions[] = {
        {QStringLiteral("2024-01-01 00:00"), 0.0},
        {QStringLiteral("2024-07-02 00:00"), 0.5},  // 182 of 366 days
        {QStringLiteral("2023-07-02 12:00"), 0.5},  // 182.5 of 365
        {QStringLiteral("2024-12-31 12:00"), 365.5 / 366},
        {QStringLiteral("2023-12-31 22:00"), 0.0},  // before the year: at its start
        {QStringLiteral("2025-01-01 00:00"), 1.0},
        {QStringLiteral("no date"), 0.0},
    };
    for (const auto& [time, fraction] : fractions) {
        const int year = time.startsWith(QLatin1String("2023-07")) ? 2023 : 2024;
        EXPECT_NEAR(YearFraction(time, year), fraction, 1e-12) << time.toStdString();
    }
    // A start in the hour a German PC's clock skips in spring is still that start: the
    // instrument's clock knows no zone.
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        EXPECT_NEAR(YearFraction(QStringLiteral("2024-03-31 02:30"), 2024), (90 + 2.5 / 24) / 366, 1e-12);
        EXPECT_EQ(DisplayedTime(QStringLiteral("2024-03-31 02:30")).right(5), QStringLiteral("02:30"));
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        tzset();
    }

    // In the order of the starts, summed; measurements of other years left out.
    const std::vector<TDoseStep> steps = CumulativeSteps(
        {Measured(QStringLiteral("2024-09-01 08:00"), 100, 5), Measured(QStringLiteral("2024-03-01 08:00"), 2000, 0),
         Measured(QStringLiteral("2023-05-01 08:00"), 7, 0, 2023), Measured(QStringLiteral("2024-11-01 08:00"), 0, 0)},
        2024);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].TotalUSv, 2000);
    EXPECT_EQ(steps[1].TotalUSv, 2105);
    EXPECT_EQ(steps[2].TotalUSv, 2105);
    EXPECT_LT(steps[0].YearFraction, steps[1].YearFraction);

    // The annual limit is always on the plot, with room above it; the year's dose or a
    // level above it lifts the scale.
    EXPECT_DOUBLE_EQ(DoseFullScale(2105, 6000, TDisplayUnits::SI), 55);
    EXPECT_DOUBLE_EQ(DoseFullScale(70000, 6000, TDisplayUnits::SI), 77);
    EXPECT_DOUBLE_EQ(DoseFullScale(0, 80000, TDisplayUnits::SI), 88);
    EXPECT_DOUBLE_EQ(DoseFullScale(2105, 6000, TDisplayUnits::US), 5500);

    const TDosePlotLayout layout = DosePlotLayout(
        460, 300, 55, 16, 13, [](const QString& text) { return 7 * static_cast<int>(text.size()); },
        QStringLiteral("[mSv]"));
    EXPECT_EQ(layout.Left, 7 * 5 + 10);  // "[mSv]" is wider than "55"
    EXPECT_EQ(layout.PlotWidth, 460 - layout.Left - 10);
    EXPECT_EQ(DoseY(0, layout), Baseline(layout));
    EXPECT_EQ(DoseY(55, layout), layout.Top);
    EXPECT_EQ(YearX(0, layout), layout.Left);
    EXPECT_EQ(YearX(1, layout), layout.Left + layout.PlotWidth);

    // Grid every 5 mSv up to 50; 55 would lie on the upper edge.
    std::vector<double> values;
    for (const TDoseGridLine& line : DoseGridLines(layout)) values.push_back(line.Value);
    EXPECT_EQ(values, (std::vector<double>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50}));
    TDosePlotLayout flat = layout;
    flat.Scale = 0.01;  // a step under a pixel: no grid, and no endless loop
    EXPECT_TRUE(DoseGridLines(flat).empty());

    const std::vector<TMonthTick> months = MonthTicks(2024, layout);
    ASSERT_EQ(months.size(), 13u);
    EXPECT_EQ(months.front().X, layout.Left);
    EXPECT_EQ(months.back().X, layout.Left + layout.PlotWidth);
    EXPECT_EQ(months[1].Name, QStringLiteral("Feb"));
    EXPECT_TRUE(months.back().Name.isEmpty());
    EXPECT_EQ(months[6].X, YearX(182.0 / 366, layout));  // 1 July 2024: 182 days of 366 gone

    EXPECT_EQ(CurveEnd(2024, QDate(2026, 12, 14)), 1.0);
    EXPECT_NEAR(CurveEnd(2026, QDate(2026, 7, 1)), 182.0 / 365, 1e-12);
}

// The painting puts the limits and the curve where the geometry says.
TEST(CumulativeDosePainting, LimitsCurveAndTheSavedPicture) {
    TDosePlotData data;
    data.UserId = 51;
    data.Year = 2024;
    data.Measurements = {Measured(QStringLiteral("2024-03-01 08:00"), 20000, 500),
                         Measured(QStringLiteral("2024-06-01 08:00"), 35000, 500)};
    data.InvestigationLevelUSv = 6000;
    const QSize size(460, 300);
    const QImage image = RenderPlotImage(
        [&](QPainter& painter, int width, int height) { PaintCumulativeDose(painter, width, height, data); }, size);

    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter measure(&probe);
    measure.setFont(TitleFont());
    const int titleHeight = measure.fontMetrics().height();
    measure.setFont(PlotFont());
    const QFontMetrics metrics = measure.fontMetrics();
    const TDosePlotLayout layout = DosePlotLayout(
        size.width(), size.height(), DoseFullScale(56000, 6000, TDisplayUnits::SI), titleHeight, metrics.height(),
        [&](const QString& text) { return metrics.horizontalAdvance(text); }, QStringLiteral("[mSv]"));
    const auto count = [&](int y, int from, int to, QColor colour) {
        int n = 0;
        for (int x = from; x < to; ++x) n += image.pixelColor(x, y) == colour;
        return n;
    };
    const int left = layout.Left + 1, right = layout.Left + layout.PlotWidth;
    const int annual = DoseY(50, layout), investigation = DoseY(6, layout);
    // The annual limit: a red line across (but for its label and the curve crossing it).
    EXPECT_GT(count(annual, left, right, QColor(255, 0, 0)), layout.PlotWidth / 2);
    // The investigation level: olive, dashed.
    const int olive = count(investigation, left, right, QColor(128, 128, 0));
    EXPECT_GT(olive, layout.PlotWidth / 4);
    EXPECT_LT(olive, layout.PlotWidth - 5);
    // The curve ends at the year's total at the end of the year, in black.
    EXPECT_EQ(image.pixelColor(right - 2, DoseY(56, layout)), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(right - 2, DoseY(56, layout) - 3), QColor(255, 255, 255));
    // It steps up at the first measurement's start and not before.
    EXPECT_EQ(image.pixelColor(YearX(0.1, layout), DoseY(20.5, layout)), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(YearX(0.3, layout), DoseY(20.5, layout)), QColor(0, 0, 0));

    // The widget paints the same, and its menu saves that picture.
    TCumulativeDoseBox box;
    box.resize(size);
    box.SetData(data);
    EXPECT_EQ(box.grab().toImage().convertToFormat(QImage::Format_RGB32), image);
    const QString path = ScratchDir(QStringLiteral("dose-plot")) + QStringLiteral("/year.png");
    EXPECT_EQ(WritePlotFile([&](QPainter& p, int w, int h) { box.PaintPlot(p, w, h); }, box.size(), path), QString());
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), image);
    EXPECT_TRUE(CumulativeDoseDescription(data).contains(QStringLiteral("56.000 mSv after 2 measurements")))
        << CumulativeDoseDescription(data).toStdString();
}

TEST(RegisterChoice, CommandLineThenEnvironmentThenSettingThenTheDataRoot) {
    TRegisterChoice choice;
    QString error;
    const QString root = QStringLiteral("/site/pc1");
    struct TCase {
        QString commandLine, environment, setting;
        TRegisterSource source;
        QString text;
    };
    const TCase cases[] = {
        {QStringLiteral("/a.sqlite"), QStringLiteral("/b.sqlite"), QStringLiteral("/c.sqlite"),
         TRegisterSource::CommandLine, QStringLiteral("/a.sqlite")},
        {{},
         QStringLiteral("postgresql://rpo@db/doses"),
         QStringLiteral("/c.sqlite"),
         TRegisterSource::Environment,
         QStringLiteral("postgresql://rpo@db/doses")},
        {{}, {}, QStringLiteral("sqlite:/c.sqlite"), TRegisterSource::Settings, QStringLiteral("/c.sqlite")},
        {{}, {}, {}, TRegisterSource::DataRoot, QStringLiteral("/site/pc1/DATA/register.sqlite")},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(ChooseRegister(c.commandLine, c.environment, c.setting, root, choice, error))
            << error.toStdString();
        EXPECT_EQ(choice.Source, c.source);
        EXPECT_EQ(choice.Address.Text(), c.text);
        EXPECT_EQ(RegisterFixedBy(choice.Source).isEmpty(),
                  c.source == TRegisterSource::Settings || c.source == TRegisterSource::DataRoot);
    }
    EXPECT_FALSE(ChooseRegister(QStringLiteral("mysql://x/y"), {}, {}, root, choice, error));
    EXPECT_FALSE(error.isEmpty());
}

// ---------------------------------------------------------------------------
// The window.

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

QString Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class RegisterWindowTest : public SeamTest {
protected:
    void SetUp() override {
        root = ScratchDir(QStringLiteral("register-window"));
        tree = BuildTree(root);
        settings = std::make_unique<QSettings>(root + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        setup.DataRoot = root;
        setup.Settings = settings.get();
    }

    // The window started on the data root, its first scan finished.
    void StartWindow() {
        window = std::make_unique<TRegisterWindow>(setup);
        window->show();
        QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
        window->Start();
        ASSERT_TRUE(finished.wait(ScanWaitMs)) << "the scan did not finish";
    }
    void WaitForScan() {
        QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
        ASSERT_TRUE(finished.wait(ScanWaitMs)) << "the scan did not finish";
    }
    // What the window exports from the page it shows.
    QString Exported(const QString& name) {
        const QString path = root + QLatin1Char('/') + name;
        dialogs.saveAnswers.push_back(path);
        window->Export();
        return Contents(path);
    }

    QString root;
    TFixtureTree tree;
    std::unique_ptr<QSettings> settings;
    TRegisterWindowSetup setup;
    std::unique_ptr<TRegisterWindow> window;
};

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

TEST_F(RegisterWindowTest, SettingsGoIntoTheRegisterAndTheWindowsOwnSettings) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    const int before = RowOf(window->WorkersModel.Rows(), 40, 2024).Measurements;

    // The dialog, as a user fills it in: a level in mrem once US units are chosen, a folder added.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->UsRadioButton->setChecked(true);
        EXPECT_EQ(dialog->InvestigationLevelEdit->text(), QStringLiteral("600"));
        dialog->InvestigationLevelEdit->setText(QStringLiteral("350"));
        dialog->FolderEdit->setText(root + QStringLiteral("/no folder"));
        dialog->AddFolder();  // refused, with the reason
        dialog->FolderEdit->setText(tree.Outside);
        dialog->AddFolder();
        dialog->accept();
    });
    window->ShowSettings();
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("is not a folder")));
    WaitForScan();

    EXPECT_EQ(window->Units(), TDisplayUnits::US);
    EXPECT_EQ(settings->value(QStringLiteral("units")).toString(), QStringLiteral("us"));
    TDoseRegister reg;
    QString error;
    ASSERT_TRUE(reg.Open(DefaultRegisterAddress(root), TDoseRegister::TOpenMode::Read, error));
    double level = 0;
    ASSERT_TRUE(reg.InvestigationLevel(level, error));
    EXPECT_DOUBLE_EQ(level, 3.5);
    QStringList folders;
    ASSERT_TRUE(reg.AddedFolders(folders, error));
    EXPECT_EQ(folders, QStringList{tree.Outside});
    // The scan took the folder: the measurement found only there counts now.
    EXPECT_EQ(RowOf(window->WorkersModel.Rows(), 40, 2024).Measurements, before + 1);
    EXPECT_EQ(window->WorkersModel.InvestigationLevelMSv(), 3.5);
    EXPECT_EQ(RegisterInconsistencies(QSqlDatabase::database(reg.ConnectionName())), QString());

    // A level that does not read keeps the dialog open and says why.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->InvestigationLevelEdit->setText(QStringLiteral("six"));
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    window->ShowSettings();
    ASSERT_EQ(dialogs.Errors().size(), 2);
    EXPECT_EQ(dialogs.Errors()[1], QStringLiteral("'six' is not a valid floating point value"));

    // Another register, chosen in the settings, is the one of the next run too.
    const QString elsewhere = root + QStringLiteral("/elsewhere.sqlite");
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->RegisterEdit->setText(elsewhere);
        dialog->accept();
    });
    window->ShowSettings();
    WaitForScan();
    EXPECT_EQ(window->Register().Address.File, elsewhere);
    EXPECT_EQ(window->Register().Source, TRegisterSource::Settings);
    EXPECT_EQ(LoadWindowSettings(*settings).Register, elsewhere);
    EXPECT_EQ(RowOf(window->WorkersModel.Rows(), 17, 2019).Measurements, 3);
}

TEST_F(RegisterWindowTest, ARegisterNamedForTheRunIsNotChangedByTheSettings) {
    const QString named = root + QStringLiteral("/named.sqlite");
    setup.RegisterArgument = named;
    settings->setValue(QStringLiteral("register"), root + QStringLiteral("/set.sqlite"));
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    EXPECT_EQ(window->Register().Address.File, named);
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/set.sqlite")));

    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->RegisterEdit->isEnabled());
        dialog->reject();
    });
    window->ShowSettings();

    // A register that cannot be opened is said, and the window stays usable.
    setup.RegisterArgument = QStringLiteral("postgresql://nobody@127.0.0.1:1/none?connect_timeout=5");
    window = std::make_unique<TRegisterWindow>(setup);
    window->Start();
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(
        dialogs.Errors()[0].startsWith(QStringLiteral("Cannot open the register postgresql://nobody@127.0.0.1:1/none")))
        << dialogs.Errors()[0].toStdString();
    EXPECT_FALSE(window->Scanner().Running());
    EXPECT_EQ(window->WorkersShown.rowCount(), 0);
}

// What the window shows and keeps, to tell that a refused action changed nothing.
struct TWindowState {
    QString status, registerLabel, registerHint, caption, skippedTab, workersSummary, year, address;
    std::vector<std::tuple<int, int, double>> workers;
    TDisplayUnits units;
    QString savedRegister, savedDataFolder, savedUnits;
    bool operator==(const TWindowState&) const = default;
};
TWindowState StateOf(const TRegisterWindow& window, QSettings& settings) {
    TWindowState state{window.StatusLabel->text(),
                       window.RegisterLabel->text(),
                       window.RegisterLabel->toolTip(),
                       window.windowTitle(),
                       window.Tabs->tabText(window.Tabs->indexOf(window.SkippedPage)),
                       window.WorkersSummaryLabel->text(),
                       window.YearComboBox->currentText(),
                       window.Register().Address.Text(),
                       {},
                       window.Units(),
                       settings.value(QStringLiteral("register")).toString(),
                       settings.value(QStringLiteral("data-folder")).toString(),
                       settings.value(QStringLiteral("units")).toString()};
    for (const TWorkerYear& row : window.WorkersShown.ShownRows())
        state.workers.emplace_back(row.UserId, row.Year, row.TotalUSv);
    return state;
}

// A listening socket on the loopback that accepts connections (the kernel does, into
// its backlog) and never answers; closed, its port is one where nothing listens.
class TSilentListener {
public:
    TSilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~TSilentListener() { Close(); }
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    quint16 Port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

quint16 UnusedPort() {
    TSilentListener probe;
    return probe.Port();
}

QString UnreachableRegister(quint16 port) {
    return QStringLiteral("postgresql://nobody@127.0.0.1:%1/none?connect_timeout=2").arg(port);
}

// The settings dialog, as the user fills it in when the window opens it.
void WhenTheSettingsOpen(const std::function<void(TRegisterSettingsDialog&)>& fill) {
    QTimer::singleShot(0, [fill] {
        auto* dialog = dynamic_cast<TRegisterSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
    });
}

TEST_F(RegisterWindowTest, ASwitchThatFailsLeavesTheWindowOnItsRegisterAndSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    const QString before = window->Register().Address.Text();
    const TWindowState shown = StateOf(*window, *settings);
    ASSERT_FALSE(shown.workers.empty());

    // A server that accepts the connection and never answers.
    TSilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    const std::pair<const char*, quint16> servers[] = {{"nothing listens", UnusedPort()},
                                                       {"never answers", silent.Port()}};
    for (const auto& [what, port] : servers) {
        SCOPED_TRACE(what);
        const QString address = UnreachableRegister(port);
        // The units changed in the same dialog are not taken either: all or nothing.
        WhenTheSettingsOpen([&](TRegisterSettingsDialog& dialog) {
            dialog.UsRadioButton->setChecked(true);
            dialog.RegisterEdit->setText(address);
            dialog.accept();
        });
        const int errors = static_cast<int>(dialogs.Errors().size());
        window->ShowSettings();
        ASSERT_EQ(dialogs.Errors().size(), errors + 1);
        const QString said = dialogs.Errors().back();
        EXPECT_TRUE(said.startsWith(
            QStringLiteral("The register was not switched to postgresql://nobody@127.0.0.1:%1/none. Cannot open")
                .arg(port)))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("The window still shows the register %1.").arg(before)))
            << said.toStdString();
        EXPECT_FALSE(window->Scanner().Running());
        EXPECT_TRUE(StateOf(*window, *settings) == shown);
        EXPECT_EQ(LoadWindowSettings(*settings).Register, QString());
    }
}

TEST_F(RegisterWindowTest, AStartOnASavedRegisterThatCannotBeOpenedOffersTheSettingsAtOnce) {
    // Saved by an earlier version, which kept an address that never opened.
    settings->setValue(QStringLiteral("register"), UnreachableRegister(UnusedPort()));
    dialogs.confirmAnswers = {true};
    bool offered = false;
    WhenTheSettingsOpen([&](TRegisterSettingsDialog& dialog) {
        offered = true;
        EXPECT_EQ(dialog.RegisterEdit->text(), settings->value(QStringLiteral("register")).toString());
        dialog.RegisterEdit->clear();  // back to DATA/register.sqlite
        dialog.accept();
    });
    window = std::make_unique<TRegisterWindow>(setup);
    window->show();
    QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
    window->Start();
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 1);
    EXPECT_EQ(dialogs.shown.front().title, QStringLiteral("Register Not Opened"));
    EXPECT_TRUE(dialogs.shown.front().text.startsWith(QStringLiteral("Cannot open the register postgresql://")))
        << dialogs.shown.front().text.toStdString();
    EXPECT_TRUE(offered);
    // The register chosen there opens, is saved and is scanned.
    ASSERT_TRUE(finished.wait(ScanWaitMs));
    EXPECT_EQ(window->Register().Address.File, root + QStringLiteral("/DATA/register.sqlite"));
    EXPECT_EQ(LoadWindowSettings(*settings).Register, QString());
    EXPECT_EQ(window->WorkersShown.rowCount(), 4);
    EXPECT_TRUE(dialogs.Errors().isEmpty()) << dialogs.Errors().join(QLatin1Char('\n')).toStdString();
}

TEST_F(RegisterWindowTest, AStartWithoutADataFolderSaysWhereItLookedAndMakesNoRegister) {
    // Started from the menu: the working folder is the home folder, which holds no DATA/.
    const QString home = ScratchDir(QStringLiteral("register-window-home"));
    setup.DataRoot = home;
    window = std::make_unique<TRegisterWindow>(setup);
    window->show();
    window->Start();
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 1);
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("No Data Folder"));
    EXPECT_TRUE(dialogs.shown.back().text.contains(QStringLiteral("There is no data folder DATA in \"%1\"").arg(home)))
        << dialogs.shown.back().text.toStdString();
    EXPECT_TRUE(window->StatusLabel->text().contains(home)) << window->StatusLabel->text().toStdString();
    EXPECT_FALSE(window->Scanner().Running());
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/DATA")));

    // The data folder chosen in the settings: a folder that holds no DATA/ is refused,
    // the DATA folder is taken, remembered, and scanned.
    WhenTheSettingsOpen([&](TRegisterSettingsDialog& dialog) {
        EXPECT_EQ(dialog.focusWidget(), dialog.DataFolderEdit);
        dialog.DataFolderEdit->setText(home);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.DataFolderEdit->setText(root + QStringLiteral("/DATA"));
        dialog.accept();
    });
    QSignalSpy finished(window.get(), &TRegisterWindow::ScanFinished);
    window->ShowSettings();
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("is no DATA folder and holds none")))
        << dialogs.Errors()[0].toStdString();
    ASSERT_TRUE(finished.wait(ScanWaitMs));
    EXPECT_EQ(window->DataRoot(), root);
    EXPECT_EQ(LoadWindowSettings(*settings).DataFolder, root);
    EXPECT_EQ(window->WorkersShown.rowCount(), 4);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/DATA")));

    // The next start from the menu opens that data folder without asking.
    window = std::make_unique<TRegisterWindow>(setup);
    window->show();
    QSignalSpy next(window.get(), &TRegisterWindow::ScanFinished);
    window->Start();
    ASSERT_TRUE(next.wait(ScanWaitMs));
    EXPECT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Confirm), 1);
    EXPECT_EQ(window->DataRoot(), root);
    EXPECT_EQ(window->WorkersShown.rowCount(), 4);

    // Without a data folder, a scan the user asks for begins a register where it looked.
    settings->remove(QStringLiteral("data-folder"));
    window = std::make_unique<TRegisterWindow>(setup);
    window->Start();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/DATA")));
    QSignalSpy asked(window.get(), &TRegisterWindow::ScanFinished);
    window->Rescan();
    ASSERT_TRUE(asked.wait(ScanWaitMs));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/DATA/register.sqlite")));
}

TEST_F(RegisterWindowTest, SettingsThatCannotBeKeptAreSaid) {
    QFile blocker(root + QStringLiteral("/not a folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings unwritable(blocker.fileName() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    setup.Settings = &unwritable;
    window = std::make_unique<TRegisterWindow>(setup);
    window->SwitchUnits();
    EXPECT_EQ(window->Units(), TDisplayUnits::US);  // for this run
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].startsWith(
        QStringLiteral("Cannot write file \"%1/settings.ini\".").arg(blocker.fileName())))
        << dialogs.Errors()[0].toStdString();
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
