// A field whose text an action cannot read or use. The action ends before it has changed
// anything; the field is marked in light red until its text changes and keeps the
// focus, so that the operator can mend it at once, and the message names the field
// and the form it expects.
#pragma once

#include <QString>

class QLineEdit;

// Marks edit and gives it the focus.
void MarkRefusedField(QLineEdit* edit);
// MarkRefusedField, then throws ConversionError with UnreadableFieldText
// (ops/Presentation.h) of name, reason and example; the general error report shows it.
[[noreturn]] void RefuseField(QLineEdit* edit, const QString& name, const QString& reason, const QString& example);

// Whether edit is marked now.
bool MarkedRefused(const QLineEdit* edit);
