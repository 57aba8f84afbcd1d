// The instrument's command set and the data download. Every operation is a plain
// function of a connection (by value) and an output record returning a result code;
// none of them shows anything. Each allocates its own reply store for the call, stops
// at its first failing step and keeps the values of the steps before it.
#pragma once

#include <cstdint>

#include <QString>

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
uint8_t DecodeSpectrum(const uint8_t* data, int length, TDownloadRecord& download);
uint8_t DecodeTimeDistribution(const uint8_t* data, int length, TDownloadRecord& download);

// Copies a successful download into the instrument data record and sets DataValid;
// the comment stays as it was.
void CopyDownloadToRecord(const TDownloadRecord& download, TInstrumentData& data);
