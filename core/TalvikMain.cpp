/*
 * Holds the process-wide state and the window pointers, with the start-up and shutdown steps that
 * fill and empty them. Talvik() hands out one function-local static TalvikState, made on first
 * call; InitialiseTalvikState must run before anything reads the records. CreateTalvikWindows
 * builds the main window first, because the setup, adapter and progress windows take it at
 * construction. Each step appends its word to Lifecycle. DestroyTalvikWindows deletes the graphic
 * window and the main window itself and nulls all five pointers.
 */
#include "TalvikMain.h"

#include <QDir>

#include "MainWindow.h"
#include "StartupProbe.h"
#include "windows/ProgressDisplay.h"
#include "windows/TalvikGraphics.h"
#include "windows/TalvikSetup.h"
#include "windows/ZigBeeControlPanel.h"

TMainWindow* MainWindow = nullptr;
TGraphicWindow* GraphicWindow = nullptr;
TSetupWindow* SetupWindow = nullptr;
TZigBeeControlPanel* ZigBeeControlPanel = nullptr;
TProgressDisplay* ProgressDisplay = nullptr;

TalvikState& Talvik() {
    static TalvikState state;
    return state;
}

void InitialiseTalvikState() {
    TalvikState& state = Talvik();
    // Zeroed rather than left undefined: the padding of a saved file is then zeros.
    state.InstrumentData = new TInstrumentData{};
    state.MeasurementData = new TMeasurementData{};
    state.DataRootDirectory = QDir::currentPath();
    state.MeasurementData->ResultsValid = 0;
    state.InstrumentData->DataValid = 0;
    state.CurrentFileName.clear();
    state.Lifecycle << QStringLiteral("records");
}

void CreateTalvikWindows() {
    TalvikState& state = Talvik();
    MainWindow = new TMainWindow;
    InstallStartupProbe(MainWindow);
    state.Lifecycle << QStringLiteral("MainWindow");
    GraphicWindow = new TGraphicWindow;
    state.Lifecycle << QStringLiteral("GraphicWindow");
    SetupWindow = new TSetupWindow(MainWindow);
    state.Lifecycle << QStringLiteral("SetupWindow");
    ZigBeeControlPanel = new TZigBeeControlPanel(MainWindow);
    state.Lifecycle << QStringLiteral("ZigBeeControlPanel");
    ProgressDisplay = new TProgressDisplay(MainWindow);
    SetActiveProgress(ProgressDisplay);
    state.Lifecycle << QStringLiteral("ProgressDisplay");
}

void DestroyTalvikWindows() {
    // Cleared first, while the progress window still exists; that window is deleted with the main
    // window below.
    SetActiveProgress(nullptr);
    delete GraphicWindow;
    GraphicWindow = nullptr;
    delete MainWindow;  // owns the setup window, the adapter's panel and the progress window
    MainWindow = nullptr;
    SetupWindow = nullptr;
    ZigBeeControlPanel = nullptr;
    ProgressDisplay = nullptr;
}

void FreeTalvikRecords() {
    TalvikState& state = Talvik();
    // Returns early when both are already gone, so a second call (shutdown, then module
    // finalisation) neither deletes twice nor logs "records freed" again.
    if (!state.InstrumentData && !state.MeasurementData) return;
    delete state.InstrumentData;
    delete state.MeasurementData;
    state.InstrumentData = nullptr;
    state.MeasurementData = nullptr;
    state.Lifecycle << QStringLiteral("records freed");
}
