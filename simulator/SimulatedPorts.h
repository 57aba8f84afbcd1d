// Simulated instruments in the program's own port list, for the demo: the system's
// serial ports plus in-memory ports on the system clock whose devices live for the
// whole run.
//   "SIM-Talvik"      model 3, firmware 12, sampling with a 1-minute interval and
//                     some stored intervals
//   "SIM-Talvik-FW9"  model 3, firmware 9, stopped with a stored measurement
//   "SIM-ZigBee"      the wireless adapter with three instruments behind it
#pragma once

#include <QStringList>

// Makes the active port provider the composite. names picks some of the three
// (unknown names are passed over); empty installs all of them. Calling it again
// changes nothing.
void InstallSimulatedPorts(const QStringList& names = {});

// The names of the simulated ports that InstallSimulatedPorts offers.
QStringList SimulatedPortNames();
