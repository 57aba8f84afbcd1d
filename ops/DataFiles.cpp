/*
 * Names, places, writes and reads instrument data records as files. The file name comes from the
 * serial number and the start and computed end of the measurement period, and the folder from the
 * data root and the user ID. A saved file holds the record's raw bytes and nothing else. Loading
 * reads exactly InstrumentDataSize bytes into a scratch record and copies them into the caller's
 * record only after every format check passes, so a refused file leaves the record as it was. The
 * refusal helpers turn a result code and a refusal sentence into a one-line form and a window
 * form, and the comment helpers keep a length-prefixed Windows-1252 text inside the record.
 */
#include "DataFiles.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "evaluation/NimbrelTimeConversions.h"
#include "link/NimbrelErrors.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Windows1252.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(DataFiles)
};
}  // namespace

// The end is the start plus IntervalCount intervals of StorageInterval minutes each, multiplied in
// 32-bit unsigned arithmetic; e.g. 96 intervals of 15 minutes end 1440 minutes after the start.
QString DataFileName(const TInstrumentData& data) {
    const TInstrumentTime end =
        AddMinutes(data.StartTime, static_cast<uint32_t>(data.IntervalCount) * data.StorageInterval);
    return QStringLiteral("SN%1_%2 ... %3.tvk")
        .arg(data.SerialNumber)
        .arg(StampFileNameText(data.StartTime), StampFileNameText(end));
}

QString UserFolderPath(const QString& root, const TInstrumentData& data) {
    return QDir(root).filePath(QStringLiteral("DATA/USER_ID_%1").arg(data.UserId));
}

QString SaveDataFile(const QString& root, const TInstrumentData& data) {
    const QString name = DataFileName(data);  // a damaged start time stops here, before any folder
    const QString folder = UserFolderPath(root, data);
    // mkpath also succeeds for a folder that already exists, so only a folder that cannot be
    // created throws.
    if (!QDir().mkpath(folder))
        throw FileSystemError(L10n::tr("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(name);
    // fromRawData wraps the record without copying it, so data must outlive the write. The file
    // holds the record exactly as laid out in memory, which is the form LoadDataFile reads back.
    WriteWholeFile(path, QByteArray::fromRawData(reinterpret_cast<const char*>(&data), InstrumentDataSize));
    return path;
}

// Every check returns through refuse, which fills refusal only when the caller gave one and always
// yields ResultWrongFileFormat. The caller's record is written only after the last check.
uint8_t LoadDataFile(const QString& path, TInstrumentData& record, QString* refusal) {
    const auto refuse = [refusal](const QString& why) {
        if (refusal) *refusal = why;
        return ResultWrongFileFormat;
    };
    // The extension is compared exactly: ".TVK" is not a data file.
    if (!QFileInfo(path).fileName().endsWith(QLatin1String(".tvk")))
        return refuse(L10n::tr("The name does not end in \".tvk\" (in small letters)."));
    QFile file;
    QString reason;
    if (!OpenRegularFile(path, file, &reason)) return refuse(L10n::tr("It cannot be opened: %1.").arg(reason));
    // The bytes go into a scratch record rather than into record, so a short or damaged file
    // cannot leave record half overwritten.
    auto scratch = std::make_unique<TInstrumentData>();
    const qint64 got = file.read(reinterpret_cast<char*>(scratch.get()), InstrumentDataSize);
    // The read's error text is kept before the file is closed, so the refusal reports the read.
    const QString readError = file.errorString();
    file.close();
    if (got < 0) return refuse(L10n::tr("It cannot be read: %1.").arg(readError));
    // A shorter file returns fewer bytes; e.g. a 1000-byte file gives got = 1000 and is refused. A
    // longer file passes, because only InstrumentDataSize bytes were asked for.
    if (got != static_cast<qint64>(InstrumentDataSize))
        return refuse(L10n::tr("The file has %1 bytes; a data file has %2.")
                          .arg(got)
                          .arg(static_cast<qint64>(InstrumentDataSize)));
    if (scratch->DataValid != 1)
        return refuse(L10n::tr("Its first byte is %1; a data file starts with 1.").arg(int{scratch->DataValid}));
    // A damaged file could claim more than the record holds; no reader may follow it there.
    if (scratch->IntervalCount > MaxIntervals)
        return refuse(L10n::tr("It claims %1 storage intervals; a data file holds at most %2.")
                          .arg(int{scratch->IntervalCount})
                          .arg(MaxIntervals));
    // A negative channel count is refused, as is one above MaxChannels.
    if (scratch->ChannelCount < 0 || scratch->ChannelCount > MaxChannels)
        return refuse(L10n::tr("It claims %1 spectrum channels; a data file holds 0 to %2.")
                          .arg(scratch->ChannelCount)
                          .arg(MaxChannels));
    // No instrument stores an e(50) that is not a number; the coefficient edits could
    // not show one, nor could the evaluation use it.
    if (!std::isfinite(scratch->AlphaDoseCoefficient)) return refuse(L10n::tr("Its ALPHA e(50) is not a number."));
    if (!std::isfinite(scratch->BetaDoseCoefficient)) return refuse(L10n::tr("Its BETA e(50) is not a number."));
    // The caller's record is overwritten only here, in one copy, once every check has passed.
    std::memcpy(&record, scratch.get(), InstrumentDataSize);
    return ResultOk;
}

// With an empty refusal, the code's message stands alone, without a trailing space.
QString RefusedFileText(uint8_t code, const QString& refusal) {
    const QString message = ResultMessage(code);
    return refusal.isEmpty() ? message : message + QLatin1Char(' ') + refusal;
}

// The path appears after a blank line, in the platform's separators. A refusal, when there is one,
// follows on its own line.
QString RefusedFileMessage(uint8_t code, const QString& path, const QString& refusal) {
    QString text = ResultMessage(code) + QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    if (!refusal.isEmpty()) text += QLatin1Char('\n') + refusal;
    return text;
}

// Comment is length-prefixed: byte 0 holds the byte count and the text follows it. The text is cut
// to MaxCommentLength characters before encoding and the bytes are cut again after it, so the
// count fits the prefix byte; e.g. a 300-character comment keeps its first 255.
void SetComment(TInstrumentData& data, const QString& comment) {
    const QByteArray bytes = ToWindows1252(comment.left(MaxCommentLength)).left(MaxCommentLength);
    data.Comment[0] = static_cast<uint8_t>(bytes.size());
    std::memcpy(data.Comment + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Decodes exactly Comment[0] bytes, the ones that follow the prefix byte, from Windows-1252.
QString CommentText(const TInstrumentData& data) {
    return FromWindows1252(reinterpret_cast<const char*>(data.Comment + 1), data.Comment[0]);
}
