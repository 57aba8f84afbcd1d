// A data file opened without the Load button: named on the command line (as a file
// manager, the desktop entry or the register's window start the program) or dropped on
// the main window. The real program on a virtual desktop with openbox, and the drop's
// rules on the offscreen platform.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include "ops/DataFiles.h"
#include "support/MeasuredApp.h"
#include "support/VirtualDesktop.h"

namespace {

constexpr int StepMs = VirtualDesktop::StepMs;

QString Exactly(const QString& title) {
    return QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
}

class OpeningFiles : public MeasuredAppTest {
protected:
    void SetUp() override {
        folder = ScratchDir(QStringLiteral("opening-files"));
        ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("files")) && QDir(folder).mkpath(QStringLiteral("elsewhere")));
        TakeMeasurement();
        data = folder + QStringLiteral("/files/good.tvk");
        ASSERT_TRUE(QFile::rename(SaveDataFile(folder, Data()), data));
    }

    // The program on the desktop, started in folder with arguments; its main window
    // once it has the title.
    QString Start(ChildProcess& program, const QStringList& arguments, const QString& in, const QString& title) {
        QProcessEnvironment env = screen.Environment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program.process.setProcessEnvironment(env);
        program.process.setWorkingDirectory(in);
        program.process.start(BinaryDir() + QStringLiteral("/talvik"), arguments);
        return screen.WaitForWindow(Exactly(title));
    }

    // The window once its painting has settled (two grabs alike), kept as name.png.
    QImage Shown(const QString& window, const QString& name) {
        const QImage settled = screen.Settled(window);
        settled.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        return settled;
    }

    VirtualDesktop screen;
    QString folder, data;
};

// The INFO panel of the main window, where the file's identity shows.
QImage InfoPanel(const QImage& window) { return window.copy(85, 7, 650, 91); }

// From another folder by a relative path and from / by the absolute one, the window
// shows the file as the Load button shows it: its name in the caption, its panels.
TEST_F(OpeningFiles, TheDataFileNamedOnTheCommandLineOpensFromAnyFolder) {
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    const QString caption = QStringLiteral("Talvik V1.2.0 [good.tvk]");
    QImage relative, absolute, bare;
    {
        ChildProcess program;
        const QString main =
            Start(program, {QStringLiteral("../files/good.tvk")}, folder + QStringLiteral("/elsewhere"), caption);
        ASSERT_FALSE(main.isEmpty()) << "no window titled " << caption.toStdString() << ": "
                                     << screen.error.toStdString();
        relative = Shown(main, QStringLiteral("relative"));
    }
    {
        ChildProcess program;
        const QString main = Start(program, {data}, QStringLiteral("/"), caption);
        ASSERT_FALSE(main.isEmpty()) << "no window titled " << caption.toStdString() << ": "
                                     << screen.error.toStdString();
        absolute = Shown(main, QStringLiteral("absolute"));
    }
    {
        ChildProcess program;
        const QString main = Start(program, {}, folder, QStringLiteral("Talvik V1.2.0"));
        ASSERT_FALSE(main.isEmpty()) << screen.error.toStdString();
        bare = Shown(main, QStringLiteral("without-a-file"));
    }
    ASSERT_EQ(relative.size(), QSize(741, 520));
    EXPECT_EQ(InfoPanel(relative), InfoPanel(absolute));
    EXPECT_NE(InfoPanel(relative), InfoPanel(bare)) << "the INFO panel shows nothing of the file";
}

// A file that cannot be loaded is said in the window, which stays; also a FIFO named
// .tvk, which used to open an empty window without a word.
TEST_F(OpeningFiles, AFileThatCannotBeLoadedIsSaidInTheWindow) {
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.tvk")).constData(), 0600), 0);
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    ChildProcess program;
    const QString main = Start(program, {QStringLiteral("fifo.tvk")}, folder, QStringLiteral("Talvik V1.2.0"));
    ASSERT_FALSE(main.isEmpty()) << screen.error.toStdString();
    const QString box = screen.WaitForWindow(Exactly(QStringLiteral("Talvik V1.2.0")), StepMs, {main});
    ASSERT_FALSE(box.isEmpty()) << "no message of the load: " << screen.error.toStdString();
    screen.SaveScreenshot(folder + QStringLiteral("/message.png"), box);
    ASSERT_TRUE(screen.Dismiss(box, {QStringLiteral("Return")})) << screen.error.toStdString();
    EXPECT_FALSE(program.process.waitForFinished(1000)) << "the program ended";
    EXPECT_EQ(screen.WindowName(main), QStringLiteral("Talvik V1.2.0"));
}

// Dragged from another program as a file manager drags it, and dropped on the window.
TEST_F(OpeningFiles, ADataFileDroppedOnTheWindowOpens) {
    ASSERT_TRUE(screen.Start()) << screen.error.toStdString();
    ChildProcess program, source;
    const QString main = Start(program, {}, folder, QStringLiteral("Talvik V1.2.0"));
    ASSERT_FALSE(main.isEmpty()) << screen.error.toStdString();
    source.process.setProcessEnvironment(screen.Environment());
    source.process.start(BinaryDir() + QStringLiteral("/tests/talvik-test-drag"), {data});
    const QString from = screen.WaitForWindow(Exactly(QStringLiteral("talvik-test-drag")));
    ASSERT_FALSE(from.isEmpty()) << screen.error.toStdString();
    // Pressed in the source, moved over the window in steps (each a position the two
    // programs answer), released over the spectrum. On a busy machine the release can
    // come before the window has answered the last position; the source then says
    // "ignored", and the drag is made again.
    QString done;
    for (int attempt = 0; attempt < 3 && done != QLatin1String("copy"); ++attempt) {
        ASSERT_TRUE(screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), from,
                                QStringLiteral("80"), QStringLiteral("60")}) &&
                    PauseMs(200) && screen.Xdo({QStringLiteral("mousedown"), QStringLiteral("1")}))
            << screen.error.toStdString();
        for (const auto& [x, y] :
             {std::pair{100, 150}, std::pair{250, 200}, std::pair{380, 240}, std::pair{400, 250}}) {
            PauseMs(200 + 300 * attempt);
            ASSERT_TRUE(screen.Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), main, QString::number(x),
                                    QString::number(y)}))
                << screen.error.toStdString();
        }
        PauseMs(300 + 500 * attempt);
        ASSERT_TRUE(screen.Xdo({QStringLiteral("mouseup"), QStringLiteral("1")})) << screen.error.toStdString();
        ASSERT_TRUE(source.process.waitForReadyRead(StepMs)) << "the drag did not end";
        done = QString::fromLatin1(source.process.readLine()).trimmed();
    }
    EXPECT_EQ(done, QStringLiteral("copy"));
    const QString opened = screen.WaitForWindow(Exactly(QStringLiteral("Talvik V1.2.0 [good.tvk]")));
    ASSERT_EQ(opened, main) << "the window did not open the dropped file: " << screen.error.toStdString();
    Shown(main, QStringLiteral("dropped"));
}

// What the window takes from a drag: a local .tvk file, as a copy; the load itself
// then decides, as it does for the Load button.
TEST_F(OpeningFiles, TheWindowTakesADataFileAsACopyAndNothingElse) {
    ShowMain();
    const QString before = Main().windowTitle();
    ASSERT_TRUE(QFile::copy(data, folder + QStringLiteral("/files/CAPITAL.TVK")));
    struct Case {
        QString file;
        Qt::DropActions offered;
        bool taken;
        QString caption;  // after the drop
        QStringList said;
    };
    const QString refused = QStringLiteral(
                                "Unable to open file! Wrong file format!\n\n%1/files/CAPITAL.TVK\n"
                                "The name does not end in \".tvk\" (in small letters).")
                                .arg(folder);
    const Case cases[] = {
        {QStringLiteral("notes.txt"), Qt::CopyAction | Qt::MoveAction, false, before, {}},
        {QStringLiteral("good.tvk"), Qt::MoveAction, false, before, {}},
        {QStringLiteral("CAPITAL.TVK"), Qt::CopyAction, true, before, {refused}},
        {QStringLiteral("good.tvk"),
         Qt::CopyAction | Qt::MoveAction,
         true,
         QStringLiteral("Talvik V1.2.0 [good.tvk]"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialogs.shown.clear();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/files/") + c.file)});
        const QPoint at(400, 250);
        QDragEnterEvent enter(at, c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Main(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        QDropEvent drop(at, c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Main(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.taken);
        if (c.taken) EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        QApplication::processEvents();
        EXPECT_EQ(Main().windowTitle(), c.caption);
        EXPECT_EQ(dialogs.Messages(), c.said);
    }
}

}  // namespace
