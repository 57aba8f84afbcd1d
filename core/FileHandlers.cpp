// The DATA panel's file buttons: save, load and the export (tab-separated text, CSV or
// a workbook).
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "MainWindow.h"
#include "TalvikMain.h"
#include "WorkbookExport.h"
#include "evaluation/TalvikCsvExport.h"
#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "link/NimbrelErrors.h"
#include "ops/DataFiles.h"
#include "platform/Windows1252.h"
#include "windows/WindowUserInterface.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
}  // namespace

// The file the measurement on screen was saved as or loaded from; a download not yet
// saved is said to be so.
void TMainWindow::SetCaptionForFile() {
    const QString& file = Talvik().CurrentFileName;
    setWindowTitle(QString::fromLatin1(ProgramCaption) + QStringLiteral(" [") +
                   (file.isEmpty() ? L10n::tr("not saved") : file) + QLatin1Char(']'));
}

namespace {

// The file holds Windows-1252 only. A comment with other characters is not changed
// behind the user's back: the query comes again with the text as typed and says which
// characters cannot be kept. Cancelling saves without a comment.
QString AskComment() {
    QString comment;
    for (;;) {
        if (!ActiveDialogs().InputQuery(L10n::tr("Add comment to file"), L10n::tr("Comment:"), comment,
                                        MaxCommentLength))
            return QString();
        // An accent typed as a letter and a combining mark is the code page's letter.
        comment = comment.normalized(QString::NormalizationForm_C);
        const QStringList outside = CharactersOutsideWindows1252(comment);
        if (outside.isEmpty()) return comment;
        ActiveDialogs().ShowMessage(
            L10n::tr("A data file cannot hold these characters of the comment: %1\nPlease replace or remove them.")
                .arg(outside.join(QStringLiteral("  "))));
    }
}

}  // namespace

void TMainWindow::SaveFile() {
    TInstrumentData& data = *Talvik().InstrumentData;
    if (data.DataValid != 1) {
        ActiveDialogs().ShowMessage(L10n::tr("No valid data to save!"));
        ExportButton->setEnabled(false);
        return;
    }
    const QString comment = AskComment();
    SetComment(data, comment);
    CommentEdit->setText(CommentText(data));

    const QString path = SaveDataFile(Talvik().DataRootDirectory, data);
    Talvik().CurrentFileName = QFileInfo(path).fileName();
    SetCaptionForFile();
    // The whole folder: the file lands below the folder the program was started in,
    // which the operator may not have in mind.
    ActiveDialogs().ShowMessage(
        L10n::tr("Data saved as: \"%1\"\nin the folder %2")
            .arg(Talvik().CurrentFileName, QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    ExportButton->setEnabled(true);
}

void TMainWindow::LoadFile() {
    QString path;
    if (!ActiveDialogs().OpenFileName(L10n::tr("Nimbrel binary source files (*.tvk)|*.tvk"), path)) return;
    OpenDataFile(path);
}

void TMainWindow::OpenDataFile(const QString& path) {
    TInstrumentData& data = *Talvik().InstrumentData;
    try {
        QString refusal;
        if (const uint8_t code = LoadAndEvaluate(path, UnitSystem, data, *Talvik().MeasurementData, &refusal);
            code != ResultOk) {
            ActiveDialogs().ShowMessage(RefusedFileMessage(code, QFileInfo(path).absoluteFilePath(), refusal));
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

namespace {
// The first local file of a drag whose name ends in .tvk (in any case: the load itself
// refuses the capital one, and says so); empty when there is none.
QString DraggedDataFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return QString();
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".tvk"), Qt::CaseInsensitive))
            return url.toLocalFile();
    return QString();
}

// A copy, never a move: the source must not take the file away once it is dropped.
bool TakesAsCopy(QDropEvent* event) {
    if (DraggedDataFile(event->mimeData()).isEmpty() || !(event->possibleActions() & Qt::CopyAction)) return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
}  // namespace

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) { TakesAsCopy(event); }

void TMainWindow::dropEvent(QDropEvent* event) {
    if (!TakesAsCopy(event)) return;
    // Loaded once the drop is over: the source waits for its end, and a message of
    // the load would keep it waiting.
    QTimer::singleShot(0, this, [this, path = DraggedDataFile(event->mimeData())] {
        RunHandler([this, &path] { OpenDataFile(path); });
    });
}

// The tab-separated text by default; a name chosen with .csv gets the CSV for scripts,
// one with .xlsx the workbook for spreadsheets (written off the user-interface thread).
// A file that cannot be written ends the handler with the system's reason, shown by
// the general error report.
void TMainWindow::ExportToAsciiFile() {
    QString path;
    if (ActiveDialogs().SaveFileName(L10n::tr("Text files (*.txt)|*.txt|CSV files for scripts (*.csv)|*.csv|"
                                              "Workbooks for spreadsheets (*.xlsx)|*.xlsx"),
                                     QStringLiteral(".txt"), path)) {
        if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
            if (!WorkbookExport) WorkbookExport = new TWorkbookExport(this);
            WorkbookExport->Start(path, Talvik().CurrentFileName, *Talvik().InstrumentData, UnitSystem,
                                  *Talvik().MeasurementData);
        } else if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            WriteCsvExport(path, Talvik().CurrentFileName, *Talvik().InstrumentData, UnitSystem,
                           *Talvik().MeasurementData);
        } else {
            WriteAsciiExport(path, Talvik().CurrentFileName, *Talvik().InstrumentData, UnitSystem,
                             *Talvik().MeasurementData);
        }
    }
    repaint();
}

void TMainWindow::FinishExports() {
    if (WorkbookExport) WorkbookExport->Wait();
}
