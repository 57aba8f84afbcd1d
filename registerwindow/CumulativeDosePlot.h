// One worker's year as a plot: the committed dose summed up over the calendar year,
// stepping at each measurement's start, under the investigation level and the annual
// limit. Drawn like the program's other plots: the placement worked out by the plain
// functions below from the box size and the measured texts, and one routine that paints
// it on any QPainter (the widget, an image, an SVG or PDF file, a printer).
#pragma once

#include <functional>
#include <vector>

#include <QDate>
#include <QString>
#include <QWidget>

#include "RegisterModels.h"
#include "register/RegisterRecords.h"

class QPainter;

// Where a register time ("2024-07-02 00:00") lies in the calendar year: 0 at the start
// of 1 January, 1 at the end of 31 December; clamped to that range.
double YearFraction(const QString& registerTime, int year);

// The cumulative dose after each measurement of the year, in the order of their starts.
struct TDoseStep {
    double YearFraction = 0;
    double TotalUSv = 0;  // the year's dose up to and with this measurement
};
std::vector<TDoseStep> CumulativeSteps(const std::vector<TWorkerMeasurement>& measurements, int year);

// The top of the dose axis in display units: the largest of the year's dose, the
// investigation level and the annual limit, and a tenth more, so that the limit line
// never lies on the frame.
double DoseFullScale(double yearTotalUSv, double investigationLevelUSv, TDisplayUnits units);

using TTextWidthOf = std::function<int(const QString&)>;

// Everything the drawing places, in pixels of the paint box.
struct TDosePlotLayout {
    int Width = 0, Height = 0;
    int TextHeight = 0;
    int Top = 0;           // upper edge of the plot area
    int PlotHeight = 0;    // the time axis lies at Top + PlotHeight
    int Left = 0;          // the dose axis
    int PlotWidth = 0;     // 1 January to 31 December
    double FullScale = 1;  // display units at Top
    double Step = 1;       // of the grid, display units
    double Scale = 0;      // pixels per display unit
};
// titleHeight: of the title font; textHeight and textWidth: of the plot font.
TDosePlotLayout DosePlotLayout(int width, int height, double fullScale, int titleHeight, int textHeight,
                               const TTextWidthOf& textWidth, const QString& unit);

int YearX(double yearFraction, const TDosePlotLayout& layout);
int DoseY(double displayValue, const TDosePlotLayout& layout);
int Baseline(const TDosePlotLayout& layout);

// Horizontal grid lines inside the plot area, bottom up, with their values; none when
// a step would come to less than a pixel.
struct TDoseGridLine {
    int Y = 0;
    double Value = 0;
};
std::vector<TDoseGridLine> DoseGridLines(const TDosePlotLayout& layout);

// The thirteen month boundaries of the year (1 January to 1 January), and each month's
// name centred between its two.
struct TMonthTick {
    int X = 0;
    int NameX = 0;  // centre of the month's name
    QString Name;   // "Jan" ... "Dec"; empty on the thirteenth boundary
};
// language: the reader's; null: the program's own.
std::vector<TMonthTick> MonthTicks(int year, const TDosePlotLayout& layout, const TReaderLanguage* language = nullptr);

// Where the curve ends: at the end of a past year, today in the current one.
double CurveEnd(int year, const QDate& today);

struct TDosePlotData {
    int UserId = 0;
    int Year = 0;                                  // 0: no year chosen, an empty plot
    std::vector<TWorkerMeasurement> Measurements;  // those of the year, as they count
    double InvestigationLevelUSv = DefaultInvestigationLevelMSv * 1000;
    TDisplayUnits Units = TDisplayUnits::SI;
    QDate Today;  // where the current year's curve ends
    // The reader's language (the web view's pages); null: the program's own.
    const TReaderLanguage* Language = nullptr;
};

// The whole plot into a width x height area: a white box with a black frame and, for
// a year, the grid, the two limit lines with their labels, the month axis, the dose
// axis and the black curve with a mark at each measurement.
void PaintCumulativeDose(QPainter& painter, int width, int height, const TDosePlotData& data);

// The year's total in the title and for a screen reader: "12.346 mSv".
QString YearTotalText(const TDosePlotData& data);
// What the plot shows, for a screen reader.
QString CumulativeDoseDescription(const TDosePlotData& data);

// The plot on screen, with the plots' menu: Copy, Save as PNG/SVG/PDF, Print.
class TCumulativeDoseBox : public QWidget {
public:
    explicit TCumulativeDoseBox(QWidget* parent = nullptr);
    void SetData(TDosePlotData data);
    const TDosePlotData& Data() const { return data_; }
    void PaintPlot(QPainter& painter, int width, int height) const {
        PaintCumulativeDose(painter, width, height, data_);
    }
    QSize sizeHint() const override { return {460, 300}; }
    QSize minimumSizeHint() const override { return {260, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDosePlotData data_;
};
