// The switchable trace of the serial line.
#include <gtest/gtest.h>

#include <QFile>

#include "link/CorvexCommunication.h"
#include "link/LineTrace.h"
#include "platform/SerialPort.h"
#include "support/Seams.h"
#include "test_link_device.h"

namespace {

// Reads the trace file as Latin-1 text and splits it into non-empty lines. A file that cannot be
// opened gives an empty list, so a trace that was never written counts as zero lines instead of
// failing the test.
QStringList TraceLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Each test gets COM1 backed by its own scripted device. The destructor turns the trace off before
// closing the port, so no trace file stays active into the next test.
class TraceTest : public SeamTest {
protected:
    TraceTest() {
        ports.AddPort(QStringLiteral("COM1"), &device);
        connection.Handle = Ports().Open(QStringLiteral("COM1"));
    }
    ~TraceTest() override {
        SetLineTraceFile(QString());
        Ports().Close(connection.Handle);
    }
    // Sends one request of code 0x40 that expects one frame, into a fresh store, and returns the
    // transaction code. The tests below expect 0 when the device answers and 3 when it stays
    // silent.
    uint8_t Identify() {
        auto store = std::make_unique<TReplyStore>();
        return Transact(connection, MakeRequest(0x40), PacingDelayMs, 1, EndOfReply, *store);
    }

    ScriptedDevice device;
    TComPort connection;
};

// Must run before anything else in this program touches the trace: the variable is
// read once.
TEST_F(TraceTest, EnvironmentVariableNamesTheFile) {
    const QString path = ScratchDir(QStringLiteral("trace_env")) + QStringLiteral("/line.txt");
    qputenv("TALVIK_LINE_TRACE", QFile::encodeName(path));
    device.replies.push_back(EncodeFrame({0x00, 3}));
    EXPECT_EQ(Identify(), 0);
    qunsetenv("TALVIK_LINE_TRACE");
    EXPECT_EQ(TraceLines(path).size(), 12);  // header, note, 7 bytes sent, 3 reads
}

TEST_F(TraceTest, EveryByteWithTimeAndDirectionAndNothingWhenOff) {
    const QString path = ScratchDir(QStringLiteral("trace")) + QStringLiteral("/line.txt");
    ASSERT_TRUE(SetLineTraceFile(path));
    device.replies.push_back(EncodeFrame({0x00, 3}));
    EXPECT_EQ(Identify(), 0);
    EXPECT_EQ(Identify(), 3);  // silence: the read that timed out shows what it got
    // With the trace off, the third request writes nothing to the file, so the expected list below
    // holds only two requests.
    SetLineTraceFile(QString());
    EXPECT_EQ(Identify(), 3);

    const QStringList lines = TraceLines(path);
    // Worked times: the first byte goes out at 100 + 5 = 105 and the seventh at 135, and the reply
    // is read at 140. The next request starts at 245, its last byte goes at 275, and the read that
    // began at 280 times out after 5000 ms, at 5280.
    const QStringList expected = {
        "105 -- request 40, length 1",
        "105 TX 42",
        "110 TX 80",
        "115 TX 7F",
        "120 TX 40",
        "125 TX 40",
        "130 TX 00",
        "135 TX 45",
        "140 RX 42 81 7E",
        "140 RX 00 03",
        "140 RX 03 00 45",
        "245 -- request 40, length 1",
        "245 TX 42",
        "250 TX 80",
        "255 TX 7F",
        "260 TX 40",
        "265 TX 40",
        "270 TX 00",
        "275 TX 45",
        "5280 RX (0 of 3)",
        "5280 -- error: request 40: no reply within the read time-out",  // the reason, beside its bytes
    };
    // The extra line is the header written when the trace opens. Only its prefix is checked, since
    // the rest of it varies.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_TRUE(lines[0].startsWith("# trace opened "));
    EXPECT_EQ(lines.mid(1), expected);

    // A path inside a folder that does not exist cannot be opened, so SetLineTraceFile returns
    // false and no trace is left active.
    EXPECT_FALSE(SetLineTraceFile(ScratchDir(QStringLiteral("trace")) + QStringLiteral("/missing/line.txt")));
    EXPECT_EQ(ActiveLineTrace(), nullptr);
}

}  // namespace
