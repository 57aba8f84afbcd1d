// How an operation asks or tells the user. Operations never show anything
// themselves; the front end that starts one passes its own answerer in: the window
// shows message boxes and its selection windows, the batch command line writes to
// standard error and answers as its options say.
#pragma once

#include <QString>
#include <QStringList>

class TTransferWatch;

class TUserInterface {
public:
    virtual ~TUserInterface() = default;
    // A plain message the user must see (the window: a modal box with OK).
    virtual void Tell(const QString& text) = 0;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool Confirm(const QString& title, const QString& question) = 0;
    // One line of lines chosen (the wireless adapter's instruments): its index, or
    // -1 when the user cancelled. lines is never empty.
    virtual int ChooseInstrument(const QStringList& lines) = 0;
    // Who follows a download and may stop it (platform/TransferWatch.h); none by default.
    virtual TTransferWatch* Transfer() { return nullptr; }
};
