// What the batch commands share: the answerer that stands for the user, the records a
// command loads or downloads into, and the commands themselves, one a row of the
// command line's table.
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QTextStream>

#include "BatchProgress.h"
#include "CommandLine.h"
#include "evaluation/TalvikCalculations.h"
#include "gui/Dialogs.h"
#include "link/NimbrelGlobalDefinitions.h"
#include "platform/UserInterface.h"

namespace batch {

// The commands' texts a user reads, in the user's language: those of the command line.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

struct Records {
    std::unique_ptr<TInstrumentData> data = std::make_unique<TInstrumentData>();
    std::unique_ptr<TMeasurementData> results = std::make_unique<TMeasurementData>();
};

// The batch command's answerer, installed as the dialogs of the whole run so that no
// code path can open a window: every message goes to standard error, the one
// confirmation a command asks (STOP, given with --stop) is answered Yes, the adapter's
// first instrument is chosen, and anything else that would ask is answered Cancel.
class BatchUserInterface final : public TUserInterface, public Dialogs {
public:
    explicit BatchUserInterface(QTextStream& err) : err_(err) {}

    void Tell(const QString& text) override {
        if (progress_) progress_->Clear();
        err_ << text << Qt::endl;
    }
    bool Confirm(const QString&, const QString&) override { return true; }
    int ChooseInstrument(const QStringList&) override { return 0; }
    // A command that downloads follows it here: its bar, its signals.
    TTransferWatch* Transfer() override { return progress_; }
    void Follow(TBatchProgress* progress) { progress_ = progress; }

    void ShowMessage(const QString& text) override { Tell(text); }
    bool ConfirmWarning(const QString& title, const QString& question) override { return Confirm(title, question); }
    bool InputQuery(const QString&, const QString&, QString&, int) override { return false; }
    bool OpenFileName(const QString&, QString&) override { return false; }
    bool SaveFileName(const QString&, const QString&, QString&) override { return false; }
    void ShowError(const QString& text) override { Tell(text); }

private:
    QTextStream& err_;
    TBatchProgress* progress_ = nullptr;
};

struct TBatch {
    BatchUserInterface& ui;
    QTextStream& out;
    QTextStream& err;
};

// The commands (instruments: InstrumentCommands.cpp; data files: FileCommands.cpp).
int ListPorts(const TCommandLine& options, TBatch& batch);
int Identify(const TCommandLine& options, TBatch& batch);
int Read(const TCommandLine& options, TBatch& batch);
int Collect(const TCommandLine& options, TBatch& batch);
int Summaries(const TCommandLine& options, TBatch& batch);
int ExportsAscii(const TCommandLine& options, TBatch& batch);
int ExportsCsv(const TCommandLine& options, TBatch& batch);
int ExportsXlsx(const TCommandLine& options, TBatch& batch);
int Plot(const TCommandLine& options, TBatch& batch);

}  // namespace batch
