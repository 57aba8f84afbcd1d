// The window's settings: the units, the site's investigation level and this PC's
// folders (kept in the register), and the data folder and the register it shows, which
// it changes only once the new one has opened.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "RegisterSettingsDialog.h"
#include "RegisterWindow.h"
#include "gui/BusyCursor.h"
#include "gui/Dialogs.h"
#include "platform/FileNames.h"
#include "register/DoseRegister.h"

namespace {
// The texts of the window a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

void TRegisterWindow::ShowSettings() {
    if (scanner_.Running()) return;
    TRegisterSettingsValues values;
    values.InvestigationLevelMSv = WorkersModel.InvestigationLevelMSv();
    values.Units = units_;
    values.Register = settings_.Register;
    values.DataFolder = settings_.DataFolder;
    values.StartFolder = setup_.DataRoot;
    QString error;
    if (reg_ && !reg_->AddedFolders(values.Folders, error)) {
        ActiveDialogs().ShowError(L10n::tr("The register cannot be read: ") + error);
        return;
    }
    TRegisterSettingsDialog dialog(values, RegisterFixedBy(choice_.Source), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const TRegisterSettingsValues chosen = dialog.Values();

    // The data folder and the register first: when the new one cannot be opened,
    // nothing of what the dialog holds is taken.
    bool rescan = false;
    if (chosen.Register != settings_.Register || chosen.DataFolder != settings_.DataFolder) {
        if (!SwitchRegister(chosen.DataFolder, chosen.Register)) return;
        rescan = true;
    }
    ApplyUnits(chosen.Units);
    if (!reg_) {  // a new register: the scan makes it
        if (rescan) StartScan();
        return;
    }
    // The window reads through its own connection; what the settings change is written
    // through one opened for that. The site's investigation level takes no PC, so an
    // officer who may not write the PCs' table can still set it; this PC's folders do.
    if (chosen.InvestigationLevelMSv != values.InvestigationLevelMSv) {
        TDoseRegister settings;
        if (!(settings.Open(choice_.Address, TDoseRegister::TOpenMode::Settings, error) &&
              settings.SetInvestigationLevel(chosen.InvestigationLevelMSv, error)))
            ActiveDialogs().ShowError(L10n::tr("The investigation level was not stored: ") + error);
    }
    if (chosen.Folders != values.Folders) {
        TDoseRegister writer;
        if (writer.Open(choice_.Address, TDoseRegister::TOpenMode::Write, error) &&
            writer.SetAddedFolders(chosen.Folders, error))
            rescan = true;
        else
            ActiveDialogs().ShowError(L10n::tr("The folders were not stored: ") + error);
    }
    Reload();
    if (rescan) StartScan();
}

void TRegisterWindow::SwitchUnits() { ApplyUnits(units_ == TDisplayUnits::SI ? TDisplayUnits::US : TDisplayUnits::SI); }

void TRegisterWindow::ApplyUnits(TDisplayUnits units) {
    UnitsAction->setChecked(units == TDisplayUnits::US);
    if (units == units_) return;
    units_ = units;
    settings_.Units = units;
    if (QString error; !SaveWindowSettings(*setup_.Settings, settings_, error)) ActiveDialogs().ShowError(error);
    WorkersModel.SetUnits(units);
    MeasurementsModel.SetUnits(units);
    TDosePlotData plot = DosePlot->Data();
    plot.Units = units;
    DosePlot->SetData(plot);
    ShowMeasurements();
}

bool TRegisterWindow::SwitchRegister(const QString& dataFolder, const QString& registerSetting) {
    const QString root = dataFolder.isEmpty() ? setup_.DataRoot : dataFolder;
    TRegisterChoice choice;
    std::unique_ptr<TDoseRegister> reg;
    QString error;
    bool opened =
        ChooseRegister(setup_.RegisterArgument, setup_.RegisterEnvironment, registerSetting, root, choice, error);
    // A register named for this run stays; only the data folder changes then.
    const bool same = opened && reg_ && choice.Address.Text() == choice_.Address.Text();
    if (opened && !same) {
        TBusyCursor busy;
        // The user chose it: one that is not there yet is made now, so that what fails
        // fails here, before the window leaves the register it has.
        opened = OpenForReading(choice.Address, true, reg, error);
    }
    if (!opened) {
        const QString now = reg_ ? L10n::tr("The window still shows the register %1.").arg(choice_.Address.Text())
                                 : L10n::tr("The window shows no register.");
        ActiveDialogs().ShowError(
            L10n::tr("The register was not switched to %1. %2\n\n%3")
                .arg(choice.Address.Text().isEmpty() ? registerSetting : choice.Address.Text(), error, now));
        return false;
    }
    settings_.DataFolder = dataFolder;
    settings_.Register = registerSetting;
    if (!SaveWindowSettings(*setup_.Settings, settings_, error)) ActiveDialogs().ShowError(error);
    dataRoot_ = root;
    if (!same) {
        scanner_.Stop();
        choice_ = choice;
        reg_ = std::move(reg);
        ShowRegisterLabel();
    }
    return true;
}
