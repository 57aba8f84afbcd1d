// The command line of talvik-register: init, scan, report, list, statement, set, grant. It runs
// the register's operations and shows no window.
#pragma once

#include <optional>
#include <vector>

#include <QStringList>
#include <QTextStream>

#include "RegisterReport.h"
#include "RegisterStatement.h"
#include "platform/ProgramInfo.h"

// Exit statuses, as every program of the package has them.
constexpr int RegisterExitUsage = ExitUsage;          // wrong usage
constexpr int RegisterExitUnavailable = ExitIoError;  // the register (or a file) cannot be read or written
// A scan that could not look at everything: a folder or file that cannot be read, a
// folder that is not there, or files it would not forget without --forget-missing. What
// the register had from them is kept, and each is named on standard error.
constexpr int RegisterExitIncomplete = 75;

struct TRegisterCommandLine {
    QString command;  // init, scan, report, list, statement, set, grant; empty: the window
    QString error;    // wrong usage, when not empty
    bool help = false;
    bool version = false;
    QString registerAddress;     // --register; empty: TALVIK_REGISTER, else DATA/register.sqlite
    QStringList folders;         // scan: folders besides the data root
    bool forgetMissing = false;  // scan: forget gone files even when they are many
    bool quiet = false;          // scan: no progress on a terminal
    std::optional<int> user, year;
    std::vector<int> users;  // statement: every --user given
    TReportFormat format = TReportFormat::Tsv;
    QString output;     // report, list, statement: the file to write; empty: standard output (statement: its own name)
    QString outputDir;  // statement: the folder for the statements of several workers
    double investigationLevelMSv = 0;  // set investigation-level
    QString grantKind, grantRole;      // grant KIND ROLE (a worker's user ID in user)
};

TRegisterCommandLine ParseRegisterCommandLine(const QStringList& arguments);  // without the program name
QString RegisterUsageText();

// What draws a statement as a document (the layer above the register, which has the
// fonts); without it statement is refused.
using TStatementDrawing = QByteArray (*)(const TDoseStatement& statement);

// Runs the command with the current folder as the data root; returns the exit status.
// Without a command it is a usage error: the window is the program's, not this runner's.
int RunRegisterCommand(const TRegisterCommandLine& options, QTextStream& out, QTextStream& err,
                       TStatementDrawing drawStatement = nullptr);
