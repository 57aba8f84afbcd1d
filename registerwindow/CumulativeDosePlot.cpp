/*
 * Draws one worker's cumulative dose through a chosen year as a staircase over the months, with a
 * grid, month names, the investigation level and the annual limit. CumulativeSteps turns the
 * year's measurements into running totals at fractions of the year. DosePlotLayout fixes the pixel
 * box and the scale from the full scale, and YearX and DoseY map fractions and displayed doses
 * into that box. PaintCumulativeDose paints everything onto any painter of a given size, and
 * CumulativeDoseDescription puts the same figures into words. TCumulativeDoseBox keeps the data,
 * repaints after each change and hands the same painting to its plot menu.
 */
#include "CumulativeDosePlot.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"
#include "register/RegisterTime.h"
#include "windows/Accessibility.h"
#include "windows/PlotOutput.h"
#include "windows/TalvikGraphics.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Gray(128, 128, 128);
const QColor Red(255, 0, 0);
const QColor Olive(128, 128, 0);

// Coordinates far outside the box are held where the painter can still clip them.
int Pixels(double value) { return static_cast<int>(std::clamp<int64_t>(RoundToInteger(value), -30000, 30000)); }

// Years run in UTC here, so a year's length is its calendar length with no daylight-saving hour:
// 2024 gives 366 × 86400 = 31622400 seconds.
QDateTime YearStart(int year) { return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC); }

double SecondsOfYear(int year) { return static_cast<double>(YearStart(year).secsTo(YearStart(year + 1))); }

// Text with its top-left corner at (x, y), on a white cell.
void WriteText(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
    const QFontMetrics metrics = painter.fontMetrics();
    // The white cell hides grid lines and the curve behind the letters. It is as wide as the
    // text's advance and one line high.
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), White);
    painter.setPen(colour);
    painter.drawText(x, y + metrics.ascent(), text);
}

QString DoseLabel(double displayValue) {
    // Grid values are whole numbers from 55 mSv or 5500 mrem of full scale upwards.
    return FormatInteger(RoundToInteger(displayValue));
}

// The plot's texts in its reader's language.
QString Text(const TDosePlotData& data, const char* text) {
    // A reader's language in the data, when one is given, wins over the application's translation,
    // both here and for the decimal separator below.
    return data.Language ? data.Language->Text("RegisterWindow", text) : L10n::tr(text);
}
QChar Separator(const TDosePlotData& data) {
    return data.Language ? data.Language->DecimalSeparator : Regional().decimalSeparator;
}

QString LevelText(double uSv, const TDosePlotData& data) {
    const double value = DisplayedDoseValue(uSv, data.Units, TDoseSize::Year);
    // A value within 1e-9 of a whole number shows with no decimals, so exactly 20 reads "20" and
    // not "20.000". Other values keep one decimal in US units and three otherwise.
    const bool whole = std::abs(value - std::round(value)) < 1e-9;
    return FormatFixed(value, 15, whole ? 0 : (data.Units == TDisplayUnits::US ? 1 : 3), Separator(data)) +
           QLatin1Char(' ') + DoseUnitText(data.Units, TDoseSize::Year);
}

double YearTotalUSv(const TDosePlotData& data) {
    const std::vector<TDoseStep> steps = CumulativeSteps(data.Measurements, data.Year);
    return steps.empty() ? 0.0 : steps.back().TotalUSv;
}

void DrawLimit(QPainter& painter, const TDosePlotLayout& layout, double uSv, const TDosePlotData& data,
               const QString& name, const QColor& colour, Qt::PenStyle style, int width, bool labelRight) {
    const int y = DoseY(DisplayedDoseValue(uSv, data.Units, TDoseSize::Year), layout);
    // A level at or above the top, or at or below the baseline, draws nothing, not even its label.
    if (y <= layout.Top || y >= Baseline(layout)) return;
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(layout.Left + 1, y, layout.Left + layout.PlotWidth, y);
    const QString label = name + QLatin1Char(' ') + LevelText(uSv, data);
    const int textWidth = painter.fontMetrics().horizontalAdvance(label);
    // The label sits just above its line. The callers put the investigation level's label at the
    // left and the annual limit's at the right, so two close levels do not cover each other's
    // text.
    const int x = labelRight ? layout.Left + layout.PlotWidth - textWidth - 5 : layout.Left + 5;
    WriteText(painter, x, y - layout.TextHeight - 2, label, colour);
}

void DrawCurve(QPainter& painter, const TDosePlotLayout& layout, const TDosePlotData& data) {
    const std::vector<TDoseStep> steps = CumulativeSteps(data.Measurements, data.Year);
    QPen pen(Black, 2);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const auto y = [&](double uSv) { return DoseY(DisplayedDoseValue(uSv, data.Units, TDoseSize::Year), layout); };
    // The staircase starts on 1 January at 0. For each measurement it runs level at the previous
    // total up to the measurement's start, then rises to the new total; y0 holds the current
    // total's height.
    int x0 = YearX(0, layout), y0 = y(0);
    QPolygon curve{QPoint(x0, y0)};
    for (const TDoseStep& step : steps) {
        const int x = YearX(step.YearFraction, layout);
        curve << QPoint(x, y0) << QPoint(x, y(step.TotalUSv));
        y0 = y(step.TotalUSv);
    }
    // The last run reaches the curve's end, but never stops short of the last step, so a
    // measurement dated after today still ends the curve at itself.
    const double end = std::max(CurveEnd(data.Year, data.Today), steps.empty() ? 0.0 : steps.back().YearFraction);
    curve << QPoint(YearX(end, layout), y0);
    painter.setPen(pen);
    painter.drawPolyline(curve);
    for (const TDoseStep& step : steps) {
        const int x = YearX(step.YearFraction, layout);
        painter.fillRect(QRect(x - 3, y(step.TotalUSv) - 3, 7, 7), Black);
    }
}

}  // namespace

double YearFraction(const QString& registerTime, int year) {
    const std::optional<TClockTime> time = ParseRegisterTime(registerTime);
    // A text that is not a register time counts as the year's start.
    if (!time) return 0;
    // The clock time is read as UTC, the same frame as YearStart, so no time zone shifts it. For
    // example, "2024-07-02 00:00" is 183 days into 2024, and 183/366 = 0.5. A time outside the
    // year clamps to 0 or 1.
    const QDateTime utc(time->Date, time->Time, Qt::UTC);
    return std::clamp(YearStart(year).secsTo(utc) / SecondsOfYear(year), 0.0, 1.0);
}

std::vector<TDoseStep> CumulativeSteps(const std::vector<TWorkerMeasurement>& measurements, int year) {
    std::vector<const TWorkerMeasurement*> ordered;
    for (const TWorkerMeasurement& m : measurements)
        if (m.Year == year) ordered.push_back(&m);
    // Starts are compared as text, which for fixed-width register times follows their time order;
    // the stable sort keeps equal starts in the order given.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TWorkerMeasurement* a, const TWorkerMeasurement* b) { return a->Start < b->Start; });
    std::vector<TDoseStep> steps;
    double total = 0;
    for (const TWorkerMeasurement* m : ordered) {
        total += MeasurementTotalUSv(*m);
        steps.push_back({YearFraction(m->Start, year), total});
    }
    return steps;
}

double DoseFullScale(double yearTotalUSv, double investigationLevelUSv, TDisplayUnits units) {
    // The top is the largest of the year's total, the investigation level and the annual limit,
    // with a non-finite value counted as 0. The factor 1.1 leaves a tenth of headroom above it.
    const double top = std::max({std::isfinite(yearTotalUSv) ? yearTotalUSv : 0.0,
                                 std::isfinite(investigationLevelUSv) ? investigationLevelUSv : 0.0, AnnualLimitUSv});
    return DisplayedDoseValue(top, units, TDoseSize::Year) * 1.1;
}

TDosePlotLayout DosePlotLayout(int width, int height, double fullScale, int titleHeight, int textHeight,
                               const TTextWidthOf& textWidth, const QString& unit) {
    TDosePlotLayout layout;
    layout.Width = width;
    layout.Height = height;
    layout.TextHeight = textHeight;
    // A full scale that is not positive or not finite becomes 1, so Scale below is always finite.
    layout.FullScale = fullScale > 0 && std::isfinite(fullScale) ? fullScale : 1;
    layout.Step = LeadingDigitStep(layout.FullScale / 10);
    // Above the plot: a 5-pixel margin, the title, one line for the unit label and an 8-pixel gap.
    // Below it: one line of month names and 12 pixels for the 6-pixel ticks and the margin.
    layout.Top = 5 + titleHeight + textHeight + 8;
    layout.PlotHeight = std::max(height - layout.Top - textHeight - 12, 1);
    // Grid values lie below the full scale, so its label is taken as the widest one. The margin
    // fits that label or the unit, whichever is wider, plus 10 pixels.
    layout.Left = std::max(textWidth(DoseLabel(layout.FullScale)), textWidth(unit)) + 10;
    layout.PlotWidth = std::max(width - layout.Left - 10, 1);
    // Pixels per displayed dose unit: a plot 400 pixels high with a full scale of 22 gets 400/22 ≈
    // 18.2.
    layout.Scale = layout.PlotHeight / layout.FullScale;
    return layout;
}

int Baseline(const TDosePlotLayout& layout) { return layout.Top + layout.PlotHeight; }

int YearX(double yearFraction, const TDosePlotLayout& layout) {
    return layout.Left + Pixels(yearFraction * layout.PlotWidth);
}

int DoseY(double displayValue, const TDosePlotLayout& layout) {
    return Baseline(layout) - Pixels(displayValue * layout.Scale);
}

std::vector<TDoseGridLine> DoseGridLines(const TDosePlotLayout& layout) {
    std::vector<TDoseGridLine> lines;
    // No lines are drawn when a step would be under one pixel. The test is written as a negation,
    // so a NaN product, which compares false, also gives no lines.
    if (!(layout.Step * layout.Scale >= 1)) return lines;
    for (int j = 1;; ++j) {
        const double value = j * layout.Step;
        const int y = DoseY(value, layout);
        if (y <= layout.Top) break;
        lines.push_back({y, value});
    }
    return lines;
}

std::vector<TMonthTick> MonthTicks(int year, const TDosePlotLayout& layout, const TReaderLanguage* language) {
    std::vector<TMonthTick> ticks;
    // Three letters each, in the user's language, so that they fit a month's width.
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("RegisterWindow", "Jan"), QT_TRANSLATE_NOOP("RegisterWindow", "Feb"),
        QT_TRANSLATE_NOOP("RegisterWindow", "Mar"), QT_TRANSLATE_NOOP("RegisterWindow", "Apr"),
        QT_TRANSLATE_NOOP("RegisterWindow", "May"), QT_TRANSLATE_NOOP("RegisterWindow", "Jun"),
        QT_TRANSLATE_NOOP("RegisterWindow", "Jul"), QT_TRANSLATE_NOOP("RegisterWindow", "Aug"),
        QT_TRANSLATE_NOOP("RegisterWindow", "Sep"), QT_TRANSLATE_NOOP("RegisterWindow", "Oct"),
        QT_TRANSLATE_NOOP("RegisterWindow", "Nov"), QT_TRANSLATE_NOOP("RegisterWindow", "Dec")};
    // Thirteen ticks: the twelve month starts, and 1 January of the next year, which closes
    // December at fraction 1 and carries no name.
    for (int month = 1; month <= 13; ++month) {
        const QDate first = month <= 12 ? QDate(year, month, 1) : QDate(year + 1, 1, 1);
        const QDate next = first.addMonths(1);
        const double from = YearStart(year).secsTo(QDateTime(first, QTime(0, 0), Qt::UTC)) / SecondsOfYear(year);
        const double to = YearStart(year).secsTo(QDateTime(next, QTime(0, 0), Qt::UTC)) / SecondsOfYear(year);
        TMonthTick tick;
        tick.X = YearX(from, layout);
        if (month <= 12) {
            tick.NameX = (tick.X + YearX(to, layout)) / 2;
            tick.Name = language ? language->Text("RegisterWindow", names[month - 1]) : L10n::tr(names[month - 1]);
        }
        ticks.push_back(tick);
    }
    return ticks;
}

double CurveEnd(int year, const QDate& today) {
    // Only the current year's curve stops early; past and future years run to the year's end.
    if (!today.isValid() || today.year() != year) return 1;
    // The curve stops at the end of today, the midnight that starts tomorrow. On 31 December that
    // is the next year's first minute, which YearFraction clamps to 1.
    return YearFraction(QDateTime(today.addDays(1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm")), year);
}

QString YearTotalText(const TDosePlotData& data) {
    return DisplayedDose(YearTotalUSv(data), data.Units, TDoseSize::Year, Separator(data)) + QLatin1Char(' ') +
           DoseUnitText(data.Units, TDoseSize::Year);
}

void PaintCumulativeDose(QPainter& painter, int width, int height, const TDosePlotData& data) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The plot is a 1-pixel black frame around a white field; with no year chosen it stays that
    // empty frame.
    painter.fillRect(QRect(0, 0, width, height), Black);
    if (width > 2 && height > 2) painter.fillRect(QRect(1, 1, width - 2, height - 2), White);
    if (data.Year == 0) return;

    painter.setFont(TitleFont());
    const int titleHeight = painter.fontMetrics().height();
    painter.setFont(PlotFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const QString unit = QLatin1Char('[') + DoseUnitText(data.Units, TDoseSize::Year) + QLatin1Char(']');
    const TDosePlotLayout layout = DosePlotLayout(
        width, height, DoseFullScale(YearTotalUSv(data), data.InvestigationLevelUSv, data.Units), titleHeight,
        metrics.height(), [&](const QString& text) { return metrics.horizontalAdvance(text); }, unit);
    const int y0 = Baseline(layout);

    for (const TDoseGridLine& line : DoseGridLines(layout)) {
        // Each grid line reaches 5 pixels left of the axis as a tick. Its value is right-aligned
        // before the tick and centred on it in height.
        painter.fillRect(QRect(layout.Left - 5, line.Y, layout.PlotWidth + 5, 1), Gray);
        const QString label = DoseLabel(line.Value);
        WriteText(painter, layout.Left - metrics.horizontalAdvance(label) - 5, line.Y - metrics.height() / 2, label,
                  Black);
    }
    WriteText(painter, layout.Left - metrics.horizontalAdvance(unit) - 5, layout.Top - metrics.height() - 4, unit,
              Black);

    const std::vector<TMonthTick> ticks = MonthTicks(data.Year, layout, data.Language);
    for (const TMonthTick& tick : ticks) {
        painter.fillRect(QRect(tick.X, y0, 1, 6), Black);
        if (tick.Name.isEmpty()) continue;
        // A narrow plot gives each month its initial only.
        const int room = ticks[1].X - ticks[0].X - 2;
        const QString name = metrics.horizontalAdvance(tick.Name) <= room ? tick.Name : tick.Name.left(1);
        WriteText(painter, tick.NameX - metrics.horizontalAdvance(name) / 2, y0 + 6, name, Black);
    }

    // The limits are drawn first so that the curve lies over them, and the axes are drawn last so
    // that they stay unbroken.
    DrawLimit(painter, layout, data.InvestigationLevelUSv, data,
              Text(data, QT_TRANSLATE_NOOP("RegisterWindow", "Investigation level")), Olive, Qt::DashLine, 1, false);
    DrawLimit(painter, layout, AnnualLimitUSv, data, Text(data, QT_TRANSLATE_NOOP("RegisterWindow", "Annual limit")),
              Red, Qt::SolidLine, 2, true);
    DrawCurve(painter, layout, data);

    painter.fillRect(QRect(layout.Left, layout.Top, 1, layout.PlotHeight + 1), Black);
    painter.fillRect(QRect(layout.Left, y0, layout.PlotWidth + 1, 1), Black);

    // The title, centred over the plot area, gives the user, the year and its total. The plot font
    // is set back afterwards.
    painter.setFont(TitleFont());
    const QString title = Text(data, QT_TRANSLATE_NOOP("RegisterWindow", "User %1, %2: %3"))
                              .arg(FormatInteger(data.UserId))
                              .arg(data.Year)
                              .arg(YearTotalText(data));
    WriteText(painter, layout.Left + layout.PlotWidth / 2 - painter.fontMetrics().horizontalAdvance(title) / 2, 5,
              title, Black);
    painter.setFont(PlotFont());
}

QString CumulativeDoseDescription(const TDosePlotData& data) {
    if (data.Year == 0) return Text(data, QT_TRANSLATE_NOOP("RegisterWindow", "No year chosen"));
    // The description counts only the chosen year's measurements, as the curve does.
    const std::vector<TDoseStep> steps = CumulativeSteps(data.Measurements, data.Year);
    return Text(data, QT_TRANSLATE_NOOP("RegisterWindow",
                                        "Cumulative dose of user %1 in %2: %3 after %4 "
                                        "measurements; investigation level %5, annual limit %6"))
        .arg(FormatInteger(data.UserId))
        .arg(data.Year)
        .arg(YearTotalText(data), FormatInteger(static_cast<int64_t>(steps.size())),
             LevelText(data.InvestigationLevelUSv, data), LevelText(AnnualLimitUSv, data));
}

TCumulativeDoseBox::TCumulativeDoseBox(QWidget* parent) : QWidget(parent) {
    // Every paint covers the whole widget, so Qt need not clear it first. Strong focus lets the
    // box take the keyboard and show its focus frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    Describe(this, L10n::tr("Cumulative dose"), CumulativeDoseDescription(data_));
    // The plot menu paints through the same routine as the screen, with its own painter and size.
    InstallPlotMenu(this, [this](QPainter& painter, int width, int height) { PaintPlot(painter, width, height); });
}

void TCumulativeDoseBox::SetData(TDosePlotData data) {
    data_ = std::move(data);
    // The accessible description is renewed with the data, so a screen reader tells the figures
    // now shown.
    setAccessibleDescription(CumulativeDoseDescription(data_));
    update();
}

void TCumulativeDoseBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPlot(painter, width(), height());
    if (!hasFocus()) return;
    // The focus frame lies over the plot only while it has the keyboard; the picture
    // itself, as copied or saved, has none.
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Inset by 3 pixels, the focus frame stays inside the plot's black border.
    focus.rect = rect().adjusted(3, 3, -3, -3);
    focus.backgroundColor = White;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
