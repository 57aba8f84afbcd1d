/*
 * Reads a register time "yyyy-MM-dd HH:mm" by hand: the text must match the pattern character by
 * character, and each run of digits is summed into a number.
 */
#include "RegisterTime.h"

std::optional<TClockTime> ParseRegisterTime(QStringView text) {
    static constexpr char Pattern[] = "dddd-dd-dd dd:dd";
    if (text.size() != static_cast<qsizetype>(sizeof Pattern - 1)) return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (Pattern[i] == 'd' ? (c < u'0' || c > u'9') : c != static_cast<char16_t>(Pattern[i])) return std::nullopt;
    }
    const auto number = [&](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) value = value * 10 + (text[i].unicode() - u'0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2));
    // The pattern alone lets "2024-02-30 07:00" or "2024-03-04 25:00" through; QDate and QTime
    // reject them here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return TClockTime{date, time};
}
