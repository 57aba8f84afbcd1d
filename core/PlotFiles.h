// A plot of a measurement drawn into a PNG, SVG or PDF file without a window, by the
// same painting routines the windows use: the spectrum of the main window or one view
// of the time distribution window. This is what `talvik --plot` runs.
#pragma once

#include <cstdint>

#include <QSize>
#include <QString>
#include <QStringList>

#include "evaluation/TalvikCalculations.h"
#include "link/NimbrelGlobalDefinitions.h"

// The views a plot file can show: "spectrum" and the time distribution window's view
// entries ("Dose - Alpha", ...).
QStringList PlotViewNames();

// The size the windows draw the view at: the spectrum's 630 x 275, the time
// distribution's designed 821 x 520.
QSize DesignedPlotSize(const QString& view);

// "800x600" (also "800X600"); each side 1 to 8192 pixels.
bool ParsePlotSize(const QString& text, QSize& size);

enum class TPlotFailure {
    None,
    WrongFile,   // the data file is refused (result code 6)
    Usage,       // unknown view or format, a size out of range, a view a filter analysis lacks
    Conversion,  // a time stamp of the measurement is not a date
    Write,       // the file cannot be written; an older file of that name is left as it was
};

struct TPlotOutcome {
    TPlotFailure Failure = TPlotFailure::None;
    QString Text;  // what went wrong, for the user
};

// Draws view of the measurement into path; its extension (.png, .svg, .pdf) picks the
// format. An empty size is the designed size. The time distribution is drawn from the
// results as evaluated, in their unit system, without error bars.
TPlotOutcome RenderPlotFile(const TInstrumentData& data, const TMeasurementData& results, const QString& view,
                            QSize size, const QString& path);

// Loads a data file, evaluates it in the unit system (0 SI, 1 US) with its own
// coefficients as the window does after a load, and draws view into path.
TPlotOutcome PlotDataFile(const QString& dataFile, const QString& path, const QString& view, uint8_t unitSystem,
                          QSize size);
