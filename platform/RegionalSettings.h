// The user's regional forms: decimal separator, short date and long time. Numbers,
// dates and times on screen and in the export follow them. Tests fix them explicitly.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

struct RegionalForms {
    QChar decimalSeparator = QLatin1Char('.');
    QString shortDate = QStringLiteral("dd.MM.yyyy");  // QDate::toString pattern
    QString longTime = QStringLiteral("HH:mm:ss");     // QTime::toString pattern
    // No regional settings (the C locale): ISO 8601 dates and 24-hour times, which the
    // ASCII export writes with their seconds ("2026-04-16 01:42:00"), the one form a
    // spreadsheet of every language reads as a date and time.
    bool iso = false;

    // The long time without its seconds: the hours:minutes form of the plots and the
    // period texts ("HH:mm" from "HH:mm:ss", "h:mm AP" from "h:mm:ss AP").
    QString HoursMinutes() const;

    // From a Qt locale, normalised: four-digit year, no time zone, and nothing that
    // Windows-1252 cannot hold (the Arabic decimal separator becomes the point, a
    // pattern with other scripts the default pattern). The C locale has no regional
    // forms and gives Iso().
    static RegionalForms FromLocale(const QLocale& locale);
    // yyyy-MM-dd, HH:mm:ss and the decimal point; iso set.
    static RegionalForms Iso();
    // dd.MM.yyyy, HH:mm:ss and the given separator.
    static RegionalForms Fixed(QChar separator = QLatin1Char('.'));
};

const RegionalForms& Regional();
void SetRegional(const RegionalForms& forms);
