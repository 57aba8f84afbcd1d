// The command line for batch work, run as the built program: against the simulator's
// pseudo-terminal, the built-in simulated ports and data files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "ops/DataFiles.h"
#include "support/AppFixture.h"

namespace {

struct TRun {
    int status = -1;
    QString out, err;
};

// Runs build/talvik with arguments in folder; no display is needed.
TRun Talvik(const QStringList& arguments, const QString& folder = QDir::currentPath(), int timeoutMs = 30000) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the program must not need it
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(BinaryDir() + QStringLiteral("/talvik"), arguments);
    TRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "talvik " << arguments.join(QLatin1Char(' ')).toStdString() << " did not finish";
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// talvik-sim on a pseudo-terminal behind a symlink in folder, stopped when the test ends.
class Simulator {
public:
    Simulator(const QString& folder, QStringList options) : link_(folder + QStringLiteral("/instrument")) {
        options << QStringLiteral("--link") << link_;
        process_.start(BinaryDir() + QStringLiteral("/talvik-sim"), options);
        process_.waitForStarted(5000);
        for (int k = 0; k < 50 && !QFileInfo::exists(link_); ++k) process_.waitForReadyRead(100);
    }
    ~Simulator() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished();
    }
    const QString& Link() const { return link_; }

private:
    QString link_;
    QProcess process_;
};

class CommandLine : public AppTest {
protected:
    // A valid data file "data.tvk" in folder, saved as the save button would.
    void FillRecordForExport(const QString& folder) {
        auto data = std::make_unique<TInstrumentData>();
        data->DataValid = 1;
        data->IntervalCount = 0;
        data->StartTime = {0, 5, 14, 15, 3, 2011};
        data->StorageInterval = 60;
        data->ChannelCount = 60;
        const QString saved = SaveDataFile(folder, *data);
        ASSERT_TRUE(QFile::rename(saved, folder + QStringLiteral("/data.tvk")));
    }
};

TEST_F(CommandLine, ListsTheSimulatedPorts) {
    const TRun run = Talvik({QStringLiteral("--simulator"), QStringLiteral("--list-ports")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const char* name : {"SIM-Talvik", "SIM-Talvik-FW9", "SIM-ZigBee"})
        EXPECT_TRUE(lines.contains(QLatin1String(name))) << name;
}

TEST_F(CommandLine, IdentifiesWhatAnswersOnThePort) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    Simulator simulator(folder, {QStringLiteral("--serial"), QStringLiteral("4321"), QStringLiteral("--firmware"),
                                 QStringLiteral("9")});
    const TRun run = Talvik({QStringLiteral("--identify"), simulator.Link()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("instrument -> Talvik, SN:4321, SW:9\n"));

    const TRun adapter = Talvik({QStringLiteral("--simulator"), QStringLiteral("--identify"), QStringLiteral("SIM-ZigBee")});
    EXPECT_EQ(adapter.status, 0) << adapter.err.toStdString();
    EXPECT_TRUE(adapter.out.startsWith(QStringLiteral("SIM-ZigBee -> ZigBee -> Talvik, SN:"))) << adapter.out.toStdString();
}

TEST_F(CommandLine, FailuresGiveTheirResultCodeAndMessage) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    const TRun missing = Talvik({QStringLiteral("--identify"), folder + QStringLiteral("/no-such-port")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.trimmed(), QStringLiteral(
        "No access to COM Port! Selected port available at this PC? No access by another application?"));

    Simulator silent(folder, {QStringLiteral("--silent")});
    const TRun quiet = Talvik({QStringLiteral("--identify"), silent.Link()});
    EXPECT_EQ(quiet.status, 3);
    EXPECT_EQ(quiet.err.trimmed(), QStringLiteral("No response! Instrument connected? Right COM port? Cable OK?"));

    const TRun usage = Talvik({QStringLiteral("--summary")});
    EXPECT_EQ(usage.status, 64);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("Usage: talvik"))) << usage.err.toStdString();
    EXPECT_EQ(Talvik({QStringLiteral("--bogus")}).status, 64);
    EXPECT_EQ(Talvik({QStringLiteral("--stop")}).status, 64);

    const TRun help = Talvik({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--export-ascii FILE OUTFILE")));
}

TEST_F(CommandLine, StopReadAndSaveThenSummariseAndExport) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    Simulator simulator(folder, {QStringLiteral("--intervals"), QStringLiteral("30"), QStringLiteral("--interval-minutes"),
                                 QStringLiteral("10")});
    const TRun read = Talvik({QStringLiteral("--read"), simulator.Link(), QStringLiteral("--stop"),
                             QStringLiteral("--comment"), QStringLiteral("shift B, hall 3")},
                            folder);
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    const QString path = read.out.trimmed();
    EXPECT_TRUE(path.startsWith(folder + QStringLiteral("/DATA/USER_ID_17/SN1234_"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".tvk")));
    ASSERT_EQ(QFileInfo(path).size(), 66096);
    auto data = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(path, *data), 0);
    EXPECT_EQ(CommentText(*data), QStringLiteral("shift B, hall 3"));
    EXPECT_EQ(data->IntervalCount, 30);

    const TRun summary = Talvik({QStringLiteral("--summary"), path, QStringLiteral("--locale"), QStringLiteral("de_DE")});
    ASSERT_EQ(summary.status, 0) << summary.err.toStdString();
    const QStringList lines = summary.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("S/N: 1234 FW:12")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Mode: Sampling with Pump")));
    EXPECT_TRUE(lines.contains(QStringLiteral("User-ID: 17")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Interval: 10 min")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Comment: shift B, hall 3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ALPHA e(50): 4,70E-5 Sv/Bq")));  // the regional comma
    for (const char* label : {"Period: ", "ALPHA Exposure: ", "ALPHA Dose: ", "BETA Exposure: ", "BETA Dose: "}) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(QLatin1String(label)); });
        ASSERT_NE(line, lines.end()) << label;
        EXPECT_GT(line->size(), static_cast<int>(strlen(label))) << label;
    }

    // The batch export is byte for byte the window's export of the same file.
    for (const bool us : {false, true}) {
        const QString batchFile = folder + (us ? QStringLiteral("/batch_us.txt") : QStringLiteral("/batch_si.txt"));
        const TRun exported = Talvik({QStringLiteral("--export-ascii"), path, batchFile, QStringLiteral("--units"),
                                     us ? QStringLiteral("us") : QStringLiteral("si")});
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();

        ShowMain();
        if ((Main().UnitSystem == UnitsUS) != us) Main().UnitsButton->click();
        const QString windowFile = folder + (us ? QStringLiteral("/window_us.txt") : QStringLiteral("/window_si.txt"));
        dialogs.openAnswers = {path};
        dialogs.saveAnswers = {windowFile};
        Main().LoadButton->click();
        Main().ExportButton->click();
        dialogs = ScriptedDialogs();
        QFile a(batchFile), b(windowFile);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray batchBytes = a.readAll();
        EXPECT_GT(batchBytes.size(), 1000);
        EXPECT_EQ(batchBytes, b.readAll()) << (us ? "US" : "SI");
    }
}

TEST_F(CommandLine, ARefusedDataFileGives6) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    QFile file(folder + QStringLiteral("/short.tvk"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, '\1'));
    file.close();
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--summary"), file.fileName()},
          QStringList{QStringLiteral("--export-ascii"), file.fileName(), folder + QStringLiteral("/out.txt")}}) {
        const TRun run = Talvik(arguments);
        EXPECT_EQ(run.status, 6);
        EXPECT_EQ(run.err.trimmed(), QStringLiteral("Unable to open file! Wrong file format!"));
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/out.txt")));
}

TEST_F(CommandLine, AnExportThatCannotBeWrittenFailsEvenOverAnOlderFile) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    FillRecordForExport(folder);
    // A folder of the output's name cannot be written as a file.
    QDir(folder).mkdir(QStringLiteral("out.txt"));
    const TRun run = Talvik({QStringLiteral("--export-ascii"), folder + QStringLiteral("/data.tvk"),
                             folder + QStringLiteral("/out.txt")});
    EXPECT_EQ(run.status, 74);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Cannot create file"))) << run.err.toStdString();
}

}  // namespace
