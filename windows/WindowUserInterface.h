// The window's way of asking and telling the user, handed to the operations: messages
// and questions in the user's dialogs (gui/Dialogs.h), the adapter's instruments in
// the "ZigBee-Network" selection window, a download in the "Data Download" window.
#pragma once

#include <cstdint>

#include "platform/UserInterface.h"

class TZigBeeControlPanel;

class TWindowUserInterface final : public TUserInterface {
public:
    // Without a selection window every choice counts as cancelled; without a progress
    // window a download shows nothing and runs to its end.
    explicit TWindowUserInterface(TZigBeeControlPanel* panel = nullptr, TTransferWatch* download = nullptr)
        : panel_(panel), download_(download) {}
    void Tell(const QString& text) override;
    bool Confirm(const QString& title, const QString& question) override;
    int ChooseInstrument(const QStringList& lines) override;
    TTransferWatch* Transfer() override { return download_; }

private:
    TZigBeeControlPanel* panel_;
    TTransferWatch* download_;
};

// One modal message box: the success text for code 0, the code's fixed message
// otherwise, nothing for a code without a message.
void ShowResult(uint8_t code, const QString& successText);
