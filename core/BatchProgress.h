// The batch command line's side of a download (--read, --collect): a bar drawn in place
// when standard error is a terminal, plain lines or nothing when it is not, and
// Ctrl+C, SIGTERM and SIGHUP as the window's Cancel button. Standard output carries
// the command's records only.
#pragma once

#include <QString>
#include <QTextStream>

#include "platform/TerminalBar.h"
#include "platform/TransferWatch.h"

// While it lives, SIGINT, SIGTERM and SIGHUP stop the download under way instead of
// the program; the same signal a second time ends the program at once, as usual. A
// reader of standard output that goes away (`| head`) does not end it half way either
// (SIGPIPE is ignored): the instruments are still read, saved and let go cleanly.
class TInterruptCatcher {
public:
    TInterruptCatcher();
    ~TInterruptCatcher();
    TInterruptCatcher(const TInterruptCatcher&) = delete;
    TInterruptCatcher& operator=(const TInterruptCatcher&) = delete;

    // The signal caught, 0 while none came.
    static int Caught();
    // The command's status: once a signal came, a shell's status for a program that
    // signal ended (130, 143, 129), whatever the command got done before it stopped.
    int Status(int status) const { return Caught() != 0 ? 128 + Caught() : status; }
};

class TBatchProgress final : public TTransferWatch {
public:
    // plainLines: where standard error is no terminal, the label and each reply's frames
    // as lines of their own; otherwise nothing there. quiet: nothing at all.
    TBatchProgress(QTextStream& err, bool plainLines, bool quiet);

    // What is under way: a plain line ("Instrument 2 of 3: 0x2002, SN:1235") and the
    // bar's shorter label ("Instrument 2 of 3"), drawn at once.
    void SetLabel(const QString& line, const QString& bar);
    // Erases the bar before other text goes to the terminal.
    void Clear() { bar_.Clear(); }

    void Begin() override {}
    void End() override;
    void Step(TTransferStep step) override;
    void Frames(int received, int expected) override;
    bool Cancelled() override;

private:
    QTextStream& err_;
    TTerminalBar bar_;
    bool plainLines_;
    bool quiet_;
    bool interruptTold_ = false;
    QString label_;
    QString step_;
    int frames_ = 0;  // of the reply being read
    int64_t firstFrameMs_ = 0;

    bool Drawing() const { return !quiet_ && bar_.OnTerminal(); }
    void Draw(int received, int expected);
    void EndOfReply();
};
