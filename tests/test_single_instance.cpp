// One window per user and display: what a later start hands over, under which name,
// to a running program or to none (a socket left behind by one that ended), and how
// the window takes a file in: at once, after the box it waits in, or not at all when
// it came during a download.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ops/DataFiles.h"
#include "support/MeasuredApp.h"

namespace {

TEST(OpenRequest, ReadsBackAsSentAndRefusesWhatIsNotWhole) {
    const TOpenRequest sent{123456789,
                            QStringLiteral("/home/rpo/Größe 1.tvk"),
                            {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/rfcomm0")}};
    TOpenRequest read;
    ASSERT_TRUE(DecodeOpenRequest(EncodeOpenRequest(sent), read));
    EXPECT_EQ(read.SentAt, sent.SentAt);
    EXPECT_EQ(read.DataFile, sent.DataFile);
    EXPECT_EQ(read.Devices, sent.Devices);

    const QByteArray whole = EncodeOpenRequest(sent);
    for (const QByteArray& bad : {whole.left(whole.size() - 4), QByteArray("talvik-open 2\nsent 1\nend\n"),
                                  QByteArray("talvik-open 1\nfile /x.tvk\nend\n"), QByteArray("GET / HTTP/1.0\n\n")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(DecodeOpenRequest(bad, read));
    }
}

TEST(OpenRequest, TheSocketIsNamedAfterTheUserAndTheDisplay) {
    const QString user = QString::number(getuid());
    const struct {
        const char *platform, *display, *wayland, *name;  // name empty: none
    } cases[] = {
        {"xcb", ":0", "", "talvik-%1-_0"},
        {"xcb", "localhost:10.0", "", "talvik-%1-localhost_10.0"},
        {"wayland", ":0", "wayland-1", "talvik-%1-wayland-1"},
        {"offscreen", ":0", "", ""},
        {"xcb", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        const QString name =
            InstanceSocketName(QLatin1String(c.platform), QLatin1String(c.display), QLatin1String(c.wayland));
        EXPECT_EQ(QFileInfo(name).fileName(), QString::fromLatin1(c.name).arg(user));
    }
}

// A socket file whose program ended without removing it: nothing listens there.
bool LeaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::min<size_t>(bytes.size(), sizeof address.sun_path - 1));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

class InstanceSockets : public ::testing::Test {
protected:
    // Short, as a socket's path must be (a runtime folder's is).
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/talvik-XXXXXX")};
    QString name = folder.filePath(QStringLiteral("talvik-test"));

    // Hands over from another thread, as another process does, while this one runs
    // its event loop until the server has the request.
    bool HandOver(TInstanceServer& server, const TOpenRequest& request, TOpenRequest& received) {
        bool got = false, handed = false;
        QObject::connect(&server, &TInstanceServer::Requested, [&](const TOpenRequest& r) {
            received = r;
            got = true;
        });
        std::thread other([&] { handed = HandToRunningInstance(name, request); });
        for (QDeadlineTimer deadline(20000); !got && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        other.join();
        return got && handed;
    }
};

TEST_F(InstanceSockets, ALaterStartHandsItsFileToTheRunningProgram) {
    TInstanceServer running;
    ASSERT_FALSE(HandOverOrListen(name, {1, QString(), {}}, &running)) << "nothing ran before it";
    const TOpenRequest request{SharedClockMs(), QStringLiteral("/data/a.tvk"), {}};
    TOpenRequest received;
    ASSERT_TRUE(HandOver(running, request, received));
    EXPECT_EQ(received.DataFile, request.DataFile);
    EXPECT_EQ(received.SentAt, request.SentAt);
}

TEST_F(InstanceSockets, ASocketLeftBehindIsTakenOver) {
    ASSERT_TRUE(LeaveStaleSocket(name));
    EXPECT_FALSE(HandToRunningInstance(name, {1, QString(), {}}));
    TInstanceServer running;
    ASSERT_TRUE(running.Listen(name));
    TOpenRequest received;
    EXPECT_TRUE(HandOver(running, {2, QStringLiteral("/data/b.tvk"), {}}, received));
    EXPECT_EQ(received.DataFile, QStringLiteral("/data/b.tvk"));
    // A second program under the same name does not take it from the first.
    TInstanceServer second;
    EXPECT_FALSE(second.Listen(name));
}

TEST(DownloadPeriods, CoverWhatWasSentWhileADownloadWasUnderWay) {
    TDownloadPeriods periods;
    periods.Begin(100);
    periods.End(200);
    periods.Begin(500);
    EXPECT_TRUE(periods.UnderWay());
    for (const auto& [at, covered] : {std::pair{99, false},
                                      {100, true},
                                      {150, true},
                                      {200, true},
                                      {201, false},
                                      {499, false},
                                      {500, true},
                                      {9999, true}})
        EXPECT_EQ(periods.Covers(at), covered) << at;
    periods.End(600);
    EXPECT_FALSE(periods.UnderWay());
    EXPECT_FALSE(periods.Covers(601));
}

// The window takes a handed-over file in as the Load button does, but not under a box
// the user is answering, and not at all when it was sent during a download.
class HandedOverFiles : public MeasuredAppTest {
protected:
    void SetUp() override {
        TakeMeasurement();
        file = ScratchDir(QStringLiteral("handed-over")) + QStringLiteral("/good.tvk");
        ASSERT_TRUE(QFile::rename(SaveDataFile(Talvik().DataRootDirectory, Data()), file));
        caption = Main().windowTitle();
    }
    QString file, caption;
};

TEST_F(HandedOverFiles, OpensAtOnceOrOnceTheBoxIsAnswered) {
    QDialog question(&Main());
    question.setModal(true);
    question.show();
    Main().TakeOpenRequest({SharedClockMs(), file, {}});
    EXPECT_EQ(Main().windowTitle(), caption) << "opened under the box";
    question.close();
    for (QDeadlineTimer deadline(20000); Main().windowTitle() == caption && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Talvik V1.2.0 [good.tvk]"));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HandedOverFiles, OneSentDuringADownloadIsNotOpenedAndTheWindowSaysSo) {
    const TInstrumentData before = Data();
    const QString said = QStringLiteral(
        "\"good.tvk\" was not opened: it came while a download from the instrument was under way. Open it again "
        "to load it.");
    // Read while the download is still under way: it waits, and is refused after it.
    Main().Downloads.Begin();
    const qint64 during = SharedClockMs();
    Main().TakeOpenRequest({during, file, {}});
    EXPECT_TRUE(dialogs.shown.empty());
    Main().Downloads.End();
    for (QDeadlineTimer deadline(20000); dialogs.shown.empty() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(dialogs.Messages(), QStringList({said}));
    // Read only after the download (the transaction held the window): refused all the same.
    Main().TakeOpenRequest({during, file, {}});
    EXPECT_EQ(dialogs.Messages(), QStringList({said, said}));
    EXPECT_EQ(Main().windowTitle(), caption);
    EXPECT_EQ(std::memcmp(&before, &Data(), sizeof before), 0) << "the downloaded data changed";
    // Sent after it: opened.
    Main().TakeOpenRequest({SharedClockMs() + 1, file, {}});
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Talvik V1.2.0 [good.tvk]"));
}

}  // namespace
