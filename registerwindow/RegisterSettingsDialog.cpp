/*
 * Edits the register's settings (investigation level, units shown, data folder, added folders,
 * register address) in a dialog that starts from a TRegisterSettingsValues and keeps its copy in
 * values_. The constructor fills the widgets from those values. Switching the units rewrites the
 * level field in the new units, so the typed number keeps its dose. accept reads and checks every
 * field in turn; the first bad one shows an error, takes the focus and leaves the dialog open with
 * values_ untouched. Only when all pass are the new values stored and the dialog closed.
 */
#include "RegisterSettingsDialog.h"

#include <cmath>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"
#include "register/RegisterAddress.h"
#include "windows/Accessibility.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    // Gives L10n a static tr under the context RegisterSettings, so these texts translate under
    // that name though no QObject here carries it.
    Q_DECLARE_TR_FUNCTIONS(RegisterSettings)
};
}  // namespace

namespace {

// The level in the units shown: mSv, or mrem (1 mSv = 100 mrem).
double LevelShown(double mSv, TDisplayUnits units) { return units == TDisplayUnits::US ? mSv * 100 : mSv; }
// The inverse of LevelShown. ConvertLevel and accept both pass through mSv: 2000 typed in mrem
// becomes 20 mSv.
double LevelMSv(double shown, TDisplayUnits units) { return units == TDisplayUnits::US ? shown / 100 : shown; }

// The shortest text of a level for the edit field, with the regional decimal separator.
QString LevelText(double value) {
    // Trailing zeros are chopped only when the text has a separator, so a whole number such as
    // 2000 keeps its zeros, while a text like 20.000000 is cut down to 20.
    QString text = FormatFixed(value, 15, 6);
    // The shortest text: no trailing zeros after the separator.
    if (text.contains(Regional().decimalSeparator)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        // When every decimal was a zero, the separator left at the end goes too.
        if (text.endsWith(Regional().decimalSeparator)) text.chop(1);
    }
    return text;
}

// The unit label beside the level field: the year's unit from DoseUnitText, such as mSv or mrem,
// followed by "per year".
QString UnitText(TDisplayUnits units) { return L10n::tr("%1 per year").arg(DoseUnitText(units, TDoseSize::Year)); }

}  // namespace

// A non-empty registerFixedBy takes the place of the register note and disables the register field
// and its Browse button.
TRegisterSettingsDialog::TRegisterSettingsDialog(const TRegisterSettingsValues& values, const QString& registerFixedBy,
                                                 QWidget* parent)
    : QDialog(parent), values_(values) {
    setWindowTitle(L10n::tr("Register Settings"));
    UseDesignPalette(this);

    auto* levelGroup = new QGroupBox(L10n::tr("Investigation level of the site"), this);
    // The stored mSv is shown in the chosen units: 20 mSv under US shows 2000.
    InvestigationLevelEdit =
        new QLineEdit(LevelText(LevelShown(values.InvestigationLevelMSv, values.Units)), levelGroup);
    InvestigationLevelUnit = new QLabel(UnitText(values.Units), levelGroup);
    auto* levelLabel = new QLabel(L10n::tr("&Investigation level:"), levelGroup);
    levelLabel->setBuddy(InvestigationLevelEdit);
    auto* levelNote =
        new QLabel(L10n::tr("Kept in the register: every PC of the site reports against it."), levelGroup);
    levelNote->setWordWrap(true);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(levelLabel);
    levelRow->addWidget(InvestigationLevelEdit);
    levelRow->addWidget(InvestigationLevelUnit);
    levelRow->addStretch();
    auto* levelLayout = new QVBoxLayout(levelGroup);
    levelLayout->addLayout(levelRow);
    levelLayout->addWidget(levelNote);

    auto* unitsGroup = new QGroupBox(L10n::tr("Units shown"), this);
    SiRadioButton = new QRadioButton(L10n::tr("&SI: mSv for years, \u00B5Sv for measurements"), unitsGroup);
    UsRadioButton = new QRadioButton(L10n::tr("&US: mrem (1 mSv = 100 mrem)"), unitsGroup);
    (values.Units == TDisplayUnits::US ? UsRadioButton : SiRadioButton)->setChecked(true);
    auto* unitsLayout = new QVBoxLayout(unitsGroup);
    unitsLayout->addWidget(SiRadioButton);
    unitsLayout->addWidget(UsRadioButton);
    auto* unitsNote = new QLabel(L10n::tr("Exports and the command line's report stay in \u00B5Sv."), unitsGroup);
    unitsLayout->addWidget(unitsNote);
    // Only the US button is connected. The two radio buttons share a parent and so exclude each
    // other, which means each switch toggles US exactly once, and us gives the direction of the
    // conversion.
    connect(UsRadioButton, &QRadioButton::toggled, this, [this](bool us) {
        ConvertLevel(us ? TDisplayUnits::SI : TDisplayUnits::US, us ? TDisplayUnits::US : TDisplayUnits::SI);
    });

    // The data folder is shown as the DATA folder itself (as the About box names it)
    // and kept as the folder that holds it, as talvik's --data-root names it.
    auto* dataGroup = new QGroupBox(L10n::tr("Data folder"), this);
    // An empty DataFolder leaves the field empty, and the placeholder then shows the start
    // folder's DATA. Otherwise the field shows the DATA folder inside the stored folder.
    DataFolderEdit =
        new QLineEdit(values.DataFolder.isEmpty()
                          ? QString()
                          : QDir::toNativeSeparators(QDir(values.DataFolder).filePath(QStringLiteral("DATA"))),
                      dataGroup);
    // The DATA folder under the start folder: the placeholder, the note's text and, when it is
    // missing, the reason focus goes to the data field.
    const QString startData = QDir::toNativeSeparators(QDir(values.StartFolder).filePath(QStringLiteral("DATA")));
    DataFolderEdit->setPlaceholderText(startData);
    BrowseDataFolderButton = new QPushButton(L10n::tr("Br&owse..."), dataGroup);
    auto* dataLabel = new QLabel(L10n::tr("Da&ta folder:"), dataGroup);
    dataLabel->setBuddy(DataFolderEdit);
    auto* dataNote = new QLabel(L10n::tr("The folder DATA that talvik saves the measurements into, with its "
                                         "USER_ID_ folders. Empty: %1, in the folder the program started in.")
                                    .arg(startData),
                                dataGroup);
    dataNote->setWordWrap(true);
    auto* dataRow = new QHBoxLayout;
    dataRow->addWidget(dataLabel);
    dataRow->addWidget(DataFolderEdit, 1);
    dataRow->addWidget(BrowseDataFolderButton);
    auto* dataLayout = new QVBoxLayout(dataGroup);
    dataLayout->addLayout(dataRow);
    dataLayout->addWidget(dataNote);
    connect(BrowseDataFolderButton, &QPushButton::clicked, this, [this] {
        // The folder dialog opens at what is typed. Cancelling it returns an empty string, which
        // leaves the field as it was.
        const QString folder = QFileDialog::getExistingDirectory(this, L10n::tr("Data folder"),
                                                                 QDir::fromNativeSeparators(DataFolderEdit->text()));
        if (!folder.isEmpty()) DataFolderEdit->setText(QDir::toNativeSeparators(folder));
    });

    auto* foldersGroup = new QGroupBox(L10n::tr("Folders this PC scans besides DATA/"), this);
    FolderList = new QListWidget(foldersGroup);
    // The list starts with the stored folders as given. Folders added later go through AddFolder
    // and appear with native separators.
    FolderList->addItems(values.Folders);
    FolderEdit = new QLineEdit(foldersGroup);
    FolderEdit->setPlaceholderText(L10n::tr("a folder of data files"));
    AddFolderButton = new QPushButton(L10n::tr("&Add"), foldersGroup);
    BrowseFolderButton = new QPushButton(L10n::tr("&Browse..."), foldersGroup);
    RemoveFolderButton = new QPushButton(L10n::tr("&Remove"), foldersGroup);
    auto* folderLabel = new QLabel(L10n::tr("Fol&der:"), foldersGroup);
    folderLabel->setBuddy(FolderEdit);
    auto* listLabel = new QLabel(L10n::tr("Added &folders:"), foldersGroup);
    listLabel->setBuddy(FolderList);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(FolderEdit, 1);
    folderRow->addWidget(AddFolderButton);
    folderRow->addWidget(BrowseFolderButton);
    auto* foldersLayout = new QVBoxLayout(foldersGroup);
    foldersLayout->addWidget(listLabel);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(FolderList, 1);
    listRow->addWidget(RemoveFolderButton, 0, Qt::AlignTop);
    foldersLayout->addLayout(listRow);
    foldersLayout->addLayout(folderRow);
    connect(AddFolderButton, &QPushButton::clicked, this, [this] { AddFolder(); });
    connect(FolderEdit, &QLineEdit::returnPressed, this, [this] { AddFolder(); });
    connect(RemoveFolderButton, &QPushButton::clicked, this, [this] { RemoveFolder(); });
    // A chosen folder is added at once, through AddFolder's checks and its duplicate test.
    connect(BrowseFolderButton, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, L10n::tr("Folder to scan"));
        if (folder.isEmpty()) return;
        FolderEdit->setText(QDir::toNativeSeparators(folder));
        AddFolder();
    });

    auto* registerGroup = new QGroupBox(L10n::tr("Register"), this);
    RegisterEdit = new QLineEdit(values.Register, registerGroup);
    RegisterEdit->setPlaceholderText(QStringLiteral("DATA/register.sqlite"));
    BrowseRegisterButton = new QPushButton(L10n::tr("Bro&wse..."), registerGroup);
    auto* registerLabel = new QLabel(L10n::tr("Re&gister:"), registerGroup);
    registerLabel->setBuddy(RegisterEdit);
    auto* registerNote =
        new QLabel(registerFixedBy.isEmpty() ? L10n::tr("An SQLite file, or postgresql://USER@HOST/DATABASE for the "
                                                        "register the PCs of a site share. Empty: register.sqlite in "
                                                        "the data folder.")
                                             : registerFixedBy,
                   registerGroup);
    registerNote->setWordWrap(true);
    auto* registerRow = new QHBoxLayout;
    registerRow->addWidget(registerLabel);
    registerRow->addWidget(RegisterEdit, 1);
    registerRow->addWidget(BrowseRegisterButton);
    auto* registerLayout = new QVBoxLayout(registerGroup);
    registerLayout->addLayout(registerRow);
    registerLayout->addWidget(registerNote);
    RegisterEdit->setEnabled(registerFixedBy.isEmpty());
    BrowseRegisterButton->setEnabled(registerFixedBy.isEmpty());
    connect(BrowseRegisterButton, &QPushButton::clicked, this, [this] {
        // DontConfirmOverwrite: picking an existing register file is the usual choice, so no
        // overwrite question is asked, and a name not yet present can still be typed.
        const QString file = QFileDialog::getSaveFileName(this, L10n::tr("Register file"), RegisterEdit->text(),
                                                          L10n::tr("SQLite register (*.sqlite);;All files (*)"),
                                                          nullptr, QFileDialog::DontConfirmOverwrite);
        if (!file.isEmpty()) RegisterEdit->setText(QDir::toNativeSeparators(file));
    });

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dataGroup);
    layout->addWidget(levelGroup);
    layout->addWidget(unitsGroup);
    // Stretch factor 1 gives the folders group, with its list, the height beyond the other groups.
    layout->addWidget(foldersGroup, 1);
    layout->addWidget(registerGroup);
    layout->addWidget(Buttons);
    resize(560, 660);

    Describe(DataFolderEdit, L10n::tr("Data folder"), dataNote->text());
    Describe(BrowseDataFolderButton, QString(), L10n::tr("Choose the data folder"));
    Describe(InvestigationLevelEdit, L10n::tr("Investigation level"),
             L10n::tr("The dose in a year above which a worker's dose is to be investigated"));
    Describe(SiRadioButton, QString(), L10n::tr("Show doses in SI units"));
    Describe(UsRadioButton, QString(), L10n::tr("Show doses in US units"));
    Describe(FolderList, L10n::tr("Added folders"), L10n::tr("The folders this PC scans besides DATA/"));
    Describe(FolderEdit, L10n::tr("Folder"), L10n::tr("A folder to add; Enter adds it"));
    Describe(AddFolderButton, QString(), L10n::tr("Add the folder typed"));
    Describe(BrowseFolderButton, QString(), L10n::tr("Choose a folder to add"));
    Describe(RemoveFolderButton, QString(), L10n::tr("Remove the chosen folder from the list"));
    Describe(RegisterEdit, L10n::tr("Register"), registerNote->text());
    Describe(BrowseRegisterButton, QString(), L10n::tr("Choose an SQLite register file"));
    // The tab chain follows the order on screen, with the folder list and its Remove button before
    // the folder row beneath them.
    SetTabChain({DataFolderEdit, BrowseDataFolderButton, InvestigationLevelEdit, SiRadioButton, UsRadioButton,
                 FolderList, RemoveFolderButton, FolderEdit, AddFolderButton, BrowseFolderButton, RegisterEdit,
                 BrowseRegisterButton, Buttons});
    // With auto-default off, focusing one of these buttons does not make it the button Enter
    // presses.
    for (QPushButton* button :
         {BrowseDataFolderButton, AddFolderButton, BrowseFolderButton, RemoveFolderButton, BrowseRegisterButton})
        button->setAutoDefault(false);
    // Where there is no data folder, that is what the user came to choose.
    (values.DataFolder.isEmpty() && !QFileInfo(startData).isDir() ? DataFolderEdit : InvestigationLevelEdit)
        ->setFocus();
}

// The units follow the radio buttons as they stand, not the units the dialog was opened with.
TDisplayUnits TRegisterSettingsDialog::ShownUnits() const {
    return UsRadioButton->isChecked() ? TDisplayUnits::US : TDisplayUnits::SI;
}

// The unit label changes even when the text does not parse. Example: 20 going from SI to US passes
// through LevelMSv (20) and LevelShown (2000), and the field shows 2000.
void TRegisterSettingsDialog::ConvertLevel(TDisplayUnits from, TDisplayUnits to) {
    InvestigationLevelUnit->setText(UnitText(to));
    try {
        const double shown = ParseFloat(InvestigationLevelEdit->text(), Regional().decimalSeparator);
        InvestigationLevelEdit->setText(LevelText(LevelShown(LevelMSv(shown, from), to)));
    } catch (const ConversionError&) {
        // Left as typed; accepting the dialog says what is wrong with it.
    }
}

// Adds the typed folder to the list as a cleaned, absolute path with native separators.
void TRegisterSettingsDialog::AddFolder() {
    const QString typed = FolderEdit->text().trimmed();
    // Empty or blank input is ignored without an error.
    if (typed.isEmpty()) return;
    const QFileInfo folder(QDir::fromNativeSeparators(typed));
    if (!folder.isDir()) {
        ActiveDialogs().ShowError(QStringLiteral("\"%1\" is not a folder.").arg(typed));
        return;
    }
    // Cleaning the path first makes the exact-match test catch the same folder typed another way,
    // such as with a trailing separator or "..".
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(folder.absoluteFilePath()));
    if (FolderList->findItems(path, Qt::MatchExactly).isEmpty()) FolderList->addItem(path);
    // The field is cleared only on success, so after an error the text stays for correction.
    FolderEdit->clear();
}

// With no current row, takeItem gets -1 and returns nullptr, and deleting nullptr does nothing, so
// Remove without a selection changes nothing.
void TRegisterSettingsDialog::RemoveFolder() { delete FolderList->takeItem(FolderList->currentRow()); }

// Checks run in this order: level, data folder, register.
void TRegisterSettingsDialog::accept() {
    TRegisterSettingsValues values;
    values.Units = ShownUnits();
    double level = 0;
    try {
        level = ParseFloat(InvestigationLevelEdit->text(), Regional().decimalSeparator);
    } catch (const ConversionError& error) {
        ActiveDialogs().ShowError(error.text());
        InvestigationLevelEdit->setFocus();
        return;
    }
    // isfinite turns away infinity and NaN, and the second test turns away 0 and negative doses.
    if (!std::isfinite(level) || level <= 0) {
        ActiveDialogs().ShowError(L10n::tr("The investigation level is a dose above 0."));
        InvestigationLevelEdit->setFocus();
        return;
    }
    // The level is stored in mSv whatever the units shown: 2000 under US is stored as 20.
    values.InvestigationLevelMSv = LevelMSv(level, values.Units);
    // The folders are stored with forward slashes.
    for (int i = 0; i < FolderList->count(); ++i)
        values.Folders << QDir::fromNativeSeparators(FolderList->item(i)->text());
    // The DATA folder, or the folder that holds it.
    const QString typed = QDir::fromNativeSeparators(DataFolderEdit->text().trimmed());
    // An empty field leaves DataFolder empty, which stands for the start folder.
    if (!typed.isEmpty()) {
        const QFileInfo folder(typed);
        const QString path = QDir::cleanPath(folder.absoluteFilePath());
        // A folder named DATA is stored as its parent, so C:\talvik\DATA is kept as C:/talvik. The
        // name test is case-sensitive, so a folder named data is kept only if it holds a DATA
        // folder of its own.
        if (folder.isDir() && folder.fileName() == QLatin1String("DATA")) {
            values.DataFolder = QFileInfo(path).path();
        } else if (QFileInfo(QDir(path).filePath(QStringLiteral("DATA"))).isDir()) {
            values.DataFolder = path;
        } else {
            ActiveDialogs().ShowError(
                folder.isDir() ? QStringLiteral("\"%1\" is no DATA folder and holds none. Choose the folder DATA that "
                                                "talvik saves the measurements into; other folders of data files are "
                                                "added below.")
                                     .arg(DataFolderEdit->text().trimmed())
                               : QStringLiteral("\"%1\" is not a folder.").arg(DataFolderEdit->text().trimmed()));
            DataFolderEdit->setFocus();
            return;
        }
    }
    // The start folder cannot be edited here and is carried over from the values given.
    values.StartFolder = values_.StartFolder;
    values.Register = RegisterEdit->text().trimmed();
    // An empty register is allowed and left empty, as the placeholder shows. Otherwise the text is
    // only parsed to check it: the parsed address is dropped, and the trimmed text is what gets
    // stored.
    if (!values.Register.isEmpty()) {
        TRegisterAddress address;
        QString error;
        if (!ParseRegisterAddress(values.Register, address, error)) {
            ActiveDialogs().ShowError(error);
            RegisterEdit->setFocus();
            return;
        }
    }
    // values_ is replaced only here, after every check has passed, so a rejected or failed accept
    // leaves the caller's values as they were.
    values_ = values;
    QDialog::accept();
}
