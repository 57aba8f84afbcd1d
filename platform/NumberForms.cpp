#include "NumberForms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <QRegularExpression>

#include "Errors.h"
#include "RegionalSettings.h"

namespace {

// value = digits[0].digits[1]... x 10^exponent; no digits means zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal Decompose(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0) return d;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const char* e = std::find(buffer, result.ptr, 'e');
    for (const char* p = buffer; p < e; ++p)
        if (*p != '.') d.digits += *p;
    const char* exponent = e + 1;
    if (exponent < result.ptr && *exponent == '+') ++exponent;  // from_chars takes no plus sign
    std::from_chars(exponent, result.ptr, d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps the digits whose power of ten is at least lastPower, rounding halves away from zero.
void RoundAt(Decimal& d, int lastPower) {
    if (d.digits.empty()) return;
    const int kept = d.exponent - lastPower + 1;
    if (kept >= static_cast<int>(d.digits.size())) return;
    if (kept < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[kept] >= '5';
    d.digits.resize(kept);
    if (!up) {
        while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
        if (d.digits.empty()) d.exponent = 0;
        return;
    }
    int i = kept - 1;
    while (i >= 0 && d.digits[i] == '9') {
        d.digits[i] = '0';
        --i;
    }
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.exponent;
        d.digits.resize(std::max(kept, 1));
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

char DigitAt(const Decimal& d, int power) {
    const int index = d.exponent - power;
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[index];
}

QString NonFinite(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ExponentDigits(int exponent, int minDigits) {
    QString text = QString::number(std::abs(exponent));
    while (text.size() < minDigits) text.prepend(QLatin1Char('0'));
    return text;
}

QString General(double value, int precision, int digits, QChar separator) {
    Decimal d = Decompose(value);
    RoundAt(d, d.exponent - precision + 1);
    QString text;
    if (d.negative) text += QLatin1Char('-');
    text += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1) {
        text += separator;
        text += QString::fromLatin1(d.digits.data() + 1, static_cast<int>(d.digits.size() - 1));
    }
    text += QLatin1Char('E');
    if (d.exponent < 0) text += QLatin1Char('-');
    text += ExponentDigits(d.exponent, digits);
    return text;
}

QString ZeroText(int decimals, QChar separator) {
    QString text = QStringLiteral("0");
    if (decimals > 0) text += separator + QString(decimals, QLatin1Char('0'));
    return text;
}

}  // namespace

QString FormatInteger(int64_t value) { return QString::number(value); }

QString FormatFixed(double value, int precision, int decimals, QChar separator) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (precision < 1) precision = 1;
    if (decimals < 0) decimals = 0;
    Decimal d = Decompose(value);
    if (d.digits.empty()) return ZeroText(decimals, separator);
    RoundAt(d, std::max(-decimals, d.exponent - precision + 1));
    if (d.digits.empty()) return ZeroText(decimals, separator);
    if (d.exponent + 1 > precision) return General(value, precision, decimals, separator);
    // Written in place: the export formats some thirty thousand values at a time.
    const int integerDigits = d.exponent < 0 ? 1 : d.exponent + 1;
    QString text((d.negative ? 1 : 0) + integerDigits + (decimals > 0 ? decimals + 1 : 0), Qt::Uninitialized);
    QChar* out = text.data();
    if (d.negative) *out++ = QLatin1Char('-');
    for (int power = integerDigits - 1; power >= 0; --power) *out++ = QLatin1Char(DigitAt(d, power));
    if (decimals > 0) {
        *out++ = separator;
        for (int power = -1; power >= -decimals; --power) *out++ = QLatin1Char(DigitAt(d, power));
    }
    return text;
}

QString FormatFixed(double value, int precision, int decimals) {
    return FormatFixed(value, precision, decimals, Regional().decimalSeparator);
}

QString FormatExponent(double value, int precision, int digits, QChar separator) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (precision < 1) precision = 1;
    Decimal d = Decompose(value);
    if (d.digits.empty()) {
        d.negative = false;
        d.digits = "0";
        d.exponent = 0;
    } else {
        RoundAt(d, d.exponent - precision + 1);
    }
    d.digits.resize(precision, '0');
    QString text;
    if (d.negative) text += QLatin1Char('-');
    text += QLatin1Char(d.digits[0]);
    if (precision > 1) {
        text += separator;
        text += QString::fromLatin1(d.digits.data() + 1, precision - 1);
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
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

namespace {
int64_t Clamp(double value) {
    if (std::isnan(value)) return 0;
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
    const QRegularExpression form(QStringLiteral("^([+-]?)(\\d*)(?:%1(\\d*))?(?:[eE]([+-]?\\d+))?$").arg(sep));
    const QRegularExpressionMatch m = form.match(trimmed);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    std::string plain = (m.captured(1) + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2)) +
                         QLatin1Char('.') + m.captured(3) +
                         (m.captured(4).isEmpty() ? QString() : QLatin1Char('e') + m.captured(4)))
                            .toStdString();
    double value = 0.0;
    const char* begin = plain.data();
    if (*begin == '+') ++begin;
    auto result = std::from_chars(begin, plain.data() + plain.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

double ParseFloat(const QString& text) { return ParseFloat(text, Regional().decimalSeparator); }

bool TryParseInteger(const QString& text, int64_t& value) {
    const std::string plain = text.trimmed().toStdString();
    if (plain.empty()) return false;
    const char* begin = plain.data();
    if (*begin == '+') ++begin;
    auto result = std::from_chars(begin, plain.data() + plain.size(), value);
    return result.ec == std::errc() && result.ptr == plain.data() + plain.size();
}

int64_t ParseInteger(const QString& text) {
    int64_t value = 0;
    if (!TryParseInteger(text, value))
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
