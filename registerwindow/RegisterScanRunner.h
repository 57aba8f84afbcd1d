// The window's scan, off the user-interface thread: a thread of its own opens its own
// connection to the register (a Qt SQL connection belongs to the thread that made it),
// scans the data root and this PC's added folders, and reports progress and the outcome
// to the window through queued calls. Cancel sets the flag the scan checks while it
// walks, between files and between transactions, and that ends a call to the register
// still running a moment later: the scan stops within a second, and what it stored
// stays, whole.
#pragma once

#include <atomic>
#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "register/RegisterAddress.h"
#include "register/RegisterScan.h"

class QThread;

struct TScanOutcome {
    bool Ok = false;
    bool Opened = false;  // the register could be opened for writing
    QString Error;        // when not Ok: why the register could not be read or written
    TScanSummary Summary;
    QStringList Missing;         // added folders that are not there now, not scanned
    bool ForgetMissing = false;  // the scan was to forget gone files however many
};

class TScanRunner : public QObject {
    Q_OBJECT
public:
    explicit TScanRunner(QObject* parent = nullptr);
    // Cancels a running scan and waits for it to stop.
    ~TScanRunner() override;

    // Starts a scan; false when one is running.
    bool Start(const TRegisterAddress& address, const QString& dataRoot, bool forgetMissing = false);
    void Cancel();
    bool Running() const { return thread_ != nullptr; }
    bool Cancelling() const { return cancel_.load(); }
    // Cancels and waits, at most waitMs (-1: as long as it takes); the stopped scan's
    // outcome is not delivered. False when the scan has not ended by then (a call
    // the system does not return from): it is still Running.
    bool Stop(int waitMs = -1);

    // Called in the scanning thread after each step of progress, once the window has
    // been told of it; a test's hand on the scan's pace. Set before Start.
    std::function<void(int done, int total)> ScanThreadObserver;

signals:
    // Coalesced: the latest count when the window is ready for it, not every file.
    void Progress(int done, int total);
    void Finished(const TScanOutcome& outcome);

private:
    QThread* thread_ = nullptr;
    int generation_ = 0;  // of the scan whose calls the window still takes; user-interface thread only
    std::atomic<bool> cancel_{false};
    std::atomic<bool> progressPosted_{false};
    std::atomic<int> done_{0}, total_{0};
};
