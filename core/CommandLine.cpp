/*
 * Turns the program's arguments into a TCommandLine and runs the batch command it names. A table
 * of commands gives each command's long option, whether that option takes the port as its value,
 * what positional arguments it takes, which other options it accepts and the function that runs
 * it. Options() lists the options that are not commands. ParseCommandLine registers all of them
 * with a QCommandLineParser and picks at most one command, falling back to the window. It refuses
 * options that do not belong to that command, then checks option values with TakeValues and sorts
 * positional arguments with TakeArguments. RunBatchCommand reads that result, looks the command up
 * again by name and runs it, turning its exceptions into exit statuses.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include "BatchCommands.h"
#include "PlotFiles.h"
#include "ops/DataFiles.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/RegionalSettings.h"
#include "platform/Windows1252.h"

namespace {

// What the commands are given besides their options.
enum class TArguments {
    None,           // nothing
    Devices,        // device paths, none or more
    Files,          // one data file or more
    Export,         // FILE OUTFILE, or FILE... with --output-dir
    FileAndOutput,  // FILE OUTFILE
    // TakeArguments asks IsDataFile about each argument; the devices keep their order, and a
    // second data file is wrong usage.
    Window,         // device paths and at most one data file
};

using namespace batch;

// One row of the command table. ParseCommandLine registers name as an option that takes a value
// only when portValue is not empty, so in "--read PORT" the port is that option's value and not a
// positional argument.
struct TCommand {
    QString name;       // its long option
    QString portValue;  // the option's value name when it takes the port, else empty
    TArguments arguments;
    QStringList options;  // its own options; those of Shared go with every command
    // Called by RunBatchCommand, which looks only in Commands(); Window's nullptr is therefore
    // never called.
    int (*run)(const TCommandLine&, TBatch&);
};

// ParseCommandLine lets these through with any command and with the window, on top of the
// command's own options list.
const QStringList Shared = {QStringLiteral("locale"), QStringLiteral("simulator"), QStringLiteral("trace"),
                            QStringLiteral("verbose")};

// A function-local static, built once on first use. The table's order is the order in which
// ParseCommandLine tests the commands, LongOptions lists them and "give one of" names them.
const std::vector<TCommand>& Commands() {
    static const std::vector<TCommand> commands = {
        {QStringLiteral("list-ports"), QString(), TArguments::Devices, {}, ListPorts},
        {QStringLiteral("identify"), QStringLiteral("PORT"), TArguments::None, {}, Identify},
        {QStringLiteral("read"),
         QStringLiteral("PORT"),
         TArguments::None,
         {QStringLiteral("stop"), QStringLiteral("comment"), QStringLiteral("data-root")},
         Read},
        {QStringLiteral("collect"),
         QStringLiteral("PORT"),
         TArguments::None,
         {QStringLiteral("stop"), QStringLiteral("comment"), QStringLiteral("data-root"), QStringLiteral("quiet")},
         Collect},
        {QStringLiteral("summary"), QString(), TArguments::Files, {QStringLiteral("units")}, Summaries},
        {QStringLiteral("export-ascii"),
         QString(),
         TArguments::Export,
         {QStringLiteral("units"), QStringLiteral("output-dir")},
         ExportsAscii},
        {QStringLiteral("export-csv"),
         QString(),
         TArguments::Export,
         {QStringLiteral("units"), QStringLiteral("output-dir")},
         ExportsCsv},
        {QStringLiteral("export-xlsx"),
         QString(),
         TArguments::Export,
         {QStringLiteral("units"), QStringLiteral("output-dir")},
         ExportsXlsx},
        {QStringLiteral("plot"),
         QString(),
         TArguments::FileAndOutput,
         {QStringLiteral("units"), QStringLiteral("view"), QStringLiteral("size")},
         Plot},
    };
    return commands;
}

// Without a command: the window.
const TCommand Window = {QString(), QString(), TArguments::Window, {QStringLiteral("data-root")}, nullptr};

// The options that are not commands: (name, value name or empty).
const std::vector<std::pair<QString, QString>>& Options() {
    // An empty value name makes a flag. "version" has no command row; ParseCommandLine returns
    // before it would need one, as it does for help, which is registered on its own with -h.
    static const std::vector<std::pair<QString, QString>> options = {
        {QStringLiteral("stop"), QString()},
        {QStringLiteral("comment"), QStringLiteral("TEXT")},
        {QStringLiteral("data-root"), QStringLiteral("DIR")},
        {QStringLiteral("quiet"), QString()},
        {QStringLiteral("units"), QStringLiteral("si|us")},
        {QStringLiteral("output-dir"), QStringLiteral("DIR")},
        {QStringLiteral("view"), QStringLiteral("VIEW")},
        {QStringLiteral("size"), QStringLiteral("WxH")},
        {QStringLiteral("locale"), QStringLiteral("NAME")},
        {QStringLiteral("simulator"), QString()},
        {QStringLiteral("trace"), QStringLiteral("FILE")},
        {QStringLiteral("verbose"), QString()},
        {QStringLiteral("version"), QString()},
    };
    return options;
}

QString Dashed(const QString& name) { return QStringLiteral("--") + name; }

// "--stop goes with --read", "--data-root goes with --read or the window".
QString WhereItGoes(const QString& option) {
    // Lists every command whose options accept this one. For example, "stop" gives "--read,
    // --collect", and because Window's options also hold "data-root", that one gets the "or the
    // window" form.
    QStringList commands;
    for (const TCommand& command : Commands())
        if (command.options.contains(option)) commands << Dashed(command.name);
    const QString list = commands.join(QStringLiteral(", "));
    return Window.options.contains(option) ? L10n::tr("%1 goes with %2 or the window").arg(Dashed(option), list)
                                           : L10n::tr("%1 goes with %2").arg(Dashed(option), list);
}

// An argument of the window is a data file to open when its name ends in .tvk (in any
// case, whatever stands there: the load says why a folder or a FIFO of that name cannot
// be loaded) or it names a regular file; anything else (a device, a symlink to one, a
// device that is not there yet) stays a port for its list.
bool IsDataFile(const QString& argument) {
    // The suffix is tested before the file system, so a .tvk name that does not exist is still
    // taken as the data file, and loading it reports why.
    if (argument.endsWith(QLatin1String(".tvk"), Qt::CaseInsensitive)) return true;
    return QFileInfo(argument).isFile();
}

// QFileInfo::isDir also holds for a symbolic link that leads to a folder.
bool ExistingFolder(const QString& path) { return QFileInfo(path).isDir(); }

// Sorts the positional arguments to the command; false with error set on wrong usage.
bool TakeArguments(const TCommand& command, const QStringList& arguments, TCommandLine& options) {
    const QString name = Dashed(command.name);
    switch (command.arguments) {
    case TArguments::None:
        if (!arguments.isEmpty()) {
            options.error = L10n::tr("unexpected argument '%1'").arg(arguments.first());
            return false;
        }
        return true;
    // Zero device paths are allowed; the list is taken as given.
    case TArguments::Devices: options.devices = arguments; return true;
    case TArguments::Files:
        if (arguments.isEmpty()) {
            options.error = L10n::tr("%1 needs a data file").arg(name);
            return false;
        }
        options.files = arguments;
        return true;
    // With --output-dir, one file or more is accepted. Without it, exactly two arguments are read
    // as FILE OUTFILE. Three or more without the folder get the "several data files" message; zero
    // or one get the general form, as does zero with the folder.
    case TArguments::Export:
        if (!options.outputDir.isEmpty() && !arguments.isEmpty()) {
            options.files = arguments;
            return true;
        }
        if (options.outputDir.isEmpty() && arguments.size() == 2) {
            options.files = {arguments[0]};
            options.outFile = arguments[1];
            return true;
        }
        // The text depends only on the count: for example, "a b c" without --output-dir gets the
        // first message and a single "a" gets the second.
        options.error = arguments.size() > 2 ? L10n::tr("several data files go with --output-dir DIR")
                                             : L10n::tr("%1 needs FILE OUTFILE, or FILE... --output-dir DIR").arg(name);
        return false;
    case TArguments::FileAndOutput:
        if (arguments.size() != 2) {
            options.error = L10n::tr("%1 needs FILE OUTFILE").arg(name);
            return false;
        }
        options.files = {arguments[0]};
        options.outFile = arguments[1];
        return true;
    // Device paths and the data file may come in any order; only the data file is made absolute
    // here.
    case TArguments::Window:
        for (const QString& argument : arguments) {
            if (!IsDataFile(argument)) {
                options.devices << argument;
                continue;
            }
            if (!options.dataFile.isEmpty()) {
                options.error = L10n::tr("the window opens one data file");
                return false;
            }
            // Taken from the folder the program was started in, whatever happens later.
            options.dataFile = QFileInfo(argument).absoluteFilePath();
        }
        return true;
    }
    return true;
}

// Reads every value whether or not the chosen command uses it, since ParseCommandLine has already
// refused options that do not belong. It stops at the first bad value, with options.error set.
bool TakeValues(const QCommandLineParser& parser, TCommandLine& options) {
    options.simulator = parser.isSet(QStringLiteral("simulator"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    options.locale = parser.value(QStringLiteral("locale"));
    options.traceFile = parser.value(QStringLiteral("trace"));
    options.stop = parser.isSet(QStringLiteral("stop"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    // A comment is stored as given or not at all: the data file holds Windows-1252 and
    // at most 255 characters, and "?" or a cut text is not what was given. An accent
    // given as a letter and a combining mark is the code page's letter.
    options.comment = parser.value(QStringLiteral("comment")).normalized(QString::NormalizationForm_C);
    // The check runs on the normalized text, so a letter written with a combining mark is judged
    // as the composed letter.
    if (const QStringList outside = CharactersOutsideWindows1252(options.comment); !outside.isEmpty()) {
        options.error = L10n::tr("--comment: a data file cannot hold these characters: %1")
                            .arg(OneLine(outside.join(QStringLiteral("  "))));
        return false;
    }
    // The length is counted after normalization. For example, "e" followed by a combining acute is
    // two QChars as given and one here.
    if (options.comment.size() > MaxCommentLength) {
        options.error = L10n::tr("--comment: %1 characters, where a data file holds at most %2")
                            .arg(options.comment.size())
                            .arg(MaxCommentLength);
        return false;
    }
    options.outputDir = parser.value(QStringLiteral("output-dir"));
    // Checked only when given; otherwise view keeps its "spectrum" default from TCommandLine.
    if (parser.isSet(QStringLiteral("view"))) {
        options.view = parser.value(QStringLiteral("view"));
        if (!PlotViewNames().contains(options.view)) {
            options.error = L10n::tr("--view takes one of: %1").arg(PlotViewNames().join(QStringLiteral(", ")));
            return false;
        }
    }
    // The comparison is case-sensitive, so "SI" is refused. When the option is absent, usUnits
    // stays false, which means SI.
    if (parser.isSet(QStringLiteral("units"))) {
        const QString units = parser.value(QStringLiteral("units"));
        if (units != QLatin1String("si") && units != QLatin1String("us")) {
            options.error = L10n::tr("--units takes si or us");
            return false;
        }
        options.usUnits = units == QLatin1String("us");
    }
    // ParsePlotSize writes into options.size only as far as its own code does; on any refusal this
    // function fails with the range message.
    if (parser.isSet(QStringLiteral("size")) && !ParsePlotSize(parser.value(QStringLiteral("size")), options.size)) {
        options.error = L10n::tr("--size takes WIDTHxHEIGHT, each 1 to 8192 pixels");
        return false;
    }
    // Both folders must already exist. For example, "--output-dir out" where out is a plain file
    // fails with "--output-dir: no folder 'out'".
    for (const char* folder : {"data-root", "output-dir"}) {
        const QString name = QString::fromLatin1(folder);
        if (parser.isSet(name) && !ExistingFolder(parser.value(name))) {
            options.error = L10n::tr("--%1: no folder '%2'").arg(name, parser.value(name));
            return false;
        }
    }
    // Resolved against the current folder at this moment. output-dir, by contrast, is kept as
    // given.
    if (parser.isSet(QStringLiteral("data-root")))
        options.dataRoot = QFileInfo(parser.value(QStringLiteral("data-root"))).absoluteFilePath();
    return true;
}

}  // namespace

// "--help" first, then the commands in table order, then the other options. The short "-h" is not
// listed.
QStringList LongOptions() {
    QStringList names{QStringLiteral("--help")};
    for (const TCommand& command : Commands()) names << Dashed(command.name);
    for (const auto& option : Options()) names << Dashed(option.first);
    return names;
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    TCommandLine options;
    QCommandLineParser parser;
    // The only option with a short name; it is also the only one tested before the check that
    // options belong to the command.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const TCommand& command : Commands())
        parser.addOption(QCommandLineOption(command.name, QString(), command.portValue));
    // The value name decides whether the parser expects a value after the option; the descriptions
    // stay empty because UsageText writes the help itself.
    for (const auto& [name, valueName] : Options()) parser.addOption(QCommandLineOption(name, QString(), valueName));

    // Sets batch so the caller goes to RunBatchCommand, which prints the error and returns
    // ExitUsage. It returns a copy of options as they stand.
    const auto wrong = [&options](const QString& error) {
        options.error = error;
        options.batch = true;
        return options;
    };
    // parse(), not process(): the program ends with its own statuses and texts.
    if (!parser.parse(QStringList{QStringLiteral("talvik")} + arguments)) return wrong(parser.errorText());
    // Help and version win over any command or other option, but only once parsing has succeeded.
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    if (options.help || options.version) {
        options.batch = true;
        return options;
    }

    // Starts from the window. Finding a second command that is set ends with "give one of" and
    // every command's name, whichever two were given.
    const TCommand* command = &Window;
    for (const TCommand& candidate : Commands()) {
        if (!parser.isSet(candidate.name)) continue;
        if (command != &Window) {
            QStringList names;
            for (const TCommand& each : Commands()) names << Dashed(each.name);
            return wrong(L10n::tr("give one of %1").arg(names.join(QStringLiteral(", "))));
        }
        command = &candidate;
    }
    // Window's name is empty, so without a command only Shared and data-root pass. For example,
    // "--units si" alone is refused with the list of commands that take --units.
    for (const QString& name : parser.optionNames())
        if (name != command->name && !Shared.contains(name) && !command->options.contains(name))
            return wrong(WhereItGoes(name));
    options.command = command->name;
    // Only commands whose option takes a value have a port; the value is the one given right after
    // the option.
    if (!command->portValue.isEmpty()) options.port = parser.value(command->name);
    // TakeValues runs first, because TakeArguments needs the output folder to choose between the
    // export forms.
    if (!TakeValues(parser, options) || !TakeArguments(*command, parser.positionalArguments(), options))
        return wrong(options.error);
    // A false value here, with no error, means the caller opens the window with devices and
    // dataFile.
    options.batch = !options.command.isEmpty();
    return options;
}

// Wraps the quoted view names, except the first name of PlotViewNames, into lines under the option
// column, 26 spaces in. A line is flushed when adding the next name would take it past 53
// characters. For example, a line of 40 characters followed by a 15-character entry gives 55, so
// the line is flushed first. trimmed() drops the trailing space of a flushed line and keeps its
// comma; chop(2) removes the last ", ".
QString UsageText() {
    // The time distribution's views, wrapped under the option's text.
    QString views;
    QString line;
    for (const QString& view : PlotViewNames().mid(1)) {
        const QString quoted = QLatin1Char('"') + view + QStringLiteral("\", ");
        if (!line.isEmpty() && line.size() + quoted.size() > 53) {
            views += QString(26, QLatin1Char(' ')) + line.trimmed() + QLatin1Char('\n');
            line.clear();
        }
        line += quoted;
    }
    line.chop(2);
    views += QString(26, QLatin1Char(' ')) + line + QLatin1Char('\n');
    // The whole text is one translatable string; %1 takes the view lines built above, and the
    // bug-report text follows after an empty line.
    return L10n::tr(
               "Usage: talvik [DEVICE...] [FILE.tvk] [--data-root DIR] [--simulator]\n"
               "              [--trace FILE] [--verbose]\n"
               "       talvik --list-ports [DEVICE...]\n"
               "       talvik --identify PORT\n"
               "       talvik --read PORT [--stop] [--comment TEXT] [--data-root DIR]\n"
               "       talvik --collect PORT [--stop] [--comment TEXT] [--data-root DIR]\n"
               "              [--quiet]\n"
               "       talvik --summary FILE... [--units si|us]\n"
               "       talvik --export-ascii FILE OUTFILE | FILE... --output-dir DIR\n"
               "              [--units si|us]\n"
               "       talvik --export-csv FILE OUTFILE | FILE... --output-dir DIR\n"
               "              [--units si|us]\n"
               "       talvik --export-xlsx FILE OUTFILE | FILE... --output-dir DIR\n"
               "       talvik --plot FILE OUTFILE [--view VIEW] [--size WxH] [--units si|us]\n"
               "       each command also takes [--locale NAME] [--simulator] [--trace FILE]\n"
               "              [--verbose]\n"
               "       talvik --version | --help\n"
               "\n"
               "Without a command the program opens its main window. DEVICE paths (a\n"
               "simulator's pseudo-terminal, a symlink to a serial device) are offered in its\n"
               "port list; a data file FILE.tvk is opened as the Load button opens it.\n"
               "\n"
               "Commands, run without opening a window:\n"
               "  --list-ports [DEVICE...]\n"
               "                          the ports the port list would offer (given these\n"
               "                          DEVICE paths too), one a line; a device that exists\n"
               "                          but cannot be opened is named on standard error with\n"
               "                          the reason\n"
               "  --identify PORT         open PORT, identify what answers, print the\n"
               "                          connection chain\n"
               "  --read PORT             download while sampling goes on (READ) and, when the\n"
               "                          download holds intervals, save it as the save button\n"
               "                          does (DATA/USER_ID_<id>/ under the data root); prints\n"
               "                          the path\n"
               "  --read PORT --stop      stop sampling first (STOP), then download and save\n"
               "  --collect PORT          read every instrument PORT reaches: the one on a\n"
               "                          cable, or each instrument of the wireless adapter's\n"
               "                          network in turn, downloading while sampling goes on\n"
               "                          (READ) and saving each as --read does; prints one\n"
               "                          line per instrument (address, serial number, user ID,\n"
               "                          intervals, then the saved file or why it was not\n"
               "                          saved, tab-separated; nothing else on standard\n"
               "                          output) and a summary on standard error. A failed\n"
               "                          instrument is tried once more and the others are read\n"
               "                          all the same; the status is that of the first failure\n"
               "  --collect PORT --stop   stop each instrument's sampling first (STOP)\n"
               "  --comment TEXT          the comment stored in the saved files: at most 255\n"
               "                          characters, all of Windows-1252; any other text is\n"
               "                          refused (status 64)\n"
               "  --data-root DIR         the folder that holds DATA/ for the saves of --read,\n"
               "                          --collect and the window (default: the current\n"
               "                          folder)\n"
               "  --quiet                 --collect tells neither progress nor its summary\n"
               "  --summary FILE...       load each data file and print what the INFO and\n"
               "                          RESULTS panels show, one \"label: text\" line each\n"
               "                          after its \"File:\" line, an empty line between files;\n"
               "                          in the texts a line break, a tab or another control\n"
               "                          character is written as \\n, \\t or \\xHH, and a\n"
               "                          backslash as \\\\\n"
               "  --export-ascii FILE OUTFILE\n"
               "                          load a data file and write its tab-separated export\n"
               "                          to OUTFILE (without regional settings, as under\n"
               "                          --locale C: ISO dates and times, 2011-03-15 15:05:00,\n"
               "                          and '.' decimals)\n"
               "  --export-ascii FILE... --output-dir DIR\n"
               "                          the same for each file, into DIR, named after it with\n"
               "                          .txt\n"
               "  --export-csv FILE OUTFILE | FILE... --output-dir DIR\n"
               "                          the same as CSV for scripts (.csv): UTF-8, one header\n"
               "                          row, '.' as the decimal separator, one row per\n"
               "                          interval\n"
               "  --export-xlsx FILE OUTFILE | FILE... --output-dir DIR\n"
               "                          the same table as a workbook for spreadsheets\n"
               "                          (.xlsx): the CSV's columns, numbers as numbers and\n"
               "                          times as dates. For a spreadsheet take the .xlsx: it\n"
               "                          reads the same values in any language, where a CSV's\n"
               "                          5.714 may become 5714; for a script take the CSV\n"
               "  --plot FILE OUTFILE     draw a plot of the measurement as the windows draw it\n"
               "                          into OUTFILE, a PNG, SVG or PDF file by its extension\n"
               "  --view VIEW             what --plot draws: spectrum (the default), or a view\n"
               "                          of the time distribution window:\n"
               "%1"
               "  --size WxH              the plot's size in pixels (default: the window's,\n"
               "                          630x275 for the spectrum, 821x520 for the time\n"
               "                          distribution)\n"
               "  --units si|us           unit system of --summary, the exports and --plot\n"
               "                          (default si)\n"
               "  --locale NAME           regional forms for every text, e.g. de_DE, en_US, C\n"
               "                          (default: the system's)\n"
               "  --simulator             add the built-in simulated instruments to the ports\n"
               "  --trace FILE            write every byte sent and received to FILE (hex,\n"
               "                          timed), with the reason of every failed exchange\n"
               "  --verbose               tell on standard error why each exchange with the\n"
               "                          instrument or the adapter failed (which check,\n"
               "                          expected and got, which frame); also\n"
               "                          QT_LOGGING_RULES=\"talvik.*.debug=true\"\n"
               "  --version               the program's version\n"
               "  -h, --help              this text\n"
               "\n"
               "PORT is a name from --list-ports or a device path. Behind the wireless adapter\n"
               "--identify and --read choose the first instrument of its network.\n"
               "\n"
               "--read and --collect tell their progress on standard error: on a terminal a\n"
               "line drawn in place (instrument k of n, what is read, frame k of N with a bar\n"
               "and the time left); elsewhere --collect writes plain lines. Ctrl+C, SIGTERM and\n"
               "SIGHUP end the download as the window's Cancel does: the exchange under way\n"
               "ends cleanly, the adapter's network is closed, nothing half is saved, nothing\n"
               "more is tried.\n"
               "\n"
               "Of several data files each is done in turn; one that fails is told on standard\n"
               "error as \"talvik: FILE: reason\" and the others go on. An output that is one of\n"
               "the data files themselves (under any name) is refused, and nothing is written\n"
               "over it.\n"
               "\n"
               "Exit status: 0 on success; the result code (1..17) of a failed operation, with\n"
               "its message on standard error (6: the data file was refused); 64 wrong usage;\n"
               "65 a time stamp or number that cannot be converted; 74 a file or folder that\n"
               "cannot be written; 129, 130, 143 --read or --collect ended by SIGHUP, SIGINT,\n"
               "SIGTERM. Of several data files, the status of the first that failed.\n")
               .arg(views) +
           QLatin1Char('\n') + BugReportText() + QLatin1Char('\n');
}

// The order of the checks matters: a usage error is reported before help, and help before version.
// Only then is the command looked up by name in the table. An empty name, meaning the window,
// finds nothing and is reported as "no command".
int RunBatchCommand(const TCommandLine& options, QTextStream& out, QTextStream& err) {
    const QString program = QStringLiteral("talvik");
    if (!options.error.isEmpty()) {
        err << UsageErrorText(program, options.error);
        return ExitUsage;
    }
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (options.version) {
        out << VersionText(program) << '\n';
        return 0;
    }
    const TCommand* command = nullptr;
    for (const TCommand& candidate : Commands())
        if (candidate.name == options.command) command = &candidate;
    if (!command) {
        err << UsageErrorText(program, L10n::tr("no command"));
        return ExitUsage;
    }
    // Applied before the command runs, so every text and number it writes takes these regional
    // forms.
    if (!options.locale.isEmpty()) SetRegional(RegionalForms::FromLocale(QLocale(options.locale)));
    batch::BatchUserInterface ui(err);
    SetActiveDialogs(&ui);
    // Its destructor runs on every way out, including a thrown exception. Because it is declared
    // after ui, it is destroyed first, so the active dialogs are reset before ui goes away.
    struct Restore {
        ~Restore() { SetActiveDialogs(nullptr); }
    } restore;
    batch::TBatch batch{ui, out, err};
    // Only these two exception types become statuses here; any other kind leaves this function.
    try {
        return command->run(options, batch);
    } catch (const ConversionError& error) {
        err << error.text() << '\n';
        return ExitDataError;
    } catch (const TalvikError& error) {
        err << error.text() << '\n';
        return ExitIoError;
    }
}
