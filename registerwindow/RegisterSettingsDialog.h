// The register window's settings: the site's investigation level (kept in the
// register), the units the window shows, the folders this PC scans besides DATA/ (kept
// in the register per PC) and which register to open (kept by the window).
#pragma once

#include <QDialog>
#include <QStringList>

#include "RegisterModels.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

struct TRegisterSettingsValues {
    double InvestigationLevelMSv = DefaultInvestigationLevelMSv;
    TDisplayUnits Units = TDisplayUnits::SI;
    QStringList Folders;  // absolute
    QString Register;     // as the command line takes it; empty: DATA/register.sqlite
    // The folder that holds DATA/; empty: StartFolder, the folder the program started in.
    QString DataFolder;
    QString StartFolder;
};

class TRegisterSettingsDialog : public QDialog {
public:
    // registerFixedBy: why the register cannot be changed here, or empty.
    TRegisterSettingsDialog(const TRegisterSettingsValues& values, const QString& registerFixedBy,
                            QWidget* parent = nullptr);

    // What the dialog holds; valid once it was accepted.
    TRegisterSettingsValues Values() const { return values_; }

    QLineEdit* InvestigationLevelEdit;
    QLabel* InvestigationLevelUnit;
    QRadioButton* SiRadioButton;
    QRadioButton* UsRadioButton;
    QLineEdit* DataFolderEdit;
    QPushButton* BrowseDataFolderButton;
    QListWidget* FolderList;
    QLineEdit* FolderEdit;
    QPushButton* AddFolderButton;
    QPushButton* BrowseFolderButton;
    QPushButton* RemoveFolderButton;
    QLineEdit* RegisterEdit;
    QPushButton* BrowseRegisterButton;
    QDialogButtonBox* Buttons;

    // Adds the folder typed in FolderEdit; tells why when it is no folder.
    void AddFolder();
    void RemoveFolder();

    // Checks every entry; an entry that does not read is reported and the dialog stays.
    void accept() override;

private:
    TDisplayUnits ShownUnits() const;
    void ConvertLevel(TDisplayUnits from, TDisplayUnits to);

    TRegisterSettingsValues values_;
};
