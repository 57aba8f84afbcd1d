/*
 * Turns SIGINT, SIGTERM and SIGHUP into a flag that a download polls, and draws the progress of
 * batch downloads on standard error. A TInterruptCatcher installs a handler that only stores the
 * signal number, saves the previous handlers and restores them on destruction. TBatchProgress
 * receives the transfer's Step, Frames and End calls and keeps the label, step text, frame count
 * and first-frame time between them. It draws a bar in place when standard error is a terminal,
 * and otherwise prints plain lines or nothing. Cancelled reads the flag through Caught.
 */
#include "BatchProgress.h"

#include <csignal>

#include <QCoreApplication>

#include "platform/Clock.h"

namespace {

// Written only by the handler and read through Caught; 0 means no signal. Each catcher's
// constructor resets it.
volatile std::sig_atomic_t caught = 0;

extern "C" void OnInterrupt(int signal) { caught = signal; }

constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};
// before[k] holds the previous action for Interrupts[k], and the destructor restores it in the
// same order.
struct sigaction before[std::size(Interrupts)];
struct sigaction beforePipe;

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    }
    // QT_TRANSLATE_NOOP only marks the text for translation; Cancelled translates what this
    // returns.
    return QT_TRANSLATE_NOOP("CommandLine", "a signal");
}

}  // namespace

TInterruptCatcher::TInterruptCatcher() {
    caught = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A second signal of the kind is not caught: it ends the program as it always would.
    action.sa_flags = SA_RESETHAND;
    for (size_t k = 0; k < std::size(Interrupts); ++k) sigaction(Interrupts[k], &action, &before[k]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // With SIGPIPE ignored, a write to a closed pipe fails instead of ending the process.
    sigaction(SIGPIPE, &ignore, &beforePipe);
}

TInterruptCatcher::~TInterruptCatcher() {
    for (size_t k = 0; k < std::size(Interrupts); ++k) sigaction(Interrupts[k], &before[k], nullptr);
    sigaction(SIGPIPE, &beforePipe, nullptr);
}

int TInterruptCatcher::Caught() { return caught; }

TBatchProgress::TBatchProgress(QTextStream& err, bool plainLines, bool quiet)
    : err_(err), bar_(err), plainLines_(plainLines), quiet_(quiet) {}

void TBatchProgress::SetLabel(const QString& line, const QString& bar) {
    label_ = bar;
    step_.clear();
    if (quiet_) return;
    // Drops the bar label and the ": " after it from the line. For example, "Instrument 2 of 3:
    // 0x2002, SN:1235" with the bar "Instrument 2 of 3" leaves "0x2002, SN:1235".
    if (bar_.OnTerminal())
        bar_.Draw(label_, 0, 0, line.mid(bar.size() + 2));
    else if (plainLines_)
        err_ << line << Qt::endl;
}

void TBatchProgress::EndOfReply() {
    // Prints the frame count of the finished reply once, only in plain-line mode, then resets it.
    // Step and End call this so each reply's count is closed before the next reply begins.
    if (frames_ > 0 && plainLines_ && !quiet_ && !bar_.OnTerminal())
        err_ << "  " << QCoreApplication::translate("CommandLine", "frames: %1").arg(frames_) << Qt::endl;
    frames_ = 0;
}

void TBatchProgress::Step(TTransferStep step) {
    EndOfReply();
    step_ = TransferStepText(step);
    if (Drawing()) Draw(0, 0);
}

void TBatchProgress::End() {
    EndOfReply();
    step_.clear();
}

void TBatchProgress::Draw(int received, int expected) {
    QString label = label_;
    if (!step_.isEmpty()) label += (label.isEmpty() ? QString() : QStringLiteral(": ")) + step_;
    QString detail;
    if (received > 0) {
        detail = expected > 0 ? QCoreApplication::translate("CommandLine", "frame %1 of %2").arg(received).arg(expected)
                              : QCoreApplication::translate("CommandLine", "frame %1").arg(received);
        // Times the frames after the first, whose arrival set firstFrameMs_. For example, received
        // 11 of 101 gives 10 of 100 frames over the elapsed time.
        const QString left = TimeLeftText(received - 1, expected - 1, ActiveClock().NowMs() - firstFrameMs_);
        if (!left.isEmpty()) detail += QStringLiteral(", ") + left;
    }
    bar_.Draw(label, received, expected, detail);
}

void TBatchProgress::Frames(int received, int expected) {
    // A first frame restarts the clock, so each reply's estimate starts anew.
    if (received <= 1) firstFrameMs_ = ActiveClock().NowMs();
    frames_ = received;
    if (Drawing()) Draw(received, expected);
}

bool TBatchProgress::Cancelled() {
    const int signal = TInterruptCatcher::Caught();
    if (signal == 0) return false;
    // The message is written only once, but every later poll still returns true.
    if (!interruptTold_) {
        interruptTold_ = true;
        bar_.Clear();
        err_ << "talvik: "
             << QCoreApplication::translate(
                    "CommandLine",
                    "%1: ending the exchange with the instrument cleanly; the same signal again ends at once")
                    .arg(QCoreApplication::translate("CommandLine", SignalName(signal)))
             << Qt::endl;
    }
    return true;
}
