// The program in German on a desktop with a window manager, as an operator whose
// locale is de_DE.UTF-8 sees it: the STOP question with the toolkit's own German
// buttons (Ja/Nein), the main window with the download, the time distribution and the
// setup window. The screenshots stay in the scratch folder for a person to look at.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>

#include "support/Programs.h"
#include "support/RegisterFixtures.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;
const QString Caption = QStringLiteral("^Talvik V1\\.2\\.0");

TEST(GermanDesktop, TheOperatorSeesTheWindowsInGerman) {
    const QString folder = ScratchDir(QStringLiteral("german-desktop"));
    const QString link = folder + QStringLiteral("/ttyTALVIK");
    VirtualDesktop screen;
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    ChildProcess simulator, program;
    simulator.process.start(BinaryDir() + QStringLiteral("/talvik-sim"), {QStringLiteral("--link"), link});
    const QDeadlineTimer made(StepMs);
    while (!QFileInfo::exists(link) && !made.hasExpired()) PauseMs(50);
    ASSERT_TRUE(QFileInfo::exists(link)) << "talvik-sim made no device";

    QProcessEnvironment env = screen.Environment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    program.process.setProcessEnvironment(env);
    program.process.setWorkingDirectory(folder);
    program.process.start(BinaryDir() + QStringLiteral("/talvik"), {link});
    const QString main = screen.WaitForWindow(Caption + QLatin1Char('$'));
    ASSERT_FALSE(main.isEmpty()) << screen.error.toStdString();
    const auto acknowledge = [&] {
        const QString box = screen.WaitForWindow(Caption + QLatin1Char('$'), StepMs, {main});
        return !box.isEmpty() && screen.Dismiss(box, {QStringLiteral("Return")});
    };

    // The port, from the keyboard: the list has it first.
    ASSERT_TRUE(screen.PressKeys(main, {QStringLiteral("alt+Down")})) << screen.error.toStdString();
    const QString list = screen.WaitForPopup(QStringLiteral("talvik"), {main});
    ASSERT_FALSE(list.isEmpty()) << screen.error.toStdString();
    ASSERT_TRUE(screen.Xdo({QStringLiteral("type"), QStringLiteral("ttyTALVIK")}) &&
                screen.Xdo({QStringLiteral("key"), QStringLiteral("Return")}) && screen.WaitUntilGone(list) &&
                acknowledge())
        << screen.error.toStdString();

    // STOP asks in German, with the toolkit's German buttons; Ja (Alt+J) downloads.
    ASSERT_TRUE(screen.PressKeys(main, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")}));
    const QString question = screen.WaitForWindow(QStringLiteral("^Sammlung beenden$"), StepMs, {main});
    ASSERT_FALSE(question.isEmpty()) << screen.error.toStdString();
    screen.Settled(question);
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/stop-question.png"))) << screen.error.toStdString();
    ASSERT_TRUE(screen.Dismiss(question, {QStringLiteral("alt+j")}) && acknowledge()) << screen.error.toStdString();
    ASSERT_FALSE(screen.WaitForWindow(Caption + QStringLiteral(" \\[nicht gespeichert\\]$")).isEmpty())
        << screen.WindowName(main).toStdString();
    screen.Settled(main);
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/main-window.png"), main));

    ASSERT_TRUE(screen.PressKeys(main, {QStringLiteral("ctrl+t")}));
    const QString distribution = screen.WaitForWindow(QStringLiteral("^Sorbel Zeitverlauf$"), StepMs, {main});
    ASSERT_FALSE(distribution.isEmpty()) << screen.error.toStdString();
    screen.Settled(distribution);
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/time-distribution.png"), distribution));
    ASSERT_TRUE(screen.Dismiss(distribution, {QStringLiteral("Escape")})) << screen.error.toStdString();

    // The setup button, under the mouse: the CONTROL column's fourth button. It reads
    // the settings from the instrument and says so first.
    ASSERT_TRUE(screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("43"),
                            QStringLiteral("221"), QStringLiteral("click"), QStringLiteral("1")}) &&
                acknowledge())
        << screen.error.toStdString();
    const QString setup = screen.WaitForWindow(QStringLiteral("^Talvik-Einstellungen$"), StepMs, {main});
    ASSERT_FALSE(setup.isEmpty()) << screen.error.toStdString();
    screen.Settled(setup);
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/setup.png"), setup));
    program.Stop();
}

// The register's window in German: the workers, then one worker's page with the plot.
TEST(GermanDesktop, TheRegisterInGerman) {
    const QString root = ScratchDir(QStringLiteral("german-desktop"));
    BuildFixtureTree(root);
    AddWorkerOverTheAnnualLimit(root);
    // Scanned beforehand, so that the window's own scan finds nothing new.
    QProcess scan;
    scan.setWorkingDirectory(root);
    scan.start(BinaryDir() + QStringLiteral("/talvik-register"), {QStringLiteral("scan")});
    ASSERT_TRUE(scan.waitForFinished(120000)) << "the scan did not end";
    VirtualDesktop screen;
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    ChildProcess program;
    QProcessEnvironment env = screen.Environment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "TALVIK_REGISTER"}) env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    program.process.setProcessEnvironment(env);
    program.process.setWorkingDirectory(root);
    program.process.start(BinaryDir() + QStringLiteral("/talvik-register"));
    const QString window = screen.WaitForWindow(QStringLiteral("^Talvik Dose Register$"));
    ASSERT_FALSE(window.isEmpty()) << screen.error.toStdString();
    screen.Settled(window);
    EXPECT_TRUE(screen.SaveScreenshot(root + QStringLiteral("/register-workers.png"), window));
    // The worker over the annual limit, the table's last row: a click on it, and Enter
    // opens the worker's page.
    ASSERT_TRUE(screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
                            QStringLiteral("204"), QStringLiteral("click"), QStringLiteral("1")}) &&
                screen.PressKeys(window, {QStringLiteral("Return")}))
        << screen.error.toStdString();
    screen.Settled(window);
    EXPECT_TRUE(screen.SaveScreenshot(root + QStringLiteral("/register-worker.png"), window));
    program.Stop();
}

}  // namespace
