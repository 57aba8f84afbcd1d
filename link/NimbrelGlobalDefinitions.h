// The records shared by the link, the evaluation, the data files and the windows.
//
// TInstrumentData is at the same time the in-memory measurement and the body of a
// data file (".tvk"): its bytes are written and read whole, so every field below sits
// at the offset the file format gives it. The file format is little-endian; the
// records are used as plain memory, which is only right on a little-endian machine,
// and the build refuses any other.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include <QString>

#include "platform/PortHandle.h"

class TTransferWatch;

static_assert(std::endian::native == std::endian::little,
              "the data file and the wire format are little-endian; this build assumes a little-endian host");

// An instrument time stamp: six 16-bit numbers, second first. The instrument sends no
// year; a download fills it from the PC calendar.
struct TInstrumentTime {
    uint16_t Second;
    uint16_t Minute;
    uint16_t Hour;
    uint16_t Day;
    uint16_t Month;
    uint16_t Year;
};
static_assert(sizeof(TInstrumentTime) == 12);

// ModeFlags bits as the instrument reports and accepts them.
constexpr uint8_t ModeBeepOn = 0x01;
constexpr uint8_t ModeButtonLocked = 0x02;
constexpr uint8_t ModeFilterAnalysis = 0x04;
constexpr uint8_t ModeUsUnits = 0x20;

constexpr int MaxIntervals = 2048;
constexpr int MaxChannels = 60;

// One storage interval of the time distribution.
struct TIntervalRecord {
    // Before firmware 12: minutes sampled in the interval. From firmware 12: the share
    // of the interval, in percent, during which the pump did NOT run.
    uint8_t Minutes;
    uint8_t Padding1[3];
    int32_t BetaCounts;    // model 3 only
    int32_t RoiCounts[5];  // ROI1..ROI5
    uint16_t ExtraWord;    // model 5 only
    uint8_t Padding2[2];
};
static_assert(sizeof(TIntervalRecord) == 32);
static_assert(offsetof(TIntervalRecord, Minutes) == 0);
static_assert(offsetof(TIntervalRecord, BetaCounts) == 4);
static_assert(offsetof(TIntervalRecord, RoiCounts) == 8);
static_assert(offsetof(TIntervalRecord, ExtraWord) == 28);

// The measurement as it came from the instrument; byte for byte a data file.
struct TInstrumentData {
    uint8_t DataValid;  // 1 = holds a complete download or a loaded file
    uint8_t Padding1;
    uint16_t IntervalCount;  // 0..2048
    uint8_t Comment[256];    // counted Windows-1252 text: byte 0 is the length
    uint16_t SerialNumber;
    uint8_t DeviceModel;
    uint8_t FirmwareVersion;
    uint16_t UserId;
    uint8_t CountryCode;  // shown as "Label 1"
    uint8_t RegionCode;   // shown as "Label 2"
    uint8_t EntryCode;    // shown as "Label 3"
    uint8_t ModeFlags;
    TInstrumentTime StartTime;
    uint8_t StorageInterval;  // minutes
    uint8_t SpectrumOffset;
    uint8_t InitExtra1;
    uint8_t InitExtra2;
    uint8_t RoiLimits[10];   // ROI1-L, ROI1-H, ... ROI5-H, channels counted from 1
    uint8_t Calibration[4];  // CAL1..CAL4
    uint8_t AlphaCoefficientAux;
    uint8_t BetaDetectionRate;   // percent
    uint16_t BreathingRate;      // m3 per year
    float AlphaDoseCoefficient;  // Sv/Bq
    float BetaDoseCoefficient;   // Sv/Bq
    uint16_t AlarmLevel;         // microsievert
    uint8_t Padding2[2];
    int32_t ChannelCount;  // 60, or 50 for model 1
    int32_t Spectrum[MaxChannels];
    TIntervalRecord Intervals[MaxIntervals];
};

constexpr std::size_t InstrumentDataSize = 66096;
static_assert(sizeof(TInstrumentData) == InstrumentDataSize);
static_assert(offsetof(TInstrumentData, DataValid) == 0);
static_assert(offsetof(TInstrumentData, IntervalCount) == 2);
static_assert(offsetof(TInstrumentData, Comment) == 4);
static_assert(offsetof(TInstrumentData, SerialNumber) == 260);
static_assert(offsetof(TInstrumentData, DeviceModel) == 262);
static_assert(offsetof(TInstrumentData, FirmwareVersion) == 263);
static_assert(offsetof(TInstrumentData, UserId) == 264);
static_assert(offsetof(TInstrumentData, CountryCode) == 266);
static_assert(offsetof(TInstrumentData, RegionCode) == 267);
static_assert(offsetof(TInstrumentData, EntryCode) == 268);
static_assert(offsetof(TInstrumentData, ModeFlags) == 269);
static_assert(offsetof(TInstrumentData, StartTime) == 270);
static_assert(offsetof(TInstrumentData, StorageInterval) == 282);
static_assert(offsetof(TInstrumentData, SpectrumOffset) == 283);
static_assert(offsetof(TInstrumentData, InitExtra1) == 284);
static_assert(offsetof(TInstrumentData, InitExtra2) == 285);
static_assert(offsetof(TInstrumentData, RoiLimits) == 286);
static_assert(offsetof(TInstrumentData, Calibration) == 296);
static_assert(offsetof(TInstrumentData, AlphaCoefficientAux) == 300);
static_assert(offsetof(TInstrumentData, BetaDetectionRate) == 301);
static_assert(offsetof(TInstrumentData, BreathingRate) == 302);
static_assert(offsetof(TInstrumentData, AlphaDoseCoefficient) == 304);
static_assert(offsetof(TInstrumentData, BetaDoseCoefficient) == 308);
static_assert(offsetof(TInstrumentData, AlarmLevel) == 312);
static_assert(offsetof(TInstrumentData, ChannelCount) == 316);
static_assert(offsetof(TInstrumentData, Spectrum) == 320);
static_assert(offsetof(TInstrumentData, Intervals) == 560);
static_assert(sizeof(float) == 4, "e(50) values are IEEE 754 single precision");

// The serial connection as a value. Operations take a copy and use Handle and
// ReadTimeout only; the main window owns the port behind Handle.
constexpr uint8_t FlagDirect = 1;    // the instrument answered directly on the port
constexpr uint8_t FlagWireless = 4;  // reached through the wireless adapter

struct TComPort {
    TPortHandle Handle = NoPort;
    uint32_t ReadTimeout = 5000;  // total read time-out per read call, ms
    uint8_t Flags = 0;            // FlagDirect, FlagWireless; 0 when no port is open
    QString Chain;                // e.g. "ttyUSB0 -> Talvik, SN:1234, SW:12"
    // Who follows the exchanges of this one operation and may cancel them (a download);
    // set on the operation's own copy, never on the window's connection.
    TTransferWatch* Watch = nullptr;
};
