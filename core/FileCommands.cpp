/*
 * Runs the batch commands that work on data files: summaries, the ASCII, CSV and XLSX exports, and
 * the plot. Each file's work runs inside ForFile, which collects what that work says, turns a
 * ConversionError or TalvikError into a status and writes every line to standard error prefixed
 * with the file's name. Load evaluates a file in the chosen unit system into Records, which
 * Summary formats and the export functions pass to their writers. Exports works out every output
 * path first and refuses clashes before anything is written. A file that fails does not stop the
 * next one, and each command returns the status of the first file that failed.
 */
#include "BatchCommands.h"

#include <functional>

#include <QDir>
#include <QFileInfo>

#include "PlotFiles.h"
#include "evaluation/TalvikCsvExport.h"
#include "link/NimbrelErrors.h"
#include "ops/DataFiles.h"
#include "ops/Operations.h"
#include "ops/Presentation.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/NumberForms.h"

namespace batch {
namespace {

// One data file's part of a command. What it says goes to standard error as
// "talvik: FILE: text"; a failure that is not a result code ends only this file.
// Returns the file's status.
int ForFile(const QString& file, QTextStream& err, const std::function<int(QTextStream& said)>& work) {
    // The work writes into a string rather than straight to err, so that each of its lines can be
    // prefixed with the file's name afterwards. The exceptions' texts go into the same string.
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
    // QTextStream buffers; without this flush, said could lack the last thing written.
    capture.flush();
    // Empty lines are dropped, and text without a final newline still counts as a line. For
    // example, "a\nb" becomes two lines, "talvik: FILE: a" and "talvik: FILE: b".
    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        err << "talvik: " << OneLine(file) << ": " << line << '\n';
    return status;
}

// The data file of the run that output would overwrite, or nullptr.
const QString* InputAt(const QString& output, const QStringList& inputs) {
    // Returns the first input that SameFile matches, so a different spelling of the same file is
    // still found, as far as SameFile finds it.
    for (const QString& input : inputs)
        if (SameFile(output, input)) return &input;
    return nullptr;
}

// Refuses to write over a data file of the run; the status, 0 when output is free.
int RefuseInputAsOutput(const QString& file, const QString& output, const QStringList& inputs, QTextStream& said) {
    const QString* input = InputAt(output, inputs);
    if (!input) return 0;
    // The comparison is of strings as given. It tells "the data file itself" apart from another
    // data file of the same run that the output would land on.
    if (*input == file)
        said << L10n::tr("the output %1 is the data file itself; nothing was written").arg(OneLine(output));
    else
        said
            << L10n::tr("the output %1 is the data file %2; nothing was written").arg(OneLine(output), OneLine(*input));
    return ExitUsage;
}

uint8_t Units(const TCommandLine& options) { return options.usUnits ? UnitsUS : UnitsSI; }

// Loads and evaluates a data file as loading it in the window does.
int Load(const TCommandLine& options, const QString& file, Records& records, QTextStream& err) {
    QString refusal;
    // ResultOk becomes status 0; any other result code is itself the status, with the refusal text
    // written to err.
    const uint8_t code = LoadAndEvaluate(file, Units(options), *records.data, *records.results, &refusal);
    if (code == ResultOk) return 0;
    err << RefusedFileText(code, refusal) << '\n';
    return code;
}

// One file's summary into text; nothing of it when the file fails.
int Summary(const TCommandLine& options, const QString& file, QString& text, QTextStream& err) {
    Records records;
    // A failed load returns before anything is written to text, so Summaries prints nothing for
    // that file.
    if (const int status = Load(options, file, records, err)) return status;
    const TInstrumentData& data = *records.data;
    const TMeasurementData& results = *records.results;
    const uint8_t units = Units(options);
    QTextStream out(&text);
    out << L10n::tr("File:") << ' ' << OneLine(QFileInfo(file).fileName()) << '\n'
        << L10n::tr("S/N:") << ' ' << SerialNumberText(data) << '\n'
        << L10n::tr("Mode:") << ' ' << OperationModeText(data) << '\n'
        << L10n::tr("User-ID:") << ' ' << FormatInteger(data.UserId) << '\n'
        << L10n::tr("Label 1:") << ' ' << FormatInteger(data.CountryCode) << '\n'
        << L10n::tr("Label 2:") << ' ' << FormatInteger(data.RegionCode) << '\n'
        << L10n::tr("Label 3:") << ' ' << FormatInteger(data.EntryCode) << '\n'
        << L10n::tr("Period:") << ' ' << TimePeriodText(data) << '\n'
        << L10n::tr("Interval:") << ' ' << FormatInteger(data.StorageInterval) << " min\n"
        << L10n::tr("Comment:") << ' ' << OneLine(CommentText(data)) << '\n';
    // Without valid results or intervals, the four result labels are still printed with empty
    // texts, so every summary has the same lines. Otherwise the values come from the last
    // interval.
    const bool any = results.ResultsValid == 1 && results.IntervalCount > 0;
    const TIntervalResults* last = any ? &results.Intervals[results.IntervalCount - 1] : nullptr;
    const TUnitStrings& u = results.Units;
    out << L10n::tr("ALPHA Exposure:") << ' '
        << (last ? ExposureText(last->AlphaExposure, last->AlphaExposureError, last->AlphaExposureDL, u.ExposureUnit)
                       .text
                 : QString())
        << '\n'
        << L10n::tr("ALPHA Dose:") << ' '
        << (last ? DoseText(last->AlphaDose, last->AlphaDoseDL, u.DoseUnit).text : QString()) << '\n'
        << L10n::tr("BETA Exposure:") << ' '
        << (last ? ExposureText(last->BetaExposure, last->BetaExposureError, last->BetaExposureDL, u.ExposureUnit).text
                 : QString())
        << '\n'
        << L10n::tr("BETA Dose:") << ' '
        << (last ? DoseText(last->BetaDose, last->BetaDoseDL, u.DoseUnit).text : QString()) << '\n';
    // The coefficients are taken from the record and shown in the chosen unit system.
    const TDoseCoefficients shown = CoefficientsOfRecord(data);
    out << L10n::tr("ALPHA e(50):") << ' ' << CoefficientText(shown.AlphaDoseCoefficient, units) << ' '
        << CoefficientUnit(units) << '\n'
        << L10n::tr("BETA e(50):") << ' ' << CoefficientText(shown.BetaDoseCoefficient, units) << ' '
        << CoefficientUnit(units) << '\n'
        << L10n::tr("Breathing Rate:") << ' ' << FormatInteger(shown.BreathingRate) << " m³/a\n";
    return 0;
}

// A TalvikError or ConversionError raised by the writer reaches ForFile, which turns it into a
// status; the same holds for the two functions below.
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
    // outputs runs parallel to options.files by index. Without a folder, TakeArguments has left
    // exactly one file, so the list is just {outFile}.
    QStringList outputs;
    for (const QString& file : options.files) {
        if (options.outputDir.isEmpty()) {
            outputs << options.outFile;
            continue;
        }
        QString name = QFileInfo(file).fileName();
        // Only a .tvk suffix, in any case, is replaced. For example, "Run.TVK" gives DIR/Run.csv,
        // while "notes.dat" gives DIR/notes.dat.csv.
        if (name.endsWith(QLatin1String(".tvk"), Qt::CaseInsensitive)) name.chop(4);
        outputs << QDir(options.outputDir).filePath(name + extension);
    }
    // Two data files of one name from different folders would overwrite each other's
    // export; refused before anything is written.
    for (qsizetype i = 0; i < outputs.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (QFileInfo(outputs[i]).absoluteFilePath() == QFileInfo(outputs[j]).absoluteFilePath()) {
                batch.err << "talvik: "
                          << L10n::tr("%1 and %2 would both be exported to %3")
                                 .arg(OneLine(options.files[j]), OneLine(options.files[i]), OneLine(outputs[i]))
                          << '\n';
                return ExitUsage;
            }
    // Holds the first non-zero status; later failures are still reported on err but do not replace
    // it.
    int first = 0;
    for (qsizetype i = 0; i < options.files.size(); ++i) {
        const QString& file = options.files[i];
        const int status = ForFile(file, batch.err, [&](QTextStream& said) {
            // The check runs inside ForFile, so a refusal is prefixed and counted like any other
            // failure of that file. The other files still go on.
            if (const int refused = RefuseInputAsOutput(file, outputs[i], options.files, said)) return refused;
            return exportOne(options, file, outputs[i], said);
        });
        if (status != 0 && first == 0) first = status;
    }
    return first;
}

}  // namespace

// Each text goes to standard output only when its file succeeded, and the empty line goes only
// between two printed summaries, so failures leave no doubled gaps.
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

int ExportsAscii(const TCommandLine& options, TBatch& batch) {
    return Exports(options, batch, Export, QStringLiteral(".txt"));
}

int ExportsCsv(const TCommandLine& options, TBatch& batch) {
    return Exports(options, batch, ExportCsv, QStringLiteral(".csv"));
}

int ExportsXlsx(const TCommandLine& options, TBatch& batch) {
    return Exports(options, batch, ExportXlsx, QStringLiteral(".xlsx"));
}

// TakeArguments guarantees exactly one file here, so first() always has one. outcome.Text is
// passed through ForFile whatever the outcome, and its empty lines are dropped there.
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
        // Reached only for a failure value that none of the cases above lists.
        return ExitUsage;
    });
}

}  // namespace batch
