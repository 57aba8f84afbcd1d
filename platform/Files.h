// Files the program reads and writes.
//
// What it reads must be a regular file: a FIFO would block the open until some writer
// came, and a device or a folder is no file of the program's.
//
// What it writes is written whole or not at all: the bytes go to a file beside the
// target, which replaces the target only once every byte is on disk. An older file of
// that name survives any failure, and the failure names the system's reason (a full
// disk, a read-only folder, a file too large). Every file the program writes (data
// files, exports, plots) goes through WriteWholeFile.
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Why something of this type (st_mode & S_IFMT) is no file to read or write: "Is a
// device, not a regular file", a folder's system text, ...; empty for a regular file.
QString NotARegularFileReason(unsigned type);

// Opens path for reading when it is a regular file (a symlink to one counts); anything
// else is refused without waiting. False with nothing open on refusal or failure, and
// reason (when given) says why as the system does: "No such file or directory",
// "Permission denied", "Is a directory", "Is a named pipe (FIFO), not a regular file".
bool OpenRegularFile(const QString& path, QFile& file, QString* reason = nullptr);

// The two names reach one and the same file (device and inode, so a symlink, a hard
// link or another spelling of the path counts); false when either does not exist.
bool SameFile(const QString& a, const QString& b);

// Throws FileSystemError "Cannot create file "<path>". <reason>" when the file cannot
// be started, or "Cannot write file "<path>". <reason>" when it cannot be finished.
// A target that is there and is not a regular file (a folder, a FIFO, a device, also
// behind a symlink) is refused before anything is written: the finished file would be
// renamed over it, replacing a FIFO someone reads or, for root, a device itself.
void WriteWholeFile(const QString& path, const QByteArray& bytes);
