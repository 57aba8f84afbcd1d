#include "NimbrelTimeConversions.h"

#include <limits>

#include <QCoreApplication>
#include <QDate>
#include <QTime>

#include "platform/Errors.h"
#include "platform/RegionalSettings.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Evaluation)
};
}  // namespace

namespace {

constexpr int64_t MinutesPerDay = 1440;

// Names the stamp as the instrument gave it, so a damaged file can be recognised.
QString StampAsWritten(const TInstrumentTime& stamp) {
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(stamp.Day)
        .arg(stamp.Month)
        .arg(stamp.Year)
        .arg(stamp.Hour, 2, 10, QLatin1Char('0'))
        .arg(stamp.Minute, 2, 10, QLatin1Char('0'));
}

[[noreturn]] void RefuseStamp(const TInstrumentTime& stamp) {
    throw ConversionError(L10n::tr("'%1' is not a valid date and time").arg(StampAsWritten(stamp)));
}

QDate StampDate(const TInstrumentTime& stamp) {
    if (!StampIsValid(stamp)) RefuseStamp(stamp);
    return QDate(stamp.Year, stamp.Month, stamp.Day);
}

// The stamp's time of day, the second field dropped.
QTime StampTime(const TInstrumentTime& stamp) { return QTime(stamp.Hour, stamp.Minute, 0); }

}  // namespace

bool StampIsValid(const TInstrumentTime& stamp) {
    return stamp.Year != 0 && QDate::isValid(stamp.Year, stamp.Month, stamp.Day) && stamp.Hour <= 23 &&
           stamp.Minute <= 59;
}

// The stamp is a calendar value without a time zone: UTC keeps daylight-saving gaps
// from moving or invalidating it.
QDateTime StampToDateTime(const TInstrumentTime& stamp) {
    const QDate date = StampDate(stamp);
    return QDateTime(date, StampTime(stamp), Qt::UTC);
}

// Whole minutes on the day count: no floating-point drift over long measurements.
TInstrumentTime AddMinutes(const TInstrumentTime& stamp, uint32_t minutes) {
    const QDate date = StampDate(stamp);
    const int64_t total = int64_t{stamp.Hour} * 60 + stamp.Minute + minutes;
    const QDate endDate = date.addDays(total / MinutesPerDay);
    const int64_t timeOfDay = total % MinutesPerDay;
    if (endDate.year() > std::numeric_limits<uint16_t>::max())
        throw ConversionError(
            L10n::tr("'%1' plus %2 minutes is not a valid date and time").arg(StampAsWritten(stamp)).arg(minutes));
    TInstrumentTime result{};
    result.Second = 0;
    result.Minute = static_cast<uint16_t>(timeOfDay % 60);
    result.Hour = static_cast<uint16_t>(timeOfDay / 60);
    result.Day = static_cast<uint16_t>(endDate.day());
    result.Month = static_cast<uint16_t>(endDate.month());
    result.Year = static_cast<uint16_t>(endDate.year());
    return result;
}

QString StampDateTimeText(const TInstrumentTime& stamp) {
    return StampDateText(stamp) + QLatin1Char(' ') + StampTimeText(stamp);
}

QString StampTimeText(const TInstrumentTime& stamp) {
    StampDate(stamp);
    return StampTime(stamp).toString(Regional().HoursMinutes());
}

QString StampDateText(const TInstrumentTime& stamp) { return StampDate(stamp).toString(Regional().shortDate); }

QString StampFileNameText(const TInstrumentTime& stamp) {
    StampDate(stamp);
    return QStringLiteral("%1_%2_%3 %4-%5")
        .arg(stamp.Month)
        .arg(stamp.Day)
        .arg(stamp.Year)
        .arg(stamp.Hour, 2, 10, QLatin1Char(' '))
        .arg(stamp.Minute, 2, 10, QLatin1Char('0'));
}
