/*
 * Starts a private X display (Xvfb) and, by default, an openbox window manager as child processes,
 * then drives and inspects windows on it through xdotool, xprop and a grab helper. Every helper
 * program runs through Run with the desktop's environment. Start must succeed first: it sets
 * display_, which Environment puts into DISPLAY for every child. Waits poll every 100 or 200 ms
 * under QDeadlineTimer bounds. Failures go through Fail, which keeps only the first message and
 * appends Scene's description of the display while Xvfb still runs.
 */
#include "support/VirtualDesktop.h"

#include <cstdio>

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "support/Seams.h"

// Returning true lets it sit inside a loop condition, as in Settled.
bool PauseMs(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
    return true;
}

// findExecutable searches PATH and gives an empty string when the program is not there.
bool ProgramInstalled(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Already ended returns at once, so the explicit Stop and the later destructor call can both run.
// Otherwise terminate, up to 3 s, then kill and up to 3 s more.
void ChildProcess::Stop() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The window manager is a client of the display, so it goes first.
VirtualDesktop::~VirtualDesktop() {
    windowManager_.Stop();
    xvfb_.Stop();
}

bool VirtualDesktop::Start() { return Start(Options{}); }

bool VirtualDesktop::Start(const Options& options) {
    // All programs are checked before anything starts, and the first missing one fails. openbox is
    // skipped when no window manager is wanted.
    for (const char* program : {"Xvfb", "xdotool", "xprop", "openbox"}) {
        if (!options.windowManager && QLatin1String(program) == QLatin1String("openbox")) continue;
        if (!ProgramInstalled(QLatin1String(program)))
            return Fail(QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                            .arg(QLatin1String(program)));
    }
    // Xvfb picks a free display itself and tells its number once it accepts clients.
    const QString screen = QStringLiteral("%1x%2x24").arg(options.screen.width()).arg(options.screen.height());
    xvfb_.process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QDeadlineTimer deadline(StepMs);
    QByteArray out;
    // The loop ends on a full line, at the deadline, or when Xvfb has exited. Each 200 ms wait
    // keeps it from spinning.
    while (!out.contains('\n') && !deadline.hasExpired() && xvfb_.process.state() != QProcess::NotRunning) {
        xvfb_.process.waitForReadyRead(200);
        out += xvfb_.process.readAllStandardOutput();
    }
    // Without a newline the number may be partial, so it is not used. Xvfb's standard error goes
    // into the message.
    if (!out.contains('\n')) return Fail(QStringLiteral("Xvfb did not start: ") + xvfb_.process.readAllStandardError());
    // For example, standard output "99\n" trims to "99" and gives ":99".
    display_ = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    // Without a window manager, the short-circuit returns true here.
    return !options.windowManager || StartWindowManager();
}

bool VirtualDesktop::StartWindowManager() {
    // The window manager is in charge once it has named its check window on the root.
    // On a busy machine it can take a while to get there. One that gave up (it found the
    // display not ready yet) or that is still not in charge after a step's time while
    // the display answers is started again: once in a long while openbox stalls at its
    // start for good, and a second one takes charge at once.
    const QDeadlineTimer deadline(3 * StepMs);
    QByteArray said;
    QString stalled;
    // At most three openbox starts, all within 3 * StepMs, each bounded by StepMs. Stopping the
    // previous one first keeps two from competing.
    for (int attempt = 0; attempt < 3 && !deadline.hasExpired(); ++attempt) {
        windowManager_.Stop();
        windowManager_.process.setProcessEnvironment(Environment());
        // Merged channels let readAll collect both outputs for the failure message.
        windowManager_.process.setProcessChannelMode(QProcess::MergedChannels);
        windowManager_.process.start(QStringLiteral("openbox"),
                                     {QStringLiteral("--sm-disable"), QStringLiteral("--replace")});
        const QDeadlineTimer step(StepMs);
        while (!deadline.hasExpired() && !step.hasExpired() && windowManager_.process.state() != QProcess::NotRunning) {
            QString out;
            int status = 0;
            // xprop exiting 0 with "window id" in its output means the check window is named on
            // the root.
            if (Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                    &out, &status) &&
                status == 0 && out.contains(QLatin1String("window id")))
                return true;
            // Waits, and keeps what it says from filling the pipe it writes to.
            windowManager_.process.waitForReadyRead(100);
            // said builds up across all attempts and is reported whole on failure.
            said += windowManager_.process.readAll();
        }
        if (windowManager_.process.state() != QProcess::NotRunning) {
            // wchan names the kernel function the process sleeps in, for the message.
            QFile wchan(QStringLiteral("/proc/%1/wchan").arg(windowManager_.process.processId()));
            stalled = wchan.open(QIODevice::ReadOnly) ? QString::fromLatin1(wchan.readAll()) : QStringLiteral("?");
        }
        said += windowManager_.process.readAll();
    }
    return Fail(QStringLiteral("openbox did not take charge of the display (%1): %2")
                    .arg(stalled.isEmpty() ? QStringLiteral("it ended")
                                           : QStringLiteral("last one still running, waiting in ") + stalled,
                         QString::fromLocal8Bit(said)));
}

// A copy of the test's own environment. Both openbox and every Run child get it.
QProcessEnvironment VirtualDesktop::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XAUTHORITY"));
    return env;
}

// A run that has not finished within StepMs is killed, and then counts as a failure. Any exit,
// nonzero included, returns true. A crash reports -1 as the exit code. Only standard output is
// captured.
bool VirtualDesktop::Run(const QString& program, const QStringList& arguments, QString* output, int* exitCode) {
    QProcess child;
    child.setProcessEnvironment(Environment());
    child.start(program, arguments);
    if (!child.waitForFinished(StepMs)) {
        child.kill();
        child.waitForFinished(1000);
        return Fail(QStringLiteral("%1 %2 hung").arg(program, arguments.join(QLatin1Char(' '))));
    }
    if (output) *output = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (exitCode) *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return true;
}

bool VirtualDesktop::Xdo(const QStringList& arguments, QString* output) {
    // Each call overwrites lastExitCode, so read it straight after the call it belongs to.
    return Run(QStringLiteral("xdotool"), arguments, output, &lastExitCode);
}

QStringList VirtualDesktop::VisibleWindows(const QString& title) {
    QString out;
    // xdotool takes the title as a regular expression and prints one decimal window id per line.
    Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}, &out);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool VirtualDesktop::Shown(const QString& window) {
    // Any visible window, by its title or, for one without (an opened list), its class.
    QString out;
    // The pattern "." matched against name or class finds any window with at least one character
    // in either.
    Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("--class"),
         QStringLiteral(".")},
        &out);
    // An exact string match, so window must be an id as xdotool prints it.
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).contains(window);
}

QString VirtualDesktop::WaitForWindow(const QString& title, int timeoutMs, const QStringList& except) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // except lets a caller skip windows it already knows, such as an earlier window with the
        // same title.
        for (const QString& id : VisibleWindows(title))
            if (!except.contains(id)) return id;
        PauseMs(100);
    }
    // Said on the test's output, which shows when the test fails: what the display held.
    fprintf(stderr, "VirtualDesktop: no window titled /%s/ after %d ms; %s\n", qPrintable(title), timeoutMs,
            qPrintable(Scene()));
    // Only an empty id marks the time-out; error is not set.
    return {};
}

QString VirtualDesktop::WaitForPopup(const QString& program, const QStringList& except, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QString out;
        Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
             QLatin1Char('^') + program + QLatin1Char('$')},
            &out);
        for (const QString& id : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!except.contains(id)) return id;
        PauseMs(100);
    }
    return {};
}

bool VirtualDesktop::WaitUntilGone(const QString& window, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!Shown(window)) return true;
        PauseMs(100);
    }
    return false;
}

bool VirtualDesktop::ChooseInList(const std::function<bool()>& open, const QString& program, const QStringList& except,
                                  const QString& text) {
    // Each attempt opens the list anew through open().
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open()) return false;
        const QString list = WaitForPopup(program, except);
        if (list.isEmpty()) return Fail(QStringLiteral("the drop-down list did not open"));
        // Typing only after the list has stopped repainting keeps keys from arriving before it is
        // ready.
        Settled(list);
        if (!Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}) ||
            !Xdo({QStringLiteral("key"), QStringLiteral("Return")}))
            return false;
        // An accepted choice closes the list within 4 s. Otherwise Escape, and the list must be
        // gone within StepMs before the second attempt.
        if (WaitUntilGone(list, 4000)) return true;
        Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
        if (!WaitUntilGone(list)) return Fail(QStringLiteral("the drop-down list stayed open"));
    }
    return Fail(QStringLiteral("the drop-down list did not take \"%1\"").arg(text));
}

QString VirtualDesktop::WindowName(const QString& window) {
    QString name;
    Xdo({QStringLiteral("getwindowname"), window}, &name);
    // trimmed drops xdotool's trailing newline.
    return name.trimmed();
}

QString VirtualDesktop::ActiveWindow() {
    QString id;
    Xdo({QStringLiteral("getactivewindow")}, &id);
    return id.trimmed();
}

bool VirtualDesktop::HoldsKeyboard(const QString& window) {
    QString focused;
    // Both the X input focus and the window manager's active window must be this window.
    return Xdo({QStringLiteral("getwindowfocus")}, &focused) && focused.trimmed() == window && ActiveWindow() == window;
}

bool VirtualDesktop::Key(const QStringList& keys) {
    // --clearmodifiers releases held modifiers for the presses. There are 60 ms between keys.
    return Xdo(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                           QStringLiteral("60")} +
               keys);
}

bool VirtualDesktop::WaitForFocus(const QString& window, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // A zero deadline has already expired, so the first pass may ask at once.
    QDeadlineTimer ask(0);
    while (!deadline.hasExpired()) {
        if (HoldsKeyboard(window)) return true;
        // Asked only once the window is mapped: before, the window manager ignores it.
        if (ask.hasExpired() && Shown(window)) {
            Xdo({QStringLiteral("windowactivate"), window});
            // The next activation request comes no sooner than a second later.
            ask.setRemainingTime(1000);
        }
        PauseMs(100);
    }
    QString focused;
    Xdo({QStringLiteral("getwindowfocus")}, &focused);
    return Fail(QStringLiteral("the window %1 \"%2\" did not get the keyboard (the window manager made %3 active, "
                               "the keyboard is with %4)")
                    .arg(window, WindowName(window), ActiveWindow(), focused.trimmed()));
}

bool VirtualDesktop::PressKeys(const QString& window, const QStringList& keys) {
    // The short-circuit sends no keys when focus never came.
    return WaitForFocus(window) && Key(keys);
}

bool VirtualDesktop::Dismiss(const QString& window, const QStringList& keys) {
    // The name is taken before the keys, since the window is meant to be gone afterwards.
    const QString name = WindowName(window);
    if (!PressKeys(window, keys)) return false;
    // After 4 s the keys are repeated once, and only while the window still holds the keyboard.
    // Until then, activation is requested at most once a second. The whole wait is bounded by
    // StepMs.
    const QDeadlineTimer deadline(StepMs), retry(4000);
    QDeadlineTimer ask(0);
    bool retried = false;
    while (!deadline.hasExpired()) {
        if (!Shown(window)) return true;
        if (!retried && retry.hasExpired()) {
            if (HoldsKeyboard(window)) {
                retried = true;
                if (!Key(keys)) return false;
            } else if (ask.hasExpired()) {
                Xdo({QStringLiteral("windowactivate"), window});
                ask.setRemainingTime(1000);
            }
        }
        PauseMs(100);
    }
    return Fail(QStringLiteral("the window \"%1\" stayed").arg(name));
}

QImage VirtualDesktop::Grab(const QString& window) {
    // A small program of the tests reads the pixels off the X server, so the grab is
    // of what the server shows, partial repaints and all.
    const QString grabber = BinaryDir() + QStringLiteral("/tests/talvik-test-grab");
    // The folder and the file are removed when folder goes out of scope, after the image is loaded
    // into memory.
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/grab.png");
    QString out;
    int status = -1;
    // An empty window is passed as "0", for the whole-screen grab. A hung grabber has already
    // recorded its failure.
    if (!Run(grabber, {window.isEmpty() ? QStringLiteral("0") : window, path}, &out, &status)) return {};
    QImage image;
    // A status of -1 means the grabber crashed.
    if (status != 0 || !image.load(path)) {
        Fail(QStringLiteral("the screen could not be grabbed (%1 exited with %2)").arg(grabber).arg(status));
        return {};
    }
    return image;
}

QImage VirtualDesktop::Settled(const QString& window) {
    QImage last = Grab(window);
    const QDeadlineTimer deadline(StepMs);
    // Grabs 200 ms apart are compared with the one before. For example, A, B, B returns B after
    // two pauses. Two null images compare equal, so a failing grab ends the loop too.
    while (!deadline.hasExpired() && PauseMs(200)) {
        const QImage now = Grab(window);
        if (now == last) break;
        last = now;
    }
    return last;
}

bool VirtualDesktop::SaveScreenshot(const QString& path, const QString& window) {
    const QImage image = Grab(window);
    // Fail returns false, so an unwritable path gives false with error set.
    return !image.isNull() && (image.save(path) || Fail(QStringLiteral("cannot write ") + path));
}

bool VirtualDesktop::Fail(const QString& what) {
    // Later failures are dropped; error keeps the first cause.
    if (!error.isEmpty()) return false;
    error = what;
    // Without a running display, xdotool could not answer, so no scene is added.
    if (display_.isEmpty() || xvfb_.process.state() == QProcess::NotRunning) return false;
    error += QStringLiteral("; ") + Scene();
    return false;
}

QString VirtualDesktop::Scene() {
    // Called on the way out of a failure: its own runs must not record one.
    const auto titles = [this](const QStringList& search) {
        QString out;
        QStringList names;
        Run(QStringLiteral("xdotool"), search, &out, nullptr);
        for (const QString& id : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString name;
            Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}, &name, nullptr);
            names << QLatin1Char('"') + name.trimmed() + QLatin1Char('"');
        }
        return names;
    };
    const QStringList shown = titles(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")});
    QStringList hidden = titles({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(".")});
    // removeOne drops one occurrence per shown title, so two windows sharing a title are kept
    // apart.
    for (const QString& name : shown) hidden.removeOne(name);
    QString manager = QStringLiteral("none");
    // The same wchan read as in StartWindowManager, for a window manager still running.
    if (windowManager_.process.state() != QProcess::NotRunning) {
        QFile wchan(QStringLiteral("/proc/%1/wchan").arg(windowManager_.process.processId()));
        manager = QStringLiteral("openbox waiting in ") +
                  (wchan.open(QIODevice::ReadOnly) ? QString::fromLatin1(wchan.readAll()) : QStringLiteral("?"));
    }
    return QStringLiteral("windows on screen: %1; not on screen: %2; %3")
        .arg(shown.join(QStringLiteral(", ")), hidden.join(QStringLiteral(", ")), manager);
}
