#include "RegisterScan.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <openssl/evp.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include "DoseRegister.h"
#include "RegisterEvaluation.h"

namespace {

struct TFound {
    QString Path;
    qint64 Size;
    qint64 ModifiedMs;
};

QString RootOf(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsBelow(const QString& path, const QString& root) {
    return path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

void Walk(const QString& root, QSet<QString>& seen, std::vector<TFound>& found) {
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!IsDataFileName(it.fileName())) continue;
        const QFileInfo info = it.fileInfo();
        const QString path = info.absoluteFilePath();
        if (seen.contains(path)) continue;  // folders that overlap
        seen.insert(path);
        found.push_back({path, info.size(), info.lastModified().toMSecsSinceEpoch()});
    }
}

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

bool Cancelled(const TScanOptions& options) {
    return options.Cancel && options.Cancel->load(std::memory_order_relaxed);
}

}  // namespace

bool IsDataFileName(const QString& name) { return name.endsWith(QLatin1String(".tvk"), Qt::CaseInsensitive); }

void ReadDataFile(const QString& path, qint64 size, qint64 modifiedMs, TDataFileEvaluator& evaluator,
                  TFileFacts& facts) {
    facts = TFileFacts{};
    facts.Path = path;
    // The size and time found by the walk, taken before reading: a file replaced while
    // it is read differs from them and is read again by the next scan.
    facts.Size = size;
    facts.ModifiedMs = modifiedMs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        facts.SkipReason = file.errorString();
        return;
    }
    // OpenSSL's SHA-256 uses the processor's SHA instructions: a data file takes a
    // twentieth of the time Qt's own implementation needs, which would be most of the scan.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!hash || !EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr)) {
        facts.SkipReason = QStringLiteral("SHA-256 is not available");
        return;
    }
    char buffer[1 << 16];
    for (qint64 got; (got = file.read(buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            facts.SkipReason = file.errorString();
            return;
        }
        EVP_DigestUpdate(hash.get(), buffer, static_cast<size_t>(got));
    }
    file.close();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(hash.get(), digest, &length);
    facts.Hash =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
    evaluator.Evaluate(path, facts);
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
    QStringList roots;
    for (const QString& folder : folders) roots << RootOf(folder);

    QSet<QString> seen;
    std::vector<TFound> found;
    for (const QString& root : roots) Walk(root, seen, found);
    summary.Found = static_cast<int>(found.size());

    QHash<QString, TKnownFile> known;
    if (!reg.KnownFiles(known, error)) return false;
    std::vector<TFound> changed;
    for (const TFound& file : found) {
        const auto it = known.constFind(file.Path);
        if (it != known.constEnd() && it->Size == file.Size && it->ModifiedMs == file.ModifiedMs)
            ++summary.Unchanged;
        else
            changed.push_back(file);
    }
    QStringList gone;
    for (auto it = known.constBegin(); it != known.constEnd(); ++it)
        if (!seen.contains(it.key()) &&
            std::any_of(roots.begin(), roots.end(), [&](const QString& root) { return IsBelow(it.key(), root); }))
            gone << it.key();
    gone.sort();

    const int total = static_cast<int>(gone.size() + changed.size());
    int done = 0;
    const auto progress = [&] {
        if (options.Progress) options.Progress(done, total);
    };
    progress();

    const int perTransaction = options.FilesPerTransaction > 0
                                   ? std::min(options.FilesPerTransaction, reg.FilesPerTransaction())
                                   : reg.FilesPerTransaction();
    for (qsizetype first = 0; first < gone.size(); first += perTransaction) {
        if (Cancelled(options)) {
            summary.Cancelled = true;
            return true;
        }
        const QStringList some = gone.mid(first, perTransaction);
        if (!reg.ForgetFiles(some, error)) return false;
        for (qsizetype k = 0; k < some.size(); ++k) {
            ++summary.Forgotten;
            ++done;
            progress();
        }
    }
    if (changed.empty()) return true;

    const int readers = std::clamp(options.Threads > 0 ? options.Threads : QThread::idealThreadCount(), 1,
                                   static_cast<int>(changed.size()));
    TReadQueue queue(readers, static_cast<size_t>(std::max(64, 2 * perTransaction)));
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < readers; ++k)
        threads.emplace_back([&] {
            TDataFileEvaluator evaluator;
            for (size_t i; !queue.Stopped() && (i = next.fetch_add(1)) < changed.size();) {
                TFileFacts facts;
                ReadDataFile(changed[i].Path, changed[i].Size, changed[i].ModifiedMs, evaluator, facts);
                if (!queue.Put(std::move(facts))) break;
            }
            queue.ReaderDone();
        });

    bool ok = true;
    std::vector<TFileFacts> batch;
    while (queue.Take(batch, static_cast<size_t>(perTransaction))) {
        if (Cancelled(options)) {
            summary.Cancelled = true;
            break;
        }
        if (!reg.StoreFiles(batch, error)) {
            ok = false;
            break;
        }
        for (const TFileFacts& facts : batch) {
            ++summary.Read;
            if (!facts.SkipReason.isEmpty()) summary.Skipped.push_back({reg.Host(), facts.Path, facts.SkipReason});
            ++done;
            progress();
        }
    }
    queue.Stop();
    for (std::thread& thread : threads) thread.join();
    std::sort(summary.Skipped.begin(), summary.Skipped.end(),
              [](const TSkippedFile& a, const TSkippedFile& b) { return a.Path < b.Path; });
    return ok;
}
