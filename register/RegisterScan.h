// The scan: walks folders for data files, reads and evaluates the new and changed ones
// on every processor core, stores each in the register, and forgets the files that
// are gone. It runs in the thread that opened the register (the window runs it off its
// user-interface thread) and shows nothing: progress and cancelling go through the
// options.
//
// What a scan promises: every data file below the folders is registered, or listed as
// skipped with its reason, or, when it or its folder could not be looked at now, kept
// as the register had it and named with the reason. A file is forgotten only when its
// folder was read whole and the file is not there, and never more than a tenth of a
// PC's files at once unless that is asked for.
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
    // Checked while walking, between files and between transactions (a batch of the
    // files read each); a call to the register still running
    // 0.3 s after it is set is ended. A cancelled scan leaves every file registered or
    // not, none halfway.
    const std::atomic<bool>* Cancel = nullptr;
    int Threads = 0;  // readers; 0: one per processor core
    // At most this many files per transaction; 0: as many as the register suggests
    // (TDoseRegister::FilesPerTransaction). 1 makes cancelling stop after the file at hand.
    int FilesPerTransaction = 0;
    // Forget the files that are gone even when they are more than a tenth of what this
    // PC registered (a folder emptied on purpose, not a disk that was not mounted).
    bool ForgetMissing = false;
};

// A file or folder the scan could not look at, and why.
struct TScanProblem {
    QString Path, Reason;
    int Kept = 0;  // a folder: the registered files below it, kept as they were
};

// What a scan did, in counts that add up: every data file found is read, unchanged,
// skipped or kept (a cancelled scan leaves the rest for the next), and every file the
// register knew below the folders that was not found is forgotten or kept.
struct TScanSummary {
    int Found = 0;      // data files under the folders
    int Read = 0;       // new or changed: read, evaluated and registered, so they count
    int Unchanged = 0;  // registered before, size and modification time as then: not read, count as before
    // Found, and cannot be registered, so they count nowhere: read now, or skipped by an
    // earlier scan and unchanged since (SkippedBefore of them). By path.
    std::vector<TSkippedFile> Skipped;
    int SkippedBefore = 0;
    // Registered files found that could not be read now: what the register had stays.
    std::vector<TScanProblem> KeptFiles;
    int Due = 0;        // the new, changed and gone files this scan was to read or forget
    int Forgotten = 0;  // registered, but gone from the folders
    bool Cancelled = false;
    // Folders that could not be read (or are not there): their files stay registered.
    std::vector<TScanProblem> UnreadFolders;
    // Registered files that are gone, more than a tenth of this PC's: not forgotten
    // without TScanOptions::ForgetMissing.
    QStringList NotForgotten;
    int RegisteredHere = 0;  // files this PC had registered when the scan began
    int UnreadFiles = 0;     // files that could not be read now, registered before or not

    // Whether the scan looked at everything it was to look at.
    bool Complete() const { return UnreadFiles == 0 && UnreadFolders.empty() && NotForgotten.isEmpty(); }
    // Registered files not found that stay: below a folder not read, or too many gone.
    int KeptNotFound() const;
};

// The scan's counts as the command line's last line and the window's status bar say
// them: "21 data files: 16 read, 0 unchanged, 4 skipped (1 as before), 1 kept; 2
// registered files not found: 2 forgotten, 0 kept". A cancelled scan says what it did
// of what it was to do.
QString ScanCountsText(const TScanSummary& summary);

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
// false with the reason when the register cannot be read or written; damaged files and
// what could not be looked at are no failure (the summary names them).
bool ScanFolders(TDoseRegister& reg, const QStringList& folders, const TScanOptions& options, TScanSummary& summary,
                 QString& error);

// Reads one file as the scan does: only a regular file of a data file's size, and no
// more than that, its content hash, and the evaluation as the Load button makes it.
class TDataFileEvaluator;
struct TFoundFile {
    QString Path;  // absolute, the text form of its bytes (platform/FileNames.h)
    qint64 Size = 0;
    qint64 ModifiedMs = 0;
    unsigned Type = 0;          // st_mode & S_IFMT, 0 when it could not be looked at
    QString Problem;            // why it could not be looked at (a symlink to nothing, ...)
    bool Representable = true;  // its name encodes back to its bytes
};
void ReadDataFile(const TFoundFile& file, TDataFileEvaluator& evaluator, TFileFacts& facts);
