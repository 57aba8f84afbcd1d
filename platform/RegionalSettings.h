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

    // The long time without its seconds: the hours:minutes form of the plots and the
    // period texts ("HH:mm" from "HH:mm:ss", "h:mm AP" from "h:mm:ss AP").
    QString HoursMinutes() const;

    // From a Qt locale, normalised: four-digit year, no time zone, and nothing that
    // Windows-1252 cannot hold (the Arabic decimal separator becomes the point, a
    // pattern with other scripts the default pattern). The C locale has no regional
    // forms and gives dd.MM.yyyy, HH:mm:ss and the decimal point.
    static RegionalForms FromLocale(const QLocale& locale);
    // dd.MM.yyyy, HH:mm:ss and the given separator.
    static RegionalForms Fixed(QChar separator = QLatin1Char('.'));
};

const RegionalForms& Regional();
void SetRegional(const RegionalForms& forms);
