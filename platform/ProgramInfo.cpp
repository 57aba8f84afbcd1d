#include "ProgramInfo.h"

#include <sysexits.h>

static_assert(ExitUsage == EX_USAGE && ExitDataError == EX_DATAERR && ExitNoInput == EX_NOINPUT &&
              ExitOsError == EX_OSERR && ExitIoError == EX_IOERR);

QString VersionText(const QString& program) { return program + QStringLiteral(" " TALVIK_VERSION); }

QString BugReportText() { return QStringLiteral("Report bugs to: " TALVIK_CONTACT); }

QString UsageErrorText(const QString& program, const QString& error) {
    return QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, error);
}
