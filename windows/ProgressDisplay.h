// The small "Data Download" window that counts the frames of an open-ended reply.
#pragma once

#include <memory>

#include <QDialog>
#include <QLabel>

#include "gui/BusyCursor.h"
#include "link/CorvexCommunication.h"

class TProgressDisplay final : public QDialog, public ProgressSink {
    Q_OBJECT
public:
    explicit TProgressDisplay(QWidget* parent = nullptr);

    void ShowProgress() override;
    void SetProgressText(const QString& text) override;
    void RepaintProgress() override;
    bool ProgressVisible() const override { return isVisible(); }
    void HideProgress() override { hide(); }
    void TransactionStarted() override;
    void TransactionEnded() override;

    QLabel* MessageLabel;
    QLabel* ProgressLabel;

protected:
    void showEvent(QShowEvent* event) override;  // InitProgressDisplay

private:
    std::unique_ptr<TBusyCursor> busy_;
};
