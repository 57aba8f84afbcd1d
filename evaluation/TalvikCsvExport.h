// The measurement as one table, for scripts (CSV) and for spreadsheets (.xlsx): the
// same columns and the same values in both.
//
//   One header row of unique column names that carry their units
//   (alpha_exposure_Bqh_m3, beta_dose_uSv, ...; pCih_L, pCi_L and mrem in US units);
//   one row per storage interval.
//   The measurement's identity (data file, serial number, user ID, labels, mode,
//   start, storage interval, coefficients, comment) fills the first columns of every
//   row, so that the rows of many files can be put into one table.
//   Time stamps of the instrument's clock: in the CSV ISO 8601 local time
//   (2011-03-15T15:05:00), in the .xlsx date-times. Numbers: in the CSV with '.' as the
//   decimal separator whatever the regional settings, in the shortest form that reads
//   back as the value (at most 16 significant digits); in the .xlsx numbers shown to
//   the decimals of the ASCII export (exposures, concentrations and doses 0.00,
//   errors 0.0, e(50) 0.000E+00).
//   A value below its detection limit leaves its cell empty and sets the flag column
//   after it (..._below_dl, 1 or 0); its error is then empty too, and its limit stands
//   in the ..._dl column.
#pragma once

#include <cstdint>

#include <QString>

#include "TalvikCalculations.h"

// Each writes its file as a whole through WriteWholeFile, so that an older file of
// that name survives any failure. Does nothing without valid data and results. A
// target that is not a regular file, or a file that cannot be created, written or put
// in place, throws FileSystemError with the system's reason; a start or end time that
// is not a date and time throws ConversionError before anything is written.
void WriteCsvExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                    uint8_t unitCode, const TMeasurementData& results);
void WriteXlsxExport(const QString& targetFileName, const QString& dataFileName, const TInstrumentData& data,
                     uint8_t unitCode, const TMeasurementData& results);
