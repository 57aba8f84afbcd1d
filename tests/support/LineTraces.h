// A line trace (talvik --trace FILE) read back as the requests the program sent: each
// request's code, the bytes of its frame and the reply reads that followed it.
#pragma once

#include <cstdint>
#include <vector>

#include <QFile>
#include <QString>
#include <QStringList>

struct TracedRequest {
    uint8_t code = 0;
    std::vector<uint8_t> sent;  // the frame's bytes
    QStringList received;       // each read's bytes in hex, as traced
};

inline std::vector<TracedRequest> TracedRequests(const QString& path) {
    std::vector<TracedRequest> requests;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return requests;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString text = line.section(QLatin1Char(' '), 1);  // without the time stamp
        if (text.startsWith(QLatin1String("-- request "))) {
            requests.push_back({static_cast<uint8_t>(text.mid(11, 2).toUInt(nullptr, 16)), {}, {}});
        } else if (requests.empty()) {
            continue;
        } else if (text.startsWith(QLatin1String("TX "))) {
            requests.back().sent.push_back(static_cast<uint8_t>(text.mid(3).toUInt(nullptr, 16)));
        } else if (text.startsWith(QLatin1String("RX "))) {
            requests.back().received << text.mid(3);
        }
    }
    return requests;
}
