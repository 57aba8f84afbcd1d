// Collecting at the end of a shift: every instrument a port reaches is read and saved
// in one go, the one on a cable or each instrument of the wireless adapter's network
// in turn. One instrument that fails does not stop the others.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "Operations.h"

struct TCollectOptions {
    // Online is READ: sampling goes on. StopFirst is STOP, which asks the user before
    // each instrument.
    TFetch Fetch = TFetch::Online;
    QString Comment;   // stored in every saved file
    QString DataRoot;  // files go to DATA/USER_ID_<id>/ below it
};

enum class TSaveFailure : uint8_t { None, Conversion, FileSystem };

// What became of one instrument (its last attempt).
struct TCollected {
    bool Wireless = false;
    uint16_t NetworkAddress = 0;  // behind the adapter
    bool Addressed = false;       // behind the adapter: the connect request was acknowledged
    uint16_t SerialNumber = 0;    // from identify; from the adapter's list until identify answered
    bool Downloaded = false;      // UserId and IntervalCount are the download's
    uint16_t UserId = 0;
    uint16_t IntervalCount = 0;
    int Attempts = 0;       // 0: not tried, the adapter had stopped answering
    bool Declined = false;  // the STOP question was answered No: nothing read, not retried
    uint8_t Code = ResultOk;
    TSaveFailure SaveFailure = TSaveFailure::None;
    // The failure's message (empty for a code without one), the save's error, or the
    // no-data text of a download without intervals (then nothing is saved).
    QString Text;
    QString SavedFile;  // full path

    bool Failed() const { return Code != ResultOk || SaveFailure != TSaveFailure::None; }
};

struct TCollection {
    // A failure before any instrument: the port cannot be opened, nothing answers,
    // or the adapter's list cannot be read. Instruments is then empty.
    uint8_t Code = ResultOk;
    std::vector<TCollected> Instruments;
};

// Told as the collection goes on; either may be empty.
struct TCollectReport {
    // Before each attempt at instrument index (from 1) of count; attempt 2 is the retry.
    std::function<void(int index, int count, int attempt, const TCollected& instrument)> Starting;
    std::function<void(const TCollected& instrument)> Collected;
};

// Opens the device and identifies what answers. An instrument is read on its own;
// behind the adapter each listed instrument is addressed, identified, read and saved,
// and the network closed again after it, whatever happened (an adapter left relaying
// would answer the next request as that instrument). An empty network is told to the user
// ("No instruments associated!"), and nothing is read.
//
// An attempt fails at any non-zero code of the address, identify, stop or download
// step, or at a save that throws. A failed instrument is tried once more, from its
// address (from identify on a cable); a second STOP is harmless, the instrument
// refuses it as already stopped and the download goes on. A download without intervals
// is no failure: it is reported and not saved. When the adapter itself stops answering
// (a connect request fails on the line at the retry too), the instruments after it are
// not tried and carry that failure. The port is closed at the end.
//
// ui.Transfer() follows every exchange and may stop the collection: the instrument
// under way ends with code 18 (its network closed as always, nothing of it saved, not
// tried again) and those after it are not tried and carry that code.
TCollection CollectInstruments(TUserInterface& ui, const QString& device, const QString& portName,
                               const TCollectOptions& options, const TCollectReport& report = {});
