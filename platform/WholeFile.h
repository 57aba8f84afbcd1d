// Files the program writes are written whole or not at all: the bytes go to a file
// beside the target, which replaces the target only once every byte is on disk. An
// older file of that name survives any failure, and the failure names the system's
// reason (a full disk, a read-only folder, a file too large).
#pragma once

#include <QByteArray>
#include <QString>

// Throws FileSystemError "Cannot create file "<path>". <reason>" when the file cannot
// be started, or "Cannot write file "<path>". <reason>" when it cannot be finished.
void WriteWholeFile(const QString& path, const QByteArray& bytes);
