#include "Accessibility.h"

#include <QAbstractButton>
#include <QKeyEvent>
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
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (!key->isAutoRepeat() && button->isEnabled()) button->click();
        return true;
    }
};

}  // namespace

void Describe(QWidget* control, const QString& name, const QString& description) {
    if (!name.isEmpty()) control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

void MakeKeyboardOperable(QAbstractButton* button) {
    button->setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(new TEnterPresses(button));
}

QString HintWithShortcut(const QString& hint, const QKeySequence& key) {
    return hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

void SetButtonShortcut(QAbstractButton* button, const QKeySequence& key, const QString& hint) {
    button->setShortcut(key);
    if (!hint.isEmpty()) button->setToolTip(HintWithShortcut(hint, key));
}

void SetTabChain(std::initializer_list<QWidget*> chain) {
    QWidget* previous = nullptr;
    for (QWidget* next : chain) {
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void UseDesignPalette(QWidget* window) { window->setPalette(window->style()->standardPalette()); }
