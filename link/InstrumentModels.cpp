#include "InstrumentModels.h"

namespace {

using Form = TUserSetupForm;

// Model 1 is the oldest: 50 channels in three bytes, 16-bit ROI counts. Models 2 and
// 5 with firmware 10 wrote 32-byte entries; their other firmware the short ones.
// Only model 3 (this program's instrument) counts beta, and from firmware 10 on it
// keeps its dose coefficients and takes the alarm level whole.
constexpr TModelRules Table[] = {
    // model, firmware from-to, name, channels, bytes, entry, ROI bytes, beta, extra word, setup, e(50), 0x44
    {1, 0, 255, "Corvex, SN:", 50, 3, 11, 2, false, false, Form::AlarmLevel, false, true},
    {2, 0, 9, "Corvex-PRO, SN:", 60, 4, 21, 4, false, false, Form::AlarmLevel, false, true},
    {2, 10, 10, "Corvex-PRO, SN:", 60, 4, 32, 4, false, false, Form::AlarmLevel, false, true},
    {2, 11, 255, "Corvex-PRO, SN:", 60, 4, 21, 4, false, false, Form::AlarmLevel, false, true},
    {3, 0, 9, "Talvik, SN:", 60, 4, 25, 4, true, false, Form::RateAndAlarmHundreds, false, false},
    {3, 10, 255, "Talvik, SN:", 60, 4, 25, 4, true, false, Form::AlarmAndBreathing, true, false},
    {4, 0, 255, "Brinmark, SN:", 60, 4, 21, 4, false, false, Form::AlarmLevel, false, true},
    {5, 0, 9, "Ostrand-R, SN:", 60, 4, 23, 4, false, true, Form::None, false, true},
    {5, 10, 10, "Ostrand-R, SN:", 60, 4, 32, 4, false, true, Form::None, false, true},
    {5, 11, 255, "Ostrand-R, SN:", 60, 4, 23, 4, false, true, Form::None, false, true},
    {6, 0, 255, "Ostrand-P, SN:", 60, 4, 21, 4, false, false, Form::None, false, false},
};

constexpr TModelRules Unknown = {0, 0, 255, "", 60, 4, 0, 4, false, false, Form::None, false, false};

}  // namespace

const TModelRules& ModelRules(uint8_t model, uint8_t firmwareVersion) {
    for (const TModelRules& row : Table)
        if (row.Model == model && firmwareVersion >= row.FirmwareFrom && firmwareVersion <= row.FirmwareTo) return row;
    return Unknown;
}

bool KnownModel(uint8_t model) {
    for (const TModelRules& row : Table)
        if (row.Model == model) return true;
    return false;
}

const char* ModelName(uint8_t model) {
    for (const TModelRules& row : Table)
        if (row.Model == model) return row.Name;
    return "";
}

std::span<const TModelRules> ModelTable() { return Table; }
