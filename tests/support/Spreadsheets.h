// Workbooks read as a spreadsheet user's script reads them: by openpyxl, Debian's
// Python reader of .xlsx files, beside the CSV of the same table read by Python's csv
// module. And a German locale, for the C library's number texts to have a comma.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What the reader found. Each cell is held to the CSV's: a text that is a number must
// be a number cell of that very value, a time a date-time cell of that time, an empty
// field an empty cell, anything else a text cell of that text.
struct TWorkbookCheck {
    int rows = 0;  // header included
    QStringList columns;
    QMap<QString, QString> kinds;    // column key -> "number", "date" or "text" (its first value's)
    QMap<QString, QString> formats;  // column key -> the number format of its first value
    QStringList problems;            // cells that differ, at most 20
};

TWorkbookCheck CompareWorkbookWithCsv(const QString& workbook, const QString& csv);

// The environment of a program run under German regional settings: LC_ALL and LANG
// de_DE.UTF-8, from a locale made for the tests (decimal comma, grouping dot), so that
// the machine needs none installed. Made once per test program.
QStringList GermanLocaleEnvironment();

// The C library's numbers of this process in that locale while it exists (LC_NUMERIC
// only, as a desktop session under German settings has it).
class TGermanNumbers {
public:
    TGermanNumbers();
    ~TGermanNumbers();
    TGermanNumbers(const TGermanNumbers&) = delete;
    TGermanNumbers& operator=(const TGermanNumbers&) = delete;
    bool Active() const { return active_; }

private:
    QByteArray before_;
    bool active_ = false;
};
