/*
 * Describes each view of the time distribution as one row of a static table, which points at the
 * result fields to show and gives their unit, axis name and decimals. The functions turn these
 * rows into texts: the view's entry and translated name, the axis unit, the read-out of one
 * interval, and a one-line description of the whole result. Every function finds its row through
 * RowOf. The values themselves are read through the row's member pointers, so the same code serves
 * counts, doses, exposures and concentrations alike.
 */
#include "TalvikGraphics.h"

#include <algorithm>

#include <QCoreApplication>

#include "TimeDistributionViews.h"
#include "evaluation/NimbrelTimeConversions.h"
#include "platform/NumberForms.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    // The context name has to match the one given to QT_TRANSLATE_NOOP in the table and to
    // translate in ViewText, so that the entries and these texts find the same translations.
    Q_DECLARE_TR_FUNCTIONS(TimeDistribution)
};
}  // namespace

namespace time_distribution {

namespace {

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

}  // namespace

// A view outside 0..ViewCount-1 gets the first row (Dose - Alpha) instead of reading past the
// table.
const TViewRow& RowOf(TView view) {
    const int index = static_cast<int>(view);
    return Views[(index >= 0 && index < ViewCount) ? index : 0];
}

// Counts have a fixed, translated unit; every other kind takes the unit text that the results
// themselves carry.
QString AxisUnit(const TMeasurementData& results, const TViewRow& row) {
    switch (row.Unit) {
    case TUnitKind::Counts: return L10n::tr("[counts]");
    case TUnitKind::Dose: return results.Units.DoseUnit;
    case TUnitKind::Exposure: return results.Units.ExposureUnit;
    case TUnitKind::Concentration: return results.Units.ConcentrationUnit;
    }
    // Reached only for a value outside the enum, which gives an empty unit.
    return {};
}

}  // namespace time_distribution

using namespace time_distribution;

namespace {

// The trailing space separates the unit from the ± part that a read-out may append after it.
QString ReadoutUnit(const TMeasurementData& results, const TViewRow& row) {
    if (row.Unit == TUnitKind::Counts) return L10n::tr("counts ");
    return AxisUnit(results, row) + QLatin1Char(' ');
}

}  // namespace

// ViewEntry gives the untranslated source text of the table, while ViewText looks the same text up
// in the "TimeDistribution" context.
QString ViewEntry(TView view) { return QString::fromUtf8(RowOf(view).Entry); }
QString ViewText(TView view) { return QCoreApplication::translate("TimeDistribution", RowOf(view).Entry); }

// A nonzero filterAnalysis drops the last two rows of the table, the average concentrations, so
// these must stay at the end.
int OfferedViewCount(uint8_t filterAnalysis) { return filterAnalysis == 0 ? ViewCount : ViewCount - 2; }

TReadout IntervalReadout(const TMeasurementData& results, TView view, int32_t k) {
    const TViewRow& row = RowOf(view);
    // k counts from 1 and is clamped to 1..MaxIntervals, so k = 0 reads the first interval;
    // IntervalCount is not consulted here.
    const TIntervalResults& interval = results.Intervals[std::clamp(k, 1, MaxIntervals) - 1];
    const double v = interval.*row.Value;
    const QString unit = ReadoutUnit(results, row);
    TReadout readout;
    QString value;
    // Only rows with a detection limit can be judged not evaluated; counts rows skip straight to
    // the value.
    if (row.Limit && NotEvaluated(v, interval.*row.Limit)) {
        value = NotEvaluatedText();
        readout.Colour = Gray;
    } else if (v >= 0) {
        value = FormatFixed(v, 6, row.Decimals) + QLatin1Char(' ') + unit;
        readout.Colour = row.Error ? Red : Black;
        // The error is rounded and padded to three places: 4.6 becomes "  5", so the text ends in
        // "±  5%".
        if (row.Error)
            value += QChar(0x00B1) + QStringLiteral("%1").arg(FormatInteger(RoundToInteger(interval.*row.Error)), 3) +
                     QLatin1Char('%');
    } else {
        // A negative value stands for a result below the detection limit and is shown as "<
        // limit"; a row without a limit would show "< 0".
        const double limit = row.Limit ? interval.*row.Limit : 0.0;
        value = QStringLiteral("< ") + FormatFixed(limit, 6, row.Decimals) + QLatin1Char(' ') + unit;
        readout.Colour = Gray;
    }
    // Each read-out starts with the interval's end time, followed by two spaces.
    readout.Value = StampDateTimeText(interval.EndTime) + QStringLiteral("  ") + value;
    readout.LifeTime = L10n::tr("Life Time: ") + FormatFixed(interval.PumpTimePercent, 5, 2) + QStringLiteral(" %");
    return readout;
}

// Returns "No results" when there are no results or ResultsValid is anything but 1.
QString TimeDistributionDescription(const TMeasurementData* results, TView view) {
    if (!results || results->ResultsValid != 1) return L10n::tr("No results");
    const TViewRow& row = RowOf(view);
    const QString unit = row.Unit == TUnitKind::Counts ? L10n::tr("counts") : AxisUnit(*results, row);
    // The interval count is clamped to the record's room, so a bad IntervalCount cannot lead to a
    // read past the intervals.
    const int32_t n = IntervalsOf(*results);
    QString text = L10n::tr("%1 in %2 over %3 intervals").arg(ViewText(view), unit, FormatInteger(n));
    // The results keep the 1-based index of the largest value per view; an index outside 1..n,
    // such as 0, leaves only the base sentence.
    const int32_t k = results->*row.ValueMaxIndex;
    if (k < 1 || k > n) return text;
    const TIntervalResults& largest = results->Intervals[k - 1];
    const double value = largest.*row.Value;
    // A largest value that is not above zero (including NaN) means every interval is below the
    // limit; a counts row has no limit and reports its 0 as the largest value.
    if (!(value > 0) && row.Limit) return text + L10n::tr("; every value below the detection limit");
    return text + L10n::tr("; largest value %1 %2 at %3")
                      .arg(FormatFixed(value, 6, row.Decimals), unit, StampDateTimeText(largest.EndTime));
}
