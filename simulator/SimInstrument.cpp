/*
 * Simulates one instrument answering request payloads. Handle turns the switched-off state and
 * configured refusals into no answer or a fixed status. Dispatch then routes each command code to
 * a reader, writer, control or download method, each returning a Reply of frames. Stored intervals
 * come from a MeasurementGenerator or a loaded measurement file; while sampling, every method that
 * reads data first calls Advance, which moves completed intervals from pending_ into intervals_ by
 * the sampling time, real time scaled by the acceleration factor. settings_ and init_ hold what
 * the PC reads and writes, and the encoders lay numbers out little-endian unless noted.
 */
#include "SimInstrument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sim {

namespace {

constexpr int64_t MsPerMinute = 60000;
constexpr int DownloadLatencyMs = 20;  // the instrument reads its memory before it answers

// A reply of one frame holding only the status byte, marked last, with no extra delay.
Reply Status(uint8_t status) { return Reply{{Frame{{status}, true}}, 0}; }

// A successful answer: status 0 followed by the data, in one frame marked last.
Reply Accepted(std::vector<uint8_t> data) {
    data.insert(data.begin(), 0);
    return Reply{{Frame{std::move(data), true}}, 0};
}

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low byte first; negative values go out as their two's-complement bits.
void PutLong(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The float's bit pattern travels as a little-endian 32-bit value; Float below reads it back the
// same way.
void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLong(out, static_cast<int32_t>(bits));
}

// Reads a little-endian word at positions at and at+1; callers check the request length first.
uint16_t Word(const std::vector<uint8_t>& in, size_t at) { return static_cast<uint16_t>(in[at] | in[at + 1] << 8); }

float Float(const std::vector<uint8_t>& in, size_t at) {
    const uint32_t bits = static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
                          static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Drops seconds and milliseconds, since start times are kept to the minute.
QDateTime ToMinute(const QDateTime& t) { return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())); }

// 50-channel models get the first set of ROI limits; every other channel count gets the second.
std::array<uint8_t, 10> DefaultRoiLimits(int channels) {
    if (channels == 50) return {17, 22, 23, 27, 28, 33, 34, 41, 42, 48};
    return {20, 27, 28, 33, 34, 40, 41, 50, 51, 58};
}

}  // namespace

int ChannelCountOf(uint8_t model) { return ModelRules(model, 0).SpectrumChannels; }

int EntrySizeOf(uint8_t model, uint8_t firmware) {
    // A model outside the table sends the plain 21-byte entry of five 32-bit counts.
    const int size = ModelRules(model, firmware).EntrySize;
    return size > 0 ? size : 21;
}

// The smallest entry count whose time-distribution length, 6 header bytes plus the entries,
// exceeds 0xFFFF. For example, with 21-byte entries (65535-6)/21 = 3120, so 3121 entries make
// 65547 bytes, while 3120 would fit in 65526.
int EntriesBeyond16Bits(uint8_t model, uint8_t firmware) { return (0xFFFF - 6) / EntrySizeOf(model, firmware) + 1; }

// Builds one time-distribution entry: the minutes byte, then the ROI counts as 2-byte values
// clamped to 0..65535 or as 4-byte values, then the beta count and the extra word where the
// model's rules have them. resize pads with zeros, or cuts, to the model's entry size.
std::vector<uint8_t> EncodeEntry(const TIntervalRecord& record, uint8_t model, uint8_t firmware) {
    const TModelRules& rules = ModelRules(model, firmware);
    std::vector<uint8_t> entry;
    const size_t size = static_cast<size_t>(EntrySizeOf(model, firmware));
    entry.reserve(size);
    entry.push_back(record.Minutes);
    for (int32_t roi : record.RoiCounts) {
        if (rules.RoiCountBytes == 2)
            PutWord(entry, static_cast<uint16_t>(std::clamp<int32_t>(roi, 0, 0xFFFF)));
        else
            PutLong(entry, roi);
    }
    if (rules.BetaCounts) PutLong(entry, record.BetaCounts);
    if (rules.ExtraWord) {
        // This model's one big-endian value.
        entry.push_back(static_cast<uint8_t>(record.ExtraWord >> 8));
        entry.push_back(static_cast<uint8_t>(record.ExtraWord & 0xFF));
    }
    entry.resize(size, 0);
    return entry;
}

// settings_ and init_ are filled before Generate, because CurrentGeneratorSettings reads the
// interval, mode and calibration from them. A served file overwrites them in LoadServed.
Instrument::Instrument(const InstrumentConfig& config, int64_t nowMs, const QDateTime& localNow)
    : config_(config), clockBase_(localNow), clockAnchorMs_(nowMs) {
    // A factor of zero or less is replaced by 1, so the clock never stands still or runs
    // backwards.
    if (config_.acceleration <= 0) config_.acceleration = 1.0;
    init_.calibration = config_.calibration;
    init_.roiLimits = DefaultRoiLimits(ChannelCountOf(config_.model));
    // An interval of 0 is raised to 1 minute; Advance stores nothing while the interval is 0.
    settings_.storageInterval = std::max<uint8_t>(config_.storageInterval, 1);
    if (config_.filterMode) settings_.modeFlags |= ModeFilterAnalysis;
    if (config_.served)
        LoadServed(*config_.served, localNow);
    else
        Generate(nowMs);
}

// Serves a saved measurement: identity, settings, ROI limits, calibration, spectrum and intervals
// come from the file. No generator is made, so Advance stores nothing more.
void Instrument::LoadServed(const TInstrumentData& data, const QDateTime& localNow) {
    config_.model = data.DeviceModel;
    config_.firmware = data.FirmwareVersion;
    config_.serial = data.SerialNumber;
    settings_.userId = data.UserId;
    settings_.countryCode = data.CountryCode;
    settings_.regionCode = data.RegionCode;
    settings_.entryCode = data.EntryCode;
    settings_.modeFlags = data.ModeFlags;
    settings_.storageInterval = data.StorageInterval;
    settings_.alarmLevel = data.AlarmLevel;
    settings_.breathingRate = data.BreathingRate;
    settings_.alphaDoseCoefficient = data.AlphaDoseCoefficient;
    settings_.alphaCoefficientAux = data.AlphaCoefficientAux;
    settings_.betaDoseCoefficient = data.BetaDoseCoefficient;
    settings_.betaDetectionRate = data.BetaDetectionRate;
    init_.spectrumOffset = data.SpectrumOffset;
    init_.initExtra1 = data.InitExtra1;
    init_.initExtra2 = data.InitExtra2;
    std::copy(std::begin(data.RoiLimits), std::end(data.RoiLimits), init_.roiLimits.begin());
    std::copy(std::begin(data.Calibration), std::end(data.Calibration), init_.calibration.begin());
    // At most MaxIntervals intervals and MaxChannels channels are taken, whatever counts the file
    // states.
    const int count = std::min<int>(data.IntervalCount, MaxIntervals);
    intervals_.assign(data.Intervals, data.Intervals + count);
    const int channels = std::clamp<int>(data.ChannelCount, 0, MaxChannels);
    servedSpectrum_ = std::vector<int32_t>(data.Spectrum, data.Spectrum + channels);
    const TInstrumentTime& t = data.StartTime;
    start_ = QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute));
    // If the file's start is not a valid date and time, the start is placed before now by the
    // stored span plus 30 minutes, to the minute.
    if (!start_.isValid()) start_ = ToMinute(localNow).addSecs(-60 * (count * int64_t{data.StorageInterval} + 30));
}

GeneratorSettings Instrument::CurrentGeneratorSettings() const {
    GeneratorSettings g;
    // Each START raises measurements_, so a new measurement draws a different series; measurement
    // 0 uses the configured seed unchanged.
    g.seed = config_.seed + static_cast<uint64_t>(measurements_) * 1000003u;
    g.model = config_.model;
    g.firmware = config_.firmware;
    g.filterMode = (settings_.modeFlags & ModeFilterAnalysis) != 0;
    g.storageInterval = settings_.storageInterval;
    g.calibration = init_.calibration;
    return g;
}

// Fills the initial intervals from the generator, either as a measurement still running or as a
// finished one.
void Instrument::Generate(int64_t nowMs) {
    const int count = std::clamp(config_.storedIntervals, 0, MaxIntervals);
    const int64_t q = settings_.storageInterval;
    generator_ = std::make_unique<MeasurementGenerator>(CurrentGeneratorSettings());
    if (config_.sampling) {
        // Started long enough ago that the stored intervals are complete.
        const double realMs = std::ceil(static_cast<double>(count * q * MsPerMinute) / config_.acceleration);
        // For example, 24 intervals of 1 minute at acceleration 60 put the start 24000 ms back, so
        // Advance at once finds 24 completed intervals. ceil keeps the span from falling short of
        // the last interval.
        samplingStartMs_ = nowMs - static_cast<int64_t>(realMs);
        start_ = ToMinute(ClockAt(samplingStartMs_));
        sampling_ = true;
        // pending_ is the interval in progress; Advance stores it once its time has passed.
        pending_ = generator_->Next();
        Advance(nowMs);
        return;
    }
    for (int k = 0; k < count; ++k) intervals_.push_back(generator_->Next());
    generator_.reset();
    // The stopped measurement gets a start time that lies before now by more than its stored span.
    start_ = ToMinute(ClockAt(nowMs)).addSecs(-60 * (count * q + 47));
}

QDateTime Instrument::ClockAt(int64_t nowMs) const {
    // Instrument time runs acceleration times as fast as real time from the anchor; for example,
    // at 60, 1000 ms of real time add one minute to clockBase_. SetClock moves both the base and
    // the anchor.
    return clockBase_.addMSecs(std::llround(static_cast<double>(nowMs - clockAnchorMs_) * config_.acceleration));
}

// offUntilMs_ is -1 while the instrument is on.
bool Instrument::SwitchedOff(int64_t nowMs) const { return offUntilMs_ >= 0 && nowMs < offUntilMs_; }

// Sampling time in instrument minutes, scaled like the clock but counted from samplingStartMs_, so
// SetClock leaves it unchanged.
double Instrument::SampledMinutes(int64_t nowMs) const {
    return static_cast<double>(nowMs - samplingStartMs_) * config_.acceleration / MsPerMinute;
}

// Stores each interval whose time has fully passed, up to MaxIntervals; each is the former
// pending_. For example, a 5-minute interval and 12.3 sampled minutes give floor(2.46) = 2 stored
// intervals. The 1e-9 keeps an exactly complete interval from being lost to rounding. Past
// MaxIntervals nothing more is stored, though sampling goes on.
void Instrument::Advance(int64_t nowMs) {
    if (!sampling_ || !generator_ || settings_.storageInterval == 0) return;
    const double complete = std::floor(SampledMinutes(nowMs) / settings_.storageInterval + 1e-9);
    const size_t target = static_cast<size_t>(std::clamp(complete, 0.0, static_cast<double>(MaxIntervals)));
    while (intervals_.size() < target) {
        intervals_.push_back(pending_);
        pending_ = generator_->Next();
    }
}

// measurements_ is raised before the generator is made, so the new run gets its own seed. cleared_
// turns false, so another run needs another clear first.
void Instrument::StartSampling(int64_t nowMs) {
    ++measurements_;
    generator_ = std::make_unique<MeasurementGenerator>(CurrentGeneratorSettings());
    samplingStartMs_ = nowMs;
    start_ = ToMinute(ClockAt(nowMs));
    sampling_ = true;
    cleared_ = false;
    pending_ = generator_->Next();
}

// Callers always see the intervals completed up to nowMs.
const std::vector<TIntervalRecord>& Instrument::Intervals(int64_t nowMs) {
    Advance(nowMs);
    return intervals_;
}

// A served spectrum is sent as loaded until a clear. Otherwise the spectrum is spread from the ROI
// totals since the start of the measurement.
std::vector<uint8_t> Instrument::SpectrumData(int64_t nowMs) {
    Advance(nowMs);
    const int channels = ChannelCountOf(config_.model);
    int32_t spectrum[MaxChannels] = {};
    if (servedSpectrum_) {
        std::copy_n(servedSpectrum_->begin(), std::min<size_t>(servedSpectrum_->size(), channels), spectrum);
    } else {
        // Counts since the start; a filter analysis already stores them summed.
        std::array<int64_t, 5> totals{};
        const bool summed = (settings_.modeFlags & ModeFilterAnalysis) != 0;
        // In filter mode each record already holds running totals, so the last record's counts
        // win; in pump mode the records are added up.
        for (const TIntervalRecord& r : intervals_)
            for (int k = 0; k < 5; ++k) totals[k] = summed ? r.RoiCounts[k] : totals[k] + r.RoiCounts[k];
        if (sampling_ && settings_.storageInterval > 0) {
            const double q = settings_.storageInterval;
            // The fraction of the current interval that has passed; for example, 12 sampled
            // minutes with a 5-minute interval give 0.4. Pump mode adds that share of the pending
            // counts; filter mode moves that share of the way from the stored totals to the
            // pending ones.
            const double part = std::fmod(SampledMinutes(nowMs), q) / q;
            for (int k = 0; k < 5; ++k) {
                const double base = summed ? static_cast<double>(totals[k]) : 0.0;
                totals[k] += static_cast<int64_t>(part * (pending_.RoiCounts[k] - base));
            }
        }
        // 3-byte channels cap each value at 0xFFFFFF, both when spreading and when encoding.
        const bool narrow = Rules().ChannelBytes == 3;
        const int64_t limit = narrow ? 0xFFFFFF : std::numeric_limits<int32_t>::max();
        SpreadSpectrum(totals, init_.roiLimits.data(), channels, limit, spectrum);
    }
    std::vector<uint8_t> data;
    for (int ch = 0; ch < channels; ++ch) {
        if (Rules().ChannelBytes == 3) {
            const uint32_t v = static_cast<uint32_t>(std::clamp<int32_t>(spectrum[ch], 0, 0xFFFFFF));
            for (int shift = 0; shift < 24; shift += 8) data.push_back(static_cast<uint8_t>(v >> shift));
        } else {
            PutLong(data, spectrum[ch]);
        }
    }
    return data;
}

std::vector<uint8_t> Instrument::TimeDistributionData(int64_t nowMs) {
    Advance(nowMs);
    int forced = config_.faults.timeDistributionEntries;
    if (config_.faults.timeDistributionBeyond16Bits) forced = EntriesBeyond16Bits(config_.model, config_.firmware);
    // A fault count replaces the number of stored intervals; the 16-bit overflow count takes
    // precedence over --td-over-2048.
    const size_t entries = forced >= 0 ? static_cast<size_t>(forced) : intervals_.size();
    const size_t size = static_cast<size_t>(EntrySizeOf(config_.model, config_.firmware));
    const size_t total = 6 + entries * size;
    std::vector<uint8_t> data;
    data.reserve(total);
    // The length field holds only 16 bits; an oversized reply carries what is left of it.
    PutWord(data, static_cast<uint16_t>(total & 0xFFFF));
    // Then come the start minute, hour, day and month, one byte each.
    data.push_back(static_cast<uint8_t>(start_.time().minute()));
    data.push_back(static_cast<uint8_t>(start_.time().hour()));
    data.push_back(static_cast<uint8_t>(start_.date().day()));
    data.push_back(static_cast<uint8_t>(start_.date().month()));
    std::unique_ptr<MeasurementGenerator> extra;
    for (size_t k = 0; k < entries; ++k) {
        TIntervalRecord record;
        // Entries beyond the stored ones, which only the fault counts ask for, come from a fresh
        // generator with the current settings.
        if (k < intervals_.size()) {
            record = intervals_[k];
        } else {
            if (!extra) extra = std::make_unique<MeasurementGenerator>(CurrentGeneratorSettings());
            record = extra->Next();
        }
        const std::vector<uint8_t> entry = EncodeEntry(record, config_.model, config_.firmware);
        data.insert(data.end(), entry.begin(), entry.end());
    }
    return data;
}

// While switched off nothing answers. The first request at or after offUntilMs_ switches the
// instrument on and is answered normally.
Reply Instrument::Handle(const std::vector<uint8_t>& request, int64_t nowMs) {
    if (offUntilMs_ >= 0) {
        if (nowMs < offUntilMs_) return {};
        offUntilMs_ = -1;  // someone pressed the button
    }
    if (request.empty()) return {};
    const uint8_t code = request[0];
    // Refusals apply to every code, known or not, before any length check or change of state.
    auto refusal = config_.faults.refusals.find(code);
    if (refusal != config_.faults.refusals.end()) {
        if (refusal->second == SilentStatus) return {};
        const uint8_t status = static_cast<uint8_t>(refusal->second);
        // A refused download still ends with its end frame, so the PC gets a complete reply.
        if (code == CmdReadSpectrum || code == CmdReadTimeDistribution)
            return Reply{{Frame{{status}, true}, Frame{{EndOfReplyCode}, true}}, 0};
        return Status(status);
    }
    return Dispatch(request, nowMs);
}

Reply Instrument::Dispatch(const std::vector<uint8_t>& request, int64_t nowMs) {
    const uint8_t code = request[0];
    // Commands that take no value are refused with status 5 when anything follows the code.
    const bool bare = request.size() == 1;
    switch (code) {
    case CmdIdentify: return bare ? Identify() : Status(5);
    case CmdReadRoiLimits:
    case CmdReadMoreRoiLimits:
    case CmdReadCalibration:
    case CmdReadModelExtra: return bare ? Info(code) : Status(5);
    case CmdReadLabels:
    case CmdReadUserSetup:
    case CmdReadMode:
    case CmdReadAlphaCoefficient:
    case CmdReadBetaCoefficient: return bare ? ReadSetup(code) : Status(5);
    case CmdWriteLabels:
    case CmdWriteMode: return WriteSetup(request);
    case CmdWriteUserSetup: return WriteUserSetup(request);
    case CmdWriteAlphaCoefficient:
    case CmdWriteBetaCoefficient: return WriteCoefficients(request);
    case CmdSetClock: return SetClock(request, nowMs);
    case CmdRunSampling:
    case CmdStopSampling:
    case CmdClearData:
    case CmdSwitchOff: return bare ? Control(code, nowMs) : Status(5);
    case CmdReadRecentStatus:
    case CmdReadRecentRates:
    case CmdReadRecentMinuteDoses:
    case CmdReadRecentIntervalDoses: return bare ? Recent(code, nowMs) : Status(5);
    case CmdReadSpectrum:
    case CmdReadTimeDistribution: return bare ? Download(code, nowMs) : Status(5);
    // Unknown codes get status 5.
    default: return Status(5);
    }
}

Reply Instrument::Identify() const {
    std::vector<uint8_t> data{config_.model, config_.firmware};
    PutWord(data, config_.serial);
    // Models above HighestInstrumentModel add their family byte, so the data grow from 4 to 5
    // bytes.
    if (config_.model > HighestInstrumentModel) data.push_back(config_.family);
    return Accepted(data);
}

Reply Instrument::Info(uint8_t code) const {
    const auto& roi = init_.roiLimits;
    // Limits are kept one higher than they are sent; for example, a kept 17 goes out as 16. The
    // two init extras get the same shift.
    auto wire = [](uint8_t kept) { return static_cast<uint8_t>(kept - 1); };
    switch (code) {
    case CmdReadRoiLimits:
        return Accepted(
            {init_.spectrumOffset, wire(roi[0]), wire(roi[1]), wire(roi[2]), wire(roi[3]), wire(roi[4]), wire(roi[5])});
    case CmdReadMoreRoiLimits:
        return Accepted(
            {wire(roi[6]), wire(roi[7]), wire(roi[8]), wire(roi[9]), wire(init_.initExtra1), wire(init_.initExtra2)});
    case CmdReadCalibration:
        return Accepted({init_.calibration[0], init_.calibration[1], init_.calibration[2], init_.calibration[3]});
    default: {
        // Only models whose rules have ModelExtra answer this command.
        if (Rules().ModelExtra) return Accepted({init_.modelExtra[0], init_.modelExtra[1]});
        return Status(5);
    }
    }
}

Reply Instrument::ReadSetup(uint8_t code) const {
    std::vector<uint8_t> data;
    switch (code) {
    case CmdReadLabels: return Accepted({settings_.countryCode, settings_.regionCode, settings_.entryCode});
    case CmdReadUserSetup:
        PutWord(data, settings_.userId);
        PutWord(data, settings_.alarmLevel);
        PutWord(data, settings_.breathingRate);
        return Accepted(data);
    case CmdReadMode: return Accepted({settings_.modeFlags, settings_.storageInterval});
    case CmdReadAlphaCoefficient:
        // Coefficients exist only where HasCoefficients holds; elsewhere both coefficient reads
        // get status 5.
        if (!HasCoefficients()) return Status(5);
        PutFloat(data, settings_.alphaDoseCoefficient);
        data.push_back(settings_.alphaCoefficientAux);
        return Accepted(data);
    // The default case serves the beta coefficient read.
    default:
        if (!HasCoefficients()) return Status(5);
        PutFloat(data, settings_.betaDoseCoefficient);
        data.push_back(settings_.betaDetectionRate);
        return Accepted(data);
    }
}

Reply Instrument::WriteSetup(const std::vector<uint8_t>& request) {
    if (request[0] == CmdWriteLabels) {
        if (request.size() != 4) return Status(5);
        settings_.countryCode = request[1];
        settings_.regionCode = request[2];
        settings_.entryCode = request[3];
        return Status(0);
    }
    // A mode write needs the flags and a non-zero interval.
    if (request.size() != 3 || request[2] == 0) return Status(5);
    // The interval and the mode shape the stored data, so they stay while sampling.
    const bool shapeChanges =
        request[2] != settings_.storageInterval || ((request[1] ^ settings_.modeFlags) & ModeFilterAnalysis) != 0;
    // Flag bits other than the filter bit may change while sampling; for example, toggling US
    // units with the interval unchanged is accepted.
    if (sampling_ && shapeChanges) return Status(1);
    settings_.modeFlags = request[1];
    settings_.storageInterval = request[2];
    return Status(0);
}

Reply Instrument::WriteUserSetup(const std::vector<uint8_t>& request) {
    const TUserSetupForm form = Rules().SetupForm;
    if (form == TUserSetupForm::None) return Status(5);
    // AlarmAndBreathing takes the code and three words (7 bytes); the other forms take the code
    // plus 4 bytes (5 bytes).
    const size_t expected = form == TUserSetupForm::AlarmAndBreathing ? 7 : 5;
    if (request.size() != expected) return Status(5);
    settings_.userId = Word(request, 1);
    if (form == TUserSetupForm::RateAndAlarmHundreds) {
        // Older firmware takes the beta rate here and the alarm level in hundreds.
        if (request[3] > 100) return Status(5);
        settings_.betaDetectionRate = request[3];
        // For example, 5 becomes an alarm level of 500.
        settings_.alarmLevel = static_cast<uint16_t>(request[4] * 100);
        return Status(0);
    }
    settings_.alarmLevel = Word(request, 3);
    if (form == TUserSetupForm::AlarmAndBreathing) settings_.breathingRate = Word(request, 5);
    return Status(0);
}

Reply Instrument::WriteCoefficients(const std::vector<uint8_t>& request) {
    if (!HasCoefficients() || request.size() != 6) return Status(5);
    // Bytes 1 to 4 hold the float; byte 5 holds the auxiliary value or the beta detection rate.
    const float value = Float(request, 1);
    if (!std::isfinite(value) || value < 0) return Status(5);
    if (request[0] == CmdWriteAlphaCoefficient) {
        settings_.alphaDoseCoefficient = value;
        settings_.alphaCoefficientAux = request[5];
    } else {
        // A rate above 100 is refused before anything is stored, so a failed write changes
        // nothing.
        if (request[5] > 100) return Status(5);
        settings_.betaDoseCoefficient = value;
        settings_.betaDetectionRate = request[5];
    }
    return Status(0);
}

Reply Instrument::SetClock(const std::vector<uint8_t>& request, int64_t nowMs) {
    if (request.size() != 6) return Status(5);
    // No year comes with it: the instrument keeps its own.
    const QDate date(ClockAt(nowMs).date().year(), request[5], request[4]);
    // Bytes 1 to 5 hold second, minute, hour, day and month.
    const QTime time(request[3], request[2], request[1]);
    // An impossible date, such as day 31 of month 2, is refused with status 5.
    if (!date.isValid() || !time.isValid()) return Status(5);
    // Re-anchors the clock at nowMs; sampling progress counts from samplingStartMs_ and does not
    // move.
    clockBase_ = QDateTime(date, time);
    clockAnchorMs_ = nowMs;
    return Status(0);
}

Reply Instrument::Control(uint8_t code, int64_t nowMs) {
    // Intervals completed up to now are stored first, so a stop or switch-off drops only the
    // partial interval.
    Advance(nowMs);
    switch (code) {
    case CmdClearData:  // clear the stored data
        if (sampling_) return Status(1);
        intervals_.clear();
        servedSpectrum_.reset();
        // cleared_ is the precondition of a run. The clear also drops a served spectrum, so
        // SpectrumData computes from intervals again.
        cleared_ = true;
        start_ = ToMinute(ClockAt(nowMs));
        return Status(0);
    case CmdRunSampling:  // run
        if (sampling_ || !cleared_) return Status(1);
        StartSampling(nowMs);
        return Status(0);
    case CmdStopSampling:  // stop
        if (!sampling_) return Status(1);
        // With the post-exposure fault, stop is answered with status 5 and sampling goes on.
        if (config_.faults.postExposureAnalysis) return Status(5);
        sampling_ = false;
        generator_.reset();
        return Status(0);
    default:  // switch off
        sampling_ = false;
        generator_.reset();
        // A powerOnAfterMs of 0 sets offUntilMs_ to the largest int64, so the instrument stays
        // silent.
        offUntilMs_ = config_.powerOnAfterMs > 0 ? nowMs + config_.powerOnAfterMs : std::numeric_limits<int64_t>::max();
        return Status(0);
    }
}

// Values for the recent-value commands, taken from the pending interval's counts and the
// calibration. q is at least 1, so nothing divides by zero.
Instrument::Running Instrument::RunningValues(int64_t nowMs) const {
    Running r;
    const double q = std::max<uint8_t>(settings_.storageInterval, 1);
    r.elapsedMinutes = SampledMinutes(nowMs);
    r.intervalMinutes = std::fmod(r.elapsedMinutes, q);
    r.alphaRate = (pending_.RoiCounts[0] + pending_.RoiCounts[1] + pending_.RoiCounts[3] + pending_.RoiCounts[4]) / q;
    r.betaRate = pending_.BetaCounts / q;
    const auto& cal = init_.calibration;
    const double f = 100.0 * cal[0];
    // A cal[1] of 100 or more gives c = 0 instead of dividing by zero or turning negative; for
    // example, cal[1] = 5 gives 5/95, about 0.053.
    const double c = cal[1] >= 100 ? 0.0 : cal[1] / (100.0 - cal[1]);
    const double c3 = cal[2] / 100.0, c4 = cal[3] / 100.0;
    const double eta = settings_.betaDetectionRate / 100.0;
    auto alphaNet = [&](const TIntervalRecord& i) { return i.RoiCounts[0] - c * i.RoiCounts[1]; };
    auto betaNet = [&](const TIntervalRecord& i) {
        return i.BetaCounts - (c4 + c3) * i.RoiCounts[3] - c3 * c * i.RoiCounts[1];
    };
    // What the pump added since the last stored interval, as a concentration in Bq/m3.
    const bool pump = (settings_.modeFlags & ModeFilterAnalysis) == 0;
    const TIntervalRecord none{};
    // In pump mode the pending counts are compared with the last stored interval; in filter mode,
    // or before any interval is stored, with an all-zero record.
    const TIntervalRecord& previous = pump && !intervals_.empty() ? intervals_.back() : none;
    const double alphaConc = f * std::max(0.0, alphaNet(pending_) - alphaNet(previous)) / q / q / 60;
    // A detection rate of 0 gives a beta concentration of 0 instead of a division by zero;
    // negative differences count as 0.
    const double betaConc = eta > 0 ? f * std::max(0.0, betaNet(pending_) - betaNet(previous)) / q / q / eta / 60 : 0;
    // Breathing that air for a minute, in microsievert.
    const double perHour = 1e6 * settings_.breathingRate / 8760.0;
    r.alphaDoseMinute = perHour * settings_.alphaDoseCoefficient * alphaConc / 60;
    r.betaDoseMinute = perHour * settings_.betaDoseCoefficient * betaConc / 60;
    return r;
}

Reply Instrument::Recent(uint8_t code, int64_t nowMs) {
    // Recent values need a running measurement; when stopped, all four commands get status 2.
    if (!sampling_) return Status(2);
    Advance(nowMs);
    const Running r = RunningValues(nowMs);
    const bool us = (settings_.modeFlags & ModeUsUnits) != 0;
    const double unit = us ? 0.1 : 1.0;  // microsievert to millirem
    std::vector<uint8_t> data;
    auto pair = [&](double alpha, double beta) {
        PutFloat(data, static_cast<float>(alpha));
        PutFloat(data, static_cast<float>(beta));
    };
    switch (code) {
    case CmdReadRecentStatus: {
        PutWord(data, config_.serial);
        // Elapsed minutes are clamped to what 16 bits can hold.
        PutWord(data, static_cast<uint16_t>(std::clamp(r.elapsedMinutes, 0.0, 65535.0)));
        const double dose = (r.alphaDoseMinute + r.betaDoseMinute) * r.elapsedMinutes;
        // An alarm level of 0 never raises the alarm; the dose is the current minute dose times
        // the elapsed minutes.
        const bool alarm = settings_.alarmLevel > 0 && dose > settings_.alarmLevel;
        // The flag byte holds US units in bit 0 and the alarm in bit 1.
        data.push_back(static_cast<uint8_t>((us ? 1 : 0) | (alarm ? 2 : 0)));
        break;
    }
    case CmdReadRecentRates: pair(r.alphaRate, r.betaRate); break;
    case CmdReadRecentMinuteDoses: pair(r.alphaDoseMinute * unit, r.betaDoseMinute * unit); break;
    // Interval doses are the minute doses times the minutes into the current interval.
    default: pair(r.alphaDoseMinute * r.intervalMinutes * unit, r.betaDoseMinute * r.intervalMinutes * unit); break;
    }
    return Accepted(data);
}

// A download reply is status 0, then the data frames without the last mark, then the end frame
// with code 4; empty data gives only the first and last frames. The reply carries
// DownloadLatencyMs as its extra delay.
Reply Instrument::Download(uint8_t code, int64_t nowMs) {
    const std::vector<uint8_t> data = code == CmdReadSpectrum ? SpectrumData(nowMs) : TimeDistributionData(nowMs);
    Reply reply;
    reply.extraDelayMs = DownloadLatencyMs;
    reply.frames.push_back(Frame{{0}, true});
    for (Frame& frame : DataFrames(data)) reply.frames.push_back(std::move(frame));
    reply.frames.push_back(Frame{{EndOfReplyCode}, true});
    return reply;
}

}  // namespace sim
