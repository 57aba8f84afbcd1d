// The dose register's window's parts on the offscreen platform: its models against a
// register scanned from a tree of data files (several workers and years, one over the
// annual limit, one above the investigation level, READ and duplicate copies, damaged
// files), the cumulative dose plot's geometry on numbers and its painting, and which
// register the window opens.
#include <ctime>
#include <set>

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>

#include "platform/NumberForms.h"
#include "register/DoseRegister.h"
#include "register/RegisterChoice.h"
#include "register/RegisterReport.h"
#include "register/RegisterScan.h"
#include "registerwindow/CumulativeDosePlot.h"
#include "registerwindow/RegisterModels.h"
#include "support/RegisterWindowFixtures.h"
#include "windows/PlotOutput.h"
#include "windows/TalvikGraphics.h"

namespace {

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

}  // namespace
