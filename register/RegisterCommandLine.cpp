#include "RegisterCommandLine.h"

#include <algorithm>
#include <cmath>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "DoseRegister.h"
#include "RegisterRoles.h"
#include "RegisterScan.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/TerminalBar.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterCommandLine)
};
}  // namespace

namespace {

// A number option's values: each a whole number within the range.
bool TakeNumbers(const QCommandLineParser& parser, const QString& name, int low, int high, std::vector<int>& values,
                 QString& error) {
    for (const QString& text : parser.values(name)) {
        bool ok = false;
        const int number = text.toInt(&ok);
        if (!ok || number < low || number > high) {
            error =
                L10n::tr("--%1 takes a whole number from %2 to %3, not '%4'").arg(name).arg(low).arg(high).arg(text);
            return false;
        }
        values.push_back(number);
    }
    return true;
}

// The options a command takes besides --register and --help; an option outside its
// command's row is refused for it.
const std::vector<std::pair<QString, QStringList>>& CommandOptions() {
    static const std::vector<std::pair<QString, QStringList>> table = {
        {QString(), {}},
        {QStringLiteral("init"), {}},
        {QStringLiteral("scan"), {QStringLiteral("forget-missing"), QStringLiteral("quiet")}},
        {QStringLiteral("report"),
         {QStringLiteral("user"), QStringLiteral("year"), QStringLiteral("format"), QStringLiteral("output")}},
        {QStringLiteral("list"),
         {QStringLiteral("user"), QStringLiteral("year"), QStringLiteral("format"), QStringLiteral("output")}},
        {QStringLiteral("statement"),
         {QStringLiteral("user"), QStringLiteral("year"), QStringLiteral("output"), QStringLiteral("output-dir")}},
        {QStringLiteral("set"), {}},
        {QStringLiteral("grant"), {QStringLiteral("user")}},
    };
    return table;
}

}  // namespace

TRegisterCommandLine ParseRegisterCommandLine(const QStringList& args) {
    TRegisterCommandLine options;
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    for (const char* name : {"forget-missing", "quiet"}) parser.addOption(QCommandLineOption(QLatin1String(name)));
    for (const char* name : {"register", "user", "year", "format", "output", "output-dir"})
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    // parse(), not process(): the program ends with its own statuses and texts.
    if (!parser.parse(QStringList{QStringLiteral("talvik-register")} + args)) {
        options.error = parser.errorText();
        return options;
    }
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    if (options.help || options.version) return options;

    QStringList operands = parser.positionalArguments();
    if (!operands.isEmpty()) options.command = operands.takeFirst();
    const QString& c = options.command;
    const auto row = std::find_if(CommandOptions().begin(), CommandOptions().end(),
                                  [&c](const auto& entry) { return entry.first == c; });
    if (row == CommandOptions().end()) {
        options.error = L10n::tr("unknown command '%1'").arg(c);
        return options;
    }
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("register") || row->second.contains(name)) continue;
        QStringList takers;
        for (const auto& [command, names] : CommandOptions())
            if (names.contains(name)) takers << command;
        options.error =
            c.isEmpty()
                ? L10n::tr("--%1 needs a command: %2").arg(name, takers.join(QStringLiteral(", ")))
                : L10n::tr("%1 takes no --%2 (it goes with %3)").arg(c, name, takers.join(QStringLiteral(", ")));
        return options;
    }
    for (const char* single : {"register", "year", "format", "output", "output-dir"})
        if (parser.values(QLatin1String(single)).size() > 1) {
            options.error = L10n::tr("--%1 is given more than once").arg(QLatin1String(single));
            return options;
        }
    options.registerAddress = parser.value(QStringLiteral("register"));
    options.forgetMissing = parser.isSet(QStringLiteral("forget-missing"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    std::vector<int> years;
    if (!TakeNumbers(parser, QStringLiteral("user"), 0, 65535, options.users, options.error) ||
        !TakeNumbers(parser, QStringLiteral("year"), 1, 9999, years, options.error))
        return options;
    if (!years.empty()) options.year = years.front();
    if (options.users.size() == 1) options.user = options.users.front();
    if (options.users.size() > 1 && c != QLatin1String("statement")) {
        options.error = L10n::tr("--user is given more than once; only statement takes several");
        return options;
    }
    if (parser.isSet(QStringLiteral("format"))) {
        const QString format = parser.value(QStringLiteral("format"));
        if (format == QLatin1String("tsv"))
            options.format = TReportFormat::Tsv;
        else if (format == QLatin1String("csv"))
            options.format = TReportFormat::Csv;
        else if (format == QLatin1String("xlsx"))
            options.format = TReportFormat::Xlsx;
        else
            options.error = L10n::tr("--format takes tsv, csv or xlsx");
    }
    for (const char* file : {"output", "output-dir"})
        if (parser.isSet(QLatin1String(file)) && parser.value(QLatin1String(file)).isEmpty())
            options.error = L10n::tr("--%1 needs a name").arg(QLatin1String(file));
    if (!options.error.isEmpty()) return options;
    options.output = parser.value(QStringLiteral("output"));
    options.outputDir = parser.value(QStringLiteral("output-dir"));

    if (c == QLatin1String("scan")) {
        options.folders = operands;
    } else if (c == QLatin1String("set")) {
        bool ok = false;
        const double level = operands.size() == 2 ? QLocale::c().toDouble(operands[1], &ok) : 0.0;
        if (operands.value(0) != QLatin1String("investigation-level") || operands.size() != 2)
            options.error = L10n::tr("set takes: investigation-level MSV");
        else if (!ok || !std::isfinite(level) || level <= 0)
            options.error = L10n::tr("the investigation level is a number of mSv above 0, not '%1'").arg(operands[1]);
        options.investigationLevelMSv = level;
    } else if (c == QLatin1String("grant")) {
        const std::optional<TRoleKind> kind = RoleKindNamed(operands.value(0));
        if (operands.size() != 2 || !kind)
            options.error = L10n::tr("grant takes: %1 ROLE").arg(RoleKindNames().join(QLatin1Char('|')));
        else if (*kind == TRoleKind::Worker ? (!options.user || options.year) : (options.user || options.year))
            options.error = L10n::tr("grant worker takes --user N, the others neither --user nor --year");
        options.grantKind = operands.value(0);
        options.grantRole = operands.value(1);
    } else if (!operands.isEmpty()) {
        options.error = c.isEmpty() ? L10n::tr("unknown command '%1'").arg(operands[0])
                                    : L10n::tr("%1 takes no operand '%2'").arg(c, operands[0]);
    } else if (c == QLatin1String("list") && !options.user) {
        options.error = L10n::tr("list needs --user N");
    } else if (c == QLatin1String("statement")) {
        if (!options.year)
            options.error = L10n::tr("statement needs --year Y");
        else if (!options.output.isEmpty() && !options.outputDir.isEmpty())
            options.error = L10n::tr("give --output FILE for one statement or --output-dir DIR for several");
        else if (options.outputDir.isEmpty() && options.users.size() != 1)
            options.error = L10n::tr("statement needs --user N, or --output-dir DIR for several workers");
    }
    // A workbook is no text: on a terminal it is noise, and a pipe may cut it short.
    if (options.error.isEmpty() && options.format == TReportFormat::Xlsx && options.output.isEmpty())
        options.error = L10n::tr("--format xlsx writes a workbook for spreadsheets: give --output FILE.xlsx");
    return options;
}

QString RegisterUsageText() {
    return L10n::tr(
               "Usage: talvik-register [--register ADDRESS]\n"
               "       talvik-register [--register ADDRESS] init\n"
               "       talvik-register [--register ADDRESS] scan [--forget-missing] [--quiet]\n"
               "                       [DIR...]\n"
               "       talvik-register [--register ADDRESS] report [--user N] [--year Y]\n"
               "                       [--format tsv|csv|xlsx] [--output FILE]\n"
               "       talvik-register [--register ADDRESS] list --user N [--year Y]\n"
               "                       [--format tsv|csv|xlsx] [--output FILE]\n"
               "       talvik-register [--register ADDRESS] statement --user N --year Y\n"
               "                       [--output FILE.pdf]\n"
               "       talvik-register [--register ADDRESS] statement [--user N...] --year Y\n"
               "                       --output-dir DIR\n"
               "       talvik-register [--register ADDRESS] set investigation-level MSV\n"
               "       talvik-register [--register ADDRESS] grant scanner|officer|auditor|web\n"
               "                       ROLE\n"
               "       talvik-register [--register ADDRESS] grant worker ROLE --user N\n"
               "       talvik-register [--register ADDRESS] serve [--listen ADDR:PORT]\n"
               "                       [--tls-cert FILE --tls-key FILE] [--units si|us]\n"
               "       talvik-register --help | --version\n"
               "\n"
               "The dose register: every worker's committed dose per calendar year, from the\n"
               "data files under DATA/ in the current folder. The files stay as they are; the\n"
               "register is an index of them that can be deleted and rebuilt by a scan at any\n"
               "time. Without a command the window opens and scans for new and changed files.\n"
               "\n"
               "  init              make the register, or bring an older one up to date; a\n"
               "                    scan and set do the same, report, list and statement\n"
               "                    never write to it\n"
               "  scan [DIR...]     read the new and changed data files under DATA/, the\n"
               "                    folders added on this PC in the window's settings and\n"
               "                    the folders given, and forget the files that are gone\n"
               "                    from them; damaged files are listed on standard error\n"
               "                    with the reason and skipped; a file or folder that\n"
               "                    cannot be read keeps what it registered and is named,\n"
               "                    and so are measurements of one instrument and start\n"
               "                    that are no copies of each other\n"
               "  --forget-missing  scan: forget the files that are gone even when they are\n"
               "                    more than a tenth of what this PC registered (else they\n"
               "                    are kept)\n"
               "  --quiet           scan: no progress bar on a terminal\n"
               "  report            one line per worker and year: user_id, year,\n"
               "                    measurements, alpha_uSv, beta_uSv, total_uSv, alpha_bdl,\n"
               "                    beta_bdl, five_year_uSv, status (ok, investigate,\n"
               "                    over-annual, over-five-year)\n"
               "  list --user N     the measurements that make up a worker's doses\n"
               "  statement         a worker's yearly dose statement as a PDF/A-1b document:\n"
               "                    each measurement, the year's and the five years' sums\n"
               "                    against the limits, the status and places to sign;\n"
               "                    by default talvik-dose-statement-N-Y.pdf in the current\n"
               "                    folder; with --output-dir one for each --user given, or\n"
               "                    for every worker with measurements in the year\n"
               "  set investigation-level MSV\n"
               "                    the site's investigation level in mSv per year (default\n"
               "                    6), kept in the register so that every PC reports\n"
               "                    against it\n"
               "  grant KIND ROLE   on PostgreSQL, what a login role may do, enforced by the\n"
               "                    server: scanner (a PC that scans), officer (reads all,\n"
               "                    sets the investigation level), auditor (reads all),\n"
               "                    worker (reads only the rows of the user ID of --user N),\n"
               "                    web (no rights of its own; may take the role of each\n"
               "                    officer, auditor and worker); run by the register's owner\n"
               "  serve             the register's read-only web view and its JSON API under\n"
               "                    /api/v1/; SQLite: on the loopback address to the user\n"
               "                    who started it, who opens the address it prints;\n"
               "                    PostgreSQL: each person logs in with their role\n"
               "  --listen ADDR:PORT\n"
               "                    serve: where (default 127.0.0.1:8470, [::1]:PORT for\n"
               "                    IPv6); an address off the loopback needs TLS\n"
               "  --tls-cert FILE   serve: the certificate chain (PEM)\n"
               "  --tls-key FILE    serve: its private key (PEM)\n"
               "  --units si|us     serve: the units of the pages whose address names none\n"
               "                    (default si); each page links to the other units\n"
               "\n"
               "  --format tsv      report and list as text for the terminal, tab-separated\n"
               "                    (the default)\n"
               "  --format csv      for scripts: comma-separated (RFC 4180), UTF-8, '.'\n"
               "                    decimals\n"
               "  --format xlsx     for spreadsheets: a workbook with the CSV's columns, doses\n"
               "                    as numbers and times as dates, which a spreadsheet in any\n"
               "                    language reads alike (a German import of the CSV reads\n"
               "                    5.714 as 5714); needs --output\n"
               "  --output FILE     write the report, list or statement to FILE instead of\n"
               "                    standard output (or the statement's own name); an older\n"
               "                    FILE stays as it was when it cannot be written\n"
               "  --output-dir DIR  statement: write each worker's statement into DIR\n"
               "  --register ADDRESS\n"
               "                    the register: an SQLite file (default\n"
               "                    DATA/register.sqlite), or postgresql://USER@HOST/DATABASE\n"
               "                    for one shared by several PCs; the environment variable\n"
               "                    TALVIK_REGISTER gives a default, and the window remembers\n"
               "                    the one chosen in its settings\n"
               "  -h, --help        this text\n"
               "  --version         the program's version\n"
               "\n"
               "Options take their value after a space or an equals sign (--user=17).\n"
               "Exit status: 0 on success, 64 wrong usage, 74 the register or a file cannot\n"
               "be read or written, 75 a scan that could not look at everything (a folder or\n"
               "file that cannot be read, a folder that is not there, files not forgotten\n"
               "without --forget-missing): what the register had from them is kept.\n"
               "\n") +
           BugReportText() + QLatin1Char('\n');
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
    for (const QString& folder : missing)
        err << L10n::tr("not scanned %1: the folder is not there").arg(Plain(folder)) << '\n';
    TScanOptions scan;
    scan.ForgetMissing = options.forgetMissing;
    // On a terminal a bar in place: the files done of those found and the rate; a pipe
    // or a file gets nothing, its lines are for what the scan could not register.
    TTerminalBar bar(err);
    const int64_t startMs = ActiveClock().NowMs();
    if (!options.quiet && bar.OnTerminal())
        scan.Progress = [&bar, startMs](int done, int total) {
            const int64_t elapsedMs = ActiveClock().NowMs() - startMs;
            QString detail =
                total > 0 ? L10n::tr("%1 of %2 files").arg(done).arg(total) : L10n::tr("looking for data files");
            if (done > 0 && elapsedMs > 0)
                detail += L10n::tr(", %1 files/s").arg(std::llround(done * 1000.0 / elapsedMs));
            bar.Draw(L10n::tr("Scanning"), done, total, detail);
        };
    if (scan.Progress) scan.Progress(0, 0);
    TScanSummary summary;
    const bool scanned = ScanFolders(reg, folders, scan, summary, error);
    bar.Clear();
    if (!scanned) return Unavailable(error, err);
    // Every skipped file found, not only those read now: a damaged file that has not
    // changed is not read again, but it is still there and still not counted.
    std::vector<TSameStart> sameStarts;
    if (!reg.SameStarts(sameStarts, error)) return Unavailable(error, err);
    for (const TSkippedFile& file : summary.Skipped)
        err << L10n::tr("skipped %1: %2").arg(Plain(file.Path), OneLine(file.Reason)) << '\n';
    for (const TScanProblem& file : summary.KeptFiles)
        err << L10n::tr("kept %1: %2; what it registered stays").arg(Plain(file.Path), OneLine(file.Reason)) << '\n';
    for (const TScanProblem& folder : summary.UnreadFolders)
        err << L10n::tr("not read %1: %2; the %3 files registered below it are kept")
                   .arg(Plain(folder.Path), OneLine(folder.Reason))
                   .arg(folder.Kept)
            << '\n';
    if (!summary.NotForgotten.isEmpty()) {
        err << L10n::tr(
                   "not forgotten: %1 registered files are no longer there, more than a tenth of the %2 this PC "
                   "registered; they stay until a scan with --forget-missing")
                   .arg(summary.NotForgotten.size())
                   .arg(summary.RegisteredHere)
            << '\n';
        constexpr qsizetype Named = 20;
        for (qsizetype k = 0; k < std::min(Named, summary.NotForgotten.size()); ++k)
            err << L10n::tr("not there %1").arg(Plain(summary.NotForgotten[k])) << '\n';
        if (summary.NotForgotten.size() > Named)
            err << L10n::tr("... and %1 more").arg(summary.NotForgotten.size() - Named) << '\n';
    }
    for (const TSameStart& start : sameStarts) {
        QStringList users;
        for (const int user : start.Users) users << QString::number(user);
        err << L10n::tr("warning: serial number %1, start %2: %3 (%4 measurements, users %5)")
                   .arg(start.SerialNumber)
                   .arg(start.Start, SameStartText())
                   .arg(start.Users.size())
                   .arg(users.join(QStringLiteral(", ")))
            << '\n';
    }
    out << ScanCountsText(summary) << '\n';
    return summary.Complete() && missing.isEmpty() ? 0 : RegisterExitIncomplete;
}

int Grant(TDoseRegister& reg, const TRegisterCommandLine& options, QTextStream& out, QTextStream& err) {
    QString error;
    if (!GrantRole(reg, *RoleKindNamed(options.grantKind), options.grantRole, options.user, error))
        return Unavailable(error, err);
    const QString where = OneLine(reg.Address().Text());
    out << (options.user ? L10n::tr("granted %1 to %2 (user ID %3) on %4")
                               .arg(options.grantKind, options.grantRole, QString::number(*options.user), where)
                         : L10n::tr("granted %1 to %2 on %3").arg(options.grantKind, options.grantRole, where))
        << '\n';
    return 0;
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

// The statements asked for, each a file of its own; one that cannot be written is
// named with the system's reason and the others are still written.
int Statements(TDoseRegister& reg, const TRegisterCommandLine& options, QTextStream& out, QTextStream& err,
               TStatementDrawing draw) {
    const int year = *options.year;
    std::vector<int> users = options.users;
    QString error;
    if (users.empty()) {
        // Every worker with measurements in the year.
        std::vector<TWorkerYear> rows;
        if (!reg.YearSums(std::nullopt, year, year, rows, error)) return Unavailable(error, err);
        for (const TWorkerYear& row : rows) users.push_back(row.UserId);
        if (users.empty()) err << "talvik-register: " << L10n::tr("no worker has measurements in %1").arg(year) << '\n';
    }
    if (!options.outputDir.isEmpty() && !QDir().mkpath(options.outputDir))
        return Unavailable(L10n::tr("%1: the folder cannot be made").arg(Plain(options.outputDir)), err);
    const QDateTime issued = QDateTime::currentDateTime();
    int status = 0;
    for (const int user : users) {
        TDoseStatement statement;
        if (!ReadDoseStatement(reg, user, year, issued, statement, error)) return Unavailable(error, err);
        if (statement.Measurements.empty())
            err << "talvik-register: "
                << L10n::tr("user %1 has no measurement registered in %2; the statement says so").arg(user).arg(year)
                << '\n';
        const QString path = !options.output.isEmpty()
                                 ? options.output
                                 : QDir(options.outputDir.isEmpty() ? QStringLiteral(".") : options.outputDir)
                                       .filePath(DoseStatementFileName(user, year));
        try {
            WriteWholeFile(path, draw(statement));
            out << Plain(path) << '\n';
        } catch (const TalvikError& failure) {
            err << "talvik-register: " << Plain(path) << ": " << OneLine(failure.text()) << '\n';
            status = RegisterExitUnavailable;
        }
    }
    return status;
}

}  // namespace

int RunRegisterCommand(const TRegisterCommandLine& options, QTextStream& out, QTextStream& err,
                       TStatementDrawing drawStatement) {
    if (options.help) {
        out << RegisterUsageText();
        return 0;
    }
    if (options.version) {
        out << VersionText(QStringLiteral("talvik-register")) << '\n';
        return 0;
    }
    if (!options.error.isEmpty() || options.command.isEmpty()) {
        err << UsageErrorText(QStringLiteral("talvik-register"),
                              options.error.isEmpty() ? L10n::tr("no command given") : options.error);
        return RegisterExitUsage;
    }
    if (options.command == QLatin1String("statement") && !drawStatement) {
        err << "talvik-register: " << L10n::tr("statements are drawn by the program talvik-register") << '\n';
        return RegisterExitUsage;
    }
    for (const QString& folder : options.folders)
        if (!QFileInfo(folder).isDir()) {
            err << "talvik-register: " << L10n::tr("'%1' is not a folder").arg(folder) << '\n';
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
    const bool settings = options.command == QLatin1String("set") || options.command == QLatin1String("grant");
    const bool writes = options.command == QLatin1String("scan") || options.command == QLatin1String("init");
    if (options.command == QLatin1String("grant") && address.Kind != TRegisterAddress::TKind::PostgreSQL) {
        err << "talvik-register: "
            << L10n::tr(
                   "grant: roles are kept by a PostgreSQL server; an SQLite register is guarded by its file's "
                   "permissions")
            << '\n';
        return RegisterExitUsage;
    }
    TDoseRegister reg;
    if (!reg.Open(address,
                  settings ? TDoseRegister::TOpenMode::Settings
                           : (writes ? TDoseRegister::TOpenMode::Write : TDoseRegister::TOpenMode::Read),
                  error))
        return Unavailable(error, err);

    if (options.command == QLatin1String("init")) {
        out << L10n::tr("The register %1 is ready (schema version %2).")
                   .arg(OneLine(address.Text()))
                   .arg(RegisterSchemaVersion)
            << '\n';
        return 0;
    }
    if (options.command == QLatin1String("scan")) return Scan(reg, options, out, err);
    if (options.command == QLatin1String("report")) return Report(reg, options, out, err);
    if (options.command == QLatin1String("list")) return List(reg, options, out, err);
    if (options.command == QLatin1String("statement")) return Statements(reg, options, out, err, drawStatement);
    if (options.command == QLatin1String("grant")) return Grant(reg, options, out, err);
    if (!reg.SetInvestigationLevel(options.investigationLevelMSv, error)) return Unavailable(error, err);
    return 0;
}
