#include "CommandLine.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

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
#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"
#include "platform/SerialPort.h"

namespace {

// Options that take a value, and what they set.
bool TakeValue(const QStringList& args, int& i, QString& value, QString& error) {
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a value").arg(args[i]);
        return false;
    }
    value = args[++i];
    return true;
}

void SetCommand(TCommandLine& options, const QString& command) {
    if (!options.command.isEmpty() && options.command != command)
        options.error = QStringLiteral(
            "give one of --list-ports, --identify, --read, --collect, --summary, --export-ascii, --export-csv");
    options.command = command;
    options.batch = true;
}

}  // namespace

TCommandLine ParseCommandLine(const QStringList& args) {
    TCommandLine options;
    for (int i = 0; i < args.size() && options.error.isEmpty(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            options.help = true;
            options.batch = true;
        } else if (a == QLatin1String("--simulator")) {
            options.simulator = true;
        } else if (a == QLatin1String("--list-ports")) {
            SetCommand(options, QStringLiteral("list-ports"));
        } else if (a == QLatin1String("--identify")) {
            SetCommand(options, QStringLiteral("identify"));
            TakeValue(args, i, options.port, options.error);
        } else if (a == QLatin1String("--read")) {
            SetCommand(options, QStringLiteral("read"));
            TakeValue(args, i, options.port, options.error);
        } else if (a == QLatin1String("--collect")) {
            SetCommand(options, QStringLiteral("collect"));
            TakeValue(args, i, options.port, options.error);
        } else if (a == QLatin1String("--data-root")) {
            TakeValue(args, i, options.dataRoot, options.error);
        } else if (a == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (a == QLatin1String("--stop")) {
            options.stop = true;
        } else if (a == QLatin1String("--comment")) {
            TakeValue(args, i, options.comment, options.error);
        } else if (a == QLatin1String("--summary")) {
            SetCommand(options, QStringLiteral("summary"));
            TakeValue(args, i, options.file, options.error);
        } else if (a == QLatin1String("--export-ascii")) {
            SetCommand(options, QStringLiteral("export-ascii"));
            if (TakeValue(args, i, options.file, options.error)) TakeValue(args, i, options.outFile, options.error);
        } else if (a == QLatin1String("--export-csv")) {
            SetCommand(options, QStringLiteral("export-csv"));
            if (TakeValue(args, i, options.file, options.error)) TakeValue(args, i, options.outFile, options.error);
        } else if (a == QLatin1String("--units")) {
            QString units;
            if (TakeValue(args, i, units, options.error)) {
                if (units == QLatin1String("si"))
                    options.usUnits = false;
                else if (units == QLatin1String("us"))
                    options.usUnits = true;
                else
                    options.error = QStringLiteral("--units takes si or us");
            }
        } else if (a == QLatin1String("--locale")) {
            TakeValue(args, i, options.locale, options.error);
        } else if (a == QLatin1String("--trace")) {
            TakeValue(args, i, options.traceFile, options.error);
        } else if (a == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            options.error = QStringLiteral("unknown option %1").arg(a);
        } else {
            options.devices << a;  // a device path to offer in the port list
        }
    }
    const bool saves = options.command == QLatin1String("read") || options.command == QLatin1String("collect");
    if (options.error.isEmpty() && options.stop && !saves)
        options.error = QStringLiteral("--stop goes with --read or --collect");
    if (options.error.isEmpty() && !options.comment.isEmpty() && !saves)
        options.error = QStringLiteral("--comment goes with --read or --collect");
    if (options.error.isEmpty() && (options.quiet || !options.dataRoot.isEmpty()) &&
        options.command != QLatin1String("collect"))
        options.error = QStringLiteral("%1 goes with --collect")
                            .arg(options.quiet ? QStringLiteral("--quiet") : QStringLiteral("--data-root"));
    if (!options.error.isEmpty()) options.batch = true;
    return options;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: talvik [DEVICE...] [--simulator] [--trace FILE] [--verbose]\n"
        "       talvik --list-ports | --identify PORT | --read PORT [--stop] [--comment TEXT]\n"
        "              | --collect PORT [--stop] [--comment TEXT] [--data-root DIR] [--quiet]\n"
        "              | --summary FILE | --export-ascii FILE OUTFILE | --export-csv FILE OUTFILE\n"
        "              [--units si|us]\n"
        "              [--locale NAME] [--simulator] [--trace FILE] [--verbose]\n"
        "\n"
        "Without a command the program opens its main window. DEVICE paths (a simulator's\n"
        "pseudo-terminal, a symlink to a serial device) are offered in its port list.\n"
        "\n"
        "Commands, run without opening a window:\n"
        "  --list-ports            the ports the port list would offer, one a line\n"
        "  --identify PORT         open PORT, identify what answers, print the connection chain\n"
        "  --read PORT             download while sampling goes on (READ) and, when the\n"
        "                          download holds intervals, save it as the save button does\n"
        "                          (DATA/USER_ID_<id>/ under the current folder); prints the path\n"
        "  --read PORT --stop      stop sampling first (STOP), then download and save\n"
        "  --collect PORT          read every instrument PORT reaches: the one on a cable, or\n"
        "                          each instrument of the wireless adapter's network in turn,\n"
        "                          downloading while sampling goes on (READ) and saving each as\n"
        "                          --read does; prints one line per instrument (address, serial\n"
        "                          number, user ID, intervals, then the saved file or why it was\n"
        "                          not saved, tab-separated) and a summary. A failed instrument\n"
        "                          is tried once more and the others are read all the same;\n"
        "                          the status is that of the first failure\n"
        "  --collect PORT --stop   stop each instrument's sampling first (STOP)\n"
        "  --comment TEXT          the comment stored in the saved files (at most 255 characters)\n"
        "  --data-root DIR         --collect saves under DIR/DATA/USER_ID_<id>/ (default: the\n"
        "                          current folder)\n"
        "  --quiet                 --collect tells no progress (instrument k of n, frames\n"
        "                          received) on standard error\n"
        "  --summary FILE          load a data file and print what the INFO and RESULTS panels\n"
        "                          show, one \"label: text\" line each\n"
        "  --export-ascii FILE OUTFILE\n"
        "                          load a data file and write its tab-separated export to OUTFILE\n"
        "  --export-csv FILE OUTFILE\n"
        "                          the same as CSV for scripts: UTF-8, one header row, '.' as\n"
        "                          the decimal separator, one row per interval\n"
        "  --units si|us           unit system of --summary and the exports (default si)\n"
        "  --locale NAME           regional forms for every text, e.g. de_DE, en_US, C\n"
        "                          (default: the system's)\n"
        "  --simulator             add the built-in simulated instruments to the ports\n"
        "  --trace FILE            write every byte sent and received to FILE (hex, timed),\n"
        "                          with the reason of every failed exchange\n"
        "  --verbose               tell on standard error why each exchange with the\n"
        "                          instrument or the adapter failed (which check, expected\n"
        "                          and got, which frame); also QT_LOGGING_RULES=\"talvik.*.debug=true\"\n"
        "  --help                  this text\n"
        "\n"
        "PORT is a name from --list-ports or a device path. Behind the wireless adapter\n"
        "--identify and --read choose the first instrument of its network.\n"
        "\n"
        "Exit status: 0 on success; the result code (1..17) of a failed operation, with its\n"
        "message on standard error (6: the data file was refused); 64 wrong usage; 65 a time\n"
        "stamp or number that cannot be converted; 74 a file or folder that cannot be written.\n");
}

namespace {

QString FailureText(uint8_t code, const QString& message) {
    return message.isEmpty() ? QStringLiteral("Operation failed (result code %1).").arg(code) : message;
}

int Fail(uint8_t code, QTextStream& err) {
    err << FailureText(code, ResultMessage(code)) << '\n';
    return code;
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

    void Tell(const QString& text) override { err_ << text << Qt::endl; }
    bool Confirm(const QString&, const QString&) override { return true; }
    int ChooseInstrument(const QStringList&) override { return 0; }

    void ShowMessage(const QString& text) override { Tell(text); }
    bool ConfirmWarning(const QString& title, const QString& question) override { return Confirm(title, question); }
    bool InputQuery(const QString&, const QString&, QString&, int) override { return false; }
    bool OpenFileName(const QString&, QString&) override { return false; }
    bool SaveFileName(const QString&, const QString&, QString&) override { return false; }
    void ShowError(const QString& text) override { Tell(text); }

private:
    QTextStream& err_;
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

int ListPorts(QTextStream& out) {
    for (const auto& port : OpenablePorts(ActivePortProvider())) out << port.first << '\n';
    return 0;
}

int Identify(const TCommandLine& options, TUserInterface& ui, QTextStream& out, QTextStream& err) {
    TComPort connection;
    if (const int status = Connect(options, ui, connection, err)) return status;
    out << connection.Chain << '\n';
    ReleaseConnection(connection);
    return 0;
}

int Read(const TCommandLine& options, TUserInterface& ui, QTextStream& out, QTextStream& err) {
    TComPort connection;
    if (const int status = Connect(options, ui, connection, err)) return status;
    auto download = std::make_unique<TDownloadRecord>();
    const TFetchOutcome outcome =
        FetchMeasurement(ui, connection, options.stop ? TFetch::StopFirst : TFetch::Online, *download);
    ReleaseConnection(connection);
    if (outcome.Code != ResultOk) return Fail(outcome.Code, err);
    if (!outcome.NoDataText.isEmpty()) {
        err << outcome.NoDataText << '\n';
        return 0;
    }
    Records records;
    CopyDownloadToRecord(*download, *records.data);
    SetComment(*records.data, options.comment);
    out << SaveDataFile(QDir::currentPath(), *records.data) << '\n';
    return 0;
}

// The frames of each download reply, as the window's progress display counts them.
class FrameProgress final : public ProgressSink {
public:
    explicit FrameProgress(QTextStream& err) : err_(err) {}
    void ShowProgress() override { visible_ = true; }
    void SetProgressText(const QString& text) override {
        if (visible_) frame_ = text;
    }
    void RepaintProgress() override {}
    bool ProgressVisible() const override { return visible_; }
    void HideProgress() override {
        if (!frame_.isEmpty()) err_ << "  frames: " << frame_ << Qt::endl;
        visible_ = false;
        frame_.clear();
    }

private:
    QTextStream& err_;
    bool visible_ = false;
    QString frame_;
};

QString AddressText(const TCollected& instrument) {
    return instrument.Wireless ? QStringLiteral("0x") + Hex(instrument.NetworkAddress, 4) : QStringLiteral("cable");
}

int Collect(const TCommandLine& options, TUserInterface& ui, QTextStream& out, QTextStream& err) {
    const QString device = DeviceOf(options.port);
    TCollectOptions collect;
    collect.Fetch = options.stop ? TFetch::StopFirst : TFetch::Online;
    collect.Comment = options.comment;
    collect.DataRoot = options.dataRoot.isEmpty() ? QDir::currentPath() : options.dataRoot;

    TCollectReport report;
    if (!options.quiet)
        report.Starting = [&err](int index, int count, int attempt, const TCollected& instrument) {
            err << (attempt == 1 ? QStringLiteral("Instrument %1 of %2: ")
                                 : QStringLiteral("Instrument %1 of %2 again: "))
                       .arg(index)
                       .arg(count)
                << AddressText(instrument) << ", SN:" << instrument.SerialNumber << Qt::endl;
        };
    report.Collected = [&out](const TCollected& instrument) {
        const auto known = [&instrument](uint16_t value) {
            return instrument.Downloaded ? QString::number(value) : QStringLiteral("-");
        };
        const QString outcome =
            instrument.SavedFile.isEmpty() ? FailureText(instrument.Code, instrument.Text) : instrument.SavedFile;
        out << AddressText(instrument) << '\t' << instrument.SerialNumber << '\t' << known(instrument.UserId) << '\t'
            << known(instrument.IntervalCount) << '\t' << (instrument.Declined ? QStringLiteral("-") : outcome)
            << Qt::endl;
    };
    FrameProgress frames(err);
    struct Restore {
        ProgressSink* before = ActiveProgress();
        ~Restore() { SetActiveProgress(before); }
    } restore;
    if (!options.quiet) SetActiveProgress(&frames);
    const TCollection collection = CollectInstruments(ui, device, NameOf(device), collect, report);
    if (collection.Code != ResultOk) return Fail(collection.Code, err);

    int saved = 0, withoutData = 0, failed = 0, status = 0;
    for (const TCollected& instrument : collection.Instruments) {
        if (!instrument.SavedFile.isEmpty())
            ++saved;
        else if (instrument.Downloaded && !instrument.Failed())
            ++withoutData;
        if (!instrument.Failed()) continue;
        ++failed;
        if (status == 0)
            status = instrument.Code != ResultOk                          ? instrument.Code
                     : instrument.SaveFailure == TSaveFailure::Conversion ? ExitDataError
                                                                          : ExitIoError;
    }
    out << QStringLiteral("%1 instrument(s): %2 saved, %3 without data, %4 failed")
               .arg(collection.Instruments.size())
               .arg(saved)
               .arg(withoutData)
               .arg(failed)
        << Qt::endl;
    return status;
}

// Loads and evaluates a data file as loading it in the window does.
int Load(const TCommandLine& options, Records& records, QTextStream& err) {
    const uint8_t code =
        LoadAndEvaluate(options.file, options.usUnits ? UnitsUS : UnitsSI, *records.data, *records.results);
    return code == ResultOk ? 0 : Fail(code, err);
}

int Summary(const TCommandLine& options, QTextStream& out, QTextStream& err) {
    Records records;
    if (const int status = Load(options, records, err)) return status;
    const TInstrumentData& data = *records.data;
    const TMeasurementData& results = *records.results;
    const uint8_t units = options.usUnits ? UnitsUS : UnitsSI;
    out << "File: " << QFileInfo(options.file).fileName() << '\n'
        << "S/N: " << SerialNumberText(data) << '\n'
        << "Mode: " << OperationModeText(data) << '\n'
        << "User-ID: " << FormatInteger(data.UserId) << '\n'
        << "Label 1: " << FormatInteger(data.CountryCode) << '\n'
        << "Label 2: " << FormatInteger(data.RegionCode) << '\n'
        << "Label 3: " << FormatInteger(data.EntryCode) << '\n'
        << "Period: " << TimePeriodText(data) << '\n'
        << "Interval: " << FormatInteger(data.StorageInterval) << " min\n"
        << "Comment: " << CommentText(data) << '\n';
    const bool any = results.ResultsValid == 1 && results.IntervalCount > 0;
    const TIntervalResults* last = any ? &results.Intervals[results.IntervalCount - 1] : nullptr;
    const TUnitStrings& u = results.Units;
    out << "ALPHA Exposure: "
        << (last ? ExposureText(last->AlphaExposure, last->AlphaExposureError, last->AlphaExposureDL, u.ExposureUnit).text
                 : QString())
        << '\n'
        << "ALPHA Dose: " << (last ? DoseText(last->AlphaDose, last->AlphaDoseDL, u.DoseUnit).text : QString()) << '\n'
        << "BETA Exposure: "
        << (last ? ExposureText(last->BetaExposure, last->BetaExposureError, last->BetaExposureDL, u.ExposureUnit).text
                 : QString())
        << '\n'
        << "BETA Dose: " << (last ? DoseText(last->BetaDose, last->BetaDoseDL, u.DoseUnit).text : QString()) << '\n';
    const TDoseCoefficients shown = CoefficientsOfRecord(data);
    out << "ALPHA e(50): " << CoefficientText(shown.AlphaDoseCoefficient, units) << ' ' << CoefficientUnit(units) << '\n'
        << "BETA e(50): " << CoefficientText(shown.BetaDoseCoefficient, units) << ' ' << CoefficientUnit(units) << '\n'
        << "Breathing Rate: " << FormatInteger(shown.BreathingRate) << " m³/a\n";
    return 0;
}

int ExportCsv(const TCommandLine& options, QTextStream& err) {
    Records records;
    if (const int status = Load(options, records, err)) return status;
    WriteCsvExport(options.outFile, QFileInfo(options.file).fileName(), *records.data,
                   options.usUnits ? UnitsUS : UnitsSI, *records.results);
    return 0;
}

int Export(const TCommandLine& options, QTextStream& err) {
    Records records;
    if (const int status = Load(options, records, err)) return status;
    WriteAsciiExport(options.outFile, QFileInfo(options.file).fileName(), *records.data,
                     options.usUnits ? UnitsUS : UnitsSI, *records.results);
    return 0;
}

}  // namespace

int RunBatchCommand(const TCommandLine& options, QTextStream& out, QTextStream& err) {
    if (!options.error.isEmpty()) {
        err << "talvik: " << options.error << "\n\n" << UsageText();
        return ExitUsage;
    }
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (!options.locale.isEmpty()) SetRegional(RegionalForms::FromLocale(QLocale(options.locale)));
    BatchUserInterface ui(err);
    SetActiveDialogs(&ui);
    struct Restore {
        ~Restore() { SetActiveDialogs(nullptr); }
    } restore;
    try {
        if (options.command == QLatin1String("list-ports")) return ListPorts(out);
        if (options.command == QLatin1String("identify")) return Identify(options, ui, out, err);
        if (options.command == QLatin1String("read")) return Read(options, ui, out, err);
        if (options.command == QLatin1String("collect")) return Collect(options, ui, out, err);
        if (options.command == QLatin1String("summary")) return Summary(options, out, err);
        if (options.command == QLatin1String("export-ascii")) return Export(options, err);
        if (options.command == QLatin1String("export-csv")) return ExportCsv(options, err);
    } catch (const ConversionError& error) {
        err << error.text() << '\n';
        return ExitDataError;
    } catch (const TalvikError& error) {
        err << error.text() << '\n';
        return ExitIoError;
    }
    err << UsageText();
    return ExitUsage;
}
