/*
 * Compiles the regional date and time patterns once into a list of fields (literal byte runs,
 * numbers, am/pm) and fills each stamp from that list into a stack buffer. The constructor
 * compiles the short date, one blank, then the long time (iso) or hours:minutes. A letter run not
 * handled here clears the list and leaves compiled_ false, and Append then falls back to
 * StampDateTimeText for every stamp. QuotedText and HasAmPm follow Qt's quoting, so letters inside
 * quotes stay text.
 */
#include "ExportTimeStamps.h"

#include <cstring>

#include "NimbrelTimeConversions.h"
#include "platform/Windows1252.h"

namespace {

using Field = TStampTextWriter::Field;

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Quoted text as Qt reads it: 'text' is literal, '' is one quote, inside or outside.
QString QuotedText(const QString& pattern, qsizetype& i) {
    // i is at the opening quote. Example: "'o''clock'" from 0 returns "o'clock" with i at 10, past
    // the closing quote.
    ++i;
    if (i == pattern.size()) return QString();
    if (pattern[i] == QLatin1Char('\'')) {
        ++i;
        return QStringLiteral("'");
    }
    QString text;
    while (i < pattern.size()) {
        if (pattern[i] == QLatin1Char('\'')) {
            if (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('\'')) {
                text += QLatin1Char('\'');
                i += 2;
                continue;
            }
            break;
        }
        text += pattern[i++];
    }
    // An unclosed quote runs to the end of the pattern; only a closing quote is skipped.
    if (i < pattern.size()) ++i;
    return text;
}

// Qt writes hours on the 12-hour clock when the pattern has an AM/PM field anywhere.
bool HasAmPm(const QString& pattern) {
    // Quoted runs are skipped, so the "a" in "'at'" does not switch hours to the 12-hour clock.
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] == QLatin1Char('\'')) {
            QuotedText(pattern, i);
            continue;
        }
        if (pattern[i] == QLatin1Char('a') || pattern[i] == QLatin1Char('A')) return true;
        ++i;
    }
    return false;
}

void AddText(std::vector<Field>& fields, const QString& text) {
    // Adjacent literals merge into one Text field, already in Windows-1252, so Append copies each
    // run with one memcpy.
    if (text.isEmpty()) return;
    const QByteArray bytes = ToWindows1252(text);
    if (!fields.empty() && fields.back().kind == Field::Text)
        fields.back().text += bytes;
    else
        fields.push_back({Field::Text, 0, bytes});
}

// The fields of a QDate or QTime pattern; false for anything not written here (names,
// seconds, time zones, unusual runs of a letter), which Qt then writes for every stamp.
bool Compile(const QString& pattern, bool date, std::vector<Field>& fields) {
    const bool twelveHours = !date && HasAmPm(pattern);
    QString literal;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            literal += QuotedText(pattern, i);
            continue;
        }
        if (!IsAsciiLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        // repeat is the run length: "yyyy" gives 4, while "MMM" gives 3, which no branch accepts
        // (a month name), so Compile returns false.
        qsizetype repeat = 1;
        while (i + repeat < pattern.size() && pattern[i + repeat] == c) ++repeat;
        // The run length is the minimum digit count: "d" writes 5, "dd" writes 05.
        Field field{Field::Text, static_cast<uint8_t>(repeat), {}};
        const char letter = c.toLatin1();
        if (date && letter == 'd' && repeat <= 2) {
            field.kind = Field::Day;
        } else if (date && letter == 'M' && repeat <= 2) {
            field.kind = Field::Month;
        } else if (date && letter == 'y' && (repeat == 2 || repeat == 4)) {
            field.kind = Field::Year;
        } else if (!date && letter == 'h' && repeat <= 2) {
            field.kind = twelveHours ? Field::Hour12 : Field::Hour;
        } else if (!date && letter == 'H' && repeat <= 2) {
            field.kind = Field::Hour;
        } else if (!date && letter == 'm' && repeat <= 2) {
            field.kind = Field::Minute;
        } else if (!date && letter == 's' && repeat <= 2) {
            field.kind = Field::Second;
        } else if (!date && (letter == 'a' || letter == 'A')) {
            // "a", "A" and a following "p" or "P"; lower case only when written so
            const bool withP =
                i + 1 < pattern.size() && (pattern[i + 1] == QLatin1Char('p') || pattern[i + 1] == QLatin1Char('P'));
            // "ap" takes two letters, "a" one. Case: "a" and "ap" are lower case, "aP" and "A"
            // upper.
            repeat = withP ? 2 : 1;
            const bool lower = letter == 'a' && (!withP || pattern[i + 1] == QLatin1Char('p'));
            field = Field{Field::AmPm, static_cast<uint8_t>(lower ? 1 : 2), {}};
        } else {
            return false;
        }
        // The pending literal goes in before the field, keeping pattern order.
        AddText(fields, literal);
        literal.clear();
        fields.push_back(field);
        i += repeat;
    }
    AddText(fields, literal);
    return true;
}

// A stamp's numbers are at most five digits (the year).
constexpr int NumberBytes = 5;

// Digits are gathered least significant first, padded with zeros to width, then copied out
// reversed: 7 at width 2 writes "07"; 0 writes "0".
char* WriteNumber(char* out, int value, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n < width) digits[n++] = '0';
    while (n > 0) *out++ = digits[--n];
    return out;
}

}  // namespace

TStampTextWriter::TStampTextWriter(const RegionalForms& forms) {
    compiled_ = Compile(forms.shortDate, true, fields_);
    if (compiled_) {
        // The blank between date and time, as StampDateTimeText puts it.
        AddText(fields_, QStringLiteral(" "));
        compiled_ = Compile(forms.iso ? forms.longTime : forms.HoursMinutes(), false, fields_);
    }
    // On failure nothing stays compiled, so maxBytes_ below is 0.
    if (!compiled_) fields_.clear();
    // An upper bound: text bytes plus five per field (am/pm writes two). "dd.MM.yyyy HH:mm" gives
    // 4 + 5 × 5 = 29.
    for (const Field& field : fields_) maxBytes_ += field.kind == Field::Text ? field.text.size() : NumberBytes;
}

void TStampTextWriter::Append(QByteArray& out, const TInstrumentTime& stamp) const {
    // The time conversions throw the error for a damaged stamp.
    if (!compiled_ || !StampIsValid(stamp)) {
        out += ToWindows1252(StampDateTimeText(stamp));
        return;
    }
    char buffer[256];
    // Only a pattern whose bound exceeds the buffer takes this path; every other stamp fits.
    if (maxBytes_ > qsizetype{sizeof buffer}) {
        out += ToWindows1252(StampDateTimeText(stamp));  // a pattern of unusual length
        return;
    }
    char* p = buffer;
    for (const Field& field : fields_) {
        switch (field.kind) {
        case Field::Text:
            std::memcpy(p, field.text.constData(), field.text.size());
            p += field.text.size();
            break;
        case Field::Day: p = WriteNumber(p, stamp.Day, field.width); break;
        case Field::Month: p = WriteNumber(p, stamp.Month, field.width); break;
        // Two-digit years keep the last two: 2026 gives "26", 2005 gives "05".
        case Field::Year: p = WriteNumber(p, field.width == 2 ? stamp.Year % 100 : stamp.Year, field.width); break;
        case Field::Hour: p = WriteNumber(p, stamp.Hour, field.width); break;
        // Hour 0 gives 12, 13 gives 1, 12 stays 12.
        case Field::Hour12: p = WriteNumber(p, stamp.Hour % 12 == 0 ? 12 : stamp.Hour % 12, field.width); break;
        case Field::Minute: p = WriteNumber(p, stamp.Minute, field.width); break;
        // The time conversions leave the stamp's seconds out: an interval ends on its minute.
        case Field::Second: p = WriteNumber(p, 0, field.width); break;
        case Field::AmPm:
            // Exactly two bytes are copied; the buffer holds no terminator.
            std::memcpy(p, stamp.Hour < 12 ? (field.width == 1 ? "am" : "AM") : (field.width == 1 ? "pm" : "PM"), 2);
            p += 2;
            break;
        }
    }
    out.append(buffer, p - buffer);
}
