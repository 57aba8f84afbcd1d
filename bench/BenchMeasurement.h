// The full-size measurement every benchmark works on: a model-3 instrument with
// firmware 12 holding all 2048 intervals of a stopped measurement.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "evaluation/TalvikCalculations.h"
#include "link/NimbrelGlobalDefinitions.h"

// The talvik-sim arguments of that instrument (without the line's --pace).
QStringList FullMeasurementArguments();

// Downloads the measurement from the simulated instrument over an in-memory line on
// a virtual clock (so it takes no real time) and copies it into data, as the STOP
// handler does. Returns the download's result code; the seams are restored after.
uint8_t DownloadFullMeasurement(TInstrumentData& data);

// The coefficients the main window hands the evaluation after a download or a load.
TDoseCoefficients FullMeasurementCoefficients(const TInstrumentData& data, uint8_t unitSystem);

// A fresh empty folder for files the benchmarks write; removed at exit.
QString BenchScratchDir();
