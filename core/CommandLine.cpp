#include "CommandLine.h"

#include <memory>

#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "DataFiles.h"
#include "Presentation.h"
#include "evaluation/TalvikCalculations.h"
#include "evaluation/TalvikCsvExport.h"
#include "link/CorvexAccess.h"
#include "link/NimbrelErrors.h"
#include "platform/ErrorReport.h"
#include "platform/NumberForms.h"
#include "platform/QtSerialPort.h"
#include "platform/RegionalSettings.h"
#include "platform/SerialPort.h"
#include "wireless/ZigBeeAccess.h"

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
        options.error = QStringLiteral("give one of --list-ports, --identify, --read, --summary, --export-ascii, --export-csv");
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
        } else if (a.startsWith(QLatin1Char('-'))) {
            options.error = QStringLiteral("unknown option %1").arg(a);
        } else {
            options.devices << a;  // a device path to offer in the port list
        }
    }
    if (options.error.isEmpty() && options.stop && options.command != QLatin1String("read"))
        options.error = QStringLiteral("--stop goes with --read");
    if (options.error.isEmpty() && !options.comment.isEmpty() && options.command != QLatin1String("read"))
        options.error = QStringLiteral("--comment goes with --read");
    if (!options.error.isEmpty()) options.batch = true;
    return options;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: talvik [DEVICE...] [--simulator] [--trace FILE]\n"
        "       talvik --list-ports | --identify PORT | --read PORT [--stop] [--comment TEXT]\n"
        "              | --summary FILE | --export-ascii FILE OUTFILE | --export-csv FILE OUTFILE\n"
        "              [--units si|us]\n"
        "              [--locale NAME] [--simulator] [--trace FILE]\n"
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
        "  --comment TEXT          the comment stored in the saved file (at most 255 characters)\n"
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
        "  --trace FILE            write every byte sent and received to FILE (hex, timed)\n"
        "  --help                  this text\n"
        "\n"
        "PORT is a name from --list-ports or a device path. Behind the wireless adapter the\n"
        "first instrument of its network is chosen.\n"
        "\n"
        "Exit status: 0 on success; the result code (1..17) of a failed operation, with its\n"
        "message on standard error (6: the data file was refused); 64 wrong usage; 65 a time\n"
        "stamp or number that cannot be converted; 74 a file or folder that cannot be written.\n");
}

namespace {

int Fail(uint8_t code, QTextStream& err) {
    const QString message = ResultMessage(code);
    err << (message.isEmpty() ? QStringLiteral("Operation failed (result code %1).").arg(code) : message) << '\n';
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

// Without a window to ask in, the first instrument of the adapter's network is chosen.
void ChooseFirstInstrument(TZigBeeControlPanel& panel) {
    panel.ModalRunner = [](TZigBeeControlPanel& shown) {
        shown.ChannelSelectionComboBox->setCurrentIndex(0);
        return static_cast<int>(QDialog::Accepted);
    };
}

int Connect(const TCommandLine& options, TComPort& connection, QTextStream& err) {
    TZigBeeControlPanel panel;
    ChooseFirstInstrument(panel);
    const QString device = DeviceOf(options.port);
    const uint8_t code = ConnectInstrument(device, NameOf(device), connection, &panel);
    if (code != ResultOk) {
        if (connection.Handle != NoPort) Ports().Close(connection.Handle);
        connection.Handle = NoPort;
        return Fail(code, err);
    }
    return 0;
}

void Disconnect(TComPort& connection) {
    if (connection.Flags & FlagWireless) {
        TZigBeeControlPanel panel;
        CloseNetwork(&panel, connection);
    }
    if (connection.Handle != NoPort) Ports().Close(connection.Handle);
    connection = TComPort{};
}

int ListPorts(QTextStream& out) {
    for (const auto& port : OpenablePorts(ActivePortProvider())) out << port.first << '\n';
    return 0;
}

int Identify(const TCommandLine& options, QTextStream& out, QTextStream& err) {
    TComPort connection;
    if (const int status = Connect(options, connection, err)) return status;
    out << connection.Chain << '\n';
    Disconnect(connection);
    return 0;
}

int Read(const TCommandLine& options, QTextStream& out, QTextStream& err) {
    TComPort connection;
    if (const int status = Connect(options, connection, err)) return status;
    auto download = std::make_unique<TDownloadRecord>();
    uint8_t code = ResultOk;
    if (options.stop) code = StopMeasurement(connection);
    if (code == ResultOk || code == ResultInvalidOperation) code = DownloadData(connection, *download);
    Disconnect(connection);
    if (code != ResultOk) return Fail(code, err);
    if (download->DownloadComplete != 1) {
        err << (options.stop ? QStringLiteral("No data available! Sampling period shorter than the pre-set storage interval.")
                             : QStringLiteral("No data available! Wait for finishing the first storage interval."))
            << '\n';
        return 0;
    }
    Records records;
    CopyDownloadToRecord(*download, *records.data);
    SetComment(*records.data, options.comment);
    out << SaveDataFile(QDir::currentPath(), *records.data) << '\n';
    return 0;
}

// Loads and evaluates a data file as loading it in the window does.
int Load(const TCommandLine& options, Records& records, QTextStream& err) {
    const uint8_t code = LoadDataFile(options.file, *records.data);
    if (code != ResultOk) return Fail(code, err);
    const uint8_t units = options.usUnits ? UnitsUS : UnitsSI;
    Evaluate(*records.data, units, *records.results, CoefficientsAsShown(*records.data, units));
    return 0;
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
    // The export itself stays silent when its file cannot be created (as the window's
    // does); a script must learn of it, also when an older file of that name is there.
    QFile target(options.outFile);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Append)) {
        err << QStringLiteral("Cannot create file \"%1\". %2").arg(options.outFile, target.errorString()) << '\n';
        return ExitIoError;
    }
    target.close();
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
    try {
        if (options.command == QLatin1String("list-ports")) return ListPorts(out);
        if (options.command == QLatin1String("identify")) return Identify(options, out, err);
        if (options.command == QLatin1String("read")) return Read(options, out, err);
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
