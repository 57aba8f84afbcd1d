// The simulator on real time: the talvik-sim program on a pseudo-terminal, and the
// simulated ports of the demo in the program's port list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "simulator/SimBench.h"
#include "simulator/SimulatedPorts.h"
#include "support/Seams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Beside the tests folder of the build when CTest does not say where the build is.
QString SimulatorProgram() {
    QString dir = QString::fromLocal8Bit(qgetenv("TALVIK_BINARY_DIR"));
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    return dir + QStringLiteral("/talvik-sim");
}

// Reads until n bytes have come or the line stayed quiet for timeoutMs.
Bytes ReadDevice(int fd, size_t n, int timeoutMs) {
    Bytes got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
        uint8_t buffer[256];
        const ssize_t k = read(fd, buffer, std::min(sizeof buffer, n - got.size()));
        if (k <= 0) break;
        got.insert(got.end(), buffer, buffer + k);
    }
    return got;
}

// Opens the device as the program does: raw, no echo, no line editing.
int OpenRaw(const QString& path) {
    const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Waits for the line of the program's output that starts with prefix.
QString OutputLine(QProcess& process, const QString& prefix) {
    QString seen;
    for (int k = 0; k < 50; ++k) {
        if (process.canReadLine() || process.waitForReadyRead(200)) {
            while (process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
                if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
                seen += line + QLatin1Char('\n');
            }
        }
    }
    ADD_FAILURE() << "no line starting with " << prefix.toStdString() << " in:\n" << seen.toStdString();
    return {};
}

TEST(SimulatorProgram, AnswersIdentifyOnItsPseudoTerminal) {
    const QString link = ScratchDir(QStringLiteral("simulator_program")) + QStringLiteral("/instrument");
    QProcess process;
    process.setWorkingDirectory(QFileInfo(link).path());
    process.start(SimulatorProgram(),
                  {QStringLiteral("--serial"), QStringLiteral("4321"), QStringLiteral("--link"), link});
    ASSERT_TRUE(process.waitForStarted(5000)) << SimulatorProgram().toStdString();
    const QString device = OutputLine(process, QStringLiteral("Device:"));
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
    // The command to start is the build's program beside the simulator, by its path.
    const QString program = QFileInfo(SimulatorProgram()).canonicalPath() + QStringLiteral("/talvik");
    EXPECT_EQ(OutputLine(process, program), link);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);

    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    const Bytes request{0x42, 0x80, 0x7F, 0x40, 0x40, 0x00, 0x45};
    for (uint8_t b : request) ASSERT_EQ(write(fd, &b, 1), 1);
    // Model 3, firmware 12, serial 4321: the payload sums to 0x100.
    EXPECT_EQ(ReadDevice(fd, 11, 2000), (Bytes{0x42, 0x84, 0x7B, 0x00, 0x03, 0x0C, 0xE1, 0x10, 0x00, 0x01, 0x45}));
    close(fd);

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink());
}

// On a busy machine either program may not run for a while in the middle of a
// request. The simulator then reads the rest late; that is no pause on the line, and
// the request is answered.
TEST(SimulatorProgram, AnswersARequestWhoseBytesAreReadLate) {
    const QString link = ScratchDir(QStringLiteral("simulator_program")) + QStringLiteral("/instrument");
    QProcess process;
    process.start(SimulatorProgram(), {QStringLiteral("--link"), link});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_FALSE(OutputLine(process, QStringLiteral("Device:")).isEmpty());
    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    const Bytes request{0x42, 0x80, 0x7F, 0x40, 0x40, 0x00, 0x45};
    ASSERT_EQ(write(fd, request.data(), 3), 3);
    usleep(1000 * 1000);
    ASSERT_EQ(write(fd, request.data() + 3, 4), 4);
    const Bytes reply = ReadDevice(fd, 11, 4000);
    close(fd);
    ASSERT_EQ(reply.size(), 11u);
    EXPECT_EQ(reply[0], 0x42);
    EXPECT_EQ(reply[10], 0x45);
    process.terminate();
    process.waitForFinished(5000);
}

TEST(SimulatorProgram, RefusesWhatItCannotServe) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "--data-file"},
        {{QStringLiteral("--model"), QStringLiteral("0")}, 64, "--model"},
        {{QStringLiteral("--refuse"), QStringLiteral("0x33")}, 64, "--refuse"},
        {{QStringLiteral("--member"), QStringLiteral("1")}, 64, "--member 1"},
        {{QStringLiteral("--stopped"), QStringLiteral("left-over")}, 64, "left-over"},
        {{QStringLiteral("--data-file"), QStringLiteral("/nonexistent.tvk")}, 66, "/nonexistent.tvk"},
        {{QStringLiteral("--link"), QStringLiteral("/nonexistent/line")}, 74, "/nonexistent/line"},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.start(SimulatorProgram(), c.arguments);
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_TRUE(output.contains(QLatin1String(c.says))) << output.toStdString();
    }
}

// Every option the parser takes is explained by --help (and the man page is held to
// --help by the installation's test).
TEST(SimulatorProgram, HelpExplainsEveryOption) {
    const QString help = sim::HelpText();
    for (const QString& option : sim::LongOptions()) EXPECT_TRUE(help.contains(option)) << option.toStdString();
}

// The demo's ports, on the real clock: a request written at once, the reply read.
Bytes Exchange(SerialPort& port, const Bytes& request) {
    port.SetReadTimeouts(100, 1000);
    port.Purge();
    for (uint8_t b : request) port.WriteByte(b);
    Bytes reply(16);
    reply.resize(std::max(port.Read(reply.data(), static_cast<int>(reply.size())), 0));
    return reply;
}

TEST(SimulatedPorts, OfferTheDemoInstrumentsInThePortList) {
    InstallSimulatedPorts();
    PortProvider& provider = ActivePortProvider();
    const QStringList names = provider.Candidates();
    for (const QString& name : SimulatedPortNames()) EXPECT_TRUE(names.contains(name)) << name.toStdString();

    struct Case {
        const char* name;
        Bytes identity;  // payload of the identify reply
    };
    const Case cases[] = {
        {"SIM-Talvik", {0, 3, 12, 0xD2, 0x04}},
        {"SIM-Talvik-FW9", {0, 3, 9, 0xDB, 0x03}},
        {"SIM-ZigBee", {0, 200, 3, 0x67, 0x12, 4}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        std::unique_ptr<SerialPort> port = provider.Open(name);
        ASSERT_TRUE(port) << c.name;
        EXPECT_FALSE(provider.Open(name)) << c.name << " opened twice";
        const Bytes reply = Exchange(*port, {0x42, 0x80, 0x7F, 0x40, 0x40, 0x00, 0x45});
        ASSERT_EQ(reply.size(), c.identity.size() + 6) << c.name;
        EXPECT_EQ(Bytes(reply.begin() + 3, reply.end() - 3), c.identity) << c.name;
    }
    // Only one set of devices however often it is installed.
    InstallSimulatedPorts();
    EXPECT_EQ(ActivePortProvider().Candidates().count(QStringLiteral("SIM-Talvik")), 1);
    SetActivePortProvider(nullptr);
}

}  // namespace
