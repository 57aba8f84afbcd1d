// The worker's page's button for the yearly dose statement: the year shown, drawn as the
// command line's statement draws it, saved where the user chooses.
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

QPushButton* TRegisterWindow::MakeStatementButton(QWidget* page) {
    auto* button = new QPushButton(QStringLiteral("Dose s&tatement..."), page);
    button->setEnabled(false);  // until a worker's year is shown
    button->setToolTip(
        QStringLiteral("Save the worker's yearly dose statement for the year chosen as a PDF "
                       "document to print and sign"));
    button->setAccessibleName(QStringLiteral("Dose statement"));
    button->setAccessibleDescription(button->toolTip());
    MakeKeyboardOperable(button);
    connect(button, &QPushButton::clicked, this, [this] { SaveStatement(); });
    return button;
}

void TRegisterWindow::SaveStatement() {
    const std::optional<int> user = ShownUser();
    const std::optional<int> year = ShownYear();
    if (!reg_ || !user || !year) return;
    QString path = QDir(setup_.DataRoot).filePath(DoseStatementFileName(*user, *year));
    if (!ActiveDialogs().SaveFileName(QStringLiteral("PDF documents (*.pdf)|*.pdf"), QStringLiteral(".pdf"), path))
        return;
    QString error;
    {
        TBusyCursor busy;
        TDoseStatement statement;
        if (!ReadDoseStatement(*reg_, *user, *year, QDateTime::currentDateTime(), statement, error)) {
            error = QStringLiteral("The register cannot be read: ") + error;
        } else {
            try {
                WriteWholeFile(path, DoseStatementPdf(statement));
            } catch (const TalvikError& failure) {
                error = failure.text();
            }
        }
    }
    if (!error.isEmpty()) {
        ActiveDialogs().ShowError(error);
        return;
    }
    StatusLabel->setText(QStringLiteral("The dose statement of user %1 for %2 saved to %3")
                             .arg(*user)
                             .arg(*year)
                             .arg(OneLine(QDir::toNativeSeparators(path))));
}
