// Port selection: the list of ports that can be opened, releasing the connection
// when the list is dropped down, and identifying what answers on the chosen port.
#include "MainWindow.h"
#include "TalvikMain.h"
#include "ops/Operations.h"
#include "platform/SerialPort.h"
#include "windows/WindowUserInterface.h"

void TMainWindow::ListComPorts() {
    PortSelectionComboBox->clear();
    for (const auto& [name, device] : OpenablePorts(ActivePortProvider())) PortSelectionComboBox->addItem(name, device);
    PortSelectionComboBox->ShowWholeNames();
}

void TMainWindow::ReleaseConnection() { ::ReleaseConnection(Connection); }

void TMainWindow::SelectComPort() {
    ReleaseConnection();
    ListComPorts();
}

void TMainWindow::CheckSelectedComPort() {
    // Choosing with the keyboard does not drop the list down first; the port still
    // open would otherwise stay held for the rest of the run.
    ReleaseConnection();
    const int index = PortSelectionComboBox->currentIndex();
    const QString device = index >= 0 ? PortSelectionComboBox->itemData(index).toString() : QString();
    TWindowUserInterface ui(ZigBeeControlPanel);
    const TOutcome outcome = ConnectInstrument(ui, device, PortSelectionComboBox->currentText(), Connection);
    ConnectionChainLabel->setText(Connection.Chain);
    Report(ui, outcome);
}
