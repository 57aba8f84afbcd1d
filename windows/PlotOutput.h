// Plots the user can keep: the spectrum and the time distribution copied to the
// clipboard, saved as PNG, SVG or PDF, or printed, each drawn by the same routine
// that paints it on screen.
#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

// A plot paints itself completely into a width x height area of logical pixels.
using TPlotPainter = std::function<void(QPainter& painter, int width, int height)>;

enum class TPlotFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension, in any case; none for others.
std::optional<TPlotFormat> PlotFormatOf(const QString& path);

// The plot as an image of size logical pixels at the pixel ratio given: the picture
// the plot widget shows on a screen of that ratio. Throws what the painter throws.
QImage RenderPlotImage(const TPlotPainter& paint, const QSize& size, qreal ratio = 1);
// The same into image, which keeps what was drawn before the painter threw.
void RenderPlotInto(QImage& image, const TPlotPainter& paint, const QSize& size, qreal ratio);

// Writes the plot to path, in the format of its extension. SVG and PDF keep the
// texts as texts, one logical pixel being 1/96 inch. Returns an empty text on
// success, otherwise the reason (the system's where it has one); an older file of
// that name is then left as it was. What the painter throws passes through, and
// nothing is written then either.
QString WritePlotFile(const TPlotPainter& paint, const QSize& size, const QString& path, qreal ratio = 1);

// The plot as large as fits the printer's page, in its own proportions. False when
// the printer cannot be started.
bool PrintPlot(QPrinter& printer, const TPlotPainter& paint, const QSize& size);

// The plot widget's context menu, also opened from the keyboard (menu key, Shift+F10)
// when the plot has focus: Copy (Ctrl+C), Save as PNG/SVG/PDF, Print (Ctrl+P).
void InstallPlotMenu(QWidget* plot, TPlotPainter paint);
