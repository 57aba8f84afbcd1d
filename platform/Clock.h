// Time as the link and the calendar code see it. Transactions wait and time out
// through this seam, so tests run them on a virtual clock without sleeping.
#pragma once

#include <cstdint>

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(uint32_t ms) = 0;
    // Monotonic milliseconds, for time-outs and traces.
    virtual int64_t NowMs() = 0;
    // The PC's local date and time (the instrument clock and the year of a download).
    virtual QDateTime LocalDateTime() = 0;
    // Waits until NowMs() reaches ms (returns at once when it already has).
    virtual void SleepUntil(int64_t ms) {
        const int64_t now = NowMs();
        if (ms > now) Sleep(static_cast<uint32_t>(ms - now));
    }
};

class SystemClock final : public Clock {
public:
    void Sleep(uint32_t ms) override;
    int64_t NowMs() override;
    QDateTime LocalDateTime() override;
};

// A clock that moves only when someone waits on it. Its calendar starts at a fixed
// local date and time and follows the milliseconds that have passed.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 3, 15), QTime(14, 5)));
    void Sleep(uint32_t ms) override { now_ += ms; }
    int64_t NowMs() override { return now_; }
    QDateTime LocalDateTime() override { return start_.addMSecs(now_); }
    void SleepUntil(int64_t ms) override {
        if (ms > now_) now_ = ms;
    }
    void SetCalendar(const QDateTime& start) { start_ = start.addMSecs(-now_); }

private:
    QDateTime start_;
    int64_t now_ = 0;
};

// The clock every part of the program uses; the system clock unless a test installs another.
Clock& ActiveClock();
void SetActiveClock(Clock* clock);  // nullptr restores the system clock
