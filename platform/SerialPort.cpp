/*
 * Keeps open ports in a registry keyed by handles counted up from 1, each opened through the
 * active provider: the one set, or the system's serial devices when none is.
 */
#include "SerialPort.h"

#include "QtSerialPort.h"

TPortHandle PortRegistry::Open(const QString& name) {
    std::unique_ptr<SerialPort> port = ActivePortProvider().Open(name);
    if (!port) return NoPort;
    // Handles are never reused, so a closed handle finds nullptr instead of a later port.
    const TPortHandle handle = next_++;
    ports_[handle] = std::move(port);
    return handle;
}

void PortRegistry::Close(TPortHandle handle) { ports_.erase(handle); }

SerialPort* PortRegistry::Find(TPortHandle handle) const {
    auto it = ports_.find(handle);
    return it == ports_.end() ? nullptr : it->second.get();
}

namespace {
PortProvider* activeProvider = nullptr;
}

PortProvider& ActivePortProvider() {
    static SystemPortProvider systemProvider;
    return activeProvider ? *activeProvider : systemProvider;
}

void SetActivePortProvider(PortProvider* provider) { activeProvider = provider; }

PortRegistry& Ports() {
    static PortRegistry registry;
    return registry;
}
