// Start-up: the records first, then the toolkit and the windows, then the event loop.
// Given a batch command, the program runs it without opening a window.
#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QTextStream>
#include <QTimer>

#include "CommandLine.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "TalvikMain.h"
#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "gui/Fonts.h"
#include "link/LineTrace.h"
#include "link/LinkLog.h"
#include "platform/FileNames.h"
#include "platform/QtSerialPort.h"
#include "platform/RegionalSettings.h"
#include "platform/Translations.h"
#include "simulator/SimulatedPorts.h"

namespace {
// A batch command's standard error carries its own messages and the program's own
// log (when switched on), not the toolkit's notes about the environment.
void QuietToolkit(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool own = context.category && qstrncmp(context.category, "talvik.", 7) == 0;
    if (own)
        fprintf(stderr, "%s: %s\n", context.category, qPrintable(message));
    else if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// The program's icon in every size it was rendered in.
QIcon ProgramIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(sizes.filePath(size + QStringLiteral("/org.talvik.Talvik.png")));
    return icon;
}

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    // A data file may be named in bytes that are no UTF-8; its name must reach it.
    for (int i = 1; i < argc; ++i) arguments << DecodeFileName(QByteArray(argv[i]));
    return arguments;
}
}  // namespace

int main(int argc, char** argv) {
    TCommandLine options = ParseCommandLine(Arguments(argc, argv));
    // A batch command opens no window and needs no display.
    if (options.batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (options.batch) qInstallMessageHandler(QuietToolkit);
    if (options.verbose) LogVerbosely();

    InitialiseTalvikState();
    if (!options.dataRoot.isEmpty()) Talvik().DataRootDirectory = options.dataRoot;
    TalvikApplication app(argc, argv);
    // The texts follow the user's language, which takes the application; the command
    // line is read again so that its messages are in that language too.
    InstallTranslations(app);
    options = ParseCommandLine(Arguments(argc, argv));
    InstallFontSubstitutions();
    for (const QString& device : options.devices) SystemPortProvider::AddExtraDevice(device);
    // A trace is asked for to record a fault; one that cannot be written must not pass
    // unnoticed, and a batch command does not run without it.
    const QString trace = options.traceFile.isEmpty() ? qEnvironmentVariable("TALVIK_LINE_TRACE") : options.traceFile;
    QString traceFailure;
    if (!trace.isEmpty() && !SetLineTraceFile(trace, &traceFailure)) {
        traceFailure =
            QCoreApplication::translate("CommandLine", "Cannot create file \"%1\". %2").arg(trace, traceFailure);
        QTextStream(stderr) << traceFailure << '\n';
    }
    if (options.simulator) InstallSimulatedPorts();

    if (options.batch) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        const bool runs = options.error.isEmpty() && !options.help;  // help and usage need no trace
        const int status = runs && !traceFailure.isEmpty() ? ExitIoError : RunBatchCommand(options, out, err);
        FreeTalvikRecords();
        return status;
    }

    // One window per user and display: a data file opened from the file manager while
    // the program runs opens there. A start with simulated instruments is a window of
    // its own, and so is one with options that only it can honour (its own data root,
    // trace, regional forms or log); those do not hand anything over.
    TInstanceServer instances;
    if (const QString name = InstanceSocketName(); !name.isEmpty() && !options.simulator) {
        const bool ownOptions =
            !options.dataRoot.isEmpty() || !trace.isEmpty() || !options.locale.isEmpty() || options.verbose;
        TOpenRequest request{SharedClockMs(), options.dataFile, {}};
        for (const QString& device : options.devices) request.Devices << QFileInfo(device).absoluteFilePath();
        if (ownOptions)
            instances.Listen(name);
        else if (HandOverOrListen(name, request, &instances))
            return 0;
    }

    // Every title is its window's own caption: no display name for the toolkit to
    // append to it. The boxes without a caption of their own carry the program's.
    SetMessageBoxTitle(QString::fromLatin1(ProgramCaption));
    app.setWindowIcon(ProgramIcon());
    app.setDesktopFileName(QStringLiteral("org.talvik.Talvik"));
    if (!options.locale.isEmpty()) SetRegional(RegionalForms::FromLocale(QLocale(options.locale)));
    CreateTalvikWindows();
    QObject::connect(&instances, &TInstanceServer::Requested, MainWindow, &TMainWindow::TakeOpenRequest);
    MainWindow->show();
    // Opened from inside the event loop, so that a message of the load (a file that
    // cannot be loaded) shows over the window instead of before it.
    if (!options.dataFile.isEmpty())
        QTimer::singleShot(0, MainWindow,
                           [file = options.dataFile] { RunHandler([&file] { MainWindow->OpenDataFile(file); }); });
    const int status = app.exec();
    DestroyTalvikWindows();
    FreeTalvikRecords();
    return status;
}
