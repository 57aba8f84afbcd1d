// The modal "ZigBee-Network" window in which the user picks one instrument of the
// wireless adapter's network.
#pragma once

#include <functional>

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TZigBeeControlPanel : public QDialog {
    Q_OBJECT
public:
    explicit TZigBeeControlPanel(QWidget* parent = nullptr);

    // Shows the window modally; QDialog::Accepted when closed with OK. Runs
    // ModalRunner instead when one is set (tests pick a line and answer there).
    int RunModal();
    std::function<int(TZigBeeControlPanel&)> ModalRunner;

    QLabel* Label1;
    QComboBox* ChannelSelectionComboBox;
    QPushButton* CancelButton;
    QPushButton* OKButton;
};
