// A complete transaction through a real pseudo-terminal with the Qt serial port and the
// system clock: the PC side is the slave device, the test serves the master side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>

#include "link/CorvexCommunication.h"
#include "platform/Clock.h"
#include "platform/QtSerialPort.h"
#include "platform/SerialPort.h"
#include "support/Seams.h"
#include "test_link_device.h"

namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        path_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~PseudoTerminal() {
        if (master_ >= 0) close(master_);
    }
    int master() const { return master_; }
    const QString& path() const { return path_; }

private:
    int master_ = -1;
    QString path_;
};

// Reads whole request frames from the master side and answers each with the next reply.
void ServeRequests(int master, std::vector<Bytes> replies, std::vector<Bytes>* requests, std::atomic<bool>* stop) {
    Bytes pending;
    size_t next = 0;
    while (!*stop && next < replies.size()) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        uint8_t byte;
        if (read(master, &byte, 1) != 1) continue;
        if (pending.empty() && byte != 0x42) continue;
        pending.push_back(byte);
        if (pending.size() < 3 || pending.size() < size_t((pending[1] & 0x7F) + 7)) continue;
        requests->push_back(pending);
        pending.clear();
        const Bytes& reply = replies[next++];
        if (write(master, reply.data(), reply.size()) != ssize_t(reply.size())) return;
    }
}

TEST(PseudoTerminalLink, TransactionsThroughTheQtSerialPort) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path().isEmpty());
    SetActiveClock(nullptr);
    SetActivePortProvider(nullptr);

    TComPort connection;
    connection.Handle = Ports().Open(pty.path());
    ASSERT_NE(connection.Handle, NoPort) << pty.path().toStdString();
    // Exclusive: nobody else gets the same device while it is open.
    EXPECT_EQ(SystemPortProvider().Open(pty.path()), nullptr);

    Bytes download = EncodeFrame({0x00});
    for (int i = 0; i < 3; ++i) download = Concat({download, EncodeFrame(Bytes(128, uint8_t(0x30 + i)), false)});
    download = Concat({download, EncodeFrame({0x04})});
    std::vector<Bytes> requests;
    std::atomic<bool> stop{false};
    std::thread device(ServeRequests, pty.master(),
                       std::vector<Bytes>{EncodeFrame({0x00, 3, 12, 0xD2, 0x04}), download}, &requests, &stop);

    auto store = std::make_unique<TReplyStore>();
    const int64_t start = ActiveClock().NowMs();
    const uint8_t identify = Transact(connection, MakeRequest(0x40), PacingDelayMs, 1, EndOfReply, *store);
    const int64_t took = ActiveClock().NowMs() - start;
    EXPECT_EQ(identify, 0);
    EXPECT_EQ(store->Slots[0].Payload[3], 0xD2);
    EXPECT_GE(took, 140);
    EXPECT_LT(took, 5000);  // the answer ended the wait, not the read time-out

    const uint8_t spectrum = Transact(connection, MakeRequest(0x60), PacingDelayMs, 0, EndOfReply, *store);
    EXPECT_EQ(spectrum, 0);
    EXPECT_EQ(store->FrameCount, 5);
    EXPECT_EQ(store->Slots[3].Payload[127], 0x32);

    // Mark parity took although the pseudo-terminal has no modem lines to assert.
    auto* port = dynamic_cast<QtSerialPort*>(Ports().Find(connection.Handle));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Parity(), QSerialPort::MarkParity);
    termios line{};
    ASSERT_EQ(tcgetattr(pty.master(), &line), 0);
    // Mark parity is PARENB | PARODD | CMSPAR; the pseudo-terminal driver keeps the
    // last two and always drops PARENB, as it carries bytes, not bits with parity.
    EXPECT_EQ(line.c_cflag & (PARODD | CMSPAR), tcflag_t(PARODD | CMSPAR));
    EXPECT_EQ(line.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(line.c_cflag & CSTOPB, tcflag_t(0));
    EXPECT_EQ(cfgetospeed(&line), speed_t(B115200));
    // The refusal is DTR and RTS: a pseudo-terminal has no modem lines (the ioctl
    // answers "inappropriate ioctl for device"). The transactions above went through
    // all the same.
    EXPECT_FALSE(port->ApplyLineSettings());

    stop = true;
    device.join();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], (Bytes{0x42, 0x80, 0x7F, 0x40, 0x40, 0x00, 0x45}));
    EXPECT_EQ(requests[1], (Bytes{0x42, 0x80, 0x7F, 0x60, 0x60, 0x00, 0x45}));

    // Silence on a real line ends after the connection's read time-out.
    connection.ReadTimeout = 300;
    const int64_t silentStart = ActiveClock().NowMs();
    EXPECT_EQ(Transact(connection, MakeRequest(0x40), PacingDelayMs, 1, EndOfReply, *store), 3);
    const int64_t silent = ActiveClock().NowMs() - silentStart;
    EXPECT_GE(silent, 140 + 300);
    EXPECT_LT(silent, 140 + 5000);  // not the default time-out of 5 s

    Ports().Close(connection.Handle);
    auto again = SystemPortProvider().Open(pty.path());
    EXPECT_NE(again, nullptr) << "closing releases the device";
}

// The same device by whatever name it is given: a symlink, its target and a path
// relative to the current folder all open it, and while one of them holds it none of
// the others gets it (also as root, whom the terminal's exclusive mode lets through).
TEST(PseudoTerminalLink, ADeviceIsOnePortWhateverItIsCalled) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path().isEmpty());
    const QString folder = ScratchDir(QStringLiteral("link_pty"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/runs/x")));
    ASSERT_TRUE(QFile::link(pty.path(), folder + QStringLiteral("/runs/x/tty")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const QString relative = QStringLiteral("runs/x/tty");
    const QString names[] = {relative, folder + QStringLiteral("/runs/x/tty"), pty.path()};
    for (const QString& holder : names) {
        auto held = SystemPortProvider().Open(holder);
        EXPECT_NE(held, nullptr) << holder.toStdString();
        for (const QString& other : names)
            EXPECT_EQ(SystemPortProvider().Open(other), nullptr)
                << other.toStdString() << " while " << holder.toStdString() << " is open";
    }
    QDir::setCurrent(before);
    EXPECT_EQ(SerialDevicePath(QStringLiteral("ttyS0")), QStringLiteral("/dev/ttyS0"));
}

}  // namespace
