// The "Data Download" window: shown at once when a download starts, it tells what is
// read, the frames of the long replies ("frame k of N") with a bar and the time left,
// and has a Cancel button (closing the window or Escape is Cancel too). While it is up
// it is the only window that takes input: the download runs on this thread, and no
// other handler may start in the middle of it.
#pragma once

#include <memory>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "gui/BusyCursor.h"
#include "link/CorvexCommunication.h"
#include "platform/TransferWatch.h"

class TProgressDisplay final : public QDialog, public ProgressSink, public TTransferWatch {
    Q_OBJECT
public:
    explicit TProgressDisplay(QWidget* parent = nullptr);

    // TTransferWatch
    void Begin() override;
    void End() override;
    void Step(TTransferStep step) override;
    void Frames(int received, int expected) override;
    bool Cancelled() override;

    // ProgressSink: the busy pointer of every other transaction.
    void TransactionStarted() override;
    void TransactionEnded() override;

    QLabel* MessageLabel;   // what is read now
    QLabel* ProgressLabel;  // "frame k of N"
    QProgressBar* ProgressBar;
    QLabel* TimeLeftLabel;
    QPushButton* CancelButton;

public slots:
    void reject() override;  // Escape: Cancel

protected:
    void showEvent(QShowEvent* event) override;  // InitProgressDisplay
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<TBusyCursor> busy_;
    bool downloading_ = false;
    bool cancelled_ = false;
    int64_t firstFrameMs_ = 0;

    void RequestCancel();
    // Lets the window paint and take its own input now: the thread is in the download.
    void HandleEvents();
};
