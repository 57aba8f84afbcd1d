// The number texts every window and the export use, with the user's decimal separator.
//
//   integer        decimal digits, a minus sign when negative, no grouping
//   fixed(P, D)    rounded to at most P significant digits and D decimals; exactly D
//                  decimals; when the integer part needs more than P digits, the
//                  general form: 1.5E2, 1.235E4 (at least D exponent digits)
//   exponent(P, D) one digit, separator, P-1 digits, E, sign, at least D exponent
//                  digits: 4.70E-5, 8.10E+3
//
// The texts round the decimal value as it is written (the shortest decimal that reads
// back as the same double), halves away from zero, so 9.995 shows as 10.00 and not as
// the 9.99 that its binary neighbour would give. NaN and infinity read "NAN", "INF"
// and "-INF". RoundHalfEven is the rounding to an integer used by the drawings and
// the setup window.
#pragma once

#include <cstdint>

#include <QChar>
#include <QString>

QString FormatInteger(int64_t value);
QString FormatFixed(double value, int precision, int decimals, QChar separator);
QString FormatFixed(double value, int precision, int decimals);  // regional separator
// The fixed form as bytes for a file of many numbers: ASCII, the separator the byte
// given. out needs room for precision + decimals + 8 bytes; returns the end.
char* WriteFixed(char* out, double value, int precision, int decimals, char separator);
QString FormatExponent(double value, int precision, int digits, QChar separator);
QString FormatExponent(double value, int precision, int digits);  // regional separator

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);
// RoundHalfEven as an integer, clamped into the range of int64_t (NaN gives 0).
int64_t RoundToInteger(double value);
// The integer part, cut towards zero, clamped like RoundToInteger.
int64_t TruncToInteger(double value);

// The grid step of the plots: value cut to its first significant digit (246.8 gives
// 200, 10 gives 10, 9.8 gives 9), and 1 when that leaves nothing (value below 1).
double LeadingDigitStep(double value);

// Reads a number as the user typed it: optional blanks and sign, digits with the
// regional decimal separator, an optional exponent. Throws ConversionError with the
// text "'<text>' is not a valid floating point value" otherwise.
double ParseFloat(const QString& text, QChar separator);
double ParseFloat(const QString& text);
// Reads a whole decimal number; throws ConversionError "'<text>' is not a valid integer value".
int64_t ParseInteger(const QString& text);
// Reads a whole decimal number; false when the text is not one (no exception).
bool TryParseInteger(const QString& text, int64_t& value);
