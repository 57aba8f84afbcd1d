// The time distribution plot: scale arithmetic on numbers, and the drawing checked
// pixel by pixel on an image against positions computed from the plot's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "evaluation/NimbrelTimeConversions.h"
#include "platform/NumberForms.h"
#include "support/Seams.h"
#include "windows/TalvikGraphics.h"

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Silver(192, 192, 192);
const QColor Gray(128, 128, 128);

struct ScaleCase {
    double m, d;
    double y, g, t;
};

TEST(TimeDistributionScale, FullScaleGridStepAndTopLabel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ScaleCase cases[] = {
        {0, 0, 1.1, 1, 2},                            // nothing above 0
        {-1, -0.027, 1.1, 1, 2},                      // markers below the detection limit
        {0.5, 0.2, 1.1, 1, 2},                        // below 1
        {25, 3, 25, 2, 26},      {3, 25, 25, 2, 26},  // the limit sets the scale
        {250, 0, 250, 20, 260},  {1000, 0, 1000, 100, 1100}, {7300, 0, 7300, 700, 7700},
        {99, 0, 99, 9, 108},     {110, 0, 110, 10, 120},     {nan, 0, 1.1, 1, 2},  // not a number
        {inf, 40, 40, 4, 44},  // an infinite value cannot set the scale
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "M=" << c.m << " D=" << c.d);
        const double y = FullScale(c.m, c.d);
        EXPECT_DOUBLE_EQ(y, c.y);
        EXPECT_DOUBLE_EQ(GridStep(y), c.g);
        EXPECT_DOUBLE_EQ(TopLabel(y, GridStep(y)), c.t);
    }
    // Huge scales still end with a finite step and a label above the scale.
    const double huge = FullScale(1e300, 0);
    EXPECT_GT(TopLabel(huge, GridStep(huge)), huge);
    EXPECT_GE(GridStep(huge), huge / 200);
}

TEST(TimeDistributionScale, IntervalsLabelsAndMouse) {
    EXPECT_DOUBLE_EQ(IntervalWidth(700, 0), 700);
    EXPECT_DOUBLE_EQ(IntervalWidth(700, 1), 700);
    EXPECT_DOUBLE_EQ(IntervalWidth(700, 2048), 700.0 / 2048);
    EXPECT_EQ(IntervalRight(0, 3.5, 40), 40);
    EXPECT_EQ(IntervalRight(1, 2.5, 40), 42);  // ties to even
    EXPECT_EQ(IntervalRight(3, 2.5, 40), 48);  // 7.5 -> 8
    EXPECT_EQ(LabelSpacing(60, 700.0 / 2048), 206);
    EXPECT_EQ(LabelSpacing(60, 100), 2);
    EXPECT_EQ(LabelSpacing(60, 0), std::numeric_limits<int32_t>::max());  // no room: no labels
    EXPECT_EQ(LabelSpacing(60, -3), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(GridStepHeight(0.3, 1), 0);

    // Four intervals of 25 pixels from x = 50.
    const TPlotGeometry geometry{60, 50, 100, 200};
    const struct { int x, k; } mouse[] = {{50, 1}, {74, 1}, {75, 2}, {149, 4}, {150, 0}, {26, 1}, {25, 0}, {-100, 0}};
    for (const auto& m : mouse) EXPECT_EQ(IntervalAt(m.x, geometry, 4), m.k) << "x=" << m.x;
    EXPECT_EQ(IntervalAt(60, geometry, 0), 0);
    EXPECT_EQ(IntervalAt(60, TPlotGeometry{60, 50, 0, 200}, 3), 0);
}

// Results with n intervals of 60 minutes from 15.03.2011 14:05, all zero.
class PlotTest : public SeamTest {
protected:
    PlotTest() : results(std::make_unique<TMeasurementData>()) { Resize(0); }

    void Resize(int n) {
        TMeasurementData& r = *results;
        r.ResultsValid = 1;
        r.IntervalCount = n;
        r.Units = {QStringLiteral("Bqh/m³"), QStringLiteral("µSv"), QStringLiteral("Bq/m³")};
        r.StartTime = {0, 5, 14, 15, 3, 2011};
        for (int k = 1; k <= n; ++k) r.Intervals[k - 1].EndTime = AddMinutes(r.StartTime, 60 * k);
    }

    QImage Render(TView view, bool errorBars = false, int width = 600, int height = 400) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        PaintTimeDistribution(painter, width, height, results.get(), view, errorBars, ViewEntry(view), geometry);
        painter.end();
        return image;
    }

    int Baseline() const { return geometry.TopMargin + geometry.PlotHeight; }
    int X(int k) const {
        return IntervalRight(k, IntervalWidth(geometry.PlotWidth, results->IntervalCount), geometry.LeftMargin);
    }
    static int TextHeight() { return QFontMetrics(PlotFont()).height(); }
    static int TextWidth(const QString& text) { return QFontMetrics(PlotFont()).horizontalAdvance(text); }

    // Rows of a column (from top to bottom, exclusive) that have the colour.
    static std::vector<int> RowsOf(const QImage& image, int x, int top, int bottom, const QColor& colour) {
        std::vector<int> rows;
        for (int y = top; y < bottom; ++y)
            if (image.pixelColor(x, y) == colour) rows.push_back(y);
        return rows;
    }
    static bool AnyDark(const QImage& image, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100) return true;
        return false;
    }

    std::unique_ptr<TMeasurementData> results;
    TPlotGeometry geometry;
};

TEST_F(PlotTest, WithoutResultsOnlyAWhiteBoxWithAFrame) {
    results->ResultsValid = 0;
    for (const TMeasurementData* shown :
         {static_cast<const TMeasurementData*>(results.get()), static_cast<const TMeasurementData*>(nullptr)}) {
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        geometry = TPlotGeometry{60, -7, -7, -7};
        PaintTimeDistribution(painter, 200, 120, shown, TView::DoseAlpha, false, QStringLiteral("Dose - Alpha"),
                              geometry);
        painter.end();
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool frame = x == 0 || y == 0 || x == 199 || y == 119;
                ASSERT_EQ(image.pixelColor(x, y), frame ? Black : White) << x << "," << y;
            }
        EXPECT_EQ(geometry.LeftMargin, -7);  // nothing measured, nothing for the cursor
    }
}

TEST_F(PlotTest, AllValuesBelowTheLimitGiveOneGridLineAndPointsOnTheBaseline) {
    Resize(4);
    for (int k = 1; k <= 4; ++k) {
        results->Intervals[k - 1].AlphaExposure = -1;
        results->Intervals[k - 1].AlphaExposureError = 30;
        results->Intervals[k - 1].AlphaExposureDL = 0.001;  // too low for a bar of one pixel
    }
    results->AlphaExposureMaxIndex = results->AlphaExposureDLMaxIndex = 1;
    const QImage image = Render(TView::ExposureAlpha);

    EXPECT_EQ(geometry.TopMargin, 60);
    EXPECT_EQ(geometry.PlotHeight, 400 - 60 - 2 * TextHeight() - 25);
    EXPECT_EQ(geometry.PlotWidth, 600 - geometry.LeftMargin - 10);
    const int step = RoundToInteger(geometry.PlotHeight / 1.1);
    const int between = (X(1) + X(2)) / 2;
    EXPECT_EQ(RowsOf(image, between, geometry.TopMargin, Baseline() - 3, Gray), std::vector<int>{Baseline() - step});
    const QString label = QStringLiteral("1");
    EXPECT_TRUE(AnyDark(image, QRect(geometry.LeftMargin - 5 - TextWidth(label), Baseline() - step - TextHeight() / 2,
                                     TextWidth(label), TextHeight())));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(image.pixelColor(X(k), Baseline() - 3), Black) << k;
        EXPECT_EQ(image.pixelColor(X(k), Baseline() - 6), White) << k;
    }
}

// Without a detection limit nothing was evaluated: no point on the baseline as if
// below a limit of 0, and a plot in which nothing at all was evaluated says so.
TEST_F(PlotTest, IntervalsThatWereNotEvaluatedHaveNoPoint) {
    Resize(4);
    for (int k = 1; k <= 4; ++k) {
        TIntervalResults& r = results->Intervals[k - 1];
        r.AlphaExposure = r.BetaExposure = -1;
        r.AlphaExposureDL = k <= 2 ? 0.001 : 0;  // intervals 3 and 4 without sampled time
    }
    results->Coefficients.BetaDetectionRate = 0;
    const QString said = QStringLiteral("Not evaluated: the measurement holds no beta detection rate");
    const struct {
        TView view;
        bool points[4];
        bool says;
    } cases[] = {
        {TView::ExposureAlpha, {true, true, false, false}, false},
        {TView::ExposureBeta, {false, false, false, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ViewEntry(c.view).toStdString());
        const QImage image = Render(c.view);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(image.pixelColor(X(k), Baseline() - 3) == Black, c.points[k - 1]) << k;
        const int left = geometry.LeftMargin + (geometry.PlotWidth - TextWidth(said)) / 2;
        const QRect text(left, geometry.TopMargin + (geometry.PlotHeight - TextHeight()) / 2, TextWidth(said),
                         TextHeight());
        EXPECT_EQ(AnyDark(image, text), c.says);
    }
}

TEST_F(PlotTest, ScaleOf25HasGridLabels2To24) {
    Resize(5);
    const double counts[] = {3, 25, 10, 7, 12};
    for (int k = 1; k <= 5; ++k) results->Intervals[k - 1].AlphaCounts = counts[k - 1];
    results->AlphaCountsMaxIndex = 2;
    const QImage image = Render(TView::CountsAlpha);

    const int margin = std::max({TextWidth(QStringLiteral("Alpha")), TextWidth(QStringLiteral("[counts]")),
                                 TextWidth(QStringLiteral("26.000"))}) +
                       10;
    EXPECT_EQ(geometry.LeftMargin, margin);
    const double scale = geometry.PlotHeight / 25.0;
    const int step = RoundToInteger(scale * 2);
    std::vector<int> expected;
    for (int j = 1; j <= 12; ++j) expected.push_back(Baseline() - step * j);
    std::reverse(expected.begin(), expected.end());
    const int clear = geometry.LeftMargin - 2;  // between the axis and the labels
    EXPECT_EQ(RowsOf(image, clear, 0, Baseline(), Gray), expected);
    // The value axis reaches the top of the scale, the largest count lies on it.
    EXPECT_EQ(RowsOf(image, geometry.LeftMargin, geometry.TopMargin - 3, geometry.TopMargin + 3, Black).front(),
              geometry.TopMargin);
    EXPECT_EQ(image.pixelColor(X(2), Baseline() - RoundToInteger(25 * scale)), Black);
    // A polyline: the middle of the segment from interval 1 to 2 is black.
    const int midY = Baseline() - RoundToInteger((3 + 25) / 2.0 * scale);
    EXPECT_TRUE(AnyDark(image, QRect((X(1) + X(2)) / 2 - 1, midY - 2, 3, 5)));
}

TEST_F(PlotTest, OneIntervalSpansTheWholeAxis) {
    Resize(1);
    results->Intervals[0].AlphaDose = 0.5;
    results->Intervals[0].AlphaExposure = 2;
    results->AlphaExposureMaxIndex = 1;
    const QImage image = Render(TView::DoseAlpha);

    EXPECT_EQ(X(1), geometry.LeftMargin + geometry.PlotWidth);
    const int y = Baseline() - RoundToInteger(0.5 * geometry.PlotHeight / 1.1);
    for (int x = geometry.LeftMargin + 1; x < X(1); x += 7) ASSERT_EQ(image.pixelColor(x, y), Black) << x;
    EXPECT_EQ(image.pixelColor(X(1), y), Black);
    // One long tick with the interval's end under it.
    EXPECT_EQ(image.pixelColor(X(1), Baseline() + 9), Black);
    EXPECT_TRUE(AnyDark(image, QRect(X(1) - 10, Baseline() + 15, 20, 2 * TextHeight())));
}

TEST_F(PlotTest, NoIntervalsDrawAxesAndStartButNoPointsOrTicks) {
    Resize(0);
    // A previous evaluation left a large value in the first slot; it must not scale the plot.
    results->Intervals[0].AlphaDose = 5000;
    results->AlphaExposureMaxIndex = 1;
    results->AlphaExposureDLMaxIndex = 3000;  // outside the record's intervals
    const QImage image = Render(TView::DoseAlpha);

    const int step = RoundToInteger(geometry.PlotHeight / 1.1);
    EXPECT_EQ(RowsOf(image, geometry.LeftMargin + 50, geometry.TopMargin, Baseline(), Gray),
              std::vector<int>{Baseline() - step});
    const QString date0 = StampDateText(results->StartTime);
    const int dateRight = geometry.LeftMargin + TextWidth(date0) / 2;
    for (int y = Baseline() + 1; y <= Baseline() + 10; ++y)
        for (int x = dateRight + 2; x < geometry.LeftMargin + geometry.PlotWidth; ++x)
            ASSERT_EQ(image.pixelColor(x, y), White) << x << "," << y;
    for (int y = geometry.TopMargin + 1; y < Baseline(); ++y)
        for (int x = geometry.LeftMargin + 1; x < geometry.LeftMargin + geometry.PlotWidth; ++x)
            ASSERT_NE(image.pixelColor(x, y), Black) << x << "," << y;
    EXPECT_TRUE(AnyDark(
        image, QRect(geometry.LeftMargin - TextWidth(date0) / 2, Baseline() + 15, TextWidth(date0), 2 * TextHeight())));
}

TEST_F(PlotTest, LimitBarsLieUnderStepsAndGrid) {
    Resize(3);
    const double dose[] = {2, -1, 3};
    const double limit[] = {1, 1.5, -0.1};  // a negative limit draws no bar
    for (int k = 1; k <= 3; ++k) {
        results->Intervals[k - 1].BetaDose = dose[k - 1];
        results->Intervals[k - 1].BetaDoseDL = limit[k - 1];
    }
    results->BetaExposureMaxIndex = 3;
    results->BetaExposureDLMaxIndex = 2;
    const QImage image = Render(TView::DoseBeta);

    const double scale = geometry.PlotHeight / 3.0;
    auto at = [&](double v) { return Baseline() - RoundToInteger(v * scale); };
    const int inSecond = (X(1) + X(2)) / 2 + 3;
    EXPECT_EQ(image.pixelColor(inSecond, at(1.5) + 2), Silver);
    EXPECT_EQ(image.pixelColor(inSecond, at(1.5) - 2), White);
    EXPECT_EQ(image.pixelColor((X(2) + X(3)) / 2, Baseline() - 5), White);
    // Below its limit the second value steps down to the baseline at x(1).
    EXPECT_TRUE(RowsOf(image, X(1), at(2), Baseline(), White).empty());
    EXPECT_TRUE(RowsOf(image, X(1) + 6, at(2) + 6, Baseline() - 2, Black).empty());
    EXPECT_EQ(image.pixelColor(inSecond, Baseline() - 1), Black);
    // The grid line of 1 crosses the bar of the first interval.
    const int gridOne = Baseline() - RoundToInteger(scale * 1);
    EXPECT_EQ(image.pixelColor((X(0) + X(1)) / 2, gridOne), Gray);
}

TEST_F(PlotTest, ErrorBarsReachTheErrorAboveAndBelowThePoint) {
    Resize(2);
    results->Intervals[1].AlphaExposure = 40;
    results->AlphaExposureMaxIndex = 2;
    const QImage probe = Render(TView::ExposureAlpha, true);
    const double scale = geometry.PlotHeight / 40.0;
    results->Intervals[0].AlphaExposure = 100 / scale;
    results->Intervals[0].AlphaExposureError = 20;
    const QImage image = Render(TView::ExposureAlpha, true);

    const int x = X(1);
    const int y = Baseline() - 100;
    EXPECT_EQ(RowsOf(image, x, y - 30, y - 3, Black).front(), y - 20);
    EXPECT_EQ(RowsOf(image, x, y + 3, y + 30, Black).back(), y + 20);
    for (int dx = -3; dx <= 3; ++dx) {
        EXPECT_EQ(image.pixelColor(x + dx, y - 20), Black);
        EXPECT_EQ(image.pixelColor(x + dx, y + 20), Black);
    }
    EXPECT_NE(image.pixelColor(x + 5, y - 20), Black);
    // The points stand alone: no step line between them.
    EXPECT_NE(image.pixelColor((X(0) + X(1)) / 2, y), Black);
    EXPECT_EQ(image.pixelColor(x, y - 10), Black);
}

TEST_F(PlotTest, DateLabelsOf2048IntervalsDoNotOverlap) {
    Resize(MaxIntervals);
    for (int k = 1; k <= MaxIntervals; ++k) results->Intervals[k - 1].BetaCounts = k % 50;
    results->BetaCountsMaxIndex = 49;
    Render(TView::CountsBeta);
    const int width = geometry.LeftMargin + 700 + 10;
    const QImage image = Render(TView::CountsBeta, false, width, 400);
    ASSERT_EQ(geometry.PlotWidth, 700);

    const double w = 700.0 / MaxIntervals;
    const int dateWidth = TextWidth(StampDateText(results->StartTime));
    const int spacing = LabelSpacing(dateWidth, w);
    EXPECT_EQ(spacing, RoundToInteger((dateWidth + 10) / w) + 1);
    // Label centres (the start under the axis, then every spacing-th interval) stand
    // further apart than a date is wide.
    std::vector<int> centres{geometry.LeftMargin};
    for (int k = spacing; k <= MaxIntervals; k += spacing) centres.push_back(X(k));
    ASSERT_GE(centres.size(), 5u);
    for (size_t i = 1; i < centres.size(); ++i) EXPECT_GT(centres[i] - centres[i - 1], dateWidth) << i;
    // On the image the long ticks stand exactly at those centres.
    std::vector<int> longTicks;
    for (int x = geometry.LeftMargin + 1; x <= geometry.LeftMargin + 700; ++x)
        if (image.pixelColor(x, Baseline() + 8) == Black) longTicks.push_back(x);
    EXPECT_EQ(longTicks, std::vector<int>(centres.begin() + 1, centres.end()));
}

// The last date and time label of the axis stands at the right end of the plot, ten
// pixels from the frame, and used to be cut there; at every size, interval count and
// screen scale every label stands whole inside the frame, none touches another, the
// start and the last long tick keep theirs, and the frame is never painted over.
TEST_F(PlotTest, EveryTimeLabelStandsWholeAtEveryScale) {
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const int n : {1, 2, 7, 24, 300, MaxIntervals}) {
            Resize(n);
            for (const int width : {731, 760, 813, 1000, 1437}) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << ratio << ", " << n << " intervals, " << width << " wide");
                QImage image(QSize(width, 420) * ratio, QImage::Format_RGB32);
                image.setDevicePixelRatio(ratio);
                QPainter painter(&image);
                PaintTimeDistribution(painter, width, 420, results.get(), TView::DoseAlpha, false,
                                      ViewEntry(TView::DoseAlpha), geometry);
                const std::vector<TAxisLabel> labels = TimeAxisLabels(painter.fontMetrics(), *results, geometry, width);
                painter.end();

                const int32_t spacing =
                    LabelSpacing(QFontMetrics(PlotFont()).horizontalAdvance(StampDateText(results->StartTime)),
                                 IntervalWidth(geometry.PlotWidth, n));
                ASSERT_GE(labels.size(), 1u);
                EXPECT_EQ(labels.front().Interval, 0);
                if (spacing <= n) EXPECT_EQ(labels.back().Interval, n / spacing * spacing);
                for (size_t i = 0; i < labels.size(); ++i) {
                    EXPECT_GE(labels[i].Box.left(), 1) << labels[i].Interval;
                    EXPECT_LE(labels[i].Box.right(), width - 2) << labels[i].Interval;
                    if (i > 0) EXPECT_LT(labels[i - 1].Box.right(), labels[i].Box.left()) << labels[i].Interval;
                }
                // The frame's right column, device pixel by device pixel, is black down to
                // the bottom: no label's white cell reaches over it.
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixelColor(image.width() - 1, y) != Black) {
                        ADD_FAILURE() << "the frame is painted over at device row " << y;
                        break;
                    }
            }
        }
    }
}

TEST_F(PlotTest, ExtremeValuesAndTinyBoxesStillFinish) {
    Resize(3);
    const double values[] = {1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (int k = 1; k <= 3; ++k) {
        results->Intervals[k - 1].AlphaConcentration = values[k - 1];
        results->Intervals[k - 1].AlphaConcentrationError = values[k - 1];
        results->Intervals[k - 1].AlphaConcentrationDL = values[k - 1];
    }
    for (int max = 1; max <= 3; ++max) {
        results->AlphaConcentrationMaxIndex = results->AlphaConcentrationDLMaxIndex = max;
        Render(TView::ConcentrationAlpha, max == 2);
    }
    results->AlphaConcentrationMaxIndex = 1;
    for (const QSize size : {QSize(120, 150), QSize(20, 20), QSize(1, 1)}) {
        const QImage image = Render(TView::ConcentrationAlpha, false, size.width(), size.height());
        EXPECT_EQ(image.pixelColor(0, 0), Black);
    }
}

}  // namespace
