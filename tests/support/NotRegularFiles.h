// What can stand where a file is expected and is none: a FIFO (an open for writing
// waits for a reader), a folder, and a symlink to a device. A writer must refuse each
// at once and leave it as it was.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

struct TNotRegularFile {
    const char* kind;
    QString path;
    mode_t type;     // S_IFIFO, S_IFDIR, S_IFCHR; 0 for a name where nothing stands
    QString reason;  // why a write is refused, as the user reads it
};

// The three in folder, named fifo<suffix>, folder<suffix> and device<suffix>. The
// device is a node with /dev/zero's numbers made in folder where the system allows it
// (as root), so that a writer that wrongly put a file in its place would replace only
// that node; elsewhere the link goes to /dev/zero, which then only root could replace.
inline std::vector<TNotRegularFile> MakeNotRegularFiles(const QString& folder, const QString& suffix) {
    const QString fifo = folder + QStringLiteral("/fifo") + suffix;
    mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const QString directory = folder + QStringLiteral("/folder") + suffix;
    QDir().mkpath(directory);
    QString device = folder + QStringLiteral("/zero-node") + suffix;
    if (mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        device = QStringLiteral("/dev/zero");
    const QString link = folder + QStringLiteral("/device") + suffix;
    QFile::link(device, link);
    return {{"FIFO", fifo, S_IFIFO, QStringLiteral("Is a named pipe (FIFO), not a regular file")},
            {"folder", directory, S_IFDIR, QString::fromLocal8Bit(strerror(EISDIR))},
            {"symlink to a device", link, S_IFCHR, QStringLiteral("Is a device, not a regular file")}};
}

// Whether the path still leads to the FIFO, folder or device it was made as.
inline bool StillNotRegular(const TNotRegularFile& file) {
    struct stat st {};
    if (stat(QFile::encodeName(file.path).constData(), &st) != 0) return false;
    return (st.st_mode & S_IFMT) == file.type;
}
