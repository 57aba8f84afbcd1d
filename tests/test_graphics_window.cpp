// The time distribution window: read-out texts, the interval under the mouse, the
// red cursor line, activation, the view list and the size limits.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "evaluation/NimbrelTimeConversions.h"
#include "support/Seams.h"
#include "windows/TalvikGraphics.h"

namespace {

const QColor Black(0, 0, 0);
const QColor Gray(128, 128, 128);
const QColor Red(255, 0, 0);

// Results with n intervals of 60 minutes from 15.03.2011 14:05, SI units.
std::unique_ptr<TMeasurementData> MakeResults(int n) {
    auto results = std::make_unique<TMeasurementData>();
    results->ResultsValid = 1;
    results->IntervalCount = n;
    results->Units = {QStringLiteral("Bqh/m³"), QStringLiteral("µSv"), QStringLiteral("Bq/m³")};
    results->StartTime = {0, 5, 14, 15, 3, 2011};
    for (int k = 1; k <= n; ++k) {
        TIntervalResults& interval = results->Intervals[k - 1];
        interval.EndTime = AddMinutes(results->StartTime, 60 * k);
        interval.AlphaDose = k;
        interval.AlphaExposureError = 10;
        interval.PumpTimePercent = 100;
    }
    results->AlphaExposureMaxIndex = n > 0 ? n : 1;
    return results;
}

struct ReadoutCase {
    TView view;
    double value, error, limit;
    const char* text;
    QColor colour;
};

class ReadoutTest : public SeamTest {};

TEST_F(ReadoutTest, ValueErrorLimitAndColour) {
    const ReadoutCase cases[] = {
        {TView::DoseAlpha, 0.2, 12, 0.05, "15.03.2011 15:05  0.2 µSv ± 12%", Red},
        {TView::DoseBeta, -1, 12, 0.5, "15.03.2011 15:05  < 0.5 µSv ", Gray},
        {TView::CountsAlpha, 123, 0, 0, "15.03.2011 15:05  123 counts ", Black},
        {TView::ExposureAlpha, 3.25, 5.4, 0.1, "15.03.2011 15:05  3.3 Bqh/m³ ±  5%", Red},
        {TView::AvgConcentrationAlpha, 0.1234, 100, 0.01, "15.03.2011 15:05  0.123 Bq/m³ ±100%", Red},
        {TView::ConcentrationBeta, std::nan(""), -1, 2, "15.03.2011 15:05  < 2.0 Bq/m³ ", Gray},
        {TView::ExposureBeta, 0, 0, 0.7, "15.03.2011 15:05  0.0 Bqh/m³ ±  0%", Red},
        {TView::DoseBeta, -1, 0, 0, "15.03.2011 15:05  not evaluated", Gray},  // no limit: no beta detection rate
    };
    auto results = MakeResults(1);
    TIntervalResults& interval = results->Intervals[0];
    interval.PumpTimePercent = 97.5;
    for (const ReadoutCase& c : cases) {
        SCOPED_TRACE(c.text);
        interval.AlphaDose = interval.BetaDose = interval.AlphaCounts = interval.AlphaExposure = c.value;
        interval.AlphaAvgConcentration = interval.BetaConcentration = interval.BetaExposure = c.value;
        interval.AlphaExposureError = interval.BetaExposureError = interval.AlphaAvgConcentrationError = c.error;
        interval.BetaConcentrationError = c.error;
        interval.BetaDoseDL = interval.BetaConcentrationDL = interval.BetaExposureDL = c.limit;
        const TReadout readout = IntervalReadout(*results, c.view, 1);
        EXPECT_EQ(readout.Value, QString::fromUtf8(c.text));
        EXPECT_EQ(readout.Colour, c.colour);
        EXPECT_EQ(readout.LifeTime, QStringLiteral("Life Time: 97.50 %"));
    }
}

class WindowTest : public SeamTest {
protected:
    WindowTest() : results(MakeResults(4)) {
        window.OpenFor(results.get());
        QApplication::processEvents();
    }

    double IntervalWidth() const { return double(window.PlotWidth) / results->IntervalCount; }
    void SetLabels(const QString& text) {
        window.ValueLabel->setText(text);
        window.LifeTimeLabel->setText(text);
    }
    // Columns of the paint box with red in them, as the screen shows it after the
    // pending partial repaints.
    std::set<int> RedColumns() {
        QApplication::processEvents();
        const QPoint at = window.GraphicPaintBox->mapTo(&window, QPoint(0, 0));
        const QImage image = window.screen()
                                 ->grabWindow(window.winId(), at.x(), at.y(), window.GraphicPaintBox->width(),
                                              window.GraphicPaintBox->height())
                                 .toImage();
        std::set<int> columns;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == Red) columns.insert(x);
        return columns;
    }

    std::unique_ptr<TMeasurementData> results;
    TGraphicWindow window;
};

TEST_F(WindowTest, ShowingSetsSizeViewsAndLayout) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sorbel Time Distribution"));
    EXPECT_EQ(window.frameGeometry().size(), QSize(800, 500));
    EXPECT_EQ(window.ViewSelectionComboBox->count(), 10);
    EXPECT_FALSE(window.ViewSelectionComboBox->isEditable());
    EXPECT_EQ(window.ViewSelectionComboBox->itemText(9), QStringLiteral("Avg. concentration - Beta"));
    EXPECT_EQ(window.ViewSelectionComboBox->currentIndex(), 0);

    window.resize(600, 300);
    QApplication::processEvents();
    EXPECT_GE(window.frameGeometry().width(), 750);
    EXPECT_GE(window.frameGeometry().height(), 400);
    const QRect panel = window.GraphicPanel->geometry();
    EXPECT_EQ(panel, window.rect());
    EXPECT_EQ(window.GraphicPaintBox->geometry(), QRect(10, 10, panel.width() - 20, panel.height() - 110));
    const int boxHeight = window.GraphicPaintBox->height();
    EXPECT_EQ(window.ViewSelectionComboBox->pos(), QPoint(10, boxHeight + 25));
    EXPECT_EQ(window.ErrorBarCheckBox->pos(), QPoint(10, window.ViewSelectionComboBox->geometry().bottom() + 11));
    EXPECT_EQ(window.ValueLabel->pos(), QPoint(218, boxHeight + 25));
    EXPECT_EQ(window.LifeTimeLabel->y(), window.ValueLabel->geometry().bottom() + 6);
}

TEST_F(WindowTest, AFilterAnalysisOffersNoAverageConcentrations) {
    window.hide();
    results->FilterAnalysis = 1;
    window.OpenFor(results.get());
    ASSERT_EQ(window.ViewSelectionComboBox->count(), 8);
    EXPECT_EQ(window.ViewSelectionComboBox->itemText(7), QStringLiteral("Concentration - Beta"));
}

TEST_F(WindowTest, ViewIsResetOnlyWhenTheWindowIsShownAgain) {
    window.ViewSelectionComboBox->setCurrentIndex(4);
    window.SelectView();
    EXPECT_EQ(window.View, TView::ExposureAlpha);
    window.OpenFor(results.get());  // already open: only to the front
    EXPECT_EQ(window.View, TView::ExposureAlpha);
    window.hide();
    window.OpenFor(results.get());
    EXPECT_EQ(window.View, TView::DoseAlpha);
    EXPECT_EQ(window.ViewSelectionComboBox->currentIndex(), 0);
}

TEST_F(WindowTest, ReadsTheIntervalUnderTheMouse) {
    window.DrawTimeDistribution();
    const double w = IntervalWidth();
    const int left = window.LeftMargin;
    const struct {
        int x, k;
    } moves[] = {
        {left + 1, 1},
        {int(left + 2.5 * w), 3},
        {window.LeftMargin + window.PlotWidth - 1, 4},
        {int(left - w / 2), 1},  // within one interval left of the axis
    };
    for (const auto& move : moves) {
        SetLabels(QStringLiteral("before"));
        window.MoveCursor(move.x, 100);
        EXPECT_EQ(window.ValueLabel->text(), IntervalReadout(*results, TView::DoseAlpha, move.k).Value) << move.x;
        EXPECT_EQ(window.LifeTimeLabel->text(), QStringLiteral("Life Time: 100.00 %"));
        EXPECT_EQ(window.ValueLabel->palette().color(QPalette::WindowText), Red);
    }
    for (const int x : {left - int(w) - 1, left + window.PlotWidth, left + window.PlotWidth + 5}) {
        SetLabels(QStringLiteral("kept"));
        window.MoveCursor(x, 100);
        EXPECT_EQ(window.ValueLabel->text(), QStringLiteral("kept")) << x;
    }
}

TEST_F(WindowTest, OneRedLineFollowsTheMouseAndRedrawsRemoveIt) {
    window.DrawTimeDistribution();
    const int a = window.LeftMargin + 40;
    const int b = window.LeftMargin + 90;
    window.MoveCursor(a, 100);
    EXPECT_EQ(RedColumns(), std::set<int>{a});
    window.MoveCursor(b, 100);
    EXPECT_EQ(RedColumns(), std::set<int>{b});
    window.MoveCursor(window.LeftMargin, 100);  // on the axis: the line stays
    EXPECT_EQ(window.CursorX, b);
    EXPECT_EQ(RedColumns(), std::set<int>{b});

    window.ViewSelectionComboBox->setCurrentIndex(2);
    window.SelectView();
    EXPECT_FALSE(window.CursorX);
    EXPECT_TRUE(RedColumns().empty());

    window.MoveCursor(a, 100);
    window.DrawTimeDistribution();  // the main window after a recalculation
    EXPECT_TRUE(RedColumns().empty());
    window.MoveCursor(b, 100);
    EXPECT_EQ(RedColumns(), std::set<int>{b});

    window.ErrorBarCheckBox->setChecked(true);
    EXPECT_TRUE(RedColumns().empty());
    window.MoveCursor(a, 100);
    window.resize(window.width() + 40, window.height() + 20);
    QApplication::processEvents();
    EXPECT_TRUE(RedColumns().empty());
}

TEST_F(WindowTest, ActivationClearsTheLabelsAndDeactivationStopsTheCursor) {
    window.DrawTimeDistribution();
    SetLabels(QStringLiteral("old"));
    window.FormActivate();
    EXPECT_TRUE(window.ValueLabel->text().isEmpty());
    EXPECT_TRUE(window.LifeTimeLabel->text().isEmpty());
    EXPECT_TRUE(window.GraphicPaintBox->isEnabled());

    const QPointF inside(window.LeftMargin + 20, 100);
    QMouseEvent move(QEvent::MouseMove, inside, window.GraphicPaintBox->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window.GraphicPaintBox, &move);
    EXPECT_FALSE(window.ValueLabel->text().isEmpty());
    EXPECT_EQ(window.CursorX, window.LeftMargin + 20);

    window.FormDeactivate();
    SetLabels(QStringLiteral("old"));
    const QPointF elsewhere(window.LeftMargin + 60, 100);
    QMouseEvent later(QEvent::MouseMove, elsewhere, window.GraphicPaintBox->mapToGlobal(elsewhere), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.GraphicPaintBox, &later);
    EXPECT_EQ(window.ValueLabel->text(), QStringLiteral("old"));
    EXPECT_EQ(window.CursorX, window.LeftMargin + 20);
}

// With 2048 intervals on some 700 pixels several intervals share a column; the keys
// still reach every one of them, one by one, and the read-out names each one's own end.
TEST_F(WindowTest, TheKeysReachEveryIntervalOneByOne) {
    results = MakeResults(MaxIntervals);
    window.OpenFor(results.get());
    window.DrawTimeDistribution();
    ASSERT_LT(window.PlotWidth, MaxIntervals);
    TGraphicPaintBox* box = window.GraphicPaintBox;
    const auto at = [&](int32_t k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(window.CursorInterval(), k);
        EXPECT_EQ(window.ValueLabel->text(), IntervalReadout(*results, TView::DoseAlpha, k).Value);
        EXPECT_TRUE(window.ValueLabel->text().startsWith(StampDateTimeText(results->Intervals[k - 1].EndTime) + "  "));
        ASSERT_TRUE(window.CursorX);
        EXPECT_GT(*window.CursorX, window.LeftMargin);
        EXPECT_LT(*window.CursorX, window.LeftMargin + window.PlotWidth);
    };
    QTest::keyClick(box, Qt::Key_End);
    at(MaxIntervals);
    QTest::keyClick(box, Qt::Key_Home);
    at(1);
    for (int32_t k = 2; k <= MaxIntervals; ++k) {
        const int32_t line = *window.CursorX;
        QTest::keyClick(box, Qt::Key_Right);
        if (window.CursorInterval() != k) {
            ADD_FAILURE() << "Right from " << k - 1 << " reads " << window.CursorInterval();
            break;
        }
        EXPECT_GE(*window.CursorX, line);
    }
    at(MaxIntervals);
    QTest::keyClick(box, Qt::Key_Right);
    at(MaxIntervals);
    QTest::keyClick(box, Qt::Key_Left);
    at(MaxIntervals - 1);

    // The mouse sets where the keys go on from.
    window.MoveCursor(window.LeftMargin + window.PlotWidth / 2, 100);
    const int32_t k = window.CursorInterval();
    QTest::keyClick(box, Qt::Key_Left);
    at(k - 1);
}

TEST_F(WindowTest, WithoutResultsTheMouseClearsTheLabels) {
    results->ResultsValid = 0;
    window.DrawTimeDistribution();
    SetLabels(QStringLiteral("old"));
    window.MoveCursor(window.GraphicPaintBox->width() / 2, 100);
    EXPECT_TRUE(window.ValueLabel->text().isEmpty());
    EXPECT_TRUE(window.LifeTimeLabel->text().isEmpty());
    EXPECT_TRUE(RedColumns().empty());
}

}  // namespace
