// The time stamp of every interval row of the ASCII export, as Windows-1252 bytes.
// An export of 2048 intervals writes 2048 of them; the regional short date and
// hours:minutes patterns are worked out once instead of by Qt for every row.
#pragma once

#include <vector>

#include <QByteArray>

#include "link/NimbrelGlobalDefinitions.h"
#include "platform/RegionalSettings.h"

class TStampTextWriter {
public:
    explicit TStampTextWriter(const RegionalForms& forms);

    // Appends exactly ToWindows1252(StampDateTimeText(stamp)) under the forms given,
    // and for the forms without a region (iso) the seconds after it ("2026-04-16
    // 01:42:00"); a stamp that is not a date and time throws the same ConversionError.
    void Append(QByteArray& out, const TInstrumentTime& stamp) const;

    // False when a pattern holds a field written here by Qt for every stamp (names of
    // days and months, seconds, ...).
    bool Compiled() const { return compiled_; }

    struct Field {
        enum Kind : uint8_t { Text, Day, Month, Year, Hour, Hour12, Minute, Second, AmPm } kind;
        uint8_t width;    // digits at least (1, 2 or 4); for AmPm 1 = lower case, 2 = upper
        QByteArray text;  // Text: the bytes to copy
    };

private:
    std::vector<Field> fields_;
    bool compiled_ = false;
    qsizetype maxBytes_ = 0;
};
