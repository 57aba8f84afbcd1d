// A measurement's start and end as the register keeps them: the instrument's clock,
// "yyyy-MM-dd HH:mm", with no time zone.
#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QTime>

struct TClockTime {
    QDate Date;
    QTime Time;
};

// The date and time of day a register time names, or nothing for a text that is not
// one. Read as the clock showed it, not as a time of the PC's zone: a start in the hour
// skipped in spring is still that start, and no row waits for the C library's zone
// lock (a worker's page reads hundreds of them).
std::optional<TClockTime> ParseRegisterTime(QStringView text);
