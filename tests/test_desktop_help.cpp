// What a user sees of the help and of the boxes, on a desktop with a window manager:
// F1 opens the manual in the desktop's browser (a stand-in that shows the page and
// writes down the URL it was given), the window's menu opens the About box, and boxes
// sit over the middle of the main window with their whole title also when the window
// is not in the middle of the screen. The screenshots stay in the scratch folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "support/Seams.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;

QString Exactly(const QString& title) {
    return QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
}

class HelpOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
        folder = ScratchDir(QStringLiteral("desktop-help"));
    }

    // The program in the scratch folder, its main window moved away from the middle
    // of the screen (where a box without a window would go).
    void StartProgram(const QStringList& arguments, const QProcessEnvironment& env) {
        program.process.setProcessEnvironment(env);
        program.process.setWorkingDirectory(folder);
        program.process.start(BinaryDir() + QStringLiteral("/talvik"), arguments);
        main = screen.WaitForWindow(Exactly(QStringLiteral("Talvik V1.2.0")));
        ASSERT_FALSE(main.isEmpty()) << "the main window did not appear: " << screen.error.toStdString();
        ASSERT_TRUE(screen.Xdo(
            {QStringLiteral("windowmove"), QStringLiteral("--sync"), main, QStringLiteral("10"), QStringLiteral("40")}))
            << screen.error.toStdString();
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = screen.Environment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        env.remove(QStringLiteral("TALVIK_REGISTER"));
        return env;
    }

    // Where the window manager shows a window, frame and all.
    QRect Frame(const QString& window) {
        QString out;
        screen.Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &out);
        QRect frame;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("X="))) frame.moveLeft(value.toInt());
            if (line.startsWith(QLatin1String("Y="))) frame.moveTop(value.toInt());
            if (line.startsWith(QLatin1String("WIDTH="))) frame.setWidth(value.toInt());
            if (line.startsWith(QLatin1String("HEIGHT="))) frame.setHeight(value.toInt());
        }
        return frame;
    }

    // A box is over the middle of the main window (the title bar above it may shift it
    // by its height).
    void ExpectOverTheMainWindow(const QString& box) {
        const QPoint off = Frame(box).center() - Frame(main).center();
        EXPECT_LE(std::abs(off.x()), 4) << "box off the middle by " << off.x() << " across";
        EXPECT_LE(std::abs(off.y()), 30) << "box off the middle by " << off.y() << " down";
    }

    bool ClickMain(int x, int y, int button = 1) {
        return screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main,
                           QString::number(x), QString::number(y), QStringLiteral("click"), QString::number(button)});
    }

    VirtualDesktop screen;
    ChildProcess program;
    QString folder, main;
};

TEST_F(HelpOnScreen, F1OpensTheManualAndTheWindowsMenuTheAboutBox) {
    // The browser stand-in, as the desktop's xdg-open.
    const QString bin = folder + QStringLiteral("/bin");
    const QString opened = folder + QStringLiteral("/opened.txt");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(
        QFile::link(BinaryDir() + QStringLiteral("/tests/talvik-test-browser"), bin + QStringLiteral("/xdg-open")));
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("TALVIK_TEST_OPENED"), opened);
    StartProgram({}, env);

    ASSERT_TRUE(screen.PressKeys(main, {QStringLiteral("F1")})) << screen.error.toStdString();
    const QString browser = screen.WaitForWindow(Exactly(QStringLiteral("Talvik 1.2.0 manual")), StepMs, {main});
    ASSERT_FALSE(browser.isEmpty()) << "no manual on screen: " << screen.error.toStdString();
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/manual.png"))) << screen.error.toStdString();
    QFile record(opened);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QString manual = QFileInfo(BinaryDir() + QStringLiteral("/packaging/manual.html")).canonicalFilePath();
    EXPECT_EQ(record.readAll(), QUrl::fromLocalFile(manual).toEncoded() + '\n');
    ASSERT_TRUE(screen.Dismiss(browser, {QStringLiteral("Escape")})) << screen.error.toStdString();

    // The window's menu, on the bare window between two panels; A for About.
    ASSERT_TRUE(ClickMain(3, 297, 3)) << screen.error.toStdString();
    const QString menu = screen.WaitForPopup(QStringLiteral("talvik"), {main});
    ASSERT_FALSE(menu.isEmpty()) << "no menu: " << screen.error.toStdString();
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/menu.png"))) << screen.error.toStdString();
    ASSERT_TRUE(screen.Xdo({QStringLiteral("key"), QStringLiteral("a")})) << screen.error.toStdString();
    const QString about = screen.WaitForWindow(Exactly(QStringLiteral("About Talvik")), StepMs, {main});
    ASSERT_FALSE(about.isEmpty()) << "no About box: " << screen.error.toStdString();
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/about.png"))) << screen.error.toStdString();
    ExpectOverTheMainWindow(about);
    ASSERT_TRUE(screen.Dismiss(about, {QStringLiteral("Return")})) << screen.error.toStdString();
}

TEST_F(HelpOnScreen, ThePortListShowsWholeNamesAndTheBoxSitsOverTheWindow) {
    StartProgram({QStringLiteral("--simulator")}, Environment());
    ASSERT_TRUE(ClickMain(43, 49)) << screen.error.toStdString();
    const QString list = screen.WaitForPopup(QStringLiteral("talvik"), {main});
    ASSERT_FALSE(list.isEmpty()) << "the port list did not open: " << screen.error.toStdString();
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/port-list.png"))) << screen.error.toStdString();
    // Wider than the 58-pixel box: "SIM-Talvik-FW9" whole.
    EXPECT_GT(Frame(list).width(), 90);
    ASSERT_TRUE(screen.Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                            QStringLiteral("SIM-Talvik")}) &&
                screen.Xdo({QStringLiteral("key"), QStringLiteral("Return")}))
        << screen.error.toStdString();
    const QString box = screen.WaitForWindow(Exactly(QStringLiteral("Talvik V1.2.0")), StepMs, {main});
    ASSERT_FALSE(box.isEmpty()) << "no message of the connection: " << screen.error.toStdString();
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/message-box.png"))) << screen.error.toStdString();
    ExpectOverTheMainWindow(box);
    ASSERT_TRUE(screen.Dismiss(box, {QStringLiteral("Return")})) << screen.error.toStdString();
}

}  // namespace
