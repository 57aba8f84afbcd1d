// Reading every instrument a port reaches in one go: the collection on the in-memory
// simulator (the adapter's network, retries, what is saved and what is not), then
// `talvik --collect` as a user runs it against talvik-sim.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/CommandLine.h"
#include "link/NimbrelErrors.h"
#include "ops/Collection.h"
#include "ops/DataFiles.h"
#include "simulator/SimAdapter.h"
#include "simulator/SimLine.h"
#include "support/LineTraces.h"
#include "support/Programs.h"
#include "support/Seams.h"
#include "test_link_device.h"
#include "wireless/ZigBeeAccess.h"

namespace {

using Bytes = std::vector<uint8_t>;

const QString NoResponse = QStringLiteral("No response! Instrument connected? Right COM port? Cable OK?");

class RecordingUser final : public TUserInterface {
public:
    QStringList told;
    int confirms = 0;
    TTransferWatch* watch = nullptr;
    TTransferWatch* Transfer() override { return watch; }
    void Tell(const QString& text) override { told << text; }
    bool Confirm(const QString&, const QString&) override {
        ++confirms;
        return true;
    }
    int ChooseInstrument(const QStringList&) override {
        ADD_FAILURE() << "a collection chooses no instrument";
        return -1;
    }
};

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Instruments behind the simulated adapter at addresses whose two bytes differ, or one
// on a cable of its own.
class Collecting : public SeamTest {
protected:
    QString root = ScratchDir(QStringLiteral("collect"));
    RecordingUser user;
    sim::Adapter adapter{sim::AdapterConfig{}};
    std::vector<std::unique_ptr<sim::Instrument>> instruments;
    std::vector<std::unique_ptr<sim::LineDevice>> devices;

    static uint16_t AddressOf(size_t k) { return static_cast<uint16_t>(0x1A01 + 0x1101 * k); }

    sim::Instrument& AddInstrument(bool sampling = true, int storedIntervals = 24) {
        sim::InstrumentConfig config;
        config.serial = static_cast<uint16_t>(2001 + instruments.size());
        config.seed = instruments.size() + 1;
        config.sampling = sampling;
        config.storedIntervals = storedIntervals;
        instruments.push_back(std::make_unique<sim::Instrument>(config, clock.NowMs(), clock.LocalDateTime()));
        return *instruments.back();
    }
    MemoryLine& AddPort(const QString& name, sim::RequestHandler& device) {
        devices.push_back(std::make_unique<sim::LineDevice>(device));
        return ports.AddPort(name, devices.back().get());
    }
    // The adapter on ttyUSB0 with every instrument added so far.
    MemoryLine& Network() {
        for (size_t k = 0; k < instruments.size(); ++k) adapter.AddInstrument(AddressOf(k), *instruments[k]);
        return AddPort(QStringLiteral("ttyUSB0"), adapter);
    }

    TCollection Collect(const QString& port, TFetch fetch, const TCollectReport& report = {}) {
        TCollectOptions options;
        options.Fetch = fetch;
        options.Comment = QStringLiteral("late shift");
        options.DataRoot = root;
        return CollectInstruments(user, port, port, options, report);
    }

    // The file the save button saves after READ of the instrument on a cable of its own.
    QByteArray SavedByHand(sim::Instrument& instrument) {
        const QString port = QStringLiteral("cable%1").arg(instrument.Serial());
        AddPort(port, instrument);
        TComPort connection;
        EXPECT_EQ(ConnectInstrument(user, port, port, connection).Code, ResultOk);
        auto download = std::make_unique<TDownloadRecord>();
        EXPECT_EQ(FetchMeasurement(user, connection, TFetch::Online, *download).Code, ResultOk);
        ReleaseConnection(connection);
        auto record = std::make_unique<TInstrumentData>();
        CopyDownloadToRecord(*download, *record);
        SetComment(*record, QStringLiteral("late shift"));
        return QByteArray(reinterpret_cast<const char*>(record.get()), InstrumentDataSize);
    }

    // The first of three instruments read; the second, where the collection stopped,
    // tried so many times, and the third not at all; both carry the code and its text.
    static void ExpectStoppedAtTheSecond(const TCollection& collection, uint8_t code, const QString& text,
                                         int attempts) {
        ASSERT_EQ(collection.Instruments.size(), 3u);
        EXPECT_FALSE(collection.Instruments[0].Failed());
        for (size_t k : {1u, 2u}) {
            SCOPED_TRACE(k);
            const TCollected& got = collection.Instruments[k];
            EXPECT_EQ(got.Code, code);
            EXPECT_EQ(got.Text, text);
            EXPECT_EQ(got.Attempts, k == 1 ? attempts : 0);
            EXPECT_EQ(got.NetworkAddress, AddressOf(k));
            EXPECT_TRUE(got.SavedFile.isEmpty());
        }
    }

    static std::vector<Bytes> Requests(const MemoryLine& line) {
        sim::RequestParser parser;
        std::vector<Bytes> requests;
        Bytes request;
        for (const auto& [atMs, byte] : line.written())
            if (parser.Feed(byte, atMs, request)) requests.push_back(request);
        return requests;
    }
    static std::vector<Bytes> Connects(const MemoryLine& line) {
        std::vector<Bytes> connects;
        for (const Bytes& request : Requests(line))
            if (request[0] == ZigBeeConnect) connects.push_back(request);
        return connects;
    }
    // The requests relayed to the instrument at address, one list per time it was addressed.
    static std::vector<std::vector<uint8_t>> Relayed(const MemoryLine& line, uint16_t address) {
        std::vector<std::vector<uint8_t>> relayed;
        bool on = false;
        for (const Bytes& request : Requests(line)) {
            if (request[0] == ZigBeeConnect) {
                on = (request[1] | request[2] << 8) == address;
                if (on) relayed.emplace_back();
            } else if (on) {
                relayed.back().push_back(request[0]);
            }
        }
        return relayed;
    }
};

TEST_F(Collecting, EveryInstrumentOfTheNetworkIsReadAndTheNetworkClosedAfterEach) {
    AddInstrument();
    AddInstrument().Faults().refusals[0x40] = sim::SilentStatus;
    AddInstrument();
    const MemoryLine& line = Network();
    std::vector<std::tuple<int, int, int>> started;
    std::vector<uint16_t> collected;
    TCollectReport report;
    report.Starting = [&](int index, int count, int attempt, const TCollected&) {
        started.emplace_back(index, count, attempt);
    };
    report.Collected = [&](const TCollected& instrument) { collected.push_back(instrument.SerialNumber); };

    const TCollection collection = Collect(QStringLiteral("ttyUSB0"), TFetch::StopFirst, report);

    EXPECT_EQ(collection.Code, ResultOk);
    ASSERT_EQ(collection.Instruments.size(), 3u);
    EXPECT_EQ(started, (std::vector<std::tuple<int, int, int>>{{1, 3, 1}, {2, 3, 1}, {2, 3, 2}, {3, 3, 1}}));
    EXPECT_EQ(collected, (std::vector<uint16_t>{2001, 2002, 2003}));
    EXPECT_EQ(user.confirms, 2);  // STOP is asked only of an instrument that answered
    EXPECT_TRUE(user.told.isEmpty());

    for (size_t k : {0u, 2u}) {
        SCOPED_TRACE(k);
        const TCollected& got = collection.Instruments[k];
        EXPECT_TRUE(got.Wireless);
        EXPECT_EQ(got.NetworkAddress, AddressOf(k));
        EXPECT_EQ(got.Attempts, 1);
        EXPECT_FALSE(got.Failed());
        EXPECT_EQ(got.UserId, 17);
        EXPECT_EQ(got.IntervalCount, 24);
        EXPECT_FALSE(instruments[k]->Sampling());
        EXPECT_TRUE(got.SavedFile.startsWith(root + QStringLiteral("/DATA/USER_ID_17/SN%1_").arg(2001 + k)));
        EXPECT_EQ(FileBytes(got.SavedFile), SavedByHand(*instruments[k]));
    }
    const TCollected& silent = collection.Instruments[1];
    EXPECT_EQ(silent.Code, ResultNoResponse);
    EXPECT_EQ(silent.Text, NoResponse);
    EXPECT_EQ(silent.Attempts, 2);
    EXPECT_EQ(silent.SerialNumber, 2002);  // from the adapter's list
    EXPECT_FALSE(silent.Downloaded);
    EXPECT_TRUE(silent.SavedFile.isEmpty());
    EXPECT_TRUE(instruments[1]->Sampling());
    EXPECT_EQ(QDir(root + QStringLiteral("/DATA/USER_ID_17")).entryList(QDir::Files).size(), 2);

    // Each address, the retry's too, is followed by the close; nothing is left relaying.
    const Bytes close{0xC2, 0, 0};
    EXPECT_EQ(Connects(line), (std::vector<Bytes>{{0xC2, 0x01, 0x1A},
                                                  close,
                                                  {0xC2, 0x02, 0x2B},
                                                  close,
                                                  {0xC2, 0x02, 0x2B},
                                                  close,
                                                  {0xC2, 0x03, 0x3C},
                                                  close}));
    EXPECT_EQ(Relayed(line, AddressOf(1)), (std::vector<std::vector<uint8_t>>{{0x40}, {0x40}}));
    EXPECT_FALSE(adapter.Relaying());
    EXPECT_FALSE(ports.IsOpen(QStringLiteral("ttyUSB0")));
}

// The retry starts again from the address; the second STOP, refused as the instrument
// stopped at the first, does not keep its data from being read.
TEST_F(Collecting, AnInstrumentThatFailsOnceIsReadAtTheRetry) {
    AddInstrument();
    sim::Instrument& flaky = AddInstrument();
    flaky.Faults().refusals[0x61] = sim::SilentStatus;
    const MemoryLine& line = Network();
    TCollectReport report;
    report.Starting = [&](int, int, int attempt, const TCollected&) {
        if (attempt == 2) flaky.Faults().refusals.clear();
    };

    const TCollection collection = Collect(QStringLiteral("ttyUSB0"), TFetch::StopFirst, report);

    ASSERT_EQ(collection.Instruments.size(), 2u);
    const TCollected& got = collection.Instruments[1];
    EXPECT_EQ(got.Attempts, 2);
    EXPECT_FALSE(got.Failed());
    EXPECT_EQ(FileBytes(got.SavedFile), SavedByHand(flaky));
    const auto relayed = Relayed(line, AddressOf(1));
    ASSERT_EQ(relayed.size(), 2u);
    for (const auto& attempt : relayed) {
        EXPECT_EQ(attempt.front(), 0x40);
        EXPECT_EQ(std::count(attempt.begin(), attempt.end(), 0x33), 1);
        EXPECT_EQ(attempt.back(), 0x61);
    }
}

// An adapter that stops answering its own connect request reaches nobody: the
// instrument it failed at is tried twice, the ones after it not at all.
TEST_F(Collecting, WhenTheAdapterStopsAnsweringTheRestIsNotTried) {
    for (int k = 0; k < 3; ++k) AddInstrument(false);
    const MemoryLine& line = Network();
    TCollectReport report;
    report.Collected = [&](const TCollected&) { devices.back()->Faults().silent = true; };

    const TCollection collection = Collect(QStringLiteral("ttyUSB0"), TFetch::Online, report);

    ExpectStoppedAtTheSecond(collection, ResultNoResponse, NoResponse, 2);
    const Bytes close{0xC2, 0, 0};
    EXPECT_EQ(Connects(line),
              (std::vector<Bytes>{{0xC2, 0x01, 0x1A}, close, {0xC2, 0x02, 0x2B}, close, {0xC2, 0x02, 0x2B}, close}));
}

// Stopped in the middle of the second instrument's time distribution (the command
// line's Ctrl+C): the network is closed after the rest of that reply, nothing of the
// instrument is saved or tried again, and the third is not tried.
TEST_F(Collecting, AStoppedCollectionEndsTheDownloadCleanlyAndTriesNothingMore) {
    for (int k = 0; k < 3; ++k) AddInstrument(true, 2048);
    const MemoryLine& line = Network();
    RecordingWatch stop;
    user.watch = &stop;
    TCollectReport report;
    report.Starting = [&](int index, int, int, const TCollected&) { stop.cancelAtFrame = index == 2 ? 100 : 0; };

    const TCollection collection = Collect(QStringLiteral("ttyUSB0"), TFetch::Online, report);

    ExpectStoppedAtTheSecond(collection, ResultCancelled, ResultMessage(ResultCancelled), 1);
    EXPECT_EQ(QDir(root + QStringLiteral("/DATA/USER_ID_17")).entryList(QDir::Files).size(), 1);
    const Bytes close{0xC2, 0, 0};
    EXPECT_EQ(Connects(line), (std::vector<Bytes>{{0xC2, 0x01, 0x1A}, close, {0xC2, 0x02, 0x2B}, close}));
    EXPECT_EQ(Requests(line).back(), close);
    EXPECT_FALSE(adapter.Relaying());
    EXPECT_EQ(line.PendingBytes(), 0u);  // the rest of the reply came before the close
    EXPECT_FALSE(ports.IsOpen(QStringLiteral("ttyUSB0")));
}

// A download without a complete interval is reported with READ's or STOP's text and
// not saved; it is no failure and not tried again.
TEST_F(Collecting, AMeasurementWithoutIntervalsIsReportedAndNotSaved) {
    for (const TFetch fetch : {TFetch::Online, TFetch::StopFirst}) {
        SCOPED_TRACE(fetch == TFetch::Online ? "READ" : "STOP");
        sim::Instrument& fresh = AddInstrument(true, 0);
        const QString port = QStringLiteral("cable%1").arg(fresh.Serial());
        AddPort(port, fresh);

        const TCollection collection = Collect(port, fetch);

        ASSERT_EQ(collection.Instruments.size(), 1u);
        const TCollected& got = collection.Instruments[0];
        EXPECT_FALSE(got.Wireless);
        EXPECT_FALSE(got.Failed());
        EXPECT_EQ(got.Attempts, 1);
        EXPECT_TRUE(got.Downloaded);
        EXPECT_EQ(got.IntervalCount, 0);
        EXPECT_EQ(got.Text, fetch == TFetch::Online ? TextNoDataOnline : TextNoDataAfterStop);
        EXPECT_TRUE(got.SavedFile.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/DATA")));
}

TEST_F(Collecting, ASaveThatFailsIsTriedAgainAndReportedWithItsReason) {
    AddInstrument(false);
    const MemoryLine& line = Network();
    QFile blocker(root + QStringLiteral("/DATA"));  // a file where the folder must go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const TCollection collection = Collect(QStringLiteral("ttyUSB0"), TFetch::Online);

    ASSERT_EQ(collection.Instruments.size(), 1u);
    const TCollected& got = collection.Instruments[0];
    EXPECT_EQ(got.Code, ResultOk);
    EXPECT_EQ(got.SaveFailure, TSaveFailure::FileSystem);
    EXPECT_TRUE(got.Text.startsWith(QStringLiteral("Unable to create directory"))) << got.Text.toStdString();
    EXPECT_EQ(got.Attempts, 2);
    EXPECT_EQ(Connects(line).size(), 4u);
    EXPECT_FALSE(adapter.Relaying());
}

// A cable reaches one instrument: it is read as READ or STOP reads it, nothing is
// sent to an adapter.
TEST_F(Collecting, TheInstrumentOnACableIsReadOnItsOwn) {
    sim::Instrument& instrument = AddInstrument();
    const MemoryLine& line = AddPort(QStringLiteral("ttyS0"), instrument);

    const TCollection collection = Collect(QStringLiteral("ttyS0"), TFetch::StopFirst);

    ASSERT_EQ(collection.Instruments.size(), 1u);
    const TCollected& got = collection.Instruments[0];
    EXPECT_FALSE(got.Wireless);
    EXPECT_EQ(got.SerialNumber, 2001);
    EXPECT_FALSE(got.Failed());
    EXPECT_EQ(user.confirms, 1);
    EXPECT_FALSE(instrument.Sampling());
    EXPECT_EQ(FileBytes(got.SavedFile), SavedByHand(instrument));
    for (const Bytes& request : Requests(line)) EXPECT_LT(request[0], ZigBeeListFirst);
    EXPECT_FALSE(ports.IsOpen(QStringLiteral("ttyS0")));
}

// What ends the collection before any instrument: the port, the first identify, the
// adapter's list; an empty network is told and nothing is read.
TEST_F(Collecting, FailuresBeforeAnyInstrumentEndTheCollection) {
    struct Case {
        const char* name;
        uint8_t code;
        QStringList told;
        std::vector<Bytes> requests;
    };
    sim::Adapter empty{sim::AdapterConfig{}};
    sim::Adapter confused{sim::AdapterConfig{}};
    confused.Config().unknownListingCodes = true;
    AddPort(QStringLiteral("empty"), empty);
    AddPort(QStringLiteral("confused"), confused);
    ports.AddPort(QStringLiteral("silent"), nullptr);
    const Case cases[] = {
        {"missing", ResultNoPort, {}, {}},
        {"silent", ResultNoResponse, {}, {{0x40}}},
        {"confused", ResultZigBeeFailed, {}, {}},
        {"empty", ResultOk, {TextNoInstruments}, {{0x40}, {0xC0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.told.clear();
        const QString port = QString::fromLatin1(c.name);

        const TCollection collection = Collect(port, TFetch::StopFirst);

        EXPECT_EQ(collection.Code, c.code);
        EXPECT_TRUE(collection.Instruments.empty());
        EXPECT_EQ(user.told, c.told);
        if (MemoryLine* line = ports.Line(port); line && !c.requests.empty()) EXPECT_EQ(Requests(*line), c.requests);
        EXPECT_FALSE(ports.IsOpen(port));
    }
    EXPECT_EQ(user.confirms, 0);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/DATA")));
}

TEST(CollectOptions, GoWithTheCommandsTheyServe) {
    struct Case {
        QStringList arguments;
        QString error;
    };
    const Case cases[] = {
        {{"--collect", "ttyUSB0", "--stop", "--comment", "x", "--data-root", "/tmp", "--quiet"}, ""},
        {{"--collect"}, "Missing value after '--collect'."},
        {{"--read", "ttyUSB0", "--quiet"}, "--quiet goes with --collect"},
        {{"--summary", "f.tvk", "--data-root", "/tmp"}, "--data-root goes with --read, --collect or the window"},
        {{"--summary", "f.tvk", "--stop"}, "--stop goes with --read, --collect"},
        {{"--collect", "a", "--read", "b"},
         "give one of --list-ports, --identify, --read, --collect, --summary, "
         "--export-ascii, --export-csv, --export-xlsx, --plot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLine options = ParseCommandLine(c.arguments);
        EXPECT_TRUE(options.batch);
        EXPECT_EQ(options.error, c.error);
    }
    const TCommandLine collect = ParseCommandLine(cases[0].arguments);
    EXPECT_EQ(collect.command, QStringLiteral("collect"));
    EXPECT_EQ(collect.port, QStringLiteral("ttyUSB0"));
    EXPECT_EQ(collect.dataRoot, QStringLiteral("/tmp"));
    EXPECT_TRUE(collect.stop && collect.quiet);
}

// ---- the command, against talvik-sim on a pseudo-terminal ----

class CollectCommand : public ::testing::Test {
protected:
    QString folder = ScratchDir(QStringLiteral("collect_command"));

    // Stops and saves the measurement of an instrument on a cable as --read --stop does.
    QString ReadStop(const QString& port, const QString& root) {
        const TProgramRun read = RunTalvik({QStringLiteral("--read"), port, QStringLiteral("--stop"),
                                            QStringLiteral("--comment"), QStringLiteral("late shift")},
                                           root);
        EXPECT_EQ(read.status, 0) << read.err.toStdString();
        return read.out.trimmed();
    }
    static QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Three instruments behind the adapter, the second silent to identify: the other two
// are saved, the second is reported after its retry, every address is closed again,
// and the status is the failure's code. The first serves a measurement saved before,
// which comes back byte for byte.
TEST_F(CollectCommand, ReadsEveryInstrumentBehindTheAdapter) {
    QString served;
    {
        SimulatorProcess cable(folder, {QStringLiteral("--interval-minutes"), QStringLiteral("10")},
                               QStringLiteral("cable"));
        served = ReadStop(cable.Link(), folder);
    }
    ASSERT_TRUE(QFileInfo(served).isFile()) << served.toStdString();
    const QString root = folder + QStringLiteral("/collected");
    ASSERT_TRUE(QDir().mkpath(root));  // --data-root names a folder that is there
    const QString trace = folder + QStringLiteral("/line.trace");
    SimulatorProcess adapter(folder,
                             {QStringLiteral("--adapter"), QStringLiteral("3"), QStringLiteral("--interval-minutes"),
                              QStringLiteral("10"), QStringLiteral("--data-file"), served, QStringLiteral("--member"),
                              QStringLiteral("2"), QStringLiteral("--refuse"), QStringLiteral("0x40=silent")},
                             QStringLiteral("adapter"));

    const TProgramRun run =
        RunTalvik({QStringLiteral("--collect"), adapter.Link(), QStringLiteral("--stop"), QStringLiteral("--comment"),
                   QStringLiteral("late shift"), QStringLiteral("--data-root"), root, QStringLiteral("--trace"), trace},
                  folder);

    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    // Standard output, a pipe here, holds the records only: five fields each.
    const QStringList lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    for (const QString& line : lines) EXPECT_EQ(line.split(QLatin1Char('\t')).size(), 5) << line.toStdString();
    const QString saved = root + QStringLiteral("/DATA/USER_ID_17/");
    EXPECT_EQ(lines[0], QStringLiteral("0x2001\t1234\t17\t24\t") + saved + QFileInfo(served).fileName());
    EXPECT_EQ(lines[1], QStringLiteral("0x2002\t1235\t-\t-\t") + NoResponse);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("0x2003\t1236\t17\t24\t") + saved + QStringLiteral("SN1236_")))
        << lines[2].toStdString();
    EXPECT_EQ(FileBytes(saved + QFileInfo(served).fileName()), FileBytes(served));
    auto third = std::make_unique<TInstrumentData>();
    ASSERT_EQ(LoadDataFile(lines[2].section(QLatin1Char('\t'), 4), *third), ResultOk);
    EXPECT_EQ(third->SerialNumber, 1236);
    EXPECT_EQ(CommentText(*third), QStringLiteral("late shift"));
    EXPECT_EQ(QDir(saved).entryList(QDir::Files).size(), 2);

    // Standard error, no terminal: instrument k of n, the retry, the frames of each
    // download as plain lines, and the summary.
    const QStringList progress = Lines(run.err);
    EXPECT_EQ(progress.last(), QStringLiteral("3 instrument(s): 2 saved, 0 without data, 1 failed"));
    for (const char* expected : {"Instrument 1 of 3: 0x2001, SN:1234", "Instrument 2 of 3: 0x2002, SN:1235",
                                 "Instrument 2 of 3 again: 0x2002, SN:1235", "Instrument 3 of 3: 0x2003, SN:1236"})
        EXPECT_TRUE(progress.contains(QLatin1String(expected))) << expected;
    EXPECT_EQ(progress.filter(QStringLiteral("  frames: ")).size(), 4);

    // Every acknowledged address is followed by the close before anything is addressed again.
    int addressed = 0, closed = 0;
    bool relaying = false;
    for (const TracedRequest& request : TracedRequests(trace)) {
        if (request.code != ZigBeeConnect) continue;
        ASSERT_EQ(request.sent.size(), 9u);
        const bool close = request.sent[4] == 0 && request.sent[5] == 0;
        const bool acknowledged = request.received.contains(QStringLiteral("D2"));
        if (close) {
            closed += acknowledged;
            relaying = false;
        } else {
            EXPECT_FALSE(relaying) << "addressed again before the close";
            addressed += acknowledged;
            relaying = acknowledged;
        }
    }
    EXPECT_FALSE(relaying);
    EXPECT_EQ(addressed, 4);
    EXPECT_EQ(closed, 4);
}

// On a cable the command reads the one instrument, as --read --stop does, down to the
// bytes of the file; a second STOP is answered "already stopped" and passed over.
TEST_F(CollectCommand, OnACableItSavesWhatReadStopSaves) {
    SimulatorProcess cable(folder, {QStringLiteral("--intervals"), QStringLiteral("30"),
                                    QStringLiteral("--interval-minutes"), QStringLiteral("10")});
    const QString byRead = ReadStop(cable.Link(), folder);
    const QString root = folder + QStringLiteral("/collected");
    ASSERT_TRUE(QDir().mkpath(root));

    const TProgramRun run =
        RunTalvik({QStringLiteral("--collect"), cable.Link(), QStringLiteral("--stop"), QStringLiteral("--comment"),
                   QStringLiteral("late shift"), QStringLiteral("--data-root"), root, QStringLiteral("--quiet")},
                  folder);

    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());  // quiet: neither progress nor summary
    const QString path = root + QStringLiteral("/DATA/USER_ID_17/") + QFileInfo(byRead).fileName();
    EXPECT_EQ(run.out, QStringLiteral("cable\t1234\t17\t30\t%1\n").arg(path));
    EXPECT_EQ(FileBytes(path), FileBytes(byRead));
}

TEST_F(CollectCommand, AnEmptyNetworkEndsAtOnce) {
    SimulatorProcess adapter(folder, {QStringLiteral("--adapter"), QStringLiteral("0")}, QStringLiteral("adapter"));

    const TProgramRun run = RunTalvik({QStringLiteral("--collect"), adapter.Link()}, folder);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              QStringLiteral("No instruments associated!\n0 instrument(s): 0 saved, 0 without data, 0 failed\n"));
    EXPECT_EQ(run.out, QString());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/DATA")));
}

}  // namespace
