// The tables the programs write for others to read: a measurement's intervals, the
// register's report and one worker's measurements. One table, two files: CSV for
// scripts (TCsvTable) and .xlsx for spreadsheets (TXlsxTable). Both have the same
// column keys in their header row (English, the unit in the key: alpha_dose_uSv), so
// that a script can read either, and every cell holds the same value in both: a
// spreadsheet that opens the .xlsx gets numbers as numbers and times as times, typed,
// whatever its import language would make of a text.
//
// A number holds at most 16 significant digits in both files: the .xlsx cannot carry
// more, and that many name the computed double to its last meaningful digit.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <QString>

enum class TColumnType : uint8_t { Text, Integer, Number, DateTime };

struct TColumn {
    QString Key;  // the header cell
    TColumnType Type = TColumnType::Text;
    // Number: the decimals a spreadsheet shows (number format "0.00"); with Exponent
    // those of the mantissa ("0.000E+00").
    int Decimals = 0;
    bool Exponent = false;
    // Number: the value is rounded to Decimals in both files (the CSV writes "12.300");
    // otherwise every digit of the value is kept and the decimals are only shown.
    bool Rounded = false;
    // DateTime: the CSV writes 2011-03-15T15:05:00; with Minutes 2011-03-15 15:05.
    bool Minutes = false;
};

// A date and time of the instrument's clock (local time, no time zone).
struct TDateTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// Writes a table row by row. The cells of each row come in the order of the columns,
// one call each; a column may be left empty in any row.
class TTableWriter {
public:
    explicit TTableWriter(std::vector<TColumn> columns);
    virtual ~TTableWriter() = default;
    TTableWriter(const TTableWriter&) = delete;
    TTableWriter& operator=(const TTableWriter&) = delete;

    const std::vector<TColumn>& Columns() const { return columns_; }

    void Text(const QString& text);
    void Integer(int64_t value);
    void Number(double value);  // a value that is not finite is the text nan, inf or -inf
    void DateTime(const TDateTime& time);
    void Empty();
    void EndRow();

protected:
    // The cell of column Column(); text is the CSV's form of the number, value the
    // number it names.
    virtual void PutText(const QString& text) = 0;
    virtual void PutInteger(int64_t value) = 0;
    virtual void PutNumber(double value, std::string_view text) = 0;
    virtual void PutDateTime(const TDateTime& time) = 0;
    virtual void PutEmpty() = 0;
    virtual void PutEndRow() = 0;

    int Column() const { return column_; }

private:
    const TColumn& Current() const;  // of the cell to be written; throws when the row is full
    std::vector<TColumn> columns_;
    int column_ = 0;
};
