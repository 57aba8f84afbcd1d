/*
 * Paints one measurement's per-interval results as a time-distribution plot for a chosen view, and
 * offers the scale and layout arithmetic the plot is built on. PaintTimeDistribution works out the
 * margins, full scale, grid step and interval width, and bundles them with the results and the
 * view's row into a TPlot. It then calls the draw helpers in a fixed order, each painting over the
 * ones before. A view row names its value, error, limit and maximum-index columns by member
 * pointers, which Field and AtMaxIndex read, with intervals numbered from 1. The geometry is
 * handed back to the caller so that IntervalAt can later map a pixel column to the interval under
 * it.
 */
#include "TalvikGraphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QPainter>

#include "TimeDistributionViews.h"
#include "evaluation/NimbrelTimeConversions.h"
#include "platform/NumberForms.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    // Gives L10n a static tr() in the "TimeDistribution" context, the same context the axis name
    // is translated in with QCoreApplication::translate.
    Q_DECLARE_TR_FUNCTIONS(TimeDistribution)
};
}  // namespace

using namespace time_distribution;

namespace {

// k counts from 1, so interval k sits at Intervals[k - 1]. A view without an error or limit column
// passes a null pointer and reads 0.
double Field(const TMeasurementData& results, int32_t k, double TIntervalResults::*field) {
    return field ? results.Intervals[k - 1].*field : 0.0;
}

// A field of the interval that a max index points to; 0 when the index does not
// point into the measurement (no intervals, or a damaged record).
double AtMaxIndex(const TMeasurementData& results, int32_t TMeasurementData::*index, double TIntervalResults::*field) {
    if (!index || !field) return 0.0;
    const int32_t k = results.*index;
    if (k < 1 || k > IntervalsOf(results)) return 0.0;
    return Field(results, k, field);
}

// The value at its maximum, raised by its own percent error, so the scale leaves room for the top
// of its error bar: a value of 50 with an error of 20 gives 60.
double LargestValue(const TMeasurementData& results, const TViewRow& row) {
    const double value = AtMaxIndex(results, row.ValueMaxIndex, row.Value);
    const double error = AtMaxIndex(results, row.ValueMaxIndex, row.Error);
    return value * (1 + error / 100);
}

// Pixel coordinates stay in a range the painter handles, whatever a value holds.
constexpr int64_t PixelLimit = 1 << 20;
// Rounds to whole pixels and clamps to ±2^20 (1048576), so a huge value cannot overflow the int32
// result.
int32_t Pixels(double value) {
    return static_cast<int32_t>(std::clamp<int64_t>(RoundToInteger(value), -PixelLimit, PixelLimit));
}

int TextWidth(const QPainter& painter, const QString& text) { return painter.fontMetrics().horizontalAdvance(text); }
int TextHeight(const QPainter& painter) { return painter.fontMetrics().height(); }

// Text with its top-left corner at (x, y), black on a white cell.
void WriteText(QPainter& painter, int x, int y, const QString& text) {
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), White);
    // The caller's pen is put back afterwards, so writing text between line drawings does not
    // change their colour or width.
    const QPen pen = painter.pen();
    painter.setPen(Black);
    painter.drawText(x, y + metrics.ascent(), text);
    painter.setPen(pen);
}

// A square cap reaches half the width past each end and a miter join keeps corners square, so the
// width-2 risers and treads of a step curve meet without gaps.
void SetPen(QPainter& painter, const QColor& colour, int width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
}

// Both ends of a line lie on it, as the step curve and the bars need.
void Line(QPainter& painter, int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2)
        painter.drawPoint(x1, y1);
    else
        painter.drawLine(x1, y1, x2, y2);
}

// N is the interval count, S the pixels per value unit, G the grid step in value units and W the
// interval width in pixels. X(k) is the right edge of interval k, and X(0) is the left margin.
// At(v) turns a value into a pixel row: with PlotHeight 300 and a full scale of 1.1, S is about
// 272.7 and At(1.1) lands on the top margin.
struct TPlot {
    const TMeasurementData& Results;
    const TViewRow& View;
    int32_t N;
    double Y, S, G, W;
    TPlotGeometry Area;

    int32_t Baseline() const { return Area.TopMargin + Area.PlotHeight; }
    int32_t X(int32_t k) const { return IntervalRight(k, W, Area.LeftMargin); }
    int32_t At(double v) const { return Baseline() - Pixels(v * S); }
};

// Each bar covers its interval from the left edge X(k - 1) to one pixel short of X(k), and from
// the limit's height down to just above the baseline. normalized() keeps the rectangle drawable
// when the corners come out swapped, as when W is below one pixel.
void DrawLimitBars(QPainter& painter, const TPlot& plot) {
    if (!plot.View.Limit) return;
    for (int32_t k = 1; k <= plot.N; ++k) {
        const double limit = Field(plot.Results, k, plot.View.Limit);
        if (!(limit > 0)) continue;  // a limit of 0, below 0 or not a number has no bar
        const QRect bar(QPoint(plot.X(k - 1), plot.At(limit)), QPoint(plot.X(k) - 1, plot.Baseline() - 1));
        painter.fillRect(bar.normalized(), Silver);
    }
}

// The marker is a black square of 6 pixels with error bars and 8 pixels without, centred on the
// point's pixel.
void DrawMarker(QPainter& painter, int x, int y, bool errorBars) {
    // The width-2 pen of the marker's outline makes it one pixel larger all round.
    const int grow = errorBars ? 0 : 1;
    painter.fillRect(QRect(QPoint(x - 3 - grow, y - 3 - grow), QPoint(x + 2 + grow, y + 2 + grow)), Black);
}

// A vertical line of half pixels above and below the point, with 7-pixel caps at both ends.
void DrawErrorBar(QPainter& painter, int x, int y, int half) {
    SetPen(painter, Black, 1);
    Line(painter, x - 3, y + half, x + 3, y + half);
    Line(painter, x, y + half, x, y - half);
    Line(painter, x - 3, y - half, x + 3, y - half);
}

// A view with no limit column counts every interval as evaluated. Otherwise NotEvaluated decides
// from the interval's value and limit.
bool Evaluated(const TPlot& plot, int32_t k) {
    return !plot.View.Limit ||
           !NotEvaluated(Field(plot.Results, k, plot.View.Value), Field(plot.Results, k, plot.View.Limit));
}

// An interval that was not evaluated has no point, and the curve breaks there.
void DrawValues(QPainter& painter, const TPlot& plot, bool errorBars) {
    // Points sit at each interval's right edge. With error bars only markers and bars are drawn,
    // with no connecting lines. Without them, a plain curve joins consecutive points. A step curve
    // instead rises at the interval's left edge from the previous height, then runs flat across
    // the interval.
    int32_t previousY = 0;
    bool joined = false;  // the previous interval has a point to join
    for (int32_t k = 1; k <= plot.N; ++k) {
        if (!Evaluated(plot, k)) {
            joined = false;
            continue;
        }
        double v = Field(plot.Results, k, plot.View.Value);
        const double e = Field(plot.Results, k, plot.View.Error);
        // The negated test also catches a value that is not a number.
        if (!(v >= 0)) v = 0;  // below the detection limit: on the baseline
        const int32_t x = plot.X(k);
        const int32_t y = plot.At(v);
        if (!errorBars) {
            SetPen(painter, Black, 2);
            if (!plot.View.Steps) {
                if (joined) Line(painter, plot.X(k - 1), previousY, x, y);
            } else {
                if (joined) Line(painter, plot.X(k - 1), previousY, plot.X(k - 1), y);
                Line(painter, plot.X(k - 1), y, x, y);
            }
        }
        DrawMarker(painter, x, y, errorBars);
        // The bar's half-height is the value's pixel height times the percent error: a height of
        // 200 pixels with 10 % gives 20 pixels each way. Because a value raised to the baseline is
        // 0 by then, its bar has no length.
        if (errorBars) DrawErrorBar(painter, x, y, Pixels(v * plot.S * e / 100));
        previousY = y;
        joined = true;
    }
}

// The row is matched by address against the rows of the four beta views, not by its contents.
bool BetaView(const TViewRow& row) {
    for (const TView view :
         {TView::DoseBeta, TView::ExposureBeta, TView::ConcentrationBeta, TView::AvgConcentrationBeta})
        if (&row == &RowOf(view)) return true;
    return false;
}

// A view none of whose intervals could be evaluated says so across the plot, with the
// reason when it is the missing beta detection rate.
void DrawNotEvaluated(QPainter& painter, const TPlot& plot) {
    // With no intervals there is no notice. The loop stops at the first evaluated interval, so the
    // notice appears only when none was evaluated.
    if (plot.N == 0) return;
    for (int32_t k = 1; k <= plot.N; ++k)
        if (Evaluated(plot, k)) return;
    // A rate of zero, below zero or not a number counts as missing.
    const bool noRate = BetaView(plot.View) && !(plot.Results.Coefficients.BetaDetectionRate > 0);
    const QString text =
        noRate ? L10n::tr("Not evaluated: the measurement holds no beta detection rate") : L10n::tr("Not evaluated");
    // The notice is centred on the plot area. std::max keeps its start inside the one-pixel frame
    // when it is wider than the plot.
    const int x = plot.Area.LeftMargin + (plot.Area.PlotWidth - TextWidth(painter, text)) / 2;
    const int y = plot.Area.TopMargin + (plot.Area.PlotHeight - TextHeight(painter)) / 2;
    WriteText(painter, std::max(x, 1), y, text);
}

// The date is centred 15 pixels below the baseline, with the time one text line under it.
void DrawTimeLabels(QPainter& painter, int x, int y0, const QString& date, const QString& time) {
    WriteText(painter, x - TextWidth(painter, date) / 2, y0 + 15, date);
    WriteText(painter, x - TextWidth(painter, time) / 2, y0 + 15 + TextHeight(painter), time);
}

// Each interval gets a tick at its right edge: 10 pixels long on every spacing-th interval and 5
// otherwise. spacing is computed from the start's date width with the painter's own metrics, just
// as TimeAxisLabels computes it, so the long ticks fall where labels may stand.
void DrawTimeAxis(QPainter& painter, const TPlot& plot, int32_t boxWidth) {
    const int32_t y0 = plot.Baseline();
    SetPen(painter, Black, 1);
    Line(painter, plot.Area.LeftMargin, y0, plot.Area.LeftMargin + plot.Area.PlotWidth, y0);
    const int32_t spacing = LabelSpacing(TextWidth(painter, StampDateText(plot.Results.StartTime)), plot.W);
    for (int32_t k = 1; k <= plot.N; ++k) Line(painter, plot.X(k), y0, plot.X(k), y0 + (k % spacing == 0 ? 10 : 5));
    for (const TAxisLabel& label : TimeAxisLabels(painter.fontMetrics(), plot.Results, plot.Area, boxWidth)) {
        // Label 0 carries the measurement's start, and label k the end time of interval k.
        const TInstrumentTime& stamp =
            label.Interval == 0 ? plot.Results.StartTime : plot.Results.Intervals[label.Interval - 1].EndTime;
        DrawTimeLabels(painter, label.Box.left() + label.Box.width() / 2, y0, StampDateText(stamp),
                       StampTimeText(stamp));
    }
}

// Rounds half to even before printing with no decimals: 2.5 prints as 2.
QString GridLabel(double value) { return QString::number(RoundHalfEven(value), 'f', 0); }

void DrawGrid(QPainter& painter, const TPlot& plot) {
    // GridStepHeight is the grid step in pixels: 2 pixels per unit and a step of 20 give a line
    // every 40 pixels.
    const int32_t step = GridStepHeight(plot.S, plot.G);
    if (step < 1) return;  // a box far below the minimum size has no room for a grid
    SetPen(painter, Gray, 1);
    const int32_t y0 = plot.Baseline();
    const int32_t left = plot.Area.LeftMargin;
    // The j-th line stands step × j pixels above the baseline and is labelled j × G. Lines
    // reaching into the top margin are skipped, and the loop ends at row 0. Since step is at least
    // 1, the loop always ends.
    for (int64_t j = 1;; ++j) {
        const int64_t yj = y0 - step * j;
        if (yj <= 0) break;
        if (yj <= plot.Area.TopMargin) continue;
        const int y = static_cast<int>(yj);
        Line(painter, left - 5, y, left + plot.Area.PlotWidth, y);
        const QString label = GridLabel(j * plot.G);
        WriteText(painter, left - TextWidth(painter, label) - 5, y - Pixels(TextHeight(painter) * 0.5), label);
    }
}

// The unit is written 1.5 text heights above the plot's top, with the name one line above it. The
// title is centred over the plot in the title font, which stays set afterwards.
void DrawTitles(QPainter& painter, const TPlot& plot, const QString& name, const QString& unit, const QString& title) {
    const int top = plot.Area.TopMargin;
    const int unitHeight = TextHeight(painter);
    WriteText(painter, 5, top - Pixels(1.5 * unitHeight) - unitHeight, name);
    WriteText(painter, 5, top - Pixels(1.5 * unitHeight), unit);
    painter.setFont(TitleFont());
    const int left = plot.Area.PlotWidth / 2 + plot.Area.LeftMargin - TextWidth(painter, title) / 2;
    WriteText(painter, left, top - Pixels(1.5 * TextHeight(painter)), title);
}

// Antialiasing is off so lines fall on whole pixels. The black frame is one pixel wide, and the
// white inside is filled only when there is room for it.
void PaintBackground(QPainter& painter, int width, int height) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(PlotFont());
    painter.fillRect(QRect(0, 0, width, height), Black);
    if (width > 2 && height > 2) painter.fillRect(QRect(1, 1, width - 2, height - 2), White);
}

}  // namespace

// The full scale is the larger of the two maxima. Anything below 1, including no positive maximum,
// becomes 1.1. For example, 250 and 300 give 300, while 0.4 and 0 give 1.1.
double FullScale(double largestValue, double largestLimit) {
    // Non-finite maxima cannot set a scale; they count as nothing.
    const double m = std::isfinite(largestValue) ? largestValue : 0.0;
    const double d = std::isfinite(largestLimit) ? largestLimit : 0.0;
    double y = 0;
    if (m > 0 || d > 0) y = m > d ? m : d;
    if (!(y >= 1)) y = 1.1;
    return y;
}

// A tenth of the full scale, passed to LeadingDigitStep.
double GridStep(double fullScale) { return LeadingDigitStep(fullScale / 10); }

// Finds the smallest multiple of the step (rounded half to even, at least 1) that exceeds the full
// scale. A scale of 300 with a step of 30 gives 330, since 300 itself does not exceed it. Its text
// sets the width of the left margin.
double TopLabel(double fullScale, double gridStep) {
    const double step = std::max(1.0, RoundHalfEven(gridStep));
    double label = step;
    for (int j = 2; !(label > fullScale) && std::isfinite(label); ++j) label = step * j;
    return label;
}

// Zero or one interval takes the whole width. Otherwise 600 pixels over 40 intervals gives 15
// each.
double IntervalWidth(int32_t plotWidth, int32_t intervalCount) {
    return intervalCount > 1 ? static_cast<double>(plotWidth) / intervalCount : plotWidth;
}

int32_t IntervalRight(int32_t k, double intervalWidth, int32_t leftMargin) {
    return Pixels(k * intervalWidth) + leftMargin;
}

// Counts the intervals between labels so that a date plus 10 pixels fits. A date of 70 pixels over
// intervals of 15 gives 80/15 ≈ 5.3, which rounds to 5, plus 1 is 6. A width that is not positive
// gives the int32 maximum, leaving only the start label.
int32_t LabelSpacing(int32_t dateTextWidth, double intervalWidth) {
    constexpr int32_t Never = std::numeric_limits<int32_t>::max();
    if (!(intervalWidth > 0)) return Never;
    const int64_t spacing = RoundToInteger((dateTextWidth + 10) / intervalWidth) + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(spacing, 1, Never));
}

int32_t GridStepHeight(double scale, double gridStep) { return Pixels(scale * gridStep); }

// Each label box is as wide as the wider of its date and time, and two lines high. It is centred
// on its tick, then moved to start at x ≥ 1 and to end before boxWidth - 1.
std::vector<TAxisLabel> TimeAxisLabels(const QFontMetrics& metrics, const TMeasurementData& results,
                                       const TPlotGeometry& area, int32_t boxWidth) {
    const int32_t n = IntervalsOf(results);
    const double w = IntervalWidth(area.PlotWidth, n);
    const int32_t top = area.TopMargin + area.PlotHeight + 15;
    const auto label = [&](int32_t k, int32_t x, const TInstrumentTime& stamp) {
        const int32_t width =
            std::max(metrics.horizontalAdvance(StampDateText(stamp)), metrics.horizontalAdvance(StampTimeText(stamp)));
        const int32_t left = std::max(1, std::min(x - width / 2, boxWidth - 1 - width));
        return TAxisLabel{k, QRect(left, top, width, 2 * metrics.height())};
    };
    std::vector<TAxisLabel> labels{label(0, area.LeftMargin, results.StartTime)};
    // k is 64-bit so adding a spacing of the int32 maximum cannot overflow.
    const int64_t spacing = LabelSpacing(metrics.horizontalAdvance(StampDateText(results.StartTime)), w);
    for (int64_t k = spacing; k <= n; k += spacing)
        labels.push_back(label(static_cast<int32_t>(k), IntervalRight(static_cast<int32_t>(k), w, area.LeftMargin),
                               results.Intervals[k - 1].EndTime));
    // Moved inwards, the last label can reach over the one before it, which then gives
    // way; the start's label stays.
    const auto apart = [](const TAxisLabel& a, const TAxisLabel& b) { return a.Box.right() + 2 < b.Box.left(); };
    // Walking back from the last label to the third, each label that does not clear its surviving
    // successor by more than 2 pixels is erased. The last label therefore always stays.
    for (size_t i = labels.size() - 1; i >= 2; --i)
        if (!apart(labels[i - 1], labels[i])) labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(i) - 1);
    // The second label gives way to the start's label only when more than two remain; with just
    // two, both stay.
    if (labels.size() > 2 && !apart(labels[0], labels[1])) labels.erase(labels.begin() + 1);
    return labels;
}

// Maps a pixel column to the 1-based interval under it, using the geometry PaintTimeDistribution
// handed back. With a left margin of 50 and intervals of 15, x = 72 gives trunc(22/15) + 1 = 2.
// Positions beyond the last interval give 0.
int32_t IntervalAt(int32_t x, const TPlotGeometry& geometry, int32_t intervalCount) {
    const double w = IntervalWidth(geometry.PlotWidth, intervalCount);
    if (!(w > 0)) return 0;
    const double k = std::trunc((x - geometry.LeftMargin) / w) + 1;
    return (k < 1 || k > intervalCount) ? 0 : static_cast<int32_t>(k);
}

QFont PlotFont() { return WindowFont(11, false); }
QFont TitleFont() { return WindowFont(13, true); }

void PaintTimeDistribution(QPainter& painter, int width, int height, const TMeasurementData* results, TView view,
                           bool errorBars, const QString& title, TPlotGeometry& geometry) {
    PaintBackground(painter, width, height);
    // Null or invalid results leave only the background, and geometry is not written.
    if (!results || results->ResultsValid != 1) return;

    const TViewRow& row = RowOf(view);
    const QString name = QCoreApplication::translate("TimeDistribution", row.AxisName);
    const QString unit = AxisUnit(*results, row);
    const double largestLimit = AtMaxIndex(*results, row.LimitMaxIndex, row.Limit);

    TPlotGeometry area;
    area.TopMargin = 60;
    StampDateText(results->StartTime);  // a start that is no date ends the drawing before anything is drawn
    // Below the plot there is room for the 15-pixel gap, two text lines of time labels and 10 more
    // pixels.
    area.PlotHeight = height - area.TopMargin - 2 * TextHeight(painter) - 25;
    const double y = FullScale(LargestValue(*results, row), largestLimit);
    const double g = GridStep(y);
    const QString topLabel = FormatFixed(TopLabel(y, g), 6, 3);
    // Widths are measured in the plot font set by PaintBackground. The margin fits the widest of
    // the axis name, the unit and the top grid label, plus 10.
    area.LeftMargin = std::max({TextWidth(painter, name), TextWidth(painter, unit), TextWidth(painter, topLabel)}) + 10;
    area.PlotWidth = width - area.LeftMargin - 10;
    const int32_t n = IntervalsOf(*results);
    // S maps the full scale onto the plot height.
    const TPlot plot{*results, row, n, y, area.PlotHeight / y, g, IntervalWidth(area.PlotWidth, n), area};
    geometry = area;

    // Each step paints over the earlier ones: limit bars lie under the curve, the grid and axes
    // over it, and the notice on top of all.
    DrawLimitBars(painter, plot);
    DrawValues(painter, plot, errorBars);
    DrawTimeAxis(painter, plot, width);
    DrawGrid(painter, plot);
    SetPen(painter, Black, 1);
    Line(painter, area.LeftMargin, plot.Baseline() - Pixels(y * plot.S), area.LeftMargin, plot.Baseline());
    DrawTitles(painter, plot, name, unit, title);
    // DrawTitles leaves the title font set, so the notice needs the plot font back.
    painter.setFont(PlotFont());
    DrawNotEvaluated(painter, plot);
}
