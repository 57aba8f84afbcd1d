// Which files are copies of one measurement. An instrument's clock can be reset, so that
// two measurements of it share serial number and start; a READ during sampling and the
// STOP at its end, or one file saved twice, are one measurement. Files are copies when
// serial number, start and user ID agree and the shorter one's intervals are the start
// of the longer one's; the digests of their intervals tell that without the files.
#pragma once

#include <cstddef>
#include <vector>

#include <QByteArray>

// Four bytes per interval: a running digest of the intervals' bytes up to it.
QByteArray IntervalChain(const void* intervals, int count, size_t entrySize);

struct TCopy {
    int User = 0;
    int Intervals = 0;
    QByteArray Chain;  // empty for a file registered before the digests were kept
};

// Whether the shorter file holds the first intervals of the longer one. A file without
// a digest is taken for a copy of its worker's longer file, as registers before the
// digests counted it, until a scan reads it again.
bool IsStartOf(const TCopy& shorter, const TCopy& longer);

// The files of one instrument and start, in the order the register keeps them, grouped
// into measurements: each group's first index is the copy that counts (the most
// intervals, the first registered of equals).
std::vector<std::vector<size_t>> GroupCopies(const std::vector<TCopy>& copies);
