// Start-up and shutdown of the whole program inside a test: the records, the five
// windows and the seams. The main window is shown offscreen.
#pragma once

#include "Seams.h"
#include "core/MainWindow.h"
#include "core/TalvikMain.h"

class AppTest : public SeamTest {
protected:
    AppTest();
    ~AppTest() override;

    TMainWindow& Main() { return *MainWindow; }
    TInstrumentData& Data() { return *Talvik().InstrumentData; }
    TMeasurementData& Results() { return *Talvik().MeasurementData; }
    // Shows the main window (which lists the ports) without opening any.
    void ShowMain();
    // Picks the port of that name from the list, as the user would after a drop-down.
    void PickPort(const QString& name);
};
