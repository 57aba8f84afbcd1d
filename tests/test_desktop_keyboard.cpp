// The real program on a desktop with a window manager, worked with the keyboard only:
// Tab to STOP, Space, the confirmation comes with No focused; Ctrl+S saves the data.
// Then the program at 100 %, 150 % and 200 %: the windows fill their scaled size and
// the screenshots are kept for a person to look at.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "ops/DataFiles.h"
#include "support/MeasuredApp.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;

// The program and the simulator on a desktop, and keys for them.
class KeyboardDesktop {
public:
    ~KeyboardDesktop() {
        program_.Stop();
        simulator_.Stop();
    }
    std::string Error() const { return screen_.error.toStdString(); }
    VirtualDesktop& Screen() { return screen_; }
    const QString& Main() const { return main_; }

    bool Start(QSize size = {1024, 768}) {
        VirtualDesktop::Options options;
        options.screen = size;
        return screen_.Start(options);
    }

    bool StartSimulator(const QString& link) {
        simulator_.process.start(BinaryDir() + QStringLiteral("/talvik-sim"), {QStringLiteral("--link"), link});
        const QDeadlineTimer deadline(StepMs);
        while (!QFileInfo::exists(link) && !deadline.hasExpired()) PauseMs(50);
        return QFileInfo::exists(link) || screen_.Fail(QStringLiteral("talvik-sim made no device"));
    }

    bool StartProgram(const QString& folder, const QStringList& arguments, const QString& scale = QString(),
                      const QString& title = QStringLiteral("^Talvik V1\\.2\\.0$")) {
        QProcessEnvironment env = screen_.Environment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (!scale.isEmpty()) env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        program_.process.setProcessEnvironment(env);
        program_.process.setWorkingDirectory(folder);
        program_.process.start(BinaryDir() + QStringLiteral("/talvik"), arguments);
        main_ = screen_.WaitForWindow(title, StepMs);
        return !main_.isEmpty() || screen_.Fail(QStringLiteral("the main window did not appear"));
    }

    void StopProgram() { program_.Stop(); }

    // Keys to a window once it has the keyboard, as a user types them.
    bool Keys(const QString& window, const QStringList& keys) { return screen_.PressKeys(window, keys); }
    bool Type(const QString& text) {
        return screen_.Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
    }
    // Keys that close a window, and it has gone.
    bool Dismiss(const QString& window, const QStringList& keys) { return screen_.Dismiss(window, keys); }

    // Waits for a window titled so (other than the main window), which then has the
    // keyboard under the window manager; empty when none came.
    QString Await(const QString& title) { return screen_.WaitForWindow(title, StepMs, {main_}); }
    bool Gone(const QString& window) { return screen_.WaitUntilGone(window, StepMs); }

    // The program's message box (titled like the program), dismissed with Enter.
    bool Acknowledge() {
        const QString box = Await(QStringLiteral("^Talvik V1\\.2\\.0$"));
        return (!box.isEmpty() || screen_.Fail(QStringLiteral("no message box"))) &&
               Dismiss(box, {QStringLiteral("Return")});
    }

    // The port list opened from the keyboard (it is a window of its own, named after the
    // program), the port chosen by typing its name.
    bool ChoosePort(const QString& name) {
        return screen_.ChooseInList([this] { return Keys(main_, {QStringLiteral("alt+Down")}); },
                                    QStringLiteral("talvik"), {main_}, name);
    }

private:
    VirtualDesktop screen_;
    ChildProcess simulator_, program_;
    QString main_;
};

// The stop requests (code 0x33) the program sent, counted in its line trace.
int StopRequests(const QString& trace) {
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QByteArray sent;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[1] == "TX") sent.append(static_cast<char>(fields[2].toInt(nullptr, 16)));
    }
    return static_cast<int>(sent.count(QByteArray::fromHex("42807f33330045")));
}

TEST(DesktopKeyboard, TabToStopAsksWithNoFocusedAndCtrlSSaves) {
    const QString folder = ScratchDir(QStringLiteral("desktop-keyboard"));
    const QString link = folder + QStringLiteral("/ttyTALVIK");
    const QString trace = folder + QStringLiteral("/line.trace");
    KeyboardDesktop desktop;
    ASSERT_TRUE(desktop.Start()) << desktop.Error();
    ASSERT_TRUE(desktop.StartSimulator(link)) << desktop.Error();
    ASSERT_TRUE(desktop.StartProgram(folder, {link, QStringLiteral("--trace"), trace})) << desktop.Error();

    // The port list has the keyboard first: drop it down, pick the instrument.
    ASSERT_TRUE(desktop.ChoosePort(QStringLiteral("ttyTALVIK")) && desktop.Acknowledge()) << desktop.Error();

    // Tab, Tab: START, STOP. Space asks; Space in the box presses the focused button.
    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")}))
        << desktop.Error();
    QString box = desktop.Await(QStringLiteral("^Stop sample$"));
    ASSERT_FALSE(box.isEmpty()) << "no confirmation after Space on STOP; " << desktop.Error();
    EXPECT_TRUE(desktop.Screen().SaveScreenshot(folder + QStringLiteral("/stop-asks.png"))) << desktop.Error();
    ASSERT_TRUE(desktop.Dismiss(box, {QStringLiteral("space")})) << desktop.Error();
    // The keyboard is back on STOP: Space asks again, and Yes stops and downloads.
    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("space")})) << desktop.Error();
    box = desktop.Await(QStringLiteral("^Stop sample$"));
    ASSERT_FALSE(box.isEmpty()) << desktop.Error();
    ASSERT_TRUE(desktop.Dismiss(box, {QStringLiteral("alt+y")}) && desktop.Acknowledge()) << desktop.Error();

    // Ctrl+S: the comment, then the file.
    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+s")})) << desktop.Error();
    const QString comment = desktop.Await(QStringLiteral("^Add comment to file$"));
    ASSERT_FALSE(comment.isEmpty()) << "Ctrl+S asked for no comment; " << desktop.Error();
    ASSERT_TRUE(desktop.Screen().WaitForFocus(comment) && desktop.Type(QStringLiteral("by keyboard")) &&
                desktop.Dismiss(comment, {QStringLiteral("Return")}) && desktop.Acknowledge())
        << desktop.Error();
    EXPECT_TRUE(desktop.Screen().SaveScreenshot(folder + QStringLiteral("/saved.png"), desktop.Main()));
    desktop.StopProgram();

    const QFileInfoList saved =
        QDir(folder + QStringLiteral("/DATA/USER_ID_17")).entryInfoList({QStringLiteral("*.tvk")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    auto record = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(saved.first().absoluteFilePath(), *record), 0);
    EXPECT_EQ(CommentText(*record), QStringLiteral("by keyboard"));
    EXPECT_EQ(StopRequests(trace), 1) << "No must send nothing, Yes one stop";
}

bool Shows(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

// A file loaded, then READ: the caption says the download is not saved and the comment
// is gone. Then Ctrl+U with a BETA e(50) that is no number: the error box comes, and
// once it is closed the window shows what it showed before (only the field is marked),
// and the keyboard is still in the field, so that the operator mends it at once and
// Enter recalculates. The screenshots stay in the scratch folder.
class DesktopRefusal : public MeasuredAppTest {};

TEST_F(DesktopRefusal, AfterADownloadAndARefusedUnitSwitchTheWindowSaysWhatItShows) {
    const QString folder = ScratchDir(QStringLiteral("desktop-refusal"));
    TakeMeasurement();
    SetComment(Data(), QStringLiteral("hall 3, first shift"));
    const QString data = folder + QStringLiteral("/measurement.tvk");
    ASSERT_TRUE(QFile::rename(SaveDataFile(folder, Data()), data));
    const QString link = folder + QStringLiteral("/ttyTALVIK");

    KeyboardDesktop desktop;
    ASSERT_TRUE(desktop.Start()) << desktop.Error();
    ASSERT_TRUE(desktop.StartSimulator(link)) << desktop.Error();
    ASSERT_TRUE(desktop.StartProgram(folder, {link, data}, QString(),
                                     QStringLiteral("^Talvik V1\\.2\\.0 \\[measurement\\.tvk\\]$")))
        << desktop.Error();
    VirtualDesktop& screen = desktop.Screen();
    ASSERT_TRUE(desktop.ChoosePort(QStringLiteral("ttyTALVIK")) && desktop.Acknowledge()) << desktop.Error();
    const QImage loaded = screen.Settled(desktop.Main());
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/loaded-screen.png"))) << desktop.Error();

    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+r")}) && desktop.Acknowledge()) << desktop.Error();
    ASSERT_EQ(screen.WaitForWindow(QStringLiteral("^Talvik V1\\.2\\.0 \\[not saved\\]$")), desktop.Main())
        << "the caption after READ: " << screen.WindowName(desktop.Main()).toStdString();
    const QImage downloaded = screen.Settled(desktop.Main());
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/after-download-screen.png"))) << desktop.Error();
    const QRect comment(85 + 371, 7 + 59, 273, 21);
    EXPECT_NE(downloaded.copy(comment), loaded.copy(comment)) << "the comment field still shows the file's comment";

    // BETA e(50), in the RESULTS panel: "abc", then Ctrl+U.
    const QRect beta(85 + 202, 404 + 78, 52, 21);
    ASSERT_TRUE(screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), desktop.Main(),
                            QString::number(beta.center().x()), QString::number(beta.center().y()),
                            QStringLiteral("click"), QStringLiteral("1")}) &&
                desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+a")}) && desktop.Type(QStringLiteral("abc")))
        << desktop.Error();
    // Everything but the field itself (marked later, with the caret in it).
    const auto outsideTheField = [&beta](QImage image) {
        QPainter(&image).fillRect(beta.adjusted(-3, -3, 3, 3), Qt::magenta);
        return image;
    };
    const QImage before = outsideTheField(screen.Settled(desktop.Main()));
    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+u")})) << desktop.Error();
    const QString box = desktop.Await(QStringLiteral("^Talvik V1\\.2\\.0$"));
    ASSERT_FALSE(box.isEmpty()) << "no message for the refused switch; " << desktop.Error();
    PauseMs(300);
    EXPECT_TRUE(screen.SaveScreenshot(folder + QStringLiteral("/refused-unit-switch.png"))) << desktop.Error();
    ASSERT_TRUE(desktop.Dismiss(box, {QStringLiteral("Return")})) << desktop.Error();
    const QImage refused = screen.Settled(desktop.Main());
    refused.save(folder + QStringLiteral("/after-the-refusal.png"));
    EXPECT_TRUE(outsideTheField(refused) == before) << "the refused switch changed the window";
    EXPECT_TRUE(Shows(refused.copy(beta), QColor(255, 200, 200))) << "the field is not marked";

    // The keyboard is still in the field: mended and Enter, then Ctrl+U switches.
    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+a")}) && desktop.Type(QStringLiteral("1.50E-7")) &&
                desktop.Keys(desktop.Main(), {QStringLiteral("Return")}))
        << desktop.Error();
    const QImage mended = screen.Settled(desktop.Main());
    EXPECT_NE(mended.copy(beta), refused.copy(beta)) << "what was typed did not reach the field";
    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+u")})) << desktop.Error();
    const QImage switched = screen.Settled(desktop.Main());
    switched.save(folder + QStringLiteral("/switched.png"));
    const QRect units(85 + 260, 404 + 52, 60, 47);  // the two coefficient unit labels
    EXPECT_NE(switched.copy(units), mended.copy(units)) << "Ctrl+U after the mend switched nothing";
}

// The program loads a measurement and opens the time distribution, keyboard only, at
// each scale; the screenshots stay in the scratch folder.
class DesktopScales : public MeasuredAppTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DesktopScales, WindowsFillTheirScaledSize) {
    const QString scale = QString::fromLatin1(GetParam());
    const double factor = scale.toDouble();
    const QString folder = ScratchDir(QStringLiteral("desktop-scales"));
    TakeMeasurement();
    const QString data = folder + QStringLiteral("/measurement.tvk");
    ASSERT_TRUE(QFile::rename(SaveDataFile(folder, Data()), data));

    KeyboardDesktop desktop;
    ASSERT_TRUE(desktop.Start({1920, 1440})) << desktop.Error();
    ASSERT_TRUE(desktop.StartProgram(folder, {}, scale)) << desktop.Error();
    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+o")})) << desktop.Error();
    const QString open = desktop.Await(QStringLiteral("^Open"));
    ASSERT_FALSE(open.isEmpty()) << desktop.Error();
    // The name's completion list may take the first Enter for itself; Dismiss gives it again.
    ASSERT_TRUE(desktop.Screen().WaitForFocus(open) && desktop.Type(data) &&
                desktop.Dismiss(open, {QStringLiteral("Return")}))
        << desktop.Error();
    const QImage main = desktop.Screen().Grab(desktop.Main());
    EXPECT_EQ(main.size(), (QSizeF(741, 520) * factor).toSize()) << desktop.Error();
    main.save(folder + QStringLiteral("/main.png"));

    ASSERT_TRUE(desktop.Keys(desktop.Main(), {QStringLiteral("ctrl+t")})) << desktop.Error();
    const QString graphic = desktop.Await(QStringLiteral("^Sorbel Time Distribution$"));
    ASSERT_FALSE(graphic.isEmpty()) << desktop.Error();
    PauseMs(500);
    EXPECT_TRUE(desktop.Screen().SaveScreenshot(folder + QStringLiteral("/time-distribution.png"), graphic));
    // Escape closes it again.
    ASSERT_TRUE(desktop.Dismiss(graphic, {QStringLiteral("Escape")})) << desktop.Error();
}

INSTANTIATE_TEST_SUITE_P(Scale, DesktopScales, ::testing::Values("1", "1.5", "2"), [](const auto& info) {
    std::string name = std::string("Percent") + std::to_string(static_cast<int>(std::stod(info.param) * 100));
    return name;
});

}  // namespace
