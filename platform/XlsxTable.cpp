#include "XlsxTable.h"

#include <locale.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Errors.h"
#include "Files.h"

namespace {

QByteArray NumberFormat(const TColumn& column) {
    switch (column.Type) {
    case TColumnType::Integer: return "0";
    case TColumnType::Number: {
        QByteArray format = "0";
        if (column.Decimals > 0) format += '.' + QByteArray(column.Decimals, '0');
        if (column.Exponent) format += "E+00";
        return format;
    }
    case TColumnType::DateTime: return column.Minutes ? "yyyy-mm-dd hh:mm" : "yyyy-mm-dd hh:mm:ss";
    case TColumnType::Text: break;
    }
    return {};
}

// Characters a column needs beside its key.
int ValueWidth(const TColumn& column) {
    switch (column.Type) {
    case TColumnType::Integer: return 6;
    case TColumnType::Number: return column.Exponent ? 10 : 12;
    case TColumnType::DateTime: return column.Minutes ? 16 : 19;
    case TColumnType::Text: break;
    }
    return 8;
}

constexpr int WidestTextColumn = 60;

// The first part of a workbook (a zip file of XML documents) that is not whole: a part
// whose data does not inflate to its size and checksum, or whose document stops before
// the end of its root element. Empty when every part is whole.
QString IncompletePart(const QByteArray& zip) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(zip.constData());
    const qsizetype size = zip.size();
    const auto u16 = [&](qsizetype at) -> uint32_t { return at + 2 <= size ? bytes[at] | bytes[at + 1] << 8 : 0; };
    const auto u32 = [&](qsizetype at) -> uint32_t { return u16(at) | u16(at + 2) << 16; };
    // The end of the central directory; the library writes no zip comment.
    const qsizetype end = size - 22;
    if (end < 0 || u32(end) != 0x06054b50) return QStringLiteral("the zip directory");
    const uint32_t entries = u16(end + 10);
    qsizetype at = u32(end + 16);
    for (uint32_t n = 0; n < entries; ++n) {
        if (u32(at) != 0x02014b50) return QStringLiteral("the zip directory");
        const uint32_t method = u16(at + 10), crc = u32(at + 16), packed = u32(at + 20), unpacked = u32(at + 24);
        const uint32_t nameLength = u16(at + 28), local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        if (u32(local) != 0x04034b50 || data + packed > size || (method != 0 && method != 8)) return name;
        QByteArray document(static_cast<qsizetype>(unpacked), Qt::Uninitialized);
        if (method == 0) {
            if (packed != unpacked) return name;
            std::memcpy(document.data(), bytes + data, packed);
        } else {
            z_stream stream{};
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return name;
            stream.next_in = const_cast<Bytef*>(bytes + data);
            stream.avail_in = packed;
            stream.next_out = reinterpret_cast<Bytef*>(document.data());
            stream.avail_out = unpacked;
            const int inflated = inflate(&stream, Z_FINISH);
            const uLong produced = stream.total_out;
            inflateEnd(&stream);
            if (inflated != Z_STREAM_END || produced != unpacked) return name;
        }
        if (crc32(0, reinterpret_cast<const Bytef*>(document.constData()), unpacked) != crc) return name;
        // The root element: the first after the declaration.
        const qsizetype open = document.indexOf('<', document.startsWith("<?") ? document.indexOf("?>") : 0);
        qsizetype nameEnd = open + 1;
        while (nameEnd < document.size() && !std::strchr(" \t\r\n/>", document[nameEnd])) ++nameEnd;
        const QByteArray root = document.mid(open + 1, nameEnd - open - 1);
        const QByteArray whole = document.trimmed();
        if (open < 0 || root.isEmpty() || !(whole.endsWith("</" + root + '>') || whole.endsWith("/>"))) return name;
    }
    return QString();
}

}  // namespace

struct TXlsxTable::TWorkbook {
    // libxlsxwriter writes its numbers with the C library's printf, which takes the
    // decimal separator of the process's locale: under a German locale 1.5 would be
    // written as 1,5 into the file, which no spreadsheet reads as the number. The
    // thread that writes runs in the C locale until the workbook is closed (the system's
    // reasons of a failure are put in words after it, in the user's language).
    locale_t numbers = nullptr;
    locale_t before = nullptr;

    QTemporaryDir folder;
    QByteArray folderName;  // libxlsxwriter keeps the pointer
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::vector<lxw_format*> formats;  // per column; nullptr: none
    std::vector<int> widths;
    lxw_row_t row = 0;
    QString failure;  // the first, with its reason

    void Note(lxw_error error) {
        if (error != LXW_NO_ERROR && failure.isEmpty()) failure = QString::fromUtf8(lxw_strerror(error));
    }
    void RestoreLocale() {
        if (!numbers) return;
        uselocale(before);
        freelocale(numbers);
        numbers = nullptr;
    }
    ~TWorkbook() {
        if (workbook) lxw_workbook_free(workbook);
        RestoreLocale();
    }
};

TXlsxTable::TXlsxTable(const QString& sheetName, std::vector<TColumn> columns)
    : TTableWriter(std::move(columns)), book_(std::make_unique<TWorkbook>()) {
    TWorkbook& b = *book_;
    if (!b.folder.isValid()) {
        b.failure = b.folder.errorString();
        return;
    }
    // The whole C locale, which needs no locale files (LOCPATH and all) looked up.
    b.numbers = newlocale(LC_ALL_MASK, "C", nullptr);
    if (b.numbers) b.before = uselocale(b.numbers);
    b.folderName = QFile::encodeName(b.folder.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // each row goes to the file as it is finished
    options.tmpdir = b.folderName.data();
    b.workbook =
        workbook_new_opt(QFile::encodeName(b.folder.filePath(QStringLiteral("table.xlsx"))).constData(), &options);
    if (!b.workbook) {
        b.failure = QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return;
    }
    b.sheet = workbook_add_worksheet(b.workbook, sheetName.toUtf8().constData());
    if (!b.sheet) {
        b.failure = QCoreApplication::translate("Files", "The worksheet cannot be added");
        return;
    }
    lxw_format* header = workbook_add_format(b.workbook);
    format_set_bold(header);
    // One format object per number format: the library looks a format up afresh for
    // every cell when another object has the same properties.
    std::map<QByteArray, lxw_format*> formats;
    for (const TColumn& column : Columns()) {
        const QByteArray format = NumberFormat(column);
        lxw_format* cell = nullptr;
        if (!format.isEmpty()) {
            lxw_format*& shared = formats[format];
            if (!shared) {
                shared = workbook_add_format(b.workbook);
                format_set_num_format(shared, format.constData());
            }
            cell = shared;
        }
        b.formats.push_back(cell);
        b.widths.push_back(std::max<int>(static_cast<int>(column.Key.size()), ValueWidth(column)) + 2);
    }
    worksheet_freeze_panes(b.sheet, 1, 0);
    for (int c = 0; c < static_cast<int>(Columns().size()); ++c)
        b.Note(worksheet_write_string(b.sheet, 0, static_cast<lxw_col_t>(c), Columns()[c].Key.toUtf8().constData(),
                                      header));
    ++b.row;
}

TXlsxTable::~TXlsxTable() = default;

void TXlsxTable::PutText(const QString& text) {
    TWorkbook& b = *book_;
    if (!b.sheet) return;
    const auto c = static_cast<size_t>(Column());
    b.Note(worksheet_write_string(b.sheet, b.row, static_cast<lxw_col_t>(c), text.toUtf8().constData(), nullptr));
    b.widths[c] = std::max(b.widths[c], std::min(static_cast<int>(text.size()) + 2, WidestTextColumn));
}

void TXlsxTable::PutInteger(int64_t value) {
    TWorkbook& b = *book_;
    if (!b.sheet) return;
    b.Note(worksheet_write_number(b.sheet, b.row, static_cast<lxw_col_t>(Column()), static_cast<double>(value),
                                  b.formats[static_cast<size_t>(Column())]));
}

void TXlsxTable::PutNumber(double value, std::string_view) {
    TWorkbook& b = *book_;
    if (!b.sheet) return;
    b.Note(worksheet_write_number(b.sheet, b.row, static_cast<lxw_col_t>(Column()), value,
                                  b.formats[static_cast<size_t>(Column())]));
}

void TXlsxTable::PutDateTime(const TDateTime& time) {
    TWorkbook& b = *book_;
    if (!b.sheet) return;
    lxw_datetime stamp{time.Year, time.Month, time.Day, time.Hour, time.Minute, static_cast<double>(time.Second)};
    b.Note(worksheet_write_datetime(b.sheet, b.row, static_cast<lxw_col_t>(Column()), &stamp,
                                    b.formats[static_cast<size_t>(Column())]));
}

void TXlsxTable::PutEmpty() {}

void TXlsxTable::PutEndRow() { ++book_->row; }

void TXlsxTable::Save(const QString& path) {
    TWorkbook& b = *book_;
    const auto failure = [&](const char* what, const QString& reason) {
        return FileSystemError(
            QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), QDir::toNativeSeparators(path), reason));
    };
    if (!b.sheet) throw failure("Cannot create file", b.failure);
    const auto last = static_cast<lxw_col_t>(Columns().size() - 1);
    b.Note(worksheet_autofilter(b.sheet, 0, 0, b.row - 1, last));
    for (size_t c = 0; c < b.widths.size(); ++c)
        b.Note(
            worksheet_set_column(b.sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), b.widths[c], nullptr));
    // The library does not look whether its temporary files could be written: the rows
    // written so far are looked at here, and the finished workbook below.
    int reason = 0;
    if (FILE* rows = b.sheet->optimize_tmpfile; rows && b.failure.isEmpty()) {
        errno = 0;
        if (std::fflush(rows) != 0 || std::ferror(rows)) reason = errno != 0 ? errno : EIO;
    }
    if (reason != 0 || !b.failure.isEmpty()) {
        b.RestoreLocale();
        throw failure("Cannot write file", reason != 0 ? QString::fromLocal8Bit(std::strerror(reason)) : b.failure);
    }
    errno = 0;
    const lxw_error closed = workbook_close(b.workbook);  // frees the workbook
    reason = errno;
    b.workbook = nullptr;
    b.sheet = nullptr;
    b.RestoreLocale();
    if (closed != LXW_NO_ERROR)
        throw failure("Cannot write file", reason != 0 ? QString::fromLocal8Bit(std::strerror(reason))
                                                       : QString::fromUtf8(lxw_strerror(closed)));
    QFile file(b.folder.filePath(QStringLiteral("table.xlsx")));
    if (!file.open(QIODevice::ReadOnly)) throw failure("Cannot write file", file.errorString());
    const QByteArray bytes = file.readAll();
    if (const QString part = IncompletePart(bytes); !part.isEmpty())
        throw failure("Cannot write file",
                      QCoreApplication::translate(
                          "Files", "The workbook came out incomplete (%1): the temporary folder %2 may be full")
                          .arg(part, QDir::toNativeSeparators(QDir::tempPath())));
    WriteWholeFile(path, bytes);
}
