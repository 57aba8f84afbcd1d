// Ends the test process when the guarded steps have not ended by the deadline: a step
// that blocks (an open of a FIFO waits for its other end) would otherwise hold the
// whole run until CTest gives up. The deadline is a bound on a hang, not a speed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

class Watchdog {
public:
    explicit Watchdog(int seconds, const char* what = "the guarded steps")
        : thread_([this, seconds, what] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
              while (!done_ && std::chrono::steady_clock::now() < end)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              if (done_) return;
              std::fprintf(stderr, "%s still blocked after %d s\n", what, seconds);
              std::abort();
          }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};
