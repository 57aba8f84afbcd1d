// What every program of the package says alike on its command line: its version,
// where to report bugs, how a wrong call ends, and the exit statuses. The statuses
// are those of sysexits.h, so that a script can tell a wrong call from a file that
// could not be read or written, whichever of the programs it ran.
#pragma once

#include <QString>

constexpr int ExitUsage = 64;      // wrong usage
constexpr int ExitDataError = 65;  // a text or time stamp that cannot be converted
constexpr int ExitNoInput = 66;    // an input file that cannot be read
constexpr int ExitOsError = 71;    // the system refused what the program needs (a pseudo-terminal)
constexpr int ExitIoError = 74;    // a folder or file that cannot be written

// "talvik 1.2.0": the program's name and the package's version, for --version.
QString VersionText(const QString& program);

// The last line of every --help: where to report bugs.
QString BugReportText();

// A wrong call's message on standard error: "program: error" and where to look.
QString UsageErrorText(const QString& program, const QString& error);
