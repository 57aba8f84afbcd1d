// What makes a window usable without a mouse and with a screen reader: buttons that
// take focus and are pressed with Space or Enter, shortcuts shown in the hints, names
// and descriptions for assistive technology, the Tab chain in reading order, and the
// windows' own light colours whatever the desktop's palette.
#pragma once

#include <initializer_list>

#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;
class QComboBox;
class QWidget;

// The accessible name (from the control's caption, or its hint where it has none) and
// description (its hint) a screen reader announces. An empty name leaves the name to
// the control's caption, which then follows the caption when it changes.
void Describe(QWidget* control, const QString& name, const QString& description = QString());

// A drop-down list's name. On Linux the toolkit announces a list by its current entry
// and takes the list's name from a label whose buddy it is; a list the window shows
// without a label gets an invisible one.
void NameList(QComboBox* list, const QString& name, const QString& description = QString());

// A button reached by Tab and pressed with Space (as every button is), Enter or Return.
void MakeKeyboardOperable(QAbstractButton* button);

// Gives a button its shortcut, working wherever the focus is in the button's window,
// and shows it after the hint in the tool tip, so that a user finds it where the
// button explains itself (a button without a hint keeps none); a screen reader gets
// it with the description. Unlike the button's own shortcut, this one survives a
// change of the caption.
void SetButtonShortcut(QAbstractButton* button, const QKeySequence& key, const QString& hint);

// The tool tip of a hint with its shortcut: "Save data to hard disc (Ctrl+S)".
QString HintWithShortcut(const QString& hint, const QKeySequence& key);

// A line edit keeps its own editing keys but lets the window's shortcuts through: on
// Linux an edit takes Ctrl+U (delete to the start of the line) for itself.
void LetShortcutsThrough(QWidget* window, const QList<QKeySequence>& shortcuts);

// Tab walks the widgets in the order given.
void SetTabChain(std::initializer_list<QWidget*> chain);

// The windows were drawn for a light face: red and blue texts, silver read-outs and
// white plots. A dark desktop palette would put them on near-black; the window keeps
// the style's standard light palette instead. Call before the window's children are
// made, so that they all take it.
void UseDesignPalette(QWidget* window);
