/*
 * Builds the command-line texts every program shares: the version line, the translated bug-report
 * line and wrong-call message; the exit statuses are checked against sysexits.h when compiling.
 */
#include "ProgramInfo.h"

#include <sysexits.h>

#include <QCoreApplication>

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(ProgramInfo)
};
}  // namespace

static_assert(ExitUsage == EX_USAGE && ExitDataError == EX_DATAERR && ExitNoInput == EX_NOINPUT &&
              ExitOsError == EX_OSERR && ExitIoError == EX_IOERR);

QString VersionText(const QString& program) { return program + QStringLiteral(" " TALVIK_VERSION); }

QString BugReportText() { return L10n::tr("Report bugs to: %1").arg(QStringLiteral(TALVIK_CONTACT)); }

QString UsageErrorText(const QString& program, const QString& error) {
    // %1 appears twice: the program name heads both the error and the help hint.
    return L10n::tr("%1: %2\nTry '%1 --help'.\n").arg(program, error);
}
