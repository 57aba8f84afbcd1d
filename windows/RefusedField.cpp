#include "RefusedField.h"

#include <QLineEdit>

#include "ops/Presentation.h"
#include "platform/Errors.h"

namespace {
constexpr const char* MarkProperty = "talvikRefused";
const QColor MarkColour(255, 200, 200);
}  // namespace

void MarkRefusedField(QLineEdit* edit) {
    if (!MarkedRefused(edit)) {
        const QPalette normal = edit->palette();
        QPalette marked = normal;
        marked.setColor(QPalette::Base, MarkColour);
        edit->setPalette(marked);
        edit->setProperty(MarkProperty, true);
        // Any change of the text, typed or written by a load, takes the mark away.
        QObject::connect(
            edit, &QLineEdit::textChanged, edit,
            [edit, normal] {
                edit->setPalette(normal);
                edit->setProperty(MarkProperty, false);
            },
            Qt::SingleShotConnection);
    }
    // The focus stays with the field once the message box has closed.
    edit->setFocus(Qt::OtherFocusReason);
}

void RefuseField(QLineEdit* edit, const QString& name, const QString& reason, const QString& example) {
    MarkRefusedField(edit);
    throw ConversionError(UnreadableFieldText(name, reason, example));
}

bool MarkedRefused(const QLineEdit* edit) { return edit->property(MarkProperty).toBool(); }
