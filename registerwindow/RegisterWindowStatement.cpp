// The worker's page's button for the yearly dose statement: the year shown, drawn as the
// command line's statement draws it, saved where the user chooses.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "RegisterWindow.h"
#include "gui/BusyCursor.h"
#include "gui/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "register/DoseRegister.h"
#include "statement/DoseStatementPdf.h"
#include "windows/Accessibility.h"

namespace {
// The texts of the window a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

// The button belongs to the page it is made for; it stays disabled until a worker's year is shown,
// and a click saves that year's statement.
QPushButton* TRegisterWindow::MakeStatementButton(QWidget* page) {
    auto* button = new QPushButton(L10n::tr("Dose s&tatement..."), page);
    button->setEnabled(false);  // until a worker's year is shown
    button->setToolTip(
        L10n::tr("Save the worker's yearly dose statement for the year chosen as a PDF "
                 "document to print and sign"));
    button->setAccessibleName(L10n::tr("Dose statement"));
    button->setAccessibleDescription(button->toolTip());
    MakeKeyboardOperable(button);
    connect(button, &QPushButton::clicked, this, [this] { SaveStatement(); });
    return button;
}

// Returns without a word when no register is open or no user and year are shown. The file name
// offered is built from the user and year, in setup_.DataRoot; the dialog may change it, and
// cancelling it stops here.
void TRegisterWindow::SaveStatement() {
    const std::optional<int> user = ShownUser();
    const std::optional<int> year = ShownYear();
    if (!reg_ || !user || !year) return;
    QString path = QDir(setup_.DataRoot).filePath(DoseStatementFileName(*user, *year));
    if (!ActiveDialogs().SaveFileName(L10n::tr("PDF documents (*.pdf)|*.pdf"), QStringLiteral(".pdf"), path)) return;
    QString error;
    {
        // The busy cursor covers both reading the register and drawing the PDF, and its scope ends
        // before any error dialog appears.
        TBusyCursor busy;
        TDoseStatement statement;
        // A read failure is prefixed to say the register was at fault; a failure to write the file
        // comes as a TalvikError and keeps its own text.
        if (!ReadDoseStatement(*reg_, *user, *year, QDateTime::currentDateTime(), statement, error)) {
            error = L10n::tr("The register cannot be read: ") + error;
        } else {
            try {
                WriteWholeFile(path, DoseStatementPdf(statement));
            } catch (const TalvikError& failure) {
                error = failure.text();
            }
        }
    }
    // An empty error means the file was written; only then does the status line name it.
    if (!error.isEmpty()) {
        ActiveDialogs().ShowError(error);
        return;
    }
    StatusLabel->setText(L10n::tr("The dose statement of user %1 for %2 saved to %3")
                             .arg(*user)
                             .arg(*year)
                             .arg(OneLine(QDir::toNativeSeparators(path))));
}
