// The main window's help: F1 opens the manual and Ctrl+Q quits wherever the keyboard
// is in the program; the window's menu (the right button, or the menu key where no
// control has a menu of its own) holds both and the About box.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QShortcut>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "gui/ErrorReport.h"
#include "register/RegisterChoice.h"
#include "windows/Help.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
}  // namespace

void TMainWindow::SetupHelp() {
    // Also in the time distribution window, which is a window of its own.
    new QShortcut(
        QKeySequence::HelpContents, this, [] { RunHandler([] { OpenManual(); }); }, Qt::ApplicationShortcut);
    new QShortcut(
        QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { close(); }, Qt::ApplicationShortcut);
}

void TMainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* manual = menu.addAction(L10n::tr("&Manual"));
    manual->setShortcut(QKeySequence::HelpContents);
    QAction* about = menu.addAction(L10n::tr("&About Talvik"));
    menu.addSeparator();
    QAction* quit = menu.addAction(L10n::tr("&Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == manual)
        RunHandler([] { OpenManual(); });
    else if (chosen == about)
        RunHandler([this] { ShowAboutBox(); });
    else if (chosen == quit)
        close();
}

void TMainWindow::ShowAboutBox() {
    const QString root = Talvik().DataRootDirectory;
    ShowAbout({QStringLiteral("Talvik"),
               L10n::tr("Control and evaluation of the Talvik air-sampling dosimeter for inhaled alpha and "
                        "beta radioactivity."),
               QDir(root).filePath(QStringLiteral("DATA")), RegisterOfDataRoot(root)});
}
