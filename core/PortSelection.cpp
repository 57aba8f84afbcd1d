// Port selection: the list of ports that can be opened, releasing the connection
// when the list is dropped down, and identifying what answers on the chosen port.
#include "MainWindow.h"
#include "TalvikMain.h"
#include "link/CorvexAccess.h"
#include "link/NimbrelErrors.h"
#include "platform/SerialPort.h"
#include "wireless/ZigBeeAccess.h"

namespace {
constexpr uint8_t AdapterModel = 200;
}

void TMainWindow::ListComPorts() {
    PortSelectionComboBox->clear();
    PortProvider& provider = ActivePortProvider();
    for (const QString& device : provider.Candidates()) {
        // A port that another program holds cannot be opened and is not offered.
        const TPortHandle probe = Ports().Open(device);
        if (probe == NoPort) continue;
        Ports().Close(probe);
        PortSelectionComboBox->addItem(provider.DisplayName(device), device);
    }
}

void TMainWindow::SelectComPort() {
    if (Connection.Flags & FlagWireless) CloseNetwork(ZigBeeControlPanel, Connection);  // result ignored
    if (Connection.Handle != NoPort) {
        Ports().Close(Connection.Handle);
        Connection.Handle = NoPort;
    }
    Connection.Flags = 0;
    ListComPorts();
}

void TMainWindow::CheckSelectedComPort() {
    Connection.ReadTimeout = 5000;
    const int index = PortSelectionComboBox->currentIndex();
    const QString portName = PortSelectionComboBox->currentText();
    const QString device = index >= 0 ? PortSelectionComboBox->itemData(index).toString() : QString();
    Connection.Chain.clear();
    Connection.Handle = device.isEmpty() ? NoPort : Ports().Open(device);

    uint8_t result = ResultNoPort;
    if (Connection.Handle != NoPort) {
        Connection.Chain = portName;
        TDeviceIdentity identity{};
        result = IdentifyInstrument(Connection, identity);
        if (result == ResultOk && identity.DeviceModel == AdapterModel) {
            Connection.Chain += QStringLiteral(" -> ZigBee");
            TNetworkEntry entry{};
            result = SelectNetworkInstrument(ZigBeeControlPanel, Connection, entry);
            if (result == ResultOk) {
                Connection.Flags |= FlagWireless;
                identity = TDeviceIdentity{};
                result = IdentifyInstrument(Connection, identity);
            }
        } else if (result == ResultOk) {
            Connection.Flags |= FlagDirect;
        }
        if (result == ResultOk)
            Connection.Chain += QStringLiteral(" -> ") +
                                DescribeInstrument(identity.DeviceFamily, identity.DeviceModel,
                                                   identity.SerialNumber, identity.FirmwareVersion);
    }
    ConnectionChainLabel->setText(Connection.Chain);
    ConnectionChainLabel->adjustSize();
    ShowResult(result, QStringLiteral("Instrument connected"));
}
