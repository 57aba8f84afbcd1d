// The main window: five panels (CONTROL, DATA, INFO, the spectrum, RESULTS), the
// live connection and the unit system switch, and the handlers of its buttons.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <vector>

#include "SingleInstance.h"
#include "evaluation/TalvikCalculations.h"
#include "link/CorvexAccess.h"
#include "link/NimbrelGlobalDefinitions.h"
#include "ops/Operations.h"

class QTimer;
class TSpectrumPaintBox;
class TWorkbookExport;

// A bevel drawn as a bottom line, as every bevel of the main window is.
class TBevel : public QWidget {
public:
    explicit TBevel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The port list: dropping it down first releases the connection and lists the
// ports afresh (SelectComPort), choosing an entry connects (CheckSelectedComPort).
// A port is chosen only from the opened list: a wheel notch over the closed box does
// nothing, and the keys that would step through it open the list instead.
class TPortComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    // Each entry's hint is its whole name (and device), the box's that of the chosen one.
    void ShowWholeNames();
signals:
    void droppedDown();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);  // FormCreate

    // The live connection; operations work on copies of it.
    TComPort Connection;
    // 0 = SI units, 1 = US units.
    uint8_t UnitSystem = UnitsSI;

    // Panels and their headings.
    QFrame* ControlPanel;
    QFrame* DataPanel;
    QFrame* InfoPanel;
    QFrame* SpectrumPanel;
    QFrame* ResultsPanel;
    QLabel* DeviceTypeLabel;
    TBevel* TalvikBevel;
    QLabel* DataLabel;
    TBevel* DataBevel;
    QLabel* InfoLabel;
    TBevel* InfoBevel;
    QLabel* ResultsLabel;
    TBevel* ResultsBevel;

    // CONTROL
    TPortComboBox* PortSelectionComboBox;
    QToolButton* RunButton;
    QToolButton* ReadButton;
    QToolButton* SpeedButton1;
    QToolButton* SetupButton;
    QToolButton* OffButton;

    // DATA
    QToolButton* SaveButton;
    QToolButton* LoadButton;
    QToolButton* ExportButton;
    QToolButton* UnitsButton;

    // INFO
    QLabel* ConnectionChainLabel;
    QLabel* SerialNumberLabel;
    QLineEdit* SerialNumberEdit;
    QLineEdit* OperationModeEdit;
    QLabel* UserIDLabel;
    QLineEdit* UserIDEdit;
    QLabel* CountryCodeLabel;
    QLineEdit* CountryCodeEdit;
    QLabel* RegionCodeLabel;
    QLineEdit* RegionCodeEdit;
    QLabel* EntryCodeLabel;
    QLineEdit* EntryCodeEdit;
    QLineEdit* TimePeriodEdit;
    QLabel* Label1;
    QLineEdit* IntervalEdit;
    QLabel* Label2;
    QLineEdit* CommentEdit;

    // Spectrum
    TSpectrumPaintBox* SpectrumPaintBox = nullptr;

    // RESULTS
    QPushButton* Button1;
    QLabel* ExposureLabel;
    QLabel* DoseCoefficientLabel;
    QLabel* BreathingRateLabel;
    QLabel* DoseLabel;
    QLabel* AlphaLabel;
    QLabel* BetaLabel;
    QLineEdit* AlphaExposureEdit;
    QLineEdit* BetaExposureEdit;
    QLineEdit* AlphaDoseCoefficientEdit;
    QLabel* AlphaDosisCoefficientLabel;
    QLineEdit* BetaDoseCoefficientEdit;
    QLabel* BetaDoseCoefficientLabel;
    QLineEdit* BreathingRateEdit;
    QLabel* BreathingRateUnitLabel;
    QToolButton* RecalculateButton;
    QLineEdit* AlphaDoseEdit;
    QLineEdit* BetaDoseEdit;
    QToolButton* ShowTimeDistributionButton;

    // Start-up and shutdown.
    void InitWinControls();
    void CloseTalvik();

    // Port selection and connection.
    void ListComPorts();
    void SelectComPort();
    void ReleaseConnection();  // closes the network and the port, clears the flags
    void CheckSelectedComPort();

    // Measurement control.
    void RunAcquisition();
    void ReadData();
    void ReadDataOnline();
    void SwitchOff();
    void ReadRecentValues();
    void FetchAndTake(TFetch kind);  // STOP and READ
    void TakeDownload(const TDownloadRecord& download, const QString& noDataText);
    void Setup();
    void ShowTimeDistributionGraphic();

    // Panels, coefficients and units.
    void ShowInfoPanel();
    void ShowResultsPanel();
    TDoseCoefficients BuildDoseCoefficients() const;
    void ShowDoseCoefficients(const TDoseCoefficients& coefficients);
    void ReadDoseCoefficients(TDoseCoefficients& coefficients) const;
    void ConvertCoefficientsToUs();
    void ConvertCoefficientsToSi();
    void CalculateResults();
    void UnitsButtonClick();
    void PaintSpectrum();

    // Data files and the export.
    void SaveFile();
    void LoadFile();
    // What the Load button does once a file is chosen; also for a data file named on
    // the command line or dropped on the window.
    void OpenDataFile(const QString& path);
    void ExportToAsciiFile();
    // The workbook export writes off the user-interface thread; waits until it is done.
    void FinishExports();

    // Help: F1 opens the manual and Ctrl+Q quits wherever the keyboard is in the
    // program; the window's menu holds both and the About box.
    void ShowAboutBox();
    // A data file (or devices for the port list) handed over by a later start of the
    // program. It is taken in once no other handler is under way; one sent during a
    // download is not opened, and the window says so.
    void TakeOpenRequest(const TOpenRequest& request);
    // The downloads of this run (STOP and READ).
    TDownloadPeriods Downloads;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RedrawTimeDistributionIfVisible();
    // The coefficient fields read for an evaluation in the current units; a field that
    // cannot be read is marked and keeps the focus, and the action ends with a message
    // that names it, before anything has changed.
    TDoseCoefficients ReadCoefficientFields();
    void ConvertCoefficients(uint8_t target);
    // Leaves no measurement: both records invalid, no file name, every panel empty, the
    // time distribution window hidden, no export.
    void ClearMeasurement();
    void SetCaptionForFile();
    QFrame* MakePanel(int left, int top, int width, int height);
    QLabel* MakeHeading(QWidget* panel, const QString& text, int left, int top);
    void BuildControlPanel();
    void BuildDataPanel();
    void BuildInfoPanel();
    void BuildResultsPanel();
    void SetupKeyboard();
    void SetupHelp();
    void TakeWaitingOpenRequests();
    std::vector<TOpenRequest> openRequests_;
    QTimer* openRequestsLater_ = nullptr;

    TWorkbookExport* WorkbookExport = nullptr;
};

// The window font of the main window's form: "MS Sans Serif", 10 pixels high.
QFont FormFont(int pixelSize = 10, bool bold = false);
