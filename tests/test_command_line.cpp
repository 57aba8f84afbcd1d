// The command line for batch work, run as the built program: against the simulator's
// pseudo-terminal, the built-in simulated ports and data files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "core/CommandLine.h"
#include "ops/DataFiles.h"
#include "support/AppFixture.h"
#include "support/FileSizeLimit.h"
#include "support/NotRegularFiles.h"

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
        // A generous deadline: on a busy machine starting a program can take a while.
        const QDeadlineTimer deadline(30000);
        while (!QFileInfo::exists(link_) && !deadline.hasExpired() && process_.state() != QProcess::NotRunning)
            QThread::msleep(20);
    }
    ~Simulator() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished();
    }
    const QString& Link() const { return link_; }
    // The instrument goes away at once, as a pulled cable or a dead adapter does.
    void Vanish() {
        process_.kill();
        process_.waitForFinished();
    }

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

// A device path relative to the current folder is taken from there (the serial port
// library would look for it in /dev).
TEST_F(CommandLine, ARelativeDevicePathIsTakenFromTheCurrentFolder) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    Simulator simulator(folder, {});
    const QFileInfo link(simulator.Link());
    const TRun run = Talvik({QStringLiteral("--identify"), link.dir().dirName() + QLatin1Char('/') + link.fileName()},
                            link.dir().absolutePath() + QStringLiteral("/.."));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("instrument -> Talvik, SN:"))) << run.out.toStdString();
}

// The port of a command is found by its name alone; the machine's other ports are not
// opened for it (an open raises the modem lines of whatever hangs on them).
TEST_F(CommandLine, APortIsFoundWithoutOpeningTheOthers) {
    MemoryLine& other = ports.AddPort(QStringLiteral("ttyA"), nullptr);
    MemoryLine& chosen = ports.AddPort(QStringLiteral("ttyB"), nullptr);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    EXPECT_EQ(RunBatchCommand(ParseCommandLine({QStringLiteral("--identify"), QStringLiteral("ttyB")}), out, err), 3);
    EXPECT_TRUE(other.calls().empty());
    EXPECT_FALSE(chosen.calls().empty());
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

// A line trace was asked for to record a fault: one that cannot be written is said,
// and a batch command does not run without it.
TEST_F(CommandLine, ATraceThatCannotBeWrittenIsSaid) {
    const QString trace = ScratchDir(QStringLiteral("command_line")) + QStringLiteral("/missing/trace.txt");
    const QString said = QStringLiteral("Cannot create file \"%1\". %2").arg(trace, QString::fromLocal8Bit(strerror(ENOENT)));
    const TRun batch = Talvik({QStringLiteral("--simulator"), QStringLiteral("--list-ports"), QStringLiteral("--trace"), trace});
    EXPECT_EQ(batch.status, 74);
    EXPECT_EQ(batch.err.trimmed(), said);
    EXPECT_TRUE(batch.out.isEmpty());

    // The window starts all the same (and quits at once here, after its first paint).
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TALVIK_STARTUP_PROBE"), QStringLiteral("1"));
    window.setProcessEnvironment(environment);
    window.start(BinaryDir() + QStringLiteral("/talvik"), {QStringLiteral("--trace"), trace});
    ASSERT_TRUE(window.waitForFinished(30000));
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(window.readAllStandardError()).contains(said));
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

    // The CSV the same way.
    const QString batchCsv = folder + QStringLiteral("/batch.csv"), windowCsv = folder + QStringLiteral("/window.csv");
    const TRun csv = Talvik({QStringLiteral("--export-csv"), path, batchCsv, QStringLiteral("--units"), QStringLiteral("us")});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    dialogs.openAnswers = {path};
    dialogs.saveAnswers = {windowCsv};
    Main().LoadButton->click();
    Main().ExportButton->click();
    QFile a(batchCsv), b(windowCsv);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray batchBytes = a.readAll();
    EXPECT_EQ(batchBytes.count('\n'), 1 + 30);
    EXPECT_TRUE(batchBytes.contains(",alpha_exposure_pCih_L,"));
    EXPECT_EQ(batchBytes, b.readAll());
}

// The device goes away in the middle of a download: the command ends with a failure
// within the protocol's own time-outs, and saves nothing.
TEST_F(CommandLine, ADeviceThatVanishesMidWayEndsTheCommand) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    Simulator simulator(folder, {QStringLiteral("--intervals"), QStringLiteral("2048"), QStringLiteral("--pace")});
    QProcess read;
    read.setWorkingDirectory(folder);
    read.start(BinaryDir() + QStringLiteral("/talvik"),
               {QStringLiteral("--read"), simulator.Link(), QStringLiteral("--trace"), folder + QStringLiteral("/line.txt")});
    // Gone once the time distribution, the longest reply, has begun to come in.
    const QDeadlineTimer started(30000);
    QFile trace(folder + QStringLiteral("/line.txt"));
    while (!started.hasExpired() && read.state() != QProcess::NotRunning) {
        if (trace.open(QIODevice::ReadOnly) && trace.readAll().contains(" -- request 61")) break;
        trace.close();
        QThread::msleep(50);
    }
    ASSERT_FALSE(started.hasExpired()) << "the download did not reach the time distribution";
    simulator.Vanish();
    ASSERT_TRUE(read.waitForFinished(30000)) << "talvik --read went on after its device vanished";
    EXPECT_EQ(read.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(read.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/DATA")));
}

TEST_F(CommandLine, ARefusedDataFileGives6) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    QFile file(folder + QStringLiteral("/short.tvk"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, '\1'));
    file.close();
    // An e(50) that is not a number passes no check of the load (it used to end in 65).
    FillRecordForExport(folder);
    auto record = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(folder + QStringLiteral("/data.tvk"), *record), 0);
    record->AlphaDoseCoefficient = std::numeric_limits<float>::quiet_NaN();
    QFile nan(folder + QStringLiteral("/nan.tvk"));
    ASSERT_TRUE(nan.open(QIODevice::WriteOnly));
    nan.write(reinterpret_cast<const char*>(record.get()), sizeof(TInstrumentData));
    nan.close();
    for (const QString& source : {file.fileName(), nan.fileName()}) {
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--summary"), source},
              QStringList{QStringLiteral("--export-ascii"), source, folder + QStringLiteral("/out.txt")}}) {
            const TRun run = Talvik(arguments);
            EXPECT_EQ(run.status, 6) << arguments.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(run.err.trimmed(), QStringLiteral("Unable to open file! Wrong file format!"));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/out.txt")));
}

// A FIFO, a folder and a device are no data files: refused with 6 at once, where a
// FIFO used to block the open for ever. Each run has its own deadline.
TEST_F(CommandLine, ASourceThatIsNotARegularFileGives6) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    const QString fifo = folder + QStringLiteral("/fifo.tvk");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = folder + QStringLiteral("/folder.tvk");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString zero = folder + QStringLiteral("/zero.tvk");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& source : {fifo, directory, zero}) {
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--summary"), source},
              QStringList{QStringLiteral("--export-ascii"), source, folder + QStringLiteral("/out.txt")}}) {
            const TRun run = Talvik(arguments, folder, 10000);
            EXPECT_EQ(run.status, 6) << arguments.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(run.err.trimmed(), QStringLiteral("Unable to open file! Wrong file format!"));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/out.txt")));
}

// Whatever cannot be written ends the export at once with 74 and the system's reason,
// and what stands at the name stays as it was; a FIFO there used to hold the command
// for good. Each run has its own deadline.
TEST_F(CommandLine, AnExportThatCannotBeWrittenGives74AndSaysWhy) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    FillRecordForExport(folder);
    for (const auto& [option, suffix] : {std::pair{"--export-ascii", ".txt"}, std::pair{"--export-csv", ".csv"}}) {
        const QString missing = folder + QStringLiteral("/missing/out") + QString::fromLatin1(suffix);
        std::vector<TNotRegularFile> targets = MakeNotRegularFiles(folder, QString::fromLatin1(suffix));
        targets.push_back({"missing folder", missing, 0, QString::fromLocal8Bit(strerror(ENOENT))});
        for (const TNotRegularFile& target : targets) {
            const TRun run =
                Talvik({QString::fromLatin1(option), folder + QStringLiteral("/data.tvk"), target.path}, folder, 10000);
            EXPECT_EQ(run.status, 74) << option << ' ' << target.kind;
            EXPECT_EQ(run.err.trimmed(),
                      QStringLiteral("Cannot create file \"%1\". %2").arg(target.path, target.reason));
            if (target.type != 0) EXPECT_TRUE(StillNotRegular(target)) << option << ' ' << target.kind;
        }
    }
}

// A disk that fills up part-way through an export over an older one: 74 with the
// system's reason, and the older file whole (it used to be cut to a mix of both).
TEST_F(CommandLine, AnExportThatRunsOutOfRoomKeepsTheOlderFile) {
    const QString folder = ScratchDir(QStringLiteral("command_line"));
    FillRecordForExport(folder);
    auto record = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(folder + QStringLiteral("/data.tvk"), *record), 0);
    record->IntervalCount = MaxIntervals;
    record->StorageInterval = 1;
    QFile longer(folder + QStringLiteral("/long.tvk"));
    ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
    longer.write(reinterpret_cast<const char*>(record.get()), sizeof(TInstrumentData));
    longer.close();
    for (const auto& [option, name] :
         {std::pair{"--export-ascii", "/out.txt"}, std::pair{"--export-csv", "/out.csv"}}) {
        const QString out = folder + QString::fromLatin1(name);
        ASSERT_EQ(Talvik({QString::fromLatin1(option), folder + QStringLiteral("/data.tvk"), out}, folder).status, 0);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray older = file.readAll();
        file.close();
        ASSERT_LT(older.size(), 16 * 1024);
        TRun run;
        {
            FileSizeLimit full(16 * 1024);  // the program inherits it
            run = Talvik({QString::fromLatin1(option), longer.fileName(), out}, folder);
        }
        EXPECT_EQ(run.status, 74) << option;
        EXPECT_EQ(run.err.trimmed(), QStringLiteral("Cannot write file \"%1\". %2").arg(out, FileSizeLimit::Reason()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), older) << option;
    }
}

}  // namespace
