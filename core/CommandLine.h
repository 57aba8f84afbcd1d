// The command line: what the window is given (devices for its port list, a data file
// to open) and the batch commands (list ports, identify, read and save one instrument
// or every instrument a port reaches, summarise, export and plot data files). The commands run the same operations the
// window runs and show no window.
#pragma once

#include <QSize>
#include <QStringList>
#include <QTextStream>

// Exit statuses besides the result codes 1..17: ExitUsage, ExitDataError, ExitIoError.
#include "platform/ProgramInfo.h"

struct TCommandLine {
    bool batch = false;  // runs without a window: a command, --help, --version or wrong usage
    bool help = false;
    bool version = false;
    QString error;    // wrong usage, when not empty
    QString command;  // the command's long option without "--"; empty: the window

    // Taken by every command and the window.
    bool simulator = false;  // --simulator: simulated instruments in the port list
    QString locale;          // --locale NAME
    QString traceFile;       // --trace FILE
    bool verbose = false;    // --verbose: why each exchange failed, on standard error
    QString dataRoot;        // --data-root DIR, absolute: where saves go; empty: the current folder

    // The window's arguments (and --list-ports DEVICE...).
    QStringList devices;  // device paths to offer in the port list
    QString dataFile;     // a data file to open once the window is shown, absolute

    // The commands' arguments.
    QString port;       // --identify PORT, --read PORT, --collect PORT
    QStringList files;  // the data files of --summary, the exports and --plot, as given
    QString outFile;    // the export's FILE OUTFILE form; --plot's picture
    QString outputDir;  // --output-dir DIR: one output per data file, named after it
    QString comment;
    bool stop = false;
    bool quiet = false;  // --quiet: --collect tells no progress
    bool usUnits = false;
    QString view = QStringLiteral("spectrum");  // --view
    QSize size;                                 // --size WxH; empty: the size the window draws at
};

TCommandLine ParseCommandLine(const QStringList& arguments);  // arguments without the program name
QString UsageText();
// The long options the parser knows, with "--" ("--list-ports", ...).
QStringList LongOptions();

// Runs a batch command (or --help, --version, or reports wrong usage); returns the
// exit status.
int RunBatchCommand(const TCommandLine& options, QTextStream& out, QTextStream& err);
