// The DATA panel's file buttons: save, load and the export (tab-separated text or CSV).
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "ops/DataFiles.h"
#include "MainWindow.h"
#include "TalvikMain.h"
#include "evaluation/TalvikCsvExport.h"
#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "link/NimbrelErrors.h"
#include "windows/WindowUserInterface.h"

void TMainWindow::SetCaptionForFile() {
    setWindowTitle(QString::fromLatin1(ProgramCaption) + QStringLiteral(" [") + Talvik().CurrentFileName +
                   QLatin1Char(']'));
}

void TMainWindow::SaveFile() {
    TInstrumentData& data = *Talvik().InstrumentData;
    if (data.DataValid != 1) {
        ActiveDialogs().ShowMessage(QStringLiteral("No valid data to save!"));
        ExportButton->setEnabled(false);
        return;
    }
    QString comment;
    if (!ActiveDialogs().InputQuery(QStringLiteral("Add comment to file"), QStringLiteral("Comment:"), comment,
                                    MaxCommentLength))
        comment.clear();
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
    OpenDataFile(path);
}

void TMainWindow::OpenDataFile(const QString& path) {
    TInstrumentData& data = *Talvik().InstrumentData;
    if (LoadDataFile(path, data) != ResultOk) {
        ShowResult(ResultWrongFileFormat, QString());
        ExportButton->setEnabled(false);
        CommentEdit->clear();
        return;
    }
    Talvik().CurrentFileName = QFileInfo(path).fileName();
    SetCaptionForFile();
    CommentEdit->setText(CommentText(data));

    TDoseCoefficients coefficients = BuildDoseCoefficients();
    ShowDoseCoefficients(coefficients);
    ReadDoseCoefficients(coefficients);
    Evaluate(data, UnitSystem, *Talvik().MeasurementData, coefficients);
    ShowInfoPanel();
    ShowResultsPanel();
    PaintSpectrum();
    RedrawTimeDistributionIfVisible();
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

// The tab-separated text by default; a name chosen with .csv gets the CSV for scripts.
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
