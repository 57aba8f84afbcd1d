// Helpers shared by the link tests: a frame encoder written independently of the
// link, and a tiny in-memory device that answers each request with scripted bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include <QString>

#include "link/CorvexCommunication.h"
#include "platform/MemorySerialPort.h"
#include "platform/TransferWatch.h"

using Bytes = std::vector<uint8_t>;

inline Bytes EncodeFrame(const Bytes& payload, bool mark = true) {
    Bytes frame{0x42};
    const uint8_t control = static_cast<uint8_t>((payload.size() - 1) | (mark ? 0x80 : 0));
    frame.push_back(control);
    frame.push_back(static_cast<uint8_t>(~control));
    unsigned sum = 0;
    for (uint8_t b : payload) {
        frame.push_back(b);
        sum += b;
    }
    frame.push_back(static_cast<uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<uint8_t>((sum >> 8) & 0xFF));
    frame.push_back(0x45);
    return frame;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Collects the request frames the PC sends; after each complete one it sends the next
// scripted reply (nothing once the script is used up). With echo on, the line first
// returns the request itself, as a half-duplex adapter with local echo does.
class ScriptedDevice final : public MemoryDevice {
public:
    std::deque<Bytes> replies;
    bool echo = false;
    int turnaroundMs = 2;
    double perByteMs = 0.0;
    std::vector<Bytes> requests;  // payloads of the complete requests received

    void OnByteFromHost(uint8_t byte, int64_t nowMs, MemoryLine& line) override {
        if (pending_.empty() && byte != 0x42) return;
        pending_.push_back(byte);
        if (pending_.size() < 3) return;
        const size_t length = (pending_[1] & 0x7F) + 1;
        if (pending_.size() < length + 6) return;
        requests.emplace_back(pending_.begin() + 3, pending_.begin() + 3 + static_cast<long>(length));
        if (echo) line.Send(pending_, nowMs);
        pending_.clear();
        if (replies.empty()) return;
        line.Send(replies.front(), nowMs + turnaroundMs, perByteMs);
        replies.pop_front();
    }

private:
    Bytes pending_;
};

// Records what a download tells its watch; cancels once told frame cancelAtFrame of
// a reply, or at its poll number cancelAtPoll.
class RecordingWatch final : public TTransferWatch {
public:
    std::vector<std::pair<int, int>> frames;  // (received, expected), in order
    std::vector<TTransferStep> steps;
    int begun = 0, ended = 0, polls = 0;
    int cancelAtFrame = 0, cancelAtPoll = 0;  // 0: never
    bool cancelled = false;

    void Begin() override { ++begun; }
    void End() override { ++ended; }
    void Step(TTransferStep step) override { steps.push_back(step); }
    void Frames(int received, int expected) override {
        frames.emplace_back(received, expected);
        if (cancelAtFrame > 0 && received >= cancelAtFrame) cancelled = true;
    }
    bool Cancelled() override {
        if (++polls == cancelAtPoll) cancelled = true;
        return cancelled;
    }
};

// Answers by command code: a single-frame reply from its payload, or raw bytes for
// the open-ended downloads. A command without an answer is met with silence.
class CommandDevice final : public MemoryDevice {
public:
    std::map<uint8_t, Bytes> answers;  // code -> reply payload (status first)
    std::map<uint8_t, Bytes> raw;      // code -> reply bytes as they go on the line
    std::vector<Bytes> requests;       // payloads of the requests received, in order

    std::vector<uint8_t> Codes() const {
        std::vector<uint8_t> codes;
        for (const Bytes& r : requests) codes.push_back(r.front());
        return codes;
    }

    void OnByteFromHost(uint8_t byte, int64_t nowMs, MemoryLine& line) override {
        if (pending_.empty() && byte != 0x42) return;
        pending_.push_back(byte);
        if (pending_.size() < 3) return;
        const size_t length = (pending_[1] & 0x7F) + 1;
        if (pending_.size() < length + 6) return;
        const Bytes payload(pending_.begin() + 3, pending_.begin() + 3 + static_cast<long>(length));
        pending_.clear();
        requests.push_back(payload);
        if (auto it = raw.find(payload[0]); it != raw.end()) {
            line.Send(it->second, nowMs + 2);
        } else if (auto it2 = answers.find(payload[0]); it2 != answers.end()) {
            line.Send(EncodeFrame(it2->second), nowMs + 2);
        }
    }

private:
    Bytes pending_;
};

// An open-ended reply: status frame, the data in frames of at most 128 bytes, end frame.
inline Bytes DownloadReply(const Bytes& data, uint8_t status = 0) {
    Bytes all = EncodeFrame({status});
    for (size_t at = 0; at < data.size(); at += 128) {
        const size_t n = std::min<size_t>(128, data.size() - at);
        const Bytes frame =
            EncodeFrame(Bytes(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n)), false);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    const Bytes end = EncodeFrame({0x04});
    all.insert(all.end(), end.begin(), end.end());
    return all;
}
