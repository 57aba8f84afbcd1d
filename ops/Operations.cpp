/*
 * Runs the instrument operations the front ends share, each reporting through a TOutcome that
 * Outcome builds from a result code and either the translated success text or the code's message.
 * A connection starts in OpenAndIdentify. When the wireless adapter answers, the user selects a
 * network instrument and it is identified a second time, and the connection ends in
 * ReleaseConnection. Every command checks HasPort first and gives ResultNoPort without sending
 * anything. A confirmation is asked through the TUserInterface before anything is sent, and a
 * declined one yields an outcome that Report keeps silent. A download runs on a copy of the
 * connection carrying the front end's transfer watch.
 */
#include "Operations.h"

#include <QCoreApplication>
#include <QStringList>

#include "DataFiles.h"
#include "Presentation.h"
#include "platform/NumberForms.h"
#include "platform/SerialPort.h"
#include "platform/TransferWatch.h"
#include "wireless/ZigBeeAccess.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Operations)
};
}  // namespace

namespace {
// The wireless adapter answers identify as this model (family 4).
constexpr uint8_t AdapterModel = 200;

// A connection holds a port exactly when its handle is not NoPort; ReleaseConnection returns a
// connection to NoPort.
bool HasPort(const TComPort& connection) { return connection.Handle != NoPort; }

// Code stays ResultOk, but Shown() is false for a declined outcome, so the user is told nothing.
TOutcome Declined() {
    TOutcome outcome;
    outcome.Declined = true;
    return outcome;
}
}  // namespace

// successText is looked up in the "Operations" context, where the success texts are marked for
// translation. A text with no entry there, such as a composed read-out, comes back unchanged.
// ResultText then uses it for success and the code's message otherwise.
TOutcome Outcome(uint8_t code, const QString& successText) {
    TOutcome outcome;
    outcome.Code = code;
    outcome.Text = ResultText(code, QCoreApplication::translate("Operations", successText.toUtf8().constData()));
    return outcome;
}

void Report(TUserInterface& ui, const TOutcome& outcome) {
    if (outcome.Shown()) ui.Tell(outcome.Text);
}

void ShowResult(TUserInterface& ui, uint8_t code, const QString& successText) {
    Report(ui, Outcome(code, successText));
}

// Each candidate is opened and at once closed again, so a port that cannot be opened now is left
// out. With refused given, each left-out device is listed with the provider's reason, or with a
// generic reason when the provider gives an empty one. Each pair is (display name, device).
std::vector<std::pair<QString, QString>> OpenablePorts(PortProvider& provider, std::vector<TRefusedPort>* refused) {
    std::vector<std::pair<QString, QString>> ports;
    for (const QString& device : provider.Candidates()) {
        const TPortHandle probe = Ports().Open(device);
        if (probe == NoPort) {
            if (refused) {
                const QString reason = provider.OpenFailure(device);
                refused->push_back({device, reason.isEmpty() ? L10n::tr("cannot be opened") : reason});
            }
            continue;
        }
        Ports().Close(probe);
        ports.emplace_back(provider.DisplayName(device), device);
    }
    return ports;
}

uint8_t OpenAndIdentify(const QString& device, const QString& portName, TComPort& connection,
                        TDeviceIdentity& identity) {
    // Chain is cleared before the open, so a failed open leaves it empty; it becomes portName only
    // once the port is open.
    connection.ReadTimeout = 5000;
    connection.Chain.clear();
    // An empty device is never opened and gives ResultNoPort, as a port that fails to open does.
    connection.Handle = device.isEmpty() ? NoPort : Ports().Open(device);
    if (connection.Handle == NoPort) return ResultNoPort;
    connection.Chain = portName;
    // identity is reset so that nothing of an earlier identify remains in it.
    identity = TDeviceIdentity{};
    return IdentifyInstrument(connection, identity);
}

bool IsWirelessAdapter(const TDeviceIdentity& identity) { return identity.DeviceModel == AdapterModel; }

// Chain grows with each step; e.g. port "COM3" gives "COM3 -> ZigBee -> " plus the instrument's
// description behind the adapter, and "COM3 -> " plus the description with FlagDirect on a cable.
// The outcome carries the code of the last step that ran.
TOutcome ConnectInstrument(TUserInterface& ui, const QString& device, const QString& portName, TComPort& connection) {
    TDeviceIdentity identity{};
    uint8_t result = OpenAndIdentify(device, portName, connection, identity);
    if (result == ResultOk && IsWirelessAdapter(identity)) {
        connection.Chain += QStringLiteral(" -> ZigBee");
        TNetworkEntry entry{};
        result = SelectNetworkInstrument(ui, connection, entry);
        if (result == ResultOk) {
            // From here on the adapter relays to the chosen instrument, which answers
            // now; with nothing chosen the adapter answers itself.
            connection.Flags |= FlagWireless;
            identity = TDeviceIdentity{};
            // Identify is asked again because the first answer was the adapter's. FlagWireless is
            // already set, so ReleaseConnection closes the network even when this identify fails.
            result = IdentifyInstrument(connection, identity);
        }
    } else if (result == ResultOk) {
        connection.Flags |= FlagDirect;
    }
    if (result == ResultOk)
        connection.Chain +=
            QStringLiteral(" -> ") + DescribeInstrument(identity.DeviceFamily, identity.DeviceModel,
                                                        identity.SerialNumber, identity.FirmwareVersion);
    return Outcome(result, TextConnected);
}

// The order matters: the network is closed while the port is still open, leftover reply bytes are
// drained, and only then is the port closed.
void ReleaseConnection(TComPort& connection) {
    // An adapter left relaying would answer the next program as the instrument does.
    if (connection.Flags & FlagWireless) CloseNetwork(connection);
    // On a cable, the rest of a cancelled reply would meet the next program's first request.
    TComPort unwatched = connection;
    // The drain runs on a copy with no Watch; the caller's connection keeps its own Watch.
    unwatched.Watch = nullptr;
    FinishAbandonedReply(unwatched);
    if (connection.Handle != NoPort) {
        Ports().Close(connection.Handle);
        connection.Handle = NoPort;
    }
    // Flags are cleared for a connection without a port as well, so a released connection never
    // keeps FlagWireless or FlagDirect.
    connection.Flags = 0;
}

TOutcome SwitchInstrumentOff(TUserInterface& ui, const TComPort& connection) {
    if (!ui.Confirm(L10n::tr("Switch off"), L10n::tr("You really want to switch the instrument?"))) return Declined();
    // Declining sends nothing and, unlike a missing port, shows no message.
    return Outcome(HasPort(connection) ? SwitchOffInstrument(connection) : ResultNoPort, TextSwitchedOff);
}

TOutcome StartSampling(TUserInterface& ui, const TComPort& connection) {
    if (!ui.Confirm(L10n::tr("Start sample"), L10n::tr("You really want to clear data?"))) return Declined();
    return Outcome(HasPort(connection) ? StartMeasurement(connection) : ResultNoPort, TextSamplingStarted);
}

TFetchOutcome FetchMeasurement(TUserInterface& ui, const TComPort& connection, TFetch kind, TDownloadRecord& download) {
    TFetchOutcome outcome;
    const bool stopFirst = kind == TFetch::StopFirst;
    // Only STOP asks first; READ goes straight to the download.
    if (stopFirst && !ui.Confirm(L10n::tr("Stop sample"), L10n::tr("You really want to stop sample?"))) {
        outcome.Declined = true;
        return outcome;
    }
    uint8_t code = ResultNoPort;
    // Without a port, code stays ResultNoPort and download is left untouched.
    if (HasPort(connection)) {
        // The front end follows this download and may stop it, on this copy of the
        // connection only.
        TComPort watched = connection;
        watched.Watch = ui.Transfer();
        const TTransferScope shown(watched.Watch);
        if (stopFirst && watched.Watch) watched.Watch->Step(TTransferStep::StopSampling);
        // For READ, code starts at ResultOk, so the download runs without a stop.
        code = stopFirst ? StopMeasurement(watched) : ResultOk;
        // An instrument that was not sampling refuses the stop; its data is read all the same.
        if (code == ResultOk || code == ResultInvalidOperation) code = DownloadData(watched, download);
    }
    // Only the TOutcome part is assigned; NoDataText stays empty unless the check below sets it.
    static_cast<TOutcome&>(outcome) = Outcome(code, TextDataTransferred);
    // A successful download whose DownloadComplete is not 1 holds no complete interval. The text
    // depends on the kind: after STOP the sampling period was too short, and during READ the first
    // interval has not yet finished.
    if (code == ResultOk && download.DownloadComplete != 1)
        outcome.NoDataText = QCoreApplication::translate(
            "Operations", (stopFirst ? TextNoDataAfterStop : TextNoDataOnline).toUtf8().constData());
    return outcome;
}

TOutcome ReadRecent(const TComPort& connection) {
    TRecentValues values{};
    const uint8_t code = HasPort(connection) ? QueryRecentValues(connection, values) : ResultNoPort;
    // A failed query gives only the code's message; the empty success text is never shown.
    if (code != ResultOk) return Outcome(code, QString());
    // The unit follows the instrument's answer, not the window's unit switch.
    const QString unit = (values.Flags & RecentDosesInMillirem) ? QStringLiteral("mrem") : QStringLiteral("µSv");
    const QStringList lines = {
        L10n::tr("Serial Number: ") + FormatInteger(values.SerialNumber),
        L10n::tr("Elapsed Time: ") + FormatInteger(values.ElapsedMinutes) + QStringLiteral("min"),
        L10n::tr("Alpha Count Rate: ") + FormatFixed(values.AlphaCountRate, 4, 0) + QStringLiteral("cpm"),
        L10n::tr("Beta Count Rate: ") + FormatFixed(values.BetaCountRate, 4, 0) + QStringLiteral("cpm"),
        L10n::tr("Alpha Dose (1 min): ") + FormatFixed(values.AlphaDoseMinute, 4, 4) + unit,
        L10n::tr("Beta Dose (1 min): ") + FormatFixed(values.BetaDoseMinute, 4, 4) + unit,
        L10n::tr("Alpha Dose (Interval): ") + FormatFixed(values.AlphaDoseInterval, 4, 4) + unit,
        L10n::tr("Beta Dose (Interval): ") + FormatFixed(values.BetaDoseInterval, 4, 4) + unit,
        (values.Flags & RecentAlarm) ? L10n::tr("Alarm") : L10n::tr("No alarm"),
    };
    // The read-out becomes the success text, with one value per line.
    return Outcome(ResultOk, lines.join(QLatin1Char('\n')));
}

uint8_t LoadAndEvaluate(const QString& path, uint8_t unitSystem, TInstrumentData& data, TMeasurementData& results,
                        QString* refusal) {
    // A refused file returns before any evaluation, leaving data and results as they were.
    const uint8_t code = LoadDataFile(path, data, refusal);
    if (code != ResultOk) return code;
    try {
        // The coefficients are the ones the edits show, rounded as displayed, so the results match
        // what a user sees in the edits.
        Evaluate(data, unitSystem, results, CoefficientsAsShown(data, unitSystem));
    } catch (...) {
        // The record holds the new file now: neither it nor the earlier results may
        // pass for a measurement, or an export would join the two.
        data.DataValid = 0;
        results.ResultsValid = 0;
        // The exception goes on to the caller only after both records are marked invalid.
        throw;
    }
    return ResultOk;
}

TOutcome ReadInstrumentSetup(const TComPort& connection, TSetupValues& setup) {
    return Outcome(HasPort(connection) ? ReadSetup(connection, setup) : ResultNoPort, TextSetupRead);
}

TOutcome WriteInstrumentSetup(const TComPort& connection, const TSetupValues& setup) {
    return Outcome(HasPort(connection) ? WriteSetup(connection, setup) : ResultNoPort, TextSetupWritten);
}

TOutcome SetClock(const TComPort& connection) {
    QString text;
    const uint8_t code = HasPort(connection) ? SetInstrumentClock(connection, text) : ResultNoPort;
    // On success, text holds the date and time the instrument call reports; on failure, the code's
    // message replaces the whole text.
    return Outcome(code, L10n::tr("Clock set to %1").arg(text));
}
