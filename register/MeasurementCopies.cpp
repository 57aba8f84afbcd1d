#include "MeasurementCopies.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {
constexpr int DigestSize = 4;
}

QByteArray IntervalChain(const void* intervals, int count, size_t entrySize) {
    // FNV-1a over the bytes, folded to 32 bits after each interval: no adversary writes
    // these files, and a chance match of two different measurements needs the same
    // serial number, start, user and interval count besides.
    QByteArray chain(count * DigestSize, Qt::Uninitialized);
    const auto* bytes = static_cast<const unsigned char*>(intervals);
    uint64_t hash = 1469598103934665603ULL;
    for (int k = 0; k < count; ++k) {
        for (size_t b = 0; b < entrySize; ++b) hash = (hash ^ bytes[k * entrySize + b]) * 1099511628211ULL;
        const auto digest = static_cast<uint32_t>(hash ^ (hash >> 32));
        for (int i = 0; i < DigestSize; ++i) chain[k * DigestSize + i] = static_cast<char>(digest >> (8 * i));
    }
    return chain;
}

bool IsStartOf(const TCopy& shorter, const TCopy& longer) {
    if (shorter.User != longer.User || shorter.Intervals > longer.Intervals) return false;
    if (shorter.Intervals == 0 || shorter.Chain.isEmpty() || longer.Chain.isEmpty()) return true;
    const qsizetype at = static_cast<qsizetype>(shorter.Intervals - 1) * DigestSize;
    if (shorter.Chain.size() < at + DigestSize || longer.Chain.size() < at + DigestSize) return false;
    return shorter.Chain.mid(at, DigestSize) == longer.Chain.mid(at, DigestSize);
}

std::vector<std::vector<size_t>> GroupCopies(const std::vector<TCopy>& copies) {
    std::vector<size_t> order(copies.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (copies[a].User != copies[b].User) return copies[a].User < copies[b].User;
        return copies[a].Intervals > copies[b].Intervals;
    });
    std::vector<std::vector<size_t>> groups;
    for (const size_t file : order) {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
            return IsStartOf(copies[file], copies[g.front()]);
        });
        if (group != groups.end())
            group->push_back(file);
        else
            groups.push_back({file});
    }
    return groups;
}
