// What the window keeps between runs, and where the register is. The register's own
// settings (the investigation level, the folders each PC adds) live in the register,
// shared by every PC and the command line; which register to open cannot, and is kept
// per user in QSettings, unless --register or TALVIK_REGISTER names one for this run.
#pragma once

#include <QString>

#include "RegisterModels.h"
#include "register/RegisterChoice.h"

class QSettings;

struct TWindowSettings {
    QString Register;  // an address as the command line takes it; empty: DATA/register.sqlite
    // The folder that holds DATA/, chosen in the window; empty: the folder it started in.
    QString DataFolder;
    TDisplayUnits Units = TDisplayUnits::SI;
};
TWindowSettings LoadWindowSettings(QSettings& settings);
// False, with what could not be written, when the settings' file was not written.
bool SaveWindowSettings(QSettings& settings, const TWindowSettings& values, QString& error);

// The program that opens a data file: the one TALVIK_PROGRAM names, else talvik in the
// folder of this program, else talvik on the PATH; empty when there is none.
constexpr const char* TalvikProgramVariable = "TALVIK_PROGRAM";
QString TalvikProgram();
// Starts it, detached, with the file as its one argument, in the folder that holds
// DATA/, so that both have the same data root. False with the reason.
bool OpenInTalvik(const QString& dataFile, const QString& dataRoot, QString& error);
