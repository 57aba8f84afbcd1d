#include "RegionalSettings.h"

#include <QRegularExpression>

#include "Windows1252.h"

namespace {

// Any run of y becomes yyyy, so a two-digit year never reaches a date text.
QString FourDigitYear(QString pattern) {
    static const QRegularExpression years(QStringLiteral("y+"));
    pattern.replace(years, QStringLiteral("yyyy"));
    return pattern;
}

// Drops time-zone fields (t, tt, ttt, tttt) with the blanks and brackets around them
// (fa_IR writes "H:mm:ss (t)").
QString WithoutTimeZone(QString pattern) {
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?\\s*"));
    pattern.replace(zone, QStringLiteral(" "));
    return pattern.trimmed();
}

// Every text the program writes must fit Windows-1252 (the export, the data file's
// comment). The marks that keep a right-to-left date in order are dropped; a pattern
// that still holds what the code page lacks (Thai or Japanese words around the
// numbers) gives way to the default form.
QString FitToCodePage(QString pattern, const QString& fallback) {
    for (const char16_t mark : {u'\u200E', u'\u200F', u'\u061C'}) pattern.remove(QChar(mark));
    return FitsWindows1252(pattern) ? pattern : fallback;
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
    if (locale.language() == QLocale::C) return Iso();
    const RegionalForms defaults;
    RegionalForms forms;
    // The Arabic decimal separator (ar_EG, fa_IR) has no byte in the code page; those
    // regions write the point with Latin digits, and the digits are Latin here anyway.
    const QString separator = locale.decimalPoint();
    forms.decimalSeparator = separator.size() == 1 && FitsWindows1252(separator) ? separator.at(0) : QLatin1Char('.');
    forms.shortDate = FitToCodePage(FourDigitYear(locale.dateFormat(QLocale::ShortFormat)), defaults.shortDate);
    forms.longTime = FitToCodePage(WithoutTimeZone(locale.timeFormat(QLocale::LongFormat)), defaults.longTime);
    if (forms.shortDate.isEmpty()) forms.shortDate = defaults.shortDate;
    if (forms.longTime.isEmpty()) forms.longTime = defaults.longTime;
    return forms;
}

RegionalForms RegionalForms::Iso() {
    RegionalForms forms;
    forms.shortDate = QStringLiteral("yyyy-MM-dd");
    forms.longTime = QStringLiteral("HH:mm:ss");
    forms.iso = true;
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
