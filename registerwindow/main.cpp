// talvik-register: the dose register's window, or given a command its command line.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include "RegisterApplication.h"
#include "RegisterWindow.h"
#include "gui/ErrorReport.h"
#include "platform/Translations.h"
#include "register/RegisterCommandLine.h"
#include "statement/DoseStatementPdf.h"
#include "web/ServeCommand.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt Gui looks for the session's runtime folder when it starts and warns where there is
// none (root over ssh, cron); drawing a statement needs none, and its standard error is
// for what concerns the statements.
void WithoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    previousHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    // The web view draws the dose plot without a display.
    if (IsServeCommand(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        InstallTranslations(app);
        QTextStream out(stdout);
        QTextStream err(stderr);
        const int status = RunServeCommand(arguments, out, err);
        out.flush();
        err.flush();
        return status;
    }
    TRegisterCommandLine options = ParseRegisterCommandLine(arguments);

    // A command needs no display. A statement needs fonts, which an application of Qt
    // Gui has on the offscreen platform as well, so it is drawn over ssh or in cron too.
    if (!options.command.isEmpty() || options.help || options.version || !options.error.isEmpty()) {
        const bool drawing = options.command == QLatin1String("statement") && options.error.isEmpty();
        if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (drawing) previousHandler = qInstallMessageHandler(WithoutRuntimeFolderWarning);
        std::unique_ptr<QCoreApplication> app =
            drawing ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
        InstallTranslations(*app);
        options = ParseRegisterCommandLine(arguments);  // its messages in the user's language
        QTextStream out(stdout);
        QTextStream err(stderr);
        const int status = RunRegisterCommand(options, out, err, DoseStatementPdf);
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
    AddHelpMenu(window);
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
