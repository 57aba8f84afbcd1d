// Data files: the name and folders of a save, a save that cannot lose an earlier file,
// and every refusal of a load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "ops/DataFiles.h"
#include "ops/Operations.h"
#include "platform/Errors.h"
#include "support/AppFixture.h"
#include "support/FileSizeLimit.h"
#include "support/NotRegularFiles.h"
#include "support/Watchdog.h"
#include "windows/TalvikGraphics.h"

namespace {

const QString WrongFormat = QStringLiteral("Unable to open file! Wrong file format!");

// A measurement as a download leaves it: 24 intervals of 60 minutes from 15 March
// 2011, 14:05, with counts in every byte so that a lost byte shows.
void FillMeasurement(TInstrumentData& data) {
    std::memset(&data, 0, sizeof data);
    data.DataValid = 1;
    data.Padding1 = 0xA5;  // padding and undefined bytes travel too
    data.IntervalCount = 24;
    data.SerialNumber = 1234;
    data.DeviceModel = 3;
    data.FirmwareVersion = 12;
    data.UserId = 17;
    data.StartTime = {0, 5, 14, 15, 3, 2011};
    data.StorageInterval = 60;
    data.Calibration[0] = 20;
    data.Calibration[1] = 5;
    data.Calibration[2] = 10;
    data.Calibration[3] = 20;
    data.BetaDetectionRate = 50;
    data.BreathingRate = 8100;
    data.AlphaDoseCoefficient = 4.7e-5f;
    data.BetaDoseCoefficient = 1.5e-7f;
    data.ChannelCount = 60;
    for (int k = 0; k < 60; ++k) data.Spectrum[k] = 10 * k;
    for (int i = 0; i < MaxIntervals; ++i) {
        TIntervalRecord& r = data.Intervals[i];
        r.Padding1[1] = static_cast<uint8_t>(i);
        r.BetaCounts = 2000 + i;
        for (int k = 0; k < 5; ++k) r.RoiCounts[k] = 100 * (k + 1) + i;
    }
}

class DataFiles : public AppTest {
protected:
    QString root;
    DataFiles() {
        root = ScratchDir(QStringLiteral("data_files"));
        Talvik().DataRootDirectory = root;
        FillMeasurement(Data());
        ShowMain();
    }
    QString Expected() const {
        return root + QStringLiteral("/DATA/USER_ID_17/SN1234_3_15_2011 14-05 ... 3_16_2011 14-05.tvk");
    }
    // Each click gets a fresh script; what earlier clicks showed is forgotten.
    void Save(const QString& comment) {
        dialogs = ScriptedDialogs();
        dialogs.inputAnswers = {{true, comment}};
        Main().SaveButton->click();
    }
    void Load(const QString& path) {
        dialogs = ScriptedDialogs();
        dialogs.openAnswers = {path};
        Main().LoadButton->click();
    }
    QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(DataFiles, SaveThenLoadReproducesEveryByte) {
    Save(QStringLiteral("Hall 3, filter changed µ"));
    // The whole folder, which the operator may not have in mind.
    ASSERT_EQ(dialogs.Messages(), QStringList({"Data saved as: \"SN1234_3_15_2011 14-05 ... 3_16_2011 14-05.tvk\"\n"
                                               "in the folder " +
                                               root + "/DATA/USER_ID_17"}));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Add comment to file"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Comment:"));
    ASSERT_TRUE(QFileInfo::exists(Expected()));
    EXPECT_EQ(QFileInfo(Expected()).size(), 66096);
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Talvik V1.2.0 [SN1234_3_15_2011 14-05 ... 3_16_2011 14-05.tvk]"));
    EXPECT_EQ(Main().CommentEdit->text(), QStringLiteral("Hall 3, filter changed µ"));
    EXPECT_TRUE(Main().ExportButton->isEnabled());
    EXPECT_EQ(Data().Comment[0], 24);
    EXPECT_EQ(static_cast<uint8_t>(Data().Comment[24]), 0xB5);  // Windows-1252 in the file

    const QByteArray saved = Bytes(Expected());
    EXPECT_EQ(std::memcmp(saved.constData(), &Data(), 66096), 0);

    FillMeasurement(Data());  // something else on screen
    Data().SerialNumber = 99;
    Load(Expected());
    EXPECT_EQ(std::memcmp(saved.constData(), &Data(), 66096), 0);
    EXPECT_EQ(Main().CommentEdit->text(), QStringLiteral("Hall 3, filter changed µ"));
    EXPECT_EQ(Main().SerialNumberEdit->text(), QStringLiteral("1234 FW:12"));
    EXPECT_EQ(Results().ResultsValid, 1);
    EXPECT_EQ(Results().IntervalCount, 24);
    EXPECT_TRUE(Main().ExportButton->isEnabled());
    EXPECT_EQ(Talvik().CurrentFileName, QStringLiteral("SN1234_3_15_2011 14-05 ... 3_16_2011 14-05.tvk"));
}

TEST_F(DataFiles, TheFirstSaveCreatesBothFoldersAndASecondReplacesTheFile) {
    ASSERT_FALSE(QFileInfo::exists(root + QStringLiteral("/DATA")));
    Save(QStringLiteral("first"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/DATA/USER_ID_17")).isDir());
    Save(QStringLiteral("second"));
    EXPECT_EQ(QDir(root + QStringLiteral("/DATA/USER_ID_17")).entryList(QDir::Files),
              QStringList({QFileInfo(Expected()).fileName()}));  // no temporary file left behind
    auto loaded = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(Expected(), *loaded), 0);
    EXPECT_EQ(CommentText(*loaded), QStringLiteral("second"));
}

TEST_F(DataFiles, ACancelledCommentSavesWithAnEmptyOneAndLongOnesAreCut) {
    dialogs.inputAnswers = {{false, QString()}};
    Main().SaveButton->click();
    ASSERT_TRUE(QFileInfo::exists(Expected()));
    EXPECT_EQ(Data().Comment[0], 0);
    Save(QString(300, QLatin1Char('x')));
    EXPECT_EQ(Data().Comment[0], 255);
}

// The file holds Windows-1252 only: a comment with other characters comes back for
// editing with the characters named, rather than being saved with "?" in their place.
TEST_F(DataFiles, ACommentTheFileCannotHoldIsOfferedAgainForEditing) {
    using Answer = ScriptedDialogs::InputAnswer;
    const QString typed = QStringLiteral("Halle 3 \u2713 \u2192 \u2713 \U0001F600 µ€");
    const QString refused = QStringLiteral(
        "A data file cannot hold these characters of the comment: \u2713  \u2192  \U0001F600\n"
        "Please replace or remove them.");
    const struct {
        const char* name;
        std::vector<Answer> answers;
        QString saved;
        QStringList asked;  // the start text of each query
    } cases[] = {
        {"edited",
         {{true, typed}, {true, QStringLiteral("Halle 3 ok µ€")}},
         QStringLiteral("Halle 3 ok µ€"),
         {QString(), typed}},
        {"cancelled when asked again", {{true, typed}, {false, QString()}}, QString(), {QString(), typed}},
        // an accent typed as a combining mark is the code page's own letter
        {"combining accent", {{true, QStringLiteral("Cafe\u0301")}}, QStringLiteral("Caf\u00E9"), {QString()}},
    };
    for (const auto& c : cases) {
        dialogs = ScriptedDialogs();
        dialogs.inputAnswers = c.answers;
        Main().SaveButton->click();
        QStringList asked;
        for (const auto& shown : dialogs.shown)
            if (shown.kind == ScriptedDialogs::Shown::Input) asked << shown.start;
        EXPECT_EQ(asked, c.asked) << c.name;
        QStringList expected;
        if (c.asked.size() > 1) expected << refused;
        expected << QStringLiteral("Data saved as: \"%1\"\nin the folder %2")
                        .arg(QFileInfo(Expected()).fileName(), QFileInfo(Expected()).absolutePath());
        EXPECT_EQ(dialogs.Messages(), expected) << c.name;
        EXPECT_EQ(CommentText(Data()), c.saved) << c.name;
        EXPECT_EQ(Main().CommentEdit->text(), c.saved) << c.name;
    }
}

TEST_F(DataFiles, NothingToSave) {
    Data().DataValid = 0;
    Main().ExportButton->setEnabled(true);
    Main().SaveButton->click();
    EXPECT_EQ(dialogs.Messages(), QStringList({"No valid data to save!"}));
    EXPECT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::Input), 0);
    EXPECT_FALSE(Main().ExportButton->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/DATA")));
}

// Makes a folder unwritable even for root (the immutable attribute); false where
// that is not possible here.
bool MakeUnwritable(const QString& folder, bool on) {
    QFile::setPermissions(
        folder, on ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess::execute(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), folder});
    if (!on) return true;
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        return false;
    }
    return true;
}

TEST_F(DataFiles, AFailedSaveLeavesTheEarlierFileIntact) {
    Save(QStringLiteral("kept"));
    const QByteArray before = Bytes(Expected());
    const QString folder = QFileInfo(Expected()).absolutePath();
    if (!MakeUnwritable(folder, true)) GTEST_SKIP() << "cannot make a folder unwritable here";
    dialogs = ScriptedDialogs();
    Data().IntervalCount = 24;
    Save(QStringLiteral("lost"));
    MakeUnwritable(folder, false);
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].startsWith(QStringLiteral("Cannot create file")))
        << dialogs.Errors()[0].toStdString();
    EXPECT_TRUE(dialogs.Messages().isEmpty());  // no success message
    EXPECT_EQ(Bytes(Expected()), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// A disk that fills up during the save: the message gives the system's reason, not
// what cleaning up after it said, and the earlier file stays as it was.
TEST_F(DataFiles, ASaveThatRunsOutOfRoomNamesTheSystemsReason) {
    Save(QStringLiteral("kept"));
    const QByteArray before = Bytes(Expected());
    {
        FileSizeLimit full(4096);
        Save(QStringLiteral("lost"));
    }
    ASSERT_EQ(dialogs.Errors().size(), 1);
    const QString error = dialogs.Errors()[0];
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write file"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(FileSizeLimit::Reason())) << error.toStdString();
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_EQ(Bytes(Expected()), before);
    EXPECT_EQ(QDir(QFileInfo(Expected()).absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST_F(DataFiles, ADamagedStartTimeStopsTheSaveBeforeAnyFolder) {
    Data().StartTime.Month = 0;
    Save(QStringLiteral("x"));
    EXPECT_EQ(dialogs.Errors().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/DATA")));
    EXPECT_NE(Main().windowTitle(), QStringLiteral("Talvik V1.2.0 []"));
}

// Every check of the load, and what the message says of it: the Part's text first,
// then the file and the check that failed.
TEST_F(DataFiles, EveryRefusedLoadSaysWhyKeepsTheDataAndClearsTheComment) {
    Save(QStringLiteral("on screen"));
    Load(Expected());
    const auto before = std::make_unique<TInstrumentData>(Data());
    const QString serial = Main().SerialNumberEdit->text();
    const QString title = Main().windowTitle();

    QByteArray good = Bytes(Expected());
    TInstrumentData damaged;
    auto variant = [&](auto change) {
        std::memcpy(&damaged, good.constData(), sizeof damaged);
        change(damaged);
        return QByteArray(reinterpret_cast<const char*>(&damaged), sizeof damaged);
    };
    struct Case {
        const char* name;
        QByteArray bytes;  // null: no file of that name
        QString reason;
    };
    const Case cases[] = {
        {"missing.tvk", QByteArray(), QStringLiteral("It cannot be opened: No such file or directory.")},
        {"wrong.txt", good, QStringLiteral("The name does not end in \".tvk\" (in small letters).")},
        {"capital.TVK", good, QStringLiteral("The name does not end in \".tvk\" (in small letters).")},
        {"short.tvk", good.left(1000), QStringLiteral("The file has 1000 bytes; a data file has 66096.")},
        {"one-short.tvk", good.left(66095), QStringLiteral("The file has 66095 bytes; a data file has 66096.")},
        {"invalid.tvk", variant([](TInstrumentData& d) { d.DataValid = 0; }),
         QStringLiteral("Its first byte is 0; a data file starts with 1.")},
        {"intervals.tvk", variant([](TInstrumentData& d) { d.IntervalCount = 2049; }),
         QStringLiteral("It claims 2049 storage intervals; a data file holds at most 2048.")},
        {"channels.tvk", variant([](TInstrumentData& d) { d.ChannelCount = 61; }),
         QStringLiteral("It claims 61 spectrum channels; a data file holds 0 to 60.")},
        // e(50) that no instrument writes; taken in, it could be neither shown nor used
        {"nan-e50.tvk",
         variant([](TInstrumentData& d) { d.AlphaDoseCoefficient = std::numeric_limits<float>::quiet_NaN(); }),
         QStringLiteral("Its ALPHA e(50) is not a number.")},
        {"infinite-e50.tvk",
         variant([](TInstrumentData& d) { d.BetaDoseCoefficient = -std::numeric_limits<float>::infinity(); }),
         QStringLiteral("Its BETA e(50) is not a number.")},
    };
    for (const Case& c : cases) {
        const QString path = root + QLatin1Char('/') + QLatin1String(c.name);
        if (!c.bytes.isNull()) Write(path, c.bytes);
        dialogs = ScriptedDialogs();
        Main().CommentEdit->setText(QStringLiteral("on screen"));
        Main().ExportButton->setEnabled(true);
        Load(path);
        EXPECT_EQ(dialogs.Messages(),
                  QStringList({WrongFormat + QStringLiteral("\n\n") + path + QLatin1Char('\n') + c.reason}))
            << c.name;
        EXPECT_TRUE(Main().CommentEdit->text().isEmpty()) << c.name;
        EXPECT_FALSE(Main().ExportButton->isEnabled()) << c.name;
        EXPECT_EQ(std::memcmp(before.get(), &Data(), sizeof(TInstrumentData)), 0) << c.name;
        EXPECT_EQ(Main().SerialNumberEdit->text(), serial) << c.name;
        EXPECT_EQ(Main().windowTitle(), title) << c.name;
    }
    // A cancelled dialog changes nothing and says nothing.
    dialogs = ScriptedDialogs();
    Main().CommentEdit->setText(QStringLiteral("on screen"));
    dialogs.openAnswers = {QString()};
    Main().LoadButton->click();
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_EQ(Main().CommentEdit->text(), QStringLiteral("on screen"));
}

// A FIFO would block the open until a writer came, /dev/zero would be read as a file
// of zeros; only a regular file is a data file, and the others are refused at once
// with what stands there.
TEST_F(DataFiles, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
    Save(QStringLiteral("on screen"));
    Load(Expected());
    const auto before = std::make_unique<TInstrumentData>(Data());

    const Watchdog watchdog(30, "a load");
    for (const TNotRegularFile& file : MakeNotRegularFiles(root, QStringLiteral(".tvk"))) {
        auto record = std::make_unique<TInstrumentData>();
        QString refusal;
        EXPECT_EQ(LoadDataFile(file.path, *record, &refusal), 6) << file.kind;
        EXPECT_EQ(refusal, QStringLiteral("It cannot be opened: %1.").arg(file.reason));
        Load(file.path);
        EXPECT_EQ(dialogs.Messages(), QStringList({RefusedFileMessage(6, file.path, refusal)})) << file.kind;
        EXPECT_EQ(std::memcmp(before.get(), &Data(), sizeof(TInstrumentData)), 0) << file.kind;
    }
    // A symlink to a data file is a data file.
    const QString link = root + QStringLiteral("/link.tvk");
    ASSERT_TRUE(QFile::link(Expected(), link));
    auto record = std::make_unique<TInstrumentData>();
    EXPECT_EQ(LoadDataFile(link, *record), 0);
}

TEST_F(DataFiles, ALongerFileIsReadUpToOneRecord) {
    Save(QStringLiteral("long"));
    const QString path = root + QStringLiteral("/long.tvk");
    Write(path, Bytes(Expected()) + QByteArray(100, '\7'));
    Load(path);
    EXPECT_EQ(Main().CommentEdit->text(), QStringLiteral("long"));
    EXPECT_EQ(Talvik().CurrentFileName, QStringLiteral("long.tvk"));
}

TEST_F(DataFiles, AZeroIntervalRecordSavesUnderEqualStartAndEnd) {
    Data().IntervalCount = 0;
    Save(QString());
    const QString path = root + QStringLiteral("/DATA/USER_ID_17/SN1234_3_15_2011 14-05 ... 3_15_2011 14-05.tvk");
    ASSERT_TRUE(QFileInfo::exists(path));
    Load(path);
    EXPECT_EQ(Results().ResultsValid, 1);
    EXPECT_EQ(Results().IntervalCount, 0);
}

TEST_F(DataFiles, LoadingRedrawsAnOpenTimeDistribution) {
    Save(QStringLiteral("a"));
    Load(Expected());
    Main().ShowTimeDistributionGraphic();
    ASSERT_TRUE(GraphicWindow->isVisible());
    Data().IntervalCount = 12;
    Save(QStringLiteral("b"));
    Load(root + QStringLiteral("/DATA/USER_ID_17/SN1234_3_15_2011 14-05 ... 3_16_2011  2-05.tvk"));
    EXPECT_TRUE(GraphicWindow->isVisible());
    EXPECT_EQ(GraphicWindow->Results->IntervalCount, 12);
}

// A file that passes every check of the load but cannot be evaluated (its start time
// is no date) has already replaced the record: nothing of it, nor of the measurement
// before it, may stay to be shown, saved or exported as one.
TEST_F(DataFiles, ALoadThatFailsOnceTheRecordIsReplacedLeavesNoMeasurement) {
    Save(QStringLiteral("earlier"));
    Load(Expected());
    Main().ShowTimeDistributionGraphic();
    ASSERT_TRUE(GraphicWindow->isVisible());
    auto damaged = std::make_unique<TInstrumentData>(Data());
    damaged->IntervalCount = 50;
    damaged->StartTime.Month = 0;
    const QString path = root + QStringLiteral("/damaged.tvk");
    Write(path, QByteArray(reinterpret_cast<const char*>(damaged.get()), sizeof(TInstrumentData)));

    // The operation both front ends run marks both records.
    {
        auto data = std::make_unique<TInstrumentData>();
        auto results = std::make_unique<TMeasurementData>();
        ASSERT_EQ(LoadAndEvaluate(Expected(), UnitsSI, *data, *results), 0);
        EXPECT_THROW(LoadAndEvaluate(path, UnitsSI, *data, *results), ConversionError);
        EXPECT_EQ(data->DataValid, 0);
        EXPECT_EQ(results->ResultsValid, 0);
    }

    Load(path);
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_FALSE(dialogs.Errors()[0].isEmpty());
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_EQ(Data().DataValid, 0);
    EXPECT_EQ(Results().ResultsValid, 0);
    EXPECT_FALSE(Main().ExportButton->isEnabled());
    EXPECT_FALSE(GraphicWindow->isVisible());
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Talvik V1.2.0"));
    EXPECT_TRUE(Talvik().CurrentFileName.isEmpty());
    TMainWindow& m = Main();
    for (QLineEdit* edit : {m.SerialNumberEdit, m.OperationModeEdit, m.UserIDEdit, m.CountryCodeEdit, m.RegionCodeEdit,
                            m.EntryCodeEdit, m.TimePeriodEdit, m.IntervalEdit, m.CommentEdit, m.AlphaExposureEdit,
                            m.AlphaDoseEdit, m.BetaExposureEdit, m.BetaDoseEdit})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->accessibleName().toStdString();
    EXPECT_EQ(Main().OperationModeEdit->palette().color(QPalette::Base), QColor(192, 192, 192));

    // Nothing is left to save or to show.
    dialogs = ScriptedDialogs();
    Main().SaveButton->click();
    EXPECT_EQ(dialogs.Messages(), QStringList({"No valid data to save!"}));
    Main().ShowTimeDistributionGraphic();
    EXPECT_FALSE(GraphicWindow->isVisible());
}

// An export that cannot be written says why, as the save does, and whatever stands
// at the chosen name stays as it was. A FIFO there once blocked the window for good.
TEST_F(DataFiles, AnExportThatCannotBeWrittenSaysWhy) {
    Save(QStringLiteral("x"));
    Load(Expected());
    std::vector<TNotRegularFile> targets;
    for (const char* suffix : {".txt", ".csv"}) {
        targets.push_back({"missing folder", root + QStringLiteral("/missing/export") + QString::fromLatin1(suffix), 0,
                           QString::fromLocal8Bit(strerror(ENOENT))});
        for (const TNotRegularFile& file : MakeNotRegularFiles(root, QString::fromLatin1(suffix)))
            targets.push_back(file);
    }
    const Watchdog watchdog(60, "an export");
    for (const TNotRegularFile& target : targets) {
        dialogs = ScriptedDialogs();
        dialogs.saveAnswers = {target.path};
        Main().ExportButton->click();
        EXPECT_EQ(dialogs.Errors(),
                  QStringList({QStringLiteral("Cannot create file \"%1\". %2").arg(target.path, target.reason)}));
        if (target.type != 0) EXPECT_TRUE(StillNotRegular(target)) << target.path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/missing")));
}

TEST_F(DataFiles, ExportWritesTheLoadedMeasurement) {
    Save(QStringLiteral("x"));
    Load(Expected());
    const QString text = root + QStringLiteral("/export.txt");
    dialogs = ScriptedDialogs();
    dialogs.saveAnswers = {text};
    Main().ExportButton->click();
    const QByteArray bytes = Bytes(text);
    EXPECT_TRUE(bytes.startsWith("Talvik data exported from: SN1234_3_15_2011 14-05 ... 3_16_2011 14-05.tvk\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 27 + 24);
    const auto& filters = dialogs.shown.back();
    EXPECT_EQ(filters.title, QStringLiteral("Text files (*.txt)|*.txt|CSV files for scripts (*.csv)|*.csv|"
                                            "Workbooks for spreadsheets (*.xlsx)|*.xlsx"));
    EXPECT_EQ(filters.text, QStringLiteral(".txt"));

    // The second file type: the CSV for scripts.
    const QString csv = root + QStringLiteral("/export.CSV");
    dialogs = ScriptedDialogs();
    dialogs.saveAnswers = {csv};
    Main().ExportButton->click();
    const QByteArray table = Bytes(csv);
    EXPECT_TRUE(table.startsWith("data_file,serial_number,")) << table.left(40).toStdString();
    EXPECT_EQ(table.count('\n'), 1 + 24);

    // The third, the workbook, is written off the window's thread while the window goes
    // on with its events, and the pointer says so until the workbook is there.
    dialogs = ScriptedDialogs();
    dialogs.saveAnswers = {root + QStringLiteral("/export.xlsx")};
    Main().ExportButton->click();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::overrideCursor() == nullptr; }, 120000));
    EXPECT_TRUE(Bytes(root + QStringLiteral("/export.xlsx")).startsWith("PK\x03\x04"));
    EXPECT_EQ(dialogs.Errors(), QStringList());
    // A failure still reaches the user with the system's reason.
    const QString workbook = root + QStringLiteral("/missing/export.xlsx");
    dialogs = ScriptedDialogs();
    dialogs.saveAnswers = {workbook};
    Main().ExportButton->click();
    Main().FinishExports();
    EXPECT_EQ(dialogs.Errors(),
              QStringList{QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(workbook)});
}

}  // namespace
