// The window's side of the scan: opening the register, starting, cancelling and
// showing a scan, and asking before it forgets many files; closing the window stops it.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "RegisterWindow.h"
#include "gui/BusyCursor.h"
#include "gui/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/NumberForms.h"
#include "register/DoseRegister.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

void TRegisterWindow::Start() {
    QString error;
    if (!ChooseRegister(setup_.RegisterArgument, setup_.RegisterEnvironment, settings_.Register, dataRoot_, choice_,
                        error)) {
        ShowRegisterLabel(false);
        StatusLabel->setText(error);
        if (RegisterFixedBy(choice_.Source).isEmpty())
            OfferSettings(L10n::tr("Register Not Opened"),
                          L10n::tr("%1\n\nOpen the settings to choose the register?").arg(error));
        else
            ActiveDialogs().ShowError(error);
        return;
    }
    // Started where there is no DATA/ (from the menu, in the home folder): nothing to
    // scan, and no register of its own is made there unless the user says so.
    const bool dataFolder = QFileInfo(QDir(dataRoot_).filePath(QStringLiteral("DATA"))).isDir();
    if (!dataFolder && choice_.Source == TRegisterSource::DataRoot) {
        ShowRegisterLabel(false);
        StatusLabel->setText(NoDataFolderText() +
                             L10n::tr(" Choose the data folder in the settings (Ctrl+,), or scan (F5) to begin "
                                      "a register in this folder."));
        OfferSettings(L10n::tr("No Data Folder"),
                      NoDataFolderText() + L10n::tr("\n\nChoose the data folder in the settings?"));
        return;
    }
    std::unique_ptr<TDoseRegister> reg;
    bool opened = false;
    {
        TBusyCursor busy;
        opened = OpenForReading(choice_.Address, false, reg, error);
    }
    ShowRegisterLabel(opened);
    if (!opened) {
        StatusLabel->setText(error);
        if (RegisterFixedBy(choice_.Source).isEmpty())
            OfferSettings(L10n::tr("Register Not Opened"),
                          L10n::tr("%1\n\nOpen the settings to choose another register?").arg(error));
        else
            ActiveDialogs().ShowError(error);
        ScanningChanged();
        return;
    }
    reg_ = std::move(reg);
    if (reg_)
        Reload();
    else
        StatusLabel->setText(L10n::tr("%1 The scan makes it, or brings it up to date.").arg(error));
    if (!dataFolder) {
        StatusLabel->setText(NoDataFolderText() + L10n::tr(" Nothing was scanned; choose the data folder in "
                                                           "the settings (Ctrl+,)."));
        return;
    }
    StartScan();
}

QString TRegisterWindow::NoDataFolderText() const {
    return L10n::tr(
               "There is no data folder DATA in \"%1\", where the register's window looked for the data "
               "files.")
        .arg(OneLine(QDir::toNativeSeparators(dataRoot_)));
}

void TRegisterWindow::OfferSettings(const QString& title, const QString& question) {
    if (ActiveDialogs().ConfirmWarning(title, question)) ShowSettings();
}

void TRegisterWindow::ShowRegisterLabel(bool open) {
    // A long path gives up its middle to the status line; the hint holds it whole.
    const QString where = choice_.Address.Text().isEmpty() ? L10n::tr("No register open")
                          : open                           ? L10n::tr("Register: ") + choice_.Address.Text()
                                                           : L10n::tr("Not open: ") + choice_.Address.Text();
    RegisterLabel->setText(RegisterLabel->fontMetrics().elidedText(where, Qt::ElideMiddle, 360));
    RegisterLabel->setToolTip(where);
    RegisterLabel->setAccessibleDescription(where);
}

bool TRegisterWindow::OpenForReading(const TRegisterAddress& address, bool make, std::unique_ptr<TDoseRegister>& reg,
                                     QString& error) {
    // The window reads; only its scan (in its thread) and its settings write. So it
    // never waits here for another PC's scan, and shows a register it may not write.
    reg = std::make_unique<TDoseRegister>();
    if (reg->Open(address, TDoseRegister::TOpenMode::Read, error)) return true;
    if (!reg->NeedsWriting()) {
        reg.reset();
        return false;
    }
    reg.reset();
    if (!make) return true;  // the scan makes it
    {
        TDoseRegister writer;
        if (!writer.Open(address, TDoseRegister::TOpenMode::Write, error)) return false;
    }
    reg = std::make_unique<TDoseRegister>();
    if (reg->Open(address, TDoseRegister::TOpenMode::Read, error)) return true;
    reg.reset();
    return false;
}

void TRegisterWindow::StartScan(bool forgetMissing) {
    if (scanner_.Running() || choice_.Address.Text().isEmpty()) return;
    scanner_.Start(choice_.Address, dataRoot_, forgetMissing);
    ScanProgressBar->setRange(0, 0);  // busy until the folders have been walked
    StatusLabel->setText(L10n::tr("Looking for new and changed data files..."));
    ScanningChanged();
}

void TRegisterWindow::Rescan() {
    if (!reg_ && !choice_.Address.Text().isEmpty()) {
        std::unique_ptr<TDoseRegister> reg;
        QString error;
        bool opened = false;
        {
            TBusyCursor busy;
            opened = OpenForReading(choice_.Address, false, reg, error);
        }
        if (!opened) {
            StatusLabel->setText(error);
            ActiveDialogs().ShowError(error);
            return;
        }
        reg_ = std::move(reg);
        if (reg_) Reload();
    }
    StartScan();
}

void TRegisterWindow::CancelScan() {
    if (!scanner_.Running()) return;
    scanner_.Cancel();
    CancelScanButton->setEnabled(false);
    StatusLabel->setText(L10n::tr("Cancelling: the files being stored are finished first..."));
}

void TRegisterWindow::ShowProgress(int done, int total) {
    if (!scanner_.Running()) return;
    ScanProgressBar->setRange(0, std::max(total, 1));
    ScanProgressBar->setValue(std::min(done, std::max(total, 1)));
    if (!scanner_.Cancelling())
        StatusLabel->setText(
            L10n::tr("Scanning: %1 of %2 new or changed files").arg(FormatInteger(done), FormatInteger(total)));
}

void TRegisterWindow::ShowScanOutcome(const TScanOutcome& outcome) {
    QString error;
    ScanningChanged();
    if (!reg_ && outcome.Opened) {  // made, or brought up to date, by the scan
        if (!OpenForReading(choice_.Address, false, reg_, error)) reg_.reset();
        ShowRegisterLabel(reg_ != nullptr);
    }
    // A PC's first scan gives it its identity, which the window then knows its files by.
    if (TPcIdentity pc; reg_ && reg_->Pc().Id.isEmpty() && ThisPc(pc, error, QString(), false)) reg_->SetPc(pc);
    if (reg_) Reload();
    const TScanSummary& s = outcome.Summary;
    QString text;
    // A register this user may read but not write (another user's file, a role that may
    // only select) is shown as it is; that is said, not shown as a failure.
    const bool readOnly = !outcome.Ok && !outcome.Opened && reg_;
    if (readOnly) {
        text = L10n::tr("Shown as it is, not scanned: ") + outcome.Error;
    } else if (!outcome.Ok) {
        text = L10n::tr("The scan failed: ") + outcome.Error;
    } else {
        // In the words of the command line's last line.
        text = ScanCountsText(s);
        if (!s.Cancelled) text += ScanProblemsText(s);
    }
    if (!outcome.Missing.isEmpty()) {
        QStringList folders;
        for (const QString& folder : outcome.Missing) folders << OneLine(QDir::toNativeSeparators(folder));
        text += L10n::tr("; not there, not scanned: ") + folders.join(QStringLiteral(", "));
    }
    std::vector<TSameStart> sameStarts;
    if (reg_ && reg_->SameStarts(sameStarts, error) && !sameStarts.empty())
        text += L10n::tr("; %1: %2 times (see the note beside their measurements)")
                    .arg(SameStartText(), FormatInteger(static_cast<qsizetype>(sameStarts.size())));
    StatusLabel->setText(text);
    StatusLabel->setToolTip(text);
    if (!outcome.Ok && !readOnly) ActiveDialogs().ShowError(text);
    emit ScanFinished();
    // Many files gone at once: a disk not mounted looks the same as a clean-up.
    if (outcome.Ok && !s.Cancelled && !s.NotForgotten.isEmpty() && !outcome.ForgetMissing &&
        ActiveDialogs().ConfirmWarning(
            L10n::tr("Forget files"),
            L10n::tr("%1 of the %2 data files registered from this PC are no longer there, more than a tenth "
                     "of them. A disk or share that is not mounted looks the same.\n\nForget them, so that "
                     "their measurements leave the register?")
                .arg(FormatInteger(s.NotForgotten.size()), FormatInteger(s.RegisteredHere))))
        StartScan(true);
}

QString TRegisterWindow::ScanProblemsText(const TScanSummary& s) {
    QStringList problems;
    for (const TScanProblem& folder : s.UnreadFolders)
        problems << L10n::tr("%1 not read (%2), its %3 kept")
                        .arg(OneLine(QDir::toNativeSeparators(folder.Path)), folder.Reason,
                             Plural(folder.Kept, L10n::tr("registered file"), L10n::tr("registered files")));
    if (!s.KeptFiles.empty())
        problems << L10n::tr("%1 (%2), what they registered kept")
                        .arg(Plural(static_cast<qsizetype>(s.KeptFiles.size()), L10n::tr("file cannot be read"),
                                    L10n::tr("files cannot be read")),
                             s.KeptFiles.front().Reason);
    if (!s.NotForgotten.isEmpty())
        problems << L10n::tr("%1 no longer there, kept")
                        .arg(Plural(s.NotForgotten.size(), L10n::tr("registered file"), L10n::tr("registered files")));
    return problems.isEmpty() ? QString() : L10n::tr("; not complete: ") + problems.join(QStringLiteral("; "));
}

void TRegisterWindow::ScanningChanged() {
    const bool scanning = scanner_.Running();
    ScanProgressBar->setVisible(scanning);
    CancelScanButton->setVisible(scanning);
    CancelScanButton->setEnabled(scanning && !scanner_.Cancelling());
    RescanAction->setEnabled(!scanning);
    // The settings may change the register or its folders: not under a running scan.
    SettingsAction->setEnabled(!scanning);
}

void TRegisterWindow::closeEvent(QCloseEvent* event) {
    // A scan stops within a second; what it stored stays. One that a call to the system
    // holds beyond that (a network disk that stopped answering) is left to the end of
    // the process, which does not wait for it.
    scanner_.Stop(CloseWaitMs);
    QMainWindow::closeEvent(event);
}
