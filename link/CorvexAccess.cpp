#include "CorvexAccess.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CorvexCommands.h"
#include "InstrumentModels.h"
#include "LinkLog.h"
#include "NimbrelErrors.h"
#include "platform/Clock.h"
#include "platform/RegionalSettings.h"
#include "platform/TransferWatch.h"

namespace {

// Little-endian fields of a reply. p points at the first byte of the field.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
float F32(const uint8_t* p) {
    const uint32_t bits = U32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t FloatByte(float value, int index) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<uint8_t>(bits >> (8 * index));
}

// The status byte of an accepted transaction as a result code. Status 5 to a stop is
// the instrument's 180-minute post-exposure analysis; status 2 to a recent-value
// request means it is not sampling.
uint8_t StatusResult(uint8_t code, uint8_t status) {
    if (status == StatusAccepted) return ResultOk;
    LogFailure(LogLink, QStringLiteral("request %1 refused: status %2").arg(Hex(code)).arg(status));
    if (status == StatusInvalidOperation) return ResultInvalidOperation;
    if (status == StatusPostExposure && code == CmdStopSampling) return ResultPostExposure;
    if (status == StatusNotSampling && code >= CmdReadRecentStatus && code <= CmdReadRecentIntervalDoses)
        return ResultInvalidOperation;
    return ResultUnexpected;
}

// A download that is refused: logged as it is reported, with its reason.
uint8_t Refuse(uint8_t result, const QString& reason) {
    LogFailure(LogLink, reason);
    return result;
}

std::unique_ptr<TReplyStore> NewStore() { return std::make_unique<TReplyStore>(); }

// Payload of the single-frame reply: [0] is the status, [k - 1] the protocol's byte k.
const uint8_t* Reply(const TReplyStore& store) { return store.Slots[0].Payload; }

// One single-frame request. Slot 1 is cleared first, so that a reply shorter than the
// command's answer reads as zeros rather than as the previous step's bytes.
uint8_t Ask(const TComPort& connection, TReplyStore& store, uint8_t code,
            std::initializer_list<uint8_t> arguments = {}) {
    std::memset(&store.Slots[0], 0, sizeof store.Slots[0]);
    const uint8_t result = Transact(connection, MakeRequest(code, arguments), PacingDelayMs, 1, EndOfReply, store);
    if (result != ResultOk) return result;
    return StatusResult(code, Reply(store)[0]);
}

uint8_t ReadInfoWith(const TComPort& connection, TReplyStore& store, TInstrumentInfo& info) {
    uint8_t result = Ask(connection, store, CmdIdentify);
    if (result != ResultOk) return result;
    const uint8_t* p = Reply(store);
    info.DeviceModel = p[1];
    info.FirmwareVersion = p[2];
    info.SerialNumber = U16(p + 3);

    // ROI limits and the two extra values travel one less than they are meant.
    if ((result = Ask(connection, store, CmdReadRoiLimits)) != ResultOk) return result;
    info.SpectrumOffset = p[1];
    for (int i = 0; i < 6; ++i) info.RoiLimits[i] = static_cast<uint8_t>(p[2 + i] + 1);

    if ((result = Ask(connection, store, CmdReadMoreRoiLimits)) != ResultOk) return result;
    for (int i = 0; i < 4; ++i) info.RoiLimits[6 + i] = static_cast<uint8_t>(p[1 + i] + 1);
    info.InitExtra1 = static_cast<uint8_t>(p[5] + 1);
    info.InitExtra2 = static_cast<uint8_t>(p[6] + 1);

    if ((result = Ask(connection, store, CmdReadCalibration)) != ResultOk) return result;
    for (int i = 0; i < 4; ++i) info.Calibration[i] = p[1 + i];

    if (ModelRules(info.DeviceModel, info.FirmwareVersion).ModelExtra) {
        if ((result = Ask(connection, store, CmdReadModelExtra)) != ResultOk) return result;
        info.ModelExtra[0] = p[1];
        info.ModelExtra[1] = p[2];
    }
    return ResultOk;
}

void SetDefaultCoefficients(TSetupValues& setup) {
    setup.BreathingRate = DefaultBreathingRate;
    setup.AlphaDoseCoefficient = DefaultAlphaDoseCoefficient;
    setup.BetaDoseCoefficient = DefaultBetaDoseCoefficient;
}

// An instrument that keeps its dose coefficients is asked for them once everything
// else has been read.
uint8_t ReadCoefficients(const TComPort& connection, TReplyStore& store, TSetupValues& setup) {
    const uint8_t* p = Reply(store);
    uint8_t result = Ask(connection, store, CmdReadAlphaCoefficient);
    if (result != ResultOk) {
        // The breathing rate came from the instrument; the coefficients it could not
        // give are replaced by the defaults so that they are never left undefined.
        setup.AlphaDoseCoefficient = DefaultAlphaDoseCoefficient;
        setup.BetaDoseCoefficient = DefaultBetaDoseCoefficient;
        return result;
    }
    setup.AlphaDoseCoefficient = F32(p + 1);
    setup.AlphaCoefficientAux = p[5];
    if ((result = Ask(connection, store, CmdReadBetaCoefficient)) != ResultOk) {
        setup.BetaDoseCoefficient = DefaultBetaDoseCoefficient;
        return result;
    }
    setup.BetaDoseCoefficient = F32(p + 1);
    setup.BetaDetectionRate = p[5];
    return ResultOk;
}

// The settings of an instrument whose identity has been read (result: that read's);
// its model and firmware decide whether it keeps dose coefficients.
uint8_t ReadSetupFor(const TComPort& connection, TReplyStore& store, const TInstrumentInfo& info, uint8_t result,
                     TSetupValues& setup) {
    const uint8_t* p = Reply(store);
    if (result == ResultOk && (result = Ask(connection, store, CmdReadUserSetup)) == ResultOk) {
        setup.UserId = U16(p + 1);
        setup.AlarmLevel = U16(p + 3);
        setup.BreathingRate = U16(p + 5);
    }
    if (result == ResultOk && (result = Ask(connection, store, CmdReadLabels)) == ResultOk) {
        setup.CountryCode = p[1];
        setup.RegionCode = p[2];
        setup.EntryCode = p[3];
    }
    if (result == ResultOk && (result = Ask(connection, store, CmdReadMode)) == ResultOk) {
        setup.ModeFlags = p[1];
        setup.StorageInterval = p[2];
    }
    if (result == ResultOk && ModelRules(info.DeviceModel, info.FirmwareVersion).DoseCoefficients)
        return ReadCoefficients(connection, store, setup);
    SetDefaultCoefficients(setup);
    return result;
}

uint8_t ReadSetupWith(const TComPort& connection, TReplyStore& store, TSetupValues& setup) {
    TInstrumentInfo info{};
    const uint8_t result = ReadInfoWith(connection, store, info);
    return ReadSetupFor(connection, store, info, result, setup);
}

uint8_t WriteUserSetup(const TComPort& connection, TReplyStore& store, const TInstrumentInfo& info,
                       const TSetupValues& setup) {
    switch (ModelRules(info.DeviceModel, info.FirmwareVersion).SetupForm) {
    case TUserSetupForm::None: return ResultOk;
    case TUserSetupForm::RateAndAlarmHundreds:
        // The older Talvik keeps the alarm level in hundreds of microsievert.
        return Ask(connection, store, CmdWriteUserSetup,
                   {Low(setup.UserId), High(setup.UserId), setup.BetaDetectionRate,
                    static_cast<uint8_t>(setup.AlarmLevel / 100)});
    case TUserSetupForm::AlarmAndBreathing:
        return Ask(connection, store, CmdWriteUserSetup,
                   {Low(setup.UserId), High(setup.UserId), Low(setup.AlarmLevel), High(setup.AlarmLevel),
                    Low(setup.BreathingRate), High(setup.BreathingRate)});
    case TUserSetupForm::AlarmLevel:
        return Ask(connection, store, CmdWriteUserSetup,
                   {Low(setup.UserId), High(setup.UserId), Low(setup.AlarmLevel), High(setup.AlarmLevel)});
    }
    return ResultOk;
}

uint8_t WriteCoefficients(const TComPort& connection, TReplyStore& store, const TSetupValues& setup) {
    const float alpha = setup.AlphaDoseCoefficient;
    const uint8_t result = Ask(connection, store, CmdWriteAlphaCoefficient,
                               {FloatByte(alpha, 0), FloatByte(alpha, 1), FloatByte(alpha, 2), FloatByte(alpha, 3),
                                setup.AlphaCoefficientAux});
    if (result != ResultOk) return result;
    const float beta = setup.BetaDoseCoefficient;
    return Ask(
        connection, store, CmdWriteBetaCoefficient,
        {FloatByte(beta, 0), FloatByte(beta, 1), FloatByte(beta, 2), FloatByte(beta, 3), setup.BetaDetectionRate});
}

// The frames a download reply will have: its status frame, the data frames that carry
// the answer, each as long as the first of them, and its end frame.
class DownloadLength final : public ReplyLength {
public:
    // bytes: the answer's length when the request tells it (the spectrum's, by the
    // model); -1 when the answer's first two bytes say it (the time distribution).
    explicit DownloadLength(int bytes) : bytes_(bytes) {}

    int ExpectedFrames(const TReplyStore& store, int frames) override {
        for (; counted_ < frames; ++counted_) {
            const TFrameSlot& slot = store.Slots[counted_];
            if (slot.Mark != 0) continue;
            if (frameBytes_ == 0) {
                frameBytes_ = slot.Length;
                if (bytes_ < 0 && slot.Length >= 2) bytes_ = U16(slot.Payload);
            }
            received_ += slot.Length;
        }
        const TFrameSlot& last = store.Slots[frames - 1];
        if (frames > 1 && last.Mark == 1 && last.Payload[0] == EndOfReply) return frames;
        if (frameBytes_ == 0 || bytes_ < 0) return 0;
        const int left = std::max(bytes_ - received_, 0);
        return frames + (left + frameBytes_ - 1) / frameBytes_ + 1;
    }

private:
    int bytes_;
    int counted_ = 0;
    int frameBytes_ = 0;
    int received_ = 0;
};

// Sends an open-ended download request and joins its data frames.
uint8_t FetchJoined(const TComPort& connection, TReplyStore& store, uint8_t code, int answerBytes,
                    TJoinedReply& joined) {
    DownloadLength length(answerBytes);
    const uint8_t result = Transact(connection, MakeRequest(code), PacingDelayMs, 0, EndOfReply, store, &length);
    if (result != ResultOk) return result;
    const uint8_t status = store.Slots[0].Payload[0];
    if (status != StatusAccepted) return StatusResult(code, status);
    JoinReplyPayloads(store, joined);
    // More data than any answer of the instrument can be: a broken line or device.
    if (joined.Length > MaxJoinedLength)
        return Refuse(ResultUnexpected, QStringLiteral("request %1: %2 bytes of data, more than any answer holds (%3)")
                                            .arg(Hex(code))
                                            .arg(joined.Length)
                                            .arg(MaxJoinedLength));
    return ResultOk;
}

}  // namespace

uint8_t IdentifyInstrument(TComPort connection, TDeviceIdentity& identity) {
    auto store = NewStore();
    const uint8_t result = Ask(connection, *store, CmdIdentify);
    if (result != ResultOk) return result;
    const uint8_t* p = Reply(*store);
    identity.DeviceModel = p[1];
    identity.FirmwareVersion = p[2];
    identity.SerialNumber = U16(p + 3);
    // Models 1 to 6 are the instrument family; others (the adapter is model 200) say
    // which family they belong to.
    identity.DeviceFamily = identity.DeviceModel > HighestInstrumentModel ? p[5] : 1;
    return ResultOk;
}

uint8_t ReadInstrumentInfo(TComPort connection, TInstrumentInfo& info) {
    auto store = NewStore();
    return ReadInfoWith(connection, *store, info);
}

uint8_t ReadSetup(TComPort connection, TSetupValues& setup) {
    auto store = NewStore();
    return ReadSetupWith(connection, *store, setup);
}

uint8_t WriteSetup(TComPort connection, const TSetupValues& setup) {
    auto store = NewStore();
    TInstrumentInfo info{};
    // Which requests the instrument takes depends on its model and firmware; nothing
    // is written to an instrument that could not say what it is.
    uint8_t result = ReadInfoWith(connection, *store, info);
    if (result != ResultOk) return result;
    if ((result = Ask(connection, *store, CmdWriteMode, {setup.ModeFlags, setup.StorageInterval})) != ResultOk)
        return result;
    if ((result = Ask(connection, *store, CmdWriteLabels, {setup.CountryCode, setup.RegionCode, setup.EntryCode})) !=
        ResultOk)
        return result;
    if ((result = WriteUserSetup(connection, *store, info, setup)) != ResultOk) return result;
    if (ModelRules(info.DeviceModel, info.FirmwareVersion).DoseCoefficients)
        return WriteCoefficients(connection, *store, setup);
    return ResultOk;
}

uint8_t SetInstrumentClock(TComPort connection, QString& text) {
    auto store = NewStore();
    // One reading of the PC's clock, so that date and time belong together at midnight.
    const QDateTime now = ActiveClock().LocalDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // The instrument keeps no year.
    const uint8_t result =
        Ask(connection, *store, CmdSetClock,
            {static_cast<uint8_t>(time.second()), static_cast<uint8_t>(time.minute()),
             static_cast<uint8_t>(time.hour()), static_cast<uint8_t>(date.day()), static_cast<uint8_t>(date.month())});
    if (result == ResultOk)
        text = date.toString(Regional().shortDate) + QLatin1Char(' ') + time.toString(Regional().longTime);
    else if (result == ResultUnexpected || result == ResultInvalidOperation)
        text.clear();  // refused; after a line failure the text stays as it was
    return result;
}

uint8_t SwitchOffInstrument(TComPort connection) {
    auto store = NewStore();
    return Ask(connection, *store, CmdSwitchOff);
}

uint8_t StartMeasurement(TComPort connection) {
    auto store = NewStore();
    // 0x34 clears the stored data; only then may sampling start.
    const uint8_t result = Ask(connection, *store, CmdClearData);
    if (result != ResultOk) return result;
    return Ask(connection, *store, CmdRunSampling);
}

uint8_t StopMeasurement(TComPort connection) {
    auto store = NewStore();
    return Ask(connection, *store, CmdStopSampling);
}

uint8_t QueryRecentValues(TComPort connection, TRecentValues& values) {
    auto store = NewStore();
    const uint8_t* p = Reply(*store);
    uint8_t result = Ask(connection, *store, CmdReadRecentRates);
    if (result != ResultOk) return result;
    values.AlphaCountRate = F32(p + 1);
    values.BetaCountRate = F32(p + 5);
    if ((result = Ask(connection, *store, CmdReadRecentMinuteDoses)) != ResultOk) return result;
    values.AlphaDoseMinute = F32(p + 1);
    values.BetaDoseMinute = F32(p + 5);
    if ((result = Ask(connection, *store, CmdReadRecentIntervalDoses)) != ResultOk) return result;
    values.AlphaDoseInterval = F32(p + 1);
    values.BetaDoseInterval = F32(p + 5);
    if ((result = Ask(connection, *store, CmdReadRecentStatus)) != ResultOk) return result;
    values.SerialNumber = U16(p + 1);
    values.ElapsedMinutes = U16(p + 3);
    values.Flags = p[5];
    return ResultOk;
}

// ---- the data download ----

void JoinReplyPayloads(const TReplyStore& store, TJoinedReply& joined) {
    const int frames = store.FrameCount <= ReplyStoreSlots ? store.FrameCount : ReplyStoreSlots;
    int32_t length = 0;
    for (int i = 0; i < frames; ++i) {
        const TFrameSlot& slot = store.Slots[i];
        if (slot.Mark != 0) continue;  // the status and end frames carry no data
        const int n = slot.Length <= MaxPayload ? slot.Length : MaxPayload;
        std::memcpy(joined.Bytes + length, slot.Payload, n);
        length += n;
    }
    joined.Length = length;
}

int TimeDistributionEntrySize(uint8_t model, uint8_t firmwareVersion) {
    return ModelRules(model, firmwareVersion).EntrySize;
}

uint8_t DecodeSpectrum(const uint8_t* data, int length, TDownloadRecord& download) {
    const TModelRules& rules = ModelRules(download.Info.DeviceModel, download.Info.FirmwareVersion);
    const int channels = rules.SpectrumChannels;
    const int width = rules.ChannelBytes;
    if (!data || length != channels * width)
        return Refuse(ResultWrongLength, QStringLiteral("spectrum of model %1: expected %2 bytes, got %3")
                                             .arg(download.Info.DeviceModel)
                                             .arg(channels * width)
                                             .arg(length));
    download.ChannelCount = channels;
    std::memset(download.Spectrum, 0, sizeof download.Spectrum);
    for (int k = 0; k < channels; ++k) {
        const uint8_t* p = data + k * width;
        // Three-byte channels are unsigned counts; four-byte ones signed.
        download.Spectrum[k] = width == 3 ? static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16) : I32(p);
    }
    return ResultOk;
}

namespace {

constexpr int TimeDistributionHeader = 6;

void DecodeEntry(const uint8_t* e, const TModelRules& rules, TIntervalRecord& record) {
    record = TIntervalRecord{};
    record.Minutes = e[0];
    const int width = rules.RoiCountBytes;
    for (int i = 0; i < 5; ++i) record.RoiCounts[i] = width == 2 ? U16(e + 1 + 2 * i) : I32(e + 1 + 4 * i);
    if (rules.BetaCounts) record.BetaCounts = I32(e + 21);
    if (rules.ExtraWord) record.ExtraWord = static_cast<uint16_t>(e[21] << 8 | e[22]);  // high byte first
}

// The instrument sends no year: the measurement started in the PC's current year,
// or in the one before when its month lies ahead (started in December, read in January).
uint16_t StartYear(uint8_t startMonth) {
    const QDate today = ActiveClock().LocalDateTime().date();
    return static_cast<uint16_t>(startMonth > today.month() ? today.year() - 1 : today.year());
}

}  // namespace

uint8_t DecodeTimeDistribution(const uint8_t* data, int length, TDownloadRecord& download) {
    const TModelRules& rules = ModelRules(download.Info.DeviceModel, download.Info.FirmwareVersion);
    const int entrySize = rules.EntrySize;
    if (entrySize == 0)
        return Refuse(ResultUnknownModel,
                      QStringLiteral("time distribution of model %1 firmware %2: no known entry size")
                          .arg(download.Info.DeviceModel)
                          .arg(download.Info.FirmwareVersion));
    if (!data || length < TimeDistributionHeader || U16(data) != length)
        return Refuse(ResultWrongLength, QStringLiteral("time distribution: %1 bytes arrived, its length field says %2")
                                             .arg(length)
                                             .arg(data && length >= 2 ? U16(data) : -1));
    if ((length - TimeDistributionHeader) % entrySize != 0)
        return Refuse(
            ResultNotWholeIntervals,
            QStringLiteral("time distribution: %1 bytes after the header are no whole number of %2-byte entries")
                .arg(length - TimeDistributionHeader)
                .arg(entrySize));
    const int count = (length - TimeDistributionHeader) / entrySize;
    // More intervals than the record (and the data file) can hold.
    if (count > MaxIntervals)
        return Refuse(ResultUnexpected,
                      QStringLiteral("time distribution: %1 intervals, more than the record holds (%2)")
                          .arg(count)
                          .arg(MaxIntervals));

    download.IntervalCount = static_cast<uint16_t>(count);
    download.StartTime = TInstrumentTime{0, data[2], data[3], data[4], data[5], StartYear(data[5])};
    std::memset(download.Intervals, 0, sizeof download.Intervals);
    for (int i = 0; i < count; ++i)
        DecodeEntry(data + TimeDistributionHeader + i * entrySize, rules, download.Intervals[i]);
    return ResultOk;
}

namespace {
void Step(const TComPort& connection, TTransferStep step) {
    if (connection.Watch) connection.Watch->Step(step);
}
}  // namespace

uint8_t DownloadData(TComPort connection, TDownloadRecord& download) {
    download.DownloadComplete = 0;
    Step(connection, TTransferStep::Settings);
    auto store = NewStore();
    uint8_t result = ReadInfoWith(connection, *store, download.Info);
    if (result != ResultOk) return result;
    // The settings belong to the instrument just identified; reading its identity
    // again for them would only repeat the same four or five requests and answers.
    if ((result = ReadSetupFor(connection, *store, download.Info, result, download.Setup)) != ResultOk) return result;

    auto joined = std::make_unique<TJoinedReply>();
    const TModelRules& rules = ModelRules(download.Info.DeviceModel, download.Info.FirmwareVersion);
    Step(connection, TTransferStep::Spectrum);
    if ((result = FetchJoined(connection, *store, CmdReadSpectrum, rules.SpectrumChannels * rules.ChannelBytes,
                              *joined)) != ResultOk)
        return result;
    if ((result = DecodeSpectrum(joined->Bytes, joined->Length, download)) != ResultOk) return result;
    Step(connection, TTransferStep::TimeDistribution);
    if ((result = FetchJoined(connection, *store, CmdReadTimeDistribution, -1, *joined)) != ResultOk) return result;
    if ((result = DecodeTimeDistribution(joined->Bytes, joined->Length, download)) != ResultOk) return result;
    if (download.IntervalCount > 0) download.DownloadComplete = 1;
    return ResultOk;
}

void CopyDownloadToRecord(const TDownloadRecord& download, TInstrumentData& data) {
    const TInstrumentInfo& info = download.Info;
    const TSetupValues& setup = download.Setup;
    data.DataValid = 1;
    data.DeviceModel = info.DeviceModel;
    data.SerialNumber = info.SerialNumber;
    data.FirmwareVersion = info.FirmwareVersion;
    data.SpectrumOffset = info.SpectrumOffset;
    data.InitExtra1 = info.InitExtra1;
    data.InitExtra2 = info.InitExtra2;
    std::memcpy(data.RoiLimits, info.RoiLimits, sizeof data.RoiLimits);
    std::memcpy(data.Calibration, info.Calibration, sizeof data.Calibration);
    data.UserId = setup.UserId;
    data.CountryCode = setup.CountryCode;
    data.RegionCode = setup.RegionCode;
    data.EntryCode = setup.EntryCode;
    data.ModeFlags = setup.ModeFlags;
    data.StorageInterval = setup.StorageInterval;
    data.AlarmLevel = setup.AlarmLevel;
    data.BreathingRate = setup.BreathingRate;
    data.AlphaDoseCoefficient = setup.AlphaDoseCoefficient;
    data.AlphaCoefficientAux = setup.AlphaCoefficientAux;
    data.BetaDoseCoefficient = setup.BetaDoseCoefficient;
    data.BetaDetectionRate = setup.BetaDetectionRate;
    data.IntervalCount = download.IntervalCount;
    data.StartTime = download.StartTime;
    // From the channel count on, both records have the same layout.
    static_assert(sizeof(TDownloadRecord) - offsetof(TDownloadRecord, ChannelCount) ==
                  sizeof(TInstrumentData) - offsetof(TInstrumentData, ChannelCount));
    std::memcpy(&data.ChannelCount, &download.ChannelCount,
                sizeof(TInstrumentData) - offsetof(TInstrumentData, ChannelCount));
}
