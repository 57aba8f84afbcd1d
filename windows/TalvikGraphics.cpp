#include "TalvikGraphics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "Accessibility.h"
#include "PlotOutput.h"
#include "evaluation/NimbrelTimeConversions.h"
#include "gui/ErrorReport.h"
#include "platform/NumberForms.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(TimeDistribution)
};
}  // namespace

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Silver(192, 192, 192);
const QColor Gray(128, 128, 128);
const QColor Red(255, 0, 0);

QFont WindowFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

enum class TUnitKind { Counts, Dose, Exposure, Concentration };

struct TViewRow {
    const char* Entry;
    double TIntervalResults::*Value;
    double TIntervalResults::*Error;  // none for counts
    double TIntervalResults::*Limit;  // none for counts
    int32_t TMeasurementData::*ValueMaxIndex;
    int32_t TMeasurementData::*LimitMaxIndex;  // none for counts
    const char* AxisName;
    TUnitKind Unit;
    bool Steps;    // a dose or a concentration holds for the whole interval
    int Decimals;  // of the read-out
};

using R = TIntervalResults;
using M = TMeasurementData;

// The doses take the error and the scale of their exposure: the evaluation keeps
// no maximum of its own for a dose.
const TViewRow Views[ViewCount] = {
    {QT_TRANSLATE_NOOP("TimeDistribution", "Dose - Alpha"), &R::AlphaDose, &R::AlphaExposureError, &R::AlphaDoseDL,
     &M::AlphaExposureMaxIndex, &M::AlphaExposureDLMaxIndex, QT_TRANSLATE_NOOP("TimeDistribution", "Dose"),
     TUnitKind::Dose, true, 1},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Dose - Beta"), &R::BetaDose, &R::BetaExposureError, &R::BetaDoseDL,
     &M::BetaExposureMaxIndex, &M::BetaExposureDLMaxIndex, QT_TRANSLATE_NOOP("TimeDistribution", "Dose"),
     TUnitKind::Dose, true, 1},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Total counts - Alpha"), &R::AlphaCounts, nullptr, nullptr,
     &M::AlphaCountsMaxIndex, nullptr, QT_TRANSLATE_NOOP("TimeDistribution", "Alpha"), TUnitKind::Counts, false, 0},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Total counts - Beta"), &R::BetaCounts, nullptr, nullptr,
     &M::BetaCountsMaxIndex, nullptr, QT_TRANSLATE_NOOP("TimeDistribution", "Beta"), TUnitKind::Counts, false, 0},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Exposure - Alpha"), &R::AlphaExposure, &R::AlphaExposureError,
     &R::AlphaExposureDL, &M::AlphaExposureMaxIndex, &M::AlphaExposureDLMaxIndex,
     QT_TRANSLATE_NOOP("TimeDistribution", "Exposure"), TUnitKind::Exposure, true, 1},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Exposure - Beta"), &R::BetaExposure, &R::BetaExposureError,
     &R::BetaExposureDL, &M::BetaExposureMaxIndex, &M::BetaExposureDLMaxIndex,
     QT_TRANSLATE_NOOP("TimeDistribution", "Exposure"), TUnitKind::Exposure, true, 1},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Concentration - Alpha"), &R::AlphaConcentration,
     &R::AlphaConcentrationError, &R::AlphaConcentrationDL, &M::AlphaConcentrationMaxIndex,
     &M::AlphaConcentrationDLMaxIndex, QT_TRANSLATE_NOOP("TimeDistribution", "Concentration"), TUnitKind::Concentration,
     true, 1},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Concentration - Beta"), &R::BetaConcentration, &R::BetaConcentrationError,
     &R::BetaConcentrationDL, &M::BetaConcentrationMaxIndex, &M::BetaConcentrationDLMaxIndex,
     QT_TRANSLATE_NOOP("TimeDistribution", "Concentration"), TUnitKind::Concentration, true, 1},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Avg. concentration - Alpha"), &R::AlphaAvgConcentration,
     &R::AlphaAvgConcentrationError, &R::AlphaAvgConcentrationDL, &M::AlphaAvgConcentrationMaxIndex,
     &M::AlphaAvgConcentrationDLMaxIndex, QT_TRANSLATE_NOOP("TimeDistribution", "Avg. concentration"),
     TUnitKind::Concentration, true, 3},
    {QT_TRANSLATE_NOOP("TimeDistribution", "Avg. concentration - Beta"), &R::BetaAvgConcentration,
     &R::BetaAvgConcentrationError, &R::BetaAvgConcentrationDL, &M::BetaAvgConcentrationMaxIndex,
     &M::BetaAvgConcentrationDLMaxIndex, QT_TRANSLATE_NOOP("TimeDistribution", "Avg. concentration"),
     TUnitKind::Concentration, true, 3},
};

const TViewRow& RowOf(TView view) {
    const int index = static_cast<int>(view);
    return Views[(index >= 0 && index < ViewCount) ? index : 0];
}

QString AxisUnit(const TMeasurementData& results, const TViewRow& row) {
    switch (row.Unit) {
    case TUnitKind::Counts: return L10n::tr("[counts]");
    case TUnitKind::Dose: return results.Units.DoseUnit;
    case TUnitKind::Exposure: return results.Units.ExposureUnit;
    case TUnitKind::Concentration: return results.Units.ConcentrationUnit;
    }
    return {};
}

QString ReadoutUnit(const TMeasurementData& results, const TViewRow& row) {
    if (row.Unit == TUnitKind::Counts) return L10n::tr("counts ");
    return AxisUnit(results, row) + QLatin1Char(' ');
}

// The record says how many intervals it holds; never read past its room.
int32_t IntervalsOf(const TMeasurementData& results) { return std::clamp(results.IntervalCount, 0, MaxIntervals); }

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

double LargestValue(const TMeasurementData& results, const TViewRow& row) {
    const double value = AtMaxIndex(results, row.ValueMaxIndex, row.Value);
    const double error = AtMaxIndex(results, row.ValueMaxIndex, row.Error);
    return value * (1 + error / 100);
}

// Pixel coordinates stay in a range the painter handles, whatever a value holds.
constexpr int64_t PixelLimit = 1 << 20;
int32_t Pixels(double value) {
    return static_cast<int32_t>(std::clamp<int64_t>(RoundToInteger(value), -PixelLimit, PixelLimit));
}

int TextWidth(const QPainter& painter, const QString& text) { return painter.fontMetrics().horizontalAdvance(text); }
int TextHeight(const QPainter& painter) { return painter.fontMetrics().height(); }

// Text with its top-left corner at (x, y), black on a white cell.
void WriteText(QPainter& painter, int x, int y, const QString& text) {
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), White);
    const QPen pen = painter.pen();
    painter.setPen(Black);
    painter.drawText(x, y + metrics.ascent(), text);
    painter.setPen(pen);
}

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

void DrawLimitBars(QPainter& painter, const TPlot& plot) {
    if (!plot.View.Limit) return;
    for (int32_t k = 1; k <= plot.N; ++k) {
        const double limit = Field(plot.Results, k, plot.View.Limit);
        if (!(limit > 0)) continue;  // a limit of 0, below 0 or not a number has no bar
        const QRect bar(QPoint(plot.X(k - 1), plot.At(limit)), QPoint(plot.X(k) - 1, plot.Baseline() - 1));
        painter.fillRect(bar.normalized(), Silver);
    }
}

void DrawMarker(QPainter& painter, int x, int y, bool errorBars) {
    // The width-2 pen of the marker's outline makes it one pixel larger all round.
    const int grow = errorBars ? 0 : 1;
    painter.fillRect(QRect(QPoint(x - 3 - grow, y - 3 - grow), QPoint(x + 2 + grow, y + 2 + grow)), Black);
}

void DrawErrorBar(QPainter& painter, int x, int y, int half) {
    SetPen(painter, Black, 1);
    Line(painter, x - 3, y + half, x + 3, y + half);
    Line(painter, x, y + half, x, y - half);
    Line(painter, x - 3, y - half, x + 3, y - half);
}

bool Evaluated(const TPlot& plot, int32_t k) {
    return !plot.View.Limit ||
           !NotEvaluated(Field(plot.Results, k, plot.View.Value), Field(plot.Results, k, plot.View.Limit));
}

// An interval that was not evaluated has no point, and the curve breaks there.
void DrawValues(QPainter& painter, const TPlot& plot, bool errorBars) {
    int32_t previousY = 0;
    bool joined = false;  // the previous interval has a point to join
    for (int32_t k = 1; k <= plot.N; ++k) {
        if (!Evaluated(plot, k)) {
            joined = false;
            continue;
        }
        double v = Field(plot.Results, k, plot.View.Value);
        const double e = Field(plot.Results, k, plot.View.Error);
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
        if (errorBars) DrawErrorBar(painter, x, y, Pixels(v * plot.S * e / 100));
        previousY = y;
        joined = true;
    }
}

bool BetaView(const TViewRow& row) {
    for (const TView view :
         {TView::DoseBeta, TView::ExposureBeta, TView::ConcentrationBeta, TView::AvgConcentrationBeta})
        if (&row == &RowOf(view)) return true;
    return false;
}

// A view none of whose intervals could be evaluated says so across the plot, with the
// reason when it is the missing beta detection rate.
void DrawNotEvaluated(QPainter& painter, const TPlot& plot) {
    if (plot.N == 0) return;
    for (int32_t k = 1; k <= plot.N; ++k)
        if (Evaluated(plot, k)) return;
    const bool noRate = BetaView(plot.View) && !(plot.Results.Coefficients.BetaDetectionRate > 0);
    const QString text =
        noRate ? L10n::tr("Not evaluated: the measurement holds no beta detection rate") : L10n::tr("Not evaluated");
    const int x = plot.Area.LeftMargin + (plot.Area.PlotWidth - TextWidth(painter, text)) / 2;
    const int y = plot.Area.TopMargin + (plot.Area.PlotHeight - TextHeight(painter)) / 2;
    WriteText(painter, std::max(x, 1), y, text);
}

void DrawTimeLabels(QPainter& painter, int x, int y0, const QString& date, const QString& time) {
    WriteText(painter, x - TextWidth(painter, date) / 2, y0 + 15, date);
    WriteText(painter, x - TextWidth(painter, time) / 2, y0 + 15 + TextHeight(painter), time);
}

void DrawTimeAxis(QPainter& painter, const TPlot& plot, int32_t boxWidth) {
    const int32_t y0 = plot.Baseline();
    SetPen(painter, Black, 1);
    Line(painter, plot.Area.LeftMargin, y0, plot.Area.LeftMargin + plot.Area.PlotWidth, y0);
    const int32_t spacing = LabelSpacing(TextWidth(painter, StampDateText(plot.Results.StartTime)), plot.W);
    for (int32_t k = 1; k <= plot.N; ++k) Line(painter, plot.X(k), y0, plot.X(k), y0 + (k % spacing == 0 ? 10 : 5));
    for (const TAxisLabel& label : TimeAxisLabels(painter.fontMetrics(), plot.Results, plot.Area, boxWidth)) {
        const TInstrumentTime& stamp =
            label.Interval == 0 ? plot.Results.StartTime : plot.Results.Intervals[label.Interval - 1].EndTime;
        DrawTimeLabels(painter, label.Box.left() + label.Box.width() / 2, y0, StampDateText(stamp),
                       StampTimeText(stamp));
    }
}

QString GridLabel(double value) { return QString::number(RoundHalfEven(value), 'f', 0); }

void DrawGrid(QPainter& painter, const TPlot& plot) {
    const int32_t step = GridStepHeight(plot.S, plot.G);
    if (step < 1) return;  // a box far below the minimum size has no room for a grid
    SetPen(painter, Gray, 1);
    const int32_t y0 = plot.Baseline();
    const int32_t left = plot.Area.LeftMargin;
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

void DrawTitles(QPainter& painter, const TPlot& plot, const QString& name, const QString& unit, const QString& title) {
    const int top = plot.Area.TopMargin;
    const int unitHeight = TextHeight(painter);
    WriteText(painter, 5, top - Pixels(1.5 * unitHeight) - unitHeight, name);
    WriteText(painter, 5, top - Pixels(1.5 * unitHeight), unit);
    painter.setFont(TitleFont());
    const int left = plot.Area.PlotWidth / 2 + plot.Area.LeftMargin - TextWidth(painter, title) / 2;
    WriteText(painter, left, top - Pixels(1.5 * TextHeight(painter)), title);
}

void PaintBackground(QPainter& painter, int width, int height) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(PlotFont());
    painter.fillRect(QRect(0, 0, width, height), Black);
    if (width > 2 && height > 2) painter.fillRect(QRect(1, 1, width - 2, height - 2), White);
}

}  // namespace

QString ViewEntry(TView view) { return QString::fromUtf8(RowOf(view).Entry); }
QString ViewText(TView view) { return QCoreApplication::translate("TimeDistribution", RowOf(view).Entry); }

int OfferedViewCount(uint8_t filterAnalysis) { return filterAnalysis == 0 ? ViewCount : ViewCount - 2; }

double FullScale(double largestValue, double largestLimit) {
    // Non-finite maxima cannot set a scale; they count as nothing.
    const double m = std::isfinite(largestValue) ? largestValue : 0.0;
    const double d = std::isfinite(largestLimit) ? largestLimit : 0.0;
    double y = 0;
    if (m > 0 || d > 0) y = m > d ? m : d;
    if (!(y >= 1)) y = 1.1;
    return y;
}

double GridStep(double fullScale) { return LeadingDigitStep(fullScale / 10); }

double TopLabel(double fullScale, double gridStep) {
    const double step = std::max(1.0, RoundHalfEven(gridStep));
    double label = step;
    for (int j = 2; !(label > fullScale) && std::isfinite(label); ++j) label = step * j;
    return label;
}

double IntervalWidth(int32_t plotWidth, int32_t intervalCount) {
    return intervalCount > 1 ? static_cast<double>(plotWidth) / intervalCount : plotWidth;
}

int32_t IntervalRight(int32_t k, double intervalWidth, int32_t leftMargin) {
    return Pixels(k * intervalWidth) + leftMargin;
}

int32_t LabelSpacing(int32_t dateTextWidth, double intervalWidth) {
    constexpr int32_t Never = std::numeric_limits<int32_t>::max();
    if (!(intervalWidth > 0)) return Never;
    const int64_t spacing = RoundToInteger((dateTextWidth + 10) / intervalWidth) + 1;
    return static_cast<int32_t>(std::clamp<int64_t>(spacing, 1, Never));
}

int32_t GridStepHeight(double scale, double gridStep) { return Pixels(scale * gridStep); }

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
    const int64_t spacing = LabelSpacing(metrics.horizontalAdvance(StampDateText(results.StartTime)), w);
    for (int64_t k = spacing; k <= n; k += spacing)
        labels.push_back(label(static_cast<int32_t>(k), IntervalRight(static_cast<int32_t>(k), w, area.LeftMargin),
                               results.Intervals[k - 1].EndTime));
    // Moved inwards, the last label can reach over the one before it, which then gives
    // way; the start's label stays.
    const auto apart = [](const TAxisLabel& a, const TAxisLabel& b) { return a.Box.right() + 2 < b.Box.left(); };
    for (size_t i = labels.size() - 1; i >= 2; --i)
        if (!apart(labels[i - 1], labels[i])) labels.erase(labels.begin() + static_cast<std::ptrdiff_t>(i) - 1);
    if (labels.size() > 2 && !apart(labels[0], labels[1])) labels.erase(labels.begin() + 1);
    return labels;
}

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
    if (!results || results->ResultsValid != 1) return;

    const TViewRow& row = RowOf(view);
    const QString name = QCoreApplication::translate("TimeDistribution", row.AxisName);
    const QString unit = AxisUnit(*results, row);
    const double largestLimit = AtMaxIndex(*results, row.LimitMaxIndex, row.Limit);

    TPlotGeometry area;
    area.TopMargin = 60;
    StampDateText(results->StartTime);  // a start that is no date ends the drawing before anything is drawn
    area.PlotHeight = height - area.TopMargin - 2 * TextHeight(painter) - 25;
    const double y = FullScale(LargestValue(*results, row), largestLimit);
    const double g = GridStep(y);
    const QString topLabel = FormatFixed(TopLabel(y, g), 6, 3);
    area.LeftMargin = std::max({TextWidth(painter, name), TextWidth(painter, unit), TextWidth(painter, topLabel)}) + 10;
    area.PlotWidth = width - area.LeftMargin - 10;
    const int32_t n = IntervalsOf(*results);
    const TPlot plot{*results, row, n, y, area.PlotHeight / y, g, IntervalWidth(area.PlotWidth, n), area};
    geometry = area;

    DrawLimitBars(painter, plot);
    DrawValues(painter, plot, errorBars);
    DrawTimeAxis(painter, plot, width);
    DrawGrid(painter, plot);
    SetPen(painter, Black, 1);
    Line(painter, area.LeftMargin, plot.Baseline() - Pixels(y * plot.S), area.LeftMargin, plot.Baseline());
    DrawTitles(painter, plot, name, unit, title);
    painter.setFont(PlotFont());
    DrawNotEvaluated(painter, plot);
}

TReadout IntervalReadout(const TMeasurementData& results, TView view, int32_t k) {
    const TViewRow& row = RowOf(view);
    const TIntervalResults& interval = results.Intervals[std::clamp(k, 1, MaxIntervals) - 1];
    const double v = interval.*row.Value;
    const QString unit = ReadoutUnit(results, row);
    TReadout readout;
    QString value;
    if (row.Limit && NotEvaluated(v, interval.*row.Limit)) {
        value = NotEvaluatedText();
        readout.Colour = Gray;
    } else if (v >= 0) {
        value = FormatFixed(v, 6, row.Decimals) + QLatin1Char(' ') + unit;
        readout.Colour = row.Error ? Red : Black;
        if (row.Error)
            value += QChar(0x00B1) + QStringLiteral("%1").arg(FormatInteger(RoundToInteger(interval.*row.Error)), 3) +
                     QLatin1Char('%');
    } else {
        const double limit = row.Limit ? interval.*row.Limit : 0.0;
        value = QStringLiteral("< ") + FormatFixed(limit, 6, row.Decimals) + QLatin1Char(' ') + unit;
        readout.Colour = Gray;
    }
    readout.Value = StampDateTimeText(interval.EndTime) + QStringLiteral("  ") + value;
    readout.LifeTime = L10n::tr("Life Time: ") + FormatFixed(interval.PumpTimePercent, 5, 2) + QStringLiteral(" %");
    return readout;
}

QString TimeDistributionDescription(const TMeasurementData* results, TView view) {
    if (!results || results->ResultsValid != 1) return L10n::tr("No results");
    const TViewRow& row = RowOf(view);
    const QString unit = row.Unit == TUnitKind::Counts ? L10n::tr("counts") : AxisUnit(*results, row);
    const int32_t n = IntervalsOf(*results);
    QString text = L10n::tr("%1 in %2 over %3 intervals").arg(ViewText(view), unit, FormatInteger(n));
    const int32_t k = results->*row.ValueMaxIndex;
    if (k < 1 || k > n) return text;
    const TIntervalResults& largest = results->Intervals[k - 1];
    const double value = largest.*row.Value;
    if (!(value > 0) && row.Limit) return text + L10n::tr("; every value below the detection limit");
    return text + L10n::tr("; largest value %1 %2 at %3")
                      .arg(FormatFixed(value, 6, row.Decimals), unit, StampDateTimeText(largest.EndTime));
}

// ---------------------------------------------------------------------------
// The window

TGraphicPaintBox::TGraphicPaintBox(TGraphicWindow* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphicPaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    owner_->PaintBox(painter, event->rect());
    if (!hasFocus()) return;
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    focus.backgroundColor = White;
    painter.setClipping(false);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void TGraphicPaintBox::keyPressEvent(QKeyEvent* event) {
    const TMeasurementData* results = owner_->Results;
    const int32_t n = results && results->ResultsValid == 1 ? IntervalsOf(*results) : 0;
    const int32_t k = owner_->CursorInterval();
    int32_t target = 0;
    switch (event->key()) {
    case Qt::Key_Left: target = k == 0 ? n : std::max(k - 1, 1); break;
    case Qt::Key_Right: target = k == 0 ? 1 : std::min(k + 1, n); break;
    case Qt::Key_Home: target = 1; break;
    case Qt::Key_End: target = n; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (n > 0) owner_->MoveCursorToInterval(target);
}

void TGraphicPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) return;
    const QPoint at = event->position().toPoint();
    owner_->MoveCursor(at.x(), at.y());
}

namespace {

void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

TGraphicWindow::TGraphicWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(L10n::tr("Sorbel Time Distribution"));
    setFont(WindowFont(13, false));
    UseDesignPalette(this);
    GraphicPanel = new QWidget(this);
    GraphicPaintBox = new TGraphicPaintBox(this, GraphicPanel);
    GraphicPaintBox->setGeometry(10, 10, 821, 520);
    ViewSelectionComboBox = new QComboBox(GraphicPanel);
    ViewSelectionComboBox->setEditable(false);
    ViewSelectionComboBox->setGeometry(10, 544, 177, ViewSelectionComboBox->sizeHint().height());
    ErrorBarCheckBox = new QCheckBox(L10n::tr("Show Error Bars"), GraphicPanel);
    ErrorBarCheckBox->setGeometry(8, 584, 177, 17);
    ValueLabel = new QLabel(L10n::tr("Value"), GraphicPanel);
    ValueLabel->setFont(WindowFont(17, true));
    ValueLabel->move(218, 548);
    LifeTimeLabel = new QLabel(L10n::tr("Life Time"), GraphicPanel);
    LifeTimeLabel->move(218, 574);
    resize(856, 631);
    FillSelector();

    connect(ViewSelectionComboBox, &QComboBox::activated, this, [this] { SelectView(); });
    connect(ErrorBarCheckBox, &QCheckBox::toggled, this, [this] { ShowTimeDistribution(); });

    GraphicPaintBox->setFocusPolicy(Qt::StrongFocus);
    Describe(GraphicPaintBox, L10n::tr("Time distribution"), TimeDistributionDescription(nullptr, View));
    NameList(ViewSelectionComboBox, L10n::tr("View"), L10n::tr("The quantity the plot shows"));
    Describe(ErrorBarCheckBox, ErrorBarCheckBox->text());
    Describe(ValueLabel, L10n::tr("Value"), L10n::tr("The interval under the cursor"));
    Describe(LifeTimeLabel, L10n::tr("Life Time"), L10n::tr("The pump time share of that interval"));
    SetTabChain({ViewSelectionComboBox, ErrorBarCheckBox, GraphicPaintBox});
    InstallPlotMenu(GraphicPaintBox,
                    [this](QPainter& painter, int width, int height) { PaintPlot(painter, width, height); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TGraphicWindow::PaintPlot(QPainter& painter, int width, int height) const {
    TPlotGeometry geometry;
    PaintTimeDistribution(painter, width, height, Results, View, ErrorBarCheckBox->isChecked(),
                          ViewSelectionComboBox->currentText(), geometry);
}

void TGraphicWindow::OpenFor(TMeasurementData* results) {
    Results = results;
    if (isVisible()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    } else {
        show();
    }
    raise();
    activateWindow();
}

void TGraphicWindow::FillSelector() {
    ViewSelectionComboBox->clear();
    const int count = OfferedViewCount(Results ? Results->FilterAnalysis : 0);
    for (int position = 0; position < count; ++position)
        ViewSelectionComboBox->addItem(ViewText(static_cast<TView>(position)));
    ViewSelectionComboBox->setCurrentIndex(0);
}

void TGraphicWindow::GraphicWindowShow() {
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(QSize(800, 500) - frame);
    if (const QScreen* screen = this->screen()) {
        QRect outer(QPoint(), QSize(800, 500));
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }
    FillSelector();
    View = TView::DoseAlpha;
    ArrangeControls();
    // The results may have changed while the window was hidden.
    plotStale_ = true;
    CursorX.reset();
    GraphicPaintBox->update();
}

void TGraphicWindow::SetWindowLimits() {
    CursorX.reset();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize smallest = QSize(750, 400) - frame;
    setMinimumSize(smallest);
    if (width() < smallest.width() || height() < smallest.height()) resize(size().expandedTo(smallest));
    ArrangeControls();
}

void TGraphicWindow::ArrangeControls() {
    GraphicPanel->setGeometry(rect());
    const int panelWidth = GraphicPanel->width();
    const int panelHeight = GraphicPanel->height();
    GraphicPaintBox->setGeometry(10, 10, panelWidth - 20, panelHeight - 110);
    const int boxHeight = GraphicPaintBox->height();
    ViewSelectionComboBox->move(10, boxHeight + 25);
    ErrorBarCheckBox->move(10, ViewSelectionComboBox->y() + ViewSelectionComboBox->height() + 10);
    const int labelWidth = std::max(0, panelWidth - ValueLabel->x() - 10);
    ValueLabel->setGeometry(ValueLabel->x(), boxHeight + 25, labelWidth, ValueLabel->sizeHint().height());
    LifeTimeLabel->setGeometry(LifeTimeLabel->x(), ValueLabel->y() + ValueLabel->height() + 5, labelWidth,
                               LifeTimeLabel->sizeHint().height());
}

void TGraphicWindow::FormActivate() {
    ValueLabel->clear();
    LifeTimeLabel->clear();
    GraphicPaintBox->setEnabled(true);
}

void TGraphicWindow::FormDeactivate() { GraphicPaintBox->setEnabled(false); }

void TGraphicWindow::SelectView() {
    CursorX.reset();
    const int position = ViewSelectionComboBox->currentIndex();
    if (position >= 0 && position < ViewCount) View = static_cast<TView>(position);
    DrawTimeDistribution();
}

void TGraphicWindow::ShowTimeDistribution() { DrawTimeDistribution(); }

void TGraphicWindow::DrawTimeDistribution() {
    GraphicPaintBox->update();
    RenderPlot();
}

void TGraphicWindow::RenderPlot() {
    plotStale_ = false;
    CursorX.reset();
    GraphicPaintBox->setAccessibleDescription(TimeDistributionDescription(Results, View));
    TPlotGeometry geometry{TopMargin, LeftMargin, PlotWidth, PlotHeight};
    RenderPlotInto(
        plotImage_,
        [&](QPainter& painter, int width, int height) {
            PaintTimeDistribution(painter, width, height, Results, View, ErrorBarCheckBox->isChecked(),
                                  ViewSelectionComboBox->currentText(), geometry);
        },
        GraphicPaintBox->size(), GraphicPaintBox->devicePixelRatioF());
    TopMargin = geometry.TopMargin;
    LeftMargin = geometry.LeftMargin;
    PlotWidth = geometry.PlotWidth;
    PlotHeight = geometry.PlotHeight;
}

void TGraphicWindow::PaintBox(QPainter& painter, const QRect& area) {
    if (plotStale_ || plotImage_.deviceIndependentSize().toSize() != GraphicPaintBox->size()) {
        // A time stamp that is not a date ends the drawing; it is reported after the
        // paint, not from inside it, and the part drawn so far stays on screen.
        try {
            RenderPlot();
        } catch (const std::exception&) {
            QMetaObject::invokeMethod(
                this,
                [failure = std::current_exception()] {
                    try {
                        std::rethrow_exception(failure);
                    } catch (const std::exception& error) {
                        ReportError(error);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    painter.setClipRect(area);
    painter.drawImage(0, 0, plotImage_);
    if (!CursorX) return;
    // One screen pixel wide at every scale (a pen of one logical pixel covers one or
    // two screen columns at 150 %, depending on where the line falls).
    painter.setPen(QPen(Red, 0));
    painter.drawLine(*CursorX, TopMargin, *CursorX, TopMargin + PlotHeight - 1);
}

// At a fractional scale the strip and the line are each rounded to screen pixels on
// their own, and a strip one logical pixel wide can miss the line it should repaint:
// the strip takes a logical pixel on either side.
void TGraphicWindow::UpdateCursorColumn(int32_t x) {
    GraphicPaintBox->update(QRect(x - 1, 0, 3, GraphicPaintBox->height()));
}

void TGraphicWindow::MoveCursor(int x, int /*y*/) {
    if (!Results || Results->ResultsValid != 1) {
        ValueLabel->clear();
        LifeTimeLabel->clear();
        return;
    }
    if (x > LeftMargin && x < LeftMargin + PlotWidth) {
        if (CursorX) UpdateCursorColumn(*CursorX);
        CursorX = x;
        UpdateCursorColumn(x);
    }
    const TPlotGeometry geometry{TopMargin, LeftMargin, PlotWidth, PlotHeight};
    const int32_t k = IntervalAt(x, geometry, IntervalsOf(*Results));
    if (k != 0) ShowReadout(k);
}

void TGraphicWindow::ShowReadout(int32_t k) {
    readoutInterval_ = k;
    const TReadout readout = IntervalReadout(*Results, View, k);
    ValueLabel->setText(readout.Value);
    SetTextColour(ValueLabel, readout.Colour);
    LifeTimeLabel->setText(readout.LifeTime);
}

int32_t TGraphicWindow::CursorInterval() const {
    if (!CursorX || !Results || Results->ResultsValid != 1) return 0;
    if (readoutInterval_ >= 1 && readoutInterval_ <= IntervalsOf(*Results)) return readoutInterval_;
    return IntervalAt(*CursorX, TPlotGeometry{TopMargin, LeftMargin, PlotWidth, PlotHeight}, IntervalsOf(*Results));
}

// The read-out goes by the interval, not by the line's pixel: narrower than a pixel
// (2048 intervals on some 700), several intervals share a column, and each must still
// be reached one by one. The line stands within the interval's columns, inside the plot.
void TGraphicWindow::MoveCursorToInterval(int32_t k) {
    if (!Results || Results->ResultsValid != 1) return;
    const int32_t n = IntervalsOf(*Results);
    if (k < 1 || k > n) return;
    const double w = IntervalWidth(PlotWidth, n);
    const int32_t left = IntervalRight(k - 1, w, LeftMargin);
    const int32_t x =
        std::clamp(left + (IntervalRight(k, w, LeftMargin) - left) / 2, LeftMargin + 1, LeftMargin + PlotWidth - 1);
    if (CursorX) UpdateCursorColumn(*CursorX);
    CursorX = x;
    UpdateCursorColumn(x);
    ShowReadout(k);
}

void TGraphicWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) GraphicWindowShow();
    QWidget::showEvent(event);
}

void TGraphicWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SetWindowLimits();
}

void TGraphicWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QWidget::changeEvent(event);
}
