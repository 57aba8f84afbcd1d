// The small "Data Download" window that counts the frames of an open-ended reply.
#pragma once

#include <QDialog>
#include <QLabel>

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

    QLabel* MessageLabel;
    QLabel* ProgressLabel;

protected:
    void showEvent(QShowEvent* event) override;  // InitProgressDisplay
};
