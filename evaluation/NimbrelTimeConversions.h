// Instrument time stamps and their texts. A stamp that is not a valid date and time
// (month 0, day 31 in April, hour 24, year 0, ...) cannot be converted: the
// conversions throw ConversionError, which ends the running handler and reaches the
// general error report.
#pragma once

#include <cstdint>

#include <QDateTime>
#include <QString>

#include "link/NimbrelGlobalDefinitions.h"

bool StampIsValid(const TInstrumentTime& stamp);          // a date and time the conversions accept
QDateTime StampToDateTime(const TInstrumentTime& stamp);  // the second field is ignored
TInstrumentTime AddMinutes(const TInstrumentTime& stamp, uint32_t minutes);
QString StampDateTimeText(const TInstrumentTime& stamp);  // short date, blank, hours:minutes
QString StampTimeText(const TInstrumentTime& stamp);      // hours:minutes
QString StampDateText(const TInstrumentTime& stamp);      // short date
QString StampFileNameText(const TInstrumentTime& stamp);  // "3_15_2011 14-05", "3_3_2011  9-05"
