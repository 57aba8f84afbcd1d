// How a front end follows a download from the instrument and stops it. The window
// shows its "Data Download" window and a Cancel button; the batch command line draws
// a bar on a terminal and stops on Ctrl+C, SIGTERM or SIGHUP. The front end hands its
// watch to the operation (TUserInterface::Transfer), which carries it in the
// connection of that one operation; nothing else ever sees it.
#pragma once

#include <cstdint>

#include <QString>

// What the download is doing, in the order a download does it.
enum class TTransferStep : uint8_t {
    StopSampling,      // STOP: the stop request
    Settings,          // the instrument's identity, initialisation values and settings
    Spectrum,          // the open-ended reply to 0x60
    TimeDistribution,  // the open-ended reply to 0x61
    EarlierReply,      // the rest of a reply a cancel left on the line, read and dropped
};

// The step in the user's words: "Reading the instrument's settings", "Spectrum", ...
QString TransferStepText(TTransferStep step);

class TTransferWatch {
public:
    virtual ~TTransferWatch() = default;
    // A download starts (after the user said Yes to STOP) and ends, whatever its outcome.
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Step(TTransferStep step) = 0;
    // The frames of the open-ended reply being read: received so far, and all the
    // reply will have once its first frames have told its length (0 until then).
    virtual void Frames(int received, int expected) = 0;
    // Asked between reads, often: true once the user asked to stop. The window handles
    // its own events here (its Cancel button, its close button), nothing else.
    virtual bool Cancelled() = 0;
};

// Begin and End around one download; a null watch is no watch.
class TTransferScope {
public:
    explicit TTransferScope(TTransferWatch* watch) : watch_(watch) {
        if (watch_) watch_->Begin();
    }
    ~TTransferScope() {
        if (watch_) watch_->End();
    }
    TTransferScope(const TTransferScope&) = delete;
    TTransferScope& operator=(const TTransferScope&) = delete;

private:
    TTransferWatch* watch_;
};

// "40 s left", "2 min left", at the pace so far; empty while too little has been
// seen to tell (fewer than two items, or less than half a second).
QString TimeLeftText(int64_t done, int64_t total, int64_t elapsedMs);
