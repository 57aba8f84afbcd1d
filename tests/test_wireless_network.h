// The simulated adapter with a small network on an in-memory port, and a stand-in
// for the user in the selection window; shared by the adapter tests.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QStringList>

#include "platform/MemorySerialPort.h"
#include "platform/SerialPort.h"
#include "simulator/SimAdapter.h"
#include "simulator/SimLine.h"
#include "windows/ZigBeeControlPanel.h"
#include "wireless/ZigBeeAccess.h"

using Bytes = std::vector<uint8_t>;

// Network addresses whose two bytes differ, so the byte order shows.
constexpr uint16_t AddressA = 0x1A01, AddressB = 0x2B02, AddressC = 0x3C03;

const Bytes IdentifyRequest{0x40}, ListFirst{0xC0}, ListNext{0xC1}, CloseRequest{0xC2, 0, 0};

// The instruments of the network, each holding a finished measurement.
struct NetworkMember {
    uint16_t address;
    uint8_t model, firmware;
    uint16_t serial;
};
constexpr NetworkMember TheMembers[] = {{AddressA, 3, 12, 2001}, {AddressB, 3, 10, 2002}, {AddressC, 1, 7, 3105}};

inline sim::InstrumentConfig MemberConfig(const NetworkMember& m) {
    sim::InstrumentConfig config;
    config.model = m.model;
    config.firmware = m.firmware;
    config.serial = m.serial;
    config.sampling = false;
    return config;
}

// Answers every connect request with one code and passes everything else on: an
// adapter that does not acknowledge.
class ConnectAnsweredWith final : public sim::RequestHandler {
public:
    ConnectAnsweredWith(sim::RequestHandler& inner, uint8_t code) : inner_(inner), code_(code) {}
    sim::Reply Handle(const Bytes& request, int64_t nowMs) override {
        if (!request.empty() && request[0] == ZigBeeConnect) return sim::Reply{{sim::Frame{{code_}, true}}, 0};
        return inner_.Handle(request, nowMs);
    }

private:
    sim::RequestHandler& inner_;
    uint8_t code_;
};

// The adapter with two Talviks and an older instrument (or none) on its own port.
struct Network {
    std::vector<std::unique_ptr<sim::Instrument>> instruments;
    sim::Adapter adapter{sim::AdapterConfig{}};
    std::unique_ptr<ConnectAnsweredWith> refuser;
    std::unique_ptr<sim::LineDevice> device;
    MemoryLine* line = nullptr;
    QString name;
    TComPort connection;

    Network(MemoryPortProvider& ports, Clock& clock, const QString& portName, bool withMembers = true,
            int answerConnectWith = -1)
        : name(portName) {
        if (withMembers) {
            for (const NetworkMember& m : TheMembers) {
                instruments.push_back(
                    std::make_unique<sim::Instrument>(MemberConfig(m), clock.NowMs(), clock.LocalDateTime()));
                adapter.AddInstrument(m.address, *instruments.back());
            }
        }
        sim::RequestHandler* front = &adapter;
        if (answerConnectWith >= 0) {
            refuser = std::make_unique<ConnectAnsweredWith>(adapter, static_cast<uint8_t>(answerConnectWith));
            front = refuser.get();
        }
        device = std::make_unique<sim::LineDevice>(*front);
        line = &ports.AddPort(portName, device.get());
    }
    ~Network() {
        if (connection.Handle != NoPort) Ports().Close(connection.Handle);
    }

    // Opens the port for the operations called directly (the main window opens its own).
    TComPort& Open() {
        if (connection.Handle == NoPort) connection.Handle = Ports().Open(name);
        return connection;
    }

    // The payloads of the requests the PC sent, as the line recorded them.
    std::vector<Bytes> Requests() const {
        sim::RequestParser parser;
        std::vector<Bytes> requests;
        Bytes request;
        for (const auto& [atMs, byte] : line->written())
            if (parser.Feed(byte, atMs, request)) requests.push_back(request);
        return requests;
    }
};

// What the user saw in the selection window.
struct Selection {
    bool shown = false;
    QStringList lines;
    int initialLine = -1;
};

// The user picks a line and answers OK or CANCEL; meanwhile runs while the window is up.
inline void Answer(TZigBeeControlPanel& panel, Selection& seen, int line, bool ok,
                   std::function<void()> meanwhile = {}) {
    panel.ModalRunner = [&seen, line, ok, meanwhile](TZigBeeControlPanel& p) {
        seen.shown = true;
        for (int i = 0; i < p.ChannelSelectionComboBox->count(); ++i)
            seen.lines << p.ChannelSelectionComboBox->itemText(i);
        seen.initialLine = p.ChannelSelectionComboBox->currentIndex();
        p.ChannelSelectionComboBox->setCurrentIndex(line);
        if (meanwhile) meanwhile();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}
