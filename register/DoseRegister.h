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

#include "RegisterAddress.h"
#include "RegisterRecords.h"

// The schema this program writes. An older register is migrated when opened; a newer
// one is refused.
constexpr int RegisterSchemaVersion = 1;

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
    // Registers a file (or records why it was skipped), replacing what was known of
    // it, and settles which copy of its measurement counts. One transaction.
    bool StoreFile(const TFileFacts& facts, QString& error);
    // Forgets a file of this PC that is gone. One transaction.
    bool ForgetFile(const QString& path, QString& error);
    // Every file that was skipped, of every PC.
    bool SkippedFiles(std::vector<TSkippedFile>& files, QString& error);

    // Sums per worker and calendar year (FiveYearUSv and Status left at their defaults),
    // sorted by user ID and year; a filter left empty takes all.
    bool YearSums(std::optional<int> user, std::optional<int> fromYear, std::optional<int> toYear,
                  std::vector<TWorkerYear>& rows, QString& error);
    // The measurements of one worker as they count, by start.
    bool Measurements(int user, std::optional<int> year, std::vector<TWorkerMeasurement>& rows, QString& error);

    // The investigation level every PC of the site reports against.
    bool InvestigationLevel(double& mSv, QString& error);
    bool SetInvestigationLevel(double mSv, QString& error);

    // For tests and tools that look into the tables themselves.
    QString ConnectionName() const { return connectionName_; }

private:
    struct TStatements;
    bool Migrate(QString& error);
    bool InTransaction(const std::function<bool(QString&)>& work, QString& error);
    bool Settle(int serialNumber, const QString& start, QString& error);
    bool LockIdentities(std::vector<std::pair<int, QString>> identities, QString& error);

    TRegisterAddress address_;
    QString connectionName_;
    QString host_;
    bool postgres_ = false;
    std::unique_ptr<TStatements> statements_;
};
