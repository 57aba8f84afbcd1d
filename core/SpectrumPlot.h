// The alpha spectrum in the middle of the main window: 60 channel counts as bars, a
// count axis with a grid, a channel axis, and the five regions of interest marked in
// colour above the bars.
//
// The layout is worked out by the plain functions below from the box size, the record
// and the measured text metrics; PaintSpectrumOn draws it on any paint device, the
// paint box on screen as well as a QImage.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include "link/NimbrelGlobalDefinitions.h"

class QPainter;

// The paint box's font: the main window's "MS Sans Serif", 10 pixels high. Drawn
// without antialiasing so that every text pixel has the colour it was written in.
QFont SpectrumFont();

// The largest count of channels 1 to 60; element 0 is the channel count and is not a
// count. Never below 0, so negative counts do not shape the scale.
int32_t LargestChannelCount(const int32_t spectrum[61]);

// The grid step: the fifth of the largest count cut to its first significant digit,
// at least 1 (246.8 gives 200, 10 gives 10, 9.8 gives 9).
double GridStep(int32_t largest);
// The first multiple of the step above the largest count: the widest count label.
int64_t WidestCountLabel(int32_t largest, double step);

// Everything the drawing needs to place bars, marks and labels, in paint box pixels.
struct TSpectrumLayout {
    int Width = 0, Height = 0;  // the paint box
    int TextHeight = 0;         // height of "ROI1"
    int Top = 0;                // upper edge of the plot area
    int PlotHeight = 0;         // H
    int BaseLine = 0;           // y0 = Top + H
    int Left = 0;               // L: left edge of bar 1
    int PlotWidth = 0;          // W = Width - L
    int32_t Largest = 1;        // m, at least 1
    double Step = 1;            // grid step in counts
    double XScale = 0;          // pixels per bar
    double YScale = 0;          // pixels per count
};

using TTextWidth = std::function<int(const QString&)>;

// The layout for a box of width x height showing the given spectrum (61 values, as
// for LargestChannelCount).
TSpectrumLayout SpectrumLayout(int width, int height, const int32_t spectrum[61], int textHeight,
                               const TTextWidth& textWidth);

// x of the boundary after bar i (i = 0 is the left edge of bar 1).
int ChannelEdge(int i, const TSpectrumLayout& layout);
// Bar b (1..60) as a rectangle whose right and bottom edges are excluded. A negative
// count hangs below the base line, as the window system draws an upside-down rectangle.
QRect BarRect(int b, int32_t count, const TSpectrumLayout& layout);

// One region of interest: its boundary lines at Left and Right, its colour band. Limits
// the wrong way round (low above high) still give the band between the two lines.
struct TRoiMark {
    int Left = 0, Right = 0;
    QRect Band;
    QColor Colour;
};
TRoiMark RoiMark(int k, uint8_t low, uint8_t high, const TSpectrumLayout& layout);
QColor RoiColour(int k);  // k = 1..5

// A horizontal grid line at Y with its count label.
struct TGridLine {
    int Y = 0;
    int64_t Count = 0;
};
// The grid lines inside the plot area, bottom up. Empty when one step would come to
// less than a pixel: the grid cannot be drawn then, and must not loop.
std::vector<TGridLine> GridLines(const TSpectrumLayout& layout);

// A channel number under the axis: bar boundary Index (1..59) carries Number.
struct TChannelLabel {
    int Index = 0;
    int Number = 0;
};
std::vector<TChannelLabel> ChannelLabels(uint8_t spectrumOffset);
// x of a channel number of the given text width: centred under bar Index.
int ChannelLabelX(int index, int textWidth, const TSpectrumLayout& layout);

// Draws the whole plot on a device of width x height. With no record, or one that
// holds no data, only the white box with its black frame.
void PaintSpectrumOn(QPainter& painter, int width, int height, const TInstrumentData* data);

// What the plot shows, for a screen reader: the counts of the 60 channels and the
// largest of them with its channel number.
QString SpectrumDescription(const TInstrumentData* data);

// SpectrumPaintBox: shows the process-wide instrument data record it is given.
class TSpectrumPaintBox : public QWidget {
public:
    explicit TSpectrumPaintBox(QWidget* parent = nullptr);
    void SetRecord(const TInstrumentData* record) { Record = record; }
    void DrawSpectrum();
    // The plot as the paint box shows it, on any painter and size.
    void PaintPlot(QPainter& painter, int width, int height) const { PaintSpectrumOn(painter, width, height, Record); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TInstrumentData* Record = nullptr;
};

// Centres the paint box in its panel with a 10-pixel border.
void PlaceSpectrumPaintBox(TSpectrumPaintBox* box, QWidget* panel);
