// The register's threads for the web server: a few threads, each with its own
// connection (a Qt SQL connection belongs to the thread that made it), taking the
// requests in turn. The register is opened for reading only. Each thread keeps the
// answers it made while its connection's register has not changed.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "PageCache.h"
#include "register/RegisterAddress.h"

class TDoseRegister;

class TRegisterPool {
public:
    // reg is null when the register could not be opened; error then says why. cache
    // is the thread's, emptied whenever the register is opened again.
    using TJob = std::function<void(TDoseRegister* reg, TPageCache& cache, const QString& error)>;

    TRegisterPool(TRegisterAddress address, int threads, int queueLimit, std::size_t cacheBytesPerThread);
    ~TRegisterPool();  // finishes the jobs taken, drops the others, joins
    TRegisterPool(const TRegisterPool&) = delete;
    TRegisterPool& operator=(const TRegisterPool&) = delete;

    // False when queueLimit jobs already wait.
    bool Post(TJob job);

private:
    void Work();
    TRegisterAddress address_;
    int queueLimit_;
    std::size_t cacheBytes_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TJob> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
