// The dose register's storage: an index of the data files and of the measurements they
// hold, in SQLite or PostgreSQL through Qt SQL. The files stay the truth; the register
// never writes one and can be deleted and rebuilt from them at any time.
//
// Files belong to the PC that registered them (a path means a file only there). Copies
// of one measurement (a READ during sampling and the STOP at its end, a file saved
// twice) count once, as the copy with the most intervals; files of one instrument and
// start that are no copies of each other count each on their own. Files are stored or
// forgotten in transactions of a batch of them, so several PCs scanning into one server
// never duplicate or lose a measurement and a killed scan leaves none half-registered.
//
// One object holds one database connection and is used in the thread that opened it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "RegisterAddress.h"
#include "RegisterIdentity.h"
#include "RegisterRecords.h"
#include "RegisterSchema.h"

struct TKnownFile {
    qint64 Size = 0;
    qint64 ModifiedMs = 0;
    bool Registered = false;  // counts (not skipped)
};

// Measurements of one instrument and start that are not copies of each other.
struct TSameStart {
    int SerialNumber = 0;
    QString Start;
    std::vector<int> Users;  // of each measurement
};

class TCallGuard;

class TDoseRegister {
public:
    TDoseRegister();
    ~TDoseRegister();
    TDoseRegister(const TDoseRegister&) = delete;
    TDoseRegister& operator=(const TDoseRegister&) = delete;

    enum class TOpenMode {
        Read,   // no write at all; the register must exist and be of this program's schema
        Write,  // makes the SQLite file and its folder when missing, and the schema up to date
        // As Write, but for the site's settings and roles only: no PC is taken, so an
        // officer who may set the investigation level need not write the PCs' table.
        Settings,
    };
    // Connects. On failure error holds the reason.
    bool Open(const TRegisterAddress& address, TOpenMode mode, QString& error);
    bool IsOpen() const { return open_; }
    // Opening for reading failed because the register is not there yet or is older
    // than this program: a scan (or init) makes it or brings it up to date.
    bool NeedsWriting() const { return needsWriting_; }
    const TRegisterAddress& Address() const { return address_; }

    // The PC whose files are stored, forgotten and listed as known. Opening for writing
    // takes this PC's identity (ThisPc) unless one was set before.
    const TPcIdentity& Pc() const { return pc_; }
    void SetPc(const TPcIdentity& pc) { pc_ = pc; }

    // A call still running 0.3 s after the flag is set ends, failing; the scan's
    // transaction then leaves the register as it was.
    void SetCancel(const std::atomic<bool>* cancel);

    // The files this PC has registered or skipped, by path.
    bool KnownFiles(QHash<QString, TKnownFile>& files, QString& error);
    // Registers files (or records why they were skipped), replacing what was known of
    // them, and settles which copies count; all in one transaction.
    bool StoreFiles(const std::vector<TFileFacts>& files, QString& error);
    bool StoreFile(const TFileFacts& facts, QString& error);
    // Forgets files of this PC that are gone, in one transaction.
    bool ForgetFiles(const QStringList& paths, QString& error);
    // How many files a scan stores per transaction. A batch is registered whole or not
    // at all, like a single file. SQLite locks the whole register for its one writer
    // anyway; a batch there saves writing the same pages again for every file. On
    // PostgreSQL a batch saves a commit (a flush of the server's log) and the sums'
    // recount per file; it is smaller there, so that scans of several PCs hold their
    // locks briefly (two that wait for each other are told by the server, and one does
    // its batch again).
    int FilesPerTransaction() const;
    // Every file that was skipped, of every PC.
    bool SkippedFiles(std::vector<TSkippedFile>& files, QString& error);
    // Every instrument and start of which several measurements count.
    bool SameStarts(std::vector<TSameStart>& starts, QString& error);

    // Sums per worker and calendar year (FiveYearUSv and Status left at their defaults),
    // sorted by user ID and year; a filter left empty takes all.
    bool YearSums(std::optional<int> user, std::optional<int> fromYear, std::optional<int> toYear,
                  std::vector<TWorkerYear>& rows, QString& error);
    // The years that hold sums, newest first; of one worker when user is given. The
    // rows a reader may not see count for nothing here either.
    bool Years(std::optional<int> user, std::vector<int>& years, QString& error);
    // The measurements of one worker as they count, by start.
    bool Measurements(int user, std::optional<int> year, std::vector<TWorkerMeasurement>& rows, QString& error);

    // The folders this PC scans besides its data root (absolute paths, sorted), kept
    // per PC in the register so that the window and the command line take the same.
    bool AddedFolders(QStringList& folders, QString& error);
    bool SetAddedFolders(const QStringList& folders, QString& error);

    // The investigation level every PC of the site reports against.
    bool InvestigationLevel(double& mSv, QString& error);
    bool SetInvestigationLevel(double mSv, QString& error);

    // A text that changes whenever what this connection reads may have changed: on
    // SQLite the connection's data version (another connection, of any process,
    // committed), on PostgreSQL the transaction's snapshot (equal snapshots see equal
    // rows; read first in a repeatable-read transaction, it is the one the transaction
    // reads with).
    bool ChangeStamp(QString& stamp, QString& error);

    // For tests and tools that look into the tables themselves.
    QString ConnectionName() const { return connectionName_; }

private:
    struct TStatements;
    struct TReadQueries;
    bool Writable(QString& error) const;
    bool BringUpToDate(QString& error);
    bool TakePc(QString& error);
    bool Prepare(QString& error);
    bool InTransaction(const std::function<bool(QString&)>& work, QString& error);
    bool Query(const QString& sql, const QVariantList& values, const std::function<void(const class QSqlQuery&)>& row,
               QString& error);
    QString FailureText(const QString& reason) const;
    // A column of times as the text "yyyy-MM-dd HH:mm" in a query.
    QString TimeText(const QString& column) const;
    // Groups the files of each instrument and start into measurements, and makes the
    // sums of the workers and years concerned agree with them.
    bool Settle(const std::vector<std::pair<int, QString>>& identities, bool lock = true);
    // Two processes of one PC storing one file: the second waits for the first.
    bool LockFiles(const QStringList& paths);
    bool LockPairs(std::vector<std::pair<int, int>> keys);
    // Store or forget one file, adding the instruments and starts to settle.
    bool StoreOne(const TFileFacts& facts, std::vector<std::pair<int, QString>>& identities);
    bool ForgetOne(const QString& path, std::vector<std::pair<int, QString>>& identities);

    TRegisterAddress address_;
    QString connectionName_;
    TPcIdentity pc_;
    bool postgres_ = false;
    bool open_ = false;
    bool writing_ = false;
    bool needsWriting_ = false;
    const std::atomic<bool>* cancel_ = nullptr;
    std::unique_ptr<TStatements> statements_;
    std::unique_ptr<TReadQueries> reads_;
    std::unique_ptr<TCallGuard> guard_;
};
