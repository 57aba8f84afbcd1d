// A disk that fills up, for this process only: while the object lives, every write
// that would take a file past the limit fails with EFBIG ("File too large"), as a
// full disk fails with ENOSPC. Needs no root and no mount; the limit is lifted again
// when the object goes.
#pragma once

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <QString>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        // Past the limit the kernel also sends SIGXFSZ, which would end the test.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The system's text for the failure, as the program should show it.
    static QString Reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

private:
    rlimit before_{};
    void (*previousHandler_)(int) = SIG_DFL;
};
