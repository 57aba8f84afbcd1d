// Result codes of every instrument, adapter and file-load operation, the one routine
// that turns a code into what the user sees, and the one-line instrument description.
#pragma once

#include <cstdint>

#include <QString>

constexpr uint8_t ResultOk = 0;
constexpr uint8_t ResultNoPort = 1;             // no port open, or the chosen port cannot be opened
constexpr uint8_t ResultBadRequest = 2;         // request length out of range (no message)
constexpr uint8_t ResultNoResponse = 3;         // no reply, or the reply stopped before it was complete
constexpr uint8_t ResultFrameError = 4;         // a reply frame failed a check
constexpr uint8_t ResultUnexpected = 5;         // a status other than accepted or busy
constexpr uint8_t ResultWrongFileFormat = 6;    // a data file refused on loading
constexpr uint8_t ResultWrongLength = 7;        // downloaded data of the wrong length (no message)
constexpr uint8_t ResultNotWholeIntervals = 8;  // time distribution not a whole number of entries (no message)
constexpr uint8_t ResultUnknownModel = 9;       // no known entry size for the model (no message)
constexpr uint8_t ResultInvalidOperation = 12;  // refused in the instrument's present state
constexpr uint8_t ResultModemFailed = 14;       // reserved for modem access
constexpr uint8_t ResultPostExposure = 16;      // stop refused during the 180-minute post-exposure analysis
constexpr uint8_t ResultZigBeeFailed = 17;      // the wireless adapter failed or did not acknowledge
constexpr uint8_t ResultCancelled = 18;         // the user stopped the download; nothing of it was kept

// The fixed message of a code, or an empty text for codes that show nothing
// (code 0 has no fixed message: the caller's success text is shown instead).
QString ResultMessage(uint8_t code);

// What the user is shown for a result: the success text for code 0, the code's fixed
// message otherwise, an empty text for a code without a message.
QString ResultText(uint8_t code, const QString& successText);
// Whether anything is shown for the code (code 0 always shows its success text, even
// an empty one).
bool ResultShown(uint8_t code);

// "Talvik, SN:1234, SW:12", "MODEM, controlled by AT command set", ...
QString DescribeInstrument(uint8_t family, uint8_t model, uint16_t serialNumber, uint8_t firmwareVersion);
