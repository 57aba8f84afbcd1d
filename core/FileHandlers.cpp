// The DATA panel's file buttons: save, load and the export (tab-separated text or CSV).
#include <QFileInfo>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "evaluation/TalvikCsvExport.h"
#include "gui/Dialogs.h"
#include "link/NimbrelErrors.h"
#include "ops/DataFiles.h"
#include "platform/Windows1252.h"
#include "windows/WindowUserInterface.h"

void TMainWindow::SetCaptionForFile() {
    setWindowTitle(QString::fromLatin1(ProgramCaption) + QStringLiteral(" [") + Talvik().CurrentFileName +
                   QLatin1Char(']'));
}

namespace {

// The file holds Windows-1252 only. A comment with other characters is not changed
// behind the user's back: the query comes again with the text as typed and says which
// characters cannot be kept. Cancelling saves without a comment.
QString AskComment() {
    QString comment;
    for (;;) {
        if (!ActiveDialogs().InputQuery(QStringLiteral("Add comment to file"), QStringLiteral("Comment:"), comment,
                                        MaxCommentLength))
            return QString();
        // An accent typed as a letter and a combining mark is the code page's letter.
        comment = comment.normalized(QString::NormalizationForm_C);
        const QStringList outside = CharactersOutsideWindows1252(comment);
        if (outside.isEmpty()) return comment;
        ActiveDialogs().ShowMessage(
            QStringLiteral(
                "A data file cannot hold these characters of the comment: %1\nPlease replace or remove them.")
                .arg(outside.join(QStringLiteral("  "))));
    }
}

}  // namespace

void TMainWindow::SaveFile() {
    TInstrumentData& data = *Talvik().InstrumentData;
    if (data.DataValid != 1) {
        ActiveDialogs().ShowMessage(QStringLiteral("No valid data to save!"));
        ExportButton->setEnabled(false);
        return;
    }
    const QString comment = AskComment();
    SetComment(data, comment);
    CommentEdit->setText(CommentText(data));

    const QString path = SaveDataFile(Talvik().DataRootDirectory, data);
    Talvik().CurrentFileName = QFileInfo(path).fileName();
    SetCaptionForFile();
    ActiveDialogs().ShowMessage(QStringLiteral("Data saved as: \"") + Talvik().CurrentFileName +
                                QLatin1Char('"'));
    ExportButton->setEnabled(true);
}

void TMainWindow::LoadFile() {
    QString path;
    if (!ActiveDialogs().OpenFileName(QStringLiteral("Nimbrel binary source files (*.tvk)|*.tvk"), path)) return;
    TInstrumentData& data = *Talvik().InstrumentData;
    try {
        if (LoadAndEvaluate(path, UnitSystem, data, *Talvik().MeasurementData) != ResultOk) {
            ShowResult(ResultWrongFileFormat, QString());
            ExportButton->setEnabled(false);
            CommentEdit->clear();
            return;
        }
        Talvik().CurrentFileName = QFileInfo(path).fileName();
        SetCaptionForFile();
        CommentEdit->setText(CommentText(data));
        ShowDoseCoefficients(BuildDoseCoefficients());
        ShowInfoPanel();
        ShowResultsPanel();
        PaintSpectrum();
        RedrawTimeDistributionIfVisible();
    } catch (...) {
        // The earlier measurement is gone and the new one cannot be shown whole.
        ClearMeasurement();
        throw;
    }
    ExportButton->setEnabled(true);
}

// The tab-separated text by default; a name chosen with .csv gets the CSV for scripts.
// A file that cannot be written ends the handler with the system's reason, shown by
// the general error report.
void TMainWindow::ExportToAsciiFile() {
    QString path;
    if (ActiveDialogs().SaveFileName(QStringLiteral("Text files (*.txt)|*.txt|CSV files for scripts (*.csv)|*.csv"),
                                     QStringLiteral(".txt"), path)) {
        if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            WriteCsvExport(path, Talvik().CurrentFileName, *Talvik().InstrumentData, UnitSystem,
                           *Talvik().MeasurementData);
        else
            WriteAsciiExport(path, Talvik().CurrentFileName, *Talvik().InstrumentData, UnitSystem,
                             *Talvik().MeasurementData);
    }
    repaint();
}
