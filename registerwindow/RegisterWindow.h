// The dose register's window, where a radiation-protection officer reads the register
// every day: the workers with this year's dose and their status against the limits,
// one worker's years with the measurements behind a year and the year's cumulative dose
// as a plot, and the files the scan had to skip. It opens the register, shows what it
// holds, and scans for new and changed data files in a thread of its own meanwhile.
//
// The window reads the register through its own connection and asks and tells the user
// only through the dialogs seam (ActiveDialogs), so a test can answer for the user.
#pragma once

#include <memory>
#include <optional>

#include <QMainWindow>
#include <QSortFilterProxyModel>

#include "CumulativeDosePlot.h"
#include "RegisterModels.h"
#include "RegisterScanRunner.h"
#include "RegisterWindowSettings.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTabWidget;
class QTableView;
class TDoseRegister;

constexpr const char* RegisterWindowCaption = "Talvik Dose Register";
// How long closing the window waits for a scan to stop.
constexpr int CloseWaitMs = 2000;

struct TRegisterWindowSetup {
    QString DataRoot;               // the folder that holds DATA/
    QString RegisterArgument;       // --register, when given
    QString RegisterEnvironment;    // TALVIK_REGISTER, when set
    QSettings* Settings = nullptr;  // where the window keeps its choices; required
};

class TRegisterWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TRegisterWindow(const TRegisterWindowSetup& setup, QWidget* parent = nullptr);
    ~TRegisterWindow() override;

    // Opens the register, shows what it holds and starts the scan.
    void Start();

    // The handlers, as the menu, the buttons and the keys run them.
    void Rescan();      // F5
    void CancelScan();  // the Cancel button, Escape while scanning
    void Export();      // Ctrl+E: what the page shows, as CSV
    void ShowSettings();
    void SwitchUnits();  // Ctrl+U
    void FindUser();     // Ctrl+F
    // The worker's page on a user and a year (or the latest year of that user).
    void OpenWorker(int user, std::optional<int> year);
    // Starts talvik on the file of the measurement at a row of the measurements table.
    void OpenMeasurement(int shownRow);
    // Reads the register again, keeping what was chosen where it is still there.
    void Reload();
    // The worker's page's button: the yearly dose statement of the year shown, as PDF.
    void SaveStatement();

    TScanRunner& Scanner() { return scanner_; }
    TDisplayUnits Units() const { return units_; }
    const TRegisterChoice& Register() const { return choice_; }
    // The worker and year the worker's page shows.
    std::optional<int> ShownUser() const;
    std::optional<int> ShownYear() const;

    QTabWidget* Tabs;
    QWidget* WorkersPage;
    QLineEdit* UserFilterEdit;
    QComboBox* YearComboBox;
    QLabel* WorkersSummaryLabel;
    QTableView* WorkersTable;
    QWidget* WorkerPage;
    QComboBox* WorkerComboBox;
    QLabel* WorkerSummaryLabel;
    QPushButton* StatementButton;
    QTableView* YearsTable;
    TCumulativeDoseBox* DosePlot;
    QLabel* MeasurementsLabel;
    QTableView* MeasurementsTable;
    QWidget* SkippedPage;
    QLabel* SkippedSummaryLabel;
    QTableView* SkippedTable;
    QLabel* StatusLabel;
    QLabel* RegisterLabel;
    QProgressBar* ScanProgressBar;
    QPushButton* CancelScanButton;
    QAction* RescanAction;
    QAction* ExportAction;
    QAction* SettingsAction;
    QAction* UnitsAction;
    QAction* FindAction;
    QAction* QuitAction;

    TWorkersModel WorkersModel;
    TWorkersFilter WorkersShown;  // the workers page: one year (or all), the user filter
    TWorkersFilter YearsShown;    // the worker's page: the years of one user
    TMeasurementsModel MeasurementsModel;
    QSortFilterProxyModel MeasurementsShown;
    TSkippedFilesModel SkippedModel;
    QSortFilterProxyModel SkippedShown;

signals:
    // A scan ended (finished, cancelled or failed) and its outcome is shown.
    void ScanFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildWorkersPage();
    void BuildWorkerPage();
    void BuildSkippedPage();
    void BuildStatusBar();
    void DescribeControls();

    bool OpenRegister();
    void StartScan(bool forgetMissing = false);
    static QString ScanProblemsText(const TScanSummary& summary);
    void ShowProgress(int done, int total);
    void ShowScanOutcome(const TScanOutcome& outcome);
    void ScanningChanged();

    void FillYears();
    void FillWorkers();
    void ShowWorkerYears();
    void ShowMeasurements();
    void ApplyYearFilter();
    void SummariseWorkers();
    void ApplyUnits(TDisplayUnits units);
    QPushButton* MakeStatementButton(QWidget* page);

    TRegisterWindowSetup setup_;
    TWindowSettings settings_;
    TRegisterChoice choice_;
    std::unique_ptr<TDoseRegister> reg_;
    TDisplayUnits units_ = TDisplayUnits::SI;
    TScanRunner scanner_;
    bool yearChosen_ = false;  // the year list shows the year the user chose, not the default
};
