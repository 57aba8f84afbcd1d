// Start-up: the records first, then the toolkit and the windows, then the event loop.
// Given a batch command, the program runs it without opening a window.
#include <cstdio>

#include <QTextStream>

#include "CommandLine.h"
#include "MainWindow.h"
#include "TalvikMain.h"
#include "link/LineTrace.h"
#include "link/LinkLog.h"
#include "gui/ErrorReport.h"
#include "gui/Fonts.h"
#include "platform/QtSerialPort.h"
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

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
}  // namespace

int main(int argc, char** argv) {
    const TCommandLine options = ParseCommandLine(Arguments(argc, argv));
    // A batch command opens no window and needs no display.
    if (options.batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (options.batch) qInstallMessageHandler(QuietToolkit);
    if (options.verbose) LogVerbosely();

    InitialiseTalvikState();
    TalvikApplication app(argc, argv);
    app.setApplicationDisplayName(QString::fromLatin1(ProgramCaption));
    InstallFontSubstitutions();
    for (const QString& device : options.devices) SystemPortProvider::AddExtraDevice(device);
    if (!options.traceFile.isEmpty()) SetLineTraceFile(options.traceFile);
    if (options.simulator) InstallSimulatedPorts();

    if (options.batch) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        const int status = RunBatchCommand(options, out, err);
        FreeTalvikRecords();
        return status;
    }

    CreateTalvikWindows();
    MainWindow->show();
    const int status = app.exec();
    DestroyTalvikWindows();
    FreeTalvikRecords();
    return status;
}
