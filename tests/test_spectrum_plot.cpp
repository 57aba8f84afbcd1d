// The spectrum plot: its numbers (scale, grid step, labels) and its pixels. The
// expected positions are worked out here from the plot's rules and the measured font,
// not read back from the drawing code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "core/SpectrumPlot.h"

namespace {

// Unpainted is the colour Render fills the image with before painting, so any pixel still in it is
// one the plot never drew. RoiColours[k - 1] is the colour of ROI k.
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Silver = qRgb(192, 192, 192);
const QRgb Gray = qRgb(128, 128, 128);
const QRgb Unpainted = qRgb(255, 0, 255);
const QRgb RoiColours[5] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 128, 0), qRgb(0, 128, 128), qRgb(128, 128, 0)};

// The default size Render draws at. It equals the paint box's geometry inside its 650×295 panel,
// which is why a grab of the box can be compared with Render.
constexpr int BoxWidth = 630;
constexpr int BoxHeight = 275;

// Halves to even, as the plot rounds.
int Round(double v) { return int(std::nearbyint(v)); }
// Truncates toward zero. Bar edges are placed this way, and only bar heights are rounded.
int Trunc(double v) { return int(std::trunc(v)); }

// Drops alpha and prints the low 24 bits as #rrggbb, so a failed pixel check shows both colours,
// e.g. Unpainted prints as "#ff00ff".
std::string Hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString(); }

// A record with data and five ordinary regions of interest.
TInstrumentData MakeRecord() {
    // Zeroing the whole record leaves every count, the offset and every other field at 0 unless
    // set below. ROI k runs from limits[2k-2] to limits[2k-1], e.g. ROI1 covers channels 5 to 14.
    TInstrumentData data;
    std::memset(&data, 0, sizeof data);
    data.DataValid = 1;
    data.ChannelCount = 60;
    const uint8_t limits[10] = {5, 14, 15, 24, 25, 34, 35, 44, 45, 54};
    std::memcpy(data.RoiLimits, limits, sizeof limits);
    return data;
}

// The Unpainted fill lets a test count the pixels the plot left untouched.
QImage Render(const TInstrumentData* data, int width = BoxWidth, int height = BoxHeight) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Unpainted);
    QPainter painter(&image);
    PaintSpectrumOn(painter, width, height, data);
    return image;
}

// The layout as the plot's rules give it, for a given largest count and widest label.
struct Expected {
    // th is the text height, top the plot area's top row, H its height, y0 the base line, L the
    // left margin and W the bars' width.
    QFontMetrics fm{SpectrumFont()};
    int th, top, H, y0, L, W;
    double xScale, yScale;

    Expected(int largest, const QString& widestLabel) {
        th = fm.height();
        // Text and 10 pixels sit above the plot and again below it. E.g. if th were 15: top = 25,
        // H = 275 - 25 - 15 - 10 = 225 and y0 = 250.
        top = th + 10;
        H = BoxHeight - top - th - 10;
        y0 = top + H;
        // The margin holds the wider of the widest count label and "Channel", plus 10 pixels.
        L = std::max(fm.horizontalAdvance(widestLabel), fm.horizontalAdvance(QStringLiteral("Channel"))) + 10;
        W = BoxWidth - L;
        xScale = W / 60.0;
        // Pixels per count, so the largest count reaches exactly top.
        yScale = double(H) / largest;
    }
    // Left edge of the bar for Spectrum[i]. That bar ends at Edge(i + 1), and Edge(60) = L +
    // trunc(W) is the right end of the last bar.
    int Edge(int i) const { return Trunc(i * xScale) + L; }
    // Rounds half to even like the plot. E.g. with largest 1234, BarTop(1234) = y0 - H = top.
    int BarTop(int count) const { return y0 - Round(count * yScale); }
};

// The text as the plot writes it: top left at (x, y), on white, in the given colour.
void ExpectText(const QImage& image, int x, int y, const QString& text, QRgb colour) {
    // Draws the text alone in a cell of its advance width and the font's height, with its baseline
    // at the ascent. It then compares the cell pixel by pixel with the image and stops at the
    // first difference, so a misplaced label gives one failure, not hundreds.
    const QFontMetrics fm(SpectrumFont());
    QImage cell(fm.horizontalAdvance(text), fm.height(), QImage::Format_RGB32);
    cell.fill(White);
    {
        QPainter p(&cell);
        p.setFont(SpectrumFont());
        p.setPen(QColor(colour));
        p.drawText(0, fm.ascent(), text);
    }
    for (int cy = 0; cy < cell.height(); ++cy)
        for (int cx = 0; cx < cell.width(); ++cx)
            if (image.pixel(x + cx, y + cy) != cell.pixel(cx, cy)) {
                ADD_FAILURE() << "text \"" << text.toStdString() << "\" at " << x << "," << y << " differs at +" << cx
                              << ",+" << cy;
                return;
            }
}

// Exact colour matches only; antialiased shades are not counted.
int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

// Compared as hex strings so the failure message shows readable colours and the position.
#define EXPECT_PIXEL(image, x, y, colour) \
    EXPECT_EQ(Hex((image).pixel((x), (y))), Hex(colour)) << "at " << (x) << "," << (y)

}  // namespace

// Index 0 holds the channel count and is skipped. Negative counts never raise the result, so an
// all-negative spectrum gives 0.
TEST(SpectrumNumbers, LargestCountSkipsTheChannelCountAndNegatives) {
    int32_t values[61] = {};
    values[0] = 60;  // the channel count, larger than every count below
    values[1] = -7;
    values[17] = 42;
    values[60] = 43;
    EXPECT_EQ(LargestChannelCount(values), 43);

    int32_t negative[61] = {};
    negative[0] = 60;
    for (int i = 1; i <= 60; ++i) negative[i] = -i;
    EXPECT_EQ(LargestChannelCount(negative), 0);
}

// Each widest label is one step above the largest count: (largest / step + 1) * step. E.g. 1234 /
// 200 = 6 gives 7 * 200 = 1400, and 49 / 9 = 5 gives 54. At int32 max that is 6 * 400000000,
// beyond int32, hence int64_t.
TEST(SpectrumNumbers, GridStepAndWidestLabel) {
    struct Case {
        int32_t largest;
        double step;
        int64_t widest;
    };
    const Case cases[] = {
        {1, 1, 2},
        {4, 1, 5},
        {9, 1, 10},
        {10, 2, 12},
        {49, 9, 54},
        {50, 10, 60},
        {55, 10, 60},
        {99, 10, 100},
        {100, 20, 120},
        {1200, 200, 1400},
        {1234, 200, 1400},
        {5000, 1000, 6000},
        {std::numeric_limits<int32_t>::max(), 400000000, 2400000000LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        EXPECT_EQ(GridStep(c.largest), c.step);
        EXPECT_EQ(WidestCountLabel(c.largest, c.step), c.widest);
    }
}

TEST(SpectrumNumbers, GridEndsWhenTheBoxIsTooLowForIt) {
    int32_t values[61] = {};
    values[1] = 999;
    const auto width = [](const QString& text) { return int(text.size()) * 6; };
    for (int height : {48, 30, 0}) {  // one step rounds to 0 pixels, then below 0
        SCOPED_TRACE(height);
        EXPECT_TRUE(GridLines(SpectrumLayout(BoxWidth, height, values, 12, width)).empty());
    }
}

// Swapping the limits must give the same band. The band is 5 pixels high and spans from Left to
// Right - 1, because QRect::right() is inclusive. 30 then 29 gives a band of no width.
TEST(SpectrumNumbers, RoiBandCoversItsBarsWhicheverWayRoundTheLimitsAre) {
    int32_t values[61] = {};
    values[1] = 100;
    const auto width = [](const QString& text) { return int(text.size()) * 6; };
    const TSpectrumLayout layout = SpectrumLayout(BoxWidth, BoxHeight, values, 12, width);
    const TRoiMark forward = RoiMark(2, 21, 29, layout);
    const TRoiMark backward = RoiMark(2, 30, 20, layout);  // lines at the same two places
    EXPECT_EQ(backward.Band, forward.Band);
    EXPECT_EQ(forward.Band.left(), forward.Left);
    EXPECT_EQ(forward.Band.right(), forward.Right - 1);
    EXPECT_EQ(forward.Band.height(), 5);
    EXPECT_TRUE(RoiMark(2, 30, 29, layout).Band.isEmpty());
}

// DataValid of 2 counts as no data even with a count set, and so does a null record. Both must
// give only a one-pixel black frame on white.
TEST(SpectrumPicture, NoDataGivesAnEmptyFrame) {
    TInstrumentData invalid = MakeRecord();
    invalid.Spectrum[9] = 500;
    invalid.DataValid = 2;
    for (const TInstrumentData* data :
         {static_cast<const TInstrumentData*>(nullptr), static_cast<const TInstrumentData*>(&invalid)}) {
        const QImage image = Render(data);
        int wrong = 0;
        for (int y = 0; y < BoxHeight; ++y)
            for (int x = 0; x < BoxWidth; ++x) {
                const bool frame = x == 0 || y == 0 || x == BoxWidth - 1 || y == BoxHeight - 1;
                wrong += image.pixel(x, y) != (frame ? Black : White);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A largest count of 0 lays out as if it were 1, with widest label "2" as in the GridStep table.
// No bar fill, no grid and no unpainted pixel may appear, and the base line runs black across the
// whole plot width.
TEST(SpectrumPicture, AllZeroSpectrumHasEmptyBarsAndNoGrid) {
    const TInstrumentData data = MakeRecord();
    const QImage image = Render(&data);
    const Expected e(1, QStringLiteral("2"));

    EXPECT_EQ(CountColour(image, Silver), 0);
    EXPECT_EQ(CountColour(image, Gray), 0);
    EXPECT_EQ(CountColour(image, Unpainted), 0);
    for (int x = e.L; x < e.L + e.W; ++x) EXPECT_PIXEL(image, x, e.y0, Black);
    EXPECT_PIXEL(image, e.L + 2, e.y0 - 1, White);
    ExpectText(image, e.L - e.fm.horizontalAdvance(QStringLiteral("Channel")) - 5, e.y0 + 5, QStringLiteral("Channel"),
               Black);
}

TEST(SpectrumPicture, LargestCount1234GivesGridOf200) {
    TInstrumentData data = MakeRecord();
    data.Spectrum[0] = 1234;  // channel 1
    data.Spectrum[29] = 617;  // channel 30
    const QImage image = Render(&data);
    const Expected e(1234, QStringLiteral("1400"));
    const int stepPixels = Round(e.yScale * 200);

    for (int j = 1; j <= 7; ++j) {
        const int y = e.y0 - j * stepPixels;
        if (j == 7) {
            EXPECT_LE(y, e.top);
            continue;
        }
        SCOPED_TRACE(j);
        EXPECT_PIXEL(image, e.L - 5, y, Gray);
        EXPECT_PIXEL(image, e.Edge(5), y, Gray);  // over the ROI1 line
        const QString label = QString::number(200 * j);
        ExpectText(image, e.L - e.fm.horizontalAdvance(label) - 5, y - Round(e.th * 0.5), label, Black);
    }
    for (int y = 0; y < e.top; ++y) EXPECT_NE(image.pixel(e.L - 5, y), Gray) << y;

    // Bar 1 reaches the top of the plot area, bar 30 half of it.
    const int top30 = e.BarTop(617);
    // Bar 1 has a black outline at top and at both side edges, with Silver inside. Bar 30, at 617,
    // is half of 1234, so its top lies about H/2 above y0.
    EXPECT_PIXEL(image, e.Edge(0) + 2, e.top, Black);
    EXPECT_PIXEL(image, e.Edge(0) + 2, e.top + 1, Silver);
    EXPECT_PIXEL(image, e.Edge(0), e.y0 - 1, Black);
    EXPECT_PIXEL(image, e.Edge(1) - 1, e.y0 - 1, Black);
    EXPECT_PIXEL(image, e.Edge(29) + 2, top30 - 1, White);
    EXPECT_PIXEL(image, e.Edge(29) + 2, top30, Black);
    EXPECT_PIXEL(image, e.Edge(29) + 2, e.y0 - 2, Silver);
    EXPECT_PIXEL(image, e.Edge(30) - 2, e.y0 - 2, Silver);
    EXPECT_PIXEL(image, e.Edge(30), e.y0 - 2, White);  // bar 31 is empty

    const QString counts = QStringLiteral("[counts]");
    // The unit label ends 5 pixels left of the axis and sits 1.4 text heights above the plot area.
    ExpectText(image, e.L - e.fm.horizontalAdvance(counts) - 5, e.top - Round(e.th * 1.4), counts, Black);
    EXPECT_PIXEL(image, 0, e.y0 - 2, Black);
    EXPECT_PIXEL(image, BoxWidth - 1, BoxHeight - 1, Black);
}

// The first grid line lies one rounded step above y0 and is labelled with the step. E.g. largest
// 49 has step 9 and widest label 54.
TEST(SpectrumPicture, GridFollowsTheStepRule) {
    struct Case {
        int32_t largest;
        int step;
    };
    for (const Case c : {Case{50, 10}, Case{55, 10}, Case{49, 9}}) {
        SCOPED_TRACE(c.largest);
        TInstrumentData data = MakeRecord();
        data.Spectrum[40] = c.largest;
        const QImage image = Render(&data);
        const Expected e(c.largest, QString::number((c.largest / c.step + 1) * c.step));
        const int y = e.y0 - Round(e.yScale * c.step);
        EXPECT_PIXEL(image, e.L - 5, y, Gray);
        const QString label = QString::number(c.step);
        ExpectText(image, e.L - e.fm.horizontalAdvance(label) - 5, y - Round(e.th * 0.5), label, Black);
    }
}

// Labels mark every channel number divisible by 5. With offset 0, indices 5..55 read 5..55; with
// offset 2, indices 3..58 read 5..60. Each label is centred on the middle of the bar that ends at
// Edge(i). Ticks run from y0 down to y0 + 4 at every edge inside the box.
TEST(SpectrumPicture, ChannelNumbersFollowTheOffset) {
    struct Case {
        uint8_t offset;
        int firstIndex, lastIndex;
    };
    for (const Case c : {Case{0, 5, 55}, Case{2, 3, 58}}) {
        SCOPED_TRACE(int(c.offset));
        TInstrumentData data = MakeRecord();
        data.SpectrumOffset = c.offset;
        data.Spectrum[10] = 100;
        const QImage image = Render(&data);
        const Expected e(100, QStringLiteral("120"));
        for (int i = c.firstIndex; i <= c.lastIndex; i += 5) {
            const QString label = QString::number(c.offset + i);
            const int x = e.Edge(i) - Round(e.xScale / 2) - e.fm.horizontalAdvance(label) / 2;
            ExpectText(image, x, e.y0 + 5, label, Black);
        }
        for (int i = 0; i <= 60 && e.Edge(i) < BoxWidth; ++i) {
            EXPECT_PIXEL(image, e.Edge(i), e.y0 + 4, Black);
            EXPECT_PIXEL(image, e.Edge(i), e.y0 + 5 + e.th, White);
        }
        EXPECT_PIXEL(image, e.Edge(1), e.y0 + 5, White);  // a tick is 5 pixels long
    }
    // Without an offset channel 60 has no number: the cell under bar 60 stays white.
    TInstrumentData data = MakeRecord();
    data.Spectrum[10] = 100;
    const QImage image = Render(&data);
    const Expected e(100, QStringLiteral("120"));
    // The middle of bar 60. With offset 0 no label lands there.
    const int mid = e.Edge(60) - Round(e.xScale / 2);
    for (int x = mid - 3; x <= mid + 3; ++x)
        for (int y = e.y0 + 5; y < e.y0 + 5 + e.th; ++y) EXPECT_PIXEL(image, x, y, White);
}

// ROI k's lines stand at Edge(lo - 1) and Edge(hi), e.g. ROI1 at Edge(4) and Edge(14). They run
// black from the label row down to the bars. Its 5-pixel band sits at top - th - 10, ending one
// pixel before the right line, and its name is right-aligned 5 pixels left of that line.
TEST(SpectrumPicture, RoiMarksInTheirColours) {
    TInstrumentData data = MakeRecord();
    data.Spectrum[20] = 100;
    const QImage image = Render(&data);
    const Expected e(100, QStringLiteral("120"));
    const int row = e.y0 - 3;  // below the first grid line
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const int xa = e.Edge(data.RoiLimits[2 * k - 2] - 1);
        const int xb = e.Edge(data.RoiLimits[2 * k - 1]);
        // ROI3's band sits 5 pixels lower than the others'.
        const int band = k == 3 ? e.top - e.th - 5 : e.top - e.th - 10;
        const QRgb colour = RoiColours[k - 1];
        EXPECT_PIXEL(image, xa, band, colour);
        EXPECT_PIXEL(image, xb - 1, band + 4, colour);
        EXPECT_NE(image.pixel(xb, band), colour);
        EXPECT_NE(image.pixel(xa + 3, band + 5), colour);
        EXPECT_PIXEL(image, xa, e.top - e.th, Black);
        EXPECT_PIXEL(image, xa, row, Black);
        EXPECT_PIXEL(image, xb, row, Black);
        const QString name = QStringLiteral("ROI%1").arg(k);
        ExpectText(image, xb - e.fm.horizontalAdvance(name) - 5, e.top - e.th, name, colour);
    }
}

// A band at top - th - 10 = 0 starts at the image's first row, because top = th + 10. The right
// line at L + trunc(W) can fall on BoxWidth, outside the image, so it is checked only when inside.
TEST(SpectrumPicture, RoiOverTheWholeSpectrum) {
    TInstrumentData data = MakeRecord();
    data.Spectrum[20] = 100;
    data.RoiLimits[0] = 1;
    data.RoiLimits[1] = 60;
    const QImage image = Render(&data);
    const Expected e(100, QStringLiteral("120"));
    const int xb = e.L + Trunc(60 * e.xScale);
    EXPECT_PIXEL(image, e.L, e.y0 - 3, Black);
    EXPECT_PIXEL(image, e.L - 1, e.y0 - 3, White);
    EXPECT_PIXEL(image, e.L, 0, RoiColours[0]);
    EXPECT_PIXEL(image, e.L - 1, 0, Black);  // the frame, left of the band
    EXPECT_PIXEL(image, xb - 1, 4, RoiColours[0]);
    if (xb < BoxWidth) {
        EXPECT_PIXEL(image, xb, e.y0 - 3, Black);
    }
}

// Only the positive 100 sets the scale. -500 hangs Silver below y0, and -1 rounds to 0 pixels,
// leaving just the axis.
TEST(SpectrumPicture, NegativeCountsHangBelowTheBaseLine) {
    TInstrumentData data = MakeRecord();
    data.Spectrum[9] = 100;    // channel 10
    data.Spectrum[19] = -500;  // channel 20
    data.Spectrum[29] = -1;    // channel 30
    const QImage image = Render(&data);
    const Expected e(100, QStringLiteral("120"));
    EXPECT_PIXEL(image, e.Edge(9) + 2, e.top, Black);  // the scale is set by 100
    EXPECT_PIXEL(image, e.Edge(9) + 2, e.top + 1, Silver);
    EXPECT_PIXEL(image, e.Edge(19) + 2, e.y0 + 2, Silver);
    EXPECT_PIXEL(image, e.Edge(19) + 2, e.y0 - 2, White);
    EXPECT_PIXEL(image, e.Edge(29) + 2, e.y0, Black);  // -1 is less than a pixel: the axis
}

// The largest and smallest counts, ROI limits out of range, reversed or equal, offset 255, and
// boxes down to 1×1 must all still paint every pixel.
TEST(SpectrumPicture, AnyRecordGivesSomePicture) {
    TInstrumentData data = MakeRecord();
    data.Spectrum[0] = std::numeric_limits<int32_t>::max();
    data.Spectrum[1] = std::numeric_limits<int32_t>::min();
    const uint8_t limits[10] = {0, 255, 60, 1, 255, 0, 30, 30, 31, 30};
    std::memcpy(data.RoiLimits, limits, sizeof limits);
    data.SpectrumOffset = 255;
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{BoxWidth, BoxHeight}, Size{BoxWidth, 48}, Size{BoxWidth, 30}, Size{40, 40}, Size{1, 1}}) {
        SCOPED_TRACE(s.height);
        EXPECT_EQ(CountColour(Render(&data, s.width, s.height), Unpainted), 0);
    }
}

// 10-pixel margins in a 650×295 panel leave 630×275, the size Render uses.
TEST(SpectrumPaintBox, PlacedInItsPanelAndDrawsTheRecordItWasGiven) {
    QWidget panel;
    panel.resize(650, 295);
    TSpectrumPaintBox box(&panel);
    PlaceSpectrumPaintBox(&box, &panel);
    EXPECT_EQ(box.geometry(), QRect(10, 10, 630, 275));

    TInstrumentData data = MakeRecord();
    data.Spectrum[12] = 321;
    data.SpectrumOffset = 2;
    box.SetRecord(&data);
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, Render(&data));

    // No SetRecord follows, yet the grab must show the empty frame, so the box reads the record it
    // was given each time it paints.
    data.DataValid = 0;
    EXPECT_EQ(box.grab().toImage().convertToFormat(QImage::Format_RGB32), Render(nullptr));
}
