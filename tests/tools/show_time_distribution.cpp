// talvik-test-time-distribution: the time distribution window on a measurement of 24
// intervals, for tests of what the screen shows. Once the plot has been painted it
// prints one line, in logical pixels of the window's client area:
//   ready WINDOW BOX_X BOX_Y TOP_MARGIN LEFT_MARGIN PLOT_WIDTH PLOT_HEIGHT
// and then runs until it is stopped. Scale it with QT_SCALE_FACTOR like any Qt program.
#include <cstdio>
#include <memory>

#include <QEvent>

#include "evaluation/NimbrelTimeConversions.h"
#include "gui/ErrorReport.h"
#include "gui/Fonts.h"
#include "platform/RegionalSettings.h"
#include "windows/TalvikGraphics.h"

namespace {

class ReportFirstPaint : public QObject {
public:
    explicit ReportFirstPaint(TGraphicWindow& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            // After the paint, so that the plot's geometry is known.
            QMetaObject::invokeMethod(
                this, [this] { Report(); }, Qt::QueuedConnection);
            reported_ = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Report() {
        const QPoint box = window_.GraphicPaintBox->mapTo(&window_, QPoint());
        std::printf("ready %llu %d %d %d %d %d %d\n", static_cast<unsigned long long>(window_.winId()), box.x(),
                    box.y(), window_.TopMargin, window_.LeftMargin, window_.PlotWidth, window_.PlotHeight);
        std::fflush(stdout);
    }

    TGraphicWindow& window_;
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    TalvikApplication app(argc, argv);
    InstallFontSubstitutions();
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
    auto results = std::make_unique<TMeasurementData>();
    results->ResultsValid = 1;
    results->IntervalCount = 24;
    results->Units = {QStringLiteral("Bqh/m\u00B3"), QStringLiteral("\u00B5Sv"), QStringLiteral("Bq/m\u00B3")};
    results->StartTime = {0, 5, 14, 15, 3, 2011};
    for (int k = 1; k <= 24; ++k) {
        TIntervalResults& r = results->Intervals[k - 1];
        r.EndTime = AddMinutes(results->StartTime, 60 * k);
        r.AlphaDose = 10 + k % 7;
        r.AlphaExposureError = 5;
        r.AlphaDoseDL = 2;
    }
    results->AlphaExposureMaxIndex = 6;
    results->AlphaExposureDLMaxIndex = 1;

    TGraphicWindow window;
    ReportFirstPaint report(window);
    window.GraphicPaintBox->installEventFilter(&report);
    window.OpenFor(results.get());
    return app.exec();
}
