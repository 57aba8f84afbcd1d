// A simulated device as the command line describes it: one instrument on the line,
// or the wireless adapter with instruments behind it, and the line's faults. The
// pseudo-terminal program builds it from its arguments; tests and the demo ports
// build it from a SimOptions directly.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "SimAdapter.h"
#include "SimInstrument.h"
#include "SimLine.h"
#include "SimReplay.h"

namespace sim {

// The program's instrument: a 1-minute interval, so that READ shows growth soon.
inline InstrumentConfig ProgramInstrument() {
    InstrumentConfig config;
    config.storageInterval = 1;
    return config;
}

struct SimOptions {
    InstrumentConfig instrument = ProgramInstrument();
    int adapterInstruments = -1;  // -1: the instrument sits on the line itself; else behind the adapter
    // Faults of single instruments behind the adapter (from 1), on top of instrument.faults.
    std::map<int, InstrumentFaults> memberFaults;
    AdapterConfig adapter;
    LineFaults line;
    QString dataFile;
    QString replayFile;  // a line trace to answer from instead of an instrument
    QString linkPath;
    bool trace = false;
    bool help = false;
    bool version = false;
};

// Network address of the k-th instrument (from 0) behind the adapter.
uint16_t NetworkAddressOf(int k);

// Parses the arguments (without the program name). False with a message in error
// when an option is unknown, lacks its value or the value is out of range.
bool ParseOptions(const QStringList& arguments, SimOptions& options, QString& error);
QString HelpText();
// The long options the parser knows, with "--" ("--model", ...).
QStringList LongOptions();

struct Bench {
    std::vector<std::unique_ptr<Instrument>> instruments;
    std::unique_ptr<Adapter> adapter;
    std::unique_ptr<ReplayDevice> replay;
    std::unique_ptr<LineDevice> line;
    RequestHandler& Device() {
        if (replay) return *replay;
        return adapter ? static_cast<RequestHandler&>(*adapter) : *instruments.front();
    }
};

// Builds the device; false with a message when the data file cannot be served.
bool BuildBench(const SimOptions& options, int64_t nowMs, const QDateTime& localNow, Bench& bench, QString& error);

}  // namespace sim
