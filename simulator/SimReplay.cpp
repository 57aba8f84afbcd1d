/*
 * Turns a recorded line trace into request-and-reply pairs and answers requests from them.
 * ReadLineTrace groups the TX and RX bytes under each request note. It runs the sent bytes through
 * RequestParser to get the payload that ReplayDevice::RawReply later matches against. next_ is the
 * only state carried from one reply to the next.
 */
#include "SimReplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "SimFrames.h"

namespace sim {

namespace {

// "1205 TX 42" or "1345 RX 42 80 7F" or "6345 RX 42 (1 of 3)": the hex bytes after
// the direction, up to a note in brackets.
std::vector<uint8_t> BytesOf(const QStringList& fields) {
    std::vector<uint8_t> bytes;
    // Fields 0 and 1 are the time and the direction. Tokens that are not hex, or that exceed FF,
    // are skipped without notice.
    for (int k = 2; k < fields.size(); ++k) {
        if (fields[k].startsWith(QLatin1Char('('))) break;
        bool ok = false;
        const uint value = fields[k].toUInt(&ok, 16);
        if (ok && value <= 0xFF) bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

}  // namespace

bool ReadLineTrace(const QString& path, std::vector<RecordedExchange>& exchanges, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QCoreApplication::translate("Simulator", "cannot read the trace %1: %2").arg(path, file.errorString());
        return false;
    }
    // Cleared only after the file has opened, so a failed open leaves the caller's list as it was.
    exchanges.clear();
    std::vector<uint8_t> sent;
    std::vector<uint8_t> received;
    bool open = false;
    // An exchange whose sent bytes hold no complete frame is dropped along with its reply. When
    // several frames were sent, the payload of the last one is kept.
    const auto close = [&] {
        if (!open) return;
        // The request's payload, as the device would have parsed it from the bytes sent.
        RequestParser parser;
        std::vector<uint8_t> payload, parsed;
        for (uint8_t byte : sent)
            if (parser.Feed(byte, 0, parsed)) payload = parsed;
        if (!payload.empty()) exchanges.push_back({payload, received});
        sent.clear();
        received.clear();
        open = false;
    };
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 2) continue;
        // Other notes neither open nor close an exchange, and bytes that come before the first
        // request note are ignored.
        if (fields[1] == QLatin1String("--")) {
            if (fields.size() > 2 && fields[2] == QLatin1String("request")) {
                close();
                open = true;
            }
        } else if (open && fields[1] == QLatin1String("TX")) {
            const std::vector<uint8_t> bytes = BytesOf(fields);
            sent.insert(sent.end(), bytes.begin(), bytes.end());
        } else if (open && fields[1] == QLatin1String("RX")) {
            const std::vector<uint8_t> bytes = BytesOf(fields);
            received.insert(received.end(), bytes.begin(), bytes.end());
        }
    }
    close();
    if (exchanges.empty()) {
        error = QCoreApplication::translate("Simulator", "the trace %1 holds no complete request").arg(path);
        return false;
    }
    return true;
}

bool ReplayDevice::RawReply(const std::vector<uint8_t>& request, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const size_t count = exchanges_.size();
    for (size_t k = 0; k < count; ++k) {
        // Example: three recorded exchanges with the same payload answer successive requests from
        // 0, 1, 2 and then 0 again. next_ may reach count, which the modulo wraps back. No match
        // leaves bytes empty and still returns true.
        const size_t at = (next_ + k) % count;
        if (exchanges_[at].request != request) continue;
        next_ = at + 1;
        bytes = exchanges_[at].reply;
        break;
    }
    return true;
}

}  // namespace sim
