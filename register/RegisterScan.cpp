#include "RegisterScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <openssl/evp.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include "DoseRegister.h"
#include "RegisterEvaluation.h"
#include "link/NimbrelErrors.h"
#include "link/NimbrelGlobalDefinitions.h"
#include "ops/DataFiles.h"
#include "platform/FileNames.h"
#include "platform/Files.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterScan)
};
}  // namespace

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool IsBelow(const QString& path, const QString& root) {
    return path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

bool Cancelled(const TScanOptions& options) {
    return options.Cancel && options.Cancel->load(std::memory_order_relaxed);
}

// The walk of the folders, by the bytes of their names: every name the system holds is
// reached, and a folder that cannot be read is named, never passed over.
struct TWalk {
    const TScanOptions& Options;
    QStringList Roots;
    std::vector<TFoundFile> Files;
    std::vector<TScanProblem> Unread;
    QSet<QString> Seen;
    // Folders walked already, by device and inode: a symlinked folder is followed once,
    // and a link back up the tree (a loop) is not followed again.
    std::set<std::pair<dev_t, ino_t>> Walked;
    bool Stopped = false;  // cancelled

    void Root(const QString& folder) {
        const QString given = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
        char* resolved = ::realpath(EncodeFileName(given).constData(), nullptr);
        if (!resolved) {
            Unread.push_back({given, errno == ENOENT ? L10n::tr("the folder is not there") : SystemText(errno)});
            return;
        }
        const QByteArray bytes(resolved);
        std::free(resolved);
        const QString root = DecodeFileName(bytes);
        Roots << root;
        struct stat st {};
        if (::stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            Unread.push_back({root, L10n::tr("not a folder")});
            return;
        }
        if (!Walked.insert({st.st_dev, st.st_ino}).second) return;  // inside a root walked before
        Folder(bytes, root);
    }

    void Folder(const QByteArray& rootBytes, const QString& rootText) {
        // Depth first, each folder's entries in the order of their names, so that a
        // folder reached twice is always registered under the same path.
        std::vector<std::pair<QByteArray, QString>> stack{{rootBytes, rootText}};
        while (!stack.empty() && !Stopped) {
            const auto [bytes, text] = stack.back();
            stack.pop_back();
            DIR* dir = ::opendir(bytes.constData());
            if (!dir) {
                Unread.push_back({text, SystemText(errno)});
                continue;
            }
            std::vector<std::pair<QByteArray, unsigned char>> entries;
            errno = 0;
            while (const dirent* entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    entries.emplace_back(QByteArray(entry->d_name), entry->d_type);
                errno = 0;
            }
            if (errno != 0) Unread.push_back({text, SystemText(errno)});
            ::closedir(dir);
            std::sort(entries.begin(), entries.end());
            std::vector<std::pair<QByteArray, QString>> below;
            for (const auto& [name, type] : entries) {
                if (Stopped || (Stopped = Cancelled(Options))) return;
                const QByteArray path = bytes + '/' + name;
                bool representable = true;
                QString nameText = DecodeFileName(name, &representable);
                // A name that cannot be represented is shown with what cannot be in it
                // replaced, never as another name's bytes.
                if (!representable)
                    for (QChar& c : nameText)
                        if (c.unicode() >= 0xEF80 && c.unicode() <= 0xEFFF) c = QChar::ReplacementCharacter;
                const QString pathText = text + QLatin1Char('/') + nameText;
                struct stat st {};
                const bool looked = ::stat(path.constData(), &st) == 0;
                const int failure = errno;
                if (looked ? S_ISDIR(st.st_mode) : type == DT_DIR) {
                    if (!looked)
                        Unread.push_back({pathText, SystemText(failure)});
                    else if (Walked.insert({st.st_dev, st.st_ino}).second)
                        below.emplace_back(path, pathText);
                    continue;
                }
                if (!IsDataFileName(pathText) || Seen.contains(pathText)) continue;
                Seen.insert(pathText);
                TFoundFile file;
                file.Path = pathText;
                file.Representable = representable;
                if (looked) {
                    file.Size = st.st_size;
                    file.ModifiedMs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
                    file.Type = st.st_mode & S_IFMT;
                } else {
                    file.Problem = SystemText(failure);
                }
                Files.push_back(file);
            }
            for (auto it = below.rbegin(); it != below.rend(); ++it) stack.push_back(std::move(*it));
        }
    }

    bool Readable(const QString& path) const {
        return std::none_of(Unread.begin(), Unread.end(), [&](const TScanProblem& folder) {
            return path == folder.Path || IsBelow(path, folder.Path);
        });
    }
};

// Readers hand their files to the scanning thread, which alone talks to the register.
class TReadQueue {
public:
    TReadQueue(int readers, size_t room) : readersLeft_(readers), room_(room) {}

    // Reader side; false when the scan stops.
    bool Put(TFileFacts&& facts) {
        std::unique_lock lock(mutex_);
        hasRoom_.wait(lock, [&] { return stopped_ || items_.size() < room_; });
        if (stopped_) return false;
        items_.push_back(std::move(facts));
        hasItem_.notify_one();
        return true;
    }
    void ReaderDone() {
        std::lock_guard lock(mutex_);
        --readersLeft_;
        hasItem_.notify_one();
    }
    bool Stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    // Scanning thread: at least one file and at most most, as many as are ready; false
    // when every reader is done and nothing is left.
    bool Take(std::vector<TFileFacts>& batch, size_t most) {
        batch.clear();
        std::unique_lock lock(mutex_);
        hasItem_.wait(lock, [&] { return !items_.empty() || readersLeft_ == 0; });
        while (!items_.empty() && batch.size() < most) {
            batch.push_back(std::move(items_.front()));
            items_.pop_front();
        }
        hasRoom_.notify_all();
        return !batch.empty();
    }
    void Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        hasRoom_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable hasItem_, hasRoom_;
    std::deque<TFileFacts> items_;
    int readersLeft_;
    size_t room_;
    bool stopped_ = false;
};

// Reads the whole data file, and nothing beyond a data file's size. False with the
// system's reason.
bool ReadWhole(const QString& path, QByteArray& bytes, QString& reason) {
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = SystemText(errno);
        return false;
    }
    struct stat st {};
    bytes.resize(static_cast<qsizetype>(InstrumentDataSize));
    qint64 got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(InstrumentDataSize)) {
        for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = SystemText(errno);
                ::close(fd);
                return false;
            }
            got += n;
        }
    }
    ::close(fd);
    if (got == bytes.size()) return true;
    reason = L10n::tr("it changed while it was read");
    return false;
}

}  // namespace

int TScanSummary::KeptNotFound() const {
    int kept = static_cast<int>(NotForgotten.size());
    for (const TScanProblem& folder : UnreadFolders) kept += folder.Kept;
    return kept;
}

QString ScanCountsText(const TScanSummary& s) {
    // The English forms for one and for several, each translated as a whole.
    const auto count = [](qsizetype n, const char* one, const char* many) {
        return QCoreApplication::translate("RegisterScan", n == 1 ? one : many).arg(n);
    };
    const qsizetype skippedNow = static_cast<qsizetype>(s.Skipped.size()) - s.SkippedBefore;
    const qsizetype kept = static_cast<qsizetype>(s.KeptFiles.size());
    if (s.Cancelled) {
        if (s.Found == 0 && s.Due == 0) return L10n::tr("Scan cancelled while looking for data files.");
        return L10n::tr(
                   "Scan cancelled: %1 of %2 done: %3 read, %4 skipped, %5 kept, %6 forgotten; the next "
                   "scan does the rest.")
            .arg(s.Read + skippedNow + kept + s.Forgotten)
            .arg(count(s.Due, QT_TRANSLATE_NOOP("RegisterScan", "%1 new, changed or gone file"),
                       QT_TRANSLATE_NOOP("RegisterScan", "%1 new, changed or gone files")))
            .arg(s.Read)
            .arg(skippedNow)
            .arg(kept)
            .arg(s.Forgotten);
    }
    const QString before = s.SkippedBefore > 0 ? L10n::tr(" (%1 as before)").arg(s.SkippedBefore) : QString();
    return L10n::tr("%1: %2 read, %3 unchanged, %4 skipped%5, %6 kept; %7 not found: %8 forgotten, %9 kept")
        .arg(count(s.Found, QT_TRANSLATE_NOOP("RegisterScan", "%1 data file"),
                   QT_TRANSLATE_NOOP("RegisterScan", "%1 data files")))
        .arg(s.Read)
        .arg(s.Unchanged)
        .arg(s.Skipped.size())
        .arg(before)
        .arg(kept)
        .arg(count(s.Forgotten + s.KeptNotFound(), QT_TRANSLATE_NOOP("RegisterScan", "%1 registered file"),
                   QT_TRANSLATE_NOOP("RegisterScan", "%1 registered files")))
        .arg(s.Forgotten)
        .arg(s.KeptNotFound());
}

bool IsDataFileName(const QString& name) { return name.endsWith(QLatin1String(".tvk"), Qt::CaseInsensitive); }

void ReadDataFile(const TFoundFile& file, TDataFileEvaluator& evaluator, TFileFacts& facts) {
    facts = TFileFacts{};
    facts.Path = file.Path;
    // The size and time found by the walk, taken before reading: a file replaced while
    // it is read differs from them and is read again by the next scan.
    facts.Size = file.Size;
    facts.ModifiedMs = file.ModifiedMs;
    // Type and size first, before a byte is read: a device or a FIFO posing as a data
    // file, or a file of gigabytes, is named and never read.
    if (!file.Problem.isEmpty()) {
        facts.SkipReason = file.Problem;
        facts.ReadFailed = true;
        return;
    }
    if (!file.Representable) {
        facts.SkipReason = L10n::tr(
            "the name cannot be represented: it holds one of the characters U+EF80 to "
            "U+EFFF, which this program uses for bytes that are no UTF-8; rename the "
            "file");
        return;
    }
    if (const QString type = NotARegularFileReason(file.Type); !type.isEmpty()) {
        facts.SkipReason = type;
        return;
    }
    if (file.Size != static_cast<qint64>(InstrumentDataSize)) {
        // Worded as the load words it, so that the window and the register say one thing.
        facts.SkipReason =
            RefusedFileText(ResultWrongFileFormat,
                            QCoreApplication::translate("DataFiles", "The file has %1 bytes; a data file has %2.")
                                .arg(file.Size)
                                .arg(static_cast<qint64>(InstrumentDataSize)));
        return;
    }
    QByteArray bytes;
    QString reason;
    if (!ReadWhole(file.Path, bytes, reason)) {
        facts.SkipReason = reason;
        facts.ReadFailed = true;
        return;
    }
    // OpenSSL's SHA-256 uses the processor's SHA instructions: a data file takes a
    // twentieth of the time Qt's own implementation needs, which would be most of the scan.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_sha256(), nullptr)) {
        facts.SkipReason = L10n::tr("SHA-256 is not available");
        return;
    }
    facts.Hash =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
    evaluator.Evaluate(file.Path, facts);
}

bool FoldersToScan(TDoseRegister& reg, const QString& dataRoot, const QStringList& given, QStringList& folders,
                   QStringList& missing, QString& error) {
    QStringList added;
    if (!reg.AddedFolders(added, error)) return false;
    folders = QStringList{QDir(dataRoot).absoluteFilePath(QStringLiteral("DATA"))};
    missing.clear();
    for (const QString& folder : added) {
        if (QFileInfo(folder).isDir())
            folders << folder;
        else
            missing << folder;
    }
    for (const QString& folder : given) folders << QDir(dataRoot).absoluteFilePath(folder);
    for (QString& folder : folders) folder = QDir::cleanPath(folder);
    folders.removeDuplicates();
    return true;
}

bool ScanFolders(TDoseRegister& reg, const QStringList& folders, const TScanOptions& options, TScanSummary& summary,
                 QString& error) {
    summary = TScanSummary{};
    TWalk walk{options, {}, {}, {}, {}, {}, false};
    for (const QString& folder : folders)
        if (!walk.Stopped) walk.Root(folder);
    if (walk.Stopped) {
        summary.Cancelled = true;
        return true;
    }
    summary.Found = static_cast<int>(walk.Files.size());

    QHash<QString, TKnownFile> known;
    if (!reg.KnownFiles(known, error)) return false;
    summary.RegisteredHere = static_cast<int>(known.size());
    std::vector<TFoundFile> changed;
    QSet<QString> skippedBefore;
    for (const TFoundFile& file : walk.Files) {
        const auto it = known.constFind(file.Path);
        if (it == known.constEnd() || it->Size != file.Size || it->ModifiedMs != file.ModifiedMs ||
            !file.Problem.isEmpty())
            changed.push_back(file);
        else if (it->Registered)
            ++summary.Unchanged;
        else
            skippedBefore.insert(file.Path);
    }
    // A file skipped before and unchanged since is not read again; it is still there and
    // still counts nowhere, with the reason the register keeps.
    if (!skippedBefore.isEmpty()) {
        std::vector<TSkippedFile> registered;
        if (!reg.SkippedFiles(registered, error)) return false;
        for (TSkippedFile& file : registered)
            if (file.Pc == reg.Pc().Id && skippedBefore.contains(file.Path)) summary.Skipped.push_back(std::move(file));
        summary.SkippedBefore = static_cast<int>(summary.Skipped.size());
    }
    // Gone: below a folder that was read whole, and not there. Below a folder that could
    // not be read, or a root that is missing, a file is kept.
    QStringList gone;
    for (auto it = known.constBegin(); it != known.constEnd(); ++it) {
        const QString& path = it.key();
        if (walk.Seen.contains(path)) continue;
        if (!walk.Readable(path)) continue;
        if (std::any_of(walk.Roots.begin(), walk.Roots.end(), [&](const QString& root) { return IsBelow(path, root); }))
            gone << path;
    }
    gone.sort();
    for (TScanProblem& folder : walk.Unread)
        for (auto it = known.constBegin(); it != known.constEnd(); ++it)
            if (it->Registered && (it.key() == folder.Path || IsBelow(it.key(), folder.Path))) ++folder.Kept;
    summary.UnreadFolders = walk.Unread;
    // Many files gone at once is more often a disk not mounted, a share not reachable or
    // a folder moved than a deliberate clean-up: they are kept until that is said.
    if (!options.ForgetMissing && gone.size() * 10 > known.size()) {
        summary.NotForgotten = gone;
        gone.clear();
    }

    const int total = static_cast<int>(gone.size() + changed.size());
    summary.Due = total;
    int done = 0;
    const auto progress = [&] {
        if (options.Progress) options.Progress(done, total);
    };
    progress();

    reg.SetCancel(options.Cancel);
    const auto finish = [&](bool ok) {
        reg.SetCancel(nullptr);
        if (!ok && Cancelled(options)) {
            summary.Cancelled = true;
            error.clear();
            return true;
        }
        return ok;
    };
    const int perTransaction = options.FilesPerTransaction > 0
                                   ? std::min(options.FilesPerTransaction, reg.FilesPerTransaction())
                                   : reg.FilesPerTransaction();
    for (qsizetype first = 0; first < gone.size(); first += perTransaction) {
        if (Cancelled(options)) {
            summary.Cancelled = true;
            return finish(true);
        }
        const QStringList some = gone.mid(first, perTransaction);
        if (!reg.ForgetFiles(some, error)) return finish(false);
        for (qsizetype k = 0; k < some.size(); ++k) {
            ++summary.Forgotten;
            ++done;
            progress();
        }
    }
    if (changed.empty()) return finish(true);

    const int readers = std::clamp(options.Threads > 0 ? options.Threads : QThread::idealThreadCount(), 1,
                                   static_cast<int>(changed.size()));
    TReadQueue queue(readers, static_cast<size_t>(std::max(64, 2 * perTransaction)));
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < readers; ++k)
        threads.emplace_back([&] {
            TDataFileEvaluator evaluator;
            for (size_t i; !queue.Stopped() && !Cancelled(options) && (i = next.fetch_add(1)) < changed.size();) {
                TFileFacts facts;
                ReadDataFile(changed[i], evaluator, facts);
                if (!queue.Put(std::move(facts))) break;
            }
            queue.ReaderDone();
        });

    bool ok = true;
    std::vector<TFileFacts> batch, store;
    while (queue.Take(batch, static_cast<size_t>(perTransaction))) {
        if (Cancelled(options)) {
            summary.Cancelled = true;
            break;
        }
        // A registered file that cannot be read now keeps what it registered.
        store.clear();
        for (TFileFacts& facts : batch) {
            if (facts.ReadFailed) ++summary.UnreadFiles;
            const auto it = known.constFind(facts.Path);
            if (facts.ReadFailed && it != known.constEnd() && it->Registered)
                summary.KeptFiles.push_back({facts.Path, facts.SkipReason, 1});
            else
                store.push_back(facts);
        }
        if (!store.empty() && !reg.StoreFiles(store, error)) {
            ok = false;
            break;
        }
        for (const TFileFacts& facts : store) {
            if (facts.SkipReason.isEmpty())
                ++summary.Read;
            else
                summary.Skipped.push_back({reg.Pc().Label, facts.Path, facts.SkipReason, reg.Pc().Id});
        }
        for (size_t k = 0; k < batch.size(); ++k) {
            ++done;
            progress();
        }
    }
    queue.Stop();
    for (std::thread& thread : threads) thread.join();
    // The readers may see the cancel first and end the queue before the loop above
    // sees it: a scan that stored less than it found was cancelled all the same.
    if (ok && done < total && Cancelled(options)) summary.Cancelled = true;
    std::sort(summary.Skipped.begin(), summary.Skipped.end(),
              [](const TSkippedFile& a, const TSkippedFile& b) { return a.Path < b.Path; });
    std::sort(summary.KeptFiles.begin(), summary.KeptFiles.end(),
              [](const TScanProblem& a, const TScanProblem& b) { return a.Path < b.Path; });
    return finish(ok);
}
