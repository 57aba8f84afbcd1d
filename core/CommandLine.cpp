#include "CommandLine.h"

#include <functional>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "BatchProgress.h"
#include "PlotFiles.h"
#include "evaluation/TalvikCalculations.h"
#include "evaluation/TalvikCsvExport.h"
#include "gui/Dialogs.h"
#include "link/CorvexAccess.h"
#include "link/LinkLog.h"
#include "link/NimbrelErrors.h"
#include "ops/Collection.h"
#include "ops/DataFiles.h"
#include "ops/Operations.h"
#include "ops/Presentation.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"
#include "platform/SerialPort.h"
#include "platform/Windows1252.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};
}  // namespace

namespace {

// What the commands are given besides their options.
enum class TArguments {
    None,           // nothing
    Devices,        // device paths, none or more
    Files,          // one data file or more
    Export,         // FILE OUTFILE, or FILE... with --output-dir
    FileAndOutput,  // FILE OUTFILE
    Window,         // device paths and at most one data file
};

class BatchUserInterface;

struct TBatch {
    BatchUserInterface& ui;
    QTextStream& out;
    QTextStream& err;
};

struct TCommand {
    QString name;       // its long option
    QString portValue;  // the option's value name when it takes the port, else empty
    TArguments arguments;
    QStringList options;  // its own options; those of Shared go with every command
    int (*run)(const TCommandLine&, TBatch&);
};

int ListPorts(const TCommandLine& options, TBatch& batch);
int Identify(const TCommandLine& options, TBatch& batch);
int Read(const TCommandLine& options, TBatch& batch);
int Collect(const TCommandLine& options, TBatch& batch);
int Summaries(const TCommandLine& options, TBatch& batch);
int ExportsAscii(const TCommandLine& options, TBatch& batch);
int ExportsCsv(const TCommandLine& options, TBatch& batch);
int ExportsXlsx(const TCommandLine& options, TBatch& batch);
int Plot(const TCommandLine& options, TBatch& batch);

const QStringList Shared = {QStringLiteral("locale"), QStringLiteral("simulator"), QStringLiteral("trace"),
                            QStringLiteral("verbose")};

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
    QStringList commands;
    for (const TCommand& command : Commands())
        if (command.options.contains(option)) commands << Dashed(command.name);
    QString text = QStringLiteral("%1 goes with %2").arg(Dashed(option), commands.join(QStringLiteral(", ")));
    if (Window.options.contains(option)) text += QStringLiteral(" or the window");
    return text;
}

// An argument of the window is a data file to open when its name ends in .tvk (in any
// case, whatever stands there: the load says why a folder or a FIFO of that name cannot
// be loaded) or it names a regular file; anything else (a device, a symlink to one, a
// device that is not there yet) stays a port for its list.
bool IsDataFile(const QString& argument) {
    if (argument.endsWith(QLatin1String(".tvk"), Qt::CaseInsensitive)) return true;
    return QFileInfo(argument).isFile();
}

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
    case TArguments::Devices: options.devices = arguments; return true;
    case TArguments::Files:
        if (arguments.isEmpty()) {
            options.error = L10n::tr("%1 needs a data file").arg(name);
            return false;
        }
        options.files = arguments;
        return true;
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
    if (const QStringList outside = CharactersOutsideWindows1252(options.comment); !outside.isEmpty()) {
        options.error = L10n::tr("--comment: a data file cannot hold these characters: %1")
                            .arg(OneLine(outside.join(QStringLiteral("  "))));
        return false;
    }
    if (options.comment.size() > MaxCommentLength) {
        options.error = L10n::tr("--comment: %1 characters, where a data file holds at most %2")
                            .arg(options.comment.size())
                            .arg(MaxCommentLength);
        return false;
    }
    options.outputDir = parser.value(QStringLiteral("output-dir"));
    if (parser.isSet(QStringLiteral("view"))) {
        options.view = parser.value(QStringLiteral("view"));
        if (!PlotViewNames().contains(options.view)) {
            options.error = L10n::tr("--view takes one of: %1").arg(PlotViewNames().join(QStringLiteral(", ")));
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("units"))) {
        const QString units = parser.value(QStringLiteral("units"));
        if (units != QLatin1String("si") && units != QLatin1String("us")) {
            options.error = L10n::tr("--units takes si or us");
            return false;
        }
        options.usUnits = units == QLatin1String("us");
    }
    if (parser.isSet(QStringLiteral("size")) && !ParsePlotSize(parser.value(QStringLiteral("size")), options.size)) {
        options.error = L10n::tr("--size takes WIDTHxHEIGHT, each 1 to 8192 pixels");
        return false;
    }
    for (const char* folder : {"data-root", "output-dir"}) {
        const QString name = QString::fromLatin1(folder);
        if (parser.isSet(name) && !ExistingFolder(parser.value(name))) {
            options.error = L10n::tr("--%1: no folder '%2'").arg(name, parser.value(name));
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("data-root")))
        options.dataRoot = QFileInfo(parser.value(QStringLiteral("data-root"))).absoluteFilePath();
    return true;
}

}  // namespace

QStringList LongOptions() {
    QStringList names{QStringLiteral("--help")};
    for (const TCommand& command : Commands()) names << Dashed(command.name);
    for (const auto& option : Options()) names << Dashed(option.first);
    return names;
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    TCommandLine options;
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    for (const TCommand& command : Commands())
        parser.addOption(QCommandLineOption(command.name, QString(), command.portValue));
    for (const auto& [name, valueName] : Options()) parser.addOption(QCommandLineOption(name, QString(), valueName));

    const auto wrong = [&options](const QString& error) {
        options.error = error;
        options.batch = true;
        return options;
    };
    // parse(), not process(): the program ends with its own statuses and texts.
    if (!parser.parse(QStringList{QStringLiteral("talvik")} + arguments)) return wrong(parser.errorText());
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    if (options.help || options.version) {
        options.batch = true;
        return options;
    }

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
    for (const QString& name : parser.optionNames())
        if (name != command->name && !Shared.contains(name) && !command->options.contains(name))
            return wrong(WhereItGoes(name));
    options.command = command->name;
    if (!command->portValue.isEmpty()) options.port = parser.value(command->name);
    if (!TakeValues(parser, options) || !TakeArguments(*command, parser.positionalArguments(), options))
        return wrong(options.error);
    options.batch = !options.command.isEmpty();
    return options;
}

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

namespace {

QString FailureText(uint8_t code, const QString& message) {
    return message.isEmpty() ? L10n::tr("Operation failed (result code %1).").arg(code) : message;
}

int Fail(uint8_t code, QTextStream& err) {
    err << FailureText(code, ResultMessage(code)) << '\n';
    return code;
}

// One data file's part of a command. What it says goes to standard error as
// "talvik: FILE: text"; a failure that is not a result code ends only this file.
// Returns the file's status.
int ForFile(const QString& file, QTextStream& err, const std::function<int(QTextStream& said)>& work) {
    QString said;
    QTextStream capture(&said);
    int status = 0;
    try {
        status = work(capture);
    } catch (const ConversionError& error) {
        capture << error.text() << '\n';
        status = ExitDataError;
    } catch (const TalvikError& error) {
        capture << error.text() << '\n';
        status = ExitIoError;
    }
    capture.flush();
    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        err << "talvik: " << OneLine(file) << ": " << line << '\n';
    return status;
}

// The data file of the run that output would overwrite, or nullptr.
const QString* InputAt(const QString& output, const QStringList& inputs) {
    for (const QString& input : inputs)
        if (SameFile(output, input)) return &input;
    return nullptr;
}

// Refuses to write over a data file of the run; the status, 0 when output is free.
int RefuseInputAsOutput(const QString& file, const QString& output, const QStringList& inputs, QTextStream& said) {
    const QString* input = InputAt(output, inputs);
    if (!input) return 0;
    if (*input == file)
        said << QStringLiteral("the output %1 is the data file itself; nothing was written").arg(OneLine(output));
    else
        said << QStringLiteral("the output %1 is the data file %2; nothing was written")
                    .arg(OneLine(output), OneLine(*input));
    return ExitUsage;
}

// A listed port name, or a device path. Found by name alone: opening the machine's
// other ports to find it would raise their modem lines on whatever hangs there.
QString DeviceOf(const QString& port) {
    PortProvider& provider = ActivePortProvider();
    for (const QString& device : provider.Candidates())
        if (device == port || provider.DisplayName(device) == port) return device;
    return port;
}

QString NameOf(const QString& device) { return ActivePortProvider().DisplayName(device); }

struct Records {
    std::unique_ptr<TInstrumentData> data = std::make_unique<TInstrumentData>();
    std::unique_ptr<TMeasurementData> results = std::make_unique<TMeasurementData>();
};

// The batch command's answerer, installed as the dialogs of the whole run so that no
// code path can open a window: every message goes to standard error, the one
// confirmation a command asks (STOP, given with --stop) is answered Yes, the adapter's
// first instrument is chosen, and anything else that would ask is answered Cancel.
class BatchUserInterface final : public TUserInterface, public Dialogs {
public:
    explicit BatchUserInterface(QTextStream& err) : err_(err) {}

    void Tell(const QString& text) override {
        if (progress_) progress_->Clear();
        err_ << text << Qt::endl;
    }
    bool Confirm(const QString&, const QString&) override { return true; }
    int ChooseInstrument(const QStringList&) override { return 0; }
    // A command that downloads follows it here: its bar, its signals.
    TTransferWatch* Transfer() override { return progress_; }
    void Follow(TBatchProgress* progress) { progress_ = progress; }

    void ShowMessage(const QString& text) override { Tell(text); }
    bool ConfirmWarning(const QString& title, const QString& question) override { return Confirm(title, question); }
    bool InputQuery(const QString&, const QString&, QString&, int) override { return false; }
    bool OpenFileName(const QString&, QString&) override { return false; }
    bool SaveFileName(const QString&, const QString&, QString&) override { return false; }
    void ShowError(const QString& text) override { Tell(text); }

private:
    QTextStream& err_;
    TBatchProgress* progress_ = nullptr;
};

// A command's download followed by progress for as long as this lives.
class Following {
public:
    Following(BatchUserInterface& ui, TBatchProgress& progress) : ui_(ui) { ui_.Follow(&progress); }
    ~Following() { ui_.Follow(nullptr); }

private:
    BatchUserInterface& ui_;
};

// Connects as the port list does; on any failure the connection is released again
// (closing the adapter's network when it was already relaying) and the status is
// the result code.
int Connect(const TCommandLine& options, TUserInterface& ui, TComPort& connection, QTextStream& err) {
    const QString device = DeviceOf(options.port);
    const TOutcome outcome = ConnectInstrument(ui, device, NameOf(device), connection);
    if (outcome.Code != ResultOk) {
        ReleaseConnection(connection);
        return Fail(outcome.Code, err);
    }
    return 0;
}

// The list the window would offer; what the window leaves out without a word is said
// here, so that a user can tell a missing group membership from a busy port.
int ListPorts(const TCommandLine&, TBatch& batch) {
    std::vector<TRefusedPort> refused;
    for (const auto& port : OpenablePorts(ActivePortProvider(), &refused)) batch.out << port.first << '\n';
    for (const TRefusedPort& port : refused)
        batch.err << "talvik: " << OneLine(port.Device) << ": " << port.Reason << '\n';
    return 0;
}

int Identify(const TCommandLine& options, TBatch& batch) {
    TComPort connection;
    if (const int status = Connect(options, batch.ui, connection, batch.err)) return status;
    batch.out << connection.Chain << '\n';
    ReleaseConnection(connection);
    return 0;
}

int Read(const TCommandLine& options, TBatch& batch) {
    const TInterruptCatcher interrupts;
    TBatchProgress progress(batch.err, false, false);
    const Following following(batch.ui, progress);
    TComPort connection;
    if (const int status = Connect(options, batch.ui, connection, batch.err)) return interrupts.Status(status);
    auto download = std::make_unique<TDownloadRecord>();
    const TFetchOutcome outcome =
        FetchMeasurement(batch.ui, connection, options.stop ? TFetch::StopFirst : TFetch::Online, *download);
    ReleaseConnection(connection);
    progress.Clear();
    if (outcome.Code != ResultOk) return interrupts.Status(Fail(outcome.Code, batch.err));
    if (!outcome.NoDataText.isEmpty()) {
        batch.err << outcome.NoDataText << '\n';
        return interrupts.Status(0);
    }
    Records records;
    CopyDownloadToRecord(*download, *records.data);
    SetComment(*records.data, options.comment);
    const QString root = options.dataRoot.isEmpty() ? QDir::currentPath() : options.dataRoot;
    batch.out << SaveDataFile(root, *records.data) << '\n';
    return interrupts.Status(0);
}

QString AddressText(const TCollected& instrument) {
    return instrument.Wireless ? QStringLiteral("0x") + Hex(instrument.NetworkAddress, 4) : QStringLiteral("cable");
}

int Collect(const TCommandLine& options, TBatch& batch) {
    QTextStream& out = batch.out;
    QTextStream& err = batch.err;
    const QString device = DeviceOf(options.port);
    TCollectOptions collect;
    collect.Fetch = options.stop ? TFetch::StopFirst : TFetch::Online;
    collect.Comment = options.comment;
    collect.DataRoot = options.dataRoot.isEmpty() ? QDir::currentPath() : options.dataRoot;

    const TInterruptCatcher interrupts;
    TBatchProgress progress(err, true, options.quiet);
    const Following following(batch.ui, progress);
    TCollectReport report;
    report.Starting = [&progress](int index, int count, int attempt, const TCollected& instrument) {
        const QString which = (attempt == 1 ? L10n::tr("Instrument %1 of %2") : L10n::tr("Instrument %1 of %2 again"))
                                  .arg(index)
                                  .arg(count);
        progress.SetLabel(which + QStringLiteral(": ") + AddressText(instrument) + QStringLiteral(", SN:") +
                              QString::number(instrument.SerialNumber),
                          which);
    };
    // Standard output holds these records only, one an instrument, so that a script
    // reads them as they are.
    report.Collected = [&out, &progress](const TCollected& instrument) {
        const auto known = [&instrument](uint16_t value) {
            return instrument.Downloaded ? QString::number(value) : QStringLiteral("-");
        };
        const QString outcome =
            instrument.SavedFile.isEmpty() ? FailureText(instrument.Code, instrument.Text) : instrument.SavedFile;
        progress.Clear();  // standard output may be the same terminal
        out << AddressText(instrument) << '\t' << instrument.SerialNumber << '\t' << known(instrument.UserId) << '\t'
            << known(instrument.IntervalCount) << '\t' << (instrument.Declined ? QStringLiteral("-") : outcome)
            << Qt::endl;
    };
    const TCollection collection = CollectInstruments(batch.ui, device, NameOf(device), collect, report);
    progress.Clear();
    if (collection.Code != ResultOk) return interrupts.Status(Fail(collection.Code, err));

    int saved = 0, withoutData = 0, failed = 0, stopped = 0, status = 0;
    for (const TCollected& instrument : collection.Instruments) {
        if (!instrument.SavedFile.isEmpty())
            ++saved;
        else if (instrument.Downloaded && !instrument.Failed())
            ++withoutData;
        if (!instrument.Failed()) continue;
        if (instrument.Code == ResultCancelled) {
            ++stopped;
            continue;
        }
        ++failed;
        if (status == 0)
            status = instrument.Code != ResultOk                          ? instrument.Code
                     : instrument.SaveFailure == TSaveFailure::Conversion ? ExitDataError
                                                                          : ExitIoError;
    }
    if (!options.quiet) {
        err << QStringLiteral("%1 instrument(s): %2 saved, %3 without data, %4 failed")
                   .arg(collection.Instruments.size())
                   .arg(saved)
                   .arg(withoutData)
                   .arg(failed);
        if (stopped > 0) err << QStringLiteral(", %1 stopped").arg(stopped);
        err << Qt::endl;
    }
    return interrupts.Status(status);
}

uint8_t Units(const TCommandLine& options) { return options.usUnits ? UnitsUS : UnitsSI; }

// Loads and evaluates a data file as loading it in the window does.
int Load(const TCommandLine& options, const QString& file, Records& records, QTextStream& err) {
    QString refusal;
    const uint8_t code = LoadAndEvaluate(file, Units(options), *records.data, *records.results, &refusal);
    if (code == ResultOk) return 0;
    err << RefusedFileText(code, refusal) << '\n';
    return code;
}

// One file's summary into text; nothing of it when the file fails.
int Summary(const TCommandLine& options, const QString& file, QString& text, QTextStream& err) {
    Records records;
    if (const int status = Load(options, file, records, err)) return status;
    const TInstrumentData& data = *records.data;
    const TMeasurementData& results = *records.results;
    const uint8_t units = Units(options);
    QTextStream out(&text);
    out << "File: " << OneLine(QFileInfo(file).fileName()) << '\n'
        << "S/N: " << SerialNumberText(data) << '\n'
        << "Mode: " << OperationModeText(data) << '\n'
        << "User-ID: " << FormatInteger(data.UserId) << '\n'
        << "Label 1: " << FormatInteger(data.CountryCode) << '\n'
        << "Label 2: " << FormatInteger(data.RegionCode) << '\n'
        << "Label 3: " << FormatInteger(data.EntryCode) << '\n'
        << "Period: " << TimePeriodText(data) << '\n'
        << "Interval: " << FormatInteger(data.StorageInterval) << " min\n"
        << "Comment: " << OneLine(CommentText(data)) << '\n';
    const bool any = results.ResultsValid == 1 && results.IntervalCount > 0;
    const TIntervalResults* last = any ? &results.Intervals[results.IntervalCount - 1] : nullptr;
    const TUnitStrings& u = results.Units;
    out << "ALPHA Exposure: "
        << (last ? ExposureText(last->AlphaExposure, last->AlphaExposureError, last->AlphaExposureDL, u.ExposureUnit)
                       .text
                 : QString())
        << '\n'
        << "ALPHA Dose: " << (last ? DoseText(last->AlphaDose, last->AlphaDoseDL, u.DoseUnit).text : QString()) << '\n'
        << "BETA Exposure: "
        << (last ? ExposureText(last->BetaExposure, last->BetaExposureError, last->BetaExposureDL, u.ExposureUnit).text
                 : QString())
        << '\n'
        << "BETA Dose: " << (last ? DoseText(last->BetaDose, last->BetaDoseDL, u.DoseUnit).text : QString()) << '\n';
    const TDoseCoefficients shown = CoefficientsOfRecord(data);
    out << "ALPHA e(50): " << CoefficientText(shown.AlphaDoseCoefficient, units) << ' ' << CoefficientUnit(units)
        << '\n'
        << "BETA e(50): " << CoefficientText(shown.BetaDoseCoefficient, units) << ' ' << CoefficientUnit(units) << '\n'
        << "Breathing Rate: " << FormatInteger(shown.BreathingRate) << " m³/a\n";
    return 0;
}

int Summaries(const TCommandLine& options, TBatch& batch) {
    int first = 0;
    bool shown = false;
    for (const QString& file : options.files) {
        QString text;
        const int status =
            ForFile(file, batch.err, [&](QTextStream& said) { return Summary(options, file, text, said); });
        if (status != 0) {
            if (first == 0) first = status;
            continue;
        }
        if (shown) batch.out << '\n';
        batch.out << text;
        shown = true;
    }
    return first;
}

int ExportCsv(const TCommandLine& options, const QString& file, const QString& outFile, QTextStream& err) {
    Records records;
    if (const int status = Load(options, file, records, err)) return status;
    WriteCsvExport(outFile, QFileInfo(file).fileName(), *records.data, Units(options), *records.results);
    return 0;
}

int ExportXlsx(const TCommandLine& options, const QString& file, const QString& outFile, QTextStream& err) {
    Records records;
    if (const int status = Load(options, file, records, err)) return status;
    WriteXlsxExport(outFile, QFileInfo(file).fileName(), *records.data, Units(options), *records.results);
    return 0;
}

int Export(const TCommandLine& options, const QString& file, const QString& outFile, QTextStream& err) {
    Records records;
    if (const int status = Load(options, file, records, err)) return status;
    WriteAsciiExport(outFile, QFileInfo(file).fileName(), *records.data, Units(options), *records.results);
    return 0;
}

using TExport = int (*)(const TCommandLine&, const QString&, const QString&, QTextStream&);

// Every data file exported in turn: to OUTFILE, or into the output folder under the
// file's own name with the export's extension.
int Exports(const TCommandLine& options, TBatch& batch, TExport exportOne, const QString& extension) {
    QStringList outputs;
    for (const QString& file : options.files) {
        if (options.outputDir.isEmpty()) {
            outputs << options.outFile;
            continue;
        }
        QString name = QFileInfo(file).fileName();
        if (name.endsWith(QLatin1String(".tvk"), Qt::CaseInsensitive)) name.chop(4);
        outputs << QDir(options.outputDir).filePath(name + extension);
    }
    // Two data files of one name from different folders would overwrite each other's
    // export; refused before anything is written.
    for (qsizetype i = 0; i < outputs.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (QFileInfo(outputs[i]).absoluteFilePath() == QFileInfo(outputs[j]).absoluteFilePath()) {
                batch.err << "talvik: " << OneLine(options.files[j]) << " and " << OneLine(options.files[i])
                          << " would both be exported to " << OneLine(outputs[i]) << '\n';
                return ExitUsage;
            }
    int first = 0;
    for (qsizetype i = 0; i < options.files.size(); ++i) {
        const QString& file = options.files[i];
        const int status = ForFile(file, batch.err, [&](QTextStream& said) {
            if (const int refused = RefuseInputAsOutput(file, outputs[i], options.files, said)) return refused;
            return exportOne(options, file, outputs[i], said);
        });
        if (status != 0 && first == 0) first = status;
    }
    return first;
}

int ExportsAscii(const TCommandLine& options, TBatch& batch) {
    return Exports(options, batch, Export, QStringLiteral(".txt"));
}

int ExportsCsv(const TCommandLine& options, TBatch& batch) {
    return Exports(options, batch, ExportCsv, QStringLiteral(".csv"));
}

int ExportsXlsx(const TCommandLine& options, TBatch& batch) {
    return Exports(options, batch, ExportXlsx, QStringLiteral(".xlsx"));
}

int Plot(const TCommandLine& options, TBatch& batch) {
    const QString& file = options.files.first();
    return ForFile(file, batch.err, [&](QTextStream& said) {
        if (const int refused = RefuseInputAsOutput(file, options.outFile, options.files, said)) return refused;
        const TPlotOutcome outcome = PlotDataFile(file, options.outFile, options.view, Units(options), options.size);
        said << outcome.Text;
        switch (outcome.Failure) {
        case TPlotFailure::None: return 0;
        case TPlotFailure::WrongFile: return static_cast<int>(ResultWrongFileFormat);
        case TPlotFailure::Usage: return ExitUsage;
        case TPlotFailure::Conversion: return ExitDataError;
        case TPlotFailure::Write: return ExitIoError;
        }
        return ExitUsage;
    });
}

}  // namespace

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
        err << UsageErrorText(program, QStringLiteral("no command"));
        return ExitUsage;
    }
    if (!options.locale.isEmpty()) SetRegional(RegionalForms::FromLocale(QLocale(options.locale)));
    BatchUserInterface ui(err);
    SetActiveDialogs(&ui);
    struct Restore {
        ~Restore() { SetActiveDialogs(nullptr); }
    } restore;
    TBatch batch{ui, out, err};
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
