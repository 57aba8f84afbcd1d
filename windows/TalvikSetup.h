// The setup window: read, edit and write the instrument's settings, set its clock.
#pragma once

#include <QDialog>

#include "link/NimbrelGlobalDefinitions.h"

class TSetupWindow : public QDialog {
    Q_OBJECT
public:
    explicit TSetupWindow(QWidget* parent = nullptr);
    uint8_t SetupUnitSystem = 0;
    TComPort SetupConnection;
    void OpenModal(uint8_t unitSystem, const TComPort& connection) {
        SetupUnitSystem = unitSystem;
        SetupConnection = connection;
        exec();
    }
};
