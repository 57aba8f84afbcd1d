/*
 * CollectInstruments opens the port, identifies what answers and builds one target per instrument:
 * the one on a cable, or one per entry of the adapter's list. Each target gets up to two calls of
 * Attempt. Attempt addresses a wireless target, lets ReadAndSave identify, fetch, copy into a file
 * record and save, and closes the network afterwards. Once the adapter stops answering or the
 * watch is cancelled, the optional gone keeps that result, and every later target takes its code
 * and text without being tried.
 */
#include "Collection.h"

#include <memory>
#include <optional>

#include "DataFiles.h"
#include "link/NimbrelErrors.h"
#include "platform/Errors.h"
#include "platform/TransferWatch.h"
#include "wireless/ZigBeeAccess.h"

namespace {

// Fetches and saves an instrument that answers on the connection now.
void ReadAndSave(TUserInterface& ui, const TComPort& connection, const TCollectOptions& options, TCollected& result) {
    TDeviceIdentity identity{};
    // Identify runs on every attempt, so SerialNumber becomes the identified one in place of the
    // adapter list's.
    result.Code = IdentifyInstrument(connection, identity);
    if (result.Code != ResultOk) return;
    result.SerialNumber = identity.SerialNumber;

    auto download = std::make_unique<TDownloadRecord>();
    const TFetchOutcome fetched = FetchMeasurement(ui, connection, options.Fetch, *download);
    result.Declined = fetched.Declined;
    result.Code = fetched.Code;
    // A declined STOP or a failed fetch leaves Downloaded false and saves nothing.
    if (fetched.Declined || fetched.Code != ResultOk) return;
    result.Downloaded = true;
    result.UserId = download->Setup.UserId;
    result.IntervalCount = download->IntervalCount;
    // A download without intervals is reported with its no-data text and Code still ResultOk;
    // nothing is saved.
    if (!fetched.NoDataText.isEmpty()) {
        result.Text = fetched.NoDataText;
        return;
    }
    auto record = std::make_unique<TInstrumentData>();
    CopyDownloadToRecord(*download, *record);
    SetComment(*record, options.Comment);
    // A throwing save sets SaveFailure and Text but leaves Code at ResultOk; Failed() still counts
    // it, so the instrument is retried.
    try {
        result.SavedFile = SaveDataFile(options.DataRoot, *record);
    } catch (const ConversionError& error) {
        result.SaveFailure = TSaveFailure::Conversion;
        result.Text = error.text();
    } catch (const FileSystemError& error) {
        result.SaveFailure = TSaveFailure::FileSystem;
        result.Text = error.text();
    }
}

TCollected Attempt(TUserInterface& ui, const TComPort& connection, const TCollectOptions& options,
                   const TCollected& target) {
    TCollected result;
    result.Wireless = target.Wireless;
    result.NetworkAddress = target.NetworkAddress;
    result.SerialNumber = target.SerialNumber;
    // Copying the target's fields makes even a failed attempt report which instrument and which
    // attempt it was.
    result.Attempts = target.Attempts;
    if (target.Wireless) {
        result.Code = AddressInstrument(connection, target.NetworkAddress);
        result.Addressed = result.Code == ResultOk;
        if (result.Addressed) ReadAndSave(ui, connection, options, result);
        // Also after a failed connect request: the adapter may have taken it all the same.
        CloseNetwork(connection);
    } else {
        ReadAndSave(ui, connection, options, result);
    }
    // Only a non-zero code replaces Text, so a save error or no-data text survives.
    if (result.Code != ResultOk) result.Text = ResultMessage(result.Code);
    return result;
}

// The adapter itself does not answer any more (its acknowledgement of a connect request
// is its own answer, not an instrument's): every further instrument would only wait
// for it twice.
bool AdapterGone(const TCollected& result) {
    // Codes 1 to 4 before the connect request was acknowledged are failures of the adapter's line.
    // Code 5, or any failure after addressing, belongs to the instrument alone.
    return result.Wireless && !result.Addressed && result.Code >= ResultNoPort && result.Code <= ResultFrameError;
}

}  // namespace

TCollection CollectInstruments(TUserInterface& ui, const QString& device, const QString& portName,
                               const TCollectOptions& options, const TCollectReport& report) {
    TCollection collection;
    TComPort connection;
    // The whole collection may be stopped (the command line's Ctrl+C): what is under
    // way ends cleanly, and nothing further is tried.
    TTransferWatch* const watch = ui.Transfer();
    connection.Watch = watch;
    TDeviceIdentity identity{};
    collection.Code = OpenAndIdentify(device, portName, connection, identity);

    std::vector<TCollected> targets;
    if (collection.Code == ResultOk && IsWirelessAdapter(identity)) {
        std::vector<TNetworkEntry> entries;
        collection.Code = ListNetwork(connection, entries);
        if (collection.Code == ResultOk && entries.empty()) ui.Tell(NoInstrumentsText());
        for (const TNetworkEntry& entry : entries) {
            TCollected target;
            target.Wireless = true;
            target.NetworkAddress = entry.NetworkAddress;
            target.SerialNumber = entry.SerialNumber;
            targets.push_back(target);
        }
    } else if (collection.Code == ResultOk) {
        // Anything other than the adapter is read directly, as a single target.
        connection.Flags |= FlagDirect;
        TCollected target;
        target.SerialNumber = identity.SerialNumber;
        targets.push_back(target);
    }

    const int count = static_cast<int>(targets.size());
    // The instrument at which the adapter stopped answering, or the collection was stopped.
    std::optional<TCollected> gone;
    for (int index = 1; index <= count; ++index) {
        TCollected target = targets[static_cast<size_t>(index - 1)];
        // Cancellation is checked once per instrument, before it is tried; it turns this and every
        // later target into code 18.
        if (!gone && watch && watch->Cancelled()) {
            gone = target;
            gone->Code = ResultCancelled;
            gone->Text = ResultMessage(ResultCancelled);
        }
        // With gone set, the result keeps Attempts 0 from the target and takes gone's code and
        // text; the loop below then does not run.
        TCollected result = target;
        if (gone) {
            result.Code = gone->Code;
            result.Text = gone->Text;
        }
        // A success or a cancellation ends the loop after the first attempt; a retry starts again
        // from addressing.
        for (target.Attempts = 1; !gone && target.Attempts <= 2; ++target.Attempts) {
            if (report.Starting) report.Starting(index, count, target.Attempts, target);
            result = Attempt(ui, connection, options, target);
            if (!result.Failed() || result.Code == ResultCancelled) break;
        }
        if (report.Collected) report.Collected(result);
        collection.Instruments.push_back(result);
        // Only the first adapter failure or cancellation is kept, and it marks every instrument
        // after it.
        if (!gone && (AdapterGone(result) || result.Code == ResultCancelled)) gone = result;
    }
    // Reached also when opening, identifying or listing failed and no target was tried.
    ReleaseConnection(connection);
    return collection;
}
