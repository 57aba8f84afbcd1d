// The window's way of asking and telling the user, handed to the operations: messages
// and questions in the user's dialogs (gui/Dialogs.h), the adapter's instruments in
// the "ZigBee-Network" selection window.
#pragma once

#include <cstdint>

#include "platform/UserInterface.h"

class TZigBeeControlPanel;

class TWindowUserInterface final : public TUserInterface {
public:
    // Without a selection window every choice counts as cancelled.
    explicit TWindowUserInterface(TZigBeeControlPanel* panel = nullptr) : panel_(panel) {}
    void Tell(const QString& text) override;
    bool Confirm(const QString& title, const QString& question) override;
    int ChooseInstrument(const QStringList& lines) override;

private:
    TZigBeeControlPanel* panel_;
};

// One modal message box: the success text for code 0, the code's fixed message
// otherwise, nothing for a code without a message.
void ShowResult(uint8_t code, const QString& successText);
