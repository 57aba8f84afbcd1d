#include "TableWriter.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "NumberForms.h"

namespace {

// The digits of a number's text that count: those of its mantissa from the first that
// is not 0.
int SignificantDigits(std::string_view text) {
    int digits = 0;
    for (const char c : text) {
        if (c == 'e') break;
        if (c >= '1' && c <= '9')
            ++digits;
        else if (c == '0' && digits > 0)
            ++digits;
    }
    return digits;
}

// The value a cell holds and its CSV text; see TableWriter.h.
char* NumberText(double value, const TColumn& column, char* first, char* last, double& stored) {
    if (column.Rounded) {
        // As the windows round: the decimal the value is written as, halves away from 0.
        char* end = WriteFixed(first, value, 15, column.Decimals, '.');
        std::from_chars(first, end, stored);
        return end;
    }
    const char* end = std::to_chars(first, last, value).ptr;
    if (SignificantDigits({first, static_cast<size_t>(end - first)}) <= 16) {
        stored = value;
        return const_cast<char*>(end);
    }
    const auto sixteen = std::to_chars(first, last, value, std::chars_format::scientific, 15);
    std::from_chars(first, sixteen.ptr, stored);
    return std::to_chars(first, last, stored).ptr;
}

}  // namespace

TTableWriter::TTableWriter(std::vector<TColumn> columns) : columns_(std::move(columns)) {}

const TColumn& TTableWriter::Current() const {
    if (column_ >= static_cast<int>(columns_.size())) throw std::logic_error("a table row has more cells than columns");
    return columns_[static_cast<size_t>(column_)];
}

void TTableWriter::Text(const QString& text) {
    Current();
    PutText(text);
    ++column_;
}

void TTableWriter::Integer(int64_t value) {
    Current();
    PutInteger(value);
    ++column_;
}

void TTableWriter::Number(double value) {
    const TColumn& column = Current();
    // No number a spreadsheet can hold, and no empty cell that would pass for a value
    // left out: the text the CSV has always had for it.
    if (!std::isfinite(value)) {
        PutText(QString::fromLatin1(std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf"));
        ++column_;
        return;
    }
    // Room for the fixed form of any double.
    char text[400];
    double stored = 0;
    const char* end = NumberText(value, column, text, text + sizeof text, stored);
    PutNumber(stored, std::string_view(text, static_cast<size_t>(end - text)));
    ++column_;
}

void TTableWriter::DateTime(const TDateTime& time) {
    Current();
    PutDateTime(time);
    ++column_;
}

void TTableWriter::Empty() {
    Current();
    PutEmpty();
    ++column_;
}

// Cells left out at the end of a row are empty.
void TTableWriter::EndRow() {
    while (column_ < static_cast<int>(columns_.size())) Empty();
    PutEndRow();
    column_ = 0;
}
