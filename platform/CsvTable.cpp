/*
 * Writes a table as CSV or TSV text into one growing byte string. The base writer calls the Put
 * methods field by field. Each Put method first adds a separator unless its field is the first of
 * the row, and PutEndRow closes the row. The constructor emits the header row from the column keys
 * before any data, so callers only add rows.
 */
#include "CsvTable.h"

#include <charconv>

namespace {

bool NeedsQuotes(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // A leading or trailing blank is quoted so a reader that trims fields keeps it; an empty field
    // stays unquoted.
    if (blank(bytes.front()) || blank(bytes.back())) return true;
    for (const char c : bytes)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

void AppendDigits(std::string& out, int value, int width) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // Pads with leading zeros up to width: 7 at width 2 gives "07", and a value already as wide or
    // wider is written whole.
    for (auto n = end - digits; n < width; ++n) out += '0';
    out.append(digits, static_cast<size_t>(end - digits));
}

}  // namespace

QByteArray CsvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!NeedsQuotes(bytes)) return bytes;
    // Doubles each inner quote, then wraps the field: a"b becomes "a""b".
    return '"' + bytes.replace('"', "\"\"") + '"';
}

TCsvTable::TCsvTable(std::vector<TColumn> columns, TSeparator separator)
    : TTableWriter(std::move(columns)), separator_(separator) {
    for (const TColumn& column : Columns()) Text(column.Key);
    EndRow();
}

void TCsvTable::Separator() {
    // Only a field after the first of its row is preceded by a separator, so no row starts or ends
    // with one.
    if (Column() > 0) out_ += separator_ == TSeparator::Tab ? '\t' : ',';
}

void TCsvTable::PutText(const QString& text) {
    Separator();
    if (separator_ == TSeparator::Comma) {
        out_ += CsvField(text).toStdString();
        return;
    }
    std::string plain = text.toStdString();
    // Tabs and line breaks become spaces byte by byte, which leaves UTF-8 multibyte sequences
    // untouched because all their bytes are 0x80 or above.
    for (char& c : plain)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    out_ += plain;
}

void TCsvTable::PutInteger(int64_t value) {
    Separator();
    char digits[24];
    out_.append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

void TCsvTable::PutNumber(double, std::string_view text) {
    Separator();
    out_.append(text);
}

void TCsvTable::PutDateTime(const TDateTime& time) {
    Separator();
    // The column's Minutes flag picks both the character between date and time and whether the
    // seconds follow.
    const bool minutes = Columns()[static_cast<size_t>(Column())].Minutes;
    AppendDigits(out_, time.Year, 4);
    out_ += '-';
    AppendDigits(out_, time.Month, 2);
    out_ += '-';
    AppendDigits(out_, time.Day, 2);
    out_ += minutes ? ' ' : 'T';
    AppendDigits(out_, time.Hour, 2);
    out_ += ':';
    AppendDigits(out_, time.Minute, 2);
    if (minutes) return;
    out_ += ':';
    AppendDigits(out_, time.Second, 2);
}

void TCsvTable::PutEmpty() { Separator(); }

void TCsvTable::PutEndRow() {
    // A row of one empty field would be an empty line, which readers pass over.
    if (separator_ == TSeparator::Comma && Columns().size() == 1 && out_.size() == rowStart_) out_ += "\"\"";
    out_ += '\n';
    // rowStart_ marks where the next row begins, so PutEndRow can tell a row in which nothing was
    // written.
    rowStart_ = out_.size();
}
