// The real program on a virtual X display, driven through its real windows with real
// mouse clicks and key presses (xdotool), against talvik-sim on a pseudo-terminal: pick
// the port, STOP and confirm, save with a comment, load the file back, export, switch
// units, export again; then check the files the program wrote.
//
// Every wait is bounded; the display, the simulator and the program are killed at the
// end whatever happened.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "link/NimbrelGlobalDefinitions.h"
#include "support/Seams.h"

namespace {

constexpr int StepMs = 20000;  // the longest any one step may take

// A child process that is stopped and reaped when it goes out of scope.
class Child {
public:
    QProcess process;
    ~Child() { Stop(); }
    void Stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

bool Pause(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return true;
}

// The virtual display, the simulator, the program, and the hands that work it.
class Desktop {
public:
    QString error;  // what went wrong, for the failure message

    ~Desktop() {
        program_.Stop();
        simulator_.Stop();
        xvfb_.Stop();
    }

    bool StartDisplay() {
        // Xvfb picks a free display itself and tells its number once it accepts clients.
        xvfb_.process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                     QStringLiteral("-screen"), QStringLiteral("0"),
                                                     QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                                     QStringLiteral("tcp")});
        const QDeadlineTimer deadline(StepMs);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && xvfb_.process.state() != QProcess::NotRunning) {
            xvfb_.process.waitForReadyRead(200);
            out += xvfb_.process.readAllStandardOutput();
        }
        if (!out.contains('\n')) return Fail(QStringLiteral("Xvfb did not start: ") + xvfb_.process.readAllStandardError());
        display_ = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
        return true;
    }

    bool StartSimulator(const QString& link) {
        simulator_.process.setProcessChannelMode(QProcess::MergedChannels);
        simulator_.process.start(BinaryDir() + QStringLiteral("/talvik-sim"), {QStringLiteral("--link"), link});
        const QDeadlineTimer deadline(StepMs);
        while (!QFileInfo::exists(link) && !deadline.hasExpired()) Pause(50);
        return QFileInfo::exists(link) || Fail(QStringLiteral("talvik-sim made no device: ") + simulator_.process.readAll());
    }

    bool StartProgram(const QString& folder, const QString& port, const QString& trace) {
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program_.process.setProcessEnvironment(env);
        program_.process.setWorkingDirectory(folder);
        program_.process.start(BinaryDir() + QStringLiteral("/talvik"), {port, QStringLiteral("--trace"), trace});
        main_ = WaitForWindow(QStringLiteral("^Talvik V1\\.2\\.0$"), StepMs);
        return !main_.isEmpty() || Fail(QStringLiteral("the main window did not appear"));
    }

    // What the program wrote to its error output (sanitizer reports among it).
    QString ProgramErrors() {
        program_.Stop();
        return QString::fromLocal8Bit(program_.process.readAllStandardError());
    }

    // Clicks at a point of the main window, then parks the mouse on the bare window
    // between two panels, where no tool tip comes up.
    bool Click(int x, int y) {
        return Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), main_,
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

    bool Respond(const QString& window, const QString& title, const QString& text, const QStringList& keys) {
        if (!Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})) return false;
        Pause(400);  // the dialog sets its own focus widget once it is shown
        if (!text.isEmpty()) {
            if (!Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text})) return false;
            Pause(300);  // a file dialog's completion list settles
        }
        const QStringList press = QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys;
        // A completion list still open takes the first Enter for itself; the dialog then
        // stays, and the keys are given once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!Xdo(press)) return false;
            // A click on the bare window takes whatever grab the dialog's lists left behind.
            if (WaitUntilGone(window, attempt == 0 ? 5000 : StepMs)) return Click(3, 296) && Pause(200);
        }
        return Fail(QStringLiteral("the window titled ") + title + QStringLiteral(" stayed"));
    }

    // The program's message box (titled like the program), dismissed with Enter.
    bool Acknowledge() { return Answer(QStringLiteral("^Talvik V1\\.2\\.0$"), QString(), {QStringLiteral("Return")}); }

    // The port list dropped down, the port chosen by typing its name.
    bool ChoosePort(const QString& name) {
        return Click(43, 49) && Pause(300) &&
               Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), name}) &&
               Xdo({QStringLiteral("key"), QStringLiteral("Return")});
    }

private:
    Child xvfb_, simulator_, program_;
    QString display_;
    QString main_;

    // Keeps the first failure, with the titles of the windows on screen at that moment.
    bool Fail(const QString& what) {
        if (!error.isEmpty()) return false;
        error = what;
        QStringList titles;
        for (const QString& id : VisibleWindows(QStringLiteral("."))) {
            QString name;
            Xdo({QStringLiteral("getwindowname"), id}, &name);
            titles << QLatin1Char('"') + name.trimmed() + QLatin1Char('"');
        }
        error += QStringLiteral("; windows on screen: ") + titles.join(QStringLiteral(", "));
        return false;
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    bool Xdo(const QStringList& arguments, QString* output = nullptr) {
        QProcess xdo;
        xdo.setProcessEnvironment(Environment());
        xdo.start(QStringLiteral("xdotool"), arguments);
        if (!xdo.waitForFinished(StepMs)) {
            xdo.kill();
            xdo.waitForFinished(1000);
            return Fail(QStringLiteral("xdotool %1 hung").arg(arguments.join(QLatin1Char(' '))));
        }
        if (output) *output = QString::fromLocal8Bit(xdo.readAllStandardOutput());
        return true;
    }

    QStringList VisibleWindows(const QString& title) {
        QString out;
        Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}, &out);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The first visible window with a matching title other than the main window.
    QString WaitForWindow(const QString& title, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (const QString& id : VisibleWindows(title))
                if (id != main_) return id;
            Pause(100);
        }
        return {};
    }

    bool WaitUntilGone(const QString& window, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            QString out;
            Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")},
                &out);
            if (!out.split(QLatin1Char('\n')).contains(window)) return true;
            Pause(100);
        }
        return false;
    }
};

bool WaitForFile(const QString& path) {
    const QDeadlineTimer deadline(StepMs);
    while (!deadline.hasExpired()) {
        if (QFileInfo(path).size() > 0) {
            Pause(300);  // let the writer finish
            return true;
        }
        Pause(100);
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

bool Installed(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

TEST(EndToEnd, StopSaveLoadAndExportThroughTheRealWindows) {
    ASSERT_TRUE(Installed(QStringLiteral("Xvfb")) && Installed(QStringLiteral("xdotool")))
        << "needs Xvfb and xdotool (scripts/install-deps.sh installs them)";
    const QString folder = ScratchDir(QStringLiteral("end-to-end"));
    const QString link = folder + QStringLiteral("/ttyTALVIK");
    const QString comment = QStringLiteral("Shaft 4, morning shift");
    const QString loaded = folder + QStringLiteral("/loaded.tvk");
    const QString exportSi = folder + QStringLiteral("/export-si.txt");
    const QString exportUs = folder + QStringLiteral("/export-us.txt");

    Desktop desktop;
    ASSERT_TRUE(desktop.StartDisplay()) << desktop.error.toStdString();
    ASSERT_TRUE(desktop.StartSimulator(link)) << desktop.error.toStdString();
    ASSERT_TRUE(desktop.StartProgram(folder, link, folder + QStringLiteral("/line.trace"))) << desktop.error.toStdString();

    // Connect, then STOP: confirmed with Yes, the data come down.
    ASSERT_TRUE(desktop.ChoosePort(QStringLiteral("ttyTALVIK")) && desktop.Acknowledge()) << desktop.error.toStdString();
    ASSERT_TRUE(desktop.Through(44, 132, QStringLiteral("^Stop sample"), QString(), {QStringLiteral("alt+y")}) &&
                desktop.Acknowledge())
        << desktop.error.toStdString();

    // Save with a comment.
    ASSERT_TRUE(desktop.Through(44, 351, QStringLiteral("^Add comment to file"), comment, {QStringLiteral("Return")}) &&
                desktop.Acknowledge())
        << desktop.error.toStdString();
    const QFileInfoList saved =
        QDir(folder + QStringLiteral("/DATA/USER_ID_17")).entryInfoList({QStringLiteral("*.tvk")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1) << "one data file in DATA/USER_ID_17";
    ASSERT_TRUE(saved.first().fileName().startsWith(QLatin1String("SN1234_"))) << saved.first().fileName().toStdString();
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
        << desktop.error.toStdString();

    // Export, switch to US units, export again.
    ASSERT_TRUE(desktop.Through(44, 441, QStringLiteral("^Save"), exportSi, {QStringLiteral("Return")}) &&
                WaitForFile(exportSi))
        << desktop.error.toStdString();
    ASSERT_TRUE(desktop.Click(44, 486) &&
                desktop.Through(44, 441, QStringLiteral("^Save"), exportUs, {QStringLiteral("Return")}) &&
                WaitForFile(exportUs))
        << desktop.error.toStdString();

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
    EXPECT_TRUE(si[26].contains("\t[Bqh/m\xB3]\t[%]\t[Bqh/m\xB3]\t[Bq/m\xB3]\t[%]\t[Bq/m\xB3]\t[\xB5Sv]")) << si[26].toStdString();
    EXPECT_TRUE(us[26].contains("\t[pCih/L]\t[%]\t[pCih/L]\t[pCi/L]\t[%]\t[pCi/L]\t[mrem]")) << us[26].toStdString();
}

}  // namespace
