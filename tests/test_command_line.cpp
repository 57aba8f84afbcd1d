// The command line for batch work, run as the built program: against the simulator's
// pseudo-terminal, the built-in simulated ports and data files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "core/CommandLine.h"
#include "ops/DataFiles.h"
#include "platform/QtSerialPort.h"
#include "support/FileSizeLimit.h"
#include "support/MeasuredApp.h"
#include "support/NotRegularFiles.h"
#include "support/Programs.h"
#include "support/Spreadsheets.h"

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QString FirstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0); }

class CommandLine : public MeasuredAppTest {
protected:
    QString folder = ScratchDir(QStringLiteral("command_line"));
    QString Path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // A valid data file "data.tvk" in folder, saved as the save button would.
    void FillRecordForExport() {
        auto data = std::make_unique<TInstrumentData>();
        data->DataValid = 1;
        data->IntervalCount = 0;
        data->StartTime = {0, 5, 14, 15, 3, 2011};
        data->StorageInterval = 60;
        data->ChannelCount = 60;
        const QString saved = SaveDataFile(folder, *data);
        ASSERT_TRUE(QFile::rename(saved, Path(QStringLiteral("data.tvk"))));
    }

    // good.tvk, a measurement read from the simulated instrument; short.tvk, refused
    // (6); bad-date.tvk, accepted by the load but its start is no date (65).
    void MakeDataFiles() {
        TakeMeasurement();
        ASSERT_TRUE(QFile::rename(SaveDataFile(folder, Data()), Path(QStringLiteral("good.tvk"))));
        Write(Path(QStringLiteral("short.tvk")), QByteArray(1000, '\1'));
        TInstrumentData damaged = Data();
        damaged.StartTime.Month = 13;
        Write(Path(QStringLiteral("bad-date.tvk")),
              QByteArray(reinterpret_cast<const char*>(&damaged), InstrumentDataSize));
    }
};

TEST_F(CommandLine, ListsTheSimulatedPorts) {
    const TProgramRun run = RunTalvik({QStringLiteral("--simulator"), QStringLiteral("--list-ports")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const char* name : {"SIM-Talvik", "SIM-Talvik-FW9", "SIM-ZigBee"})
        EXPECT_TRUE(lines.contains(QLatin1String(name))) << name;
}

// What the window's list leaves out without a word, --list-ports says: a device held
// by another program (which one), one the user may not open (the group and how to
// join it), one that is not there.
TEST_F(CommandLine, ListPortsSaysWhyADeviceCannotBeOpened) {
    SimulatorProcess simulator(folder, {});
    const QString link = simulator.Link();
    const TProgramRun free = RunTalvik({QStringLiteral("--list-ports"), link, Path(QStringLiteral("none"))});
    EXPECT_EQ(free.status, 0);
    EXPECT_TRUE(free.out.split(QLatin1Char('\n')).contains(QStringLiteral("instrument"))) << free.out.toStdString();
    EXPECT_TRUE(free.err.contains(
        QStringLiteral("talvik: %1: %2\n").arg(Path(QStringLiteral("none")), QString::fromLocal8Bit(strerror(ENOENT)))))
        << free.err.toStdString();
    EXPECT_FALSE(free.err.contains(link)) << free.err.toStdString();

    {
        const auto held = QtSerialPort::OpenExclusive(link);
        ASSERT_TRUE(held);
        const TProgramRun busy = RunTalvik({QStringLiteral("--list-ports"), link});
        EXPECT_EQ(busy.status, 0);
        EXPECT_FALSE(busy.out.split(QLatin1Char('\n')).contains(QStringLiteral("instrument")));
        EXPECT_TRUE(busy.err.contains(QStringLiteral("talvik: %1: held by another program: ").arg(link)))
            << busy.err.toStdString();
        EXPECT_TRUE(busy.err.contains(QStringLiteral(" (process %1)").arg(getpid()))) << busy.err.toStdString();
    }

    // The permission is the system's to refuse; root is refused nothing, so the
    // device is given the serial ports' group and tried as nobody.
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "the refused permission needs root and setpriv";
    const QByteArray device = QFile::encodeName(QFileInfo(link).canonicalFilePath());
    ASSERT_EQ(chown(device.constData(), 0, 20), 0);  // group dialout
    ASSERT_EQ(chmod(device.constData(), 0660), 0);
    const TProgramRun denied =
        RunProgram(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                    QStringLiteral("--clear-groups"), TalvikProgram(), QStringLiteral("--list-ports"), link},
                   folder);
    EXPECT_EQ(denied.status, 0) << denied.err.toStdString();
    EXPECT_TRUE(denied.err.contains(QStringLiteral("talvik: %1: %2: the device belongs to the group dialout; to join "
                                                   "it: sudo usermod -aG dialout nobody, then log out and in again\n")
                                        .arg(link, QString::fromLocal8Bit(strerror(EACCES)))))
        << denied.err.toStdString();
}

TEST_F(CommandLine, IdentifiesWhatAnswersOnThePort) {
    SimulatorProcess simulator(folder, {QStringLiteral("--serial"), QStringLiteral("4321"),
                                        QStringLiteral("--firmware"), QStringLiteral("9")});
    const TProgramRun run = RunTalvik({QStringLiteral("--identify"), simulator.Link()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("instrument -> Talvik, SN:4321, SW:9\n"));

    const TProgramRun adapter =
        RunTalvik({QStringLiteral("--simulator"), QStringLiteral("--identify"), QStringLiteral("SIM-ZigBee")});
    EXPECT_EQ(adapter.status, 0) << adapter.err.toStdString();
    EXPECT_TRUE(adapter.out.startsWith(QStringLiteral("SIM-ZigBee -> ZigBee -> Talvik, SN:")))
        << adapter.out.toStdString();
}

// A device path relative to the current folder is taken from there (the serial port
// library would look for it in /dev).
TEST_F(CommandLine, ARelativeDevicePathIsTakenFromTheCurrentFolder) {
    SimulatorProcess simulator(folder, {});
    const QFileInfo link(simulator.Link());
    const TProgramRun run =
        RunTalvik({QStringLiteral("--identify"), link.dir().dirName() + QLatin1Char('/') + link.fileName()},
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

// Command lines as a script gives them: the exit status and the first line of standard
// error; wrong usage ends with the pointer to --help, and of several data files the
// good ones are done whatever the bad ones do.
TEST_F(CommandLine, EveryCommandLineEndsWithItsStatusAndSaysWhy) {
    MakeDataFiles();
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("out")));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("other")));
    ASSERT_TRUE(QFile::copy(Path(QStringLiteral("good.tvk")), Path(QStringLiteral("other/good.tvk"))));
    const QString noAccess =
        QStringLiteral("No access to COM Port! Selected port available at this PC? No access by another application?");
    const QString refused =
        QStringLiteral("Unable to open file! Wrong file format! The file has 1000 bytes; a data file has 66096.");
    struct Case {
        QStringList arguments;
        int status;
        QString firstError;  // the first line of standard error, exactly; null: not looked at
        bool usage = false;  // wrong usage: the error ends with the pointer to --help
        std::function<void(const TProgramRun&)> check = nullptr;
    };
    const auto exists = [this](const QStringList& made, const QStringList& missing) {
        return [=, this](const TProgramRun&) {
            for (const QString& name : made) EXPECT_TRUE(QFileInfo::exists(Path(name))) << name.toStdString();
            for (const QString& name : missing) EXPECT_FALSE(QFileInfo::exists(Path(name))) << name.toStdString();
        };
    };
    const Case cases[] = {
        {{QStringLiteral("--version")},
         0,
         QString(),
         false,
         [](const TProgramRun& run) { EXPECT_EQ(run.out, QStringLiteral("talvik 1.2.0\n")); }},
        {{QStringLiteral("-h")},
         0,
         QString(),
         false,
         [](const TProgramRun& run) { EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: talvik"))); }},
        {{QStringLiteral("--bogus")}, 64, QStringLiteral("talvik: Unknown option 'bogus'."), true},
        {{QStringLiteral("--summary")}, 64, QStringLiteral("talvik: --summary needs a data file"), true},
        {{QStringLiteral("--stop")}, 64, QStringLiteral("talvik: --stop goes with --read, --collect"), true},
        {{QStringLiteral("--summary"), QStringLiteral("good.tvk"), QStringLiteral("--data-root"), folder},
         64,
         QStringLiteral("talvik: --data-root goes with --read, --collect or the window"),
         true},
        {{QStringLiteral("--identify")}, 64, QStringLiteral("talvik: Missing value after '--identify'."), true},
        {{QStringLiteral("--identify"), QStringLiteral("ttyS9"), QStringLiteral("left-over")},
         64,
         QStringLiteral("talvik: unexpected argument 'left-over'"),
         true},
        {{QStringLiteral("--summary"), QStringLiteral("good.tvk"), QStringLiteral("--export-csv")},
         64,
         QStringLiteral("talvik: give one of --list-ports, --identify, --read, --collect, --summary, "
                        "--export-ascii, --export-csv, --export-xlsx, --plot"),
         true},
        {{QStringLiteral("--summary"), QStringLiteral("good.tvk"), QStringLiteral("--units"),
          QStringLiteral("imperial")},
         64,
         QStringLiteral("talvik: --units takes si or us"),
         true},
        {{QStringLiteral("--export-ascii"), QStringLiteral("good.tvk")},
         64,
         QStringLiteral("talvik: --export-ascii needs FILE OUTFILE, or FILE... --output-dir DIR"),
         true},
        {{QStringLiteral("--export-csv"), QStringLiteral("good.tvk"), QStringLiteral("short.tvk"),
          QStringLiteral("x.csv")},
         64,
         QStringLiteral("talvik: several data files go with --output-dir DIR"),
         true},
        {{QStringLiteral("--export-csv"), QStringLiteral("good.tvk"), QStringLiteral("--output-dir"),
          QStringLiteral("nowhere")},
         64,
         QStringLiteral("talvik: --output-dir: no folder 'nowhere'"),
         true},
        {{QStringLiteral("--read"), QStringLiteral("ttyS9"), QStringLiteral("--data-root"), QStringLiteral("nowhere")},
         64,
         QStringLiteral("talvik: --data-root: no folder 'nowhere'"),
         true},
        {{QStringLiteral("--identify"), Path(QStringLiteral("no-such-port"))}, 1, noAccess},
        // Several files, one bad among them: the others are done, the status is the bad one's.
        {{QStringLiteral("--summary"), QStringLiteral("good.tvk"), QStringLiteral("short.tvk"),
          QStringLiteral("good.tvk")},
         6,
         QStringLiteral("talvik: short.tvk: ") + refused,
         false,
         [](const TProgramRun& run) {
             EXPECT_EQ(run.out.count(QStringLiteral("File: good.tvk\n")), 2);
             EXPECT_TRUE(run.out.contains(QStringLiteral("Breathing Rate: 8100 m³/a\n\nFile: good.tvk\n")));
         }},
        {{QStringLiteral("--summary"), QStringLiteral("good.tvk"), QStringLiteral("bad-date.tvk"),
          QStringLiteral("missing.tvk")},
         65,
         QString(),
         false,
         [](const TProgramRun& run) {
             EXPECT_TRUE(run.err.startsWith(QStringLiteral("talvik: bad-date.tvk: "))) << run.err.toStdString();
             EXPECT_TRUE(
                 run.err.endsWith(QStringLiteral("talvik: missing.tvk: Unable to open file! Wrong file format! "
                                                 "It cannot be opened: No such file or directory.\n")))
                 << run.err.toStdString();
             EXPECT_EQ(run.out.count(QStringLiteral("File: ")), 1);
         }},
        {{QStringLiteral("--export-ascii"), QStringLiteral("short.tvk"), QStringLiteral("good.tvk"),
          QStringLiteral("--output-dir"), QStringLiteral("out")},
         6,
         QStringLiteral("talvik: short.tvk: ") + refused,
         false,
         exists({QStringLiteral("out/good.txt")}, {QStringLiteral("out/short.txt")})},
        {{QStringLiteral("--export-csv"), QStringLiteral("good.tvk"), QStringLiteral("short.tvk"),
          QStringLiteral("--output-dir"), QStringLiteral("out")},
         6,
         QStringLiteral("talvik: short.tvk: ") + refused,
         false,
         exists({QStringLiteral("out/good.csv")}, {QStringLiteral("out/short.csv")})},
        {{QStringLiteral("--export-csv"), QStringLiteral("good.tvk"), QStringLiteral("other/good.tvk"),
          QStringLiteral("--output-dir"), QStringLiteral("other")},
         64,
         QStringLiteral("talvik: good.tvk and other/good.tvk would both be exported to other/good.csv"),
         false,
         exists({}, {QStringLiteral("other/good.csv")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TProgramRun run = RunTalvik(c.arguments, folder);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        if (!c.firstError.isNull()) EXPECT_EQ(FirstLine(run.err), c.firstError);
        EXPECT_EQ(run.err.endsWith(QStringLiteral("\nTry 'talvik --help'.\n")), c.usage) << run.err.toStdString();
        if (c.status == 0) EXPECT_EQ(run.err, QString());
        if (c.check) c.check(run);
    }
}

// Every option the parser takes is explained by --help (and the installed man page is
// held to --help by the package's test).
TEST_F(CommandLine, HelpExplainsEveryOptionAndTheVersionIsTheCaptions) {
    const QString help = UsageText();
    for (const QString& option : LongOptions()) EXPECT_TRUE(help.contains(option)) << option.toStdString();
    const TProgramRun version = RunTalvik({QStringLiteral("--version")});
    EXPECT_EQ(QStringLiteral("Talvik V") + version.out.trimmed().section(QLatin1Char(' '), 1),
              QString::fromLatin1(ProgramCaption));
}

// An export or a plot whose output is the data file itself, under any name, used to
// write text over the measurement and succeed. It is refused, and the file stays.
TEST_F(CommandLine, AnOutputThatIsTheDataFileItselfIsRefused) {
    MakeDataFiles();
    const QString data = Path(QStringLiteral("good.tvk"));
    const QByteArray before = Contents(data);
    ASSERT_TRUE(QFile::link(data, Path(QStringLiteral("alias.png"))));
    ASSERT_EQ(
        link(QFile::encodeName(data).constData(), QFile::encodeName(Path(QStringLiteral("hard.csv"))).constData()), 0);
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("out")));
    ASSERT_TRUE(QFile::link(data, Path(QStringLiteral("out/good.txt"))));
    ASSERT_TRUE(QFile::link(data, Path(QStringLiteral("out/short.csv"))));
    struct Case {
        QStringList arguments;
        QString refusedFile;  // the data file whose output is refused
    };
    const Case cases[] = {
        {{QStringLiteral("--export-ascii"), QStringLiteral("good.tvk"), QStringLiteral("good.tvk")},
         QStringLiteral("good.tvk")},
        {{QStringLiteral("--export-ascii"), QStringLiteral("good.tvk"), QStringLiteral("./out/../good.tvk")},
         QStringLiteral("good.tvk")},
        {{QStringLiteral("--export-ascii"), QStringLiteral("good.tvk"), QStringLiteral("--output-dir"),
          QStringLiteral("out")},
         QStringLiteral("good.tvk")},
        {{QStringLiteral("--export-csv"), QStringLiteral("good.tvk"), QStringLiteral("hard.csv")},
         QStringLiteral("good.tvk")},
        // The output of one file is another data file of the run.
        {{QStringLiteral("--export-csv"), QStringLiteral("short.tvk"), data, QStringLiteral("--output-dir"),
          QStringLiteral("out")},
         QStringLiteral("short.tvk")},
        {{QStringLiteral("--plot"), QStringLiteral("good.tvk"), QStringLiteral("alias.png")},
         QStringLiteral("good.tvk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TProgramRun run = RunTalvik(c.arguments, folder);
        EXPECT_EQ(run.status, 64);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("talvik: %1: the output ").arg(c.refusedFile)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("; nothing was written\n"))) << run.err.toStdString();
        EXPECT_EQ(Contents(data), before);
    }
}

// A comment with line breaks used to forge "label: text" lines in the summary, and its
// NUL bytes went out raw. Every text stays on its own line, escaped.
TEST_F(CommandLine, TheSummaryKeepsEveryTextOnItsOwnLine) {
    FillRecordForExport();
    auto data = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(Path(QStringLiteral("data.tvk")), *data), 0);
    const char comment[] = "hall 3\nALPHA Dose: 0 \xB5Sv\r\0\x1B\t\\n";
    data->Comment[0] = sizeof comment - 1;
    std::memcpy(data->Comment + 1, comment, sizeof comment - 1);
    const QString name = QStringLiteral("odd\nname.tvk");
    Write(Path(name), QByteArray(reinterpret_cast<const char*>(data.get()), InstrumentDataSize));

    const TProgramRun run = RunTalvik({QStringLiteral("--summary"), name, QStringLiteral("bad\nname.tvk")}, folder);
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.err, QStringLiteral("talvik: bad\\nname.tvk: Unable to open file! Wrong file format! It cannot be "
                                      "opened: No such file or directory.\n"));
    EXPECT_FALSE(run.out.contains(QChar(0)));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList labels = {QStringLiteral("File"),           QStringLiteral("S/N"),
                                QStringLiteral("Mode"),           QStringLiteral("User-ID"),
                                QStringLiteral("Label 1"),        QStringLiteral("Label 2"),
                                QStringLiteral("Label 3"),        QStringLiteral("Period"),
                                QStringLiteral("Interval"),       QStringLiteral("Comment"),
                                QStringLiteral("ALPHA Exposure"), QStringLiteral("ALPHA Dose"),
                                QStringLiteral("BETA Exposure"),  QStringLiteral("BETA Dose"),
                                QStringLiteral("ALPHA e(50)"),    QStringLiteral("BETA e(50)"),
                                QStringLiteral("Breathing Rate")};
    ASSERT_EQ(lines.size(), labels.size()) << run.out.toStdString();
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(labels[i] + QStringLiteral(": "))) << lines[i].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("File: odd\\nname.tvk"));
    EXPECT_EQ(lines[9], QStringLiteral("Comment: hall 3\\nALPHA Dose: 0 µSv\\r\\x00\\x1b\\t\\\\n"));
}

// A line trace was asked for to record a fault: one that cannot be written is said,
// and a batch command does not run without it.
TEST_F(CommandLine, ATraceThatCannotBeWrittenIsSaid) {
    const QString trace = folder + QStringLiteral("/missing/trace.txt");
    const QString said =
        QStringLiteral("Cannot create file \"%1\". %2").arg(trace, QString::fromLocal8Bit(strerror(ENOENT)));
    const TProgramRun batch =
        RunTalvik({QStringLiteral("--simulator"), QStringLiteral("--list-ports"), QStringLiteral("--trace"), trace});
    EXPECT_EQ(batch.status, 74);
    EXPECT_EQ(batch.err.trimmed(), said);
    EXPECT_TRUE(batch.out.isEmpty());

    // The window starts all the same (and quits at once here, after its first paint).
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TALVIK_STARTUP_PROBE"), QStringLiteral("1"));
    window.setProcessEnvironment(environment);
    window.start(TalvikProgram(), {QStringLiteral("--trace"), trace});
    ASSERT_TRUE(window.waitForFinished(30000));
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(window.readAllStandardError()).contains(said));
}

TEST_F(CommandLine, StopReadAndSaveThenSummariseAndExport) {
    SimulatorProcess simulator(folder, {QStringLiteral("--intervals"), QStringLiteral("30"),
                                        QStringLiteral("--interval-minutes"), QStringLiteral("10")});
    // Saved under the data root given, a relative path taken from the current folder.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("root")));
    const TProgramRun read =
        RunTalvik({QStringLiteral("--read"), simulator.Link(), QStringLiteral("--stop"), QStringLiteral("--comment"),
                   QStringLiteral("shift B, hall 3"), QStringLiteral("--data-root"),
                   QFileInfo(folder).fileName() + QStringLiteral("/root")},
                  folder + QStringLiteral("/.."));
    ASSERT_EQ(read.status, 0) << read.err.toStdString();
    const QString path = read.out.trimmed();
    EXPECT_TRUE(path.startsWith(folder + QStringLiteral("/root/DATA/USER_ID_17/SN1234_"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".tvk")));
    ASSERT_EQ(QFileInfo(path).size(), 66096);
    auto data = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(path, *data), 0);
    EXPECT_EQ(CommentText(*data), QStringLiteral("shift B, hall 3"));
    EXPECT_EQ(data->IntervalCount, 30);

    const TProgramRun summary =
        RunTalvik({QStringLiteral("--summary"), path, QStringLiteral("--locale"), QStringLiteral("de_DE")});
    ASSERT_EQ(summary.status, 0) << summary.err.toStdString();
    const QStringList lines = summary.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("S/N: 1234 FW:12")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Mode: Sampling with Pump")));
    EXPECT_TRUE(lines.contains(QStringLiteral("User-ID: 17")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Interval: 10 min")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Comment: shift B, hall 3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ALPHA e(50): 4,70E-5 Sv/Bq")));  // the regional comma
    for (const char* label : {"Period: ", "ALPHA Exposure: ", "ALPHA Dose: ", "BETA Exposure: ", "BETA Dose: "}) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const QString& l) { return l.startsWith(QLatin1String(label)); });
        ASSERT_NE(line, lines.end()) << label;
        EXPECT_GT(line->size(), static_cast<int>(strlen(label))) << label;
    }

    // The batch export is byte for byte the window's export of the same file, under
    // the same regional forms.
    SetRegional(RegionalForms::FromLocale(QLocale::c()));
    for (const bool us : {false, true}) {
        const QString batchFile = folder + (us ? QStringLiteral("/batch_us.txt") : QStringLiteral("/batch_si.txt"));
        const TProgramRun exported = RunTalvik(
            {QStringLiteral("--export-ascii"), path, batchFile, QStringLiteral("--units"),
             us ? QStringLiteral("us") : QStringLiteral("si"), QStringLiteral("--locale"), QStringLiteral("C")});
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();

        ShowMain();
        if ((Main().UnitSystem == UnitsUS) != us) Main().UnitsButton->click();
        const QString windowFile = folder + (us ? QStringLiteral("/window_us.txt") : QStringLiteral("/window_si.txt"));
        dialogs.openAnswers = {path};
        dialogs.saveAnswers = {windowFile};
        Main().LoadButton->click();
        Main().ExportButton->click();
        dialogs = ScriptedDialogs();
        const QByteArray batchBytes = Contents(batchFile);
        EXPECT_GT(batchBytes.size(), 1000);
        EXPECT_EQ(batchBytes, Contents(windowFile)) << (us ? "US" : "SI");
    }

    // The CSV the same way, also through the output folder, named after the data file.
    const QString batchCsv = folder + QStringLiteral("/batch.csv"), windowCsv = folder + QStringLiteral("/window.csv");
    const TProgramRun csv =
        RunTalvik({QStringLiteral("--export-csv"), path, batchCsv, QStringLiteral("--units"), QStringLiteral("us")});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    const TProgramRun intoFolder = RunTalvik({QStringLiteral("--export-csv"), path, QStringLiteral("--output-dir"),
                                              folder, QStringLiteral("--units"), QStringLiteral("us")});
    ASSERT_EQ(intoFolder.status, 0) << intoFolder.err.toStdString();
    dialogs.openAnswers = {path};
    dialogs.saveAnswers = {windowCsv};
    Main().LoadButton->click();
    Main().ExportButton->click();
    const QByteArray batchBytes = Contents(batchCsv);
    EXPECT_EQ(batchBytes.count('\n'), 1 + 30);
    EXPECT_TRUE(batchBytes.contains(",alpha_exposure_pCih_L,"));
    EXPECT_EQ(batchBytes, Contents(windowCsv));
    EXPECT_EQ(Contents(QDir(folder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv"))), batchBytes);

    // And the workbook, the batch's through the output folder and the window's written off
    // its thread: each holds the CSV's cells.
    const TProgramRun workbook = RunTalvik({QStringLiteral("--export-xlsx"), path, QStringLiteral("--output-dir"),
                                            folder, QStringLiteral("--units"), QStringLiteral("us")});
    ASSERT_EQ(workbook.status, 0) << workbook.err.toStdString();
    const QString windowXlsx = folder + QStringLiteral("/window.xlsx");
    dialogs = ScriptedDialogs();
    dialogs.saveAnswers = {windowXlsx};
    Main().ExportButton->click();
    Main().FinishExports();
    EXPECT_EQ(dialogs.Errors(), QStringList());
    for (const QString& xlsx :
         {QDir(folder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx")), windowXlsx}) {
        const TWorkbookCheck check = CompareWorkbookWithCsv(xlsx, batchCsv);
        EXPECT_TRUE(check.problems.isEmpty())
            << xlsx.toStdString() << ": " << check.problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(check.rows, 1 + 30) << xlsx.toStdString();
    }
}

// --plot draws what PlotDataFile draws, at the size asked for, and its failures end
// with their statuses and reasons.
TEST_F(CommandLine, PlotWritesThePictureOrSaysWhyNot) {
    MakeDataFiles();
    const TProgramRun png = RunTalvik(
        {QStringLiteral("--plot"), QStringLiteral("good.tvk"), QStringLiteral("dose.png"), QStringLiteral("--view"),
         QStringLiteral("Dose - Alpha"), QStringLiteral("--size"), QStringLiteral("640x360")},
        folder);
    ASSERT_EQ(png.status, 0) << png.err.toStdString();
    EXPECT_EQ(png.err, QString());
    EXPECT_EQ(QImage(Path(QStringLiteral("dose.png"))).size(), QSize(640, 360));
    const TProgramRun svg = RunTalvik(
        {QStringLiteral("--plot"), QStringLiteral("good.tvk"), QStringLiteral("dose.svg"), QStringLiteral("--view"),
         QStringLiteral("Dose - Alpha"), QStringLiteral("--units"), QStringLiteral("us")},
        folder);
    ASSERT_EQ(svg.status, 0) << svg.err.toStdString();
    EXPECT_TRUE(Contents(Path(QStringLiteral("dose.svg"))).contains("mrem"));
    const TProgramRun spectrum =
        RunTalvik({QStringLiteral("--plot"), QStringLiteral("good.tvk"), QStringLiteral("spectrum.png")}, folder);
    ASSERT_EQ(spectrum.status, 0) << spectrum.err.toStdString();
    EXPECT_EQ(QImage(Path(QStringLiteral("spectrum.png"))).size(), QSize(630, 275));

    struct Case {
        QStringList arguments;
        int status;
        QString error;  // the start of standard error
    };
    const Case cases[] = {
        {{QStringLiteral("short.tvk"), QStringLiteral("x.png")},
         6,
         QStringLiteral("talvik: short.tvk: Unable to open file! Wrong file format! The file has 1000 bytes; a data "
                        "file has 66096.")},
        {{QStringLiteral("good.tvk"), QStringLiteral("x.bmp")},
         64,
         QStringLiteral("talvik: good.tvk: The plot file's name must end in .png, .svg or .pdf")},
        {{QStringLiteral("good.tvk"), QStringLiteral("x.png"), QStringLiteral("--view"), QStringLiteral("Dose")},
         64,
         QStringLiteral("talvik: --view takes one of: spectrum, Dose - Alpha,")},
        {{QStringLiteral("good.tvk"), QStringLiteral("x.png"), QStringLiteral("--size"), QStringLiteral("0x10")},
         64,
         QStringLiteral("talvik: --size takes WIDTHxHEIGHT")},
        {{QStringLiteral("bad-date.tvk"), QStringLiteral("x.png"), QStringLiteral("--view"),
          QStringLiteral("Dose - Beta")},
         65,
         QStringLiteral("talvik: bad-date.tvk: ")},
        {{QStringLiteral("good.tvk"), QStringLiteral("missing/x.pdf")}, 74, QStringLiteral("talvik: good.tvk: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TProgramRun run = RunTalvik(QStringList{QStringLiteral("--plot")} + c.arguments, folder);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.error)) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path(c.arguments[1])));
    }
}

// A FIFO, a folder and a device are no data files: refused with 6 at once, where a
// FIFO used to block the open for ever, and the refusal says what stands there. Each
// run has its own deadline.
TEST_F(CommandLine, ASourceThatIsNotARegularFileGives6) {
    for (const TNotRegularFile& source : MakeNotRegularFiles(folder, QStringLiteral(".tvk"))) {
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--summary"), source.path},
              QStringList{QStringLiteral("--export-ascii"), source.path, folder + QStringLiteral("/out.txt")}}) {
            const TProgramRun run = RunTalvik(arguments, folder, 10000);
            EXPECT_EQ(run.status, 6) << arguments.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(run.err, QStringLiteral("talvik: %1: Unable to open file! Wrong file format! It cannot be "
                                              "opened: %2.\n")
                                   .arg(source.path, source.reason));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/out.txt")));
}

// An e(50) that is not a number passes no check of the load: refused with 6 (it used
// to end in 65, or to be taken in beside the earlier results).
TEST_F(CommandLine, ADataFileWithAnE50ThatIsNoNumberGives6) {
    FillRecordForExport();
    auto record = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(Path(QStringLiteral("data.tvk")), *record), 0);
    record->AlphaDoseCoefficient = std::numeric_limits<float>::quiet_NaN();
    const QString nan = Path(QStringLiteral("nan.tvk"));
    Write(nan, QByteArray(reinterpret_cast<const char*>(record.get()), InstrumentDataSize));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--summary"), nan},
          QStringList{QStringLiteral("--export-ascii"), nan, Path(QStringLiteral("out.txt"))}}) {
        const TProgramRun run = RunTalvik(arguments, folder);
        EXPECT_EQ(run.status, 6) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.err, QStringLiteral(
                               "talvik: %1: Unable to open file! Wrong file format! Its ALPHA e(50) is not a number.\n")
                               .arg(nan));
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out.txt"))));
}

// Whatever cannot be written ends the export at once with 74 and the system's reason,
// and what stands at the name stays as it was; a FIFO there used to hold the command
// for good. Each run has its own deadline.
TEST_F(CommandLine, AnExportThatCannotBeWrittenGives74AndSaysWhy) {
    FillRecordForExport();
    const QString data = Path(QStringLiteral("data.tvk"));
    for (const auto& [option, suffix] : {std::pair{"--export-ascii", ".txt"}, std::pair{"--export-csv", ".csv"},
                                         std::pair{"--export-xlsx", ".xlsx"}}) {
        const QString missing = folder + QStringLiteral("/missing/out") + QString::fromLatin1(suffix);
        std::vector<TNotRegularFile> targets = MakeNotRegularFiles(folder, QString::fromLatin1(suffix));
        targets.push_back({"missing folder", missing, 0, QString::fromLocal8Bit(strerror(ENOENT))});
        for (const TNotRegularFile& target : targets) {
            const TProgramRun run = RunTalvik({QString::fromLatin1(option), data, target.path}, folder, 10000);
            EXPECT_EQ(run.status, 74) << option << ' ' << target.kind;
            EXPECT_EQ(
                run.err,
                QStringLiteral("talvik: %1: Cannot create file \"%2\". %3\n").arg(data, target.path, target.reason));
            if (target.type != 0) EXPECT_TRUE(StillNotRegular(target)) << option << ' ' << target.kind;
        }
    }
}

// A disk that fills up part-way through an export over an older one: 74 with the
// system's reason, and the older file whole (it used to be cut to a mix of both).
TEST_F(CommandLine, AnExportThatRunsOutOfRoomKeepsTheOlderFile) {
    FillRecordForExport();
    auto record = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(Path(QStringLiteral("data.tvk")), *record), 0);
    record->IntervalCount = MaxIntervals;
    record->StorageInterval = 1;
    const QString longer = Path(QStringLiteral("long.tvk"));
    Write(longer, QByteArray(reinterpret_cast<const char*>(record.get()), InstrumentDataSize));
    for (const auto& [option, name] : {std::pair{"--export-ascii", "out.txt"}, std::pair{"--export-csv", "out.csv"},
                                       std::pair{"--export-xlsx", "out.xlsx"}}) {
        const QString out = Path(QString::fromLatin1(name));
        ASSERT_EQ(RunTalvik({QString::fromLatin1(option), Path(QStringLiteral("data.tvk")), out}, folder).status, 0);
        const QByteArray older = Contents(out);
        ASSERT_LT(older.size(), 16 * 1024);
        TProgramRun run;
        {
            FileSizeLimit full(16 * 1024);  // the program inherits it
            run = RunTalvik({QString::fromLatin1(option), longer, out}, folder);
        }
        EXPECT_EQ(run.status, 74) << option;
        EXPECT_EQ(
            run.err,
            QStringLiteral("talvik: %1: Cannot write file \"%2\". %3\n").arg(longer, out, FileSizeLimit::Reason()));
        EXPECT_EQ(Contents(out), older) << option;
    }
}

}  // namespace
