// The real program on a virtual X display, driven through its real windows with real
// mouse clicks and key presses (xdotool), against talvik-sim on a pseudo-terminal: pick
// the port, STOP and confirm, save with a comment, load the file back, export, switch
// units, export again; then check the files the program wrote.
//
// Every wait is bounded; the display, the simulator and the program are killed at the
// end whatever happened.
#include <gtest/gtest.h>

#include <cstring>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include "link/NimbrelGlobalDefinitions.h"
#include "support/LineTraces.h"
#include "support/Seams.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;

// The simulator and the program on a virtual desktop, and the hands that work them.
class Desktop {
public:
    // What went wrong, for the failure message.
    std::string Error() const { return screen_.error.toStdString(); }

    ~Desktop() {
        program_.Stop();
        simulator_.Stop();
    }

    bool StartDisplay() { return screen_.Start(); }

    bool StartSimulator(const QString& link, const QStringList& options = {}) {
        simulator_.process.setProcessChannelMode(QProcess::MergedChannels);
        simulator_.process.start(BinaryDir() + QStringLiteral("/talvik-sim"),
                                 QStringList{QStringLiteral("--link"), link} + options);
        const QDeadlineTimer deadline(StepMs);
        while (!QFileInfo::exists(link) && !deadline.hasExpired()) PauseMs(50);
        return QFileInfo::exists(link) ||
               Fail(QStringLiteral("talvik-sim made no device: ") + simulator_.process.readAll());
    }

    bool StartProgram(const QString& folder, const QString& port, const QString& trace) {
        QProcessEnvironment env = screen_.Environment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program_.process.setProcessEnvironment(env);
        program_.process.setWorkingDirectory(folder);
        program_.process.start(BinaryDir() + QStringLiteral("/talvik"), {port, QStringLiteral("--trace"), trace});
        main_ = screen_.WaitForWindow(QStringLiteral("^Talvik V1\\.2\\.0$"), StepMs);
        if (!main_.isEmpty()) return true;
        QProcess& program = program_.process;
        return Fail(QStringLiteral("the main window did not appear (the program %1; it said: %2)")
                        .arg(program.state() == QProcess::NotRunning
                                 ? QStringLiteral("ended with %1").arg(program.exitCode())
                                 : QStringLiteral("runs"),
                             QString::fromLocal8Bit(program.readAllStandardError())));
    }

    // The main window as the screen shows it.
    QImage GrabMain() { return screen_.Grab(main_); }
    // Another window as the screen shows it, and the same saved for a person to look at.
    QString WaitForOther(const QString& title) { return WaitForWindow(title, StepMs); }
    QImage Grab(const QString& window, const QString& keepAs) {
        screen_.SaveScreenshot(keepAs, window);
        return screen_.Grab(window);
    }

    // What the program wrote to its error output (sanitizer reports among it).
    QString ProgramErrors() {
        program_.Stop();
        return QString::fromLocal8Bit(program_.process.readAllStandardError());
    }

    // Clicks at a point of the main window, then parks the mouse on the bare window
    // between two panels, where no tool tip comes up.
    bool Click(int x, int y) {
        return Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main_,
                    QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")}) &&
               Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main_, QStringLiteral("3"),
                    QStringLiteral("297")});
    }

    // Clicks a button that opens a dialog and answers the dialog (see Answer). Right
    // after a file dialog the first click can go astray; one more click is then given.
    bool Through(int x, int y, const QString& title, const QString& text, const QStringList& keys) {
        if (!Click(x, y)) return false;
        QString window = WaitForWindow(title, 4000);
        if (window.isEmpty() && Click(x, y)) window = WaitForWindow(title, StepMs);
        if (window.isEmpty()) return Fail(QStringLiteral("no window titled ") + title);
        return Respond(window, title, text, keys);
    }

    // Waits for a dialog whose title matches, gives it the keyboard and types into it:
    // text (if any), then the keys.
    bool Answer(const QString& title, const QString& text, const QStringList& keys) {
        const QString window = WaitForWindow(title, StepMs);
        if (window.isEmpty()) return Fail(QStringLiteral("no window titled ") + title);
        return Respond(window, title, text, keys);
    }

    // A completion list still open takes the first Enter for itself; the dialog then
    // stays, and Dismiss gives the keys once more.
    bool Respond(const QString& window, const QString& title, const QString& text, const QStringList& keys) {
        if (!screen_.WaitForFocus(window)) return false;
        if (!text.isEmpty() && !Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}))
            return false;
        if (!screen_.Dismiss(window, keys))
            return Fail(QStringLiteral("the window titled ") + title + QStringLiteral(" stayed"));
        // A click on the bare window takes whatever grab the dialog's lists left behind.
        return Click(3, 296) && PauseMs(200);
    }

    // The program's message box (titled like the program), dismissed with Enter.
    bool Acknowledge() { return Answer(QStringLiteral("^Talvik V1\\.2\\.0$"), QString(), {QStringLiteral("Return")}); }

    // Clicks at a point of another window (the download window's Cancel button).
    bool ClickIn(const QString& window, int x, int y) {
        return Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    }
    bool Gone(const QString& window) { return screen_.WaitUntilGone(window, StepMs) || Fail(window + " stayed"); }
    bool SaveScreen(const QString& path) { return screen_.SaveScreenshot(path); }

    // The port list dropped down (the opened list is a window of its own, named after
    // the program), the port chosen by typing its name.
    bool ChoosePort(const QString& name) {
        return screen_.ChooseInList([this] { return Click(43, 49); }, QStringLiteral("talvik"), {main_}, name);
    }

private:
    VirtualDesktop screen_;
    ChildProcess simulator_, program_;
    QString main_;

    bool Fail(const QString& what) { return screen_.Fail(what); }
    bool Xdo(const QStringList& arguments) { return screen_.Xdo(arguments); }
    // The first visible window with a matching title other than the main window.
    QString WaitForWindow(const QString& title, int timeoutMs) {
        return screen_.WaitForWindow(title, timeoutMs, {main_});
    }
};

bool WaitForFile(const QString& path) {
    const QDeadlineTimer deadline(StepMs);
    while (!deadline.hasExpired()) {
        if (QFileInfo(path).size() > 0) {
            PauseMs(300);  // let the writer finish
            return true;
        }
        PauseMs(100);
    }
    return false;
}

QList<QByteArray> Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray& line : lines) line.chop(line.endsWith('\r') ? 1 : 0);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

TEST(EndToEnd, StopSaveLoadAndExportThroughTheRealWindows) {
    const QString folder = ScratchDir(QStringLiteral("end-to-end"));
    const QString link = folder + QStringLiteral("/ttyTALVIK");
    const QString comment = QStringLiteral("Shaft 4, morning shift");
    const QString loaded = folder + QStringLiteral("/loaded.tvk");
    const QString exportSi = folder + QStringLiteral("/export-si.txt");
    const QString exportUs = folder + QStringLiteral("/export-us.txt");

    Desktop desktop;
    ASSERT_TRUE(desktop.StartDisplay()) << desktop.Error();
    ASSERT_TRUE(desktop.StartSimulator(link)) << desktop.Error();
    ASSERT_TRUE(desktop.StartProgram(folder, link, folder + QStringLiteral("/line.trace"))) << desktop.Error();

    // The screen shows the whole main window, at the size it was designed for.
    const QImage shown = desktop.GrabMain();
    EXPECT_EQ(shown.size(), QSize(741, 520)) << desktop.Error();

    // Connect, then STOP: confirmed with Yes, the data come down.
    ASSERT_TRUE(desktop.ChoosePort(QStringLiteral("ttyTALVIK")) && desktop.Acknowledge()) << desktop.Error();
    ASSERT_TRUE(desktop.Through(44, 132, QStringLiteral("^Stop sample"), QString(), {QStringLiteral("alt+y")}) &&
                desktop.Acknowledge())
        << desktop.Error();

    // Save with a comment.
    ASSERT_TRUE(desktop.Through(44, 351, QStringLiteral("^Add comment to file"), comment, {QStringLiteral("Return")}) &&
                desktop.Acknowledge())
        << desktop.Error();
    const QFileInfoList saved =
        QDir(folder + QStringLiteral("/DATA/USER_ID_17")).entryInfoList({QStringLiteral("*.tvk")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1) << "one data file in DATA/USER_ID_17";
    ASSERT_TRUE(saved.first().fileName().startsWith(QLatin1String("SN1234_")))
        << saved.first().fileName().toStdString();
    QFile file(saved.first().absoluteFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(InstrumentDataSize));
    TInstrumentData record;
    std::memcpy(&record, bytes.constData(), InstrumentDataSize);
    EXPECT_EQ(record.DataValid, 1);
    EXPECT_EQ(record.SerialNumber, 1234);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(record.Comment + 1), record.Comment[0]), comment.toLatin1());
    ASSERT_GT(record.IntervalCount, 0);

    // Load a copy of it under another name, so the export's first line shows the load.
    ASSERT_TRUE(QFile::copy(saved.first().absoluteFilePath(), loaded));
    ASSERT_TRUE(desktop.Through(44, 396, QStringLiteral("^Open"), loaded, {QStringLiteral("Return")}))
        << desktop.Error();

    // Export, switch to US units, export again.
    ASSERT_TRUE(desktop.Through(44, 441, QStringLiteral("^Save"), exportSi, {QStringLiteral("Return")}) &&
                WaitForFile(exportSi))
        << desktop.Error();
    ASSERT_TRUE(desktop.Click(44, 486) &&
                desktop.Through(44, 441, QStringLiteral("^Save"), exportUs, {QStringLiteral("Return")}) &&
                WaitForFile(exportUs))
        << desktop.Error();

    const QString errors = desktop.ProgramErrors();
    EXPECT_FALSE(errors.contains(QLatin1String("runtime error:")) || errors.contains(QLatin1String("Sanitizer")))
        << errors.toStdString();

    const QList<QByteArray> si = Lines(exportSi);
    const QList<QByteArray> us = Lines(exportUs);
    for (const QList<QByteArray>* lines : {&si, &us}) {
        ASSERT_EQ(lines->size(), 27 + record.IntervalCount);
        EXPECT_EQ(lines->at(0), QByteArray("Talvik data exported from: loaded.tvk"));
        EXPECT_EQ(lines->at(3), QByteArray("ASSIGNMENTS >>\tSerial Number\tUser-ID\tLabel 1\tLabel 2\tLabel 3"));
        EXPECT_TRUE(lines->at(4).startsWith("\t1234\t17\t")) << lines->at(4).toStdString();
    }
    EXPECT_EQ(si[8], QByteArray("\t\t[m\xB3/a]\t[Sv/Bq]\t[Sv/Bq}\t[%]"));
    EXPECT_EQ(us[8], QByteArray("\t\t[m\xB3/a]\t[rem/nCi]\t[rem/nCi}\t[%]"));
    EXPECT_TRUE(si[26].contains("\t[Bqh/m\xB3]\t[%]\t[Bqh/m\xB3]\t[Bq/m\xB3]\t[%]\t[Bq/m\xB3]\t[\xB5Sv]"))
        << si[26].toStdString();
    EXPECT_TRUE(us[26].contains("\t[pCih/L]\t[%]\t[pCih/L]\t[pCi/L]\t[%]\t[pCi/L]\t[mrem]")) << us[26].toStdString();
}

// The frames of the time distribution reply read so far, by the line trace: each frame
// is three reads (header, payload, trailer) after the request 61.
int TimeDistributionFrames(const QString& trace) {
    const std::vector<TracedRequest> requests = TracedRequests(trace);
    if (requests.empty() || requests.back().code != 0x61) return 0;
    return static_cast<int>(requests.back().received.size() / 3);
}

bool AwaitTimeDistributionFrames(const QString& trace, int frames) {
    const QDeadlineTimer deadline(StepMs);
    while (!deadline.hasExpired() && TimeDistributionFrames(trace) < frames) PauseMs(20);
    return TimeDistributionFrames(trace) >= frames;
}

QString TraceText(const QString& trace) {
    QFile file(trace);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The "Data Download" window during a long READ (2048 intervals at the line rate, the
// time distribution alone some 400 frames, about 5 s): shown at once, then "frame k of
// N" with a bar. Grabbed at two moments, the total (right-aligned, so that it keeps its
// pixels) is the same and the bar longer. Cancel ends the download at once, in the
// middle of the reply; the READ after it gets the whole measurement.
TEST(EndToEnd, TheDownloadWindowCountsAndItsCancelEndsTheDownloadAtOnce) {
    const QString folder = ScratchDir(QStringLiteral("end-to-end"));
    const QString link = folder + QStringLiteral("/ttyTALVIK");
    const QString trace = folder + QStringLiteral("/line.trace");

    Desktop desktop;
    ASSERT_TRUE(desktop.StartDisplay()) << desktop.Error();
    ASSERT_TRUE(
        desktop.StartSimulator(link, {QStringLiteral("--pace"), QStringLiteral("--intervals"), QStringLiteral("2048")}))
        << desktop.Error();
    ASSERT_TRUE(desktop.StartProgram(folder, link, trace)) << desktop.Error();
    ASSERT_TRUE(desktop.ChoosePort(QStringLiteral("ttyTALVIK")) && desktop.Acknowledge()) << desktop.Error();

    ASSERT_TRUE(desktop.Click(43, 176)) << desktop.Error();  // READ: no question
    const QString progress = desktop.WaitForOther(QStringLiteral("^Data Download$"));
    ASSERT_FALSE(progress.isEmpty()) << desktop.Error();
    desktop.SaveScreen(folder + QStringLiteral("/download-at-once.png"));
    ASSERT_TRUE(AwaitTimeDistributionFrames(trace, 60));
    const QImage first = desktop.Grab(progress, folder + QStringLiteral("/progress-1.png"));
    ASSERT_TRUE(AwaitTimeDistributionFrames(trace, 200));
    const QImage second = desktop.Grab(progress, folder + QStringLiteral("/progress-2.png"));
    ASSERT_FALSE(first.isNull() || second.isNull()) << desktop.Error();
    ASSERT_EQ(first.size(), second.size());

    // The window's client area is 360 pixels wide: "frame k of N" ends at its right
    // margin (its last 30 pixels are N), the bar lies below it.
    const int right = first.width() - 10;
    const auto total = [right](const QImage& image) { return image.copy(right - 30, 4, 30, 24); };
    const auto count = [right](const QImage& image) { return image.copy(right - 110, 4, 65, 24); };
    const auto barFill = [right](const QImage& image) {
        int filled = 0;
        for (int y = 32; y < 56; ++y)
            for (int x = 10; x < right; ++x) {
                const QColor c = image.pixelColor(x, y);
                filled += c.blue() > c.red() + 60;
            }
        return filled;
    };
    const auto ink = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 96;
        return dark;
    };
    EXPECT_GT(ink(total(first)), 20) << "no total on the screen: see progress-1.png";
    EXPECT_EQ(total(first), total(second)) << "the total changed: see progress-1.png and progress-2.png";
    EXPECT_NE(count(first), count(second)) << "the count did not move";
    EXPECT_GT(barFill(first), 0) << "no bar: see progress-1.png";
    EXPECT_GT(barFill(second), barFill(first)) << "the bar did not grow";

    // Cancel, bottom right: the program is back at once, while the instrument still
    // sends the rest of the reply (the trace ends with the cancel: nothing more read).
    ASSERT_TRUE(desktop.ClickIn(progress, right - 40, first.height() - 20) && desktop.Gone(progress))
        << desktop.Error();
    ASSERT_FALSE(desktop.WaitForOther(QStringLiteral("^Talvik V1\\.2\\.0$")).isEmpty()) << desktop.Error();
    desktop.SaveScreen(folder + QStringLiteral("/cancelled.png"));
    EXPECT_TRUE(TraceText(trace).trimmed().endsWith(
        QStringLiteral("-- cancelled: the rest of the reply is dropped before the next request")));
    EXPECT_LT(TimeDistributionFrames(trace), 403);
    ASSERT_TRUE(desktop.Acknowledge()) << desktop.Error();  // "Download cancelled. ..."

    // READ again: first the rest of the cancelled reply, then the whole measurement.
    ASSERT_TRUE(desktop.Click(43, 176)) << desktop.Error();
    const QString again = desktop.WaitForOther(QStringLiteral("^Data Download$"));
    ASSERT_FALSE(again.isEmpty()) << desktop.Error();
    ASSERT_TRUE(desktop.Gone(again)) << desktop.Error();
    ASSERT_TRUE(desktop.Acknowledge()) << desktop.Error();  // "Data transfer successful."
    EXPECT_TRUE(TraceText(trace).contains(QStringLiteral("-- the rest of a cancelled reply, read and dropped")));
    const std::vector<TracedRequest> requests = TracedRequests(trace);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().code, 0x61);
    EXPECT_EQ(TimeDistributionFrames(trace), 403);  // status, 401 data frames, end
    EXPECT_EQ(requests.back().received.last(), QStringLiteral("04 00 45"));
}

}  // namespace
