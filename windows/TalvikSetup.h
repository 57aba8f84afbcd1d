// The setup window: read, edit and write the instrument's settings, set its clock.
//
// The window works on its own copies of the main window's connection and unit system,
// taken at each opening. The instrument always keeps its settings in SI units (alarm
// level in microsievert, e(50) in Sv/Bq); in US units the window converts them for
// display and back for writing, and tells the instrument to show US units itself.
#pragma once

#include <cstdint>

#include <QDialog>
#include <QString>

#include "link/CorvexAccess.h"
#include "link/NimbrelGlobalDefinitions.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The window's entries as the operator sees them: edit texts and check states.
struct TSetupEntries {
    QString UserId;
    QString CountryCode;
    QString RegionCode;
    QString EntryCode;
    QString AlarmLevel;
    QString BreathingRate;
    QString AlphaE50;
    QString BetaE50;
    QString BetaDetectionRate;
    QString SampleInterval;
    bool Beep = false;
    bool FilterAnalysis = false;
    bool ButtonLocked = false;
};

// Unit texts of the alarm level and of e(50) in a unit system (0 SI, 1 US).
QString AlarmLevelUnitText(uint8_t unitSystem);
QString DoseCoefficientUnitText(uint8_t unitSystem);

// The entries that show a setup read from the instrument.
TSetupEntries SetupEntriesFrom(const TSetupValues& setup, uint8_t unitSystem);

// Builds the record to write from the entries. A whole-number entry that is not a
// whole number takes its default; a coefficient or alarm level that is not a number
// throws ConversionError. Returns a text for the operator when an entry lies outside
// what its field can carry (then nothing must be sent), an empty text otherwise. When
// it refuses or throws, refused (if given) names the entry.
QString SetupValuesFrom(const TSetupEntries& entries, uint8_t unitSystem, TSetupValues& setup,
                        QString TSetupEntries::** refused = nullptr);

class TSetupWindow : public QDialog {
    Q_OBJECT
public:
    explicit TSetupWindow(QWidget* parent = nullptr);

    uint8_t SetupUnitSystem = 0;
    TComPort SetupConnection;

    // Copies the unit system and the connection, then shows the window modally.
    void OpenModal(uint8_t unitSystem, const TComPort& connection);

    // Handlers.
    void LoadSetup();
    void TransmittSetup();
    void SetRTC();

    TSetupEntries Entries() const;
    void ShowEntries(const TSetupEntries& entries);

    QFrame* Panel1;
    QLabel* Label7;
    QFrame* Bevel1;

    QLabel* UserIDLabel;
    QLineEdit* UserIDEdit;
    QLabel* CountryCodeLabel;
    QLineEdit* CountryCodeEdit;
    QLabel* RegionCodeLabel;
    QLineEdit* RegionCodeEdit;
    QLabel* EntryCodeLabel;
    QLineEdit* EntryCodeEdit;
    QLabel* AlarmLevelLabel;
    QLineEdit* AlarmLevelEdit;
    QLabel* AlarmLevelUnitLabel;
    QLabel* BreathingRateLabel;
    QLineEdit* BreathingRateEdit;
    QLabel* BreathingRateUnitLabel;
    QLabel* AlphaE50Label;
    QLineEdit* AlphaE50Edit;
    QLabel* AlphaE50UnitLabel;
    QLabel* BetaE50Label;
    QLineEdit* BetaE50Edit;
    QLabel* BetaE50UnitLabel;
    QLabel* Label1;
    QLineEdit* BetaDetectionRateEdit;
    QLabel* Label4;
    QLabel* SampleIntervalLabel;
    QLineEdit* SampleIntervalEdit;
    QLabel* Label2;

    QGroupBox* PumpModeGroupBox;
    QRadioButton* SamplingRadioButton;
    QRadioButton* FilterAnalysisRadioButton;
    QGroupBox* ButtonBodeGroupBox;
    QRadioButton* LockRadioButton;
    QRadioButton* UnlockRadioButton;
    QCheckBox* BeepCheckBox;

    QToolButton* LoadSetupSpeedButton;
    QToolButton* SetupSpeedButton;
    QToolButton* SetTimeSpeedButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildSettingRows();
    void BuildModeControls();
    void BuildCommandButtons();
    void ShowUnitLabels();
    QLineEdit* EditOf(QString TSetupEntries::*entry) const;
};
