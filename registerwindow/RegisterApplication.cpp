/*
 * Sets up the process for the register window and gives that window its Help menu.
 * PrepareRegisterApplication has to run before the window is made, so that the settings names,
 * font substitutions, message box title and icon already apply to it. AddHelpMenu then adds the
 * manual and About entries to a window that already exists.
 */
#include "RegisterApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QMenuBar>

#include "RegisterWindow.h"
#include "gui/Dialogs.h"
#include "gui/Fonts.h"
#include "register/RegisterChoice.h"
#include "windows/Help.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

void PrepareRegisterApplication(QApplication& app) {
    // QSettings keeps the window's choices in ~/.config/Talvik/talvik-register.conf.
    app.setOrganizationName(QLatin1String(RegisterSettingsOrganization));
    app.setApplicationName(QLatin1String(RegisterSettingsProgram));
    InstallFontSubstitutions();
    SetMessageBoxTitle(QString::fromLatin1(RegisterWindowCaption));
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    // Each subdirectory under :/icons counts as one icon size, and from it the PNG named by the
    // desktop id is added, so QIcon can pick the nearest size.
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(
            sizes.filePath(size + QLatin1Char('/') + QLatin1String(RegisterDesktopId) + QStringLiteral(".png")));
    app.setWindowIcon(icon);
    app.setDesktopFileName(QLatin1String(RegisterDesktopId));
}

void AddHelpMenu(TRegisterWindow& window) {
    QMenu* help = window.menuBar()->addMenu(L10n::tr("&Help"));
    help->addAction(L10n::tr("&Manual"), QKeySequence::HelpContents, &window, [] { OpenManual(); });
    // The lambda captures the window by reference, so the data folder and register address are
    // read when About is clicked, not when the menu is built.
    help->addAction(L10n::tr("&About Talvik Dose Register"), &window, [&window] {
        ShowAbout({QLatin1String(RegisterWindowCaption),
                   L10n::tr("The dose register of the Talvik dosimeter's measurements: every worker's "
                            "committed dose per year and over five years against the limits."),
                   QDir(window.DataRoot()).filePath(QStringLiteral("DATA")), window.Register().Address.Text()});
    });
}
