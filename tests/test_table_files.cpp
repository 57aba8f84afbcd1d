// The table files every export and report is written as: the one CSV writer's quoting
// (read back by Python's csv module), the numbers that CSV and workbook both hold, and
// the workbook as a spreadsheet reader sees it, also when the C library's numbers have
// a decimal comma. And a workbook that cannot be written says why and leaves the
// older file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include "platform/CsvTable.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/XlsxTable.h"
#include "support/FileSizeLimit.h"
#include "support/Seams.h"
#include "support/Spreadsheets.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of every row as Python's csv.reader gives them.
QJsonArray ReadWithCsvModule(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

TEST(CsvTable, QuotesWhatAReaderWouldOtherwiseSplitOrTrim) {
    struct Case {
        QString text;
        QByteArray field;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), "plain"},
        {QStringLiteral("a,b"), "\"a,b\""},
        {QStringLiteral("say \"hi\""), "\"say \"\"hi\"\"\""},
        {QStringLiteral("line\rreturn"), "\"line\rreturn\""},
        {QStringLiteral("line\nfeed"), "\"line\nfeed\""},
        {QStringLiteral("dos\r\nline"), "\"dos\r\nline\""},
        {QStringLiteral(" leading"), "\" leading\""},
        {QStringLiteral("trailing "), "\"trailing \""},
        {QStringLiteral("\ttab"), "\"\ttab\""},
        {QStringLiteral("in side"), "in side"},
        {QString(), ""},
        {QStringLiteral("M\u00E9lanie \u00B5Sv \u2713"), "M\xC3\xA9lanie \xC2\xB5Sv \xE2\x9C\x93"},
        {QStringLiteral("=1+1"), "=1+1"},
    };
    std::vector<TColumn> columns{{QStringLiteral("n"), TColumnType::Integer}, {QStringLiteral("text")}};
    TCsvTable table(columns);
    int n = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(CsvField(c.text), c.field) << c.text.toStdString();
        table.Integer(++n);
        table.Text(c.text);
        table.EndRow();
    }
    const QString path = ScratchDir(QStringLiteral("csv-table")) + QStringLiteral("/quoting.csv");
    WriteWholeFile(path, table.Bytes());
    const QJsonArray rows = ReadWithCsvModule(path);
    ASSERT_EQ(rows.size(), 1 + static_cast<qsizetype>(std::size(cases)));
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{QStringLiteral("n"), QStringLiteral("text")}));
    for (qsizetype i = 0; i < static_cast<qsizetype>(std::size(cases)); ++i)
        EXPECT_EQ(rows[i + 1].toArray(), (QJsonArray{QString::number(i + 1), cases[i].text})) << i;

    // A table of one column: an empty field is still a row.
    TCsvTable single({{QStringLiteral("only")}});
    single.Text(QString());
    single.EndRow();
    EXPECT_EQ(single.Bytes(), "only\n\"\"\n");

    // Tab-separated, nothing is quoted and every row stays one line.
    TCsvTable tsv(columns, TCsvTable::TSeparator::Tab);
    tsv.Integer(1);
    tsv.Text(QStringLiteral("a\tb\r\nc, \"d\""));
    tsv.EndRow();
    EXPECT_EQ(tsv.Bytes(), "n\ttext\n1\ta b  c, \"d\"\n");
}

// Cells of every kind in both files; each row one case.
struct TNumberCase {
    double value;
    const char* csv;  // the field
};

std::vector<TColumn> Columns() {
    return {{QStringLiteral("value_uSv"), TColumnType::Number, 2},
            {QStringLiteral("dose_uSv"), TColumnType::Number, 3, false, true},
            {QStringLiteral("e50_Sv_Bq"), TColumnType::Number, 3, true},
            {QStringLiteral("count"), TColumnType::Integer},
            {QStringLiteral("end_time"), TColumnType::DateTime},
            {QStringLiteral("start"), TColumnType::DateTime, 0, false, false, true},
            {QStringLiteral("file")}};
}

void WriteRows(TTableWriter& table) {
    // The full value in the first column, the value rounded to three decimals in the second.
    const double values[] = {0.1 + 0.2, 1.0 / 3.0, 5.714, 9.000000000000012, 1234.5625, 1e-300, -0.0004, 0.0};
    int n = 0;
    for (const double value : values) {
        table.Number(value);
        table.Number(value);
        table.Number(value * 1e-6);
        table.Integer(int64_t{1} << (n * 4));
        table.DateTime({2011, 3, 15, 14, 5 + n, 0});
        table.DateTime({2026, 12, 31, 23, 59 - n, 0});
        table.Text(QStringLiteral("/data/USER_ID_%1/a, \"b\".tvk").arg(n));
        table.EndRow();
        ++n;
    }
    // Not a number: the text the CSV has for it in both (a workbook cannot hold it as a
    // number, and an empty cell would pass for a value left out). Then empty cells.
    table.Number(std::numeric_limits<double>::quiet_NaN());
    table.Number(-std::numeric_limits<double>::infinity());
    for (int empty = 0; empty < 4; ++empty) table.Empty();
    table.Text(QStringLiteral("not a number"));
    table.EndRow();
}

TEST(TableFiles, TheWorkbookHoldsTheCsvsValuesTypedAlsoUnderADecimalComma) {
    const QString folder = ScratchDir(QStringLiteral("table-files"));
    TCsvTable csv(Columns());
    WriteRows(csv);
    WriteWholeFile(folder + QStringLiteral("/table.csv"), csv.Bytes());
    // At most 16 significant digits (0.1 + 0.2 is 0.30000000000000004 in 17), and where
    // rounded, halves away from 0 as the windows show them.
    const QList<QByteArray> lines = csv.Bytes().split('\n');
    EXPECT_EQ(lines[1], "0.3,0.300,3e-07,1,2011-03-15T14:05:00,2026-12-31 23:59,\"/data/USER_ID_0/a, \"\"b\"\".tvk\"");
    EXPECT_EQ(lines[2].left(46), "0.3333333333333333,0.333,3.333333333333333e-07");
    EXPECT_EQ(lines[4].left(28), "9.000000000000012,9.000,9.00");
    EXPECT_EQ(lines[5].left(19), "1234.5625,1234.563,");
    EXPECT_EQ(lines[7].left(14), "-4e-04,0.000,-");
    EXPECT_EQ(lines[9], "nan,-inf,,,,,not a number");
    EXPECT_EQ(lines[10], "");

    {
        // A German desktop session: the C library writes 1,5 for 1.5.
        const TGermanNumbers german;
        ASSERT_TRUE(german.Active());
        TXlsxTable workbook(QStringLiteral("Table"), Columns());
        WriteRows(workbook);
        workbook.Save(folder + QStringLiteral("/table.xlsx"));
    }
    const TWorkbookCheck check =
        CompareWorkbookWithCsv(folder + QStringLiteral("/table.xlsx"), folder + QStringLiteral("/table.csv"));
    EXPECT_TRUE(check.problems.isEmpty()) << check.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(check.rows, 10);
    EXPECT_EQ(check.columns, QStringList({"value_uSv", "dose_uSv", "e50_Sv_Bq", "count", "end_time", "start", "file"}));
    const QMap<QString, QString> kinds{{"value_uSv", "number"}, {"dose_uSv", "number"}, {"e50_Sv_Bq", "number"},
                                       {"count", "number"},     {"end_time", "date"},   {"start", "date"},
                                       {"file", "text"}};
    EXPECT_EQ(check.kinds, kinds);
    const QMap<QString, QString> formats{{"value_uSv", "0.00"},
                                         {"dose_uSv", "0.000"},
                                         {"e50_Sv_Bq", "0.000E+00"},
                                         {"count", "0"},
                                         {"end_time", "yyyy-mm-dd hh:mm:ss"},
                                         {"start", "yyyy-mm-dd hh:mm"},
                                         {"file", "General"}};
    EXPECT_EQ(check.formats, formats);
}

TEST(TableFiles, AWorkbookThatCannotBeWrittenSaysWhyAndLeavesTheOlderFile) {
    const QString folder = ScratchDir(QStringLiteral("table-files"));
    const QString path = folder + QStringLiteral("/kept.xlsx");
    WriteWholeFile(path, "older");
    // A workbook larger compressed than any temporary part but the worksheet.
    const auto failure = [&](const QString& target) {
        try {
            TXlsxTable workbook(QStringLiteral("Table"), Columns());
            for (int copy = 0; copy < 200; ++copy) WriteRows(workbook);
            workbook.Save(target);
        } catch (const FileSystemError& error) {
            return error.text();
        }
        return QString();
    };
    // No room to put the workbook together: the temporary folder is a file.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(path));
    const QString noTemporary = failure(path);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_TRUE(noTemporary.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)))
        << noTemporary.toStdString();
    EXPECT_TRUE(noTemporary.contains(QStringLiteral("Not a directory"))) << noTemporary.toStdString();
    // A folder in the file's place.
    QDir(folder).mkdir(QStringLiteral("folder.xlsx"));
    EXPECT_EQ(failure(folder + QStringLiteral("/folder.xlsx")),
              QStringLiteral("Cannot create file \"%1/folder.xlsx\". Is a directory").arg(folder));
    EXPECT_EQ(ReadAll(path), "older");
    // And when it can be written, it replaces the older file whole.
    EXPECT_EQ(failure(path), QString());
    const QByteArray whole = ReadAll(path);
    EXPECT_TRUE(whole.startsWith("PK\x03\x04"));

    // A disk that fills up while the rows are written, and one that fills up only while
    // the library puts the worksheet together from them, a few bytes before its end.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "print(zipfile.ZipFile(sys.argv[1]).getinfo('xl/worksheets/sheet1.xml').file_size)"),
                  path});
    python.waitForFinished(60000);
    const int sheetSize = python.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(sheetSize, 1000);
    for (const int limit : {sheetSize / 4, sheetSize - 10}) {
        QString error;
        {
            FileSizeLimit full(static_cast<rlim_t>(limit));
            error = failure(path);
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write file \"%1\". ").arg(path))) << error.toStdString();
        if (limit < sheetSize / 2)
            EXPECT_TRUE(error.endsWith(FileSizeLimit::Reason())) << error.toStdString();
        else
            EXPECT_TRUE(error.contains(QStringLiteral("The workbook came out incomplete (xl/worksheets/sheet1.xml)")))
                << error.toStdString();
        EXPECT_EQ(ReadAll(path), whole);
    }
}

}  // namespace
