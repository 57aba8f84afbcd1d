// The ASCII export: whole files against golden copies in both unit systems, the
// below-detection-limit fields, refusals and write failures, damaged counts, and the
// file as a spreadsheet reads it (Python's csv module with the tab dialect).
//
// Golden files are rewritten only on purpose: TALVIK_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSet>

#include "evaluation/ExportTimeStamps.h"
#include "evaluation/NimbrelTimeConversions.h"
#include "evaluation/TalvikCalculations.h"
#include "evaluation/TalvikCsvExport.h"
#include "ops/DataFiles.h"
#include "platform/Errors.h"
#include "platform/Windows1252.h"
#include "support/FileSizeLimit.h"
#include "support/NotRegularFiles.h"
#include "support/Seams.h"
#include "support/Spreadsheets.h"
#include "support/Watchdog.h"

namespace {

// Checks the three exports of one evaluated measurement: the tab-separated ASCII file, the CSV and
// the workbook. WorkedExample builds the record, and the Export fixture evaluates it in SI units
// in its constructor and writes into a scratch folder. Each test changes the record or the
// results, calls Evaluate again when the record changed, writes, and reads the bytes back through
// ReadAll and Lines. ExportFailures runs the same refusals over all three writers, CsvExport reads
// CSV files through Python's DictReader, and ExportTimeStamps compares the stamp writer with the
// time conversions. The writers only export the results they are handed, so the order is always:
// change the record, evaluate, then write.
const char* const DataFileName = "3_15_2011 14-05.tvk";

// The evaluation's worked example with the settings the export also writes.
std::unique_ptr<TInstrumentData> WorkedExample() {
    // The dose settings here repeat those in the fixture's Coefficients() (4.7e-5, 1.5e-7, 8100
    // and 50), so the settings line that is written and the numbers that are evaluated stay equal;
    // keep both in step when one of them changes.
    auto data = std::make_unique<TInstrumentData>();
    data->DataValid = 1;
    data->DeviceModel = 3;
    data->FirmwareVersion = 12;
    data->SerialNumber = 1234;
    data->UserId = 42;
    data->CountryCode = 7;
    data->RegionCode = 8;
    data->EntryCode = 9;
    // Two intervals give two interval rows, so the file has 27 fixed lines plus 2, the 29 lines
    // that the golden tests count.
    data->IntervalCount = 2;
    data->StartTime = TInstrumentTime{0, 5, 14, 15, 3, 2011};
    data->StorageInterval = 60;
    data->SpectrumOffset = 3;
    const uint8_t roi[10] = {10, 20, 21, 30, 31, 40, 41, 50, 51, 60};
    std::copy(roi, roi + 10, data->RoiLimits);
    const uint8_t calibration[4] = {20, 5, 10, 20};
    std::copy(calibration, calibration + 4, data->Calibration);
    data->BetaDetectionRate = 50;
    data->BreathingRate = 8100;
    data->AlphaDoseCoefficient = 4.7e-5f;
    data->BetaDoseCoefficient = 1.5e-7f;
    data->ChannelCount = 60;
    // Each channel holds the square of its index, so a count names its channel: the last of 60
    // written channels holds 59 * 59 = 3481, which CountsAreLimitedToTheRecord relies on.
    for (int n = 0; n < MaxChannels; ++n) data->Spectrum[n] = n * n;
    // These counts reappear in fields 2 to 7 of the first interval row as 1000, 800, 0, 300, 50
    // and then the 2000.
    data->Intervals[0] = TIntervalRecord{0, {}, 2000, {1000, 800, 0, 300, 50}, 0, {}};
    data->Intervals[1] = TIntervalRecord{0, {}, 4100, {2100, 1650, 0, 620, 110}, 0, {}};
    return data;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, which ExpectGolden reports as a missing
    // golden file and the other tests see as a mismatch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's lines without their CR LF; a last line without CR LF is kept as it is.
QList<QByteArray> Lines(const QByteArray& bytes) {
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "". The trailing empty piece is dropped
    // and each CR is chopped, leaving "a" and "b". A line ended by a bare LF has no CR to chop.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    return lines;
}

class Export : public SeamTest {
protected:
    // The body runs after the members below are initialised, so data and results already exist.
    // Every test starts from the worked example evaluated in SI units, and a test that changes
    // data must call Evaluate again before it writes.
    Export() : folder(ScratchDir(QStringLiteral("export"))) { Evaluate(*data, UnitsSI, *results, Coefficients()); }

    static TDoseCoefficients Coefficients() { return TDoseCoefficients{4.7e-5f, 1.5e-7f, 8100, 0.0f, 50.0f}; }

    // Writes the results as they stand without evaluating, so a test can set a value in results by
    // hand to reach a state that Evaluate would not produce.
    QString Write(uint8_t unitCode = UnitsSI, const QString& name = QStringLiteral("export.txt")) {
        const QString path = folder + QLatin1Char('/') + name;
        WriteAsciiExport(path, QString::fromLatin1(DataFileName), *data, unitCode, *results);
        return path;
    }

    // Writes the file again on each call, so the lines follow the current regional forms, data and
    // results.
    QList<QByteArray> WrittenLines(uint8_t unitCode = UnitsSI) { return Lines(ReadAll(Write(unitCode))); }

    // Line 28 + i - 1 split at the tabs.
    QList<QByteArray> Row(int i) { return WrittenLines().at(27 + i - 1).split('\t'); }

    // Beside this file; the source folder from the environment when it is given.
    static QString GoldenFolder() {
        const QString source = SourceDir();
        if (!source.isEmpty()) return source + QStringLiteral("/tests/golden/");
        // If __FILE__ is relative, absolutePath resolves it against the working directory, so this
        // fallback only finds the golden folder when the tests run from a suitable folder.
        return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/golden/");
    }

    void ExpectGolden(const QString& produced, const QString& goldenName) {
        const QString golden = GoldenFolder() + goldenName;
        // QFile::copy does not overwrite an existing file, so the old copy is removed first. The
        // new copy is then compared with itself, so an update run passes by construction.
        if (qEnvironmentVariable("TALVIK_UPDATE_GOLDEN") == QStringLiteral("1")) {
            QFile::remove(golden);
            ASSERT_TRUE(QFile::copy(produced, golden)) << golden.toStdString();
        }
        const QByteArray expected = ReadAll(golden);
        // An empty read means the golden file is missing or unreadable, and the test stops here
        // instead of comparing against nothing.
        ASSERT_FALSE(expected.isEmpty()) << "missing golden file " << golden.toStdString();
        EXPECT_EQ(ReadAll(produced), expected) << "differs from " << golden.toStdString();
    }

    QString folder;
    std::unique_ptr<TInstrumentData> data = WorkedExample();
    std::unique_ptr<TMeasurementData> results = std::make_unique<TMeasurementData>();
};

TEST_F(Export, WorkedExampleInSiUnitsMatchesTheGoldenFile) {
    const QString path = Write();
    ExpectGolden(path, QStringLiteral("export_worked_example_si.txt"));
    const QByteArray bytes = ReadAll(path);
    // 29 CR LF pairs and 29 LF bytes together mean every line break is CR LF with no bare LF: the
    // 27 fixed lines and one per interval.
    EXPECT_EQ(bytes.count("\r\n"), 29);
    EXPECT_EQ(bytes.count('\n'), 29);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Interval 1 as the radiation-protection staff know it from the worked example.
    EXPECT_EQ(Lines(bytes).at(27).toStdString(),
              "15.03.2011 15:05\t0\t1000\t800\t0\t300\t50\t2000\t\t8.87\t3.3\t0.20\t8.87\t3.3\t0.20\t385.45\t\t"
              "35.29\t2.4\t0.72\t35.29\t2.4\t0.72\t4.90");
    // Index 9 is the settings line: breathing rate 8100, then the two dose coefficients and 50 in
    // scientific notation with three decimals.
    EXPECT_EQ(Lines(bytes).at(9).toStdString(), "\tSampling with Pump\t8100\t4.700E-5\t1.500E-7\t5.000E+1");
    // The unit bytes are Windows-1252: \xB3 is the superscript three and \xB5 the micro sign,
    // which the spreadsheet test below decodes with cp1252.
    EXPECT_TRUE(
        Lines(bytes).at(26).contains("\t[Bqh/m\xB3]\t[%]\t[Bqh/m\xB3]\t[Bq/m\xB3]\t[%]\t[Bq/m\xB3]\t[\xB5Sv]\t\t"));
}

TEST_F(Export, WorkedExampleInUsUnitsMatchesTheGoldenFile) {
    // The fixture evaluated in SI units. The results are recomputed in US units here because the
    // export writes them unconverted.
    Evaluate(*data, UnitsUS, *results, Coefficients());
    const QString path = Write(UnitsUS);
    ExpectGolden(path, QStringLiteral("export_worked_example_us.txt"));
    const QList<QByteArray> lines = Lines(ReadAll(path));
    EXPECT_EQ(lines.at(8).toStdString(), "\t\t[m\xB3/a]\t[rem/nCi]\t[rem/nCi}\t[%]");
    // 4.7E-5 Sv/Bq x 3703.7037037037037 = 0.17407 rem/nCi
    EXPECT_EQ(lines.at(9).toStdString(), "\tSampling with Pump\t8100\t1.741E-1\t5.556E-4\t5.000E+1");
    EXPECT_TRUE(lines.at(26).contains("[pCih/L]\t[%]\t[pCih/L]\t[pCi/L]\t[%]\t[pCi/L]\t[mrem]"));
    // No SI unit may be left anywhere on the unit line.
    EXPECT_FALSE(lines.at(26).contains("Bq"));
}

TEST_F(Export, DecimalSeparatorFollowsTheRegionalSettings) {
    SetRegional(RegionalForms::Fixed(QLatin1Char(',')));
    const QList<QByteArray> lines = WrittenLines();
    // Only the separator changes: the scientific numbers take a comma, and the date keeps its
    // form.
    EXPECT_EQ(lines.at(9).toStdString(), "\tSampling with Pump\t8100\t4,700E-5\t1,500E-7\t5,000E+1");
    EXPECT_TRUE(lines.at(27).startsWith("15.03.2011 15:05\t0\t1000\t800\t0\t300\t50\t2000\t\t8,87\t3,3\t0,20\t"));
}

// Without regional settings (the C locale, the default under LANG=C.UTF-8) the dates
// are ISO 8601 with their seconds, which a spreadsheet reads as dates in any import
// language, and the decimals points; "15.03.2011 15:05" beside "8.87" was read as a
// date and a number by no import language at once.
TEST_F(Export, WithoutRegionalSettingsDatesAreIsoAndDecimalsPoints) {
    // The C locale gives the ISO form of the forms; the failing line is printed to show which part
    // differs.
    SetRegional(RegionalForms::FromLocale(QLocale::c()));
    const QList<QByteArray> lines = WrittenLines();
    EXPECT_EQ(lines.at(9).toStdString(), "\tSampling with Pump\t8100\t4.700E-5\t1.500E-7\t5.000E+1");
    EXPECT_TRUE(lines.at(27).startsWith("2011-03-15 15:05:00\t0\t1000\t800\t0\t300\t50\t2000\t\t8.87\t3.3\t0.20\t"))
        << lines.at(27).toStdString();
}

// Regions whose separator or date and time patterns the code page cannot hold: the
// export writes what it can hold (the point; the pattern without its direction marks,
// or the default one) instead of "?" in the middle of a number or a date.
TEST_F(Export, RegionsBeyondTheCodePageWriteWhatItCanHold) {
    // Each locale's expected row differs only in the date and time at its start. The numbers stay
    // 8.87, 3.3 and 0.20 with a point.
    const struct {
        const char* locale;
        const char* row;
    } cases[] = {
        {"ar_EG", "15/3/2011 3:05 PM\t0\t1000\t800\t0\t300\t50\t2000\t\t8.87\t3.3\t0.20\t"},
        {"fa_IR", "2011/3/15 15:05\t0\t1000\t800\t0\t300\t50\t2000\t\t8.87\t3.3\t0.20\t"},
        {"th_TH", "15/3/2011 15:05\t0\t1000\t800\t0\t300\t50\t2000\t\t8.87\t3.3\t0.20\t"},
        {"ja_JP", "2011/03/15 15:05\t0\t1000\t800\t0\t300\t50\t2000\t\t8.87\t3.3\t0.20\t"},
    };
    for (const auto& c : cases) {
        // Each pass rewrites export.txt under the new forms. The last locale stays set until the
        // fixture's seam is reset.
        SetRegional(RegionalForms::FromLocale(QLocale(QString::fromLatin1(c.locale))));
        const QByteArray bytes = ReadAll(Write());
        // The whole file is searched, so a '?' in the header lines would fail as well as one in a
        // row.
        EXPECT_FALSE(bytes.contains('?')) << c.locale;
        const QList<QByteArray> lines = Lines(bytes);
        EXPECT_EQ(lines.at(9).toStdString(), "\tSampling with Pump\t8100\t4.700E-5\t1.500E-7\t5.000E+1") << c.locale;
        EXPECT_TRUE(lines.at(27).startsWith(c.row)) << c.locale << ": " << lines.at(27).toStdString();
    }
}

TEST_F(Export, NoIntervalsGive27Lines) {
    // Without intervals the file ends after the units line, so the last of the 27 CR LF pairs
    // follows the dose unit.
    data->IntervalCount = 0;
    Evaluate(*data, UnitsSI, *results, Coefficients());
    const QByteArray bytes = ReadAll(Write());
    EXPECT_EQ(bytes.count("\r\n"), 27);
    EXPECT_TRUE(bytes.endsWith("[\xB5Sv]\r\n"));
}

// Values not above 0 (the marker, scaled or not, or a zero dose) read "B.D.L.", with
// no error beside them; the detection limit is still written.
TEST_F(Export, ValuesBelowTheDetectionLimit) {
    // Each case changes one value of interval 1 after a fresh evaluation and checks the field it
    // lands in. A null error skips the check of the next field because field 23 is the row's last.
    struct Case {
        const char* name;
        void (*change)(TIntervalResults&);
        int field;  // 0-based index in the row
        const char* value;
        const char* error;  // the field after it
    };
    // The SI marker -1, the scaled markers -0.027 and -0.1, and a dose of exactly 0 must all read
    // B.D.L. The "still reported" case shows that a concentration below its limit leaves the
    // exposure in field 9 untouched.
    const Case cases[] = {
        {"alpha exposure marker", [](TIntervalResults& r) { r.AlphaExposure = -1; }, 9, "B.D.L.", ""},
        {"alpha exposure US marker", [](TIntervalResults& r) { r.AlphaExposure = -0.027; }, 9, "B.D.L.", ""},
        {"alpha concentration only", [](TIntervalResults& r) { r.AlphaConcentration = -1; }, 12, "B.D.L.", ""},
        {"alpha exposure still reported", [](TIntervalResults& r) { r.AlphaConcentration = -1; }, 9, "8.87", "3.3"},
        {"alpha dose of 0", [](TIntervalResults& r) { r.AlphaDose = 0; }, 15, "B.D.L.", ""},
        {"alpha dose US marker", [](TIntervalResults& r) { r.AlphaDose = -0.1; }, 15, "B.D.L.", ""},
        {"beta exposure marker", [](TIntervalResults& r) { r.BetaExposure = -1; }, 17, "B.D.L.", ""},
        {"beta concentration marker", [](TIntervalResults& r) { r.BetaConcentration = -0.027; }, 20, "B.D.L.", ""},
        {"beta dose marker", [](TIntervalResults& r) { r.BetaDose = -1; }, 23, "B.D.L.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Evaluating again undoes the previous case's change, so each case starts from the worked
        // example.
        Evaluate(*data, UnitsSI, *results, Coefficients());
        c.change(results->Intervals[0]);
        const QList<QByteArray> row = Row(1);
        // 24 fields: time, interval, five ROI counts and beta, an empty field 8, seven alpha
        // fields 9 to 15, an empty field 16 and seven beta fields 17 to 23.
        ASSERT_EQ(row.size(), 24);
        EXPECT_EQ(row.at(c.field).toStdString(), c.value);
        if (c.error) {
            EXPECT_EQ(row.at(c.field + 1).toStdString(), c.error);
        }
    }
    // The limits stay beside the markers.
    Evaluate(*data, UnitsSI, *results, Coefficients());
    results->Intervals[0].AlphaExposure = -1;
    // Field 11 is the alpha exposure's detection limit; it keeps its 0.20 while field 9 reads
    // B.D.L.
    EXPECT_EQ(Row(1).at(11).toStdString(), "0.20");
}

// Without a beta detection rate the beta channel was not evaluated: its results say
// so, and no made-up limit of 0 stands beside them; the alpha channel is as before.
TEST_F(Export, ABetaChannelWithoutDetectionRateIsNotEvaluated) {
    // A beta detection rate of 0 is the only change; the record is evaluated again with it.
    data->BetaDetectionRate = 0;
    Evaluate(*data, UnitsSI, *results, Coefficients());
    const QList<QByteArray> row = Row(1);
    ASSERT_EQ(row.size(), 24);
    EXPECT_EQ(row.at(9).toStdString(), "8.87");
    // Fields 17, 20 and 23 are the beta exposure, concentration and dose. The errors and limits
    // between them (18, 19, 21 and 22) must be empty, not 0.
    for (int field = 17; field <= 23; ++field) {
        const bool value = field == 17 || field == 20 || field == 23;
        EXPECT_EQ(row.at(field).toStdString(), value ? "not evaluated" : "") << field;
    }
}

// An exposure above its threshold whose increase over the previous interval is not.
TEST_F(Export, ExposureReportedWithConcentrationBelowItsLimit) {
    // Interval 2 gets interval 1's counts, so nothing is added over interval 1. Its exposure still
    // reads 8.87 with error 3.3, while its concentration reads B.D.L. with an empty error.
    data->Intervals[1] = data->Intervals[0];
    Evaluate(*data, UnitsSI, *results, Coefficients());
    const QList<QByteArray> row = Row(2);
    EXPECT_EQ(row.at(9).toStdString(), "8.87");
    EXPECT_EQ(row.at(10).toStdString(), "3.3");
    EXPECT_EQ(row.at(12).toStdString(), "B.D.L.");
    EXPECT_EQ(row.at(13).toStdString(), "");
}

TEST_F(Export, WithoutValidDataOrResultsNoFileIsCreated) {
    // Each flag is tested alone with the other valid. The writer returns without throwing and
    // creates nothing at the name.
    data->DataValid = 0;
    EXPECT_FALSE(QFileInfo::exists(Write(UnitsSI, QStringLiteral("no-data.txt"))));
    data->DataValid = 1;
    results->ResultsValid = 0;
    EXPECT_FALSE(QFileInfo::exists(Write(UnitsSI, QStringLiteral("no-results.txt"))));
}

// Every export writes through the same writer: whatever cannot be written says why,
// with the system's reason, and nothing that stood at the name is lost or changed.
class ExportFailures : public Export {
protected:
    using Writer = void (*)(const QString&, const QString&, const TInstrumentData&, uint8_t, const TMeasurementData&);
    // Pairs a file suffix with one of the three writers. They share one signature, so each failure
    // case runs once per suffix.
    struct Kind {
        const char* suffix;
        Writer write;
    };
    // The suffix matters because MakeNotRegularFiles names its targets with it, and the .xlsx
    // writer takes its own path through the shared writer.
    static constexpr Kind kinds[] = {{".txt", WriteAsciiExport}, {".csv", WriteCsvExport}, {".xlsx", WriteXlsxExport}};

    // The FileSystemError's text, or a failure when there was none.
    QString ErrorOf(const Kind& kind, const QString& path) {
        // A writer that returns normally adds a test failure and yields an empty string, so the
        // caller's comparison fails too and shows the path. Any exception other than
        // FileSystemError passes through.
        try {
            kind.write(path, QString::fromLatin1(DataFileName), *data, UnitsSI, *results);
        } catch (const FileSystemError& error) {
            return error.text();
        }
        ADD_FAILURE() << "no error for " << path.toStdString();
        return QString();
    }
};

TEST_F(ExportFailures, WhatIsNotAFileToWriteIsRefusedAtOnce) {
    const Watchdog watchdog(60, "an export");
    for (const Kind& kind : kinds) {
        const QString suffix = QString::fromLatin1(kind.suffix);
        // The parent folder does not exist, so creating the file fails with ENOENT. The expected
        // text is built from the same strerror, so it follows the platform's wording.
        const QString missing = folder + QStringLiteral("/missing-folder/export") + suffix;
        EXPECT_EQ(
            ErrorOf(kind, missing),
            QStringLiteral("Cannot create file \"%1\". %2").arg(missing, QString::fromLocal8Bit(strerror(ENOENT))));
        // Each target that is not a regular file at the name must be refused with its own reason
        // and left as it was, for every writer.
        for (const TNotRegularFile& target : MakeNotRegularFiles(folder, suffix)) {
            EXPECT_EQ(ErrorOf(kind, target.path),
                      QStringLiteral("Cannot create file \"%1\". %2").arg(target.path, target.reason));
            EXPECT_TRUE(StillNotRegular(target)) << target.path.toStdString();
        }
    }
    // Refusing a path in a missing folder must not create that folder.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/missing-folder")));
}

// A disk that fills up part-way through a long export over a short older one.
TEST_F(ExportFailures, ADiskThatFillsUpLeavesTheOlderFileWhole) {
    // For each writer a short export is written first, then a long one to the same path under a 64
    // KiB size limit.
    for (const Kind& kind : kinds) {
        const QString path = folder + QStringLiteral("/export") + QString::fromLatin1(kind.suffix);
        kind.write(path, QString::fromLatin1(DataFileName), *data, UnitsSI, *results);
        const QByteArray older = ReadAll(path);
        ASSERT_GT(older.size(), 0);
        // The older file must fit under the limit, so only the long export with MaxIntervals
        // intervals is stopped by it.
        ASSERT_LT(older.size(), 64 * 1024);
        data->IntervalCount = MaxIntervals;
        Evaluate(*data, UnitsSI, *results, Coefficients());
        // The listing is taken before the failing write, so a temporary file left behind shows up
        // as an extra entry.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QString error;
        {
            // The limit is held only inside this block, so the reads and comparisons after it are
            // not limited.
            FileSizeLimit full(64 * 1024);
            error = ErrorOf(kind, path);
        }
        EXPECT_EQ(error, QStringLiteral("Cannot write file \"%1\". %2").arg(path, FileSizeLimit::Reason()));
        EXPECT_EQ(ReadAll(path), older) << kind.suffix;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), files) << "a temporary file stayed behind";
        // Two intervals are restored and evaluated, so the next writer's older file is short
        // again.
        data->IntervalCount = 2;
        Evaluate(*data, UnitsSI, *results, Coefficients());
    }
}

// A damaged file may claim more channels or intervals than the record holds.
TEST_F(Export, CountsAreLimitedToTheRecord) {
    // Each pair is a claimed count and the count written: 1000 is cut to the 60 channels the
    // record holds, and -5 writes none.
    const std::pair<int32_t, int> channelCases[] = {{60, 60}, {50, 50}, {1000, 60}, {-5, 0}};
    for (const auto& [claimed, written] : channelCases) {
        SCOPED_TRACE(claimed);
        data->ChannelCount = claimed;
        const QList<QByteArray> lines = WrittenLines();
        // Indices 20 and 21 hold the channel numbers and their counts after two leading fields, so
        // n written channels give n + 2 fields. The last number is n, and its count (n - 1)^2, for
        // example 2401 for 50.
        const QList<QByteArray> channels = lines.at(20).split('\t');
        const QList<QByteArray> counts = lines.at(21).split('\t');
        ASSERT_EQ(channels.size(), 2 + written);
        ASSERT_EQ(counts.size(), 2 + written);
        if (written > 0) {
            EXPECT_EQ(channels.last().toInt(), written);
            EXPECT_EQ(counts.last().toInt(), (written - 1) * (written - 1));
        }
    }
    // The results hold MaxIntervals evaluated intervals. Then both counts claim 60000, and the
    // file must still have one row per stored interval, 27 + MaxIntervals lines.
    data->IntervalCount = MaxIntervals;
    Evaluate(*data, UnitsSI, *results, Coefficients());
    data->IntervalCount = 60000;
    results->IntervalCount = 60000;
    EXPECT_EQ(ReadAll(Write()).count("\r\n"), 27 + MaxIntervals);
}

// Reads the file as a spreadsheet would and names every cell of the interval rows by
// its group (line 25) and heading (line 26), with its unit (line 27).
const char* const CsvReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    rows = list(csv.reader(f, dialect=csv.excel_tab))
groups, group = [], ''
headings, units = rows[25], rows[26]
for i in range(len(headings)):
    group = (rows[24][i] if i < len(rows[24]) else '') or group
    groups.append(group)
out = []
for row in rows[27:]:
    cells = {groups[i] + '/' + h: [row[i], units[i]] for i, h in enumerate(headings) if h}
    out.append({'fields': len(row), 'cells': cells})
print(json.dumps({'lines': len(rows), 'headings': len(headings), 'units': len(units), 'rows': out}))
)";

TEST_F(Export, ASpreadsheetFindsTheColumnsTheHeadingsName) {
    const QString path = Write();
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(CsvReader), path});
    // Without python3 the test is skipped. A non-zero exit shows the script's error output.
    if (!python.waitForStarted()) GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject parsed = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // The reader must see the same 29 lines, and 24 headings and units for the 24 fields of a row.
    EXPECT_EQ(parsed[QStringLiteral("lines")].toInt(), 29);
    EXPECT_EQ(parsed[QStringLiteral("headings")].toInt(), 24);
    EXPECT_EQ(parsed[QStringLiteral("units")].toInt(), 24);
    const QJsonArray rows = parsed[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()[QStringLiteral("fields")].toInt(), 24);
    // rows[1] is interval 2, stamped 16:05, one storage interval of 60 minutes after interval 1's
    // 15:05.
    const QJsonObject cells = rows[1].toObject()[QStringLiteral("cells")].toObject();
    // Values are compared as text. The units are compared after cp1252 decoding, so \xB3 and \xB5
    // must arrive as the superscript three and the micro sign.
    const std::tuple<const char*, const char*, const char*> expected[] = {
        {"TIME DISTRIBUTION >>/Time", "15.03.2011 16:05", ""},
        {"TIME DISTRIBUTION >>/INTERVAL", "0", "[min]"},
        {"BASIC DATA/ROI1", "2100", "[cts]"},
        {"BASIC DATA/ROI5", "110", "[cts]"},
        {"BASIC DATA/BETA", "4100", "[cts]"},
        {"ALPHA RESULTS/EXPOSURE", "18.64", "[Bqh/m\u00B3]"},
        {"ALPHA RESULTS/EXP.-ERROR", "2.3", "[%]"},
        {"ALPHA RESULTS/CONC.-DL", "1.20", "[Bq/m\u00B3]"},
        {"ALPHA RESULTS/DOSE", "810.09", "[\u00B5Sv]"},
        {"BETA RESULTS/EXPOSURE", "72.32", "[Bqh/m\u00B3]"},
        {"BETA RESULTS/CONCENTRATION", "37.03", "[Bq/m\u00B3]"},
        {"BETA RESULTS/CONC.-ERROR", "4.0", "[%]"},
        {"BETA RESULTS/DOSE", "10.03", "[\u00B5Sv]"},
    };
    for (const auto& [heading, value, unit] : expected) {
        const QJsonArray cell = cells[QString::fromUtf8(heading)].toArray();
        EXPECT_EQ(cell.at(0).toString().toStdString(), value) << heading;
        EXPECT_EQ(cell.at(1).toString(), QString::fromUtf8(unit)) << heading;
    }
}

// The export writes its time stamps itself; they must be the time conversions' texts
// byte for byte, under the forms of every locale and under hand-made patterns.
class ExportTimeStamps : public SeamTest {
protected:
    // Sets the forms for the conversions and builds the writer from the same forms. Each stamp's
    // bytes must equal StampDateTimeText converted to Windows-1252.
    static void ExpectSameTexts(const RegionalForms& forms, const std::string& name) {
        SetRegional(forms);
        const TStampTextWriter writer(forms);
        // The stamps reach the edges: midnight, 23:59, a leap day in 2024, year 65535 and year 1,
        // and one-digit days, months and hours.
        const TInstrumentTime stamps[] = {
            {0, 5, 14, 15, 3, 2011},  {0, 0, 0, 1, 1, 2000},   {0, 59, 23, 31, 12, 1999}, {0, 7, 12, 9, 9, 2009},
            {0, 30, 11, 29, 2, 2024}, {0, 1, 1, 28, 2, 65535}, {0, 0, 13, 5, 10, 1},
        };
        for (const TInstrumentTime& stamp : stamps) {
            QByteArray written;
            writer.Append(written, stamp);
            // Without a region the export writes the seconds too.
            const QString expected = StampDateTimeText(stamp) + (forms.iso ? QStringLiteral(":00") : QString());
            // The first mismatch ends this set of forms and prints both patterns.
            ASSERT_EQ(written.toStdString(), ToWindows1252(expected).toStdString())
                << name << ": \"" << forms.shortDate.toStdString() << "\" \"" << forms.longTime.toStdString() << "\"";
        }
    }
};

TEST_F(ExportTimeStamps, SameBytesAsTheTimeConversionsInEveryLocale) {
    int compiled = 0, locales = 0;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const RegionalForms forms = RegionalForms::FromLocale(locale);
        ExpectSameTexts(forms, locale.name().toStdString());
        // Compiled() counts as 1 when the writer formats this locale's patterns itself. Every
        // locale must give the same bytes whichever way it takes.
        compiled += TStampTextWriter(forms).Compiled();
        ++locales;
    }
    // Most locales' patterns are written without Qt; the rest still come out right.
    EXPECT_GT(compiled, locales * 3 / 4) << compiled << " of " << locales;
    // The two common locales must take the compiled path.
    EXPECT_TRUE(TStampTextWriter(RegionalForms::FromLocale(QLocale(QStringLiteral("de_DE")))).Compiled());
    EXPECT_TRUE(TStampTextWriter(RegionalForms::FromLocale(QLocale(QStringLiteral("en_US")))).Compiled());
}

TEST_F(ExportTimeStamps, SameBytesUnderHandMadePatterns) {
    // The hand-made patterns cover quoted literals and an escaped quote (''), AM/PM markers in
    // four spellings, day and month names, milliseconds, a three-letter hour and patterns without
    // separators.
    const std::pair<const char*, const char*> patterns[] = {
        {"d/M/yy", "h:mm:ss ap"},
        {"yyyy-MM-dd", "HH:mm:ss"},
        {"dd.MM.yyyy", "hh:mm:ss AP"},
        {"d. M. yyyy", "H.mm.ss"},
        {"dd MMM yyyy", "HH:mm:ss"},
        {"dddd d MMMM yyyy", "h:mm:ss a"},
        {"yyyy'年'M'月'd'日'", "H'時'mm'分'ss'秒'"},
        {"'Day' d''M", "hh 'h' mm 'min' ss 's'"},
        {"d.M.y", "H:mm:ss Ap"},
        {"dd.MM.yyyy", "HH:mm:ss.zzz"},
        {"dd.MM.yyyy", "hhh:mm"},
        {"ddMMyyyy", "HHmmss"},
    };
    for (const auto& [date, time] : patterns) {
        // Fixed() supplies the remaining forms. Only the two patterns are replaced, and the date
        // pattern names the case in failure messages.
        RegionalForms forms = RegionalForms::Fixed();
        forms.shortDate = QString::fromUtf8(date);
        forms.longTime = QString::fromUtf8(time);
        ExpectSameTexts(forms, date);
    }
}

TEST_F(ExportTimeStamps, ADamagedStampThrowsTheConversionsError) {
    const TStampTextWriter writer(Regional());
    // Day 31 in month 4 is not a date. The writer must throw the conversions' ConversionError with
    // its text.
    const TInstrumentTime april31{0, 5, 14, 31, 4, 2011};
    QByteArray written;
    try {
        writer.Append(written, april31);
        FAIL() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("'31.4.2011 14:05' is not a valid date and time"));
    }
    // Nothing may be appended before the error, so a caller never holds half a stamp.
    EXPECT_TRUE(written.isEmpty());
}

// The CSV export as a script reads it: Python's csv.DictReader without options.
const char* const DictReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    reader = csv.DictReader(f)
    rows = list(reader)
texts = {'data_file', 'mode', 'start_time', 'end_time', 'comment'}
problems = []
for n, row in enumerate(rows):
    for key, cell in row.items():
        if key in texts or cell == '':
            continue
        try:
            float(cell)
        except ValueError:
            problems.append('row %d %s: %r' % (n + 1, key, cell))
print(json.dumps({'fields': reader.fieldnames, 'rows': rows, 'problems': problems}))
)";

class CsvExport : public Export {
protected:
    // Writes the CSV the way Write writes the ASCII file, from the results as they stand.
    QString WriteCsv(uint8_t unitCode = UnitsSI, const QString& name = QStringLiteral("export.csv")) {
        const QString path = folder + QLatin1Char('/') + name;
        WriteCsvExport(path, QString::fromLatin1(DataFileName), *data, unitCode, *results);
        return path;
    }

    // {fields, rows, problems} as DictReader gives them
    QJsonObject ReadWithDictReader(const QString& path) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(DictReader), path});
        // An empty object tells the caller that python3 did not start; the tests skip on it.
        if (!python.waitForStarted()) return {};
        // The wait's result is not checked; a script that did not finish fails on the exit code
        // and yields no JSON.
        python.waitForFinished(60000);
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
};

// A number of the ASCII export, written to D decimals, and the CSV's full value.
void ExpectSameToTheAsciiPrecision(const QByteArray& ascii, const QString& csv, const std::string& what) {
    // B.D.L. and an empty ASCII field must both be an empty CSV cell, and they are checked before
    // the point search, since B.D.L. contains points.
    if (ascii == "B.D.L." || ascii.isEmpty()) {
        EXPECT_EQ(csv, QString()) << what;
        return;
    }
    const qsizetype point = ascii.indexOf('.');
    // Decimals are the digits after the point: "8.87" gives 2 and a tolerance of 0.005, "3.3"
    // gives 0.05, and "2000" gives 0.5. The 1e-9 admits a value rounded exactly at the half.
    const int decimals = point < 0 ? 0 : static_cast<int>(ascii.size() - point - 1);
    bool ok = false;
    const double value = csv.toDouble(&ok);
    ASSERT_TRUE(ok) << what << ": " << csv.toStdString();
    EXPECT_NEAR(value, ascii.toDouble(), 0.5 * std::pow(10.0, -decimals) + 1e-9) << what << ": " << csv.toStdString();
}

TEST_F(CsvExport, DictReaderReadsTheWorkedExampleAsTheAsciiExportShowsIt) {
    // A comment holding a comma, quotes and a micro sign tests the CSV quoting and its UTF-8 text.
    SetComment(*data, QStringLiteral("hall 3, \"east\" 5 \u00B5Sv"));
    struct Case {
        uint8_t units;
        const char *e, *k, *d, *coefficient;
    };
    // Both unit systems run with their column name suffixes, so every unit-bearing column is
    // looked up under its own name.
    for (const Case& c :
         {Case{UnitsSI, "Bqh_m3", "Bq_m3", "uSv", "Sv_Bq"}, Case{UnitsUS, "pCih_L", "pCi_L", "mrem", "rem_nCi"}}) {
        SCOPED_TRACE(c.e);
        Evaluate(*data, c.units, *results, Coefficients());
        const QJsonObject csv = ReadWithDictReader(WriteCsv(c.units));
        // Skips the rest of the test once python3 cannot start, including the second unit system.
        if (csv.isEmpty()) GTEST_SKIP() << "python3 is not available";
        QStringList fields;
        for (const QJsonValue& field : csv[QStringLiteral("fields")].toArray()) fields << field.toString();
        // The set is smaller than the list only when some column name repeats; DictReader would
        // then keep the last value only.
        EXPECT_EQ(QSet<QString>(fields.begin(), fields.end()).size(), fields.size()) << "the column names repeat";
        // The script lists every non-text, non-empty cell that float() rejects, with its row and
        // column.
        EXPECT_EQ(csv[QStringLiteral("problems")].toArray().size(), 0)
            << QJsonDocument(csv[QStringLiteral("problems")].toArray()).toJson().toStdString();
        const QJsonArray rows = csv[QStringLiteral("rows")].toArray();
        ASSERT_EQ(rows.size(), 2);

        // A missing column would read as an empty string, so the lookup also checks that the
        // header has the name.
        const auto cell = [&](int row, const QString& column) {
            EXPECT_TRUE(fields.contains(column)) << column.toStdString();
            return rows[row].toObject()[column].toString();
        };
        const auto unit = [](const char* name, const char* unitName) {
            return QString::fromLatin1(name) + QLatin1Char('_') + QString::fromLatin1(unitName);
        };
        // The identity in the first columns of every row.
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(cell(row, QStringLiteral("data_file")), QString::fromLatin1(DataFileName));
            EXPECT_EQ(cell(row, QStringLiteral("serial_number")), QStringLiteral("1234"));
            EXPECT_EQ(cell(row, QStringLiteral("user_id")), QStringLiteral("42"));
            // The start time is ISO 8601 with a T, whatever the regional forms are.
            EXPECT_EQ(cell(row, QStringLiteral("start_time")), QStringLiteral("2011-03-15T14:05:00"));
            EXPECT_EQ(cell(row, QStringLiteral("comment")), QStringLiteral("hall 3, \"east\" 5 \u00B5Sv"));
            EXPECT_EQ(cell(row, QStringLiteral("interval")), QString::number(row + 1));
        }
        // Interval 2 ends two storage intervals after the 14:05 start.
        EXPECT_EQ(cell(1, QStringLiteral("end_time")), QStringLiteral("2011-03-15T16:05:00"));
        EXPECT_EQ(cell(0, QStringLiteral("breathing_rate_m3_a")).toDouble(), 8100);
        // The tolerance is relative, one part in a million of the US value, and it holds for the
        // smaller SI value as well.
        EXPECT_NEAR(cell(0, unit("alpha_e50", c.coefficient)).toDouble(),
                    c.units == UnitsUS ? 4.7e-5 * SvBqToRemNCi : 4.7e-5, 1e-6 * 4.7e-5 * SvBqToRemNCi);

        // Every number of the ASCII export's interval rows, to its precision.
        const QList<QByteArray> ascii = Lines(ReadAll(Write(c.units)));
        for (int row = 0; row < 2; ++row) {
            const QList<QByteArray> a = ascii.at(27 + row).split('\t');
            const std::pair<int, QString> columns[] = {
                {1, QStringLiteral("interval_byte")},
                {2, QStringLiteral("roi1_counts")},
                {6, QStringLiteral("roi5_counts")},
                {7, QStringLiteral("beta_counts")},
                {9, unit("alpha_exposure", c.e)},
                {10, QStringLiteral("alpha_exposure_error_percent")},
                {11, unit("alpha_exposure_dl", c.e)},
                {12, unit("alpha_concentration", c.k)},
                {13, QStringLiteral("alpha_concentration_error_percent")},
                {14, unit("alpha_concentration_dl", c.k)},
                {15, unit("alpha_dose", c.d)},
                {17, unit("beta_exposure", c.e)},
                {18, QStringLiteral("beta_exposure_error_percent")},
                {19, unit("beta_exposure_dl", c.e)},
                {20, unit("beta_concentration", c.k)},
                {21, QStringLiteral("beta_concentration_error_percent")},
                {22, unit("beta_concentration_dl", c.k)},
                {23, unit("beta_dose", c.d)},
            };
            // The field indices follow the 24-field row: 9 to 15 are alpha and 17 to 23 beta. Time
            // and the empty fields 8 and 16 have no column here.
            for (const auto& [field, column] : columns)
                ExpectSameToTheAsciiPrecision(a.at(field), cell(row, column),
                                              column.toStdString() + " of interval " + std::to_string(row + 1));
            // None of the worked example's values is below its limit, so each flag must be 0.
            EXPECT_EQ(cell(row, QStringLiteral("alpha_exposure_below_dl")), QStringLiteral("0"));
        }
        // Full precision, not the ASCII export's two decimals: 8.86940 of the worked example.
        EXPECT_NEAR(cell(0, unit("alpha_exposure", c.e)).toDouble(), c.units == UnitsUS ? 8.86940 * 0.027 : 8.86940,
                    1e-5);
    }
}

TEST_F(CsvExport, BelowTheDetectionLimitTheCellIsEmptyAndTheFlagSet) {
    // The markers are set directly in the fixture's SI results, without evaluating again.
    results->Intervals[0].AlphaExposure = -1;
    results->Intervals[0].BetaDose = -0.1;  // the US marker
    const QList<QByteArray> lines = Lines(ReadAll(WriteCsv()));
    // A header and the two interval rows, with LF line ends.
    ASSERT_EQ(lines.size(), 3);
    const QList<QByteArray> header = lines[0].split(',');
    const QList<QByteArray> row = lines[1].split(',');  // no text cell of this row holds a comma
    ASSERT_EQ(row.size(), header.size());
    const auto at = [&](const char* column) { return row.at(header.indexOf(column)).toStdString(); };
    EXPECT_EQ(at("alpha_exposure_Bqh_m3"), "");
    EXPECT_EQ(at("alpha_exposure_below_dl"), "1");
    EXPECT_EQ(at("alpha_exposure_error_percent"), "");
    // The limit keeps its value beside the empty exposure, and it must parse back to the stored
    // double exactly.
    EXPECT_EQ(std::stod(at("alpha_exposure_dl_Bqh_m3")), results->Intervals[0].AlphaExposureDL);
    EXPECT_EQ(at("beta_dose_uSv"), "");
    EXPECT_EQ(at("beta_dose_below_dl"), "1");
    EXPECT_EQ(at("alpha_dose_below_dl"), "0");
    // Every digit of the double that the .xlsx can hold as well: 16 significant.
    EXPECT_EQ(std::stod(at("alpha_dose_uSv")), QString::number(results->Intervals[0].AlphaDose, 'g', 16).toDouble());
}

// The workbook is the CSV with types: every cell the same value, numbers as numbers
// shown to the ASCII export's decimals, times as date-times, a value below its limit
// an empty cell beside its flag and its limit.
TEST_F(CsvExport, TheWorkbookHoldsTheCsvsCellsTyped) {
    // The same comment as in the CSV test checks that text cells carry over to the workbook.
    SetComment(*data, QStringLiteral("hall 3, \"east\" 5 \u00B5Sv"));
    for (const uint8_t units : {UnitsSI, UnitsUS}) {
        SCOPED_TRACE(units);
        Evaluate(*data, units, *results, Coefficients());
        // A marker in interval 1 makes one empty value with its flag set in both files.
        results->Intervals[0].AlphaExposure = -1;
        const QString workbook = folder + QStringLiteral("/export.xlsx");
        WriteXlsxExport(workbook, QString::fromLatin1(DataFileName), *data, units, *results);
        // The workbook is compared with a CSV written from the same results. The check reports
        // problems, the row count, and per-column cell kinds and number formats.
        const TWorkbookCheck check = CompareWorkbookWithCsv(workbook, WriteCsv(units));
        EXPECT_TRUE(check.problems.isEmpty()) << check.problems.join(QLatin1Char('\n')).toStdString();
        // Three rows: the header and the two intervals.
        EXPECT_EQ(check.rows, 3);
        const QString dose = units == UnitsUS ? QStringLiteral("alpha_dose_mrem") : QStringLiteral("alpha_dose_uSv");
        const QString exposure =
            units == UnitsUS ? QStringLiteral("alpha_exposure_pCih_L") : QStringLiteral("alpha_exposure_Bqh_m3");
        const std::pair<QString, QString> expected[] = {
            {QStringLiteral("data_file"), QStringLiteral("text")},
            {QStringLiteral("comment"), QStringLiteral("text")},
            {QStringLiteral("start_time"), QStringLiteral("date")},
            {QStringLiteral("end_time"), QStringLiteral("date")},
            {QStringLiteral("roi1_counts"), QStringLiteral("number")},
            {QStringLiteral("alpha_exposure_below_dl"), QStringLiteral("number")},
            {exposure, QStringLiteral("number")},
            {dose, QStringLiteral("number")},
        };
        for (const auto& [column, kind] : expected) EXPECT_EQ(check.kinds.value(column), kind) << column.toStdString();
        // The formats follow the ASCII decimals: two for a dose, one for an error, three for an
        // average limit, and scientific notation for a coefficient.
        EXPECT_EQ(check.formats.value(dose), QStringLiteral("0.00"));
        EXPECT_EQ(check.formats.value(QStringLiteral("alpha_exposure_error_percent")), QStringLiteral("0.0"));
        EXPECT_EQ(check.formats.value(QStringLiteral("alpha_avg_concentration_dl_") +
                                      (units == UnitsUS ? QStringLiteral("pCi_L") : QStringLiteral("Bq_m3"))),
                  QStringLiteral("0.000"));
        EXPECT_EQ(check.formats.value(QStringLiteral("beta_e50_") +
                                      (units == UnitsUS ? QStringLiteral("rem_nCi") : QStringLiteral("Sv_Bq"))),
                  QStringLiteral("0.000E+00"));
        EXPECT_EQ(check.formats.value(QStringLiteral("end_time")), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    }
}

// A channel that was not evaluated has no value, no flag and no made-up limit of 0.
TEST_F(CsvExport, ABetaChannelWithoutDetectionRateLeavesItsCellsEmpty) {
    // Only the beta detection rate changes; the alpha channel must come out as before.
    data->BetaDetectionRate = 0;
    Evaluate(*data, UnitsSI, *results, Coefficients());
    const QList<QByteArray> lines = Lines(ReadAll(WriteCsv()));
    const QList<QByteArray> header = lines[0].split(',');
    const QList<QByteArray> row = lines[1].split(',');
    ASSERT_EQ(row.size(), header.size());
    // Every beta column is checked except the counts and the settings that belong to the
    // measurement. Values, errors, limits and flags must all be empty.
    for (int column = 0; column < header.size(); ++column) {
        const QByteArray& name = header[column];
        if (!name.startsWith("beta_") || name == "beta_counts" || name.startsWith("beta_e50") ||
            name.startsWith("beta_detection_rate"))
            continue;  // the counts and the measurement's identity
        EXPECT_EQ(row.at(column).toStdString(), "") << header[column].toStdString();
    }
    // The alpha flag is still 0, so the alpha channel was evaluated.
    EXPECT_EQ(row.at(header.indexOf("alpha_dose_below_dl")).toStdString(), "0");
}

// Evaluated without intervals, a record's start time was never read; nor is it here.
TEST_F(CsvExport, NoIntervalsGiveTheHeaderAlone) {
    // A zeroed stamp holds no valid month, so if the writer converted it, it would throw
    // ConversionError as month 13 does below. A clean header alone shows the start time was not
    // read.
    data->IntervalCount = 0;
    data->StartTime = TInstrumentTime{};
    Evaluate(*data, UnitsSI, *results, Coefficients());
    const QList<QByteArray> lines = Lines(ReadAll(WriteCsv()));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("data_file,serial_number,"));
}

TEST_F(CsvExport, TheSameBytesUnderEveryRegionalForm) {
    const QByteArray plain = ReadAll(WriteCsv());
    ASSERT_FALSE(plain.isEmpty());
    // The CSV ends its lines with LF only, unlike the ASCII export's CR LF.
    EXPECT_FALSE(plain.contains('\r'));
    // German forms with a comma decimal and Egyptian forms must leave every byte unchanged.
    SetRegional(RegionalForms::FromLocale(QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(ReadAll(WriteCsv(UnitsSI, QStringLiteral("de.csv"))), plain);
    SetRegional(RegionalForms::FromLocale(QLocale(QStringLiteral("ar_EG"))));
    EXPECT_EQ(ReadAll(WriteCsv(UnitsSI, QStringLiteral("ar.csv"))), plain);
}

TEST_F(CsvExport, FailuresNameTheirReasonAndLeaveAnOlderFile) {
    try {
        // The missing folder must give a FileSystemError naming the path and ENOENT's text.
        WriteCsv(UnitsSI, QStringLiteral("missing-folder/export.csv"));
        FAIL() << "no error";
    } catch (const FileSystemError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("missing-folder/export.csv"))) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(QStringLiteral("No such file or directory"))) << error.text().toStdString();
    }
    // A start time that is no date stops the export before the older file is touched.
    const QString older = WriteCsv();
    const QString workbook = folder + QStringLiteral("/export.xlsx");
    WriteXlsxExport(workbook, QString::fromLatin1(DataFileName), *data, UnitsSI, *results);
    const QByteArray before = ReadAll(older), workbookBefore = ReadAll(workbook);
    // Month 13 makes the start time no date. Both writers must throw before opening their targets,
    // so the bytes and the folder listing stay as they were.
    data->StartTime.Month = 13;
    EXPECT_THROW(WriteCsv(), ConversionError);
    EXPECT_THROW(WriteXlsxExport(workbook, QString::fromLatin1(DataFileName), *data, UnitsSI, *results),
                 ConversionError);
    EXPECT_EQ(ReadAll(older), before);
    EXPECT_EQ(ReadAll(workbook), workbookBefore);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({QStringLiteral("export.csv"), QStringLiteral("export.xlsx")}));
    // Nothing to export: no file.
    data->DataValid = 0;
    // Invalid data gives neither an error nor a file.
    EXPECT_FALSE(QFileInfo::exists(WriteCsv(UnitsSI, QStringLiteral("no-data.csv"))));
}

}  // namespace
