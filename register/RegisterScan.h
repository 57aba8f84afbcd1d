// The scan: walks folders for data files, reads and evaluates the new and changed ones
// on every processor core, stores each in the register, and forgets the files that
// are gone. It runs in the thread that opened the register (the window runs it off its
// user-interface thread) and shows nothing: progress and cancelling go through the
// options.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "RegisterRecords.h"

class TDoseRegister;

struct TScanOptions {
    // Called in the scanning thread after each file read or forgotten; total is known
    // once the folders have been walked.
    std::function<void(int done, int total)> Progress;
    // Checked between transactions (one file each on PostgreSQL, a batch of those
    // read on SQLite); a cancelled scan leaves every file registered or not, none
    // halfway.
    const std::atomic<bool>* Cancel = nullptr;
    int Threads = 0;  // readers; 0: one per processor core
    // At most this many files per transaction; 0: as many as the register suggests
    // (TDoseRegister::FilesPerTransaction). 1 makes cancelling stop after the file at hand.
    int FilesPerTransaction = 0;
};

struct TScanSummary {
    int Found = 0;      // data files under the folders
    int Unchanged = 0;  // size and modification time as registered: not read
    int Read = 0;       // new or changed: read, evaluated and stored
    int Forgotten = 0;  // registered, but gone from the folders
    bool Cancelled = false;
    std::vector<TSkippedFile> Skipped;  // of those read, the ones that could not be registered
};

// The data files below a folder: names ending in ".tvk", in any case, so that a file
// the Load button refuses for its name is listed with that reason.
bool IsDataFileName(const QString& name);

// The folders a scan on this PC takes: DATA/ under the data root, the folders added
// on this PC (TDoseRegister::AddedFolders) and those given, each once. An added folder
// that is not there now (a stick not plugged in) is left out and named in missing, so
// that its files are not forgotten as gone.
bool FoldersToScan(TDoseRegister& reg, const QString& dataRoot, const QStringList& given, QStringList& folders,
                   QStringList& missing, QString& error);

// Scans the folders (the data root and any the user added) into the register. Returns
// false with the reason when the register cannot be read or written; damaged files
// are no failure.
bool ScanFolders(TDoseRegister& reg, const QStringList& folders, const TScanOptions& options, TScanSummary& summary,
                 QString& error);

// Reads one file as the scan does: size and time as given, content hash, and the
// evaluation as the Load button makes it.
class TDataFileEvaluator;
void ReadDataFile(const QString& path, qint64 size, qint64 modifiedMs, TDataFileEvaluator& evaluator,
                  TFileFacts& facts);
