#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
QWidget* Parent() { return QApplication::activeWindow(); }

QString& MessageTitle() {
    static QString title;
    return title;
}
QString BoxTitle() { return MessageTitle().isEmpty() ? QApplication::applicationName() : MessageTitle(); }

// "Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv": descriptions and patterns in turn
QStringList Descriptions(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    for (qsizetype i = 0; i < parts.size(); i += 2) descriptions << parts[i];
    return descriptions;
}

QString QtFilter(const QString& filter) { return Descriptions(filter).join(QStringLiteral(";;")); }

// The extension of the pattern that belongs to a description: "*.csv" -> "csv".
QString SuffixOf(const QString& filter, const QString& description) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i] == description) return parts[i + 1].section(QLatin1Char('.'), 1);
    return QString();
}
}  // namespace

void QtDialogs::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, BoxTitle(), text, QMessageBox::Ok, Parent());
    box.exec();
}

bool QtDialogs::ConfirmWarning(const QString& title, const QString& question) {
    QMessageBox box(QMessageBox::Warning, title, question, QMessageBox::Yes | QMessageBox::No, Parent());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::InputQuery(const QString& title, const QString& prompt, QString& value, int maxLength) {
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue().left(maxLength);
    return true;
}

bool QtDialogs::OpenFileName(const QString& filter, QString& path) {
    const QString chosen = QFileDialog::getOpenFileName(Parent(), QString(), path, QtFilter(filter));
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
}

bool QtDialogs::SaveFileName(const QString& filter, const QString& defaultExtension, QString& path) {
    QFileDialog dialog(Parent(), QString(), path, QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultExtension.startsWith(QLatin1Char('.')) ? defaultExtension.mid(1) : defaultExtension);
    // A name typed without extension takes the one of the file type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& description) {
        const QString suffix = SuffixOf(filter, description);
        if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    });
    // The export replaces an existing file without asking, as the instrument's users expect.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().first();
    return true;
}

void QtDialogs::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, BoxTitle(), text, QMessageBox::Ok, Parent());
    box.exec();
}

QStringList ScriptedDialogs::Messages() const {
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == Shown::Message) texts << s.text;
    return texts;
}

QStringList ScriptedDialogs::Errors() const {
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == Shown::Error) texts << s.text;
    return texts;
}

int ScriptedDialogs::CountOf(Shown::Kind kind) const {
    int n = 0;
    for (const Shown& s : shown) n += s.kind == kind;
    return n;
}

void ScriptedDialogs::ShowMessage(const QString& text) {
    shown.push_back({Shown::Message, QString(), text, QString()});
}

bool ScriptedDialogs::ConfirmWarning(const QString& title, const QString& question) {
    shown.push_back({Shown::Confirm, title, question, QString()});
    return nextConfirm_ < confirmAnswers.size() ? confirmAnswers[nextConfirm_++] : false;
}

bool ScriptedDialogs::InputQuery(const QString& title, const QString& prompt, QString& value, int maxLength) {
    shown.push_back({Shown::Input, title, prompt, value});
    if (nextInput_ >= inputAnswers.size()) return false;
    const InputAnswer& answer = inputAnswers[nextInput_++];
    if (answer.ok) value = answer.text.left(maxLength);
    return answer.ok;
}

bool ScriptedDialogs::OpenFileName(const QString& filter, QString& path) {
    shown.push_back({Shown::OpenFile, filter, QString(), QString()});
    if (nextOpen_ >= openAnswers.size() || openAnswers[nextOpen_].isEmpty()) {
        ++nextOpen_;
        return false;
    }
    path = openAnswers[nextOpen_++];
    return true;
}

bool ScriptedDialogs::SaveFileName(const QString& filter, const QString& defaultExtension, QString& path) {
    shown.push_back({Shown::SaveFile, filter, defaultExtension, QString()});
    if (nextSave_ >= saveAnswers.size() || saveAnswers[nextSave_].isEmpty()) {
        ++nextSave_;
        return false;
    }
    path = saveAnswers[nextSave_++];
    return true;
}

void ScriptedDialogs::ShowError(const QString& text) { shown.push_back({Shown::Error, QString(), text, QString()}); }

namespace {
Dialogs* activeDialogs = nullptr;
}

Dialogs& ActiveDialogs() {
    static QtDialogs qtDialogs;
    return activeDialogs ? *activeDialogs : qtDialogs;
}

void SetActiveDialogs(Dialogs* dialogs) { activeDialogs = dialogs; }

void SetMessageBoxTitle(const QString& title) { MessageTitle() = title; }
