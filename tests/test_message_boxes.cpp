// Every box the program shows goes through its dialogs: each sits over the middle of
// the window it belongs to, also when no window is active at that moment (the download
// window has just closed), and is as wide as its title needs. The real boxes on the
// offscreen platform, read while they are open. Then the port list, narrower than the
// names it holds.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "support/AppFixture.h"
#include "windows/ProgressDisplay.h"

namespace {

class MessageBoxes : public AppTest {
protected:
    // What a box showed while it was open: its title, its frame, what it belongs to.
    struct Seen {
        QString title;
        QRect frame;
        QWidget* parent = nullptr;
    };

    // Runs show (which opens one modal box) and closes the box once it is up.
    Seen Open(const std::function<void()>& show) {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            seen = {box->windowTitle(), box->frameGeometry(), box->parentWidget()};
            box->close();
        });
        show();
        return seen;
    }

    QtDialogs real;
};

TEST_F(MessageBoxes, EachSitsOverItsWindowAsWideAsItsTitle) {
    ShowMain();
    // Away from the middle of the screen, where a box without a window would go.
    Main().move(Main().screen()->availableGeometry().topLeft() + QPoint(20, 30));
    QApplication::processEvents();
    const QPoint middle = Main().frameGeometry().center();
    QString input = QStringLiteral("x");
    const struct {
        const char* kind;
        QString title;
        std::function<void()> show;
    } boxes[] = {
        {"message", QStringLiteral("Talvik V1.2.0"), [this] { real.ShowMessage(QStringLiteral("Ok")); }},
        {"error", QStringLiteral("Talvik V1.2.0"), [this] { real.ShowError(QStringLiteral("Disk full")); }},
        {"question", QStringLiteral("Stop sample"),
         [this] { real.ConfirmWarning(QStringLiteral("Stop sample"), QStringLiteral("Sure?")); }},
        {"input", QStringLiteral("Add comment to file"),
         [this, &input] {
             real.InputQuery(QStringLiteral("Add comment to file"), QStringLiteral("Comment:"), input, 8);
         }},
        {"about", QStringLiteral("About Talvik Dose Register"),
         [this] { real.ShowAbout(QStringLiteral("About Talvik Dose Register"), QStringLiteral("1.2.0")); }},
    };
    SetMessageBoxTitle(QStringLiteral("Talvik V1.2.0"));
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.kind);
        // The download window was the active one and has just closed: no window is active.
        ProgressDisplay->show();
        QApplication::setActiveWindow(ProgressDisplay);
        ProgressDisplay->hide();
        const Seen seen = Open(box.show);
        EXPECT_EQ(seen.title, box.title);
        EXPECT_EQ(seen.parent, &Main());
        EXPECT_GE(seen.frame.width(), TitleBarWidth(box.title, Main().font()));
        EXPECT_LE((seen.frame.center() - middle).manhattanLength(), 4)
            << "box at " << seen.frame.x() << "," << seen.frame.y();
    }
    SetMessageBoxTitle(QString());
}

// Long titles widen a box, a box stays whole on its screen, and the title bar of a
// longer title needs more room than that of a shorter one.
TEST_F(MessageBoxes, TheRoomATitleNeedsAndAPlaceOnTheScreen) {
    const QFont font = QApplication::font();
    EXPECT_GT(TitleBarWidth(QStringLiteral("Talvik Dose Register"), font),
              TitleBarWidth(QStringLiteral("Talvik V1.2.0"), font));
    EXPECT_GT(TitleBarWidth(QStringLiteral("Talvik V1.2.0"), font),
              QFontMetrics(font).horizontalAdvance(QStringLiteral("Talvik V1.2.0")));
    QWidget window;
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(QRect(screen.topLeft(), QSize(100, 80)));
    const QPoint at = CentredOn(&window, QSize(300, 200));
    EXPECT_EQ(at, screen.topLeft()) << "a box larger than its window in the screen's corner stays on the screen";
}

// The closed box is 58 pixels wide; the opened list shows every name whole, and each
// entry and the box name the port whole in their hint.
TEST_F(MessageBoxes, ThePortListShowsEveryNameWhole) {
    const QString longName = QStringLiteral("ttyUSB-FT232R-A50285BI-port0");
    ports.AddPort(QStringLiteral("ttyS0"), nullptr);
    ports.AddPort(longName, nullptr);
    ShowMain();
    TPortComboBox& box = *Main().PortSelectionComboBox;
    ASSERT_EQ(box.findText(longName), 1);
    EXPECT_EQ(box.toolTip(), QStringLiteral("ttyS0"));
    box.showPopup();
    QAbstractItemView& list = *box.view();
    EXPECT_GE(list.viewport()->width(), list.fontMetrics().horizontalAdvance(longName));
    EXPECT_EQ(box.itemData(1, Qt::ToolTipRole).toString(), longName);
    list.setCurrentIndex(box.model()->index(1, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(box.toolTip(), longName);
}

}  // namespace
