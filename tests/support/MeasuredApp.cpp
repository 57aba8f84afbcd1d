/*
 * Takes a measurement through the user interface. A simulated instrument behind a line device is
 * added as port ttyUSB0 before the main window is shown, then picked and read.
 */
#include "MeasuredApp.h"

void MeasuredAppTest::TakeMeasurement() {
    Talvik().DataRootDirectory = ScratchDir(QStringLiteral("measured"));
    instrument = std::make_unique<sim::Instrument>(config, clock.NowMs(), clock.LocalDateTime());
    device = std::make_unique<sim::LineDevice>(*instrument);
    ports.AddPort(QStringLiteral("ttyUSB0"), device.get());
    ShowMain();
    PickPort(QStringLiteral("ttyUSB0"));
    MainWindow->SpeedButton1->click();
    ASSERT_EQ(Data().DataValid, 1);
    ASSERT_EQ(Results().ResultsValid, 1);
    dialogs.shown.clear();
}
