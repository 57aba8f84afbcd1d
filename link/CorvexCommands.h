// The instrument's command codes: the first payload byte of every request. The
// wireless adapter's own codes are in wireless/ZigBeeAccess.h.
#pragma once

#include <cstdint>

// Settings, written.
constexpr uint8_t CmdWriteLabels = 0x20;     // country, region and entry code
constexpr uint8_t CmdWriteUserSetup = 0x21;  // user ID, alarm level (and more, by model)
constexpr uint8_t CmdSetClock = 0x30;        // second, minute, hour, day, month: no year
constexpr uint8_t CmdWriteMode = 0x31;       // mode flags, storage interval
// Sampling.
constexpr uint8_t CmdRunSampling = 0x32;  // START, second step
constexpr uint8_t CmdStopSampling = 0x33;
constexpr uint8_t CmdClearData = 0x34;  // START, first step
constexpr uint8_t CmdSwitchOff = 0x35;
// Identity and the values fixed at the factory.
constexpr uint8_t CmdIdentify = 0x40;
constexpr uint8_t CmdReadRoiLimits = 0x41;      // spectrum offset, ROI1-L .. ROI3-H
constexpr uint8_t CmdReadMoreRoiLimits = 0x42;  // ROI4-L .. ROI5-H, two further values
constexpr uint8_t CmdReadCalibration = 0x43;
constexpr uint8_t CmdReadModelExtra = 0x44;  // two bytes, some models only
// Settings, read.
constexpr uint8_t CmdReadLabels = 0x50;
constexpr uint8_t CmdReadUserSetup = 0x51;
constexpr uint8_t CmdReadMode = 0x53;
// The two downloads, open-ended replies.
constexpr uint8_t CmdReadSpectrum = 0x60;
constexpr uint8_t CmdReadTimeDistribution = 0x61;
// Dose coefficients, on the models that keep them.
constexpr uint8_t CmdWriteAlphaCoefficient = 0x70;
constexpr uint8_t CmdReadAlphaCoefficient = 0x71;
constexpr uint8_t CmdWriteBetaCoefficient = 0x72;
constexpr uint8_t CmdReadBetaCoefficient = 0x73;
// Running values while sampling.
constexpr uint8_t CmdReadRecentStatus = 0x80;  // serial, elapsed minutes, flags
constexpr uint8_t CmdReadRecentRates = 0x81;
constexpr uint8_t CmdReadRecentMinuteDoses = 0x82;
constexpr uint8_t CmdReadRecentIntervalDoses = 0x83;

// Reply status bytes (payload byte 1) that mean more than "refused".
constexpr uint8_t StatusAccepted = 0;
constexpr uint8_t StatusInvalidOperation = 1;  // refused in the present state
constexpr uint8_t StatusNotSampling = 2;       // to the recent-value requests
constexpr uint8_t StatusPostExposure = 5;      // to a stop during the 180-minute analysis
