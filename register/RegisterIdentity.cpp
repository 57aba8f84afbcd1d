#include "RegisterIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace {
const QString PcIdKey = QStringLiteral("pc/id");
}

bool ThisPc(TPcIdentity& pc, QString& error, const QString& settingsFile, bool make) {
    pc.Label = QSysInfo::machineHostName();
    const QString file = settingsFile.isEmpty() ? QSettings(QSettings::IniFormat, QSettings::UserScope,
                                                            QStringLiteral("Talvik"), QStringLiteral("talvik-register"))
                                                      .fileName()
                                                : settingsFile;
    QSettings settings(file, QSettings::IniFormat);
    if (const QUuid kept(settings.value(PcIdKey).toString()); !kept.isNull()) {
        pc.Id = kept.toString();
        return true;
    }
    if (!make) return true;

    // Two programs starting at once on a new PC must end up with one identity.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Not QSettings' own lock file, which sync() takes itself.
    QLockFile lock(file + QStringLiteral(".identity-lock"));
    if (!lock.tryLock(10000)) {
        error = QStringLiteral("Cannot keep this PC's identity in \"%1\": its lock file cannot be taken.")
                    .arg(QDir::toNativeSeparators(file));
        return false;
    }
    settings.sync();
    const QUuid kept(settings.value(PcIdKey).toString());
    pc.Id = kept.isNull() ? QUuid::createUuid().toString() : kept.toString();
    if (kept.isNull()) {
        settings.setValue(PcIdKey, pc.Id);
        settings.sync();
    }
    // Read back from the file: QSettings keeps what it could not write in memory.
    if (settings.status() != QSettings::NoError ||
        QUuid(QSettings(file, QSettings::IniFormat).value(PcIdKey).toString()) != QUuid(pc.Id)) {
        error = QStringLiteral("Cannot keep this PC's identity in \"%1\": the file cannot be written.")
                    .arg(QDir::toNativeSeparators(file));
        pc.Id.clear();
        return false;
    }
    return true;
}
