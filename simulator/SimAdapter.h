// The simulated wireless network adapter (model 200, family 4). It answers identify
// and its three network requests itself; after a connect it relays every request to
// the chosen instrument until the network is closed with address 0.
//
// Behaviour beyond the requests the program relies on, as this adapter does it:
// - 0xC1 before any 0xC0 lists from the start; after the last entry both listing
//   requests keep answering 0xD1 until 0xC0 starts over;
// - a connect to an address outside its network is answered 0xD3 and nothing is
//   connected; closing a network that is not open is answered 0xD2;
// - anything else it is sent while not relaying is answered with status 5;
// - while relaying, a listing or connect request with an address other than 0 goes
//   to the instrument like every other request (which refuses it with status 5);
// - relayed replies take a little longer than direct ones (the radio hop).
#pragma once

#include <vector>

#include "SimInstrument.h"

namespace sim {

constexpr uint8_t AdapterModel = 200;
constexpr uint8_t AdapterFamily = 4;
constexpr uint8_t UnknownAddressCode = 0xD3;

struct AdapterConfig {
    uint16_t serial = 4711;
    uint8_t firmware = 3;
    int relayLatencyMs = 15;
    // Answers both listing requests with status 5 for ever, as an instrument does
    // that still holds a connection the adapter made in an earlier run.
    bool unknownListingCodes = false;
};

class Adapter final : public RequestHandler {
public:
    explicit Adapter(const AdapterConfig& config) : config_(config) {}
    // The instrument is not owned and must outlive the adapter.
    void AddInstrument(uint16_t address, Instrument& instrument);
    Reply Handle(const std::vector<uint8_t>& request, int64_t nowMs) override;

    bool Relaying() const { return connected_ != nullptr; }
    uint16_t ConnectedAddress() const { return connectedAddress_; }
    AdapterConfig& Config() { return config_; }

private:
    struct Member {
        uint16_t address;
        Instrument* instrument;
    };
    AdapterConfig config_;
    std::vector<Member> members_;
    size_t cursor_ = 0;
    Instrument* connected_ = nullptr;
    uint16_t connectedAddress_ = 0;

    Reply Own(const std::vector<uint8_t>& request);
    Reply Listing(uint8_t code);
    Reply Connect(uint16_t address);
};

}  // namespace sim
