// The program's spine: the process-wide records, the data root directory, the
// current file name, the five windows, start-up and shutdown.
#pragma once

#include <QString>
#include <QStringList>

#include "evaluation/TalvikCalculations.h"
#include "link/NimbrelGlobalDefinitions.h"

class TMainWindow;
class TGraphicWindow;
class TSetupWindow;
class TZigBeeControlPanel;
class TProgressDisplay;

// The two records exist exactly once for the whole run; every part reaches them here.
struct TalvikState {
    TInstrumentData* InstrumentData = nullptr;
    TMeasurementData* MeasurementData = nullptr;
    QString DataRootDirectory;
    QString CurrentFileName;
    // What start-up and shutdown did, in order; tests read it.
    QStringList Lifecycle;
};
TalvikState& Talvik();

// The five windows, created in this order at start-up.
extern TMainWindow* MainWindow;
extern TGraphicWindow* GraphicWindow;
extern TSetupWindow* SetupWindow;
extern TZigBeeControlPanel* ZigBeeControlPanel;
extern TProgressDisplay* ProgressDisplay;

constexpr const char* ProgramCaption = "Talvik V1.2.0";

// Start-up steps 1-5: the records (marked empty), the data root directory, the
// current file name.
void InitialiseTalvikState();
// Step 7: the windows in their order; only the main window will be shown.
void CreateTalvikWindows();
// After the event loop: the windows go, then the texts are released.
void DestroyTalvikWindows();
// Shutdown step 3 (and module finalisation): frees both records.
void FreeTalvikRecords();
