// The main window: five panels (CONTROL, DATA, INFO, the spectrum, RESULTS), the
// live connection and the unit system switch.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "evaluation/TalvikCalculations.h"
#include "link/NimbrelGlobalDefinitions.h"

// A bevel drawn as a bottom line, as every bevel of the main window is.
class TBevel : public QWidget {
public:
    explicit TBevel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);  // FormCreate

    // The live connection; operations work on copies of it.
    TComPort Connection;
    // 0 = SI units, 1 = US units.
    uint8_t UnitSystem = UnitsSI;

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

    void InitWinControls();
    void CloseTalvik();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QFrame* MakePanel(int left, int top, int width, int height);
    QLabel* MakeHeading(QWidget* panel, const QString& text, int left, int top);
};

// The window font of the main window's form: "MS Sans Serif", 10 pixels high.
QFont FormFont(int pixelSize = 10, bool bold = false);
