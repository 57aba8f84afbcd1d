// The register's threads for the web server: a few threads, each with its own
// connection (a Qt SQL connection belongs to the thread that made it), taking the
// requests in turn. The register is opened for reading only.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "register/RegisterAddress.h"

class TDoseRegister;

class TRegisterPool {
public:
    // reg is null when the register could not be opened; error then says why.
    using TJob = std::function<void(TDoseRegister* reg, const QString& error)>;

    TRegisterPool(TRegisterAddress address, int threads, int queueLimit);
    ~TRegisterPool();  // finishes the jobs taken, drops the others, joins
    TRegisterPool(const TRegisterPool&) = delete;
    TRegisterPool& operator=(const TRegisterPool&) = delete;

    // False when queueLimit jobs already wait.
    bool Post(TJob job);

private:
    void Work();
    TRegisterAddress address_;
    int queueLimit_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TJob> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
