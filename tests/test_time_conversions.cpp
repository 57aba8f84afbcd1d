// Instrument time stamps: minute arithmetic across day, month, year and leap-day
// boundaries, the texts under different regional forms, and damaged stamps.
#include <gtest/gtest.h>

#include <functional>

#include "evaluation/NimbrelTimeConversions.h"
#include "gui/ErrorReport.h"
#include "support/Seams.h"

namespace {

// The arguments go day, month, year, hour, minute, as the texts read, but the braces fill
// TInstrumentTime from the second up to the year. Each value is cast to uint16_t, so 65535 is the
// largest year a stamp can hold.
TInstrumentTime Stamp(int day, int month, int year, int hour, int minute, int second = 0) {
    return TInstrumentTime{static_cast<uint16_t>(second), static_cast<uint16_t>(minute), static_cast<uint16_t>(hour),
                           static_cast<uint16_t>(day),    static_cast<uint16_t>(month),  static_cast<uint16_t>(year)};
}

// Shows all six fields, second included, unpadded in day.month.year order, so a failed comparison
// shows which field differs. For example, Stamp(3, 3, 2011, 9, 5) gives "3.3.2011 9:5:0".
std::string Fields(const TInstrumentTime& t) {
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(t.Day)
        .arg(t.Month)
        .arg(t.Year)
        .arg(t.Hour)
        .arg(t.Minute)
        .arg(t.Second)
        .toStdString();
}

class TimeConversions : public SeamTest {};

TEST_F(TimeConversions, AddMinutesCrossesDaysMonthsYearsAndLeapDays) {
    struct Case {
        TInstrumentTime start;
        uint32_t minutes;
        TInstrumentTime expected;
    };
    // 522240 minutes is 362 days (521280) plus 960 minutes, which is 16 h, so 1 January plus 362
    // days lands on 29 December of a year without a leap day. From 15.3.2011, 366 days reach
    // 15.3.2012 because 29.2.2012 lies between; 59 more minutes give 15:04. Adding zero minutes
    // still clears the 30 seconds.
    const Case cases[] = {
        {Stamp(15, 3, 2011, 14, 5, 30), 0, Stamp(15, 3, 2011, 14, 5)},  // the second is cleared
        {Stamp(28, 2, 2012, 23, 30), 60, Stamp(29, 2, 2012, 0, 30)},    // leap day
        {Stamp(28, 2, 2011, 23, 30), 60, Stamp(1, 3, 2011, 0, 30)},     // no leap day
        {Stamp(31, 12, 2011, 23, 30), 60, Stamp(1, 1, 2012, 0, 30)},
        {Stamp(1, 1, 2011, 0, 0), 522240, Stamp(29, 12, 2011, 16, 0)},  // 2048 intervals of 255 minutes
        {Stamp(15, 3, 2011, 14, 5), 1440 * 366 + 59, Stamp(15, 3, 2012, 15, 4)},
    };
    // Comparing the Fields texts rather than the structs makes a failure print both stamps
    // readably.
    for (const Case& c : cases)
        EXPECT_EQ(Fields(AddMinutes(c.start, c.minutes)), Fields(c.expected)) << Fields(c.start) << " + " << c.minutes;
}

TEST_F(TimeConversions, StampToDateTimeIgnoresTheSecondAndKeepsTheCalendarValue) {
    // 2:30 on a spring-forward night exists for the instrument, whatever the PC's zone.
    const QDateTime v = StampToDateTime(Stamp(27, 3, 2011, 2, 30, 45));
    // The date and time are the stamp's own calendar fields. The 45 seconds come out as 0.
    EXPECT_EQ(v.date(), QDate(2011, 3, 27));
    EXPECT_EQ(v.time(), QTime(2, 30, 0));
}

struct TextCase {
    TInstrumentTime stamp;
    const char* dateTime;
    const char* time;
    const char* date;
};

// Checks the three display texts of one stamp; a 30-second stamp must give the same texts as the
// whole minute.
void ExpectTexts(const TextCase& c) {
    EXPECT_EQ(StampDateTimeText(c.stamp).toStdString(), c.dateTime) << Fields(c.stamp);
    EXPECT_EQ(StampTimeText(c.stamp).toStdString(), c.time) << Fields(c.stamp);
    EXPECT_EQ(StampDateText(c.stamp).toStdString(), c.date) << Fields(c.stamp);
}

TEST_F(TimeConversions, TextsWithDayMonthYearAndDecimalComma) {
    // The fixed form gives day.month.year and a 24-hour clock, both zero-padded. The cases at
    // 00:00 and 00:01 check the padding at midnight.
    SetRegional(RegionalForms::Fixed(QLatin1Char(',')));
    const TextCase cases[] = {
        {Stamp(13, 12, 2026, 14, 5), "13.12.2026 14:05", "14:05", "13.12.2026"},
        {Stamp(14, 12, 2026, 0, 0), "14.12.2026 00:00", "00:00", "14.12.2026"},
        {Stamp(14, 12, 2026, 0, 1), "14.12.2026 00:01", "00:01", "14.12.2026"},
        {Stamp(13, 12, 2026, 14, 5, 30), "13.12.2026 14:05", "14:05", "13.12.2026"},
        {Stamp(3, 3, 2011, 9, 5), "03.03.2011 09:05", "09:05", "03.03.2011"},
    };
    for (const TextCase& c : cases) ExpectTexts(c);
}

// Neither a ten-character date nor a two-digit hour: the texts still hold the whole
// date and exactly hours:minutes.
TEST_F(TimeConversions, TextsWithUsRegionalForms) {
    // The US form puts the month first, leaves out leading zeros and uses a 12-hour clock;
    // midnight reads 12:00 AM.
    SetRegional(RegionalForms::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates)));
    const TextCase cases[] = {
        {Stamp(15, 3, 2011, 14, 5), "3/15/2011 2:05 PM", "2:05 PM", "3/15/2011"},
        {Stamp(14, 12, 2026, 0, 0), "12/14/2026 12:00 AM", "12:00 AM", "12/14/2026"},
        {Stamp(3, 3, 2011, 9, 5, 30), "3/3/2011 9:05 AM", "9:05 AM", "3/3/2011"},
    };
    for (const TextCase& c : cases) ExpectTexts(c);
}

TEST_F(TimeConversions, FileNameTextPadsTheHourWithABlank) {
    const std::pair<TInstrumentTime, const char*> cases[] = {
        {Stamp(15, 3, 2011, 14, 5), "3_15_2011 14-05"},
        {Stamp(3, 3, 2011, 9, 5), "3_3_2011  9-05"},
        {Stamp(31, 12, 2026, 0, 0, 30), "12_31_2026  0-00"},
    };
    // The file name text is month_day_year, with '-' in place of ':'. A one-digit hour is padded
    // with a blank, which gives two blanks after the year, while the minute is padded with a zero.
    for (const auto& [stamp, expected] : cases) EXPECT_EQ(StampFileNameText(stamp).toStdString(), expected);
}

TEST_F(TimeConversions, InvalidStampsRaiseAConversionErrorNamingTheStamp) {
    const std::pair<TInstrumentTime, const char*> cases[] = {
        {Stamp(31, 4, 2011, 10, 0), "'31.4.2011 10:00'"}, {Stamp(29, 2, 2011, 10, 0), "'29.2.2011 10:00'"},
        {Stamp(1, 0, 2011, 10, 0), "'1.0.2011 10:00'"},   {Stamp(1, 13, 2011, 10, 0), "'1.13.2011 10:00'"},
        {Stamp(0, 1, 2011, 10, 0), "'0.1.2011 10:00'"},   {Stamp(1, 1, 2011, 24, 0), "'1.1.2011 24:00'"},
        {Stamp(1, 1, 2011, 10, 60), "'1.1.2011 10:60'"},  {Stamp(1, 1, 0, 10, 0), "'1.1.0 10:00'"},
    };
    // Each invalid stamp is put through all six conversions. Each one must throw ConversionError
    // with the stamp quoted unpadded, as in '31.4.2011 10:00'.
    const std::function<void(const TInstrumentTime&)> conversions[] = {
        [](const TInstrumentTime& t) { StampToDateTime(t); },   [](const TInstrumentTime& t) { AddMinutes(t, 60); },
        [](const TInstrumentTime& t) { StampDateTimeText(t); }, [](const TInstrumentTime& t) { StampTimeText(t); },
        [](const TInstrumentTime& t) { StampDateText(t); },     [](const TInstrumentTime& t) { StampFileNameText(t); },
    };
    for (const auto& [stamp, name] : cases) {
        for (const auto& convert : conversions) {
            try {
                convert(stamp);
                // Reached only when the conversion returned normally. An exception of any other
                // type is not caught here and fails the test.
                ADD_FAILURE() << "no error for " << name;
            } catch (const ConversionError& error) {
                EXPECT_TRUE(error.text().contains(QString::fromLatin1(name))) << error.text().toStdString();
            }
        }
    }
}

TEST_F(TimeConversions, AddMinutesBeyondTheLastStorableYearIsAnError) {
    // One hour from 23:30 on 31.12.65535 would need year 65536, which uint16_t cannot hold. 59
    // minutes from 23:00 stay inside that year.
    EXPECT_THROW(AddMinutes(Stamp(31, 12, 65535, 23, 30), 60), ConversionError);
    EXPECT_EQ(Fields(AddMinutes(Stamp(31, 12, 65535, 23, 0), 59)), "31.12.65535 23:59:0");
}

}  // namespace
