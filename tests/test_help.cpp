// The help of the window programs: where the manual is found (installed, or in the
// build folder), what the About box says, F1 without a manual, and Ctrl+Q.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "support/AppFixture.h"
#include "windows/Help.h"

namespace {

bool Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The manual next to a program as a prefix installs it, as the build folder holds it,
// and neither.
TEST(Manual, IsFoundInstalledOrInTheBuildFolder) {
    const QString root = ScratchDir(QStringLiteral("manual-lookup"));
    ASSERT_TRUE(Touch(root + QStringLiteral("/usr/share/doc/talvik/manual.html")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/usr/bin")));
    ASSERT_TRUE(Touch(root + QStringLiteral("/build/packaging/manual.html")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
    const struct {
        const char* program;
        const char* manual;  // empty: none
    } cases[] = {
        {"/usr/bin", "/usr/share/doc/talvik/manual.html"},
        {"/build", "/build/packaging/manual.html"},
        {"/elsewhere", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const QString expected = *c.manual ? QFileInfo(root + QLatin1String(c.manual)).canonicalFilePath() : QString();
        EXPECT_EQ(ManualFile(root + QLatin1String(c.program)), expected);
    }
    // The build folder of these tests has its own.
    EXPECT_TRUE(QFile::exists(BinaryDir() + QStringLiteral("/packaging/manual.html")));
}

class HelpTest : public AppTest {
protected:
    HelpTest() {
        ShowMain();
        QApplication::setActiveWindow(&Main());
    }
};

// The About box of the main window, opened from the window's menu: the version, the
// licence, the data folder and the register the data files are counted in (here the
// one TALVIK_REGISTER names, shown without its password).
TEST_F(HelpTest, TheWindowsMenuOpensTheAboutBox) {
    Talvik().DataRootDirectory = QStringLiteral("/srv/doses");
    qputenv("TALVIK_REGISTER", "postgresql://rpo:secret@dosimetry.invalid/doses");
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String("&About Talvik")) menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 297), Main().mapToGlobal(QPoint(3, 297)));
    QApplication::sendEvent(&Main(), &event);
    qunsetenv("TALVIK_REGISTER");
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::About), 1);
    const ScriptedDialogs::Shown& about = dialogs.shown.back();
    EXPECT_EQ(about.title, QStringLiteral("About Talvik"));
    for (const char* line : {"Talvik 1.2.0\n", "Licence: GPL-3.0-or-later.", "\nData folder: /srv/doses/DATA\n",
                             "\nRegister: postgresql://rpo@dosimetry.invalid/doses"})
        EXPECT_TRUE(about.text.contains(QLatin1String(line))) << line << " not in " << about.text.toStdString();
    EXPECT_FALSE(about.text.contains(QLatin1String("secret")));
}

// These tests run beside no manual: F1 says so and where it belongs, wherever the
// keyboard is. Ctrl+Q ends the program as closing the window does.
TEST_F(HelpTest, F1WithoutAManualSaysWhereItBelongsAndCtrlQQuits) {
    Main().AlphaDoseCoefficientEdit->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(dialogs.Errors(), QStringList({QStringLiteral("The manual was not found. The package installs it as "
                                                            "/usr/share/doc/talvik/manual.html; this program looks "
                                                            "for it as \"%1/share/doc/talvik/manual.html\".")
                                                 .arg(QDir::cleanPath(BinaryDir()))}));

    Talvik().Lifecycle.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Main().isVisible());
    EXPECT_EQ(Talvik().Lifecycle, QStringList({QStringLiteral("records freed")}));
}

}  // namespace
