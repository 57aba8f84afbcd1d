/*
 * Lays out and paints the alpha spectrum plot. The public layout functions turn the box size, the
 * record's 61 values and the measured text metrics into a TSpectrumLayout. The drawing helpers in
 * the anonymous namespace read only that layout. PaintSpectrumOn paints in a fixed order: frame,
 * bars, the "[counts]" caption, ROI marks, grid, then the channel axis. Each later label sits on
 * its own opaque white cell over what came before. The paint box calls the same routine for the
 * screen, so saved pictures and the window match.
 */
#include "SpectrumPlot.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "platform/NumberForms.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    // Translations are looked up under the MainWindow context, so these texts share that context's
    // entries.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
}  // namespace

namespace {

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor Silver(192, 192, 192);
const QColor Gray(128, 128, 128);

constexpr int Bars = 60;

// Coordinates far outside the box (a corrupt record) are held where the painter can
// still clip them.
int ClampToPixels(int64_t value) { return int(std::clamp<int64_t>(value, -30000, 30000)); }

// The window system's rectangle (l, t)-(r, b): right and bottom edges excluded, and
// drawn the right way round when given upside down or back to front.
QRect WindowRect(int l, int t, int r, int b) {
    // Example: (10, 20)-(5, 8) gives QRect(5, 8, 5, 12), covering x 5 to 9 and y 8 to 19, so the
    // right and bottom edges stay outside.
    return QRect(std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t));
}

// Filled, and outlined inside its edges.
void DrawRectangle(QPainter& painter, const QRect& rect, const QColor& line, const QColor& fill) {
    // A bar of zero width or height draws nothing at all, not even its outline.
    if (rect.isEmpty()) return;
    painter.fillRect(rect, fill);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), line);
    // QRect::bottom() and right() are the last pixel row and column inside, so the outline never
    // spills past the rectangle.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), line);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), line);
}

// A horizontal or vertical line that stops one pixel short of its end point.
void DrawLine(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& colour) {
    if (y1 == y2 && x1 != x2) {
        // Example: (10, 5) to (4, 5) fills x 5 to 10 and leaves out 4. Diagonal or zero-length
        // lines draw nothing.
        const int from = x1 < x2 ? x1 : x2 + 1;
        painter.fillRect(QRect(from, y1, std::abs(x2 - x1), 1), colour);
    } else if (x1 == x2 && y1 != y2) {
        const int from = y1 < y2 ? y1 : y2 + 1;
        painter.fillRect(QRect(x1, from, 1, std::abs(y2 - y1)), colour);
    }
}

// Text with its top left corner at (x, y), on an opaque white cell.
void WriteText(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
    const QFontMetrics metrics = painter.fontMetrics();
    // The cell is the full text height, so grid lines and bars under a label are blanked out. The
    // baseline then sits one ascent below y.
    painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), White);
    painter.setPen(colour);
    painter.drawText(x, y + metrics.ascent(), text);
}

// Right-aligned 5 pixels left of x.
int LeftOf(int x, const QString& text, const QFontMetrics& metrics) { return x - metrics.horizontalAdvance(text) - 5; }

void DrawBars(QPainter& painter, const TSpectrumLayout& layout, const int32_t* counts) {
    // Bar b reads counts[b - 1], so the 60 bars take Spectrum[0] to Spectrum[59].
    for (int b = 1; b <= Bars; ++b) DrawRectangle(painter, BarRect(b, counts[b - 1], layout), Black, Silver);
}

void DrawRoiMarks(QPainter& painter, const TSpectrumLayout& layout, const uint8_t limits[10]) {
    const QFontMetrics metrics = painter.fontMetrics();
    // The boundary lines reach one text height above the plot top, up into the row where the ROI
    // names are written.
    const int lineTop = layout.Top - layout.TextHeight;
    for (int k = 1; k <= 5; ++k) {
        // Region k takes its low and high limits from a pair, for example limits[4] and limits[5]
        // for ROI3.
        const TRoiMark mark = RoiMark(k, limits[2 * k - 2], limits[2 * k - 1], layout);
        DrawLine(painter, mark.Left, lineTop, mark.Left, layout.BaseLine, Black);
        DrawLine(painter, mark.Right, lineTop, mark.Right, layout.BaseLine, Black);
        DrawRectangle(painter, mark.Band, mark.Colour, mark.Colour);
        const QString name = QStringLiteral("ROI%1").arg(k);
        WriteText(painter, LeftOf(mark.Right, name, metrics), lineTop, name, mark.Colour);
    }
}

void DrawGrid(QPainter& painter, const TSpectrumLayout& layout) {
    const QFontMetrics metrics = painter.fontMetrics();
    for (const TGridLine& line : GridLines(layout)) {
        DrawLine(painter, layout.Left - 5, line.Y, layout.Left + layout.PlotWidth, line.Y, Gray);
        const QString text = FormatInteger(line.Count);
        // Lifting the label by half its height centres it on its grid line.
        WriteText(painter, LeftOf(layout.Left, text, metrics), line.Y - int(RoundToInteger(metrics.height() * 0.5)),
                  text, Black);
    }
}

void DrawChannelAxis(QPainter& painter, const TSpectrumLayout& layout, uint8_t spectrumOffset) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int y0 = layout.BaseLine;
    DrawLine(painter, layout.Left, y0, layout.Left + layout.PlotWidth, y0, Black);
    // There are 61 ticks, one on every boundary from the left edge of bar 1 to the right edge of
    // bar 60, each 5 pixels long.
    for (int i = 0; i <= Bars; ++i) {
        const int x = ChannelEdge(i, layout);
        DrawLine(painter, x, y0, x, y0 + 5, Black);
    }
    for (const TChannelLabel& label : ChannelLabels(spectrumOffset)) {
        const QString text = FormatInteger(label.Number);
        WriteText(painter, ChannelLabelX(label.Index, metrics.horizontalAdvance(text), layout), y0 + 5, text, Black);
    }
    const QString channel = L10n::tr("Channel");
    // "Channel" lies in the left margin at the height of the channel numbers, which SpectrumLayout
    // made wide enough for it.
    WriteText(painter, LeftOf(layout.Left, channel, metrics), y0 + 5, channel, Black);
}

}  // namespace

QFont SpectrumFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setPixelSize(10);
    return font;
}

int32_t LargestChannelCount(const int32_t spectrum[61]) {
    int32_t largest = 0;
    for (int channel = 1; channel <= Bars; ++channel) largest = std::max(largest, spectrum[channel]);
    return largest;
}

double GridStep(int32_t largest) { return LeadingDigitStep(largest / 5.0); }

int64_t WidestCountLabel(int32_t largest, double step) {
    // A step that rounds to 0 counts as 1, so the division is defined. Example: largest 1000, step
    // 200 gives (5 + 1) * 200 = 1200.
    const int64_t unit = std::max<int64_t>(RoundToInteger(step), 1);
    return (int64_t(largest) / unit + 1) * unit;
}

TSpectrumLayout SpectrumLayout(int width, int height, const int32_t spectrum[61], int textHeight,
                               const TTextWidth& textWidth) {
    TSpectrumLayout layout;
    layout.Width = width;
    layout.Height = height;
    layout.TextHeight = textHeight;
    // With a floor of 1 the count scale never divides by zero; an empty spectrum scales as if its
    // largest count were 1.
    layout.Largest = std::max(LargestChannelCount(spectrum), int32_t(1));
    layout.Top = textHeight + 10;
    // Top leaves a text row for the ROI names plus 10 pixels for the bands, and the bottom leaves
    // the same for channel numbers. Example: height 275 and text height 13 give Top 23, PlotHeight
    // 229 and BaseLine 252.
    layout.PlotHeight = height - layout.Top - textHeight - 10;
    layout.BaseLine = layout.Top + layout.PlotHeight;
    layout.YScale = double(layout.PlotHeight) / layout.Largest;
    layout.Step = GridStep(layout.Largest);
    const int64_t widest = WidestCountLabel(layout.Largest, layout.Step);
    // The margin fits the wider of the widest count label and "Channel", plus 10. LeftOf then
    // keeps a 5-pixel gap before the plot.
    layout.Left = std::max(textWidth(FormatInteger(widest)), textWidth(L10n::tr("Channel"))) + 10;
    layout.PlotWidth = width - layout.Left;
    layout.XScale = double(layout.PlotWidth) / Bars;
    return layout;
}

int ChannelEdge(int i, const TSpectrumLayout& layout) {
    // The position is truncated before the offset is added. Example: Left 40 and XScale 9.83 put
    // edge 1 at 49 and edge 60 at 40 + 590.
    return ClampToPixels(TruncToInteger(i * layout.XScale) + layout.Left);
}

QRect BarRect(int b, int32_t count, const TSpectrumLayout& layout) {
    const int left = ChannelEdge(b - 1, layout);
    const int right = ChannelEdge(b, layout);
    // A negative count puts top below the base line, and WindowRect flips the rectangle so it
    // hangs downward.
    const int top = ClampToPixels(layout.BaseLine - RoundToInteger(count * layout.YScale));
    return WindowRect(left, top, right, layout.BaseLine);
}

QColor RoiColour(int k) {
    static const QColor colours[5] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0), QColor(0, 128, 128),
                                      QColor(128, 128, 0)};
    // A k outside 1 to 5 takes the nearest end colour.
    return colours[std::clamp(k, 1, 5) - 1];
}

TRoiMark RoiMark(int k, uint8_t low, uint8_t high, const TSpectrumLayout& layout) {
    TRoiMark mark;
    // The lines enclose whole bars: low 3 and high 7 give edges 2 and 7, around bars 3 to 7.
    mark.Left = ChannelEdge(int(low) - 1, layout);
    mark.Right = ChannelEdge(high, layout);
    // ROI3's band sits one band lower, so that neighbouring regions stay apart.
    const int bandTop = layout.Top - layout.TextHeight - (k == 3 ? 5 : 10);
    // With Top = TextHeight + 10 from SpectrumLayout, the bands fill y 0 to 4, and ROI3 fills y 5
    // to 9.
    mark.Band = WindowRect(mark.Left, bandTop, mark.Right, bandTop + 5);
    mark.Colour = RoiColour(k);
    return mark;
}

std::vector<TGridLine> GridLines(const TSpectrumLayout& layout) {
    std::vector<TGridLine> lines;
    const int64_t pixels = RoundToInteger(layout.YScale * layout.Step);
    if (pixels <= 0) return lines;  // a step of no height would never leave the box
    for (int64_t j = 1;; ++j) {
        // Example: YScale 0.229, Step 200, BaseLine 252 and Top 23 give 46-pixel steps. Lines fall
        // at y 206, 160, 114 and 68 for 200 to 800; 22 is not below Top, and -24 ends the loop.
        const int64_t y = layout.BaseLine - j * pixels;
        if (y > layout.Top) lines.push_back({int(y), RoundToInteger(j * layout.Step)});
        if (y <= 0) break;
    }
    return lines;
}

std::vector<TChannelLabel> ChannelLabels(uint8_t spectrumOffset) {
    std::vector<TChannelLabel> labels;
    for (int i = 1; i < Bars; ++i)
        if ((spectrumOffset + i) % 5 == 0) labels.push_back({i, spectrumOffset + i});
    return labels;
}

int ChannelLabelX(int index, int textWidth, const TSpectrumLayout& layout) {
    // Moving back half a bar from the boundary finds the middle of the bar, and moving back half
    // the text width centres the number there.
    return ChannelEdge(index, layout) - int(RoundToInteger(layout.XScale / 2)) - textWidth / 2;
}

void PaintSpectrumOn(QPainter& painter, int width, int height, const TInstrumentData* data) {
    painter.setFont(SpectrumFont());
    DrawRectangle(painter, WindowRect(0, 0, width, height), Black, White);
    // The frame is drawn before this check, so a missing record still shows the empty box. Only a
    // DataValid of exactly 1 draws data.
    if (!data || data->DataValid != 1) return;

    const QFontMetrics metrics = painter.fontMetrics();
    const TSpectrumLayout layout =
        SpectrumLayout(width, height, &data->ChannelCount, metrics.height(),
                       [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });

    DrawBars(painter, layout, data->Spectrum);
    const QString counts = L10n::tr("[counts]");
    WriteText(painter, LeftOf(layout.Left, counts, metrics), layout.Top - int(RoundToInteger(metrics.height() * 1.4)),
              counts, Black);
    DrawRoiMarks(painter, layout, data->RoiLimits);
    DrawGrid(painter, layout);
    DrawChannelAxis(painter, layout, data->SpectrumOffset);
}

QString SpectrumDescription(const TInstrumentData* data) {
    if (!data || data->DataValid != 1) return L10n::tr("No data");
    const int32_t largest = LargestChannelCount(&data->ChannelCount);
    if (largest == 0) return L10n::tr("Alpha spectrum in counts over %1 channels; no counts").arg(Bars);
    // The search stops at the first bar holding the largest count, so ties go to the lowest
    // channel. The spectrum offset is added to the channel number shown.
    int bar = 1;
    while (bar < Bars && data->Spectrum[bar - 1] != largest) ++bar;
    return L10n::tr("Alpha spectrum in counts over %1 channels; largest count %2 in channel %3")
        .arg(FormatInteger(Bars), FormatInteger(largest), FormatInteger(data->SpectrumOffset + bar));
}

TSpectrumPaintBox::TSpectrumPaintBox(QWidget* parent) : QWidget(parent) {
    setFont(SpectrumFont());
    // PaintSpectrumOn fills the whole box, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSpectrumPaintBox::DrawSpectrum() {
    QPainter painter(this);
    PaintSpectrumOn(painter, width(), height(), Record);
}

void TSpectrumPaintBox::paintEvent(QPaintEvent*) {
    DrawSpectrum();
    if (!hasFocus()) return;
    // The focus frame lies over the plot only while it has the keyboard; the picture
    // itself, as copied or saved, has none.
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // The frame is inset 3 pixels so it stays inside the black border.
    focus.rect = rect().adjusted(3, 3, -3, -3);
    focus.backgroundColor = White;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void PlaceSpectrumPaintBox(TSpectrumPaintBox* box, QWidget* panel) {
    const int width = panel->width() - 20;
    const int height = panel->height() - 20;
    // Example: a 300 x 200 panel gives a 280 x 180 box at (10, 10).
    box->setGeometry((panel->width() - width) / 2, 10, width, height);
}
