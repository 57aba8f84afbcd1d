#include "NimbrelErrors.h"

#include "InstrumentModels.h"

QString ResultMessage(uint8_t code) {
    switch (code) {
    case ResultNoPort:
        return QStringLiteral(
            "No access to COM Port! Selected port available at this PC? No access by another application?");
    case ResultNoResponse: return QStringLiteral("No response! Instrument connected? Right COM port? Cable OK?");
    case ResultFrameError: return QStringLiteral("Message frame error!");
    case ResultUnexpected: return QStringLiteral("Unexpected response!");
    case ResultWrongFileFormat: return QStringLiteral("Unable to open file! Wrong file format!");
    case ResultInvalidOperation: return QStringLiteral("Invalid operation! First start or stop measurement!");
    case ResultModemFailed: return QStringLiteral("Modem access failed!");
    case ResultPostExposure: return QStringLiteral("No access during 180 Minutes post exposure analysis!");
    case ResultZigBeeFailed: return QStringLiteral("Access to ZigBee adapter failed!");
    case ResultCancelled:
        return QStringLiteral("Download cancelled. The instrument keeps its data: READ can fetch it later.");
    default: return QString();
    }
}

QString ResultText(uint8_t code, const QString& successText) {
    return code == ResultOk ? successText : ResultMessage(code);
}

bool ResultShown(uint8_t code) { return code == ResultOk || !ResultMessage(code).isEmpty(); }

namespace {

// The instruments and adapters that can answer on the line, by family and model;
// family 1 are the models of the instrument table.
const char* NamePrefix(uint8_t family, uint8_t model) {
    if (family == 1) {
        return ModelName(model);
    } else if (family == 2) {
        switch (model) {
        case 1: return "Skellan, (1) SN:";
        case 2: return "Skellan, SN:";
        case 3: return "Skellan Plus, SN:";
        case 4: return "Brinmark-2, SN:";
        case 5: return "Skellan PMT, SN:";
        }
    } else if (family == 4 && model == 200) {
        return "Vantor wireless network interface, SN:";
    }
    return "";
}

}  // namespace

QString DescribeInstrument(uint8_t family, uint8_t model, uint16_t serialNumber, uint8_t firmwareVersion) {
    // A modem tells nothing about itself beyond what it is.
    if (family == 3) return QStringLiteral("MODEM, controlled by AT command set");
    return QLatin1String(NamePrefix(family, model)) + QString::number(serialNumber) + QStringLiteral(", SW:") +
           QString::number(firmwareVersion);
}
