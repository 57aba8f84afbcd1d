// The tables of the register's window: the workers and their years, one worker's
// measurements, the files that were skipped. The rows are the register's own report
// rows (ReadReport, TDoseRegister::Measurements, SkippedFiles); the models only show
// them, in the units chosen for display, and never sum or judge a dose themselves.
#pragma once

#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QSortFilterProxyModel>

#include "register/RegisterRecords.h"

class QTranslator;

// SI shows a year's doses in mSv and a measurement's in µSv; US both in mrem
// (1 mSv = 100 mrem).
enum class TDisplayUnits { SI, US };
enum class TDoseSize { Year, Measurement };

// One reader's language where it is not the program's own (the web view answers each
// browser in its own): the translator of that language, none for English, and the
// decimal separator the reader's numbers take.
struct TReaderLanguage {
    const QTranslator* Translator = nullptr;
    QChar DecimalSeparator = QLatin1Char('.');
    QString Text(const char* context, const char* source) const;
};

QString DoseUnitText(TDisplayUnits units, TDoseSize size);  // "mSv", "µSv", "mrem"
// The worker's status on screen: the report's word (DoseStatusText) in the user's language.
QString ShownStatus(TDoseStatus status);
QString ShownStatus(TDoseStatus status, const TReaderLanguage& reader);
double DisplayedDoseValue(double uSv, TDisplayUnits units, TDoseSize size);
// The dose as the window shows it, with the regional decimal separator: a year's to the
// µSv (12.346 mSv, 1234.6 mrem), a measurement's to the hundredth of a µSv.
QString DisplayedDose(double uSv, TDisplayUnits units, TDoseSize size);
QString DisplayedDose(double uSv, TDisplayUnits units, TDoseSize size, QChar separator);
// A limit or level as the status explains it: "20.0 mSv", "2000 mrem".
QString DisplayedLevel(double uSv, TDisplayUnits units, QChar separator);

// "1 data file", "2 data files".
QString Plural(qsizetype count, const QString& one, const QString& many);
// A register time ("2024-03-15 08:00") in the regional short date and hours:minutes.
QString DisplayedTime(const QString& registerTime);

// A status is told by its text, its colour and its picture, so that it reads without
// colour: ok a green circle with a tick, investigate an amber triangle with "!", the
// limits a red octagon (annual) or a red diamond (five years) with "!".
QColor StatusColour(TDoseStatus status);
QIcon StatusIcon(TDoseStatus status);
// What the status means, with the levels it is measured against, for hints and screen readers.
QString StatusExplanation(TDoseStatus status, double investigationLevelMSv, TDisplayUnits units);
QString StatusExplanation(TDoseStatus status, double investigationLevelMSv, TDisplayUnits units,
                          const TReaderLanguage& reader);

// Every model's value to sort by: the number itself, not its text.
constexpr int SortRole = Qt::UserRole;

// One row per worker and calendar year.
class TWorkersModel : public QAbstractTableModel {
public:
    enum TColumn {
        UserColumn,
        YearColumn,
        AlphaColumn,
        BetaColumn,
        TotalColumn,
        FiveYearColumn,
        MeasurementsColumn,
        StatusColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(std::vector<TWorkerYear> rows, double investigationLevelMSv);
    void SetUnits(TDisplayUnits units);
    const std::vector<TWorkerYear>& Rows() const { return rows_; }
    double InvestigationLevelMSv() const { return investigationLevelMSv_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TWorkerYear> rows_;
    double investigationLevelMSv_ = DefaultInvestigationLevelMSv;
    TDisplayUnits units_ = TDisplayUnits::SI;
};

// The workers' rows the table shows: those of one year (or all), of the user IDs that
// begin with the filter's digits, or of exactly one user; sorted by the numbers.
class TWorkersFilter : public QSortFilterProxyModel {
public:
    explicit TWorkersFilter(QObject* parent = nullptr);
    void SetYear(std::optional<int> year);
    void SetUserPrefix(const QString& digits);
    void SetUser(std::optional<int> user);
    // The rows as shown, in their order: what an export of the table writes.
    std::vector<TWorkerYear> ShownRows() const;
    const TWorkerYear* RowAt(int proxyRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<int> year_, user_;
    QString prefix_;
};

// One worker's measurements as they count, by start.
class TMeasurementsModel : public QAbstractTableModel {
public:
    enum TColumn {
        StartColumn,
        EndColumn,
        SerialColumn,
        IntervalsColumn,
        AlphaColumn,
        BetaColumn,
        TotalColumn,
        NoteColumn,  // "same instrument and start, different data", in sight beside the doses
        BelowLimitColumn,
        HostColumn,
        FileColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(std::vector<TWorkerMeasurement> rows);
    void SetUnits(TDisplayUnits units);
    const std::vector<TWorkerMeasurement>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TWorkerMeasurement> rows_;
    TDisplayUnits units_ = TDisplayUnits::SI;
};

// "alpha", "beta", "alpha, beta" or nothing: the channels below their detection limit.
QString BelowLimitText(const TWorkerMeasurement& m);

// The data files a scan could not register, with the reason.
class TSkippedFilesModel : public QAbstractTableModel {
public:
    enum TColumn { HostColumn, ReasonColumn, FileColumn, ColumnCount };  // the long path last

    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(std::vector<TSkippedFile> rows);
    const std::vector<TSkippedFile>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TSkippedFile> rows_;
};

// The rows of a sorting proxy over a measurements model, in the order shown.
std::vector<TWorkerMeasurement> ShownMeasurements(const QSortFilterProxyModel& proxy);
