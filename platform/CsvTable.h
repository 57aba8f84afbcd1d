// The one CSV writer of the programs: every CSV they write (a measurement's export,
// the register's report and lists) is a TCsvTable.
//
//   RFC 4180 fields: comma-separated; a field is quoted when it holds a comma, a quote,
//   a carriage return or a line feed, or starts or ends with a space or a tab (which a
//   reader would otherwise trim); a quote inside is doubled.
//   UTF-8 without a byte order mark; LF line ends, which every csv reader takes and
//   line-oriented tools expect (a line break inside a quoted field stays as it is).
//   One header row of the column keys; numbers with '.' whatever the regional settings;
//   times as 2011-03-15T15:05:00 (or 2011-03-15 15:05 for a column of Minutes).
// The same table tab-separated (TSV, for the register's text on a terminal) quotes
// nothing: a tab or a line break in a text becomes a space, so that every row stays
// one line of the same fields.
#pragma once

#include <string>

#include <QByteArray>

#include "TableWriter.h"

class TCsvTable final : public TTableWriter {
public:
    enum class TSeparator { Comma, Tab };
    explicit TCsvTable(std::vector<TColumn> columns,
                       TSeparator separator = TSeparator::Comma);  // writes the header row
    void Reserve(size_t bytes) { out_.reserve(bytes); }
    QByteArray Bytes() const { return QByteArray(out_.data(), static_cast<qsizetype>(out_.size())); }

protected:
    void PutText(const QString& text) override;
    void PutInteger(int64_t value) override;
    void PutNumber(double value, std::string_view text) override;
    void PutDateTime(const TDateTime& time) override;
    void PutEmpty() override;
    void PutEndRow() override;

private:
    void Separator();
    const TSeparator separator_;
    std::string out_;  // appended to a byte at a time: faster than a QByteArray
    size_t rowStart_ = 0;
};

// One field as the writer puts it: the text in UTF-8, quoted where it must be.
QByteArray CsvField(const QString& text);
