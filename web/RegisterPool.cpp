#include "RegisterPool.h"

#include <memory>

#include "register/DoseRegister.h"

TRegisterPool::TRegisterPool(TRegisterAddress address, int threads, int queueLimit, std::size_t cacheBytesPerThread)
    : address_(std::move(address)), queueLimit_(queueLimit), cacheBytes_(cacheBytesPerThread) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TRegisterPool::~TRegisterPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
}

bool TRegisterPool::Post(TJob job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || static_cast<int>(jobs_.size()) >= queueLimit_) return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void TRegisterPool::Work() {
    std::unique_ptr<TDoseRegister> reg;
    TPageCache cache(cacheBytes_);
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Opened at the first request, and again after a failure (a server restarted,
        // a file that was not there yet).
        QString error;
        if (!reg || !reg->IsOpen()) {
            // A new connection's stamps start afresh: nothing made under the old one counts.
            cache.Clear();
            reg = std::make_unique<TDoseRegister>();
            if (!reg->Open(address_, TDoseRegister::TOpenMode::Read, error)) reg.reset();
        }
        job(reg.get(), cache, error);
    }
}
