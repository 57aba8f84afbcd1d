// A progress bar drawn in place on a terminal, for the command lines' long work (the
// collection of instruments, a download, a scan of data files): one line rewritten
// with a carriage return, never more often than a terminal can show, and nothing at
// all where the stream is no terminal (a pipe, a file), which gets plain lines or
// nothing from its caller instead.
#pragma once

#include <cstdint>

#include <QString>
#include <QTextStream>

// One bar line, at most columns - 1 characters (a full last column would wrap on some
// terminals): "label [#######.......] detail". Without a total, or without room for a
// bar of 10 characters, the bar is left out; what does not fit is cut at the end.
QString BarLine(const QString& label, int64_t done, int64_t total, const QString& detail, int columns);

class TTerminalBar {
public:
    // Draws on the stream's file when that file is a terminal.
    explicit TTerminalBar(QTextStream& stream);
    TTerminalBar(const TTerminalBar&) = delete;
    TTerminalBar& operator=(const TTerminalBar&) = delete;
    ~TTerminalBar() { Clear(); }

    bool OnTerminal() const { return fd_ >= 0; }
    // Redraws the line; at most every RedrawMs, except for a new label and the last item.
    void Draw(const QString& label, int64_t done, int64_t total, const QString& detail);
    // Erases the line, so that other text can go to the terminal; the next Draw draws again.
    void Clear();

    static constexpr int RedrawMs = 100;

private:
    QTextStream& stream_;
    int fd_ = -1;
    int shown_ = 0;  // characters on the line now
    int64_t drawnAtMs_ = 0;
    QString label_;

    int Columns() const;
};
