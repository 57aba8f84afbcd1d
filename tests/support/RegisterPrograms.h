// talvik-register run as a user runs it: in a folder (the data root), with a settings
// folder of its own (which keeps its PC's identity), and, where the system's
// permissions are the point, as a user they apply to (root is refused nothing, so a
// test running as root runs the program as nobody).
#pragma once

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QStringList>

#include "support/Programs.h"

inline QString RegisterProgram() { return BinaryDir() + QStringLiteral("/talvik-register"); }

// Whether RunRegister with asUser runs the program as another user than the test's.
inline bool RunsAsNobody() { return geteuid() == 0; }

// environment: NAME=VALUE settings besides the test's own (TALVIK_REGISTER left out);
// configHome: XDG_CONFIG_HOME of the run, when given.
inline TProgramRun RunRegister(const QStringList& arguments, const QString& folder, const QString& configHome = {},
                               const QStringList& environment = {}, bool asUser = false, int timeoutMs = 120000) {
    QStringList settings = environment;
    if (!configHome.isEmpty()) settings << QStringLiteral("XDG_CONFIG_HOME=") + configHome;
    QStringList command = QStringList{QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("TALVIK_REGISTER")} +
                          settings + QStringList{RegisterProgram()} + arguments;
    if (asUser && RunsAsNobody())
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"),
                              QStringLiteral("--")} +
                  command;
    return RunProgram(command.takeFirst(), command, folder, timeoutMs);
}

// talvik-register on a PC of its own: its own host name (a UTS namespace), and its own
// tree mounted at one and the same folder (a mount namespace), in which it runs; as two
// PCs of one name that keep different files under the same path. Without root the
// namespaces are a user namespace's.
inline TProgramRun RunRegisterOnPc(const QString& hostName, const QString& tree, const QString& folder,
                                   const QString& configHome, const QStringList& arguments) {
    QStringList command{QStringLiteral("unshare")};
    if (geteuid() != 0) command << QStringLiteral("-r");
    command << QStringLiteral("-u") << QStringLiteral("-m") << QStringLiteral("--") << QStringLiteral("sh")
            << QStringLiteral("-c")
            << QStringLiteral("hostname \"$1\" && mount --bind \"$2\" \"$3\" && cd \"$3\" && shift 3 && exec \"$@\"")
            << QStringLiteral("sh") << hostName << tree << folder << QStringLiteral("env") << QStringLiteral("-u")
            << QStringLiteral("TALVIK_REGISTER") << QStringLiteral("XDG_CONFIG_HOME=") + configHome << RegisterProgram()
            << arguments;
    return RunProgram(command.takeFirst(), command, folder);
}
