#include "RegisterChoice.h"

#include <utility>

#include <QCoreApplication>
#include <QSettings>

bool ChooseRegister(const QString& commandLine, const QString& environment, const QString& setting,
                    const QString& dataRoot, TRegisterChoice& choice, QString& error) {
    const std::pair<const QString&, TRegisterSource> candidates[] = {
        {commandLine, TRegisterSource::CommandLine},
        {environment, TRegisterSource::Environment},
        {setting, TRegisterSource::Settings},
    };
    for (const auto& [text, source] : candidates) {
        if (text.trimmed().isEmpty()) continue;
        choice.Source = source;
        return ParseRegisterAddress(text.trimmed(), choice.Address, error);
    }
    choice.Source = TRegisterSource::DataRoot;
    choice.Address = DefaultRegisterAddress(dataRoot);
    return true;
}

QString RegisterFixedBy(TRegisterSource source) {
    switch (source) {
    case TRegisterSource::CommandLine:
        return QCoreApplication::translate("RegisterSettings", "--register names the register of this run.");
    case TRegisterSource::Environment:
        return QCoreApplication::translate("RegisterSettings", "%1 names the register of this run.")
            .arg(QLatin1String(RegisterEnvironmentVariable));
    case TRegisterSource::Settings:
    case TRegisterSource::DataRoot: break;
    }
    return {};
}

QString RegisterOfDataRoot(const QString& dataRoot) {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(RegisterSettingsOrganization),
                             QLatin1String(RegisterSettingsProgram));
    TRegisterChoice choice;
    QString error;
    if (!ChooseRegister(QString(), qEnvironmentVariable(RegisterEnvironmentVariable),
                        settings.value(QLatin1String(RegisterSettingKey)).toString(), dataRoot, choice, error))
        return error;
    return choice.Address.Text();
}
