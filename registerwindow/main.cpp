// talvik-register: the dose register's window, or given a command its command line.
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include "RegisterApplication.h"
#include "RegisterWindow.h"
#include "gui/ErrorReport.h"
#include "platform/Translations.h"
#include "register/RegisterCommandLine.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    TRegisterCommandLine options = ParseRegisterCommandLine(arguments);

    // A command needs no display.
    if (!options.command.isEmpty() || options.help || !options.error.isEmpty()) {
        QCoreApplication app(argc, argv);
        InstallTranslations(app);
        options = ParseRegisterCommandLine(arguments);  // its messages in the user's language
        QTextStream out(stdout);
        QTextStream err(stderr);
        const int status = RunRegisterCommand(options, out, err);
        out.flush();
        err.flush();
        return status;
    }

    TalvikApplication app(argc, argv);
    InstallTranslations(app);
    PrepareRegisterApplication(app);
    QSettings settings;
    TRegisterWindowSetup setup;
    setup.DataRoot = QDir::currentPath();
    setup.RegisterArgument = options.registerAddress;
    setup.RegisterEnvironment = qEnvironmentVariable(RegisterEnvironmentVariable);
    setup.Settings = &settings;
    TRegisterWindow window(setup);
    AddHelpMenu(window, setup.DataRoot);
    window.show();
    // Once the window is on screen: a register that cannot be opened is then said in front of it.
    QTimer::singleShot(0, &window, [&window] { window.Start(); });
    const int status = app.exec();
    // A scan that a call to the system still holds (the window waited for it a while)
    // must not keep the process alive once its window is gone: what it committed stays,
    // and the database undoes what it had not.
    if (window.Scanner().Running()) {
        settings.sync();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
