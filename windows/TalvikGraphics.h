// The time distribution window: one result quantity of the evaluated measurement
// over its storage intervals, with detection limits, optional error bars and a
// cursor read-out of the interval under the mouse.
//
// The drawing is one routine on a QPainter, so the same code paints the window and
// an image; the scale and placement arithmetic sits in plain functions beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include "evaluation/TalvikCalculations.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;

// The quantities the window can show, in the order of the view selector.
enum class TView : int {
    DoseAlpha,
    DoseBeta,
    CountsAlpha,
    CountsBeta,
    ExposureAlpha,
    ExposureBeta,
    ConcentrationAlpha,
    ConcentrationBeta,
    AvgConcentrationAlpha,
    AvgConcentrationBeta,
};
constexpr int ViewCount = 10;

// The selector entry of a view, which is also the plot title.
QString ViewEntry(TView view);
// The same in the user's language, for the screen and the plots' titles.
QString ViewText(TView view);
// A filter analysis has no sampling time to average over: no average concentrations.
int OfferedViewCount(uint8_t filterAnalysis);

// Where the plot area lies in the paint box; the cursor maps mouse positions with it.
struct TPlotGeometry {
    int32_t TopMargin = 60;
    int32_t LeftMargin = 0;
    int32_t PlotWidth = 0;
    int32_t PlotHeight = 0;
};

// Full scale Y from the largest value M (with its error) and the largest detection
// limit D; never below 1 and always finite.
double FullScale(double largestValue, double largestLimit);
// Grid step G: Y / 10 cut to one significant digit, at least 1.
double GridStep(double fullScale);
// The first whole multiple of the rounded grid step above Y; its text sets the
// width of the value axis labels.
double TopLabel(double fullScale, double gridStep);
// Pixels per interval (floating point); the whole plot width for one interval or none.
double IntervalWidth(int32_t plotWidth, int32_t intervalCount);
// x of the right end of interval k (k = 0 gives the value axis).
int32_t IntervalRight(int32_t k, double intervalWidth, int32_t leftMargin);
// Every how many intervals a date and time label fits without touching the next.
// A plot without width gets a spacing no interval number reaches.
int32_t LabelSpacing(int32_t dateTextWidth, double intervalWidth);
// Pixels between grid lines; below 1 the grid is left out.
int32_t GridStepHeight(double scale, double gridStep);
// A date and time label under the time axis: the interval whose end it names (0 for
// the start of the measurement) and the box of its two lines.
struct TAxisLabel {
    int32_t Interval;
    QRect Box;
};
// The labels of the time axis in the given font: the start under the value axis and
// one at every long tick, each centred on its tick, and moved inwards where the box of
// boxWidth would cut it, so that the last one too stands whole at the right edge; a
// label the moved one would then touch is left out.
std::vector<TAxisLabel> TimeAxisLabels(const QFontMetrics& metrics, const TMeasurementData& results,
                                       const TPlotGeometry& area, int32_t boxWidth);
// The interval under mouse position x (1-based), 0 when none. One interval width
// left of the value axis still reads interval 1.
int32_t IntervalAt(int32_t x, const TPlotGeometry& geometry, int32_t intervalCount);

// 8 and 10 points at 96 dots per inch, in the window's sans-serif face.
QFont PlotFont();
QFont TitleFont();

// Paints the whole plot into a width x height area: a white box with a black frame,
// and, with valid results, limit bars, values, error bars, axes, grid and titles.
// Writes the plot geometry when there are results. Throws ConversionError when a
// time stamp of the results is not a date.
void PaintTimeDistribution(QPainter& painter, int width, int height, const TMeasurementData* results, TView view,
                           bool errorBars, const QString& title, TPlotGeometry& geometry);

// The read-out of interval k (1-based, within the results).
struct TReadout {
    QString Value;  // end time, two blanks, value with unit and error or "< " limit
    QColor Colour;  // red for a value with an error, black for a count, gray below the limit
    QString LifeTime;
};
TReadout IntervalReadout(const TMeasurementData& results, TView view, int32_t k);

// What the plot shows, for a screen reader: the quantity and its unit, the number of
// intervals and the largest value with the end of its interval.
QString TimeDistributionDescription(const TMeasurementData* results, TView view);

class TGraphicWindow;

// The plot surface: shows the window's cached plot and the red cursor line over it.
class TGraphicPaintBox : public QWidget {
public:
    TGraphicPaintBox(TGraphicWindow* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Left and Right move the read-out interval by interval, Home and End to the
    // first and the last: the read-out without a mouse.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TGraphicWindow* owner_;
};

class TGraphicWindow : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicWindow(QWidget* parent = nullptr);

    TMeasurementData* Results = nullptr;
    TView View = TView::DoseAlpha;
    std::optional<int32_t> CursorX;  // the red line on screen, if any
    int32_t TopMargin = 60;
    int32_t LeftMargin = 0;
    int32_t PlotWidth = 0;
    int32_t PlotHeight = 0;

    QWidget* GraphicPanel;
    TGraphicPaintBox* GraphicPaintBox;
    QComboBox* ViewSelectionComboBox;
    QCheckBox* ErrorBarCheckBox;
    QLabel* ValueLabel;
    QLabel* LifeTimeLabel;

    // Opens the window on the results, or only brings it to the front when open.
    void OpenFor(TMeasurementData* results);
    // Redraws the plot of the current view and removes the cursor line.
    void DrawTimeDistribution();
    // The plot as last drawn, without the cursor line.
    const QImage& PlotImage() const { return plotImage_; }

    void GraphicWindowShow();
    void SetWindowLimits();
    void ArrangeControls();
    void FormActivate();
    void FormDeactivate();
    void SelectView();
    void ShowTimeDistribution();
    void MoveCursor(int x, int y);
    // The cursor and read-out on interval k (1-based), as a mouse move there would.
    void MoveCursorToInterval(int32_t k);
    // The interval under the cursor line, 0 when there is none.
    int32_t CursorInterval() const;
    // The plot as the paint box shows it, for copying, saving and printing.
    void PaintPlot(QPainter& painter, int width, int height) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TGraphicPaintBox;
    void PaintBox(QPainter& painter, const QRect& area);
    void RenderPlot();
    void UpdateCursorColumn(int32_t x);
    void FillSelector();
    void ShowReadout(int32_t k);

    // The interval the read-out shows; with the cursor line on screen, the one it stands on.
    int32_t readoutInterval_ = 0;

    QImage plotImage_;
    bool plotStale_ = true;
};
