// The "Data Download" window counting the frames of an open-ended reply.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "link/CorvexCommunication.h"
#include "platform/SerialPort.h"
#include "support/Seams.h"
#include "test_link_device.h"
#include "windows/ProgressDisplay.h"

namespace {

// Passes everything to the real window and photographs it while it shows frame 3.
class PhotographedProgress final : public ProgressSink {
public:
    explicit PhotographedProgress(TProgressDisplay& display) : display_(display) {}
    QImage atFrameThree;
    QString labelAtFrameThree;

    void ShowProgress() override { display_.ShowProgress(); }
    void SetProgressText(const QString& text) override { display_.SetProgressText(text); }
    void RepaintProgress() override {
        display_.RepaintProgress();
        if (display_.ProgressLabel->text() == QLatin1String("3") && atFrameThree.isNull()) {
            labelAtFrameThree = display_.ProgressLabel->text();
            atFrameThree = display_.grab().toImage();
        }
    }
    bool ProgressVisible() const override { return display_.ProgressVisible(); }
    void HideProgress() override { display_.HideProgress(); }

private:
    TProgressDisplay& display_;
};

using ProgressTest = SeamTest;

TEST_F(ProgressTest, WindowShowsTheFrameBeingAwaitedAndHidesAtTheEnd) {
    ScriptedDevice device;
    ports.AddPort(QStringLiteral("COM1"), &device);
    TComPort connection;
    connection.Handle = Ports().Open(QStringLiteral("COM1"));
    device.replies.push_back(Concat({EncodeFrame({0x00}), EncodeFrame(Bytes(128, 7), false),
                                     EncodeFrame(Bytes(128, 8), false), EncodeFrame({0x04})}));

    TProgressDisplay display;
    PhotographedProgress progress(display);
    SetActiveProgress(&progress);
    auto store = std::make_unique<TReplyStore>();
    EXPECT_EQ(Transact(connection, MakeRequest(0x60), PacingDelayMs, 0, EndOfReply, *store), 0);
    SetActiveProgress(nullptr);
    Ports().Close(connection.Handle);

    EXPECT_FALSE(display.isVisible());
    EXPECT_EQ(display.windowTitle(), QStringLiteral("Data Download"));
    EXPECT_EQ(display.size(), QSize(192, 48));
    EXPECT_EQ(display.MessageLabel->text(), QStringLiteral("Messages:"));
    ASSERT_FALSE(progress.atFrameThree.isNull());
    EXPECT_EQ(progress.labelAtFrameThree, QStringLiteral("3"));
    const QString png = ScratchDir(QStringLiteral("progress")) + QStringLiteral("/frame3.png");
    EXPECT_TRUE(progress.atFrameThree.save(png));
    // Something dark is drawn where the count stands.
    const QImage label = progress.atFrameThree.copy(110, 12, 40, 24);
    bool ink = false;
    for (int y = 0; y < label.height() && !ink; ++y)
        for (int x = 0; x < label.width() && !ink; ++x) ink = qGray(label.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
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
