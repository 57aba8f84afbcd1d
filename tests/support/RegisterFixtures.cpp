/*
 * Turns a TFixtureMeasurement into an instrument record and writes it as data files for the
 * register's tests. FixtureRecord fills every record: fixed device fields, the start from Start
 * and intervals from a generator seeded with Seed. SaveFixture hands the record to SaveDataFile,
 * while WriteFixture and WriteManyFixtures write its raw bytes to paths of their own.
 * BuildFixtureTree uses both to lay out a whole data root.
 */
#include "RegisterFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "ops/DataFiles.h"
#include "simulator/SimMeasurement.h"

TFixtureMeasurement FixtureOf(uint16_t serial, uint16_t user, const QDateTime& start, int intervals, uint64_t seed) {
    TFixtureMeasurement m;
    m.Serial = serial;
    m.UserId = user;
    m.Start = start;
    m.Intervals = intervals;
    m.Seed = seed;
    return m;
}

// The counts come from a generator built from Seed and StorageInterval alone, so records of one
// seed share their first intervals: a READ of 24 intervals holds the first 24 of its STOP of 48.
std::unique_ptr<TInstrumentData> FixtureRecord(const TFixtureMeasurement& m) {
    auto data = std::make_unique<TInstrumentData>();
    data->DataValid = 1;
    data->IntervalCount = static_cast<uint16_t>(m.Intervals);
    data->SerialNumber = m.Serial;
    data->DeviceModel = 3;
    data->FirmwareVersion = 12;
    data->UserId = m.UserId;
    data->ModeFlags = ModeBeepOn;
    const QDate date = m.Start.date();
    const QTime time = m.Start.time();
    // The first field is 0, so the seconds of Start are dropped; minute, hour, day, month and year
    // follow in this order.
    data->StartTime = {0,
                       static_cast<uint16_t>(time.minute()),
                       static_cast<uint16_t>(time.hour()),
                       static_cast<uint16_t>(date.day()),
                       static_cast<uint16_t>(date.month()),
                       static_cast<uint16_t>(date.year())};
    data->StorageInterval = m.StorageInterval;
    data->SpectrumOffset = 8;
    const uint8_t roi[10] = {20, 27, 28, 33, 34, 40, 41, 50, 51, 58};
    std::copy(std::begin(roi), std::end(roi), data->RoiLimits);
    sim::GeneratorSettings settings;
    settings.seed = m.Seed;
    settings.storageInterval = m.StorageInterval;
    std::copy(settings.calibration.begin(), settings.calibration.end(), data->Calibration);
    data->BetaDetectionRate = m.BetaDetectionRate;
    data->BreathingRate = 8100;
    data->AlphaDoseCoefficient = 4.7e-5f;
    data->BetaDoseCoefficient = 1.5e-7f;
    data->AlarmLevel = 1000;
    data->ChannelCount = MaxChannels;
    sim::MeasurementGenerator generator(settings);
    for (int i = 0; i < m.Intervals; ++i) data->Intervals[i] = generator.Next();
    SetComment(*data, m.Comment);
    return data;
}

QString SaveFixture(const QString& root, const TFixtureMeasurement& m) { return SaveDataFile(root, *FixtureRecord(m)); }

void WriteFixture(const QString& path, const TFixtureMeasurement& m) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    // Writes InstrumentDataSize raw bytes; the temporary unique_ptr lives to the end of this
    // statement, so the pointer stays valid during the write.
    file.write(reinterpret_cast<const char*>(FixtureRecord(m).get()), InstrumentDataSize);
}

void WriteManyFixtures(const QString& root, int count, int intervals) {
    TFixtureMeasurement m;
    m.Intervals = intervals;
    // The record is generated once and only its serial number, user and start date change below,
    // so every file carries the same counts.
    const std::unique_ptr<TInstrumentData> record = FixtureRecord(m);
    for (int i = 0; i < count; ++i) {
        // The start is unique per serial number: the bench's spread of ten years.
        const QDate date = QDate(2015 + (i / 100) % 10, 1, 1).addDays(3 * (i / 1000));
        // For i = 1234: serial 1034, user 34, year 2015 + 12 % 10 = 2017, and 3 * (1234 / 1000) =
        // 3 days on, 4 January; the start of a serial changes with i / 100, and up to 10000 files
        // the offset stays within January.
        record->SerialNumber = static_cast<uint16_t>(1000 + i % 100);
        record->UserId = static_cast<uint16_t>(i % 100);
        record->StartTime.Day = static_cast<uint16_t>(date.day());
        record->StartTime.Month = static_cast<uint16_t>(date.month());
        record->StartTime.Year = static_cast<uint16_t>(date.year());
        const QString folder = QStringLiteral("%1/DATA/USER_ID_%2").arg(root).arg(record->UserId);
        if (i < 100) QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + DataFileName(*record));
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(record.get()), InstrumentDataSize);
    }
}

// Three users over 2019 to 2024, less user 18's 2021, give 17 worker-years of three STOPs each, 51
// in all.
TFixtureTree BuildFixtureTree(const QString& root) {
    TFixtureTree tree{root, QDir(root).filePath(QStringLiteral("usb-stick/old measurements"))};
    const QString data = QDir(root).filePath(QStringLiteral("DATA"));
    uint64_t seed = 100;
    for (const uint16_t user : {17, 18, 40}) {
        for (int year = 2019; year <= 2024; ++year) {
            if (user == 18 && year == 2021) continue;  // a year without measurements
            for (int k = 0; k < 3; ++k) {
                TFixtureMeasurement m;
                m.Serial = static_cast<uint16_t>(1000 + user);
                m.UserId = user;
                // Seeds count up from 101 in loop order. For user 17 in 2019: k = 0 starts 6
                // February 07:00 with 24 + 0 + 4 * 6 = 48 intervals, plus a READ of 24; k = 1
                // starts 6 June 08:05 with 60 and is copied to Outside as "SN1017 2019-17
                // copy.tvk"; k = 2 starts 6 October 09:10 with 72.
                m.Start = QDateTime(QDate(year, 2 + 4 * k, 3 + user % 7), QTime(7 + k, 5 * k));
                m.Intervals = 24 + 12 * k + (year % 5) * 6;
                m.Seed = ++seed;
                m.Comment = QStringLiteral("shift %1").arg(k);
                SaveFixture(root, m);
                if (k == 0) {  // the READ during sampling, saved before the STOP
                    TFixtureMeasurement read = m;
                    read.Intervals = m.Intervals / 2;
                    SaveFixture(root, read);
                }
                if (k == 1) {  // the same measurement saved again with another comment
                    TFixtureMeasurement again = m;
                    again.Comment = QStringLiteral("copied for the report");
                    WriteFixture(
                        QStringLiteral("%1/SN%2 %3-%4 copy.tvk").arg(tree.Outside).arg(m.Serial).arg(year).arg(user),
                        again);
                }
            }
        }
    }
    // Under another name in DATA/ as well.
    TFixtureMeasurement twice;
    twice.Serial = 1017;
    twice.UserId = 17;
    twice.Start = QDateTime(QDate(2024, 9, 25), QTime(10, 0));
    twice.Intervals = 60;
    twice.Seed = 9001;  // a measurement of its own
    // First saved without a comment, then the same seed written under a name of its own with one,
    // so both files hold one measurement.
    SaveFixture(root, twice);
    twice.Comment = QStringLiteral("saved twice");
    WriteFixture(QStringLiteral("%1/USER_ID_17/SN1017 saved again.tvk").arg(data), twice);

    TFixtureMeasurement empty;  // stopped before the first interval ended
    empty.Serial = 2001;
    empty.UserId = 18;
    empty.Start = QDateTime(QDate(2024, 11, 20), QTime(13, 0));
    empty.Intervals = 0;
    SaveFixture(root, empty);

    TFixtureMeasurement noBeta;  // no beta detection rate: its beta dose cannot be evaluated
    noBeta.Serial = 2002;
    noBeta.UserId = 40;
    noBeta.Start = QDateTime(QDate(2023, 12, 31), QTime(22, 0));
    noBeta.Intervals = 48;
    noBeta.Seed = 9002;
    noBeta.BetaDetectionRate = 0;
    SaveFixture(root, noBeta);

    TFixtureMeasurement onlyOutside;  // read on another PC, brought on a stick
    onlyOutside.Serial = 2003;
    onlyOutside.UserId = 40;
    onlyOutside.Start = QDateTime(QDate(2024, 1, 9), QTime(6, 30));
    onlyOutside.Intervals = 96;
    onlyOutside.Seed = 9003;
    WriteFixture(QStringLiteral("%1/2024/SN2003.tvk").arg(tree.Outside), onlyOutside);

    // Damaged: cut short, not marked valid, a start that is no date, a capital extension.
    const QString damaged = QDir(data).filePath(QStringLiteral("USER_ID_17"));
    // The bytes of a default measurement, the base each damaged file is cut from or altered.
    const QByteArray whole = [&] {
        const auto record = FixtureRecord(TFixtureMeasurement{});
        return QByteArray(reinterpret_cast<const char*>(record.get()), InstrumentDataSize);
    }();
    // Makes no folder: USER_ID_17 already holds the saves of user 17 above.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    };
    write(damaged + QStringLiteral("/cut short.tvk"), whole.left(30000));
    QByteArray invalid = whole;
    invalid[0] = 0;
    write(damaged + QStringLiteral("/not valid.tvk"), invalid);
    QByteArray noDate = whole;
    noDate[270 + 8] = 13;  // StartTime.Month
    write(damaged + QStringLiteral("/month 13.tvk"), noDate);
    write(damaged + QStringLiteral("/CAPITALS.TVK"), whole);
    write(damaged + QStringLiteral("/notes.txt"), QByteArray("not a data file"));
    return tree;
}

// Seeds 5105 and 5109 keep the two apart; 1600 intervals of the default 10 minutes cover 16000
// minutes, about 11 days each.
void AddWorkerOverTheAnnualLimit(const QString& root) {
    for (const int month : {5, 9}) {
        TFixtureMeasurement heavy;
        heavy.Serial = 1051;
        heavy.UserId = 51;
        heavy.Start = QDateTime(QDate(2024, month, 6), QTime(6, 0));
        heavy.Intervals = 1600;
        heavy.Seed = 5100 + static_cast<uint64_t>(month);
        SaveFixture(root, heavy);
    }
}

// A name-based UUID of the prefixed label, so one label always gives one identity; the label
// itself is the second field.
TPcIdentity FixturePc(const QString& label) {
    return {QUuid::createUuidV5(QUuid(), QStringLiteral("talvik-test-pc:") + label).toString(), label};
}

// printf repeats its format for each argument, so the record holds the argument count and then one
// argument a line; it is written to record.part and moved into place, so a reader sees it only
// once complete.
bool WriteRecordingTalvik(const QString& folder, const QString& record) {
    QFile file(folder + QStringLiteral("/talvik"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                   .arg(record)
                   .toUtf8());
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}
