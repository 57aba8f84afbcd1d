// The command line of talvik-register: init, scan, report, list, set, grant. It runs the register's
// operations and shows no window.
#pragma once

#include <optional>

#include <QStringList>
#include <QTextStream>

#include "RegisterReport.h"

// Exit statuses, as the program's own command line has them.
constexpr int RegisterExitUsage = 64;        // wrong usage
constexpr int RegisterExitUnavailable = 74;  // the register cannot be read or written
// A scan that could not look at everything: a folder or file that cannot be read, a
// folder that is not there, or files it would not forget without --forget-missing. What
// the register had from them is kept, and each is named on standard error.
constexpr int RegisterExitIncomplete = 75;

struct TRegisterCommandLine {
    QString command;  // init, scan, report, list, set, grant; empty: the window
    QString error;    // wrong usage, when not empty
    bool help = false;
    QString registerAddress;     // --register; empty: TALVIK_REGISTER, else DATA/register.sqlite
    QStringList folders;         // scan: folders besides the data root
    bool forgetMissing = false;  // scan: forget gone files even when they are many
    std::optional<int> user, year;
    TReportFormat format = TReportFormat::Tsv;
    QString output;                    // report, list: the file to write; empty: standard output
    double investigationLevelMSv = 0;  // set investigation-level
    QString grantKind, grantRole;      // grant KIND ROLE (a worker's user ID in user)
};

TRegisterCommandLine ParseRegisterCommandLine(const QStringList& arguments);  // without the program name
QString RegisterUsageText();

// Runs the command with the current folder as the data root; returns the exit status.
// Without a command it is a usage error: the window is the program's, not this runner's.
int RunRegisterCommand(const TRegisterCommandLine& options, QTextStream& out, QTextStream& err);
