// Port selection: the list of ports that can be opened, releasing the connection
// when the list is dropped down, and identifying what answers on the chosen port.
#include "MainWindow.h"
#include "Presentation.h"
#include "TalvikMain.h"
#include "link/NimbrelErrors.h"
#include "platform/SerialPort.h"
#include "wireless/ZigBeeAccess.h"

void TMainWindow::ListComPorts() {
    PortSelectionComboBox->clear();
    for (const auto& [name, device] : OpenablePorts(ActivePortProvider())) PortSelectionComboBox->addItem(name, device);
}

void TMainWindow::ReleaseConnection() {
    if (Connection.Flags & FlagWireless) CloseNetwork(ZigBeeControlPanel, Connection);  // result ignored
    if (Connection.Handle != NoPort) {
        Ports().Close(Connection.Handle);
        Connection.Handle = NoPort;
    }
    Connection.Flags = 0;
}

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
    const uint8_t result =
        ConnectInstrument(device, PortSelectionComboBox->currentText(), Connection, ZigBeeControlPanel);
    ConnectionChainLabel->setText(Connection.Chain);
    ShowResult(result, QStringLiteral("Instrument connected"));
}
