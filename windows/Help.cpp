/*
 * Finds the manual beside the running program, opens it with the desktop's handler for local
 * files, and builds the About text. Failures are shown through the active dialogs, not thrown.
 * ManualFile takes the folder as a parameter, and OpenManual passes the executable's folder.
 */
#include "Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "gui/Dialogs.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Help)
};
}  // namespace

QString ManualFile(const QString& programFolder) {
    const QDir folder(programFolder);
    // The installed location is tried before the build location; the first regular file wins, with
    // symbolic links resolved.
    for (const char* relative : {TALVIK_MANUAL_INSTALLED, TALVIK_MANUAL_BUILT}) {
        const QFileInfo manual(folder.filePath(QLatin1String(relative)));
        if (manual.isFile()) return manual.canonicalFilePath();
    }
    return {};
}

void OpenManual() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString manual = ManualFile(folder);
    if (manual.isEmpty()) {
        ActiveDialogs().ShowError(
            L10n::tr("The manual was not found. The package installs it as /usr/share/doc/talvik/manual.html; "
                     "this program looks for it as \"%1\".")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).filePath(TALVIK_MANUAL_INSTALLED)))));
        return;
    }
    // A false result means no handler could be started; the message gives the file's path so the
    // user can open it by hand.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        ActiveDialogs().ShowError(L10n::tr("No program to show the manual could be started: the desktop opens "
                                           "it with xdg-open (the package xdg-utils). The manual is the file "
                                           "\"%1\".")
                                      .arg(QDir::toNativeSeparators(manual)));
}

QString AboutText(const TAboutFacts& facts) {
    return L10n::tr(
               "%1 %2\n%3\n\n"
               "Licence: GPL-3.0-or-later. This program is free software: you may pass it on and change "
               "it under the GNU General Public License, version 3 or any later version. It comes "
               "without any warranty.\n\n"
               "Data folder: %4\n"
               "Register: %5")
        .arg(facts.Program, QLatin1String(TALVIK_VERSION), facts.Purpose, QDir::toNativeSeparators(facts.DataFolder),
             facts.Register);
}

void ShowAbout(const TAboutFacts& facts) {
    ActiveDialogs().ShowAbout(L10n::tr("About %1").arg(facts.Program), AboutText(facts));
}
