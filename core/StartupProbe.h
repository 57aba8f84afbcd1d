// For the start-up benchmark: with TALVIK_STARTUP_PROBE set in the environment, the
// program prints "startup-probe: N ms" (N from its loading to the main window's first
// complete paint) on standard output once that paint is done, and quits.
#pragma once

class QWidget;

// Does nothing unless TALVIK_STARTUP_PROBE is set.
void InstallStartupProbe(QWidget* mainWindow);
