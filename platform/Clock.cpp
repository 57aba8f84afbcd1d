/*
 * Wraps the steady clock and thread sleep as the system clock, and keeps one program-wide clock
 * pointer that SetActiveClock swaps and ActiveClock dereferences.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

void SystemClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int64_t SystemClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::LocalDateTime() { return QDateTime::currentDateTime(); }

VirtualClock::VirtualClock(QDateTime start) : start_(std::move(start)) {}

namespace {
SystemClock systemClock;
Clock* activeClock = &systemClock;
}  // namespace

Clock& ActiveClock() { return *activeClock; }
// A null argument falls back to the system clock, so ActiveClock never dereferences null.
void SetActiveClock(Clock* clock) { activeClock = clock ? clock : &systemClock; }
