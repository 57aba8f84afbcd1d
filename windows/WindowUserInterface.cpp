/*
 * Carries the operations' messages and questions into the user's dialogs, and their instrument
 * choice into the selection window.
 */
#include "WindowUserInterface.h"

#include <QComboBox>

#include "ZigBeeControlPanel.h"
#include "gui/Dialogs.h"
#include "ops/Operations.h"

void TWindowUserInterface::Tell(const QString& text) { ActiveDialogs().ShowMessage(text); }

bool TWindowUserInterface::Confirm(const QString& title, const QString& question) {
    return ActiveDialogs().ConfirmWarning(title, question);
}

int TWindowUserInterface::ChooseInstrument(const QStringList& lines) {
    if (!panel_) return -1;
    QComboBox& list = *panel_->ChannelSelectionComboBox;
    list.clear();
    list.addItems(lines);
    list.setCurrentIndex(0);
    if (panel_->RunModal() != QDialog::Accepted) return -1;
    return list.currentIndex();
}

// Uses a window interface without panel or download, which is enough for a message.
void ShowResult(uint8_t code, const QString& successText) {
    TWindowUserInterface ui;
    ShowResult(ui, code, successText);
}
