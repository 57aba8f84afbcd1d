#include "Dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Dialogs)
};
}  // namespace

namespace {
// The window a box belongs to: the dialog the user works in, else the active window,
// else the program's first window on screen (its main window). The active window may
// be none at all, or a window just hidden (the download window after a download);
// a box of neither would be placed by the window manager wherever it likes.
QWidget* Parent() {
    for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (window && window->isVisible()) return window;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            return window;
    return nullptr;
}

// A box over the middle of the window it belongs to, wide enough for its whole title.
// The toolkit centres a box before it knows the box's size, and leaves the rest to the
// window manager; a title bar cuts a title wider than the box's text ("Talvi… .2.0").
template <class Box>
class Placed : public Box {
public:
    using Box::Box;

protected:
    void showEvent(QShowEvent* event) override {
        Box::showEvent(event);  // a message box takes its size here
        QWidget* window = this->parentWidget() ? this->parentWidget()->window() : nullptr;
        this->move(CentredOn(window, this->size()));
    }
};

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

// Texts are shown as they are: a file name or comment with "<" is not markup.
int ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    Placed<QMessageBox> box(icon, title, text, buttons, Parent());
    box.setTextFormat(Qt::PlainText);
    FitTitle(box);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return box.exec();
}

void QtDialogs::ShowMessage(const QString& text) { ShowBox(QMessageBox::NoIcon, BoxTitle(), text, QMessageBox::Ok); }

bool QtDialogs::ConfirmWarning(const QString& title, const QString& question) {
    return ShowBox(QMessageBox::Warning, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtDialogs::ShowAbout(const QString& title, const QString& text) {
    Placed<QMessageBox> box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, Parent());
    box.setTextFormat(Qt::PlainText);
    box.setIconPixmap(QApplication::windowIcon().pixmap(64));
    FitTitle(box);
    // The folders and the register's address can be copied from it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

bool QtDialogs::InputQuery(const QString& title, const QString& prompt, QString& value, int maxLength) {
    Placed<QInputDialog> dialog(Parent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(L10n::tr("Cancel"));
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
    FitTitle(dialog);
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

void QtDialogs::ShowError(const QString& text) { ShowBox(QMessageBox::Critical, BoxTitle(), text, QMessageBox::Ok); }

int TitleBarWidth(const QString& title, const QFont& font) {
    // The window manager draws the title in a font of its own, as a rule bold and not
    // smaller than the desktop's title font; beside it sit the window's icon and three
    // buttons, each about as wide as the bar is high.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    titleFont.setPixelSize(std::max({QFontInfo(titleFont).pixelSize(), QFontInfo(font).pixelSize(), 14}));
    const QFontMetrics metrics(titleFont);
    const int barHeight = metrics.height() + 8;
    return metrics.horizontalAdvance(title) * 115 / 100 + 4 * barHeight + 16;
}

QPoint CentredOn(const QWidget* window, QSize size) {
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    const QRect over = window ? window->frameGeometry() : area;
    QPoint topLeft = over.center() - QPoint(size.width() / 2, size.height() / 2);
    // Whole on the screen that shows the window, where it fits.
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height())));
    return topLeft;
}

void FitTitle(QWidget& box) {
    const int needed = TitleBarWidth(box.windowTitle(), box.font());
    // Boxes size themselves from their layout, whenever it changes; a strut in the
    // layout makes them as wide as the title needs.
    QLayout* layout = box.layout();
    const int inside = layout ? needed - layout->contentsMargins().left() - layout->contentsMargins().right() : needed;
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(new QSpacerItem(inside, 0, QSizePolicy::Minimum), grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto* column = qobject_cast<QVBoxLayout*>(layout))
        column->addStrut(inside);
    else
        box.setMinimumWidth(std::max(box.minimumWidth(), needed));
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

void ScriptedDialogs::ShowAbout(const QString& title, const QString& text) {
    shown.push_back({Shown::About, title, text, QString()});
}

namespace {
Dialogs* activeDialogs = nullptr;
}

Dialogs& ActiveDialogs() {
    static QtDialogs qtDialogs;
    return activeDialogs ? *activeDialogs : qtDialogs;
}

void SetActiveDialogs(Dialogs* dialogs) { activeDialogs = dialogs; }

void SetMessageBoxTitle(const QString& title) { MessageTitle() = title; }
