/*
 * Helpers that make widgets usable from the keyboard and by a screen reader, each attaching small
 * objects that live and die with the widget they serve. Event filters and shortcuts are parented
 * to the widget they act for, and a hidden label is parented beside its list. TEnterPresses turns
 * Enter or Return into a click on the button it filters. One TShortcutsFirst per window is shared
 * by all of its line edits and answers ShortcutOverride for the listed keys, so the window's
 * shortcuts win. The remaining functions set names, descriptions, tool tips, tab order and palette
 * directly.
 */
#include "Accessibility.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QWidget>

namespace {

// Space is the button's own key; Enter and Return press it too, as they do a default
// push button in a dialog.
class TEnterPresses final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Enter or Return with no modifier but the keypad flag, which keypad Enter carries;
        // Ctrl+Return and the like go on to the button.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        // The cast holds because MakeKeyboardOperable installs this filter on buttons alone.
        auto* button = static_cast<QAbstractButton*>(watched);
        if (!key->isAutoRepeat() && button->isEnabled()) button->click();
        // The key is consumed even when the button is disabled or the key repeats, so holding
        // Enter clicks once and the key is not passed on.
        return true;
    }
};

class TShortcutsFirst final : public QObject {
public:
    TShortcutsFirst(const QList<QKeySequence>& shortcuts, QObject* parent) : QObject(parent), shortcuts_(shortcuts) {}

protected:
    // Left unaccepted, the override lets the shortcut fire instead of the edit's key.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        // keyCombination includes the modifiers, so only an exact listed sequence matches: Ctrl+U
        // matches, Ctrl+Shift+U does not.
        return shortcuts_.contains(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()));
    }

private:
    QList<QKeySequence> shortcuts_;
};

}  // namespace

void Describe(QWidget* control, const QString& name, const QString& description) {
    // The description is set even when empty, which clears any earlier one.
    if (!name.isEmpty()) control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

void MakeKeyboardOperable(QAbstractButton* button) {
    button->setFocusPolicy(Qt::StrongFocus);
    // The filter is parented to the button and is deleted with it.
    button->installEventFilter(new TEnterPresses(button));
}

QString HintWithShortcut(const QString& hint, const QKeySequence& key) {
    // For "Save" and Ctrl+S this gives "Save (Ctrl+S)", with the key in the platform's own
    // spelling.
    return hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

void SetButtonShortcut(QAbstractButton* button, const QKeySequence& key, const QString& hint) {
    auto* shortcut = new QShortcut(key, button);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) button->animateClick();
    });
    if (!hint.isEmpty()) button->setToolTip(HintWithShortcut(hint, key));
    // With an empty description the result would be " (Ctrl+S)"; trimmed drops the leading space.
    button->setAccessibleDescription(HintWithShortcut(button->accessibleDescription(), key).trimmed());
}

void SetTabChain(std::initializer_list<QWidget*> chain) {
    QWidget* previous = nullptr;
    for (QWidget* next : chain) {
        // The first widget only starts the chain, so a list of one or no widgets changes nothing.
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void UseDesignPalette(QWidget* window) { window->setPalette(window->style()->standardPalette()); }

void NameList(QComboBox* list, const QString& name, const QString& description) {
    Describe(list, name, description);
    // The label is never shown; its buddy link is what names the list.
    auto* label = new QLabel(name, list->parentWidget());
    label->setBuddy(list);
    label->hide();
}

void LetShortcutsThrough(QWidget* window, const QList<QKeySequence>& shortcuts) {
    auto* filter = new TShortcutsFirst(shortcuts, window);
    // Line edits created after this call get no filter.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) edit->installEventFilter(filter);
}
