// A trace of the serial line for reproducing a user's report with the simulator.
//
// Switched on by the environment variable TALVIK_LINE_TRACE naming a file, or by
// SetLineTraceFile. The file is appended to; each port call of a transaction is one
// line, a time stamp in milliseconds of the program's monotonic clock, the direction
// and the bytes in hex:
//
//   # trace opened 2026-03-15T14:05:00
//   1200 -- request 40, length 1
//   1205 TX 42
//   ...
//   1345 RX 42 80 7F          (a read that got all it asked for)
//   6345 RX 42 (1 of 3)       (a read that timed out with fewer bytes)
//
// When no file is set, Transact's only cost is one pointer test per byte.
#pragma once

#include <cstdint>

#include <QString>

class LineTrace;

// The trace in use, or nullptr when tracing is off. The first call reads the
// environment variable.
LineTrace* ActiveLineTrace();

// Starts tracing to path (appending), or stops it when path is empty. False when the
// file cannot be opened; tracing is then off and reason (when given) holds the
// system's text.
bool SetLineTraceFile(const QString& path, QString* reason = nullptr);

class LineTrace {
public:
    virtual ~LineTrace() = default;
    virtual void Note(int64_t atMs, const char* text) = 0;
    virtual void Sent(int64_t atMs, uint8_t byte) = 0;
    virtual void Received(int64_t atMs, const uint8_t* bytes, int got, int asked) = 0;
};
