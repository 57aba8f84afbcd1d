/*
 * Keeps at most one trace for the whole process, held in a function-local static. The file-backed
 * trace writes each note, sent byte and read as one flushed line. ActiveLineTrace opens the file
 * named by the environment variable on its first call only. SetLineTraceFile marks the environment
 * as read, so a later first call of ActiveLineTrace cannot replace an explicit choice. Each open
 * first drops the previous trace, which closes its file.
 */
#include "LineTrace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QDateTime>
#include <QFile>

namespace {

class FileLineTrace final : public LineTrace {
public:
    // The header line carries wall-clock time, so sessions appended to one file can be told apart;
    // every later line carries only the caller's millisecond stamp.
    explicit FileLineTrace(std::FILE* file) : file_(file) {
        const QByteArray now = QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1();
        std::fprintf(file_, "# trace opened %s\n", now.constData());
        std::fflush(file_);
    }
    // The trace owns the file: destroying it, as OpenTrace's reset does, closes it.
    ~FileLineTrace() override { std::fclose(file_); }

    void Note(int64_t atMs, const char* text) override {
        std::fprintf(file_, "%lld -- %s\n", static_cast<long long>(atMs), text);
        std::fflush(file_);
    }

    void Sent(int64_t atMs, uint8_t byte) override {
        std::fprintf(file_, "%lld TX %02X\n", static_cast<long long>(atMs), byte);
        std::fflush(file_);
    }

    void Received(int64_t atMs, const uint8_t* bytes, int got, int asked) override {
        std::fprintf(file_, "%lld RX", static_cast<long long>(atMs));
        for (int i = 0; i < got; ++i) std::fprintf(file_, " %02X", bytes[i]);
        // A short read, say 1 byte of 3 asked, ends with "(1 of 3)"; a complete read gets no
        // suffix.
        if (got < asked) std::fprintf(file_, " (%d of %d)", got, asked);
        std::fputc('\n', file_);
        // Flushed at once so that a trace survives a crash or a killed program.
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

struct TraceState {
    std::unique_ptr<LineTrace> trace;
    bool environmentRead = false;
};

TraceState& State() {
    static TraceState state;
    return state;
}

bool OpenTrace(const QString& path, QString* reason) {
    // The old trace is dropped before the new file is opened, so a failed open leaves tracing off
    // rather than still writing to the old file.
    State().trace.reset();
    if (path.isEmpty()) return true;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "a");
    if (!file) {
        if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    State().trace = std::make_unique<FileLineTrace>(file);
    return true;
}

}  // namespace

LineTrace* ActiveLineTrace() {
    TraceState& state = State();
    if (!state.environmentRead) {
        state.environmentRead = true;
        const QString path = qEnvironmentVariable("TALVIK_LINE_TRACE");
        if (!path.isEmpty()) OpenTrace(path, nullptr);
    }
    return state.trace.get();
}

bool SetLineTraceFile(const QString& path, QString* reason) {
    // An explicit choice overrides the environment from now on.
    State().environmentRead = true;
    return OpenTrace(path, reason);
}
