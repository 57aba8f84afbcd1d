// A device that answers as a recorded line trace says, so that a user's report (the
// trace file the program writes with --trace or TALVIK_LINE_TRACE) becomes a case
// the program can be run against again.
//
// The trace is read as exchanges: each "-- request" note opens one, the TX bytes after
// it are the request frame, the RX bytes the reply exactly as it arrived (damaged
// bytes, echoes and noise included; a read that got nothing adds nothing). A request
// is answered with the reply of the next recorded exchange whose request carries the
// same payload, searched from the last one answered on and then from the start; a
// request the trace does not hold gets no answer.
#pragma once

#include <vector>

#include <QString>

#include "SimInstrument.h"

namespace sim {

struct RecordedExchange {
    std::vector<uint8_t> request;  // the payload
    std::vector<uint8_t> reply;    // the bytes on the line
};

// Reads a trace; false with a message in error when it cannot be read or holds no
// complete request.
bool ReadLineTrace(const QString& path, std::vector<RecordedExchange>& exchanges, QString& error);

class ReplayDevice final : public RequestHandler {
public:
    bool Load(const QString& path, QString& error) { return ReadLineTrace(path, exchanges_, error); }
    Reply Handle(const std::vector<uint8_t>&, int64_t) override { return Reply{}; }  // answers in bytes only
    bool RawReply(const std::vector<uint8_t>& request, std::vector<uint8_t>& bytes) override;
    const std::vector<RecordedExchange>& Exchanges() const { return exchanges_; }

private:
    std::vector<RecordedExchange> exchanges_;
    size_t next_ = 0;
};

}  // namespace sim
