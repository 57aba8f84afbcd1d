// The report of the register as data (one row per worker and calendar year, the
// measurements of one worker) and its files: text for a terminal (TSV), CSV for
// scripts, .xlsx for spreadsheets, all with the same columns and values. The window's
// tables and its export use the same rows and the same files.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "RegisterRecords.h"

class TDoseRegister;

enum class TReportFormat { Tsv, Csv, Xlsx };

// Fills in the five-year totals and the statuses of rows sorted by user ID and year;
// the years before the first row count as nothing.
void CompleteYears(std::vector<TWorkerYear>& rows, double investigationLevelMSv);
TDoseStatus StatusOf(double yearUSv, double fiveYearUSv, double investigationLevelUSv);

// The report: every worker and year, or one worker's, or one year's; the five-year
// totals take the years before into account also when one year is asked for.
bool ReadReport(TDoseRegister& reg, std::optional<int> user, std::optional<int> year, std::vector<TWorkerYear>& rows,
                QString& error);
// The same against an investigation level already read.
bool ReadReport(TDoseRegister& reg, std::optional<int> user, std::optional<int> year, double investigationLevelMSv,
                std::vector<TWorkerYear>& rows, QString& error);

// Header line and one line per row, '\n' line ends; doses in µSv with three decimals
// and '.' whatever the locale (Tsv or Csv; the workbook is no text).
QString FormatReport(const std::vector<TWorkerYear>& rows, TReportFormat format);
QString FormatMeasurements(const std::vector<TWorkerMeasurement>& rows, TReportFormat format);
// What list says beside a measurement: "same instrument and start, different data", or nothing.
QString MeasurementNote(const TWorkerMeasurement& m);

// Writes the rows as a file of the format through a temporary file put in place whole:
// an older file of that name survives any failure. False with the reason (the
// system's) otherwise. In the workbook the doses are numbers shown to three decimals
// and the start and end of a measurement date-times.
bool WriteReportFile(const QString& path, const std::vector<TWorkerYear>& rows, TReportFormat format, QString& error);
bool WriteMeasurementsFile(const QString& path, const std::vector<TWorkerMeasurement>& rows, TReportFormat format,
                           QString& error);
