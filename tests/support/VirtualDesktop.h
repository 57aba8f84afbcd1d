// A desktop of its own for tests of what a user sees: an X server (Xvfb) with a
// window manager (openbox), xdotool for the hands, and grabs of the screen as the user
// would see it. The offscreen platform never exposes windows, never scales by a
// fraction and has no window manager; this one does all three.
//
// Every wait is bounded, and the display and the window manager are stopped when the
// desktop goes out of scope, whatever happened.
#pragma once

#include <functional>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

// A child process that is stopped and reaped when it goes out of scope.
class ChildProcess {
public:
    QProcess process;
    ~ChildProcess() { Stop(); }
    void Stop();
};

class VirtualDesktop {
public:
    static constexpr int StepMs = 20000;  // the longest any one step may take

    struct Options {
        QSize screen{1024, 768};
        bool windowManager = true;
    };

    ~VirtualDesktop();

    // Starts the display (and the window manager). False with error set when either
    // does not come up, or when Xvfb, openbox, xdotool or xprop is not installed.
    bool Start();
    bool Start(const Options& options);

    QString Display() const { return display_; }
    // The environment for a program on this desktop: DISPLAY set, no XAUTHORITY, and
    // the xcb platform.
    QProcessEnvironment Environment() const;

    // Runs xdotool; its standard output goes to output when given. False (and error
    // set) only when xdotool hangs; xdotool's own exit status is in lastExitCode.
    bool Xdo(const QStringList& arguments, QString* output = nullptr);
    int lastExitCode = 0;

    // Visible windows whose title matches the regular expression.
    QStringList VisibleWindows(const QString& title);
    // The first visible window with a matching title that is not among except; empty
    // when none came within timeoutMs.
    QString WaitForWindow(const QString& title, int timeoutMs = StepMs, const QStringList& except = {});
    // The same for a window without a title of its own (an opened list, a menu), found
    // by the program's window class (its program name).
    QString WaitForPopup(const QString& program, const QStringList& except, int timeoutMs = StepMs);
    bool WaitUntilGone(const QString& window, int timeoutMs = StepMs);
    // A choice in a drop-down list of the program: open() drops it down (a click or a
    // key), the text is typed into the list once it is drawn, and Return takes it. A
    // list that stays open (the keys came before it held the keyboard) is closed with
    // Escape and the choice made once more.
    bool ChooseInList(const std::function<bool()>& open, const QString& program, const QStringList& except,
                      const QString& text);
    QString WindowName(const QString& window);
    // The window that has the keyboard focus, as xdotool names it.
    QString ActiveWindow();

    // Waits until the window is on screen and holds the keyboard: the window manager
    // has made it the active window and the X server's input focus is on it. A busy
    // window manager may still be placing a window that is already mapped, or hand the
    // focus back to the window before; while the window does not hold it, the window
    // manager is asked for it again every second.
    bool WaitForFocus(const QString& window, int timeoutMs = StepMs);
    // Presses keys (xdotool's names) in the window once it holds the keyboard.
    bool PressKeys(const QString& window, const QStringList& keys);
    // Presses the keys that close the window (Return in a message box, Escape, alt+y)
    // and waits until it has gone. A window that is still there a while later and still
    // holds the keyboard lost them: they are pressed once more. Keys are only ever
    // pressed while this window holds the keyboard, so none can reach the next one.
    bool Dismiss(const QString& window, const QStringList& keys);

    // What the screen shows: the whole screen, or the area of one window (its client
    // area, in device pixels, with whatever lies on top of it). A null image (and
    // error set) when the grab failed.
    QImage Grab(const QString& window = QString());
    // The window once its painting has settled: two grabs alike, or the last after a
    // step's time.
    QImage Settled(const QString& window);
    bool SaveScreenshot(const QString& path, const QString& window = QString());

    // Keeps the first failure, with the titles of the windows on screen at that
    // moment; always returns false.
    bool Fail(const QString& what);
    QString error;

private:
    ChildProcess xvfb_, windowManager_;
    QString display_;

    bool Shown(const QString& window);
    // What the display holds: the titles on screen and of windows not (or not yet)
    // mapped, and where the window manager waits.
    QString Scene();
    bool HoldsKeyboard(const QString& window);
    bool Key(const QStringList& keys);

    bool StartWindowManager();
    bool Run(const QString& program, const QStringList& arguments, QString* output, int* exitCode);
};

// Sleeps the calling thread; returns true so that it chains in conditions.
bool PauseMs(int ms);
bool ProgramInstalled(const QString& program);
