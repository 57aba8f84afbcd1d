#include "DataFiles.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "evaluation/NimbrelTimeConversions.h"
#include "link/NimbrelErrors.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Windows1252.h"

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
    if (!QDir().mkpath(folder))
        throw FileSystemError(
            QStringLiteral("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(name);
    WriteWholeFile(path, QByteArray::fromRawData(reinterpret_cast<const char*>(&data), InstrumentDataSize));
    return path;
}

uint8_t LoadDataFile(const QString& path, TInstrumentData& record) {
    // The extension is compared exactly: ".TVK" is not a data file.
    if (!QFileInfo(path).fileName().endsWith(QLatin1String(".tvk"))) return ResultWrongFileFormat;
    QFile file;
    if (!OpenRegularFile(path, file)) return ResultWrongFileFormat;
    auto scratch = std::make_unique<TInstrumentData>();
    const qint64 got = file.read(reinterpret_cast<char*>(scratch.get()), InstrumentDataSize);
    file.close();
    if (got != static_cast<qint64>(InstrumentDataSize)) return ResultWrongFileFormat;
    if (scratch->DataValid != 1) return ResultWrongFileFormat;
    // A damaged file could claim more than the record holds; no reader may follow it there.
    if (scratch->IntervalCount > MaxIntervals || scratch->ChannelCount < 0 || scratch->ChannelCount > MaxChannels)
        return ResultWrongFileFormat;
    // No instrument stores an e(50) that is not a number; the coefficient edits could
    // not show one, nor could the evaluation use it.
    if (!std::isfinite(scratch->AlphaDoseCoefficient) || !std::isfinite(scratch->BetaDoseCoefficient))
        return ResultWrongFileFormat;
    std::memcpy(&record, scratch.get(), InstrumentDataSize);
    return ResultOk;
}

void SetComment(TInstrumentData& data, const QString& comment) {
    const QByteArray bytes = ToWindows1252(comment.left(MaxCommentLength)).left(MaxCommentLength);
    data.Comment[0] = static_cast<uint8_t>(bytes.size());
    std::memcpy(data.Comment + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString CommentText(const TInstrumentData& data) {
    return FromWindows1252(reinterpret_cast<const char*>(data.Comment + 1), data.Comment[0]);
}
