#include "RegisterCommandLine.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "DoseRegister.h"
#include "RegisterScan.h"
#include "platform/FileNames.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterCommandLine)
};
}  // namespace

namespace {

bool TakeNumber(const QStringList& args, int& i, int low, int high, std::optional<int>& value, QString& error) {
    const QString option = args[i];
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a value").arg(option);
        return false;
    }
    bool ok = false;
    const int number = args[++i].toInt(&ok);
    if (!ok || number < low || number > high) {
        error = QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'")
                    .arg(option)
                    .arg(low)
                    .arg(high)
                    .arg(args[i]);
        return false;
    }
    value = number;
    return true;
}

}  // namespace

TRegisterCommandLine ParseRegisterCommandLine(const QStringList& args) {
    TRegisterCommandLine options;
    QStringList operands;
    for (int i = 0; i < args.size() && options.error.isEmpty(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            options.help = true;
        } else if (a == QLatin1String("--register")) {
            if (i + 1 < args.size())
                options.registerAddress = args[++i];
            else
                options.error = QStringLiteral("--register needs a value");
        } else if (a == QLatin1String("--user")) {
            TakeNumber(args, i, 0, 65535, options.user, options.error);
        } else if (a == QLatin1String("--year")) {
            TakeNumber(args, i, 1, 9999, options.year, options.error);
        } else if (a == QLatin1String("--forget-missing")) {
            options.forgetMissing = true;
        } else if (a == QLatin1String("--format")) {
            const QString format = i + 1 < args.size() ? args[++i] : QString();
            if (format == QLatin1String("tsv"))
                options.format = TReportFormat::Tsv;
            else if (format == QLatin1String("csv"))
                options.format = TReportFormat::Csv;
            else if (format == QLatin1String("xlsx"))
                options.format = TReportFormat::Xlsx;
            else
                options.error = QStringLiteral("--format takes tsv, csv or xlsx");
        } else if (a == QLatin1String("--output")) {
            if (i + 1 < args.size() && !args[i + 1].isEmpty())
                options.output = args[++i];
            else
                options.error = QStringLiteral("--output needs a file name");
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            options.error = QStringLiteral("unknown option %1").arg(a);
        } else if (options.command.isEmpty()) {
            options.command = a;
        } else {
            operands << a;
        }
    }
    if (!options.error.isEmpty() || options.help) return options;

    const QString& c = options.command;
    const bool filters = options.user || options.year;

    if (options.forgetMissing && c != QLatin1String("scan")) {
        options.error = QStringLiteral("--forget-missing is an option of scan");
    } else if (c == QLatin1String("scan")) {
        options.folders = operands;
        if (filters) options.error = QStringLiteral("scan takes folders, not --user or --year");
    } else if (c == QLatin1String("init")) {
        if (filters || !operands.isEmpty()) options.error = QStringLiteral("init takes nothing but --register");
    } else if (c == QLatin1String("report")) {
        if (!operands.isEmpty()) options.error = QStringLiteral("report takes no operand '%1'").arg(operands[0]);
    } else if (c == QLatin1String("list")) {
        if (!options.user)
            options.error = QStringLiteral("list needs --user N");
        else if (!operands.isEmpty())
            options.error = QStringLiteral("list takes no operand '%1'").arg(operands[0]);
    } else if (c == QLatin1String("set")) {
        bool ok = false;
        const double level = operands.size() == 2 ? QLocale::c().toDouble(operands[1], &ok) : 0.0;
        if (operands.value(0) != QLatin1String("investigation-level") || operands.size() != 2)
            options.error = QStringLiteral("set takes: investigation-level MSV");
        else if (!ok || !std::isfinite(level) || level <= 0)
            options.error =
                QStringLiteral("the investigation level is a number of mSv above 0, not '%1'").arg(operands[1]);
        else if (filters)
            options.error = QStringLiteral("set takes no --user or --year");
        options.investigationLevelMSv = level;
    } else if (c.isEmpty()) {
        // The window: it takes the register only.
        if (filters) options.error = QStringLiteral("--user and --year need a command: report or list");
    } else {
        options.error = QStringLiteral("unknown command '%1'").arg(c);
    }
    if (!options.error.isEmpty()) return options;
    const bool table = c == QLatin1String("report") || c == QLatin1String("list");
    if (!table && (!options.output.isEmpty() || options.format != TReportFormat::Tsv))
        options.error = QStringLiteral("--format and --output go with report and list");
    // A workbook is no text: on a terminal it is noise, and a pipe may cut it short.
    else if (options.format == TReportFormat::Xlsx && options.output.isEmpty())
        options.error = QStringLiteral("--format xlsx writes a workbook for spreadsheets: give --output FILE.xlsx");
    return options;
}

QString RegisterUsageText() {
    return L10n::tr(
        "Usage: talvik-register [--register ADDRESS]\n"
        "       talvik-register [--register ADDRESS] init\n"
        "       talvik-register [--register ADDRESS] scan [--forget-missing] [DIR...]\n"
        "       talvik-register [--register ADDRESS] report [--user N] [--year Y]\n"
        "                       [--format tsv|csv|xlsx] [--output FILE]\n"
        "       talvik-register [--register ADDRESS] list --user N [--year Y]\n"
        "                       [--format tsv|csv|xlsx] [--output FILE]\n"
        "       talvik-register [--register ADDRESS] set investigation-level MSV\n"
        "\n"
        "The dose register: every worker's committed dose per calendar year, from the data\n"
        "files under DATA/ in the current folder. The files stay as they are; the register\n"
        "is an index of them that can be deleted and rebuilt by a scan at any time.\n"
        "Without a command the window opens and scans for new and changed files.\n"
        "\n"
        "  init              make the register, or bring an older one up to date; a scan\n"
        "                    and set do the same, report and list never write\n"
        "  scan [DIR...]     read the new and changed data files under DATA/, the folders\n"
        "                    added on this PC in the window's settings and the folders\n"
        "                    given, and forget the files that are gone from them; damaged\n"
        "                    files are listed on standard error with the reason and skipped;\n"
        "                    a file or folder that cannot be read keeps what it registered\n"
        "                    and is named, and so are measurements of one instrument and\n"
        "                    start that are no copies of each other\n"
        "  --forget-missing  scan: forget the files that are gone even when they are more\n"
        "                    than a tenth of what this PC registered (else they are kept)\n"
        "  report            one line per worker and year: user_id, year, measurements,\n"
        "                    alpha_uSv, beta_uSv, total_uSv, alpha_bdl, beta_bdl,\n"
        "                    five_year_uSv, status (ok, investigate, over-annual,\n"
        "                    over-five-year)\n"
        "  list --user N     the measurements that make up a worker's doses\n"
        "  set investigation-level MSV\n"
        "                    the site's investigation level in mSv per year (default 6),\n"
        "                    kept in the register so that every PC reports against it\n"
        "\n"
        "  --format tsv      report and list as text for the terminal, tab-separated\n"
        "                    (the default)\n"
        "  --format csv      for scripts: comma-separated (RFC 4180), UTF-8, '.' decimals\n"
        "  --format xlsx     for spreadsheets: a workbook with the CSV's columns, doses\n"
        "                    as numbers and times as dates, which a spreadsheet in any\n"
        "                    language reads alike (a German import of the CSV reads\n"
        "                    5.714 as 5714); needs --output\n"
        "  --output FILE     write the report or list to FILE instead of standard output;\n"
        "                    an older FILE stays as it was when it cannot be written\n"
        "  --register ADDRESS  the register: an SQLite file (default DATA/register.sqlite),\n"
        "                    or postgresql://USER@HOST/DATABASE for one shared by several\n"
        "                    PCs; the environment variable TALVIK_REGISTER gives a default,\n"
        "                    and the window remembers the one chosen in its settings\n"
        "\n"
        "Exit status: 0 on success, 64 wrong usage, 74 the register cannot be read or written,\n"
        "75 a scan that could not look at everything (a folder or file that cannot be read,\n"
        "a folder that is not there, files not forgotten without --forget-missing): what the\n"
        "register had from them is kept.\n");
}

namespace {

int Unavailable(const QString& reason, QTextStream& err) {
    err << "talvik-register: " << reason << '\n';
    return RegisterExitUnavailable;
}

QString Plain(const QString& path) { return OneLine(QDir::toNativeSeparators(path)); }

int Scan(TDoseRegister& reg, const TRegisterCommandLine& options, QTextStream& out, QTextStream& err) {
    QStringList folders, missing;
    QString error;
    if (!FoldersToScan(reg, QDir::currentPath(), options.folders, folders, missing, error))
        return Unavailable(error, err);
    for (const QString& folder : missing) err << "not scanned " << Plain(folder) << ": the folder is not there\n";
    TScanOptions scan;
    scan.ForgetMissing = options.forgetMissing;
    TScanSummary summary;
    if (!ScanFolders(reg, folders, scan, summary, error)) return Unavailable(error, err);
    // Every skipped file under these folders, not only those read now: a damaged file
    // that has not changed is not read again, but it is still not counted.
    std::vector<TSkippedFile> skipped;
    std::vector<TSameStart> sameStarts;
    if (!reg.SkippedFiles(skipped, error) || !reg.SameStarts(sameStarts, error)) return Unavailable(error, err);
    int skippedHere = 0;
    for (const TSkippedFile& file : skipped) {
        if (file.Pc != reg.Pc().Id) continue;
        const bool below = std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
            const QString root = QFileInfo(folder).canonicalFilePath();
            return !root.isEmpty() && file.Path.startsWith(root + QLatin1Char('/'));
        });
        if (!below) continue;
        ++skippedHere;
        err << "skipped " << Plain(file.Path) << ": " << OneLine(file.Reason) << '\n';
    }
    int kept = 0;
    for (const TScanProblem& file : summary.KeptFiles) {
        ++kept;
        err << "kept " << Plain(file.Path) << ": " << OneLine(file.Reason) << "; what it registered stays\n";
    }
    for (const TScanProblem& folder : summary.UnreadFolders) {
        kept += folder.Kept;
        err << "not read " << Plain(folder.Path) << ": " << OneLine(folder.Reason) << "; the " << folder.Kept
            << " files registered below it are kept\n";
    }
    if (!summary.NotForgotten.isEmpty()) {
        kept += static_cast<int>(summary.NotForgotten.size());
        err << "not forgotten: " << summary.NotForgotten.size() << " registered files are no longer there, more than a"
            << " tenth of the " << summary.RegisteredHere << " this PC registered; they stay until a scan with"
            << " --forget-missing\n";
        constexpr qsizetype Named = 20;
        for (qsizetype k = 0; k < std::min(Named, summary.NotForgotten.size()); ++k)
            err << "not there " << Plain(summary.NotForgotten[k]) << '\n';
        if (summary.NotForgotten.size() > Named) err << "... and " << summary.NotForgotten.size() - Named << " more\n";
    }
    for (const TSameStart& start : sameStarts) {
        QStringList users;
        for (const int user : start.Users) users << QString::number(user);
        err << "warning: serial number " << start.SerialNumber << ", start " << start.Start << ": " << SameStartWarning
            << " (" << start.Users.size() << " measurements, users " << users.join(QStringLiteral(", ")) << ")\n";
    }
    out << summary.Found << " data files: " << summary.Read << " read, " << summary.Unchanged << " unchanged, "
        << summary.Forgotten << " forgotten, " << skippedHere << " skipped, " << kept << " kept\n";
    return summary.Complete() && missing.isEmpty() ? 0 : RegisterExitIncomplete;
}

int Report(TDoseRegister& reg, const TRegisterCommandLine& options, QTextStream& out, QTextStream& err) {
    std::vector<TWorkerYear> rows;
    QString error;
    if (!ReadReport(reg, options.user, options.year, rows, error)) return Unavailable(error, err);
    if (options.output.isEmpty()) {
        out << FormatReport(rows, options.format);
        return 0;
    }
    return WriteReportFile(options.output, rows, options.format, error) ? 0 : Unavailable(error, err);
}

int List(TDoseRegister& reg, const TRegisterCommandLine& options, QTextStream& out, QTextStream& err) {
    std::vector<TWorkerMeasurement> rows;
    QString error;
    if (!reg.Measurements(*options.user, options.year, rows, error)) return Unavailable(error, err);
    if (options.output.isEmpty()) {
        out << FormatMeasurements(rows, options.format);
        return 0;
    }
    return WriteMeasurementsFile(options.output, rows, options.format, error) ? 0 : Unavailable(error, err);
}

}  // namespace

int RunRegisterCommand(const TRegisterCommandLine& options, QTextStream& out, QTextStream& err) {
    if (options.help) {
        out << RegisterUsageText();
        return 0;
    }
    if (!options.error.isEmpty() || options.command.isEmpty()) {
        err << "talvik-register: " << (options.error.isEmpty() ? QStringLiteral("no command given") : options.error)
            << "\n\n"
            << RegisterUsageText();
        return RegisterExitUsage;
    }
    for (const QString& folder : options.folders)
        if (!QFileInfo(folder).isDir()) {
            err << "talvik-register: '" << folder << "' is not a folder\n";
            return RegisterExitUsage;
        }

    QString addressText = options.registerAddress;
    if (addressText.isEmpty()) addressText = qEnvironmentVariable(RegisterEnvironmentVariable);
    TRegisterAddress address = DefaultRegisterAddress(QDir::currentPath());
    QString error;
    if (!addressText.isEmpty() && !ParseRegisterAddress(addressText, address, error)) {
        err << "talvik-register: " << error << '\n';
        return RegisterExitUsage;
    }
    const bool writes = options.command == QLatin1String("scan") || options.command == QLatin1String("set") ||
                        options.command == QLatin1String("init");
    TDoseRegister reg;
    if (!reg.Open(address, writes ? TDoseRegister::TOpenMode::Write : TDoseRegister::TOpenMode::Read, error))
        return Unavailable(error, err);

    if (options.command == QLatin1String("init")) {
        out << "The register " << OneLine(address.Text()) << " is ready (schema version " << RegisterSchemaVersion
            << ").\n";
        return 0;
    }
    if (options.command == QLatin1String("scan")) return Scan(reg, options, out, err);
    if (options.command == QLatin1String("report")) return Report(reg, options, out, err);
    if (options.command == QLatin1String("list")) return List(reg, options, out, err);
    if (!reg.SetInvestigationLevel(options.investigationLevelMSv, error)) return Unavailable(error, err);
    return 0;
}
