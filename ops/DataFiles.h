// Data files: one 66096-byte instrument data record each, extension ".tvk", saved in
// DATA/USER_ID_<user ID> under the data root directory, named after the serial
// number and the measurement period.
#pragma once

#include <cstdint>

#include <QString>

#include "link/NimbrelGlobalDefinitions.h"

constexpr int MaxCommentLength = 255;

// "SN1234_3_15_2011 14-05 ... 3_16_2011 14-05.tvk". Throws ConversionError when the
// start time is not a date.
QString DataFileName(const TInstrumentData& data);
// <root>/DATA/USER_ID_<UserId>
QString UserFolderPath(const QString& root, const TInstrumentData& data);

// Creates the folders as needed and writes the record under its name. The file is
// written beside the target and renamed over it only when all bytes are on disk, so
// a failed save leaves an earlier file intact. Returns the full path; throws
// FileSystemError (or ConversionError for a damaged start time) on failure.
QString SaveDataFile(const QString& root, const TInstrumentData& data);

// Reads a data file into record. Returns 0, or 6 (wrong file format) when the name
// does not end in ".tvk", it is not a regular file (a FIFO, a device, a folder: refused
// at once, never waited for), the file cannot be read, is shorter than a record, its
// first byte is not 1, its counts exceed what the record holds, or an e(50) is not a
// finite number; the record is then untouched, and refusal (when given) says which
// check failed in a sentence that does not name the file ("The file has 1000 bytes; a
// data file has 66096."). Only the first 66096 bytes of a longer file are used.
uint8_t LoadDataFile(const QString& path, TInstrumentData& record, QString* refusal = nullptr);

// A refused load on one line, for a list that names the file beside it: the result
// code's message, then the refusal.
QString RefusedFileText(uint8_t code, const QString& refusal);
// A refused load as the window says it: the result code's message on the first line,
// then the file and the refusal.
QString RefusedFileMessage(uint8_t code, const QString& path, const QString& refusal);

void SetComment(TInstrumentData& data, const QString& comment);  // cut to 255 characters
QString CommentText(const TInstrumentData& data);
