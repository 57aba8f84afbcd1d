// The dose register's storage: an index of the data files and of the measurements they
// hold, in SQLite or PostgreSQL through Qt SQL. The files stay the truth; the register
// never writes one and can be deleted and rebuilt from them at any time.
//
// A measurement is identified by its serial number and start; every copy of it (a READ
// during sampling and the STOP at its end, a file saved twice) is a row of files, and
// the copy with the most intervals is the one that counts. Each file is stored or
// forgotten in a transaction of its own, so several PCs scanning into one server never
// duplicate or lose a measurement and a killed scan leaves none half-registered.
//
// One object holds one database connection and is used in the thread that opened it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "RegisterAddress.h"
#include "RegisterRecords.h"

// The schema this program writes. An older register is migrated when opened; a newer
// one is refused.
constexpr int RegisterSchemaVersion = 2;

struct TKnownFile {
    qint64 Size = 0;
    qint64 ModifiedMs = 0;
};

class TDoseRegister {
public:
    TDoseRegister();
    ~TDoseRegister();
    TDoseRegister(const TDoseRegister&) = delete;
    TDoseRegister& operator=(const TDoseRegister&) = delete;

    enum class TOpenMode {
        Existing,  // an SQLite register must exist already (for reading it)
        Create,    // make the SQLite file and its folder when missing
    };
    // Connects and brings the schema up to date. On failure error holds the reason.
    bool Open(const TRegisterAddress& address, TOpenMode mode, QString& error);
    bool IsOpen() const;
    const TRegisterAddress& Address() const { return address_; }

    // The PC's name; files are registered per PC, since a path means a file only there.
    const QString& Host() const { return host_; }
    void SetHost(const QString& host) { host_ = host; }

    // The files this PC has registered, by path.
    bool KnownFiles(QHash<QString, TKnownFile>& files, QString& error);
    // Registers files (or records why they were skipped), replacing what was known of
    // them, and settles which copy of each measurement counts; all in one transaction.
    bool StoreFiles(const std::vector<TFileFacts>& files, QString& error);
    bool StoreFile(const TFileFacts& facts, QString& error);
    // Forgets files of this PC that are gone, in one transaction.
    bool ForgetFiles(const QStringList& paths, QString& error);
    // How many files a scan stores per transaction. PostgreSQL: one, so that scans of
    // several PCs hold their locks briefly and each file is registered whole or not at
    // all. SQLite locks the whole register for its one writer anyway; a batch there
    // saves writing the same pages again for every file, and is as whole.
    int FilesPerTransaction() const;
    // Every file that was skipped, of every PC.
    bool SkippedFiles(std::vector<TSkippedFile>& files, QString& error);

    // Sums per worker and calendar year (FiveYearUSv and Status left at their defaults),
    // sorted by user ID and year; a filter left empty takes all.
    bool YearSums(std::optional<int> user, std::optional<int> fromYear, std::optional<int> toYear,
                  std::vector<TWorkerYear>& rows, QString& error);
    // The measurements of one worker as they count, by start.
    bool Measurements(int user, std::optional<int> year, std::vector<TWorkerMeasurement>& rows, QString& error);

    // The folders this PC scans besides its data root (absolute paths, sorted), kept
    // per PC in the register so that the window and the command line take the same.
    bool AddedFolders(QStringList& folders, QString& error);
    bool SetAddedFolders(const QStringList& folders, QString& error);

    // The investigation level every PC of the site reports against.
    bool InvestigationLevel(double& mSv, QString& error);
    bool SetInvestigationLevel(double mSv, QString& error);

    // For tests and tools that look into the tables themselves.
    QString ConnectionName() const { return connectionName_; }

private:
    struct TStatements;
    bool Migrate(QString& error);
    bool InTransaction(const std::function<bool(QString&)>& work, QString& error);
    // Makes the best copy of each measurement the one that counts, and the sums of the
    // workers and years concerned agree with them.
    bool Settle(const std::vector<std::pair<int, QString>>& identities);
    bool LockPairs(std::vector<std::pair<int, int>> keys);
    bool StoreOne(const TFileFacts& facts);
    bool ForgetOne(const QString& path);

    TRegisterAddress address_;
    QString connectionName_;
    QString host_;
    bool postgres_ = false;
    std::unique_ptr<TStatements> statements_;
};
