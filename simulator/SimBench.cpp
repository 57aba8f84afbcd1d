/*
 * Turns the simulator's command line into SimOptions, and SimOptions into a Bench of devices.
 * ParseOptions registers every entry of the option table with QCommandLineParser. It then walks
 * the options in the order given and lets each entry's function write its value through a Reader,
 * whose fault target --member can redirect. BuildBench creates either a replay device or one or
 * more instruments, puts an adapter in front of them when --adapter was given, and puts a
 * LineDevice in front of whichever device answers. HelpText and LongOptions describe the same
 * options to users and to callers.
 */
#include "SimBench.h"

#include <algorithm>
#include <cmath>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "platform/ProgramInfo.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    // Q_DECLARE_TR_FUNCTIONS gives L10n a static tr() in the "Simulator" context, so the texts
    // below can be translated through L10n::tr without a QObject.
    Q_DECLARE_TR_FUNCTIONS(Simulator)
};
}  // namespace

namespace sim {

namespace {

// Accepts a decimal number or, after a 0x of either case, a hexadecimal one, and succeeds only
// when the text converts and the result lies within low..high. For example "0x10" and "0X10" both
// give 16, while "16abc" fails the conversion. value is written even when only the range check
// fails.
bool Number(const QString& text, long long low, long long high, long long& value) {
    bool ok = false;
    value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                      : text.toLongLong(&ok, 10);
    return ok && value >= low && value <= high;
}

// Maps a --corrupt word to its Corruption. An unknown word sets ok to false and gives None, which
// Corrupt turns into the error message.
Corruption CorruptionNamed(const QString& name, bool& ok) {
    ok = true;
    if (name == QLatin1String("start")) return Corruption::Start;
    if (name == QLatin1String("check")) return Corruption::ControlCheck;
    if (name == QLatin1String("checksum")) return Corruption::Checksum;
    if (name == QLatin1String("end")) return Corruption::End;
    ok = false;
    return Corruption::None;
}

// Where the options go while they are read in their order: --member moves the fault
// options after it to one instrument behind the adapter.
struct Reader {
    // The options being filled; every take function writes through this reference.
    SimOptions& o;
    // Where the fault options (--refuse, --post-exposure, --td-over-2048, --td-over-16bit) write:
    // the faults shared by every instrument, until a --member points this at that member's own
    // entry in memberFaults.
    InstrumentFaults* faults = &o.instrument.faults;
    QString option{};  // "--name", for the messages
    // Set by the first take function that fails; ParseOptions hands it on to its caller.
    QString error{};

    // Range-checks text with Number and only then narrows it to the target's type, so the cast
    // never cuts a value the range allows. For example --serial 70000 fails with 0 to 65535 in the
    // message and leaves the serial unchanged.
    template <typename T>
    bool Int(T& target, long long low, long long high, const QString& text) {
        long long value;
        if (!Number(text, low, high, value)) {
            error =
                QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"").arg(option).arg(low).arg(high).arg(text);
            return false;
        }
        target = static_cast<T>(value);
        return true;
    }

    // Takes CODE=STATUS with both parts 0..255, or CODE=silent. For example 0x34=1 makes command
    // 0x34 answer with status 1, and a later --refuse for the same code replaces it. silent stores
    // SilentStatus, which Instrument::Handle turns into no answer at all.
    bool Refusal(const QString& text) {
        const QStringList parts = text.split(QLatin1Char('='));
        long long code = 0, status = 0;
        const bool silent = parts.size() == 2 && parts[1] == QLatin1String("silent");
        // Text without exactly one '=' splits into some other number of parts and is refused
        // before any part is read; a status is parsed only when it is not the word silent.
        if (parts.size() != 2 || !Number(parts[0], 0, 255, code) || (!silent && !Number(parts[1], 0, 255, status))) {
            error = QStringLiteral("--refuse takes CODE=STATUS or CODE=silent (e.g. 0x33=5), not \"%1\"").arg(text);
            return false;
        }
        faults->refusals[static_cast<uint8_t>(code)] = silent ? SilentStatus : static_cast<int>(status);
        return true;
    }

    // All four values are checked before any is stored, so a bad fourth value leaves the whole
    // calibration unchanged. The size check inside the loop also refuses three or five parts.
    bool Calibration(const QString& text) {
        const QStringList parts = text.split(QLatin1Char(','));
        long long v[4];
        for (int k = 0; k < 4; ++k) {
            if (parts.size() != 4 || !Number(parts[k], 0, 255, v[k])) {
                error = QStringLiteral("--cal takes four numbers 0..255 separated by commas, not \"%1\"").arg(text);
                return false;
            }
        }
        for (int k = 0; k < 4; ++k) o.instrument.calibration[k] = static_cast<uint8_t>(v[k]);
        return true;
    }

    // The factor scales the instrument's clock and its sampling time. NaN, infinity, zero and
    // negative factors are refused, since ClockAt and SampledMinutes multiply by it.
    bool Acceleration(const QString& text) {
        bool ok = false;
        double& acceleration = o.instrument.acceleration;
        acceleration = text.toDouble(&ok);
        if (ok && std::isfinite(acceleration) && acceleration > 0 && acceleration <= 1e6) return true;
        error = QStringLiteral("--accelerate takes a factor above 0 and at most 1000000, not \"%1\"").arg(text);
        return false;
    }

    // Only the two words are accepted: filter sets filterMode and pump clears it.
    bool Mode(const QString& text) {
        if (text != QLatin1String("pump") && text != QLatin1String("filter")) {
            error = QStringLiteral("--mode takes pump or filter, not \"%1\"").arg(text);
            return false;
        }
        o.instrument.filterMode = text == QLatin1String("filter");
        return true;
    }

    bool Corrupt(const QString& text) {
        bool ok;
        o.line.corrupt = CorruptionNamed(text, ok);
        if (!ok) error = QStringLiteral("--corrupt takes start, check, checksum or end, not \"%1\"").arg(text);
        return ok;
    }
};

// One row of the option table. It holds the long name, the value placeholder that tells
// QCommandLineParser the option takes a value, and the function that stores the value through a
// Reader, returning false with Reader::error set.
struct TSimOption {
    const char* name;
    const char* valueName;  // nullptr: a switch
    bool (*take)(Reader&, const QString& value);
};

// Every option of the program but --help and --version.
const std::vector<TSimOption>& SimOptionTable() {
    using V = const QString&;
    // Built once on first use and shared by ParseOptions and LongOptions, so both list the same
    // options.
    static const std::vector<TSimOption> options = {
        {"model", "N", [](Reader& r, V v) { return r.Int(r.o.instrument.model, 1, 255, v); }},
        {"family", "N", [](Reader& r, V v) { return r.Int(r.o.instrument.family, 0, 255, v); }},
        {"firmware", "N", [](Reader& r, V v) { return r.Int(r.o.instrument.firmware, 0, 255, v); }},
        {"serial", "N", [](Reader& r, V v) { return r.Int(r.o.instrument.serial, 0, 65535, v); }},
        {"intervals", "N", [](Reader& r, V v) { return r.Int(r.o.instrument.storedIntervals, 0, MaxIntervals, v); }},
        {"interval-minutes", "N", [](Reader& r, V v) { return r.Int(r.o.instrument.storageInterval, 1, 255, v); }},
        {"seed", "N", [](Reader& r, V v) { return r.Int(r.o.instrument.seed, 0, 0x7FFFFFFFFFFFFFFFll, v); }},
        {"cal", "A,B,C,D", [](Reader& r, V v) { return r.Calibration(v); }},
        {"stopped", nullptr, [](Reader& r, V) { return !(r.o.instrument.sampling = false); }},
        {"power-on-after", "S",
         [](Reader& r, V v) {
             // Read as whole seconds, at most one day, and stored in milliseconds. For example 10
             // becomes 10000; 0 stays 0, which Instrument::Control treats as never switching on
             // again.
             long long seconds = 0;
             if (!r.Int(seconds, 0, 86400, v)) return false;
             r.o.instrument.powerOnAfterMs = seconds * 1000;
             return true;
         }},
        {"accelerate", "F", [](Reader& r, V v) { return r.Acceleration(v); }},
        {"mode", "pump|filter", [](Reader& r, V v) { return r.Mode(v); }},
        {"data-file", "FILE",
         [](Reader& r, V v) {
             // Only the name is kept here; BuildBench loads the file and reports one that cannot
             // be served.
             r.o.dataFile = v;
             return true;
         }},
        {"adapter", "N", [](Reader& r, V v) { return r.Int(r.o.adapterInstruments, 0, 1000, v); }},
        {"member", "K",
         [](Reader& r, V v) {
             // Members count from 1, like the keys of memberFaults. A number above the adapter's
             // instrument count is caught after the loop in ParseOptions, because --adapter may
             // come later.
             int member = 0;
             if (!r.Int(member, 1, 1000, v)) return false;
             // operator[] creates the member's entry on first use, and every fault option read
             // after this writes into it until the next --member.
             r.faults = &r.o.memberFaults[member];
             return true;
         }},
        {"replay", "TRACE",
         [](Reader& r, V v) {
             // With a trace, BuildBench builds no instrument and no adapter.
             r.o.replayFile = v;
             return true;
         }},
        {"adapter-serial", "N", [](Reader& r, V v) { return r.Int(r.o.adapter.serial, 0, 65535, v); }},
        {"adapter-firmware", "N", [](Reader& r, V v) { return r.Int(r.o.adapter.firmware, 0, 255, v); }},
        {"link", "PATH",
         [](Reader& r, V v) {
             r.o.linkPath = v;
             return true;
         }},
        {"pace", nullptr, [](Reader& r, V) { return r.o.line.pace = true; }},
        {"trace", nullptr, [](Reader& r, V) { return r.o.trace = true; }},
        {"echo", nullptr, [](Reader& r, V) { return r.o.line.echo = true; }},
        {"silent", nullptr, [](Reader& r, V) { return r.o.line.silent = true; }},
        {"no-end-frame", nullptr, [](Reader& r, V) { return r.o.line.noEndFrame = true; }},
        {"trickle", nullptr, [](Reader& r, V) { return r.o.line.trickle = true; }},
        {"garbage", "N", [](Reader& r, V v) { return r.Int(r.o.line.garbageBytes, 1, 1000, v); }},
        {"corrupt-frame", "K", [](Reader& r, V v) { return r.Int(r.o.line.corruptFrame, 0, 100000, v); }},
        {"corrupt", "WHAT", [](Reader& r, V v) { return r.Corrupt(v); }},
        {"refuse", "CODE=STATUS", [](Reader& r, V v) { return r.Refusal(v); }},
        {"post-exposure", nullptr, [](Reader& r, V) { return r.faults->postExposureAnalysis = true; }},
        {"adapter-unknown-codes", nullptr, [](Reader& r, V) { return r.o.adapter.unknownListingCodes = true; }},
        {"td-over-2048", nullptr,
         [](Reader& r, V) { return (r.faults->timeDistributionEntries = MaxIntervals + 1) > 0; }},
        {"td-over-16bit", nullptr, [](Reader& r, V) { return r.faults->timeDistributionBeyond16Bits = true; }},
    };
    return options;
}

}  // namespace

// k counts from 0, so the first instrument gets 0x2001, which is 0x2000+k when k counts from 1 as
// the help text does.
uint16_t NetworkAddressOf(int k) { return static_cast<uint16_t>(0x2001 + k); }

// --help and --version come first, since the table leaves them out.
QStringList LongOptions() {
    QStringList names{QStringLiteral("--help"), QStringLiteral("--version")};
    for (const TSimOption& option : SimOptionTable()) names << QStringLiteral("--") + QLatin1String(option.name);
    return names;
}

// Registers -h/--help, --version and every table option, then applies the options in the order
// given. Help or version ends parsing at once, before positional arguments or option values are
// checked.
bool ParseOptions(const QStringList& arguments, SimOptions& options, QString& error) {
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    for (const TSimOption& option : SimOptionTable())
        parser.addOption(QCommandLineOption(QLatin1String(option.name), QString(),
                                            option.valueName ? QLatin1String(option.valueName) : QString()));
    // parse(), not process(): the program ends with its own statuses and texts.
    if (!parser.parse(QStringList{QStringLiteral("talvik-sim")} + arguments)) {
        // Unknown options and options that lack their value end here with QCommandLineParser's own
        // message.
        error = parser.errorText();
        return false;
    }
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    // The caller prints the help or version text, so nothing else needs to be valid.
    if (options.help || options.version) return true;
    // Checked only after help and version, so --help with a stray argument still prints the help.
    if (!parser.positionalArguments().isEmpty()) {
        error = L10n::tr("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    // In the order given, each value of a repeated option in turn: --member K applies
    // to the fault options after it.
    Reader reader{options};
    // Counts how many values of each option name were taken so far. optionNames() repeats a name
    // once for each occurrence and values(name) lists all its values, so --refuse 0x34=1 --refuse
    // 0x81=2 takes index 0 on the first pass and index 1 on the second.
    std::map<QString, qsizetype> taken;
    for (const QString& name : parser.optionNames()) {
        // Every name is in the table, because the parser refused any other and help and version
        // returned above.
        const auto option = std::find_if(SimOptionTable().begin(), SimOptionTable().end(),
                                         [&name](const TSimOption& o) { return name == QLatin1String(o.name); });
        // Switches get an empty value. For an option with a value, taken[name]++ picks this
        // occurrence's value and moves on to the next.
        const QString value = option->valueName ? parser.values(name).at(taken[name]++) : QString();
        // The take functions put this name into their messages.
        reader.option = QStringLiteral("--") + name;
        if (!option->take(reader, value)) {
            error = reader.error;
            return false;
        }
    }
    // memberFaults is ordered by member number, so its last key is the highest given. For example
    // --adapter 3 --member 4 fails; without --adapter the count is -1 and the message shows 0.
    if (!options.memberFaults.empty() && options.memberFaults.rbegin()->first > options.adapterInstruments) {
        error = L10n::tr("--member %1: the adapter has %2 instrument(s) (see --adapter)")
                    .arg(options.memberFaults.rbegin()->first)
                    .arg(std::max(options.adapterInstruments, 0));
        return false;
    }
    return true;
}

namespace {
// A member's own faults on top of those of every instrument.
void AddFaults(InstrumentFaults& faults, const InstrumentFaults& more) {
    // The member's refusals override shared ones for the same code. A member can turn the two
    // switches on but never off.
    for (const auto& [code, status] : more.refusals) faults.refusals[code] = status;
    faults.postExposureAnalysis = faults.postExposureAnalysis || more.postExposureAnalysis;
    // A negative count means the member gave no --td-over-2048, so the shared value stays.
    if (more.timeDistributionEntries >= 0) faults.timeDistributionEntries = more.timeDistributionEntries;
    faults.timeDistributionBeyond16Bits = faults.timeDistributionBeyond16Bits || more.timeDistributionBeyond16Bits;
}
}  // namespace

// Builds the device on the line: with --replay only the replay device, otherwise the instruments
// plus, for --adapter N with N at least 0, the adapter in front of them. The first failure stops
// the build with its message in error.
bool BuildBench(const SimOptions& options, int64_t nowMs, const QDateTime& localNow, Bench& bench, QString& error) {
    InstrumentConfig first = options.instrument;
    // The loaded data go to the first instrument only; the others keep generating counts.
    if (!options.dataFile.isEmpty()) {
        auto data = std::make_shared<TInstrumentData>();
        // A file that cannot be read ends the build with LoadMeasurementFile's message.
        if (!LoadMeasurementFile(options.dataFile, *data, error)) return false;
        first.served = data;
    }
    if (!options.replayFile.isEmpty()) {
        // A replay answers from the trace alone, so no instrument is built and Bench::Device()
        // returns the replay.
        bench.replay = std::make_unique<ReplayDevice>();
        if (!bench.replay->Load(options.replayFile, error)) return false;
        bench.line = std::make_unique<LineDevice>(*bench.replay, options.line);
        return true;
    }
    // At least one instrument is built, even for --adapter 0 or without an adapter, since Device()
    // falls back to the first instrument when there is no adapter.
    const int count = std::max(options.adapterInstruments, 1);
    for (int k = 0; k < count; ++k) {
        InstrumentConfig config = k == 0 ? first : options.instrument;
        // Instrument k gets serial SERIAL+k and seed SEED+k. For example --serial 1234 --adapter 3
        // gives 1234, 1235 and 1236. The 16-bit serial wraps past 65535.
        config.serial = static_cast<uint16_t>(config.serial + k);
        config.seed += static_cast<uint64_t>(k);
        // memberFaults counts from 1, so instrument k is looked up under k+1.
        if (const auto own = options.memberFaults.find(k + 1); own != options.memberFaults.end())
            AddFaults(config.faults, own->second);
        // Every instrument is built with the same nowMs and localNow, so their clocks start
        // together.
        bench.instruments.push_back(std::make_unique<Instrument>(config, nowMs, localNow));
    }
    // -1 means no adapter; 0 creates one with an empty network.
    if (options.adapterInstruments >= 0) {
        bench.adapter = std::make_unique<Adapter>(options.adapter);
        // Each instrument is registered at NetworkAddressOf(k), the address the help text gives
        // for member k+1.
        for (int k = 0; k < options.adapterInstruments; ++k)
            bench.adapter->AddInstrument(NetworkAddressOf(k), *bench.instruments[k]);
    }
    // The line is built last, on whichever device Device() picks: the adapter if there is one,
    // else the only instrument.
    bench.line = std::make_unique<LineDevice>(bench.Device(), options.line);
    return true;
}

// The usage text, translated through L10n, followed by the bug-report text.
QString HelpText() {
    return L10n::tr(R"(Usage: talvik-sim [OPTION...]
       talvik-sim --version | --help

Serves a simulated Talvik instrument - or the ZigBee wireless adapter with
instruments behind it - on a pseudo-terminal, so that the program can be run,
demonstrated and tested without hardware. It prints the device path and the
command that starts the program against it, then answers requests until it is
stopped with Ctrl+C (SIGINT), SIGTERM or SIGHUP.

The instrument is stateful: settings and the clock are kept as written, START
(0x34, 0x32) clears the data and starts sampling, and while it samples one
interval after the other is stored in simulated time, so READ shows the data
grow. Counts come from a seed and hold both measured intervals and intervals
below the detection limit. Numbers may be given in decimal or as 0x.. hex.

Instrument:
  --model N             model 1..6 (3 = Talvik; default 3); a model above 6
                        only identifies itself, with the family of --family
  --family N            family reported by models above 6 (default 1)
  --firmware N          firmware version 0..255 (default 12)
  --serial N            serial number 0..65535 (default 1234)
  --intervals N         intervals stored at start, 0..2048 (default 24)
  --interval-minutes N  storage interval 1..255 minutes (default 1)
  --mode pump|filter    sampling with the pump or filter analysis
                        (default pump)
  --cal A,B,C,D         calibration CAL1..CAL4 (default 20,5,10,20)
  --seed N              seed of the generated counts (default 1)
  --stopped             start stopped; by default it is sampling and the
                        stored intervals are the first of this measurement
  --accelerate F        the instrument's time runs F times faster than the
                        real one (default 1; 60 turns a minute into a second)
  --power-on-after S    seconds after OFF until it answers again, as if its
                        button were pressed; 0 = never (default 10)
  --data-file FILE      serve a saved measurement (a 66096-byte .tvk file):
                        its identity, settings, spectrum and intervals; the
                        instrument starts stopped

Wireless adapter:
  --adapter N           put the adapter (model 200, family 4) on the line with
                        N instruments behind it (0: an empty network);
                        instrument k (from 1) has the
                        serial number SERIAL+k-1, the seed SEED+k-1 and the
                        network address 0x2000+k; --data-file goes to the first
  --adapter-serial N    the adapter's serial number (default 4711)
  --adapter-firmware N  the adapter's firmware version (default 3)
  --member K            the fault options after it (--refuse, --post-exposure,
                        --td-over-2048, --td-over-16bit) go to instrument K
                        (from 1) behind the adapter only, on top of those given
                        before any --member; e.g. --adapter 3 --member 2
                        --refuse 0x40=silent

Replay:
  --replay TRACE        answer as a line trace of the program recorded it
                        (talvik --trace FILE, or TALVIK_LINE_TRACE): each
                        request with the reply bytes recorded after the same
                        request, in the recorded order, damaged bytes and all;
                        a request the trace does not hold gets no answer

Line:
  --link PATH           also create PATH as a symlink to the device (removed
                        again at exit)
  --pace                send reply bytes at the real line rate (115200 baud,
                        11 bits a character: about 0.095 ms a byte)
  --trace               write every request and reply in hex to standard error

Faults (each on its own switch):
  --echo                the line returns every request before the answer
  --silent              nothing ever answers
  --no-end-frame        downloads stop before their end frame
  --trickle             downloads never end: in place of the end frame, valid
                        data frames of one byte keep coming, one a second, for
                        ten minutes (later replies wait behind them)
  --corrupt WHAT        corrupt one frame of every reply: its start byte,
                        control check, checksum or end byte
                        (WHAT = start, check, checksum, end)
  --corrupt-frame K     which frame of a reply to corrupt, 0 = the first
                        (default 0; e.g. 3 hits a download's third data frame)
  --garbage N           N noise bytes before every reply
  --refuse CODE=STATUS  answer command CODE with status STATUS (0..255)
                        instead, or with nothing (CODE=silent); repeatable.
                        e.g. --refuse 0x34=1 --refuse 0x81=2 --refuse 0x61=7
  --post-exposure       the instrument is in its post-exposure analysis: stop
                        (0x33) is answered with status 5
  --adapter-unknown-codes
                        the adapter answers both listing requests with
                        status 5, for ever
  --td-over-2048        the time distribution holds 2049 entries
  --td-over-16bit       the time distribution is longer than its 16-bit length
                        field can express (the field holds what is left)

  --version             the program's version
  -h, --help            this text

What the simulated devices do where the protocol leaves it open:
  - an unknown command, a known one of the wrong length or with a value the
    instrument cannot take is answered with status 5; a frame that fails a
    check is dropped without an answer;
  - 0x34 and 0x32 while sampling, 0x32 before the data were cleared, 0x33
    when not sampling, and a change of storage interval or mode while sampling
    are answered with status 1; recent values (0x80..0x83) with status 2 when
    not sampling;
  - a refused download is its status frame followed by the end frame;
  - a partial interval is dropped by stop and switch-off; beyond 2048 intervals
    nothing more is stored;
  - the adapter answers a connect to an unknown address with 0xD3.

Exit status: 0 when stopped by a signal; 64 wrong usage; 66 a data file or
trace that cannot be read or served; 71 no pseudo-terminal to be had; 74 the
--link symlink cannot be created.
)") + QLatin1Char('\n') +
           BugReportText() + QLatin1Char('\n');
}

}  // namespace sim
