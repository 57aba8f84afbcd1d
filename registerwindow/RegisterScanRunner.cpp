#include "RegisterScanRunner.h"

#include <QThread>

#include "register/DoseRegister.h"

TScanRunner::TScanRunner(QObject* parent) : QObject(parent) {}

TScanRunner::~TScanRunner() { Stop(); }

bool TScanRunner::Start(const TRegisterAddress& address, const QString& dataRoot, bool forgetMissing) {
    if (thread_) return false;
    cancel_ = false;
    progressPosted_ = false;
    done_ = 0;
    total_ = 0;
    const int generation = ++generation_;
    thread_ = QThread::create([this, address, dataRoot, generation, forgetMissing, observer = ScanThreadObserver] {
        TScanOutcome outcome;
        outcome.ForgetMissing = forgetMissing;
        {
            TDoseRegister reg;
            reg.SetCancel(&cancel_);  // also while it opens: bringing an old register up to date takes long
            QStringList folders;
            TScanOptions options;
            options.Cancel = &cancel_;
            options.ForgetMissing = forgetMissing;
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
            outcome.Opened = reg.Open(address, TDoseRegister::TOpenMode::Write, outcome.Error);
            outcome.Ok = outcome.Opened && FoldersToScan(reg, dataRoot, {}, folders, outcome.Missing, outcome.Error) &&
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

bool TScanRunner::Stop(int waitMs) {
    if (!thread_) return true;
    ++generation_;
    cancel_ = true;
    if (!thread_->wait(waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs))) return false;
    delete thread_;
    thread_ = nullptr;
    return true;
}
