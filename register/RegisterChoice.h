// Which register a run opens, when several places may name one: the command line, the
// environment, the register window's setting (kept per user), or the data root's own.
#pragma once

#include <QString>

#include "RegisterAddress.h"

enum class TRegisterSource { CommandLine, Environment, Settings, DataRoot };

struct TRegisterChoice {
    TRegisterAddress Address;
    TRegisterSource Source = TRegisterSource::DataRoot;
};

// The register to open: --register, else TALVIK_REGISTER, else the window's setting,
// else DATA/register.sqlite under the data root. False with the reason for an address
// that names no register.
bool ChooseRegister(const QString& commandLine, const QString& environment, const QString& setting,
                    const QString& dataRoot, TRegisterChoice& choice, QString& error);

// Why the settings cannot change the register of this run, or empty when they can.
QString RegisterFixedBy(TRegisterSource source);

// Where the register's window keeps its choices (QSettings of this organisation and
// program: ~/.config/Talvik/talvik-register.conf), and the key of the register's address.
constexpr const char* RegisterSettingsOrganization = "Talvik";
constexpr const char* RegisterSettingsProgram = "talvik-register";
constexpr const char* RegisterSettingKey = "register";

// The register the register's window opens for this data root when nothing names one
// for the run, as its text (without a password): TALVIK_REGISTER, the window's setting
// of this user, or DATA/register.sqlite. What another program shows as "the register".
QString RegisterOfDataRoot(const QString& dataRoot);
