// The user's dialogs. Windows ask and tell through this seam, so that every handler
// can be run by a test that answers the questions and reads back what was shown.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QFont;
class QPoint;
class QSize;
class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain modal message box with OK.
    virtual void ShowMessage(const QString& text) = 0;
    // A warning box with Yes and No, No the default; true when the user chose Yes.
    virtual bool ConfirmWarning(const QString& title, const QString& question) = 0;
    // A modal input query; value holds the start text and receives the entry.
    // Returns false when the user cancelled.
    virtual bool InputQuery(const QString& title, const QString& prompt, QString& value, int maxLength) = 0;
    // File dialogs. filter is "Description (*.ext)|*.ext", more types joined by "|";
    // path receives the choice.
    virtual bool OpenFileName(const QString& filter, QString& path) = 0;
    virtual bool SaveFileName(const QString& filter, const QString& defaultExtension, QString& path) = 0;
    // The modal error box of the application's general error report.
    virtual void ShowError(const QString& text) = 0;
    // The program's About box: its title and what it says. Without windows, the text.
    virtual void ShowAbout(const QString& /*title*/, const QString& text) { ShowMessage(text); }
};

// Real dialogs on Qt widgets.
class QtDialogs final : public Dialogs {
public:
    void ShowMessage(const QString& text) override;
    bool ConfirmWarning(const QString& title, const QString& question) override;
    bool InputQuery(const QString& title, const QString& prompt, QString& value, int maxLength) override;
    bool OpenFileName(const QString& filter, QString& path) override;
    bool SaveFileName(const QString& filter, const QString& defaultExtension, QString& path) override;
    void ShowError(const QString& text) override;
    void ShowAbout(const QString& title, const QString& text) override;
};

// Dialogs answered from a script; everything shown is recorded in order.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Confirm, Input, OpenFile, SaveFile, Error, About } kind;
        QString title;  // the box's title (Confirm, Input, About) or the filter (file dialogs)
        QString text;   // the message, question or prompt
        QString start;  // the text an input query started with
    };

    // Answers, taken in order; an unscripted question is answered No / Cancel.
    std::vector<bool> confirmAnswers;
    struct InputAnswer {
        bool ok;
        QString text;
    };
    std::vector<InputAnswer> inputAnswers;
    std::vector<QString> openAnswers;  // empty string = cancel
    std::vector<QString> saveAnswers;  // empty string = cancel

    std::vector<Shown> shown;

    QStringList Messages() const;  // texts of plain message boxes, in order
    QStringList Errors() const;    // texts of error boxes, in order
    int CountOf(Shown::Kind kind) const;

    void ShowMessage(const QString& text) override;
    bool ConfirmWarning(const QString& title, const QString& question) override;
    bool InputQuery(const QString& title, const QString& prompt, QString& value, int maxLength) override;
    bool OpenFileName(const QString& filter, QString& path) override;
    bool SaveFileName(const QString& filter, const QString& defaultExtension, QString& path) override;
    void ShowError(const QString& text) override;
    void ShowAbout(const QString& title, const QString& text) override;

private:
    size_t nextConfirm_ = 0, nextInput_ = 0, nextOpen_ = 0, nextSave_ = 0;
};

Dialogs& ActiveDialogs();
void SetActiveDialogs(Dialogs* dialogs);  // nullptr restores the Qt dialogs
// The title of the plain message and error boxes, which have none of their own: the
// program's caption. Window titles carry nothing else.
void SetMessageBoxTitle(const QString& title);

// Where every box of the program goes: the width a title bar needs to show the title
// whole, and the top left corner that centres a box of that size on the window (on
// the screen, without one), whole on the screen.
int TitleBarWidth(const QString& title, const QFont& font);
QPoint CentredOn(const QWidget* window, QSize size);
// Makes a box (a message box, a dialog) as wide as its title needs.
void FitTitle(QWidget& box);
