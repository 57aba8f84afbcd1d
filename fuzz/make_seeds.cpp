// Writes the seed corpus of the three fuzz targets into fuzz/corpus/<target>/: valid
// replies, downloads and data files from the simulated instrument, and a few damaged
// ones. The corpus is kept in the repository; run this only to renew it on purpose:
//   build-fuzz/fuzz/make_seeds fuzz/corpus
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/CorvexAccess.h"
#include "ops/DataFiles.h"
#include "platform/Clock.h"
#include "platform/MemorySerialPort.h"
#include "platform/SerialPort.h"
#include "simulator/SimBench.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Absolute corpus folder, set in main before any seed is written; every path that Write builds
// starts here.
QString root;

// Creates <root>/<target> if needed, then writes the lead byte followed by the body, replacing any
// file of that name; a file that cannot be opened ends the program with exit code 1.
void Write(const QString& target, const QString& name, uint8_t lead, const Bytes& body) {
    QDir().mkpath(root + QLatin1Char('/') + target);
    QFile file(root + QLatin1Char('/') + target + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    file.write(reinterpret_cast<const char*>(&lead), 1);
    file.write(reinterpret_cast<const char*>(body.data()), static_cast<qint64>(body.size()));
}

// A frame is marked last unless told otherwise.
Bytes Frame(const Bytes& payload, bool last = true) { return sim::EncodeFrame(sim::Frame{payload, last}); }

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A download reply as the instrument sends it: status frame, data frames, end frame.
Bytes DownloadReply(const Bytes& data, uint8_t status = 0) {
    // The status frame comes first with the given status byte, 0 unless a caller asks otherwise.
    Bytes all = Frame({status});
    for (const sim::Frame& f : sim::DataFrames(data)) {
        const Bytes bytes = sim::EncodeFrame(f);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    const Bytes end = Frame({sim::EndOfReplyCode});
    all.insert(all.end(), end.begin(), end.end());
    return all;
}

sim::InstrumentConfig Stopped(uint8_t model, uint8_t firmware, int intervals) {
    sim::InstrumentConfig config;
    config.model = model;
    config.firmware = firmware;
    config.storedIntervals = intervals;
    config.sampling = false;
    // The seed depends only on the model, so model 3 gets 14 and model 1 gets 12.
    config.seed = 11 + model;
    return config;
}

void TransactSeeds(VirtualClock& clock) {
    sim::Instrument talvik(Stopped(3, 12, 6), clock.NowMs(), clock.LocalDateTime());
    // Payload: status 0, then model 3 and firmware 12, matching the instrument built above.
    const Bytes identify = Frame({0, 3, 12, 0xD2, 0x04});
    // The lead is fuzz_transact's option byte: 1 asks for a single frame, 4 makes the line echo
    // the request, and 8 makes the reply trickle in.
    Write("transact", "identify", 1, identify);
    Write("transact", "identify-echoed", 1 | 4, identify);
    Write("transact", "identify-trickled", 1 | 8, identify);
    Write("transact", "refused", 1, Frame({1}));
    Write("transact", "garbage-before", 1, Join({{0x00, 0x45, 0x42}, identify}));
    Bytes badSum = identify;
    // Flips bit 0 of the frame's next-to-last byte and leaves every other byte as it is.
    badSum[badSum.size() - 2] ^= 0x01;
    Write("transact", "bad-checksum", 1, badSum);
    // Option 2 asks for two frames: the first is not marked last, and the second is.
    Write("transact", "two-frames", 2, Join({Frame({0}, false), Frame({4, 7})}));
    // Only one frame, marked last, against the two asked for.
    Write("transact", "end-frame-before-the-count", 2, Frame({4, 7}));
    Write("transact", "spectrum", 0, DownloadReply(talvik.SpectrumData(clock.NowMs())));
    Write("transact", "spectrum-echoed", 4, DownloadReply(talvik.SpectrumData(clock.NowMs())));
    const Bytes distribution = DownloadReply(talvik.TimeDistributionData(clock.NowMs()));
    Write("transact", "time-distribution", 0, distribution);
    // Cuts the last 7 bytes off a complete download reply.
    Write("transact", "no-end-frame", 0, Bytes(distribution.begin(), distribution.end() - 7));
    Write("transact", "download-refused", 0, Join({Frame({1}), Frame({4})}));
    // Option 0x10 makes the fuzz target repeat this non-last frame up to its copy limit; bits 0-1
    // are zero, so the reply is open-ended.
    Write("transact", "beyond-the-store", 0x10, Frame({0x11, 0x22}, false));
}

void DecodeSeeds(VirtualClock& clock) {
    struct Variant {
        uint8_t model, firmware;
    };
    // For fuzz_decode the lead is the model (input[0]); the body starts with the firmware
    // (input[1]) and option 0 (input[2]), so D is passed on unchanged.
    for (const Variant v : {Variant{1, 12}, {2, 10}, {2, 11}, {3, 9}, {3, 12}, {4, 12}, {5, 10}, {5, 11}, {6, 12}}) {
        sim::Instrument instrument(Stopped(v.model, v.firmware, 5), clock.NowMs(), clock.LocalDateTime());
        const QString name = QStringLiteral("model%1-fw%2").arg(v.model).arg(v.firmware);
        Write("decode", name + QStringLiteral("-spectrum"), v.model,
              Join({{v.firmware, 0}, instrument.SpectrumData(clock.NowMs())}));
        Write("decode", name + QStringLiteral("-time-distribution"), v.model,
              Join({{v.firmware, 0}, instrument.TimeDistributionData(clock.NowMs())}));
    }
    sim::Instrument talvik(Stopped(3, 12, 3), clock.NowMs(), clock.LocalDateTime());
    Bytes data = talvik.TimeDistributionData(clock.NowMs());
    // D is 6 bytes, and its first two bytes, 6 and 0, hold 6 as fuzz_decode writes a length, low
    // byte first; this matches 6 + 0 × entrySize with no intervals.
    Write("decode", "header-only", 3, {12, 0, 6, 0, 5, 14, 15, 3});
    Bytes wrongLength = data;
    // Flips bit 4 of D's first byte, the low byte of the length field. Option 0 leaves that byte
    // alone, so the field is off by 16.
    wrongLength[0] ^= 0x10;
    Write("decode", "length-field-disagrees", 3, Join({{12, 0}, wrongLength}));
    Bytes extraByte = data;
    extraByte.push_back(0);
    // Option 1 makes the fuzz target write D's true length into its first two bytes, so the
    // surplus byte gets past the length check.
    Write("decode", "one-byte-too-many", 3, Join({{12, 1}, extraByte}));
    // Model 7 is none of the models seeded above; its firmware byte is 1.
    Write("decode", "unknown-model", 7, Join({{1, 0}, data}));
}

// A stopped model-3 instrument downloaded over the in-memory line, as STOP does it.
std::unique_ptr<TInstrumentData> Downloaded(VirtualClock& clock, const sim::InstrumentConfig& config) {
    sim::SimOptions options;
    options.instrument = config;
    sim::Bench bench;
    QString error;
    if (!sim::BuildBench(options, clock.NowMs(), clock.LocalDateTime(), bench, error)) std::exit(1);
    MemoryPortProvider ports(clock);
    ports.AddPort(QStringLiteral("SIM"), bench.line.get());
    SetActivePortProvider(&ports);
    TComPort connection;
    connection.Handle = Ports().Open(QStringLiteral("SIM"));
    auto download = std::make_unique<TDownloadRecord>();
    if (DownloadData(connection, *download) != 0) std::exit(1);
    Ports().Close(connection.Handle);
    SetActivePortProvider(nullptr);
    auto data = std::make_unique<TInstrumentData>();
    // The record is zeroed before the copy, so bytes the copy leaves untouched are zero and
    // RecordBytes can trim them.
    std::memset(data.get(), 0, sizeof(TInstrumentData));
    CopyDownloadToRecord(*download, *data);
    // The comment holds non-ASCII characters, so text and export paths see them.
    SetComment(*data, QStringLiteral("Hall 3, filter µ ± 5 m³"));
    return data;
}

Bytes RecordBytes(const TInstrumentData& data, bool trimmed) {
    const auto* p = reinterpret_cast<const uint8_t*>(&data);
    size_t n = InstrumentDataSize;
    while (trimmed && n > 1 && p[n - 1] == 0) --n;
    return Bytes(p, p + n);
}

void DataFileSeeds(VirtualClock& clock) {
    auto pump = Downloaded(clock, Stopped(3, 12, 24));
    // The saved file itself, byte for byte.
    QTemporaryDir saved;
    QFile file(SaveDataFile(saved.path(), *pump));
    if (!file.open(QIODevice::ReadOnly)) std::exit(1);
    const QByteArray bytes = file.readAll();
    Write("datafile", "saved-file", 0, Bytes(bytes.begin(), bytes.end()));
    Write("datafile", "pump-si", 1, RecordBytes(*pump, true));
    Write("datafile", "pump-us", 1 | 2, RecordBytes(*pump, true));
    const Bytes trimmed = RecordBytes(*pump, true);
    // Lead 0 keeps the file at 300 bytes instead of padding it.
    Write("datafile", "short-file", 0, Bytes(trimmed.begin(), trimmed.begin() + 300));

    sim::InstrumentConfig filter = Stopped(3, 9, 12);
    filter.filterMode = true;
    auto filtered = Downloaded(clock, filter);
    // Bits 3-4 are 1 here (8 >> 3), so the pictures are drawn at Sizes[1], 633×400.
    Write("datafile", "filter-fw9-us", 1 | 2 | 8, RecordBytes(*filtered, true));

    auto model1 = Downloaded(clock, Stopped(1, 12, 8));
    // 16 >> 3 gives Sizes[2], 24×12.
    Write("datafile", "model1", 1 | 16, RecordBytes(*model1, true));

    TInstrumentData damaged = *pump;
    damaged.StartTime.Month = 13;
    // Month 13 is no date, so evaluation or the INFO texts raise ConversionError.
    Write("datafile", "start-time-no-date", 1, RecordBytes(damaged, true));
    damaged = *pump;
    damaged.StorageInterval = 0;
    damaged.Calibration[1] = 100;
    damaged.BetaDetectionRate = 0;
    damaged.Intervals[0].Minutes = 100;
    // 24 >> 3 gives 3, the 2×1 picture.
    Write("datafile", "zero-divisors", 1 | 24, RecordBytes(damaged, true));
    damaged = *pump;
    damaged.IntervalCount = 5000;
    damaged.ChannelCount = 99;
    // Option 4 takes the record past the loader's checks, which leaves only DataValid to be 1. The
    // counts 5000 and 99 then reach evaluation, export and plots.
    Write("datafile", "counts-beyond-the-record", 1 | 4, RecordBytes(damaged, true));
    damaged = *pump;
    damaged.DataValid = 0;
    Write("datafile", "not-valid", 1, RecordBytes(damaged, true));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_FOLDER\n");
        // Exit code 64 when there is not exactly one argument.
        return 64;
    }
    root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    VirtualClock clock;
    // The clock is local to main, so it is unset again before main returns.
    SetActiveClock(&clock);
    TransactSeeds(clock);
    DecodeSeeds(clock);
    DataFileSeeds(clock);
    SetActiveClock(nullptr);
    return 0;
}
