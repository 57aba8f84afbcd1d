// A data file opened from the file manager while the program runs: the desktop entry
// starts "talvik FILE" again, and the file opens in the running window, which stays the
// only one; a batch command or a start with simulated instruments never reaches it; and
// a file opened while the window downloads is not opened, and the window says so. The
// real program on a virtual desktop with openbox.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ops/DataFiles.h"
#include "support/MeasuredApp.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;
const QString Caption = QStringLiteral("^Talvik V1\\.2\\.0$");

class SecondStart : public MeasuredAppTest {
protected:
    void SetUp() override {
        folder = ScratchDir(QStringLiteral("second-start"));
        TakeMeasurement();
        data = folder + QStringLiteral("/good.tvk");
        ASSERT_TRUE(QFile::rename(SaveDataFile(folder, Data()), data));
        ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = screen.Environment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    // The program as the desktop starts it, in the home folder.
    void Start(ChildProcess& program, const QStringList& arguments) {
        program.process.setProcessEnvironment(Environment());
        program.process.setWorkingDirectory(folder);
        program.process.start(BinaryDir() + QStringLiteral("/talvik"), arguments);
    }

    // A start that is to end by itself: its exit status (-1: it did not end).
    int Run(const QStringList& arguments, QString* out = nullptr) {
        ChildProcess program;
        Start(program, arguments);
        if (!program.process.waitForFinished(StepMs) || program.process.exitStatus() != QProcess::NormalExit) return -1;
        if (out) *out = QString::fromUtf8(program.process.readAllStandardOutput());
        return program.process.exitCode();
    }

    VirtualDesktop screen;
    QString folder, data;
};

TEST_F(SecondStart, TheFileOpensInTheRunningWindowAndNothingElseReachesIt) {
    ChildProcess running;
    Start(running, {});
    const QString main = screen.WaitForWindow(Caption);
    ASSERT_FALSE(main.isEmpty()) << screen.error.toStdString();

    // The file manager's start ends at once; its file is in the window that ran.
    EXPECT_EQ(Run({data}), 0);
    EXPECT_EQ(screen.WaitForWindow(QStringLiteral("^Talvik V1\\.2\\.0 \\[good\\.tvk\\]$")), main)
        << screen.error.toStdString();
    EXPECT_EQ(screen.VisibleWindows(QStringLiteral("^Talvik V1\\.2\\.0")), QStringList({main}));

    // A batch command does its own work and ends.
    QString summary;
    EXPECT_EQ(Run({QStringLiteral("--summary"), data}, &summary), 0);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("File: "))) << summary.toStdString();

    // Simulated instruments come in a window of their own.
    ChildProcess simulated;
    Start(simulated, {QStringLiteral("--simulator")});
    EXPECT_FALSE(screen.WaitForWindow(Caption, StepMs, {main}).isEmpty()) << screen.error.toStdString();
    EXPECT_EQ(screen.WindowName(main), QStringLiteral("Talvik V1.2.0 [good.tvk]"));
}

// The download is held (the simulated instrument keeps sending frames, one a second)
// while the file manager's start hands its file over; then the instrument goes away.
TEST_F(SecondStart, AFileOpenedDuringADownloadIsNotOpenedAndTheWindowSaysSo) {
    const QString link = folder + QStringLiteral("/ttyTALVIK");
    ChildProcess simulator;
    simulator.process.start(BinaryDir() + QStringLiteral("/talvik-sim"),
                            {QStringLiteral("--link"), link, QStringLiteral("--trickle")});
    for (QDeadlineTimer deadline(StepMs); !QFileInfo::exists(link) && !deadline.hasExpired();) PauseMs(50);
    ASSERT_TRUE(QFileInfo::exists(link)) << "talvik-sim made no device";
    ChildProcess running;
    Start(running, {link});
    const QString main = screen.WaitForWindow(Caption);
    ASSERT_FALSE(main.isEmpty()) << screen.error.toStdString();

    // The port chosen from the keyboard, then READ (Ctrl+R).
    ASSERT_TRUE(screen.ChooseInList([&] { return screen.PressKeys(main, {QStringLiteral("alt+Down")}); },
                                    QStringLiteral("talvik"), {main}, QStringLiteral("ttyTALVIK")))
        << screen.error.toStdString();
    const QString connected = screen.WaitForWindow(Caption, StepMs, {main});
    ASSERT_FALSE(connected.isEmpty()) << "no message of the connection: " << screen.error.toStdString();
    ASSERT_TRUE(screen.Dismiss(connected, {QStringLiteral("Return")})) << screen.error.toStdString();
    ASSERT_TRUE(screen.PressKeys(main, {QStringLiteral("ctrl+r")})) << screen.error.toStdString();
    ASSERT_FALSE(screen.WaitForWindow(QStringLiteral("^Data Download$"), StepMs, {main}).isEmpty())
        << screen.error.toStdString();

    EXPECT_EQ(Run({data}), 0) << "the file manager's start did not end";
    simulator.Stop();
    // The download's failure, then what became of the file.
    for (const char* what : {"download-failed", "file-refused"}) {
        const QString box = screen.WaitForWindow(Caption, StepMs, {main});
        ASSERT_FALSE(box.isEmpty()) << "no box " << what << ": " << screen.error.toStdString();
        screen.SaveScreenshot(folder + QLatin1Char('/') + QLatin1String(what) + QStringLiteral(".png"));
        ASSERT_TRUE(screen.Dismiss(box, {QStringLiteral("Return")})) << screen.error.toStdString();
    }
    EXPECT_EQ(screen.WindowName(main), QStringLiteral("Talvik V1.2.0")) << "the file was opened";
}

}  // namespace
