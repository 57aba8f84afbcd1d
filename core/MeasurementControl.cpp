// START, STOP, READ, OFF and Recent: each runs one instrument operation on a copy of
// the connection, reports its result once, and after a download takes the
// measurement in.
#include <memory>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "link/NimbrelErrors.h"
#include "platform/Dialogs.h"
#include "platform/NumberForms.h"
#include "windows/TalvikGraphics.h"
#include "windows/TalvikSetup.h"

bool TMainWindow::ConfirmAction(const QString& title, const QString& question) {
    return ActiveDialogs().ConfirmWarning(title, question);
}

void TMainWindow::SwitchOff() {
    if (!ConfirmAction(QStringLiteral("Switch off"), QStringLiteral("You really want to switch the instrument?")))
        return;
    const uint8_t code = Connection.Handle == NoPort ? ResultNoPort : SwitchOffInstrument(Connection);
    ShowResult(code, QStringLiteral("Instrument has been switched off."));
}

void TMainWindow::RunAcquisition() {
    if (!ConfirmAction(QStringLiteral("Start sample"), QStringLiteral("You really want to clear data?"))) return;
    const uint8_t code = Connection.Handle == NoPort ? ResultNoPort : StartMeasurement(Connection);
    ShowResult(code, QStringLiteral("Sampling has been started."));
}

void TMainWindow::ReadData() {
    // The download record (~66 kB) lives for this click only, on every path.
    auto download = std::make_unique<TDownloadRecord>();
    if (!ConfirmAction(QStringLiteral("Stop sample"), QStringLiteral("You really want to stop sample?"))) return;
    uint8_t code = ResultNoPort;
    if (Connection.Handle != NoPort) {
        code = StopMeasurement(Connection);
        // An instrument that was not sampling refuses the stop; its data is read all the same.
        if (code == ResultOk || code == ResultInvalidOperation) code = DownloadData(Connection, *download);
    }
    ShowResult(code, QStringLiteral("Data transfer successful."));
    if (code == ResultOk)
        TakeDownload(*download, QStringLiteral("No data available! Sampling period shorter than the pre-set storage interval."));
}

void TMainWindow::ReadDataOnline() {
    auto download = std::make_unique<TDownloadRecord>();
    const uint8_t code = Connection.Handle == NoPort ? ResultNoPort : DownloadData(Connection, *download);
    ShowResult(code, QStringLiteral("Data transfer successful."));
    if (code == ResultOk)
        TakeDownload(*download, QStringLiteral("No data available! Wait for finishing the first storage interval."));
}

void TMainWindow::TakeDownload(const TDownloadRecord& download, const QString& noDataText) {
    TInstrumentData& data = *Talvik().InstrumentData;
    TMeasurementData& results = *Talvik().MeasurementData;
    CopyDownloadToRecord(download, data);

    TDoseCoefficients coefficients = BuildDoseCoefficients();
    ShowDoseCoefficients(coefficients);
    ReadDoseCoefficients(coefficients);

    if (download.DownloadComplete == 1) {
        Evaluate(data, UnitSystem, results, coefficients);
        ExportButton->setEnabled(false);
        RedrawTimeDistributionIfVisible();
    } else {
        results.ResultsValid = 0;
        if (GraphicWindow) GraphicWindow->hide();
        ActiveDialogs().ShowMessage(noDataText);
    }
    ShowInfoPanel();
    ShowResultsPanel();
    PaintSpectrum();
}

void TMainWindow::ReadRecentValues() {
    TRecentValues values{};
    const uint8_t code = Connection.Handle == NoPort ? ResultNoPort : QueryRecentValues(Connection, values);
    if (code != ResultOk) {
        ShowResult(code, QString());
        return;
    }
    // The unit follows the instrument's answer, not the window's unit switch.
    const QString unit = (values.Flags & RecentDosesInMillirem) ? QStringLiteral("mrem") : QStringLiteral("µSv");
    const QStringList lines = {
        QStringLiteral("Serial Number: ") + FormatInteger(values.SerialNumber),
        QStringLiteral("Elapsed Time: ") + FormatInteger(values.ElapsedMinutes) + QStringLiteral("min"),
        QStringLiteral("Alpha Count Rate: ") + FormatFixed(values.AlphaCountRate, 4, 0) + QStringLiteral("cpm"),
        QStringLiteral("Beta Count Rate: ") + FormatFixed(values.BetaCountRate, 4, 0) + QStringLiteral("cpm"),
        QStringLiteral("Alpha Dose (1 min): ") + FormatFixed(values.AlphaDoseMinute, 4, 4) + unit,
        QStringLiteral("Beta Dose (1 min): ") + FormatFixed(values.BetaDoseMinute, 4, 4) + unit,
        QStringLiteral("Alpha Dose (Interval): ") + FormatFixed(values.AlphaDoseInterval, 4, 4) + unit,
        QStringLiteral("Beta Dose (Interval): ") + FormatFixed(values.BetaDoseInterval, 4, 4) + unit,
        (values.Flags & RecentAlarm) ? QStringLiteral("Alarm") : QStringLiteral("No alarm"),
    };
    ActiveDialogs().ShowMessage(lines.join(QLatin1Char('\n')));
}

void TMainWindow::Setup() { SetupWindow->OpenModal(UnitSystem, Connection); }

void TMainWindow::ShowTimeDistributionGraphic() {
    if (Talvik().InstrumentData->DataValid != 1) return;
    GraphicWindow->OpenFor(Talvik().MeasurementData);
}
