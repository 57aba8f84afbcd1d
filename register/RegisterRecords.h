// The records of the dose register: what it keeps of one data file, and the rows its
// report and its list of one worker's measurements are made of. Plain data, shared by
// the command line and the window.
#pragma once

#include <QByteArray>
#include <QString>

// What the register keeps of one data file. A file that the Load button would refuse,
// or that cannot be evaluated, keeps its path, size, time and hash and the reason.
struct TFileFacts {
    QString Path;           // absolute
    qint64 Size = 0;        // bytes, as found by the scan
    qint64 ModifiedMs = 0;  // modification time, ms since the epoch, as found by the scan
    QString Hash;           // SHA-256 of the content, hex; empty when it could not be read
    QString SkipReason;     // empty: registered
    // The file could not be read now (SkipReason holds the system's reason): what the
    // register had from it stays.
    bool ReadFailed = false;

    int SerialNumber = 0;
    int Model = 0;
    int Firmware = 0;
    int UserId = 0;
    QString Start;  // "yyyy-MM-dd HH:mm", the instrument's clock; with the serial number the identity
    QString End;    // start plus the intervals
    int Year = 0;   // calendar year of the start
    int Intervals = 0;
    // "Last Dose Measurement" of the RESULTS panel in µSv: the last interval's dose, not
    // above 0 when below the detection limit. Without intervals there is none.
    bool HasDose = false;
    double AlphaDose = 0, BetaDose = 0;
    double AlphaDoseLimit = 0, BetaDoseLimit = 0;  // the doses at the detection limits
    bool AlphaBelowLimit = false, BetaBelowLimit = false;
    // The coefficients the evaluation used, as the coefficient fields show them (SI).
    double AlphaCoefficient = 0, BetaCoefficient = 0;  // e(50), Sv/Bq
    int BreathingRate = 0;                             // m³ per year
    double AlphaCoefficientAux = 0, BetaDetectionRate = 0;
    // Four bytes for each interval, a running digest of the intervals up to it: a file
    // whose digest at its last interval equals another's at the same interval holds the
    // first intervals of that one (a READ during sampling and the STOP after it).
    QByteArray IntervalChain;
};

// A dose counts when it is above 0; one below the detection limit (or without an
// evaluation) adds nothing and is counted as such.
inline double CountedDose(double dose) { return dose > 0 ? dose : 0.0; }

// The limits for occupational exposure, in µSv.
constexpr double AnnualLimitUSv = 50000.0;     // in any single year
constexpr double FiveYearLimitUSv = 100000.0;  // in five consecutive years
constexpr double DefaultInvestigationLevelMSv = 6.0;

enum class TDoseStatus { Ok, Investigate, OverFiveYear, OverAnnual };
QString DoseStatusText(TDoseStatus status);  // "ok", "investigate", "over-five-year", "over-annual"

// One worker in one calendar year.
struct TWorkerYear {
    int UserId = 0;
    int Year = 0;
    int Measurements = 0;
    double AlphaUSv = 0, BetaUSv = 0, TotalUSv = 0;
    int AlphaBelowLimit = 0, BetaBelowLimit = 0;
    double FiveYearUSv = 0;  // this year and the four before
    TDoseStatus Status = TDoseStatus::Ok;
};

// One measurement of a worker, as it counts (the copy with the most intervals).
struct TWorkerMeasurement {
    int UserId = 0;
    QString Start, End;
    int Year = 0;
    int SerialNumber = 0;
    int Model = 0;
    int Firmware = 0;
    int Intervals = 0;
    double AlphaUSv = 0, BetaUSv = 0;  // counted doses
    bool AlphaBelowLimit = false, BetaBelowLimit = false;
    QString Host, Path;  // the file it counts from, on the PC (its name) that registered it
    QString Pc;          // that PC's identity
    // Measurements of this instrument with this start: more than 1 when files share
    // serial number and start but not their data (an instrument whose clock was reset).
    int SharingStart = 1;
};

inline double MeasurementTotalUSv(const TWorkerMeasurement& m) { return m.AlphaUSv + m.BetaUSv; }

// A data file the scan could not register.
struct TSkippedFile {
    QString Host, Path, Reason;  // Host: the name of the PC that registered it
    QString Pc;                  // its identity
};

// The warning a scan, the window and list give about measurements that share an
// instrument and its start but not their data.
constexpr const char* SameStartWarning = QT_TRANSLATE_NOOP("Register", "same instrument and start, different data");
QString SameStartText();  // the warning in the user's language
