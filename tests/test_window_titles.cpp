// What the window manager shows of each window of the real program: its title,
// exactly the window's own caption (nothing appended that a title bar would then cut
// off), and the program's icon. On a virtual desktop with openbox, clicked through
// with xdotool against the built-in simulated instruments.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "support/Seams.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;

QString Exactly(const QString& title) {
    return QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
}

class TitledWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
        folder = ScratchDir(QStringLiteral("window-titles"));
        QProcessEnvironment env = screen.Environment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program.process.setProcessEnvironment(env);
        program.process.setWorkingDirectory(folder);
        program.process.start(BinaryDir() + QStringLiteral("/talvik"), {QStringLiteral("--simulator")});
        main = screen.WaitForWindow(Exactly(QStringLiteral("Talvik V1.2.0")));
        ASSERT_FALSE(main.isEmpty()) << "the main window did not appear: " << screen.error.toStdString();
        icon16.load(BinaryDir() + QStringLiteral("/packaging/icons/16/org.talvik.Talvik.png"));
        ASSERT_FALSE(icon16.isNull()) << "the rendered icon is missing";
    }

    // The icons the window hands the window manager (_NET_WM_ICON): width, height and
    // that many ARGB values, for each size.
    QList<QImage> Icons(const QString& window) {
        QProcess xprop;
        xprop.setProcessEnvironment(screen.Environment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("-notype"),
                                              QStringLiteral("32c"), QStringLiteral("_NET_WM_ICON")});
        if (!xprop.waitForFinished(StepMs)) return {};
        const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
        const qsizetype equals = out.indexOf(QLatin1Char('='));
        if (equals < 0) return {};
        QList<quint32> values;
        for (const QString& number : out.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values << number.trimmed().toUInt();
        QList<QImage> icons;
        for (qsizetype i = 0; i + 2 <= values.size();) {
            const int width = static_cast<int>(values[i]), height = static_cast<int>(values[i + 1]);
            i += 2;
            if (width <= 0 || height <= 0 || i + qsizetype{width} * height > values.size()) break;
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) image.setPixel(x, y, values[i++]);
            icons << image;
        }
        return icons;
    }

    // The window is there under exactly this title, and carries the program's icon.
    void ExpectTitleAndIcon(const QString& window, const QString& title) {
        ASSERT_FALSE(window.isEmpty()) << "no window titled \"" << title.toStdString()
                                       << "\": " << screen.error.toStdString();
        EXPECT_EQ(screen.WindowName(window), title);
        bool found = false;
        for (const QImage& icon : Icons(window)) {
            if (icon.size() != icon16.size()) continue;
            found = true;
            // The opaque pixels as drawn; the toolkit may round the edges' blend.
            int differing = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (qAlpha(icon16.pixel(x, y)) == 255 && icon.pixel(x, y) != icon16.pixel(x, y)) ++differing;
            EXPECT_EQ(differing, 0) << title.toStdString() << ": the 16-pixel icon is not the program's";
        }
        EXPECT_TRUE(found) << title.toStdString() << " carries no 16-pixel icon";
    }

    // A window that comes up besides those already there.
    QString Awaited(const QString& title, const QStringList& besides = {}) {
        return screen.WaitForWindow(Exactly(title), StepMs, QStringList{main} + besides);
    }

    bool Click(int x, int y) {
        return screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main,
                           QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Presses the keys in the window once it has the keyboard, and waits until it has gone.
    bool Dismiss(const QString& window, const QString& keys) { return screen.Dismiss(window, {keys}); }

    // The program's plain message box, checked and closed.
    void Acknowledge(const QStringList& besides = {}) {
        const QString box = Awaited(QStringLiteral("Talvik V1.2.0"), besides);
        ExpectTitleAndIcon(box, QStringLiteral("Talvik V1.2.0"));
        ASSERT_TRUE(Dismiss(box, QStringLiteral("Return"))) << "the message box stayed";
    }

    // The port list dropped down (the opened list is a window of its own, named after
    // the program), the port chosen by typing its name.
    bool ChoosePort(const QString& name) {
        return screen.ChooseInList([this] { return Click(43, 49); }, QStringLiteral("talvik"), {main}, name);
    }

    VirtualDesktop screen;
    ChildProcess program;
    QString folder, main;
    QImage icon16;
};

TEST_F(TitledWindows, EveryWindowShowsItsOwnCaptionAndTheProgramsIcon) {
    ExpectTitleAndIcon(main, QStringLiteral("Talvik V1.2.0"));

    // A confirmation, answered No.
    ASSERT_TRUE(Click(44, 87));
    const QString start = Awaited(QStringLiteral("Start sample"));
    ExpectTitleAndIcon(start, QStringLiteral("Start sample"));
    ASSERT_TRUE(Dismiss(start, QStringLiteral("alt+n")));

    // The setup window: first the message that no port is open, then the window.
    ASSERT_TRUE(Click(43, 221));
    Acknowledge();
    const QString setup = Awaited(QStringLiteral("Talvik Setup"));
    ExpectTitleAndIcon(setup, QStringLiteral("Talvik Setup"));
    ASSERT_TRUE(Dismiss(setup, QStringLiteral("Escape")));

    // The adapter's instrument selection, cancelled: the port stays connected to the
    // adapter, which the program reports.
    ASSERT_TRUE(ChoosePort(QStringLiteral("SIM-ZigBee"))) << screen.error.toStdString();
    const QString network = Awaited(QStringLiteral("ZigBee-Network"));
    ExpectTitleAndIcon(network, QStringLiteral("ZigBee-Network"));
    ASSERT_TRUE(Dismiss(network, QStringLiteral("Escape")));
    Acknowledge();

    // STOP on the simulated instrument: the data come down.
    ASSERT_TRUE(ChoosePort(QStringLiteral("SIM-Talvik"))) << screen.error.toStdString();
    Acknowledge();
    ASSERT_TRUE(Click(44, 132));
    const QString stop = Awaited(QStringLiteral("Stop sample"));
    ExpectTitleAndIcon(stop, QStringLiteral("Stop sample"));
    ASSERT_TRUE(Dismiss(stop, QStringLiteral("alt+y")));
    Acknowledge();

    // The time distribution window, closed again through the window manager.
    ASSERT_TRUE(Click(709, 477));
    const QString graphic = Awaited(QStringLiteral("Sorbel Time Distribution"));
    ExpectTitleAndIcon(graphic, QStringLiteral("Sorbel Time Distribution"));
    ASSERT_TRUE(Dismiss(graphic, QStringLiteral("alt+F4")));

    // Saved: the caption names the file, and nothing after it.
    ASSERT_TRUE(Click(44, 351));
    const QString comment = Awaited(QStringLiteral("Add comment to file"));
    ExpectTitleAndIcon(comment, QStringLiteral("Add comment to file"));
    ASSERT_TRUE(Dismiss(comment, QStringLiteral("Return")));
    Acknowledge();
    const QStringList saved = QDir(folder + QStringLiteral("/DATA/USER_ID_17")).entryList({QStringLiteral("*.tvk")});
    ASSERT_EQ(saved.size(), 1);
    const QString caption = QStringLiteral("Talvik V1.2.0 [") + saved.first() + QLatin1Char(']');
    ASSERT_FALSE(screen.WaitForWindow(QStringLiteral("^Talvik V1\\.2\\.0 \\[")).isEmpty())
        << screen.error.toStdString();
    ExpectTitleAndIcon(main, caption);
}

}  // namespace
