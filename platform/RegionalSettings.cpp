#include "RegionalSettings.h"

#include <QRegularExpression>

namespace {

// Any run of y becomes yyyy, so a two-digit year never reaches a date text.
QString FourDigitYear(QString pattern) {
    static const QRegularExpression years(QStringLiteral("y+"));
    pattern.replace(years, QStringLiteral("yyyy"));
    return pattern;
}

// Drops time-zone fields (t, tt, ttt, tttt) with the blanks around them.
QString WithoutTimeZone(QString pattern) {
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    pattern.replace(zone, QStringLiteral(" "));
    return pattern.trimmed();
}

}  // namespace

QString RegionalForms::HoursMinutes() const {
    // Asked for by every time stamp a plot or an export writes: worked out once per form.
    static QString lastLongTime;
    static QString lastPattern;
    static bool known = false;
    if (known && longTime == lastLongTime) return lastPattern;
    QString pattern = longTime;
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+(\\.z+)?"));
    pattern.replace(seconds, QString());
    lastLongTime = longTime;
    lastPattern = pattern.trimmed();
    known = true;
    return lastPattern;
}

RegionalForms RegionalForms::FromLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C) return Fixed(QLatin1Char('.'));
    RegionalForms forms;
    const QString separator = locale.decimalPoint();
    forms.decimalSeparator = separator.isEmpty() ? QLatin1Char('.') : separator.at(0);
    forms.shortDate = FourDigitYear(locale.dateFormat(QLocale::ShortFormat));
    forms.longTime = WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    if (forms.shortDate.isEmpty()) forms.shortDate = QStringLiteral("dd.MM.yyyy");
    if (forms.longTime.isEmpty()) forms.longTime = QStringLiteral("HH:mm:ss");
    return forms;
}

RegionalForms RegionalForms::Fixed(QChar separator) {
    RegionalForms forms;
    forms.decimalSeparator = separator;
    return forms;
}

namespace {
RegionalForms& Current() {
    static RegionalForms forms = RegionalForms::FromLocale(QLocale::system());
    return forms;
}
}  // namespace

const RegionalForms& Regional() { return Current(); }
void SetRegional(const RegionalForms& forms) { Current() = forms; }
