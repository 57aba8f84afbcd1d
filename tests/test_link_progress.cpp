// The "Data Download" window: shown at once, "frame k of N" with a bar and the time
// left as soon as the first frames tell the length of the reply, a Cancel (the button,
// the window's close, Escape) that ends the download cleanly and leaves the main
// window as it was; and the busy pointer of every other transaction.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "link/CorvexCommunication.h"
#include "link/NimbrelErrors.h"
#include "ops/Operations.h"
#include "platform/SerialPort.h"
#include "simulator/SimLine.h"
#include "support/AppFixture.h"
#include "test_link_device.h"
#include "windows/ProgressDisplay.h"

namespace {

// The instrument of the tests: a Talvik holding all 2048 intervals, its replies at the
// line rate (on the virtual clock, so that it takes no real time).
class DownloadWindowTest : public AppTest {
protected:
    DownloadWindowTest() {
        sim::InstrumentConfig config;
        config.storedIntervals = 2048;
        instrument = std::make_unique<sim::Instrument>(config, clock.NowMs(), clock.LocalDateTime());
        sim::LineFaults paced;
        paced.pace = true;
        device = std::make_unique<sim::LineDevice>(*instrument, paced);
        line = &ports.AddPort(QStringLiteral("ttyUSB0"), device.get());
    }

    std::unique_ptr<sim::Instrument> instrument;
    std::unique_ptr<sim::LineDevice> device;
    MemoryLine* line = nullptr;
};

// What the window shows, taken whenever it handles its events during the download; at
// the chosen frames of the time distribution it is photographed too.
class WindowWatcher final : public QObject {
public:
    struct Seen {
        bool visible;
        QString message, progress, timeLeft;
        int value, maximum;
        Qt::CursorShape pointer;
    };
    std::vector<Seen> seen;
    std::map<int, QImage> photos;
    std::set<int> photographAt;
    int cancelAtFrame = 0;  // clicks Cancel once the label shows this frame of the time distribution
    std::function<void()> cancel = [] { ProgressDisplay->CancelButton->click(); };
    int64_t cancelledAtMs = -1;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest && event->type() != QEvent::Show) return false;
        const TProgressDisplay& d = *ProgressDisplay;
        const QCursor* pointer = QGuiApplication::overrideCursor();
        seen.push_back({d.isVisible(), d.MessageLabel->text(), d.ProgressLabel->text(), d.TimeLeftLabel->text(),
                        d.ProgressBar->value(), d.ProgressBar->maximum(),
                        pointer ? pointer->shape() : Qt::ArrowCursor});
        const int frame = TimeDistributionFrame();
        if (photographAt.count(frame) && !photos.count(frame)) photos[frame] = ProgressDisplay->grab().toImage();
        if (cancelAtFrame > 0 && frame >= cancelAtFrame && cancelledAtMs < 0) {
            cancelledAtMs = ActiveClock().NowMs();
            cancel();
        }
        return false;
    }

private:
    int TimeDistributionFrame() const {
        if (ProgressDisplay->MessageLabel->text() != QLatin1String("Time distribution")) return 0;
        return ProgressDisplay->ProgressLabel->text().section(QLatin1Char(' '), 1, 1).toInt();
    }
};

// Everything the main window shows: its caption, each control's text, whether it can
// be used, and its picture.
struct MainWindowState {
    QStringList texts;
    QImage picture;
    bool operator==(const MainWindowState&) const = default;
};
MainWindowState StateOf(QWidget& window) {
    MainWindowState state;
    state.texts << window.windowTitle();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window) continue;  // the windows it owns (the download window too)
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
        state.texts << w->objectName() + QLatin1Char(':') + text + (w->isEnabled() ? "" : " (disabled)");
    }
    state.picture = window.grab().toImage();
    return state;
}

TEST_F(DownloadWindowTest, ShowsAtOnceThenFrameKOfNWithABarAndTheTimeLeft) {
    ShowMain();
    PickPort(QStringLiteral("ttyUSB0"));
    dialogs.shown.clear();
    WindowWatcher watcher;
    watcher.photographAt = {40, 300};
    ProgressDisplay->installEventFilter(&watcher);
    Main().ReadDataOnline();
    ProgressDisplay->removeEventFilter(&watcher);

    EXPECT_EQ(dialogs.Messages(), QStringList{TextDataTransferred});
    EXPECT_EQ(Data().IntervalCount, 2048);
    EXPECT_FALSE(ProgressDisplay->isVisible());
    EXPECT_EQ(ProgressDisplay->windowTitle(), QStringLiteral("Data Download"));
    ASSERT_FALSE(watcher.seen.empty());
    // At once, before any reply: the window, and what is read.
    EXPECT_TRUE(watcher.seen.front().visible);
    EXPECT_EQ(watcher.seen.front().progress, QString());
    // The reply of 2048 intervals of 25 bytes: its status frame, 401 data frames, its end.
    int lastFrame = 0;
    bool timeLeftShown = false;
    for (const auto& s : watcher.seen) {
        if (s.message != QLatin1String("Time distribution") || s.progress.isEmpty()) continue;
        const int frame = s.progress.section(QLatin1Char(' '), 1, 1).toInt();
        EXPECT_GE(frame, lastFrame);
        lastFrame = frame;
        if (frame == 1) continue;  // the status frame tells no length
        EXPECT_EQ(s.progress, QStringLiteral("frame %1 of 403").arg(frame));
        EXPECT_EQ(s.maximum, 403);
        EXPECT_EQ(s.value, frame);
        timeLeftShown |= s.timeLeft.endsWith(QLatin1String(" s left"));
        // Busy, yet the Cancel button can be pressed.
        if (s.visible) EXPECT_EQ(s.pointer, Qt::BusyCursor);
    }
    EXPECT_EQ(lastFrame, 403);
    EXPECT_TRUE(timeLeftShown);
    const QString folder = ScratchDir(QStringLiteral("download-window"));
    for (const auto& [frame, photo] : watcher.photos)
        EXPECT_TRUE(photo.save(folder + QStringLiteral("/frame-%1.png").arg(frame))) << frame;
    EXPECT_EQ(watcher.photos.size(), 2u);
}

// The Cancel button, the window's close button and Escape each end the download at
// once; the main window stays exactly as it was, the user is told that the instrument
// keeps its data, and a READ after it gets the whole measurement.
TEST_F(DownloadWindowTest, CancelLeavesTheMainWindowAsItWasAndAReadAfterGetsItAll) {
    ShowMain();
    PickPort(QStringLiteral("ttyUSB0"));
    Main().ReadDataOnline();  // a measurement on screen, which a cancelled READ must leave there
    ASSERT_EQ(Data().IntervalCount, 2048);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Cancel", [] { ProgressDisplay->CancelButton->click(); }},
        {"close", [] { ProgressDisplay->close(); }},
        {"Escape",
         [] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(ProgressDisplay, &escape);
         }},
    };
    for (const auto& [way, cancel] : ways) {
        SCOPED_TRACE(way);
        dialogs.shown.clear();
        const MainWindowState before = StateOf(Main());
        const QByteArray data(reinterpret_cast<const char*>(&Data()), sizeof(TInstrumentData));
        WindowWatcher watcher;
        watcher.cancelAtFrame = 100;
        watcher.cancel = cancel;
        ProgressDisplay->installEventFilter(&watcher);
        Main().ReadDataOnline();
        ProgressDisplay->removeEventFilter(&watcher);

        EXPECT_EQ(dialogs.Messages(), QStringList{ResultMessage(ResultCancelled)});
        EXPECT_FALSE(ProgressDisplay->isVisible());
        EXPECT_EQ(StateOf(Main()), before);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&Data()), sizeof(TInstrumentData)), data);
        // Back at once: not after the rest of the reply, which the instrument still sends.
        EXPECT_TRUE(ReplyAbandoned(Main().Connection));
        EXPECT_GT(line->PendingBytes(), 250u * 134);
        ASSERT_GE(watcher.cancelledAtMs, 0);
        EXPECT_LT(clock.NowMs() - watcher.cancelledAtMs, 1000);
    }
    dialogs.shown.clear();
    std::memset(&Data(), 0, sizeof(TInstrumentData));
    Main().ReadDataOnline();
    EXPECT_EQ(dialogs.Messages(), QStringList{TextDataTransferred});
    EXPECT_EQ(Data().IntervalCount, 2048);
    EXPECT_EQ(Data().DataValid, 1);
}

// The pointer's shape whenever a byte of a request reaches the device: what the
// user sees while the window waits for the instrument.
class CursorWatchingDevice final : public MemoryDevice {
public:
    explicit CursorWatchingDevice(ScriptedDevice& device) : device_(device) {}
    std::vector<Qt::CursorShape> shapes;

    void OnByteFromHost(uint8_t byte, int64_t nowMs, MemoryLine& line) override {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
        device_.OnByteFromHost(byte, nowMs, line);
    }

private:
    ScriptedDevice& device_;
};

using ProgressTest = SeamTest;

TEST_F(ProgressTest, EveryTransactionShowsTheBusyCursorUntilItsReplyOrTimeOut) {
    ScriptedDevice device;
    CursorWatchingDevice watched(device);
    ports.AddPort(QStringLiteral("COM1"), &watched);
    TComPort connection;
    connection.Handle = Ports().Open(QStringLiteral("COM1"));
    connection.ReadTimeout = 5000;
    TProgressDisplay display;
    SetActiveProgress(&display);
    auto store = std::make_unique<TReplyStore>();

    // A single-frame reply, an open-ended download, and a request nobody answers.
    device.replies.push_back(EncodeFrame({0x00, 1, 2}));
    device.replies.push_back(Concat({EncodeFrame({0x00}), EncodeFrame(Bytes(128, 7), false), EncodeFrame({0x04})}));
    const struct {
        uint16_t frames;
        uint8_t result;
    } transactions[] = {{1, 0}, {0, 0}, {1, 3}};
    for (const auto& t : transactions) {
        watched.shapes.clear();
        EXPECT_EQ(Transact(connection, MakeRequest(0x60), PacingDelayMs, t.frames, EndOfReply, *store), t.result);
        ASSERT_FALSE(watched.shapes.empty());
        for (Qt::CursorShape shape : watched.shapes) EXPECT_EQ(shape, Qt::WaitCursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    SetActiveProgress(nullptr);
    Ports().Close(connection.Handle);
}

}  // namespace
