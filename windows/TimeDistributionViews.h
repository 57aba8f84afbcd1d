// What the time distribution's plot, its read-out and its window share: the row of
// each view (which fields of the results it shows, with which unit and how), the
// colours and the window's sans-serif face.
#pragma once

#include <algorithm>
#include <cstdint>

#include <QColor>
#include <QFont>
#include <QString>

#include "TalvikGraphics.h"

namespace time_distribution {

inline const QColor Black(0, 0, 0);
inline const QColor White(255, 255, 255);
inline const QColor Silver(192, 192, 192);
inline const QColor Gray(128, 128, 128);
inline const QColor Red(255, 0, 0);

inline QFont WindowFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

enum class TUnitKind { Counts, Dose, Exposure, Concentration };

struct TViewRow {
    const char* Entry;
    double TIntervalResults::*Value;
    double TIntervalResults::*Error;  // none for counts
    double TIntervalResults::*Limit;  // none for counts
    int32_t TMeasurementData::*ValueMaxIndex;
    int32_t TMeasurementData::*LimitMaxIndex;  // none for counts
    const char* AxisName;
    TUnitKind Unit;
    bool Steps;    // a dose or a concentration holds for the whole interval
    int Decimals;  // of the read-out
};

const TViewRow& RowOf(TView view);

// The unit under the value axis's name: the results' own units, or counts.
QString AxisUnit(const TMeasurementData& results, const TViewRow& row);

// The record says how many intervals it holds; never read past its room.
inline int32_t IntervalsOf(const TMeasurementData& results) {
    return std::clamp(results.IntervalCount, 0, MaxIntervals);
}

}  // namespace time_distribution
