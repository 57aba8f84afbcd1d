#include <QCoreApplication>

#include "NimbrelErrors.h"

#include "InstrumentModels.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Messages)
};
}  // namespace

QString ResultMessage(uint8_t code) {
    switch (code) {
    case ResultNoPort:
        return L10n::tr("No access to COM Port! Selected port available at this PC? No access by another application?");
    case ResultNoResponse: return L10n::tr("No response! Instrument connected? Right COM port? Cable OK?");
    case ResultFrameError: return L10n::tr("Message frame error!");
    case ResultUnexpected: return L10n::tr("Unexpected response!");
    case ResultWrongFileFormat: return L10n::tr("Unable to open file! Wrong file format!");
    case ResultInvalidOperation: return L10n::tr("Invalid operation! First start or stop measurement!");
    case ResultModemFailed: return L10n::tr("Modem access failed!");
    case ResultPostExposure: return L10n::tr("No access during 180 Minutes post exposure analysis!");
    case ResultZigBeeFailed: return L10n::tr("Access to ZigBee adapter failed!");
    case ResultCancelled:
        return L10n::tr("Download cancelled. The instrument keeps its data: READ can fetch it later.");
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
