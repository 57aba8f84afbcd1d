// The time distribution window.
#pragma once

#include <QWidget>

#include "evaluation/TalvikCalculations.h"

class TGraphicWindow : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicWindow(QWidget* parent = nullptr);
    TMeasurementData* Results = nullptr;
    void DrawTimeDistribution();
};
