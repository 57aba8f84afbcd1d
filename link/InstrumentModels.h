// What differs between the instrument models, and for some models between firmware
// versions: one row per model and firmware range. The link, the simulator and the
// tests read this table; nothing else asks which model it talks to.
//
// Models 1 to 6 are family 1 and say nothing more of themselves; every other model
// (the wireless adapter is 200) reports its family in the identify reply.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t HighestInstrumentModel = 6;

// What the user setup request (0x21) carries after the user ID.
enum class TUserSetupForm : uint8_t {
    None,                  // not sent: the model takes no user setup
    AlarmLevel,            // alarm level (16-bit)
    RateAndAlarmHundreds,  // beta detection rate (byte), alarm level / 100 (byte)
    AlarmAndBreathing,     // alarm level, breathing rate (16-bit each)
};

struct TModelRules {
    uint8_t Model;
    uint8_t FirmwareFrom, FirmwareTo;  // the range this row covers, both included
    const char* Name;                  // the description's prefix, up to the serial number
    // Spectrum: channels and bytes per channel (3: 24-bit unsigned, 4: 32-bit signed).
    uint8_t SpectrumChannels;
    uint8_t ChannelBytes;
    // Time distribution: bytes per interval entry (0: cannot be decoded), the width of
    // its five ROI counts, and the values that follow them at byte 21.
    uint8_t EntrySize;
    uint8_t RoiCountBytes;
    bool BetaCounts;  // 32-bit little-endian
    bool ExtraWord;   // 16-bit, high byte first
    TUserSetupForm SetupForm;
    bool DoseCoefficients;  // keeps its own e(50) values and detection rate (0x70-0x73)
    bool ModelExtra;        // answers 0x44 with two bytes of its own
};

// What an interval's first byte holds, the same for every model: before firmware 12
// the minutes sampled in it, from firmware 12 on the share of it, in percent, during
// which the pump stood still.
constexpr bool IntervalHoldsPumpStopShare(uint8_t firmwareVersion) { return firmwareVersion >= 12; }

// The row of a model and firmware; for a model outside the table the rules of an
// unknown device: a 60-channel spectrum, no decodable time distribution, nothing
// optional asked or written.
const TModelRules& ModelRules(uint8_t model, uint8_t firmwareVersion);
// Whether the model has a row (some firmware of it).
bool KnownModel(uint8_t model);
// The description's prefix of a family-1 model ("Talvik, SN:"); empty when unknown.
const char* ModelName(uint8_t model);
std::span<const TModelRules> ModelTable();
