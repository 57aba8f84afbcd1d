#include "RegisterApplication.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include "RegisterWindow.h"
#include "gui/Dialogs.h"
#include "gui/Fonts.h"

void PrepareRegisterApplication(QApplication& app) {
    // QSettings keeps the window's choices in ~/.config/Talvik/talvik-register.conf.
    app.setOrganizationName(QStringLiteral("Talvik"));
    app.setApplicationName(QStringLiteral("talvik-register"));
    InstallFontSubstitutions();
    SetMessageBoxTitle(QString::fromLatin1(RegisterWindowCaption));
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(
            sizes.filePath(size + QLatin1Char('/') + QLatin1String(RegisterDesktopId) + QStringLiteral(".png")));
    app.setWindowIcon(icon);
    app.setDesktopFileName(QLatin1String(RegisterDesktopId));
}
