#include "RegisterIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Register)
};
}  // namespace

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
        error = L10n::tr("Cannot keep this PC's identity in \"%1\": its lock file cannot be taken.")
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
        error = L10n::tr("Cannot keep this PC's identity in \"%1\": the file cannot be written.")
                    .arg(QDir::toNativeSeparators(file));
        pc.Id.clear();
        return false;
    }
    return true;
}
