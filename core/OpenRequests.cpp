// Data files handed over by later starts of the program (a file opened from the file
// manager while the program runs), taken in between two handlers.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "MainWindow.h"
#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "platform/QtSerialPort.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
}  // namespace

void TMainWindow::TakeOpenRequest(const TOpenRequest& request) {
    openRequests_.push_back(request);
    TakeWaitingOpenRequests();
}

void TMainWindow::TakeWaitingOpenRequests() {
    // A handler waiting in a box (a question, the comment of a save, a file dialog) or
    // in a download holds the records; a file loaded under it would be saved or
    // overwritten as the handler goes on. The requests wait until it has ended.
    if (QApplication::activeModalWidget() || Downloads.UnderWay()) {
        if (!openRequestsLater_) {
            openRequestsLater_ = new QTimer(this);
            openRequestsLater_->setSingleShot(true);
            connect(openRequestsLater_, &QTimer::timeout, this, [this] { TakeWaitingOpenRequests(); });
        }
        openRequestsLater_->start(250);
        return;
    }
    while (!openRequests_.empty()) {
        const TOpenRequest request = openRequests_.front();
        openRequests_.erase(openRequests_.begin());
        for (const QString& device : request.Devices) SystemPortProvider::AddExtraDevice(device);
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        if (request.DataFile.isEmpty()) continue;
        if (Downloads.Covers(request.SentAt)) {
            // The download's data are what the window shows now; they stay.
            ActiveDialogs().ShowMessage(
                L10n::tr("\"%1\" was not opened: it came while a download from the instrument was under way. "
                         "Open it again to load it.")
                    .arg(QFileInfo(request.DataFile).fileName()));
            continue;
        }
        RunHandler([this, &request] { OpenDataFile(request.DataFile); });
    }
}
