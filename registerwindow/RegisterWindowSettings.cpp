/*
 * Keeps the window's own settings (register address, data folder, units) under three QSettings
 * keys, and finds and starts the talvik program for a data file. LoadWindowSettings and
 * SaveWindowSettings read and write the same keys, so a saved value comes back unchanged on the
 * next run. SaveWindowSettings syncs at once, so a write failure reaches its caller as an error
 * string. OpenInTalvik takes the program from TalvikProgram's search and fails with a message when
 * that finds none.
 */
#include "RegisterWindowSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

namespace {
const QString RegisterKey = QLatin1String(RegisterSettingKey);
const QString UnitsKey = QStringLiteral("units");
const QString DataFolderKey = QStringLiteral("data-folder");
}  // namespace

// A missing key reads as an empty string, so an unset register or data folder comes back empty.
// The units are US only for exactly "us"; a missing or any other value gives SI.
TWindowSettings LoadWindowSettings(QSettings& settings) {
    TWindowSettings values;
    values.Register = settings.value(RegisterKey).toString();
    values.DataFolder = settings.value(DataFolderKey).toString();
    values.Units = settings.value(UnitsKey).toString() == QLatin1String("us") ? TDisplayUnits::US : TDisplayUnits::SI;
    return values;
}

bool SaveWindowSettings(QSettings& settings, const TWindowSettings& values, QString& error) {
    settings.setValue(RegisterKey, values.Register);
    // An empty folder removes the key instead of storing an empty string; loading reads both cases
    // as empty.
    if (values.DataFolder.isEmpty())
        settings.remove(DataFolderKey);
    else
        settings.setValue(DataFolderKey, values.DataFolder);
    settings.setValue(UnitsKey, values.Units == TDisplayUnits::US ? QStringLiteral("us") : QStringLiteral("si"));
    // Without sync the file would be written later, and status() could not yet show whether that
    // worked.
    settings.sync();
    if (settings.status() == QSettings::NoError) return true;
    // QSettings keeps no reason of the system's; what it can tell is said.
    error = L10n::tr("Cannot write file \"%1\". %2 The settings hold for this run only.")
                .arg(QDir::toNativeSeparators(settings.fileName()), settings.status() == QSettings::AccessError
                                                                        ? L10n::tr("It cannot be written there.")
                                                                        : L10n::tr("It is not a settings file."));
    return false;
}

QString TalvikProgram() {
    // The variable wins whenever it is set; whether it names an executable is not checked here.
    const QString named = qEnvironmentVariable(TalvikProgramVariable);
    if (!named.isEmpty()) return named;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("talvik"));
    if (QFileInfo(beside).isExecutable()) return beside;
    // findExecutable gives an empty string when talvik is not on the PATH, which OpenInTalvik
    // turns into its error.
    return QStandardPaths::findExecutable(QStringLiteral("talvik"));
}

bool OpenInTalvik(const QString& dataFile, const QString& dataRoot, QString& error) {
    const QString program = TalvikProgram();
    if (program.isEmpty()) {
        error = L10n::tr("The program talvik was found neither beside talvik-register nor on the PATH.");
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments({dataFile});
    process.setWorkingDirectory(dataRoot);
    // Detached, the started program does not depend on this QProcess, which ends when the function
    // returns; errorString gives the reason when it cannot start.
    if (!process.startDetached()) {
        error = L10n::tr("Cannot start \"%1\". %2").arg(QDir::toNativeSeparators(program), process.errorString());
        return false;
    }
    return true;
}
