/*
 * Formats and parses numbers with a caller-chosen decimal separator. A double is decomposed into
 * its shortest decimal digits and rounded in decimal at a chosen power of ten. It is then written
 * in a fixed or exponent form. The fixed form is one template over two sinks, a QString for
 * windows and a raw byte pointer for bulk export. The parsers accept the regional separator, and
 * the integer conversions round or truncate, then clamp to the int64_t range.
 */
#include "NumberForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <QCoreApplication>
#include <QRegularExpression>

#include "Errors.h"
#include "RegionalSettings.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(NumberForms)
};
}  // namespace

namespace {

// value = digits[0].digits[1]... x 10^exponent; no digits means zero. The digits
// live in place: the export decomposes some thirty thousand values at a time.
struct Decimal {
    static constexpr int Capacity = 40;  // the shortest form needs 17; the exponent form pads
    bool negative = false;
    char digits[Capacity];
    int count = 0;
    int exponent = 0;

    void DropTrailingZeros() {
        while (count > 1 && digits[count - 1] == '0') --count;
    }
};

Decimal Decompose(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    // Zero and negative zero give no digits; the sign still comes from signbit.
    if (value == 0.0) return d;
    char buffer[64];
    // to_chars without a precision gives the shortest digits that read back to the same double, so
    // 1234.5 becomes "1.2345e+03".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    // "d.ddde+05", "de-310": at most 17 digits
    const char* e = static_cast<const char*>(std::memchr(buffer, 'e', result.ptr - buffer));
    d.digits[d.count++] = buffer[0];
    if (e - buffer > 2) {
        std::memcpy(d.digits + 1, buffer + 2, e - buffer - 2);
        d.count += static_cast<int>(e - buffer - 2);
    }
    const char* p = e;
    const bool negativeExponent = p[1] == '-';
    int exponent = 0;
    for (p += 2; p < result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
    d.exponent = negativeExponent ? -exponent : exponent;
    d.DropTrailingZeros();
    return d;
}

// Keeps the digits whose power of ten is at least lastPower, rounding halves away from zero.
void RoundAt(Decimal& d, int lastPower) {
    if (d.count == 0) return;
    // kept counts the digits whose power is at least lastPower: for 1.2345e3 and lastPower -2 it
    // is 6, so all five digits stay; for lastPower 1 it is 3, keeping 123 with the 4 deciding.
    const int kept = d.exponent - lastPower + 1;
    if (kept >= d.count) return;
    // Only a negative kept drops everything outright: at kept 0 the first digit still decides, so
    // 0.06 at lastPower -1 becomes 0.1 through the carry below, while 0.004 becomes zero here.
    if (kept < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digits[kept] >= '5';
    d.count = kept;
    if (!up) {
        while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
        if (d.count == 0) d.exponent = 0;
        return;
    }
    int i = kept - 1;
    // The carry runs left through nines: 1.995 rounded at lastPower -2 becomes 200 with exponent
    // 0, then 2 once the zeros are dropped.
    while (i >= 0 && d.digits[i] == '9') {
        d.digits[i] = '0';
        --i;
    }
    if (i >= 0) {
        ++d.digits[i];
    } else {
        // all nines: 1 followed by the zeros, one power up
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
    }
    d.DropTrailingZeros();
}

const char* NonFiniteText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Positions outside the stored digits read as '0', so the fixed form can pad on both sides of
// them.
char DigitAt(const Decimal& d, int power) {
    const int index = d.exponent - power;
    if (index < 0 || index >= d.count) return '0';
    return d.digits[index];
}

QString ExponentDigits(int exponent, int minDigits) {
    QString text = QString::number(std::abs(exponent));
    while (text.size() < minDigits) text.prepend(QLatin1Char('0'));
    return text;
}

// The fixed form goes to a sink that takes ASCII characters and the decimal separator:
// a text for the windows, bytes in place for the export's thirty thousand numbers.
struct TextSink {
    QString text;
    QChar separator;
    void Char(char c) { text += QLatin1Char(c); }
    void Text(const char* s) { text += QLatin1String(s); }
    void Separator() { text += separator; }
};

struct ByteSink {
    char* p;
    char separator;
    void Char(char c) { *p++ = c; }
    void Text(const char* s) {
        while (*s) *p++ = *s++;
    }
    void Separator() { *p++ = separator; }
};

template <class Sink>
void WriteExponentDigits(Sink& out, int exponent, int minDigits) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, std::abs(exponent)).ptr;
    for (int n = static_cast<int>(end - digits); n < minDigits; ++n) out.Char('0');
    for (const char* p = digits; p < end; ++p) out.Char(*p);
}

template <class Sink>
void WriteGeneral(Sink& out, double value, int precision, int digits) {
    Decimal d = Decompose(value);
    RoundAt(d, d.exponent - precision + 1);
    if (d.negative) out.Char('-');
    out.Char(d.digits[0]);
    if (d.count > 1) {
        out.Separator();
        for (int i = 1; i < d.count; ++i) out.Char(d.digits[i]);
    }
    // This form writes no '+' before a positive exponent, unlike FormatExponent, and pads the
    // exponent to digits places.
    out.Char('E');
    if (d.exponent < 0) out.Char('-');
    WriteExponentDigits(out, d.exponent, digits);
}

template <class Sink>
void WriteFixedForm(Sink& out, double value, int precision, int decimals) {
    if (!std::isfinite(value)) {
        out.Text(NonFiniteText(value));
        return;
    }
    if (precision < 1) precision = 1;
    if (decimals < 0) decimals = 0;
    Decimal d = Decompose(value);
    // Rounding happens at the coarser of the decimals asked for and the precision-th significant
    // digit: 123.456 with precision 4 and 2 decimals rounds at the tenths and is written 123.50.
    RoundAt(d, std::max(-decimals, d.exponent - precision + 1));
    if (d.count == 0) {
        out.Char('0');
        if (decimals > 0) out.Separator();
        for (int i = 0; i < decimals; ++i) out.Char('0');
        return;
    }
    // More integer digits than precision allows switch to the exponent form: 123456 with precision
    // 3 and 2 decimals is written 1.23E05, the decimals becoming the exponent's width.
    if (d.exponent + 1 > precision) {
        WriteGeneral(out, value, precision, decimals);
        return;
    }
    if (d.negative) out.Char('-');
    const int integerDigits = d.exponent < 0 ? 1 : d.exponent + 1;
    for (int power = integerDigits - 1; power >= 0; --power) out.Char(DigitAt(d, power));
    if (decimals > 0) {
        out.Separator();
        for (int power = -1; power >= -decimals; --power) out.Char(DigitAt(d, power));
    }
}

}  // namespace

QString FormatInteger(int64_t value) { return QString::number(value); }

QString FormatFixed(double value, int precision, int decimals, QChar separator) {
    TextSink sink{QString(), separator};
    sink.text.reserve(16);
    WriteFixedForm(sink, value, precision, decimals);
    return sink.text;
}

char* WriteFixed(char* out, double value, int precision, int decimals, char separator) {
    ByteSink sink{out, separator};
    WriteFixedForm(sink, value, precision, decimals);
    return sink.p;
}

QString FormatFixed(double value, int precision, int decimals) {
    return FormatFixed(value, precision, decimals, Regional().decimalSeparator);
}

QString FormatExponent(double value, int precision, int digits, QChar separator) {
    if (!std::isfinite(value)) return QString::fromLatin1(NonFiniteText(value));
    // Clamped so the zero padding below cannot run past the fixed digit buffer.
    precision = std::clamp(precision, 1, Decimal::Capacity);
    Decimal d = Decompose(value);
    if (d.count == 0) {
        // Zero is written unsigned with exponent 0: -0.0 at precision 3 and digits 2 gives
        // 0.00E+00.
        d.negative = false;
        d.exponent = 0;
    } else {
        RoundAt(d, d.exponent - precision + 1);
    }
    while (d.count < precision) d.digits[d.count++] = '0';
    QString text;
    if (d.negative) text += QLatin1Char('-');
    text += QLatin1Char(d.digits[0]);
    if (precision > 1) {
        text += separator;
        text += QString::fromLatin1(d.digits + 1, precision - 1);
    }
    text += QLatin1Char('E');
    text += d.exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    text += ExponentDigits(d.exponent, digits);
    return text;
}

QString FormatExponent(double value, int precision, int digits) {
    return FormatExponent(value, precision, digits, Regional().decimalSeparator);
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1.0;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

namespace {
int64_t Clamp(double value) {
    if (std::isnan(value)) return 0;
    // Values at or past the edges of the int64_t range saturate instead of going through a cast
    // they do not fit; NaN becomes 0.
    if (value >= 9.2233720368547748e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547748e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}
}  // namespace

int64_t RoundToInteger(double value) { return Clamp(RoundHalfEven(value)); }
int64_t TruncToInteger(double value) { return Clamp(std::trunc(value)); }

double LeadingDigitStep(double value) {
    if (!std::isfinite(value)) return 1;
    int exponent = 0;
    // Divides down to at most ten, keeps the whole part, then scales back: 3456 gives 3000, and
    // 0.7 gives 1 because its whole part is 0.
    while (value > 10) {
        value /= 10;
        ++exponent;
    }
    value = std::trunc(value);
    for (; exponent > 0; --exponent) value *= 10;
    return value == 0 ? 1 : value;
}

double ParseFloat(const QString& text, QChar separator) {
    const QString trimmed = text.trimmed();
    const QString sep = QRegularExpression::escape(QString(separator));
    // The separator is escaped so that a '.' in it matches only itself. The pattern allows an
    // empty integer or fraction part, and the check below refuses both being empty: ".5" and "5."
    // pass, "." and "" do not.
    const QRegularExpression form(QStringLiteral("^([+-]?)(\\d*)(?:%1(\\d*))?(?:[eE]([+-]?\\d+))?$").arg(sep));
    const QRegularExpressionMatch m = form.match(trimmed);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        throw ConversionError(L10n::tr("'%1' is not a valid floating point value").arg(text));
    // The parts are rebuilt with '.' and 'e' so that from_chars reads them whatever the separator:
    // "-,5e3" with ',' becomes "-0.5e3".
    std::string plain =
        (m.captured(1) + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2)) + QLatin1Char('.') +
         m.captured(3) + (m.captured(4).isEmpty() ? QString() : QLatin1Char('e') + m.captured(4)))
            .toStdString();
    double value = 0.0;
    const char* begin = plain.data();
    if (*begin == '+') ++begin;
    auto result = std::from_chars(begin, plain.data() + plain.size(), value);
    // An exponent too large, like 1e999, fails here as a range error or as infinity.
    if (result.ec != std::errc() || !std::isfinite(value))
        throw ConversionError(L10n::tr("'%1' is not a valid floating point value").arg(text));
    return value;
}

double ParseFloat(const QString& text) { return ParseFloat(text, Regional().decimalSeparator); }

bool TryParseInteger(const QString& text, int64_t& value) {
    const std::string plain = text.trimmed().toStdString();
    if (plain.empty()) return false;
    const char* begin = plain.data();
    if (*begin == '+') ++begin;
    auto result = std::from_chars(begin, plain.data() + plain.size(), value);
    // The whole trimmed text must be consumed, so "12a" and "1.5" fail, as does a number outside
    // int64_t.
    return result.ec == std::errc() && result.ptr == plain.data() + plain.size();
}

int64_t ParseInteger(const QString& text) {
    int64_t value = 0;
    if (!TryParseInteger(text, value)) throw ConversionError(L10n::tr("'%1' is not a valid integer value").arg(text));
    return value;
}
