/*
 * Simulates the network adapter that answers some requests itself and relays the rest. Handle
 * sends every request to the connected instrument while there is one, except the close (connect to
 * address 0), and otherwise passes it to Own. Own answers identify, the two listing requests and
 * connect; Listing walks members_ with cursor_, and Connect sets connected_. Instruments must be
 * added with AddInstrument before they can be listed or connected.
 */
#include "SimAdapter.h"

namespace sim {

namespace {
constexpr uint8_t ListFirst = 0xC0;
constexpr uint8_t ListNext = 0xC1;
constexpr uint8_t ConnectCode = 0xC2;
constexpr uint8_t EntryCode = 0xD0;
constexpr uint8_t EndOfListCode = 0xD1;
constexpr uint8_t DoneCode = 0xD2;

Reply Single(std::vector<uint8_t> payload) { return Reply{{Frame{std::move(payload), true}}, 0}; }
}  // namespace

// Duplicate addresses are all kept: each is listed, but Connect always picks the first one added.
void Adapter::AddInstrument(uint16_t address, Instrument& instrument) { members_.push_back({address, &instrument}); }

Reply Adapter::Handle(const std::vector<uint8_t>& request, int64_t nowMs) {
    if (request.empty()) return {};
    // The close must reach the adapter even while it relays, or it could never stop relaying; a
    // connect to any other address goes on to the instrument.
    const bool closing = request.size() == 3 && request[0] == ConnectCode && request[1] == 0 && request[2] == 0;
    if (connected_ && !closing) {
        Reply reply = connected_->Handle(request, nowMs);
        // Latency is added only when the instrument answered with at least one frame.
        if (!reply.frames.empty()) reply.extraDelayMs += config_.relayLatencyMs;
        return reply;
    }
    return Own(request);
}

Reply Adapter::Own(const std::vector<uint8_t>& request) {
    const uint8_t code = request[0];
    if (code == CmdIdentify && request.size() == 1) {
        // The serial goes low byte first: 4711 (0x1267) is sent as 0x67, 0x12.
        return Single({0, AdapterModel, config_.firmware, static_cast<uint8_t>(config_.serial & 0xFF),
                       static_cast<uint8_t>(config_.serial >> 8), AdapterFamily});
    }
    if ((code == ListFirst || code == ListNext) && request.size() == 1) return Listing(code);
    // The address is read low byte first: bytes 0x34, 0x12 give 0x1234.
    if (code == ConnectCode && request.size() == 3) return Connect(static_cast<uint16_t>(request[1] | request[2] << 8));
    return Single({5});
}

Reply Adapter::Listing(uint8_t code) {
    if (config_.unknownListingCodes) return Single({5});
    if (code == ListFirst) cursor_ = 0;
    // Past the last entry cursor_ stays where it is, so each further ListNext answers the end
    // again.
    if (cursor_ >= members_.size()) return Single({EndOfListCode});
    const Member& m = members_[cursor_++];
    const Instrument& i = *m.instrument;
    return Single({EntryCode, static_cast<uint8_t>(m.address & 0xFF), static_cast<uint8_t>(m.address >> 8), i.Model(),
                   i.Firmware(), static_cast<uint8_t>(i.Serial() & 0xFF), static_cast<uint8_t>(i.Serial() >> 8),
                   i.Family()});
}

Reply Adapter::Connect(uint16_t address) {
    // Closing clears the connection even when none is open, and answers done either way.
    if (address == 0) {
        connected_ = nullptr;
        connectedAddress_ = 0;
        return Single({DoneCode});
    }
    for (const Member& m : members_) {
        if (m.address != address) continue;
        connected_ = m.instrument;
        connectedAddress_ = address;
        return Single({DoneCode});
    }
    return Single({UnknownAddressCode});
}

}  // namespace sim
