/*
 * Checks workbooks against their CSV with an openpyxl script, and makes a German numeric locale
 * for the tests. CompareWorkbookWithCsv passes both paths to the script and turns its JSON answer
 * into a TWorkbookCheck. GermanLocaleFolder compiles the locale once per program with localedef
 * into a scratch folder. GermanLocaleEnvironment hands that folder to child processes through
 * LOCPATH, and TGermanNumbers sets it for this process's LC_NUMERIC while it lives.
 */
#include "Spreadsheets.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "support/Seams.h"

namespace {

// Debian's interpreter, which has python3-openpyxl; not whatever python3 comes first.
const char* const Python = "/usr/bin/python3";

// The header row is always held as text. Below it, an empty field must be an empty cell, a field
// matching number a numeric cell of equal value, one matching stamp a datetime, and anything else
// equal text: "0.5" needs the float 0.5, while "0,5" is held as text. zip stops at the shorter
// side, so surplus rows or cells show only in the count messages.
const char* const Compare = R"(
import csv, datetime, json, re, sys
import openpyxl
number = re.compile(r'-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?$')
stamp = re.compile(r'[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}(:[0-9]{2})?$')
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
with open(sys.argv[2], newline='', encoding='utf-8') as f:
    table = list(csv.reader(f))
rows = list(sheet.iter_rows())
header = table[0] if table else []
problems, kinds, formats = [], {}, {}
if len(rows) != len(table):
    problems.append('%d rows in the workbook, %d in the CSV' % (len(rows), len(table)))
for r, (cells, fields) in enumerate(zip(rows, table)):
    if len(cells) != len(fields):
        problems.append('row %d: %d cells, %d fields' % (r + 1, len(cells), len(fields)))
    for c, (cell, text) in enumerate(zip(cells, fields)):
        value, key = cell.value, header[c]
        if r > 0 and text == '':
            kind, same = 'empty', value is None
        elif r > 0 and number.match(text):
            kind = 'number'
            same = isinstance(value, (int, float)) and not isinstance(value, bool) and float(text) == value
        elif r > 0 and stamp.match(text):
            kind = 'date'
            same = isinstance(value, datetime.datetime) and datetime.datetime.fromisoformat(text.replace(' ', 'T')) == value
        else:
            kind, same = 'text', isinstance(value, str) and value == text
        if not same:
            problems.append('row %d %s: CSV %r, workbook %r' % (r + 1, key, text, value))
        if r > 0 and kind != 'empty' and key not in kinds:
            kinds[key], formats[key] = kind, cell.number_format
print(json.dumps({'rows': len(rows), 'columns': header, 'kinds': kinds, 'formats': formats, 'problems': problems[:20]}))
)";

// The numbers of de_DE, the rest as POSIX: enough for the C library's printf and
// strtod to take the comma, and quick to make.
const char* const GermanNumbersSource = R"(LC_CTYPE
copy "POSIX"
END LC_CTYPE
LC_NUMERIC
decimal_point "<U002C>"
thousands_sep "<U002E>"
grouping 3
END LC_NUMERIC
LC_COLLATE
copy "POSIX"
END LC_COLLATE
LC_TIME
copy "POSIX"
END LC_TIME
LC_MONETARY
copy "POSIX"
END LC_MONETARY
LC_MESSAGES
copy "POSIX"
END LC_MESSAGES
)";

// The folder for LOCPATH that holds de_DE.UTF-8; empty when it cannot be made.
QString GermanLocaleFolder() {
    // Made on the first call and kept for the whole program, failure included; made is static as
    // well, so the folder lasts until the program exits.
    static const QString folder = [] {
        // The template's parent has to exist for QTemporaryDir to create the folder.
        QDir().mkpath(BinaryDir() + QStringLiteral("/scratch"));
        static QTemporaryDir made(BinaryDir() + QStringLiteral("/scratch/locale-XXXXXX"));
        if (!made.isValid()) return QString();
        const QString root = made.path();
        QFile source(root + QStringLiteral("/german-numbers"));
        if (!source.open(QIODevice::WriteOnly) || source.write(GermanNumbersSource) < 0) return QString();
        source.close();
        QProcess localedef;
        // -c: the categories left out (addresses, paper sizes) are no error.
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-c"), QStringLiteral("-i"), source.fileName(), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"), root + QStringLiteral("/de_DE.UTF-8")});
        // The exit status is not read; success is judged by the LC_NUMERIC file of the new locale,
        // and a failure is reported once with localedef's errors.
        localedef.waitForFinished(60000);
        if (!QFileInfo::exists(root + QStringLiteral("/de_DE.UTF-8/LC_NUMERIC"))) {
            ADD_FAILURE() << "localedef made no locale: " << localedef.readAllStandardError().toStdString();
            return QString();
        }
        return root;
    }();
    return folder;
}

}  // namespace

// A failed or timed-out run gives a single problem holding the script's errors, with rows left at
// 0; otherwise each JSON field fills its member.
TWorkbookCheck CompareWorkbookWithCsv(const QString& workbook, const QString& csv) {
    TWorkbookCheck check;
    QProcess python;
    python.start(QString::fromLatin1(Python), {QStringLiteral("-c"), QString::fromLatin1(Compare), workbook, csv});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        check.problems << QStringLiteral("the reader failed: ") + QString::fromUtf8(python.readAllStandardError());
        return check;
    }
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    check.rows = result[QStringLiteral("rows")].toInt();
    for (const QJsonValue& column : result[QStringLiteral("columns")].toArray()) check.columns << column.toString();
    for (const char* name : {"kinds", "formats"}) {
        // The first letter tells the two maps apart.
        QMap<QString, QString>& map = name[0] == 'k' ? check.kinds : check.formats;
        const QJsonObject object = result[QString::fromLatin1(name)].toObject();
        for (auto it = object.begin(); it != object.end(); ++it) map[it.key()] = it.value().toString();
    }
    for (const QJsonValue& problem : result[QStringLiteral("problems")].toArray()) check.problems << problem.toString();
    return check;
}

QStringList GermanLocaleEnvironment() {
    const QString folder = GermanLocaleFolder();
    // Empty when the locale cannot be made, so callers then run with no German settings.
    if (folder.isEmpty()) return {};
    return {QStringLiteral("LOCPATH=") + folder, QStringLiteral("LC_ALL=de_DE.UTF-8"),
            QStringLiteral("LANG=de_DE.UTF-8")};
}

TGermanNumbers::TGermanNumbers() {
    const QString folder = GermanLocaleFolder();
    if (folder.isEmpty()) return;
    // A later setlocale call may overwrite the text it returns, hence the copy; LOCPATH has to be
    // set before setlocale so that the locale made for the tests is found.
    before_ = std::setlocale(LC_NUMERIC, nullptr);
    qputenv("LOCPATH", QFile::encodeName(folder));
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!active_) ADD_FAILURE() << "the German locale cannot be set";
}

TGermanNumbers::~TGermanNumbers() {
    // Nothing is restored when no locale was set; LOCPATH is removed either way.
    if (!before_.isEmpty()) std::setlocale(LC_NUMERIC, before_.constData());
    qunsetenv("LOCPATH");
}
