// The yearly dose statement of one worker as data: what the register holds of the
// worker's year (each measurement as it counts, the year's sums and the five years to
// it, the status against the limits and the site's investigation level), the register
// it comes from and when it was issued. The window, the command line and the web view
// draw the same statement from it.
#pragma once

#include <vector>

#include <QDateTime>
#include <QString>

#include "RegisterRecords.h"

class TDoseRegister;

struct TDoseStatement {
    QString Register;  // the register's address, without a password
    QString Site;      // where the register is kept: the server and database, or the PC
    QString IssuedOn;  // the PC that issued the statement (its host name)
    QDateTime Issued;  // local time
    int UserId = 0;
    int Year = 0;
    std::vector<TWorkerMeasurement> Measurements;  // of the year, by start
    // The year and the four before, oldest first, each with its sums (a year without
    // measurements is there with zeros); the last is the statement's year, with its
    // five-year total and status.
    std::vector<TWorkerYear> Years;
    double InvestigationLevelMSv = DefaultInvestigationLevelMSv;

    const TWorkerYear& ThisYear() const { return Years.back(); }
};

// Reads the statement of a worker's year. A worker without measurements in the year
// gets one too: a statement that none is registered is a record as well. False with the
// reason when the register cannot be read.
bool ReadDoseStatement(TDoseRegister& reg, int user, int year, const QDateTime& issued, TDoseStatement& statement,
                       QString& error);

// "talvik-dose-statement-17-2024.pdf": the file a statement is written to by default.
QString DoseStatementFileName(int user, int year);
