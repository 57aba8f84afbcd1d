// The number and text forms every display and the export use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gui/ErrorReport.h"
#include "platform/NumberForms.h"
#include "platform/Windows1252.h"

namespace {

// One row of a table: the value, the precision, the decimals and the text expected. Precision
// limits how many integer digits the plain form may have before the general form takes over. For
// example, 150 at precision 2 has three integer digits and becomes 1.5E2, while 8100 at precision
// 4 stays 8100.
struct FixedCase {
    double value;
    int precision, decimals;
    const char* expected;
};

TEST(NumberForms, FixedFollowsTheConventions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows are checked after rounding, not before. 99.96 at precision 3 rounds to 100.0, which
    // still fits in three digits. 999.96 rounds to 1000.0, which needs four digits and so becomes
    // 1E3.
    const FixedCase cases[] = {
        {8.4, 2, 0, "8"},  // the conventions' own examples
        {150, 2, 0, "1.5E2"},
        {12.5, 6, 2, "12.50"},
        {1234.567, 6, 2, "1234.57"},  // export examples
        {0.05, 6, 2, "0.05"},
        {12, 6, 2, "12.00"},
        {12.34, 3, 1, "12.3"},
        {8100, 4, 0, "8100"},
        {12345.6, 4, 0, "1.235E4"},  // a count rate with five integer digits
        {9.995, 6, 2, "10.00"},      // rounds up into a new digit
        {99.96, 3, 1, "100.0"},
        {999.96, 3, 1, "1E3"},
        {-12.345, 6, 2, "-12.35"},  // halves away from zero as written
        {-0.001, 6, 2, "0.00"},     // no negative zero
        {0, 6, 2, "0.00"},
        {0, 2, 0, "0"},
        {0.004, 6, 2, "0.00"},
        {0.005, 6, 2, "0.01"},
        {1e300, 6, 2, "1E300"},
        {1234567, 6, 2, "1.23457E06"},  // general form: at least D exponent digits
        {1e-300, 6, 2, "0.00"},
        {8.4, 2, 0, "8"},
        {5.4, 2, 0, "5"},
        {100, 2, 0, "1E2"},  // an error of 100 % and more reads in the general form
        {385.454, 6, 2, "385.45"},
        {4.89501, 6, 2, "4.90"},
        {nan, 6, 2, "NAN"},
        {inf, 6, 2, "INF"},
        {-inf, 6, 2, "-INF"},
        {0.99999, 6, 2, "1.00"},  // all nines carry into a new leading digit
        {999999.7, 6, 2, "1E06"},
        {2.2250738585072014e-308, 3, 310, nullptr},  // the smallest normal double, every decimal
    };
    for (const FixedCase& c : cases) {
        const std::string text = FormatFixed(c.value, c.precision, c.decimals, QLatin1Char('.')).toStdString();
        // A row with a null expected text is not compared as text. It still goes through the byte
        // comparison below.
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << "fixed(" << c.precision << ", " << c.decimals << ") of " << c.value;
        }
        // The export's bytes are the same text.
        std::vector<char> bytes(c.precision + c.decimals + 8);
        // WriteFixed returns how many bytes it wrote, and that count builds the string. The buffer
        // holds precision + decimals + 8 bytes, which is 3 + 310 + 8 = 321 for the last row.
        EXPECT_EQ(std::string(bytes.data(), WriteFixed(bytes.data(), c.value, c.precision, c.decimals, '.')), text)
            << "fixed(" << c.precision << ", " << c.decimals << ") of " << c.value << " as bytes";
    }
    char bytes[16];
    // The byte form uses the separator it is given as well, including inside the general form's
    // mantissa.
    EXPECT_EQ(std::string(bytes, WriteFixed(bytes, 150, 2, 0, ',')), "1,5E2");
}

// FormatExponent keeps a signed exponent in every row. Here precision counts the mantissa's
// significant digits, so 0.000047 at three digits becomes 4.70E-5. A mantissa that rounds up to
// ten is normalised again: 9.996 at three digits becomes 10.0, which is written 1.00E+1.
TEST(NumberForms, ExponentFollowsTheConventions) {
    const FixedCase cases[] = {
        {0.000047, 3, 1, "4.70E-5"},
        {8100, 3, 1, "8.10E+3"},
        {4.7e-5, 4, 1, "4.700E-5"},
        {50, 4, 1, "5.000E+1"},
        {0, 3, 1, "0.00E+0"},
        {-0.000047, 3, 1, "-4.70E-5"},
        {9.996, 3, 1, "1.00E+1"},
        {1.5e-7, 3, 1, "1.50E-7"},
        {0.174074074, 3, 1, "1.74E-1"},
        {1e300, 3, 2, "1.00E+300"},
        {std::numeric_limits<double>::quiet_NaN(), 3, 1, "NAN"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(FormatExponent(c.value, c.precision, c.decimals, QLatin1Char('.')).toStdString(), c.expected)
            << "exponent(" << c.precision << ", " << c.decimals << ") of " << c.value;
}

// The given separator takes the place of the point in the plain form, the general form and the
// exponent form.
TEST(NumberForms, UseTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatFixed(12.5, 6, 2, QLatin1Char(',')), QStringLiteral("12,50"));
    EXPECT_EQ(FormatFixed(150, 2, 0, QLatin1Char(',')), QStringLiteral("1,5E2"));
    EXPECT_EQ(FormatExponent(4.7e-5, 3, 1, QLatin1Char(',')), QStringLiteral("4,70E-5"));
}

// Ties go to the even neighbour, so 150.5 gives 150 and 151.5 gives 152. RoundToInteger turns NaN
// into 0 and caps 1e30 at the largest int64_t. TruncToInteger drops the fraction towards zero.
TEST(NumberForms, RoundingAndTruncation) {
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(3.5), 4.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundHalfEven(150.5), 150.0);
    EXPECT_EQ(RoundHalfEven(151.5), 152.0);
    EXPECT_EQ(RoundHalfEven(2.4999), 2.0);
    EXPECT_EQ(RoundToInteger(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToInteger(1e30), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TruncToInteger(-2.7), -2);
    EXPECT_EQ(TruncToInteger(2.7), 2);
    EXPECT_EQ(FormatInteger(-42), QStringLiteral("-42"));
    EXPECT_EQ(FormatInteger(65535), QStringLiteral("65535"));
}

// Spaces around the text and a leading separator are accepted. With '.' as the separator, the
// comma form fails, as do a second point, a missing mantissa and an exponent too large for a
// double. Each failure throws ConversionError, whose text quotes the input as given.
TEST(NumberForms, ParsingReadsOnlyTheRegionalSeparator) {
    EXPECT_DOUBLE_EQ(ParseFloat(QStringLiteral("4,7E-5"), QLatin1Char(',')), 4.7e-5);
    EXPECT_DOUBLE_EQ(ParseFloat(QStringLiteral(" 1.74E-1 "), QLatin1Char('.')), 0.174);
    EXPECT_DOUBLE_EQ(ParseFloat(QStringLiteral("-12"), QLatin1Char('.')), -12);
    EXPECT_DOUBLE_EQ(ParseFloat(QStringLiteral(".5"), QLatin1Char('.')), 0.5);
    for (const char* bad : {"", "abc", "4,7E-5", "1.2.3", "E5", "1e999", "."}) {
        try {
            ParseFloat(QString::fromLatin1(bad), QLatin1Char('.'));
            ADD_FAILURE() << bad << " was read as a number";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1String(bad)));
        }
    }
    int64_t v = 0;
    // TryParseInteger reports a fraction or empty text by returning false. ParseInteger throws
    // ConversionError on the same kind of text.
    EXPECT_TRUE(TryParseInteger(QStringLiteral(" 300 "), v));
    EXPECT_EQ(v, 300);
    EXPECT_FALSE(TryParseInteger(QStringLiteral("1.5"), v));
    EXPECT_FALSE(TryParseInteger(QString(), v));
    EXPECT_THROW(ParseInteger(QStringLiteral("x")), ConversionError);
}

TEST(Windows1252, UnitTextsAreSingleBytes) {
    EXPECT_EQ(ToWindows1252(QStringLiteral("Bqh/m³")), QByteArray("Bqh/m\xB3"));
    EXPECT_EQ(ToWindows1252(QStringLiteral("µSv ±")), QByteArray("\xB5Sv \xB1"));
    EXPECT_EQ(ToWindows1252(QStringLiteral("€ – ™")), QByteArray("\x80 \x96 \x99"));
    // Characters the code page lacks become one "?" each, a surrogate pair included.
    EXPECT_EQ(ToWindows1252(QStringLiteral("Ω😀x")), QByteArray("??x"));
    // Every byte reads back as itself.
    QByteArray all;
    // All 256 byte values go through FromWindows1252 and back through ToWindows1252. So each byte
    // must map to one character that maps back to that same byte.
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
    EXPECT_EQ(FromWindows1252(QByteArray("\xB5Sv")), QStringLiteral("µSv"));
}

}  // namespace
