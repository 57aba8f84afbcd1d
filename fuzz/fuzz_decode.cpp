// The two download decoders on arbitrary joined data, for any model and firmware.
//
// Input: model, firmware version, an option byte, then the data D.
//   option bit 0: write D's true length into its first two bytes (when it fits in
//   16 bits), so that the time distribution decoder gets past its length check.
// Both decoders get the same D. A refused decode must leave the record as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link/CorvexAccess.h"
#include "link/NimbrelErrors.h"
#include "platform/Clock.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

TDownloadRecord* download = nullptr;
TDownloadRecord* before = nullptr;

void CheckUnchangedUnlessOk(uint8_t result) {
    if (result != ResultOk) Check(std::memcmp(download, before, sizeof(TDownloadRecord)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetActiveClock(new VirtualClock);
    download = new TDownloadRecord;
    before = new TDownloadRecord;
    std::memset(download, 0xA5, sizeof(TDownloadRecord));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 3) return 0;
    std::vector<uint8_t> data(input + 3, input + size);
    if ((input[2] & 1) && data.size() >= 2 && data.size() <= 0xFFFF) {
        data[0] = static_cast<uint8_t>(data.size() & 0xFF);
        data[1] = static_cast<uint8_t>(data.size() >> 8);
    }
    download->Info.DeviceModel = input[0];
    download->Info.FirmwareVersion = input[1];
    // An empty D is passed as a null pointer, as an empty buffer might be.
    const uint8_t* bytes = data.empty() ? nullptr : data.data();
    const int length = static_cast<int>(data.size());

    std::memcpy(before, download, sizeof(TDownloadRecord));
    const uint8_t spectrum = DecodeSpectrum(bytes, length, *download);
    Check(spectrum == ResultOk || spectrum == ResultWrongLength);
    CheckUnchangedUnlessOk(spectrum);
    if (spectrum == ResultOk) Check(download->ChannelCount == (input[0] == 1 ? 50 : 60));

    std::memcpy(before, download, sizeof(TDownloadRecord));
    const uint8_t distribution = DecodeTimeDistribution(bytes, length, *download);
    Check(distribution == ResultOk || distribution == ResultWrongLength || distribution == ResultNotWholeIntervals ||
          distribution == ResultUnknownModel || distribution == ResultUnexpected);
    CheckUnchangedUnlessOk(distribution);
    if (distribution == ResultOk) {
        const int entrySize = TimeDistributionEntrySize(input[0], input[1]);
        Check(download->IntervalCount <= MaxIntervals);
        Check(6 + download->IntervalCount * entrySize == length);
    }
    return 0;
}
