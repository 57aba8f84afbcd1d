// The instrument's command set and the data download. Every operation is a plain
// function of a connection (by value) and an output record returning a result code;
// none of them shows anything. Each allocates its own reply store for the call, stops
// at its first failing step and keeps the values of the steps before it.
#pragma once

#include <cstdint>

#include <QString>

#include "CorvexCommunication.h"
#include "NimbrelGlobalDefinitions.h"

struct TDeviceIdentity {
    uint16_t SerialNumber;
    uint8_t DeviceModel;
    uint8_t FirmwareVersion;
    uint8_t DeviceFamily;
};

struct TInstrumentInfo {
    uint16_t SerialNumber;
    uint8_t DeviceModel;
    uint8_t FirmwareVersion;
    uint8_t SpectrumOffset;
    uint8_t InitExtra1;
    uint8_t InitExtra2;
    uint8_t RoiLimits[10];
    uint8_t Calibration[4];
    uint8_t ModelExtra[2];
};

struct TSetupValues {
    uint16_t UserId;
    uint8_t CountryCode;
    uint8_t RegionCode;
    uint8_t EntryCode;
    uint8_t ModeFlags;
    uint8_t StorageInterval;
    uint16_t AlarmLevel;     // microsievert
    uint16_t BreathingRate;  // m3 per year
    float AlphaDoseCoefficient;
    uint8_t AlphaCoefficientAux;
    float BetaDoseCoefficient;
    uint8_t BetaDetectionRate;
};

struct TRecentValues {
    uint16_t SerialNumber;
    uint16_t ElapsedMinutes;
    uint8_t Flags;  // 1: doses in millirem (else microsievert); 2: alarm
    float AlphaCountRate;
    float BetaCountRate;
    float AlphaDoseMinute;
    float BetaDoseMinute;
    float AlphaDoseInterval;
    float BetaDoseInterval;
};
constexpr uint8_t RecentDosesInMillirem = 1;
constexpr uint8_t RecentAlarm = 2;

struct TDownloadRecord {
    uint8_t DownloadComplete;  // 1 when the download succeeded with at least one interval
    TInstrumentInfo Info;
    TSetupValues Setup;
    uint16_t IntervalCount;
    TInstrumentTime StartTime;
    int32_t ChannelCount;
    int32_t Spectrum[MaxChannels];
    TIntervalRecord Intervals[MaxIntervals];
};

// Setup defaults for instruments that are not asked for their coefficients.
constexpr uint16_t DefaultBreathingRate = 8100;
constexpr float DefaultAlphaDoseCoefficient = 4.7e-5f;
constexpr float DefaultBetaDoseCoefficient = 1.5e-7f;

uint8_t IdentifyInstrument(TComPort connection, TDeviceIdentity& identity);
uint8_t ReadInstrumentInfo(TComPort connection, TInstrumentInfo& info);
uint8_t ReadSetup(TComPort connection, TSetupValues& setup);
uint8_t WriteSetup(TComPort connection, const TSetupValues& setup);
// text receives the PC's date (short date form), a blank and its time (long time form).
uint8_t SetInstrumentClock(TComPort connection, QString& text);
uint8_t SwitchOffInstrument(TComPort connection);
uint8_t StartMeasurement(TComPort connection);
uint8_t StopMeasurement(TComPort connection);
uint8_t QueryRecentValues(TComPort connection, TRecentValues& values);

uint8_t DownloadData(TComPort connection, TDownloadRecord& download);

// The answer of an open-ended reply: the payloads of its data frames (those without
// the last-frame mark) joined in order of arrival. Room for a full reply store.
struct TJoinedReply {
    uint8_t Bytes[ReplyStoreSlots * MaxPayload];
    int32_t Length;
};
// The longest answer the instrument can describe: its time distribution carries its
// own length in 16 bits.
constexpr int32_t MaxJoinedLength = 0xFFFF;
// store must hold a successful transaction (FrameCount set).
void JoinReplyPayloads(const TReplyStore& store, TJoinedReply& joined);

// Both take the model (and the firmware version) from download.Info and store nothing
// unless they return 0. DecodeSpectrum: 0, or 7 for a wrong length.
// DecodeTimeDistribution: 0; 7 when the data disagree with their own length field or
// are shorter than the header; 8 when not a whole number of entries; 9 for a model
// without a known entry size; 5 for more intervals than the record holds (2048).
uint8_t DecodeSpectrum(const uint8_t* data, int length, TDownloadRecord& download);
uint8_t DecodeTimeDistribution(const uint8_t* data, int length, TDownloadRecord& download);
// Bytes of one time distribution entry for a model and firmware; 0 when unknown.
int TimeDistributionEntrySize(uint8_t model, uint8_t firmwareVersion);

// Copies a successful download into the instrument data record and sets DataValid;
// the comment stays as it was.
void CopyDownloadToRecord(const TDownloadRecord& download, TInstrumentData& data);
