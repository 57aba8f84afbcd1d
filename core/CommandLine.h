// The command line for batch work: list ports, identify, read and save one instrument
// or every instrument a port reaches, summarise a data file, export it as text. It
// runs the same operations the windows run and shows no window.
#pragma once

#include <QStringList>
#include <QTextStream>

// Exit statuses besides the result codes 1..17.
constexpr int ExitUsage = 64;      // wrong usage
constexpr int ExitDataError = 65;  // a text or time stamp that cannot be converted
constexpr int ExitIoError = 74;    // a folder or file that cannot be written

struct TCommandLine {
    bool batch = false;        // an option that runs without windows was given
    bool simulator = false;    // --simulator: simulated instruments in the port list
    bool help = false;
    QString error;             // wrong usage, when not empty
    QStringList devices;       // device paths to offer in the port list
    QString locale;            // --locale NAME
    QString traceFile;         // --trace FILE
    bool verbose = false;      // --verbose: why each exchange failed, on standard error
    QString command;           // list-ports, identify, read, collect, summary, export-ascii, export-csv
    QString port, file, outFile, comment;
    QString dataRoot;          // --data-root DIR of --collect; empty: the current folder
    bool stop = false;
    bool quiet = false;        // --quiet: --collect tells no progress
    bool usUnits = false;
};

TCommandLine ParseCommandLine(const QStringList& arguments);  // arguments without the program name
QString UsageText();

// Runs a batch command; returns the exit status.
int RunBatchCommand(const TCommandLine& options, QTextStream& out, QTextStream& err);
