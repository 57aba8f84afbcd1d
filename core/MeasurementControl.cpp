// START, STOP, READ, OFF and Recent: each runs one operation on a copy of the
// connection, reports its outcome once, and after a download takes the measurement in.
#include <cstring>
#include <memory>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "gui/Dialogs.h"
#include "ops/Operations.h"
#include "windows/ProgressDisplay.h"
#include "windows/TalvikGraphics.h"
#include "windows/TalvikSetup.h"
#include "windows/WindowUserInterface.h"

namespace {
TWindowUserInterface WindowUser() { return TWindowUserInterface(ZigBeeControlPanel, ProgressDisplay); }
}  // namespace

void TMainWindow::SwitchOff() {
    TWindowUserInterface ui = WindowUser();
    Report(ui, SwitchInstrumentOff(ui, Connection));
}

void TMainWindow::RunAcquisition() {
    TWindowUserInterface ui = WindowUser();
    Report(ui, StartSampling(ui, Connection));
}

void TMainWindow::ReadData() { FetchAndTake(TFetch::StopFirst); }

void TMainWindow::ReadDataOnline() { FetchAndTake(TFetch::Online); }

void TMainWindow::FetchAndTake(TFetch kind) {
    // The download record (~66 kB) lives for this click only, on every path.
    auto download = std::make_unique<TDownloadRecord>();
    TWindowUserInterface ui = WindowUser();
    TFetchOutcome outcome;
    {
        TDownloadPeriods::Guard underWay(Downloads);  // its question included, unless answered No
        outcome = FetchMeasurement(ui, Connection, kind, *download);
        if (outcome.Declined) underWay.Discard();
    }
    Report(ui, outcome);
    if (!outcome.Declined && outcome.Code == ResultOk) TakeDownload(*download, outcome.NoDataText);
}

void TMainWindow::TakeDownload(const TDownloadRecord& download, const QString& noDataText) {
    TInstrumentData& data = *Talvik().InstrumentData;
    TMeasurementData& results = *Talvik().MeasurementData;
    CopyDownloadToRecord(download, data);
    // A download is in no file yet and has no comment: nothing of the file shown before
    // may pass for it, in the caption, the comment field, the export or a later save.
    std::memset(data.Comment, 0, sizeof data.Comment);
    Talvik().CurrentFileName.clear();
    SetCaptionForFile();
    CommentEdit->clear();
    ExportButton->setEnabled(false);

    TDoseCoefficients coefficients = BuildDoseCoefficients();
    ShowDoseCoefficients(coefficients);
    ReadDoseCoefficients(coefficients);

    if (download.DownloadComplete == 1) {
        Evaluate(data, UnitSystem, results, coefficients);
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
    TWindowUserInterface ui = WindowUser();
    Report(ui, ReadRecent(Connection));
}

void TMainWindow::Setup() { SetupWindow->OpenModal(UnitSystem, Connection); }

void TMainWindow::ShowTimeDistributionGraphic() {
    if (Talvik().InstrumentData->DataValid != 1) return;
    GraphicWindow->OpenFor(Talvik().MeasurementData);
}
