// The register's database connection: opening it as asked (SQLite for writing, or for
// reading without a single write; PostgreSQL with the address as libpq reads it), and
// the guard that keeps every call on it within bounds: a server that stops answering
// (a frozen host, a cut line the kernel still keeps open) and a scan the user cancelled
// end within their bound, whatever the call was waiting for.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QString>

#include "RegisterAddress.h"
#include "RegisterSchema.h"

// Opens the Qt SQL connection of that name. Reading an SQLite register writes nothing:
// it opens the file read-only, or, in a folder this user cannot write where no scan is
// running, as an unchanging file. False with the reason.
bool ConnectRegister(const TRegisterAddress& address, bool writing, const QString& connectionName, QString& error);

// How long a PostgreSQL statement may take, in ms, as the server was told (the
// address's options, PGOPTIONS, or 60 s set here); 0 for no bound.
int StatementTimeoutMs(const QString& connectionName, const TRegisterAddress& address, QString& error);

class TCallGuard {
public:
    TCallGuard(const QString& connectionName, TDialect dialect);
    ~TCallGuard();
    TCallGuard(const TCallGuard&) = delete;
    TCallGuard& operator=(const TCallGuard&) = delete;

    // A call that has seen no answer for this long is ended (0: never).
    void SetBound(int ms);
    // A call still running this long after the flag was set is ended (0.3 s).
    void SetCancel(const std::atomic<bool>* cancel);

    // Around every call on the connection; Progress when an answer came.
    void Begin();
    void Progress();
    void End();
    // A call was ended: by the bound (the connection is gone then) or by the cancel.
    bool TimedOut() const { return timedOut_; }
    bool Cancelled() const { return cancelledCall_; }
    int Bound() const { return boundMs_; }

    // SQLite's wait for another writer's lock: up to a minute, less when cancelled.
    bool KeepWaiting(int attempt);

private:
    void Watch();
    void EndCall();
    static qint64 Now();

    TDialect dialect_;
    void* sqlite_ = nullptr;  // sqlite3*
    int socket_ = -1;         // the PostgreSQL connection's
    std::atomic<int> boundMs_{0};
    std::atomic<const std::atomic<bool>*> cancel_{nullptr};
    std::atomic<qint64> busySince_{0}, answeredAt_{0}, waitingSince_{0};
    std::atomic<bool> timedOut_{false}, cancelledCall_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};
