// A table as a workbook for spreadsheets (.xlsx, one worksheet), written with
// libxlsxwriter: the header row holds the column keys in bold and stays in view with
// a filter on it; numbers are numbers in the column's number format ("0.00"), times are
// date-times shown as 2011-03-15 15:05:00, texts are texts and never formulas,
// whatever they start with. A spreadsheet in any language reads the same values.
//
// The workbook is put together in a private temporary folder and handed to
// WriteWholeFile whole: an older file survives any failure.
#pragma once

#include <memory>

#include "TableWriter.h"

class TXlsxTable final : public TTableWriter {
public:
    // sheetName: at most 31 characters, none of []:*?/\ .
    TXlsxTable(const QString& sheetName, std::vector<TColumn> columns);  // writes the header row
    ~TXlsxTable() override;

    // Finishes the workbook and writes it to path. Throws FileSystemError "Cannot
    // create file "<path>". <reason>" or "Cannot write file "<path>". <reason>", also
    // for a failure met while the rows were written. The table takes no rows after it.
    void Save(const QString& path);

protected:
    void PutText(const QString& text) override;
    void PutInteger(int64_t value) override;
    void PutNumber(double value, std::string_view text) override;
    void PutDateTime(const TDateTime& time) override;
    void PutEmpty() override;
    void PutEndRow() override;

private:
    struct TWorkbook;
    std::unique_ptr<TWorkbook> book_;
};
