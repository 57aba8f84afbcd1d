// Plots the user can keep: copied, saved as PNG, SVG or PDF and printed from the plots'
// context menus, and drawn into files without a window (what `talvik --plot` runs).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPrinter>
#include <QProcess>

#include "core/PlotFiles.h"
#include "core/SpectrumPlot.h"
#include "ops/DataFiles.h"
#include "support/MeasuredApp.h"
#include "support/NotRegularFiles.h"
#include "support/Watchdog.h"
#include "windows/PlotOutput.h"
#include "windows/TalvikGraphics.h"

namespace {

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

QString PdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": "
                      << pdftotext.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction* MenuAction(QWidget* plot, const QString& text) {
    for (QAction* action : plot->actions())
        if (action->text() == text) return action;
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

class PlotOutputTest : public MeasuredAppTest {
protected:
    PlotOutputTest() { folder = ScratchDir(QStringLiteral("plots")); }
    QString Path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // The time distribution window opened on the measurement, showing view.
    TGraphicWindow& TimeDistribution(TView view = TView::DoseAlpha) {
        Main().ShowTimeDistributionButton->click();
        GraphicWindow->ViewSelectionComboBox->setCurrentIndex(static_cast<int>(view));
        GraphicWindow->SelectView();
        QApplication::processEvents();
        return *GraphicWindow;
    }

    QString folder;
};

TEST_F(PlotOutputTest, ThePngOfEachPlotIsItsPictureOnScreen) {
    TakeMeasurement();
    const TPlotOutcome spectrum = RenderPlotFile(Data(), Results(), QStringLiteral("spectrum"), {}, Path("s.png"));
    ASSERT_EQ(spectrum.Failure, TPlotFailure::None) << spectrum.Text.toStdString();
    const QImage onScreen = Rgb(Main().SpectrumPaintBox->grab().toImage());
    EXPECT_EQ(onScreen.size(), QSize(630, 275));
    EXPECT_TRUE(Rgb(QImage(Path("s.png"))) == onScreen);

    for (TView view : {TView::DoseAlpha, TView::CountsBeta, TView::AvgConcentrationAlpha}) {
        TGraphicWindow& window = TimeDistribution(view);
        const QString name = Path(QStringLiteral("td%1.png").arg(static_cast<int>(view)));
        const TPlotOutcome outcome =
            RenderPlotFile(Data(), Results(), ViewEntry(view), window.GraphicPaintBox->size(), name);
        ASSERT_EQ(outcome.Failure, TPlotFailure::None) << outcome.Text.toStdString();
        EXPECT_TRUE(Rgb(QImage(name)) == Rgb(window.PlotImage())) << ViewEntry(view).toStdString();
    }
}

TEST_F(PlotOutputTest, SvgAndPdfKeepTheTextsAsText) {
    TakeMeasurement();
    ASSERT_EQ(RenderPlotFile(Data(), Results(), QStringLiteral("spectrum"), {}, Path("s.svg")).Failure,
              TPlotFailure::None);
    const QByteArray svg = Contents(Path("s.svg"));
    for (const char* text : {">ROI1<", ">ROI5<", ">Channel<", ">[counts]<"}) EXPECT_TRUE(svg.contains(text)) << text;
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 630 275\""));

    ASSERT_EQ(RenderPlotFile(Data(), Results(), QStringLiteral("spectrum"), {}, Path("s.pdf")).Failure,
              TPlotFailure::None);
    const QString pdf = PdfText(Path("s.pdf"));
    for (const char* text : {"Channel", "[counts]", "ROI1", "ROI2", "ROI3", "ROI4", "ROI5"})
        EXPECT_TRUE(pdf.contains(QLatin1String(text))) << text << " not in:\n" << pdf.toStdString();
}

TEST_F(PlotOutputTest, ADataFilePlottedInUsUnitsNamesTheUsUnit) {
    TakeMeasurement();
    const QString data = SaveDataFile(folder, Data());
    struct Case {
        const char* view;
        uint8_t units;
        const char* file;
        const char* unit;
    } cases[] = {
        {"Exposure - Alpha", UnitsUS, "us.pdf", "pCih/L"},
        {"Concentration - Beta", UnitsUS, "us.svg", "pCi/L"},
        {"Exposure - Alpha", UnitsSI, "si.pdf", "Bqh/m"},
    };
    for (const Case& c : cases) {
        const QString out = Path(QString::fromLatin1(c.file));
        const TPlotOutcome outcome = PlotDataFile(data, out, QString::fromLatin1(c.view), c.units, QSize(700, 450));
        ASSERT_EQ(outcome.Failure, TPlotFailure::None) << outcome.Text.toStdString();
        const QString text = out.endsWith(QLatin1String(".pdf")) ? PdfText(out) : QString::fromUtf8(Contents(out));
        EXPECT_TRUE(text.contains(QLatin1String(c.unit))) << c.file;
        EXPECT_TRUE(text.contains(QLatin1String(c.view))) << c.file << ": the title";
    }
}

TEST_F(PlotOutputTest, RefusalsSayWhyAndLeaveAnOlderFileAsItWas) {
    TakeMeasurement();
    const QString older = Path("older.png");
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
    }
    struct Case {
        QString view;
        QString path;
        QSize size;
        TPlotFailure failure;
        QString says;
    } cases[] = {
        {QStringLiteral("Dose"), older, {}, TPlotFailure::Usage, QStringLiteral("Unknown view \"Dose\"")},
        {QStringLiteral("spectrum"), Path("s.jpg"), {}, TPlotFailure::Usage, QStringLiteral(".png, .svg or .pdf")},
        {QStringLiteral("spectrum"), older, QSize(9000, 100), TPlotFailure::Usage, QStringLiteral("at most 8192")},
        {QStringLiteral("spectrum"),
         Path("no/such/folder/s.png"),
         {},
         TPlotFailure::Write,
         QStringLiteral("Cannot create file")},
    };
    for (const Case& c : cases) {
        const TPlotOutcome outcome = RenderPlotFile(Data(), Results(), c.view, c.size, c.path);
        EXPECT_EQ(outcome.Failure, c.failure) << c.says.toStdString();
        EXPECT_TRUE(outcome.Text.contains(c.says)) << outcome.Text.toStdString();
    }

    // A filter analysis has no average concentrations to show.
    Results().FilterAnalysis = 1;
    EXPECT_EQ(RenderPlotFile(Data(), Results(), QStringLiteral("Avg. concentration - Beta"), {}, older).Failure,
              TPlotFailure::Usage);
    Results().FilterAnalysis = 0;

    // A start time that is no date ends the drawing half way; nothing is written.
    Results().StartTime.Month = 13;
    const TPlotOutcome damaged = RenderPlotFile(Data(), Results(), QStringLiteral("Dose - Alpha"), {}, older);
    EXPECT_EQ(damaged.Failure, TPlotFailure::Conversion);
    EXPECT_FALSE(damaged.Text.isEmpty());
    EXPECT_EQ(Contents(older), QByteArray("older"));

    EXPECT_EQ(PlotDataFile(Path("missing.tvk"), older, QStringLiteral("spectrum"), UnitsSI, {}).Failure,
              TPlotFailure::WrongFile);
    EXPECT_EQ(Contents(older), QByteArray("older"));
}

// A FIFO, a folder or a device at the chosen name is refused before anything is
// written, in every format, and stays what it was.
TEST_F(PlotOutputTest, WhatIsNotAFileToWriteIsRefusedAtOnce) {
    TakeMeasurement();
    const Watchdog watchdog(60, "a plot");
    for (const char* suffix : {".png", ".svg", ".pdf"}) {
        for (const TNotRegularFile& target : MakeNotRegularFiles(folder, QString::fromLatin1(suffix))) {
            const TPlotOutcome outcome = RenderPlotFile(Data(), Results(), QStringLiteral("spectrum"), {}, target.path);
            EXPECT_EQ(outcome.Failure, TPlotFailure::Write) << target.path.toStdString();
            EXPECT_EQ(outcome.Text, QStringLiteral("Cannot create file \"%1\". %2").arg(target.path, target.reason));
            EXPECT_TRUE(StillNotRegular(target)) << target.path.toStdString();
        }
    }
    // The plot's menu in the window shows the same.
    const TNotRegularFile fifo = MakeNotRegularFiles(folder, QStringLiteral("-menu.png")).front();
    dialogs.saveAnswers = {fifo.path};
    MenuAction(Main().SpectrumPaintBox, QStringLiteral("Save as PNG..."))->trigger();
    EXPECT_EQ(dialogs.Errors(),
              QStringList({QStringLiteral("Cannot create file \"%1\". %2").arg(fifo.path, fifo.reason)}));
    EXPECT_TRUE(StillNotRegular(fifo));
}

TEST(PlotSize, WidthByHeightWithinLimits) {
    const struct {
        const char* text;
        bool accepted;
        QSize size;
    } cases[] = {{"800x600", true, {800, 600}}, {"1X1", true, {1, 1}},   {"8192x8192", true, {8192, 8192}},
                 {"0x600", false, {}},          {"8193x10", false, {}},  {"800", false, {}},
                 {"800x", false, {}},           {"-800x600", false, {}}, {"800 x 600", false, {}}};
    for (const auto& c : cases) {
        QSize size;
        EXPECT_EQ(ParsePlotSize(QString::fromLatin1(c.text), size), c.accepted) << c.text;
        if (c.accepted) EXPECT_EQ(size, c.size) << c.text;
    }
}

TEST_F(PlotOutputTest, TheContextMenusCopySaveAndPrintWhatTheScreenShows) {
    TakeMeasurement();
    QWidget* spectrum = Main().SpectrumPaintBox;
    EXPECT_EQ(spectrum->contextMenuPolicy(), Qt::ActionsContextMenu);

    MenuAction(spectrum, QStringLiteral("Copy"))->trigger();
    EXPECT_TRUE(Rgb(QApplication::clipboard()->image()) == Rgb(spectrum->grab().toImage()));

    dialogs.saveAnswers = {Path("menu.png"), Path("menu.svg"), Path("menu.pdf"), Path("no/such/folder/x.png"),
                           Path("td.png")};
    MenuAction(spectrum, QStringLiteral("Save as PNG..."))->trigger();
    MenuAction(spectrum, QStringLiteral("Save as SVG..."))->trigger();
    MenuAction(spectrum, QStringLiteral("Save as PDF..."))->trigger();
    EXPECT_TRUE(Rgb(QImage(Path("menu.png"))) == Rgb(spectrum->grab().toImage()));
    EXPECT_TRUE(Contents(Path("menu.svg")).contains(">ROI3<"));
    EXPECT_TRUE(PdfText(Path("menu.pdf")).contains(QLatin1String("Channel")));
    ASSERT_EQ(dialogs.CountOf(ScriptedDialogs::Shown::SaveFile), 3);
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("SVG drawing (*.svg)|*.svg"));
    EXPECT_TRUE(dialogs.Errors().isEmpty());

    // The system's reason reaches the user.
    MenuAction(spectrum, QStringLiteral("Save as PNG..."))->trigger();
    ASSERT_EQ(dialogs.Errors().size(), 1);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("no/such/folder/x.png")))
        << dialogs.Errors()[0].toStdString();
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("No such file or directory")))
        << dialogs.Errors()[0].toStdString();

    // The time distribution plot has the same menu and saves its own picture.
    TGraphicWindow& window = TimeDistribution(TView::ExposureBeta);
    MenuAction(window.GraphicPaintBox, QStringLiteral("Save as PNG..."))->trigger();
    EXPECT_TRUE(Rgb(QImage(Path("td.png"))) == Rgb(window.PlotImage()));
    MenuAction(window.GraphicPaintBox, QStringLiteral("Copy"))->trigger();
    EXPECT_TRUE(Rgb(QApplication::clipboard()->image()) == Rgb(window.PlotImage()));
}

TEST_F(PlotOutputTest, PrintingFitsThePlotOnThePageWithItsTexts) {
    TakeMeasurement();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("printed.pdf"));
    TSpectrumPaintBox* box = Main().SpectrumPaintBox;
    ASSERT_TRUE(PrintPlot(
        printer, [box](QPainter& painter, int width, int height) { box->PaintPlot(painter, width, height); },
        box->size()));
    const QString text = PdfText(Path("printed.pdf"));
    EXPECT_TRUE(text.contains(QLatin1String("Channel")));
    EXPECT_TRUE(text.contains(QLatin1String("ROI2")));
}

}  // namespace
