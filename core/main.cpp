// Start-up: the records first, then the toolkit and the windows, then the event loop.
#include <QStringList>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "platform/ErrorReport.h"

int main(int argc, char** argv) {
    InitialiseTalvikState();
    TalvikApplication app(argc, argv);
    app.setApplicationDisplayName(QString::fromLatin1(ProgramCaption));
    CreateTalvikWindows();
    MainWindow->show();
    const int status = app.exec();
    DestroyTalvikWindows();
    FreeTalvikRecords();
    return status;
}
