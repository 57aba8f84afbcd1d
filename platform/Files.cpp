#include "Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "Errors.h"
#include "FileNames.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Files)
};
}  // namespace

namespace {

// Qt reports a write that stops part-way as a short count with no reason; writing the
// rest again makes the system say why.
bool WriteAll(QSaveFile& file, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Why path cannot be written over, when something other than a regular file stands
// there; empty when nothing does (or a regular file, or a dangling symlink).
QString NotARegularFile(const QString& path) {
    struct stat st {};
    if (::stat(EncodeFileName(path).constData(), &st) != 0) return QString();
    return NotARegularFileReason(st.st_mode & S_IFMT);
}

}  // namespace

QString NotARegularFileReason(unsigned type) {
    if (type == S_IFREG) return QString();
    if (type == S_IFDIR) return QString::fromLocal8Bit(std::strerror(EISDIR));
    // The system has no error number of its own for these.
    if (type == S_IFIFO) return L10n::tr("Is a named pipe (FIFO), not a regular file");
    if (type == S_IFSOCK) return L10n::tr("Is a socket, not a regular file");
    return L10n::tr("Is a device, not a regular file");
}

bool OpenRegularFile(const QString& path, QFile& file, QString* reason) {
    const auto refuse = [&](const QString& why, int fd) {
        if (reason) *reason = why;
        if (fd >= 0) ::close(fd);
        return false;
    };
    // Opened without blocking first and looked at through the open descriptor, so that
    // nothing put in the file's place after a look at the name can block the read.
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // qt_error_string: strerror_r, as the register reads files on several threads.
    if (fd < 0) return refuse(qt_error_string(errno), -1);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(qt_error_string(errno), fd);
    if (!S_ISREG(st.st_mode)) return refuse(NotARegularFileReason(st.st_mode & S_IFMT), fd);
    if (!file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) return refuse(file.errorString(), fd);
    return true;
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(EncodeFileName(a).constData(), &first) == 0 && ::stat(EncodeFileName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    const auto failure = [&](const QString& what, const QString& reason) {
        return FileSystemError(QStringLiteral("%1 \"%2\". %3").arg(what, QDir::toNativeSeparators(path), reason));
    };
    if (const QString refused = NotARegularFile(path); !refused.isEmpty())
        throw failure(L10n::tr("Cannot create file"), refused);
    QSaveFile file(path);
    const auto fail = [&](const QString& what) {
        // cancelWriting() puts its own text in place of the system's reason; take it first.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw failure(what, reason);
    };
    // Unbuffered, so that every failing write reaches this code with its reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(L10n::tr("Cannot create file"));
    if (!WriteAll(file, bytes.constData(), bytes.size())) fail(L10n::tr("Cannot write file"));
    if (!file.commit()) fail(L10n::tr("Cannot write file"));
}
