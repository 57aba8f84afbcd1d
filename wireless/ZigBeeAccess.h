// The wireless adapter: listing its network, choosing an instrument, closing the network.
#pragma once

#include <QDialog>

#include "link/NimbrelGlobalDefinitions.h"

class TZigBeeControlPanel : public QDialog {
    Q_OBJECT
public:
    explicit TZigBeeControlPanel(QWidget* parent = nullptr);
};
