/*
 * Command-line counterparts of the window's instrument actions: listing ports, identifying what
 * answers behind a port, reading one measurement into a data file, and collecting from every
 * instrument reached through a port. Results go to batch.out and messages to batch.err, so a
 * script can read standard output on its own. Each command returns zero or a result code. Read and
 * Collect pass every return through their interrupt catcher's Status. While Read or Collect runs,
 * a Following object keeps the user interface reporting download progress to a TBatchProgress, and
 * stops it on return.
 */
#include "BatchCommands.h"

#include <QCoreApplication>
#include <QDir>

#include "link/CorvexAccess.h"
#include "link/LinkLog.h"
#include "link/NimbrelErrors.h"
#include "ops/Collection.h"
#include "ops/DataFiles.h"
#include "ops/Operations.h"
#include "platform/FileNames.h"
#include "platform/NumberForms.h"
#include "platform/SerialPort.h"

namespace batch {
namespace {

// The message given wins. An empty one falls back to a generic text carrying the number, e.g. code
// 7 with no message gives "Operation failed (result code 7).".
QString FailureText(uint8_t code, const QString& message) {
    return message.isEmpty() ? L10n::tr("Operation failed (result code %1).").arg(code) : message;
}

// Returns the code it was given, so a caller can hand it straight back as the exit status after
// the text has been written.
int Fail(uint8_t code, QTextStream& err) {
    err << FailureText(code, ResultMessage(code)) << '\n';
    return code;
}

// A listed port name, or a device path. Found by name alone: opening the machine's
// other ports to find it would raise their modem lines on whatever hangs there.
QString DeviceOf(const QString& port) {
    PortProvider& provider = ActivePortProvider();
    // A candidate matches by its device path or by the name the provider shows for it. With no
    // match the text is returned unchanged and tried as a device path, so a port missing from the
    // list can still be named.
    for (const QString& device : provider.Candidates())
        if (device == port || provider.DisplayName(device) == port) return device;
    return port;
}

// The name shown for a device, passed to the connect along with the device itself.
QString NameOf(const QString& device) { return ActivePortProvider().DisplayName(device); }

// A command's download followed by progress for as long as this lives.
class Following {
public:
    // The destructor hands the interface a null pointer, so it never reports to a progress object
    // that has gone. Declared after the progress, this object is destroyed before it.
    Following(BatchUserInterface& ui, TBatchProgress& progress) : ui_(ui) { ui_.Follow(&progress); }
    ~Following() { ui_.Follow(nullptr); }

private:
    BatchUserInterface& ui_;
};

// Connects as the port list does; on any failure the connection is released again
// (closing the adapter's network when it was already relaying) and the status is
// the result code.
int Connect(const TCommandLine& options, TUserInterface& ui, TComPort& connection, QTextStream& err) {
    // Zero means connected. Callers test the status with `if (const int status = ...)` and return
    // it as it stands.
    const QString device = DeviceOf(options.port);
    const TOutcome outcome = ConnectInstrument(ui, device, NameOf(device), connection);
    if (outcome.Code != ResultOk) {
        ReleaseConnection(connection);
        return Fail(outcome.Code, err);
    }
    return 0;
}

QString AddressText(const TCollected& instrument) {
    // Wireless instruments show their network address in hexadecimal after "0x"; any other shows
    // "cable".
    return instrument.Wireless ? QStringLiteral("0x") + Hex(instrument.NetworkAddress, 4) : QStringLiteral("cable");
}

}  // namespace

// The list the window would offer; what the window leaves out without a word is said
// here, so that a user can tell a missing group membership from a busy port.
int ListPorts(const TCommandLine&, TBatch& batch) {
    // OpenablePorts fills the refused list. Each refused port is written to the error stream with
    // its reason, yet the command still returns 0, even when every port was refused.
    std::vector<TRefusedPort> refused;
    for (const auto& port : OpenablePorts(ActivePortProvider(), &refused)) batch.out << port.first << '\n';
    for (const TRefusedPort& port : refused)
        batch.err << "talvik: " << OneLine(port.Device) << ": " << port.Reason << '\n';
    return 0;
}

int Identify(const TCommandLine& options, TBatch& batch) {
    TComPort connection;
    if (const int status = Connect(options, batch.ui, connection, batch.err)) return status;
    // The connection's chain text is the only output. A failed connect has already returned with
    // its code.
    batch.out << connection.Chain << '\n';
    ReleaseConnection(connection);
    return 0;
}

int Read(const TCommandLine& options, TBatch& batch) {
    // Declared first, so that every return below goes through Status, the failed connect included.
    const TInterruptCatcher interrupts;
    // Progress goes to the error stream, leaving standard output for the saved path alone.
    TBatchProgress progress(batch.err, false, false);
    const Following following(batch.ui, progress);
    TComPort connection;
    if (const int status = Connect(options, batch.ui, connection, batch.err)) return interrupts.Status(status);
    auto download = std::make_unique<TDownloadRecord>();
    const TFetchOutcome outcome =
        FetchMeasurement(batch.ui, connection, options.stop ? TFetch::StopFirst : TFetch::Online, *download);
    // The port is released right after the fetch, before the record is built and saved, and also
    // when the fetch failed.
    ReleaseConnection(connection);
    progress.Clear();
    if (outcome.Code != ResultOk) return interrupts.Status(Fail(outcome.Code, batch.err));
    // An instrument with nothing to read: its text goes to the error stream, no file is written,
    // and the status is 0.
    if (!outcome.NoDataText.isEmpty()) {
        batch.err << outcome.NoDataText << '\n';
        return interrupts.Status(0);
    }
    Records records;
    CopyDownloadToRecord(*download, *records.data);
    SetComment(*records.data, options.comment);
    // An empty data root means the current directory. The path SaveDataFile returns is the one
    // line printed on standard output.
    const QString root = options.dataRoot.isEmpty() ? QDir::currentPath() : options.dataRoot;
    batch.out << SaveDataFile(root, *records.data) << '\n';
    return interrupts.Status(0);
}

int Collect(const TCommandLine& options, TBatch& batch) {
    QTextStream& out = batch.out;
    QTextStream& err = batch.err;
    const QString device = DeviceOf(options.port);
    TCollectOptions collect;
    collect.Fetch = options.stop ? TFetch::StopFirst : TFetch::Online;
    collect.Comment = options.comment;
    collect.DataRoot = options.dataRoot.isEmpty() ? QDir::currentPath() : options.dataRoot;

    const TInterruptCatcher interrupts;
    TBatchProgress progress(err, true, options.quiet);
    const Following following(batch.ui, progress);
    TCollectReport report;
    report.Starting = [&progress](int index, int count, int attempt, const TCollected& instrument) {
        // The first attempt reads "Instrument 2 of 5"; any later attempt adds "again". The full
        // label adds the address and serial number, and the short form is passed as the second
        // argument.
        const QString which = (attempt == 1 ? L10n::tr("Instrument %1 of %2") : L10n::tr("Instrument %1 of %2 again"))
                                  .arg(index)
                                  .arg(count);
        progress.SetLabel(which + QStringLiteral(": ") + AddressText(instrument) + QStringLiteral(", SN:") +
                              QString::number(instrument.SerialNumber),
                          which);
    };
    // Standard output holds these records only, one an instrument, so that a script
    // reads them as they are.
    report.Collected = [&out, &progress](const TCollected& instrument) {
        const auto known = [&instrument](uint16_t value) {
            // A field the download did not fill prints as "-", not as a value the instrument never
            // sent.
            return instrument.Downloaded ? QString::number(value) : QStringLiteral("-");
        };
        // The saved file name, otherwise the failure text. A declined instrument shows "-" in this
        // column either way.
        const QString outcome =
            instrument.SavedFile.isEmpty() ? FailureText(instrument.Code, instrument.Text) : instrument.SavedFile;
        progress.Clear();  // standard output may be the same terminal
        out << AddressText(instrument) << '\t' << instrument.SerialNumber << '\t' << known(instrument.UserId) << '\t'
            << known(instrument.IntervalCount) << '\t' << (instrument.Declined ? QStringLiteral("-") : outcome)
            << Qt::endl;
    };
    const TCollection collection = CollectInstruments(batch.ui, device, NameOf(device), collect, report);
    progress.Clear();
    if (collection.Code != ResultOk) return interrupts.Status(Fail(collection.Code, err));

    // Saved means a file was written. Without data means downloaded, not failed and no file. A
    // failure with ResultCancelled counts as stopped, neither failed nor setting the status.
    int saved = 0, withoutData = 0, failed = 0, stopped = 0, status = 0;
    for (const TCollected& instrument : collection.Instruments) {
        if (!instrument.SavedFile.isEmpty())
            ++saved;
        else if (instrument.Downloaded && !instrument.Failed())
            ++withoutData;
        if (!instrument.Failed()) continue;
        if (instrument.Code == ResultCancelled) {
            ++stopped;
            continue;
        }
        ++failed;
        // Only the first counted failure sets the status. Its result code is used when it is not
        // ResultOk; otherwise its save failure decides: Conversion gives ExitDataError and any
        // other gives ExitIoError. Later failures leave it alone.
        if (status == 0)
            status = instrument.Code != ResultOk                          ? instrument.Code
                     : instrument.SaveFailure == TSaveFailure::Conversion ? ExitDataError
                                                                          : ExitIoError;
    }
    // The summary goes to the error stream, and only when not quiet; the stopped count is added
    // only when nonzero.
    if (!options.quiet) {
        err << L10n::tr("%1 instrument(s): %2 saved, %3 without data, %4 failed")
                   .arg(collection.Instruments.size())
                   .arg(saved)
                   .arg(withoutData)
                   .arg(failed);
        if (stopped > 0) err << L10n::tr(", %1 stopped").arg(stopped);
        err << Qt::endl;
    }
    return interrupts.Status(status);
}

}  // namespace batch
