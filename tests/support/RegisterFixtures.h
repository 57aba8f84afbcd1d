// Data files for the dose register's tests and benchmark: measurements as an
// instrument stores them (counts from the simulator's generator, so a READ during
// sampling holds the first intervals of the STOP at its end), saved as the save
// button saves them.
#pragma once

#include <cstdint>
#include <memory>

#include <QDateTime>
#include <QString>

#include "link/NimbrelGlobalDefinitions.h"
#include "register/RegisterIdentity.h"

struct TFixtureMeasurement {
    uint16_t Serial = 1234;
    uint16_t UserId = 17;
    QDateTime Start = QDateTime(QDate(2023, 3, 15), QTime(8, 0));
    int Intervals = 24;
    uint64_t Seed = 1;
    uint8_t StorageInterval = 10;  // minutes
    uint8_t BetaDetectionRate = 50;
    QString Comment;
};

TFixtureMeasurement FixtureOf(uint16_t serial, uint16_t user, const QDateTime& start, int intervals, uint64_t seed);
std::unique_ptr<TInstrumentData> FixtureRecord(const TFixtureMeasurement& m);
// Saves under root/DATA/USER_ID_<id>/ as the save button does; returns the path.
QString SaveFixture(const QString& root, const TFixtureMeasurement& m);
// Writes the record to an exact path (a copy under another name or folder).
void WriteFixture(const QString& path, const TFixtureMeasurement& m);

// count measurements of 100 workers over ten years, each a file under
// root/DATA/USER_ID_<id>/ as the save button names it. One record is made by the
// generator and its identity (serial number, user, start) changed for each file, so
// that ten thousand files take seconds, not minutes.
void WriteManyFixtures(const QString& root, int count, int intervals = 12);

// A data root with DATA/ of three workers over six years (one of them with a year
// missing), READ copies beside their STOPs, duplicates saved with another comment
// (one under another name in DATA/, others in a folder outside it), a measurement
// without intervals, one whose beta channel cannot be evaluated, four damaged files
// and a measurement that exists only outside DATA/. Returns the folder outside DATA/.
struct TFixtureTree {
    QString Root;     // holds DATA/
    QString Outside;  // a folder outside DATA/ to be added by hand
    int DamagedFiles = 4;
};
TFixtureTree BuildFixtureTree(const QString& root);

// A worker far over the annual limit: user 51, two measurements of 1600 intervals in
// May and September 2024 (about 70 mSv), saved under root/DATA/.
void AddWorkerOverTheAnnualLimit(const QString& root);

// A PC of its own for a test, labelled with the name given: the same name always makes
// the same identity.
TPcIdentity FixturePc(const QString& label);

// A stand-in for talvik, folder/talvik, that writes the number of its arguments and
// each argument, one a line, into record once it runs; false when it cannot be made.
bool WriteRecordingTalvik(const QString& folder, const QString& record);
