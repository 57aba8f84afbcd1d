// The instrument work that both front ends run: the main window's handlers and the
// batch command line call these, each with its own TUserInterface. An operation
// returns its result code and the text the user must see for it; it asks or tells
// the user anything only through the interface it is given, and never shows a
// window itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "evaluation/TalvikCalculations.h"
#include "link/CorvexAccess.h"
#include "link/NimbrelErrors.h"
#include "link/NimbrelGlobalDefinitions.h"
#include "platform/UserInterface.h"

class PortProvider;

// What the user sees after each operation succeeded; shown in the user's language.
inline const QString TextConnected = QStringLiteral(QT_TRANSLATE_NOOP("Operations", "Instrument connected"));
inline const QString TextSwitchedOff =
    QStringLiteral(QT_TRANSLATE_NOOP("Operations", "Instrument has been switched off."));
inline const QString TextSamplingStarted =
    QStringLiteral(QT_TRANSLATE_NOOP("Operations", "Sampling has been started."));
inline const QString TextDataTransferred = QStringLiteral(QT_TRANSLATE_NOOP("Operations", "Data transfer successful."));
inline const QString TextSetupRead =
    QStringLiteral(QT_TRANSLATE_NOOP("Operations", "Actual settings have been read from the instrument."));
inline const QString TextSetupWritten =
    QStringLiteral(QT_TRANSLATE_NOOP("Operations", "Actual settings have been witten to the instrument."));
inline const QString TextClockSet = QStringLiteral("Clock set to ");
// A download that succeeded but holds no complete storage interval yet.
inline const QString TextNoDataAfterStop = QStringLiteral(
    QT_TRANSLATE_NOOP("Operations", "No data available! Sampling period shorter than the pre-set storage interval."));
inline const QString TextNoDataOnline = QStringLiteral(
    QT_TRANSLATE_NOOP("Operations", "No data available! Wait for finishing the first storage interval."));

struct TOutcome {
    uint8_t Code = ResultOk;
    bool Declined = false;  // the user answered No to the confirmation: nothing was sent
    QString Text;           // the success text for code 0, else the code's message (may be empty)
    // Whether the front end shows Text: a declined operation shows nothing, nor does a
    // code without a message; code 0 always shows its text.
    bool Shown() const { return !Declined && ResultShown(Code); }
};
TOutcome Outcome(uint8_t code, const QString& successText);

// Shows an outcome once: ui.Tell(Text) when Shown().
void Report(TUserInterface& ui, const TOutcome& outcome);
void ShowResult(TUserInterface& ui, uint8_t code, const QString& successText);

// ---- the connection ----

// The ports the port list offers: (shown name, device to open), those that can be
// opened now (a port another program holds cannot). Given refused, the devices that
// could not be opened go there with the reason.
struct TRefusedPort {
    QString Device;
    QString Reason;
};
std::vector<std::pair<QString, QString>> OpenablePorts(PortProvider& provider,
                                                       std::vector<TRefusedPort>* refused = nullptr);

// The first step of every connection: opens the device and identifies what answers
// on it. Sets ReadTimeout and Handle, and Chain to portName once the port is open
// (empty before). 0, 1 when the port cannot be opened, or identify's code.
uint8_t OpenAndIdentify(const QString& device, const QString& portName, TComPort& connection,
                        TDeviceIdentity& identity);
// Whether what answered identify is the wireless adapter rather than an instrument.
bool IsWirelessAdapter(const TDeviceIdentity& identity);

// Opens the device, identifies what answers and, behind the wireless adapter, lets
// the user choose an instrument and identifies that one. Fills connection
// (ReadTimeout, Handle, Flags, Chain); the outcome's success text is "Instrument
// connected". A port that opened stays open whatever happened next: release it with
// ReleaseConnection.
TOutcome ConnectInstrument(TUserInterface& ui, const QString& device, const QString& portName, TComPort& connection);
// Closes the adapter's network when the connection runs through it (its answer is
// not waited for beyond the usual time-outs and not reported), then the port, after
// the rest of a reply a cancel left on the line; leaves
// the connection released (NoPort, flags 0). Every front end releases through this.
void ReleaseConnection(TComPort& connection);

// ---- measurement control (a connection without a port gives code 1, nothing sent) ----

// OFF and START ask the user first ("Switch off", "Start sample").
TOutcome SwitchInstrumentOff(TUserInterface& ui, const TComPort& connection);
TOutcome StartSampling(TUserInterface& ui, const TComPort& connection);

// The one download of a measurement. StopFirst is STOP: asks "Stop sample" first,
// stops sampling, then downloads (also when the instrument refused the stop as an
// invalid operation, being stopped already); Online is READ: downloads while sampling
// goes on. On code 0 the download is in download, and NoDataText is set when it holds
// no complete interval (the front end tells it after the success text). The download
// is followed by ui.Transfer() and may be stopped there: code 18, nothing kept, the
// instrument keeps its data.
enum class TFetch { StopFirst, Online };
struct TFetchOutcome : TOutcome {
    QString NoDataText;
};
TFetchOutcome FetchMeasurement(TUserInterface& ui, const TComPort& connection, TFetch kind, TDownloadRecord& download);

// Recent: on code 0 Text is the read-out of the instrument's running values, one
// line each, the doses in the unit the instrument reports.
TOutcome ReadRecent(const TComPort& connection);

// ---- data files ----

// Loads a data file into data and evaluates it into results with the coefficients the
// record holds, as the window's coefficient edits show them (three significant digits,
// in the unit system's form). 0, or 6 when the file is refused (data then untouched,
// and refusal, when given, says which check failed, as LoadDataFile does).
// Throws ConversionError for a record whose start time is not a date; data and results
// are then both marked invalid, so that nothing of either file passes for a measurement.
uint8_t LoadAndEvaluate(const QString& path, uint8_t unitSystem, TInstrumentData& data, TMeasurementData& results,
                        QString* refusal = nullptr);

// The setup window's three commands.
TOutcome ReadInstrumentSetup(const TComPort& connection, TSetupValues& setup);
TOutcome WriteInstrumentSetup(const TComPort& connection, const TSetupValues& setup);
TOutcome SetClock(const TComPort& connection);  // Text: "Clock set to " and the date and time sent
