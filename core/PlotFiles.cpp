/*
 * Writes a plot of a measurement to a file. PlotDataFile loads a data file, evaluates it with its
 * coefficients as shown in the given unit system, and passes both records to RenderPlotFile.
 * RenderPlotFile checks the file's format, the size and the view name, picks a painter for either
 * the spectrum or one time distribution view, and has WritePlotFile draw it. Each refusal returns
 * a TPlotOutcome with a failure kind and a text; an empty outcome means the file was written.
 */
#include "PlotFiles.h"

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QRegularExpression>

#include "SpectrumPlot.h"
#include "link/NimbrelErrors.h"
#include "ops/DataFiles.h"
#include "ops/Presentation.h"
#include "platform/Errors.h"
#include "windows/PlotOutput.h"
#include "windows/TalvikGraphics.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Plots)
};
}  // namespace

namespace {

const QString Spectrum = QStringLiteral("spectrum");
// Caps each side both in ParsePlotSize and in RenderPlotFile, so a size over 8192 is refused on
// either path.
constexpr int LargestSide = 8192;

// A view name matches only the exact entry text of a time distribution view, found by its
// position; an unmatched name gives nullopt.
std::optional<TView> TimeDistributionView(const QString& view) {
    for (int position = 0; position < ViewCount; ++position)
        if (ViewEntry(static_cast<TView>(position)) == view) return static_cast<TView>(position);
    return std::nullopt;
}

TPlotOutcome Refused(TPlotFailure failure, const QString& text) { return {failure, text}; }

}  // namespace

QStringList PlotViewNames() {
    // The spectrum comes first, then the views in order; the unknown-view message lists the same
    // names.
    QStringList names{Spectrum};
    for (int position = 0; position < ViewCount; ++position) names << ViewEntry(static_cast<TView>(position));
    return names;
}

// Any name but the spectrum, even an unknown one, gets the time distribution's 821x520.
QSize DesignedPlotSize(const QString& view) { return view == Spectrum ? QSize(630, 275) : QSize(821, 520); }

bool ParsePlotSize(const QString& text, QSize& size) {
    // Up to five digits per side around x or X, after trimming; "0x10" matches but fails the range
    // check. On false, size is left untouched.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) return false;
    const QSize parsed(match.captured(1).toInt(), match.captured(2).toInt());
    if (parsed.width() < 1 || parsed.height() < 1 || parsed.width() > LargestSide || parsed.height() > LargestSide)
        return false;
    size = parsed;
    return true;
}

TPlotOutcome RenderPlotFile(const TInstrumentData& data, const TMeasurementData& results, const QString& view,
                            QSize size, const QString& path) {
    if (!PlotFormatOf(path))
        return Refused(TPlotFailure::Usage,
                       L10n::tr("The plot file's name must end in .png, .svg or .pdf: %1").arg(path));
    // An empty size (either side zero or less) falls back to the view's designed size.
    if (size.isEmpty()) size = DesignedPlotSize(view);
    if (size.width() > LargestSide || size.height() > LargestSide)
        return Refused(TPlotFailure::Usage,
                       L10n::tr("A plot can be at most %1 pixels wide and high.").arg(LargestSide));

    TPlotPainter paint;
    if (view == Spectrum) {
        paint = [&data](QPainter& painter, int width, int height) { PaintSpectrumOn(painter, width, height, &data); };
    } else if (const std::optional<TView> shown = TimeDistributionView(view)) {
        // A known view name is still refused when this kind of measurement does not offer it.
        if (static_cast<int>(*shown) >= OfferedViewCount(results.FilterAnalysis))
            return Refused(TPlotFailure::Usage, L10n::tr("A filter analysis has no view \"%1\".").arg(view));
        paint = [&results, shown](QPainter& painter, int width, int height) {
            TPlotGeometry geometry;
            PaintTimeDistribution(painter, width, height, &results, *shown, false, ViewText(*shown), geometry);
        };
    } else {
        return Refused(
            TPlotFailure::Usage,
            L10n::tr("Unknown view \"%1\"; the views are: %2").arg(view, PlotViewNames().join(QStringLiteral(", "))));
    }

    QString error;
    try {
        error = WritePlotFile(paint, size, path);
    } catch (const ConversionError& damaged) {
        return Refused(TPlotFailure::Conversion, damaged.text());
    }
    // WritePlotFile reports a write failure as a text, empty on success.
    if (!error.isEmpty()) return Refused(TPlotFailure::Write, error);
    return {};
}

TPlotOutcome PlotDataFile(const QString& dataFile, const QString& path, const QString& view, uint8_t unitSystem,
                          QSize size) {
    auto data = std::make_unique<TInstrumentData>();
    QString refusal;
    // A file that cannot be loaded is refused as WrongFile, with a text built from the code and
    // the refusal.
    if (const uint8_t code = LoadDataFile(dataFile, *data, &refusal); code != ResultOk)
        return Refused(TPlotFailure::WrongFile, RefusedFileText(code, refusal));
    auto results = std::make_unique<TMeasurementData>();
    try {
        Evaluate(*data, unitSystem, *results, CoefficientsAsShown(*data, unitSystem));
    } catch (const TalvikError& error) {
        return Refused(TPlotFailure::Conversion, error.text());
    }
    return RenderPlotFile(*data, *results, view, size, path);
}
