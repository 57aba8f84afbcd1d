#include "RegisterScanRunner.h"

#include <QThread>

#include "register/DoseRegister.h"

TScanRunner::TScanRunner(QObject* parent) : QObject(parent) {}

TScanRunner::~TScanRunner() { Stop(); }

bool TScanRunner::Start(const TRegisterAddress& address, const QString& dataRoot) {
    if (thread_) return false;
    cancel_ = false;
    progressPosted_ = false;
    done_ = 0;
    total_ = 0;
    const int generation = ++generation_;
    thread_ = QThread::create([this, address, dataRoot, generation, observer = ScanThreadObserver] {
        TScanOutcome outcome;
        {
            TDoseRegister reg;
            QStringList folders;
            TScanOptions options;
            options.Cancel = &cancel_;
            options.Progress = [&](int done, int total) {
                done_ = done;
                total_ = total;
                // One queued call at a time: the window paints the latest count, and a
                // fast scan does not flood its event queue with ten thousand of them.
                if (!progressPosted_.exchange(true))
                    QMetaObject::invokeMethod(
                        this,
                        [this, generation] {
                            if (generation != generation_) return;
                            progressPosted_ = false;
                            emit Progress(done_, total_);
                        },
                        Qt::QueuedConnection);
                if (observer) observer(done, total);
            };
            outcome.Ok = reg.Open(address, TDoseRegister::TOpenMode::Create, outcome.Error) &&
                         FoldersToScan(reg, dataRoot, {}, folders, outcome.Missing, outcome.Error) &&
                         ScanFolders(reg, folders, options, outcome.Summary, outcome.Error);
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, outcome] {
                if (generation != generation_) return;  // stopped, and forgotten
                // The thread has ended its work; it is gone before the window hears of it.
                thread_->wait();
                delete thread_;
                thread_ = nullptr;
                emit Progress(done_, total_);
                emit Finished(outcome);
            },
            Qt::QueuedConnection);
    });
    thread_->start();
    return true;
}

void TScanRunner::Cancel() { cancel_ = true; }

void TScanRunner::Stop() {
    if (!thread_) return;
    ++generation_;
    cancel_ = true;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}
