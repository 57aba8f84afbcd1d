/*
 * Turns one painting routine into every output a plot offers: a raster image, a PNG, SVG or PDF
 * file, a printed page, and a context menu that binds these to keys. WritePlotFile picks the
 * format by extension, renders into memory, and then hands the bytes to WriteWholeFile. A failing
 * or throwing painter therefore leaves the file untouched. The menu helpers read the widget's
 * current size and pixel ratio when used, wrap the work in a busy cursor, and report failures
 * through the active dialogs.
 */
#include "PlotOutput.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QSvgGenerator>
#include <QWidget>

#include "gui/BusyCursor.h"
#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Plots)
};
}  // namespace

namespace {

// One logical pixel becomes 1/96 inch in SVG and PDF output.
constexpr int ScreenDpi = 96;

// The plots are laid out for "MS Sans Serif", which the program substitutes when
// drawing; a drawing program opening the SVG gets the same substitutes to choose from.
QByteArray WithFontFallbacks(QByteArray svg) {
    // Only this exact attribute text is replaced; a family written any other way is left as it is.
    svg.replace("font-family=\"MS Sans Serif\"",
                "font-family=\"MS Sans Serif, Liberation Sans, Arial, Helvetica, sans-serif\"");
    return svg;
}

QString Failure(const QString& what, const QString& path, const QString& reason) {
    // E.g. Cannot write plot "/tmp/a.txt". The name must end in .png, .svg or .pdf.
    return QStringLiteral("%1 \"%2\". %3").arg(what, QDir::toNativeSeparators(path), reason);
}

// Each format is put together in memory and written as a whole; each returns the
// reason when it cannot be made.
QString PaintPng(const TPlotPainter& paint, const QSize& size, qreal ratio, QByteArray& bytes) {
    const QImage image = RenderPlotImage(paint, size, ratio);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The encoder's own error text becomes the reason.
    if (!writer.write(image)) return writer.errorString();
    return QString();
}

QString PaintSvg(const TPlotPainter& paint, const QSize& size, const QString& title, QByteArray& bytes) {
    // The SVG gets a buffer of its own, so the font text can be rewritten before it reaches bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // The view box equals the size, so SVG coordinates are the plot's logical pixels.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(ScreenDpi);
    generator.setTitle(title);
    {
        QPainter painter(&generator);
        paint(painter, size.width(), size.height());
    }
    bytes = WithFontFallbacks(buffer.data());
    return QString();
}

QString PaintPdf(const TPlotPainter& paint, const QSize& size, const QString& title, QByteArray& bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(ScreenDpi);
    writer.setCreator(QStringLiteral("Talvik"));
    writer.setTitle(title);
    // At 96 dpi a 960x480 plot becomes a 720x360 point page, 10x5 inches.
    const QSizeF points = QSizeF(size) * 72.0 / ScreenDpi;
    // ExactMatch keeps the custom size rather than snapping to a standard paper, and zero margins
    // put the plot at the page edges.
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) return L10n::tr("The PDF could not be started.");
    paint(painter, size.width(), size.height());
    if (!painter.end()) return L10n::tr("The PDF could not be finished.");
    return QString();
}

}  // namespace

std::optional<TPlotFormat> PlotFormatOf(const QString& path) {
    // Only the last suffix counts, lower-cased: "plot.PNG" is Png, while "a.png.bak" has no
    // format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) return TPlotFormat::Png;
    if (suffix == QLatin1String("svg")) return TPlotFormat::Svg;
    if (suffix == QLatin1String("pdf")) return TPlotFormat::Pdf;
    return std::nullopt;
}

void RenderPlotInto(QImage& image, const TPlotPainter& paint, const QSize& size, qreal ratio) {
    // The image holds size times ratio device pixels while the painter keeps logical ones: 400x300
    // at ratio 2 gives 800x600.
    image = QImage(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // RGB32 has no alpha, so the white fill is the plot's background.
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, size.width(), size.height());
}

QImage RenderPlotImage(const TPlotPainter& paint, const QSize& size, qreal ratio) {
    QImage image;
    RenderPlotInto(image, paint, size, ratio);
    return image;
}

QString WritePlotFile(const TPlotPainter& paint, const QSize& size, const QString& path, qreal ratio) {
    const std::optional<TPlotFormat> format = PlotFormatOf(path);
    if (!format)
        return Failure(L10n::tr("Cannot write plot"), path, L10n::tr("The name must end in .png, .svg or .pdf."));
    // Both checks run before any painting, so a bad name or an empty widget returns without
    // calling the painter.
    if (size.width() < 1 || size.height() < 1)
        return Failure(L10n::tr("Cannot write plot"), path, L10n::tr("The plot has no size."));
    // Should the painter throw, nothing has been written.
    const QString title = QFileInfo(path).completeBaseName();
    QByteArray bytes;
    QString reason;
    switch (*format) {
    case TPlotFormat::Png: reason = PaintPng(paint, size, ratio, bytes); break;
    case TPlotFormat::Svg: reason = PaintSvg(paint, size, title, bytes); break;
    case TPlotFormat::Pdf: reason = PaintPdf(paint, size, title, bytes); break;
    }
    // A format's reason is wrapped with the path; a file-system error already carries its own full
    // text.
    if (!reason.isEmpty()) return Failure(L10n::tr("Cannot write file"), path, reason);
    try {
        WriteWholeFile(path, bytes);
    } catch (const FileSystemError& error) {
        return error.text();
    }
    return QString();
}

bool PrintPlot(QPrinter& printer, const TPlotPainter& paint, const QSize& size) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The plot fits whole: 400x300 on a 4000x5000 pixel page scales by min(10, 16.7) = 10.
    const qreal scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.scale(scale, scale);
    paint(painter, size.width(), size.height());
    return painter.end();
}

namespace {

void SavePlotAs(QWidget* plot, const TPlotPainter& paint, const QString& filter, const QString& extension) {
    QString path;
    // A cancelled dialog returns without writing anything.
    if (!ActiveDialogs().SaveFileName(filter, extension, path)) return;
    QString error;
    {
        TBusyCursor busy;
        // The busy cursor ends with this scope, before any error dialog appears.
        error = WritePlotFile(paint, plot->size(), path, plot->devicePixelRatioF());
    }
    if (!error.isEmpty()) ActiveDialogs().ShowError(error);
}

void PrintPlotFrom(QWidget* plot, const TPlotPainter& paint) {
    // HighResolution draws at the printer's own resolution, which PrintPlot's scale then fills.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, plot->window());
    if (dialog.exec() != QDialog::Accepted) return;
    bool printed = false;
    {
        TBusyCursor busy;
        printed = PrintPlot(printer, paint, plot->size());
    }
    if (!printed) ActiveDialogs().ShowError(L10n::tr("The printer could not be started."));
}

QAction* AddAction(QWidget* plot, const QString& text, const std::function<void()>& handler,
                   const QKeySequence& key = QKeySequence()) {
    auto* action = new QAction(text, plot);
    action->setShortcut(key);
    // The keys act only while the plot itself has focus, so Ctrl+C in another widget is
    // unaffected.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, plot, [handler] { RunHandler(handler); });
    plot->addAction(action);
    return action;
}

void AddSeparator(QWidget* plot) {
    auto* separator = new QAction(plot);
    separator->setSeparator(true);
    plot->addAction(separator);
}

}  // namespace

void InstallPlotMenu(QWidget* plot, TPlotPainter paint) {
    plot->setContextMenuPolicy(Qt::ActionsContextMenu);
    AddAction(
        plot, L10n::tr("Copy"),
        [plot, paint] {
            // Copy renders at the screen's ratio, so the clipboard holds what the widget shows.
            QGuiApplication::clipboard()->setImage(RenderPlotImage(paint, plot->size(), plot->devicePixelRatioF()));
        },
        QKeySequence::Copy);
    // The texts are only marked for translation here; L10n::tr translates them in the same Plots
    // context when each action is made.
    const struct {
        const char* text;
        const char* filter;
        const char* extension;
    } formats[] = {
        {QT_TRANSLATE_NOOP("Plots", "Save as PNG..."), QT_TRANSLATE_NOOP("Plots", "PNG image (*.png)|*.png"), ".png"},
        {QT_TRANSLATE_NOOP("Plots", "Save as SVG..."), QT_TRANSLATE_NOOP("Plots", "SVG drawing (*.svg)|*.svg"), ".svg"},
        {QT_TRANSLATE_NOOP("Plots", "Save as PDF..."), QT_TRANSLATE_NOOP("Plots", "PDF document (*.pdf)|*.pdf"),
         ".pdf"},
    };
    AddSeparator(plot);
    for (const auto& format : formats)
        AddAction(plot, L10n::tr(format.text), [plot, paint, format] {
            SavePlotAs(plot, paint, L10n::tr(format.filter), QString::fromLatin1(format.extension));
        });
    AddSeparator(plot);
    AddAction(
        plot, L10n::tr("Print..."), [plot, paint] { PrintPlotFrom(plot, paint); }, QKeySequence::Print);

    // On Linux only the menu key opens a context menu; many keyboards lack it.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), plot, nullptr, nullptr, Qt::WidgetShortcut);
    // The menu is built from the plot's own actions and opened at the widget's centre, as a key
    // press gives no mouse position.
    QObject::connect(menuKey, &QShortcut::activated, plot,
                     [plot] { QMenu::exec(plot->actions(), plot->mapToGlobal(plot->rect().center()), nullptr, plot); });
}
