/*
 * Shows one quantity of a measurement's results over its storage intervals, with a red cursor line
 * and a read-out of the interval under it. The window renders the whole plot once into plotImage_
 * and keeps the plot geometry that PaintTimeDistribution wrote. The paint box draws that image and
 * the line over it. MoveCursor, MoveCursorToInterval and CursorInterval use the stored geometry to
 * map between pixels and intervals, so the cursor is reset whenever a new render or a new size can
 * change it. PaintBox renders again only when plotStale_ is set or the box size differs from the
 * image.
 */
#include "TalvikGraphics.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "Accessibility.h"
#include "PlotOutput.h"
#include "TimeDistributionViews.h"
#include "gui/ErrorReport.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(TimeDistribution)
};
}  // namespace

using namespace time_distribution;

// Mouse tracking delivers moves without a pressed button, so the read-out follows the pointer. The
// opaque-paint attribute tells Qt not to erase the background before each paint; PaintBox draws
// the plot image over it.
TGraphicPaintBox::TGraphicPaintBox(TGraphicWindow* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// PaintBox leaves the painter clipped to the event's rectangle. Clipping is switched off before
// the focus frame, 3 pixels inside the edge, so that the frame is drawn whole even when only a
// cursor strip is repainted.
void TGraphicPaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    owner_->PaintBox(painter, event->rect());
    if (!hasFocus()) return;
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    focus.backgroundColor = White;
    painter.setClipping(false);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

// n is 0 without valid results, and then no key moves anything. With no cursor (k == 0), Left
// jumps to the last interval and Right to the first. Otherwise both stop at the ends: with n = 10,
// Left from 1 stays at 1 and Right from 10 stays at 10. Any other key goes to QWidget, so Tab and
// the like still work.
void TGraphicPaintBox::keyPressEvent(QKeyEvent* event) {
    const TMeasurementData* results = owner_->Results;
    const int32_t n = results && results->ResultsValid == 1 ? IntervalsOf(*results) : 0;
    const int32_t k = owner_->CursorInterval();
    int32_t target = 0;
    switch (event->key()) {
    case Qt::Key_Left: target = k == 0 ? n : std::max(k - 1, 1); break;
    case Qt::Key_Right: target = k == 0 ? 1 : std::min(k + 1, n); break;
    case Qt::Key_Home: target = 1; break;
    case Qt::Key_End: target = n; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (n > 0) owner_->MoveCursorToInterval(target);
}

void TGraphicPaintBox::mouseMoveEvent(QMouseEvent* event) {
    // FormDeactivate disables the box while the window is inactive, so the line does not follow a
    // pointer that passes over an inactive window.
    if (!isEnabled()) return;
    const QPoint at = event->position().toPoint();
    owner_->MoveCursor(at.x(), at.y());
}

namespace {

// QLabel paints its text in the WindowText role, so only that role changes.
void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

// The fixed geometries here only hold until the first resize. From then on ArrangeControls places
// every control from the window's size. FillSelector runs with no results yet, so it offers the
// views for FilterAnalysis 0.
TGraphicWindow::TGraphicWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(L10n::tr("Sorbel Time Distribution"));
    setFont(WindowFont(13, false));
    UseDesignPalette(this);
    GraphicPanel = new QWidget(this);
    GraphicPaintBox = new TGraphicPaintBox(this, GraphicPanel);
    GraphicPaintBox->setGeometry(10, 10, 821, 520);
    ViewSelectionComboBox = new QComboBox(GraphicPanel);
    ViewSelectionComboBox->setEditable(false);
    ViewSelectionComboBox->setGeometry(10, 544, 177, ViewSelectionComboBox->sizeHint().height());
    ErrorBarCheckBox = new QCheckBox(L10n::tr("Show Error Bars"), GraphicPanel);
    ErrorBarCheckBox->setGeometry(8, 584, 177, 17);
    ValueLabel = new QLabel(L10n::tr("Value"), GraphicPanel);
    ValueLabel->setFont(WindowFont(17, true));
    ValueLabel->move(218, 548);
    LifeTimeLabel = new QLabel(L10n::tr("Life Time"), GraphicPanel);
    LifeTimeLabel->move(218, 574);
    resize(856, 631);
    FillSelector();

    // activated is emitted only for a user's choice, not for the setCurrentIndex in FillSelector,
    // so refilling the selector does not redraw.
    connect(ViewSelectionComboBox, &QComboBox::activated, this, [this] { SelectView(); });
    connect(ErrorBarCheckBox, &QCheckBox::toggled, this, [this] { ShowTimeDistribution(); });

    GraphicPaintBox->setFocusPolicy(Qt::StrongFocus);
    // The description starts without results; RenderPlot sets the real one with each render.
    Describe(GraphicPaintBox, L10n::tr("Time distribution"), TimeDistributionDescription(nullptr, View));
    NameList(ViewSelectionComboBox, L10n::tr("View"), L10n::tr("The quantity the plot shows"));
    Describe(ErrorBarCheckBox, ErrorBarCheckBox->text());
    Describe(ValueLabel, L10n::tr("Value"), L10n::tr("The interval under the cursor"));
    Describe(LifeTimeLabel, L10n::tr("Life Time"), L10n::tr("The pump time share of that interval"));
    SetTabChain({ViewSelectionComboBox, ErrorBarCheckBox, GraphicPaintBox});
    InstallPlotMenu(GraphicPaintBox,
                    [this](QPainter& painter, int width, int height) { PaintPlot(painter, width, height); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

// The geometry is a local here, so a copy, save or print at another size leaves the margins that
// the cursor mapping uses untouched.
void TGraphicWindow::PaintPlot(QPainter& painter, int width, int height) const {
    TPlotGeometry geometry;
    PaintTimeDistribution(painter, width, height, Results, View, ErrorBarCheckBox->isChecked(),
                          ViewSelectionComboBox->currentText(), geometry);
}

// A first show goes through showEvent and GraphicWindowShow, which resets size, selector and view.
// An open window keeps its view and is only restored from the minimized state and raised.
void TGraphicWindow::OpenFor(TMeasurementData* results) {
    Results = results;
    if (isVisible()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    } else {
        show();
    }
    raise();
    activateWindow();
}

// The selector positions are the TView values in enum order. A filter analysis offers fewer of
// them, so index 0 (DoseAlpha) is always present.
void TGraphicWindow::FillSelector() {
    ViewSelectionComboBox->clear();
    const int count = OfferedViewCount(Results ? Results->FilterAnalysis : 0);
    for (int position = 0; position < count; ++position)
        ViewSelectionComboBox->addItem(ViewText(static_cast<TView>(position)));
    ViewSelectionComboBox->setCurrentIndex(0);
}

void TGraphicWindow::GraphicWindowShow() {
    // The frame is the outer size minus the client size. Subtracting it makes the outer window 800
    // x 500: with a frame of 16 x 39, the client becomes 784 x 461.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(QSize(800, 500) - frame);
    if (const QScreen* screen = this->screen()) {
        QRect outer(QPoint(), QSize(800, 500));
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }
    FillSelector();
    // DoseAlpha matches the selector's index 0 set by FillSelector.
    View = TView::DoseAlpha;
    ArrangeControls();
    // The results may have changed while the window was hidden.
    plotStale_ = true;
    CursorX.reset();
    GraphicPaintBox->update();
}

// Runs on every resize. A resize below the minimum raises a further resizeEvent, but by then the
// size meets the minimum, so the recursion stops after one pass. The cursor goes because a new
// size moves the plot geometry.
void TGraphicWindow::SetWindowLimits() {
    CursorX.reset();
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize smallest = QSize(750, 400) - frame;
    setMinimumSize(smallest);
    if (width() < smallest.width() || height() < smallest.height()) resize(size().expandedTo(smallest));
    ArrangeControls();
}

// The paint box takes all but 20 pixels of the width and 110 of the height. At 856 x 631 it is 836
// x 521 from (10, 10). The selector and labels start 15 pixels below its bottom edge, and the
// label width is kept at least 0 for a very narrow window.
void TGraphicWindow::ArrangeControls() {
    GraphicPanel->setGeometry(rect());
    const int panelWidth = GraphicPanel->width();
    const int panelHeight = GraphicPanel->height();
    GraphicPaintBox->setGeometry(10, 10, panelWidth - 20, panelHeight - 110);
    const int boxHeight = GraphicPaintBox->height();
    ViewSelectionComboBox->move(10, boxHeight + 25);
    ErrorBarCheckBox->move(10, ViewSelectionComboBox->y() + ViewSelectionComboBox->height() + 10);
    const int labelWidth = std::max(0, panelWidth - ValueLabel->x() - 10);
    ValueLabel->setGeometry(ValueLabel->x(), boxHeight + 25, labelWidth, ValueLabel->sizeHint().height());
    LifeTimeLabel->setGeometry(LifeTimeLabel->x(), ValueLabel->y() + ValueLabel->height() + 5, labelWidth,
                               LifeTimeLabel->sizeHint().height());
}

void TGraphicWindow::FormActivate() {
    ValueLabel->clear();
    LifeTimeLabel->clear();
    GraphicPaintBox->setEnabled(true);
}

void TGraphicWindow::FormDeactivate() { GraphicPaintBox->setEnabled(false); }

// currentIndex is -1 for an empty selector. The range check keeps such a position from being cast
// to a view.
void TGraphicWindow::SelectView() {
    CursorX.reset();
    const int position = ViewSelectionComboBox->currentIndex();
    if (position >= 0 && position < ViewCount) View = static_cast<TView>(position);
    DrawTimeDistribution();
}

void TGraphicWindow::ShowTimeDistribution() { DrawTimeDistribution(); }

// update only schedules a paint. RenderPlot renders at once and clears plotStale_, so the
// scheduled paint reuses the image. A ConversionError from the drawing reaches this method's
// caller, unlike in PaintBox.
void TGraphicWindow::DrawTimeDistribution() {
    GraphicPaintBox->update();
    RenderPlot();
}

void TGraphicWindow::RenderPlot() {
    // plotStale_ is cleared before drawing, so a render that throws is not marked stale again by
    // itself.
    plotStale_ = false;
    CursorX.reset();
    GraphicPaintBox->setAccessibleDescription(TimeDistributionDescription(Results, View));
    // The geometry is seeded with the current values because PaintTimeDistribution writes it only
    // when there are results. Without results the old margins remain.
    TPlotGeometry geometry{TopMargin, LeftMargin, PlotWidth, PlotHeight};
    RenderPlotInto(
        plotImage_,
        [&](QPainter& painter, int width, int height) {
            PaintTimeDistribution(painter, width, height, Results, View, ErrorBarCheckBox->isChecked(),
                                  ViewSelectionComboBox->currentText(), geometry);
        },
        GraphicPaintBox->size(), GraphicPaintBox->devicePixelRatioF());
    TopMargin = geometry.TopMargin;
    LeftMargin = geometry.LeftMargin;
    PlotWidth = geometry.PlotWidth;
    PlotHeight = geometry.PlotHeight;
}

void TGraphicWindow::PaintBox(QPainter& painter, const QRect& area) {
    // The size test renders again after a resize, because the image has to match the box's logical
    // size.
    if (plotStale_ || plotImage_.deviceIndependentSize().toSize() != GraphicPaintBox->size()) {
        // A time stamp that is not a date ends the drawing; it is reported after the
        // paint, not from inside it, and the part drawn so far stays on screen.
        try {
            RenderPlot();
        } catch (const std::exception&) {
            QMetaObject::invokeMethod(
                this,
                [failure = std::current_exception()] {
                    try {
                        std::rethrow_exception(failure);
                    } catch (const std::exception& error) {
                        ReportError(error);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    // Clipping to the event's rectangle lets a 3-pixel cursor strip repaint only that part of the
    // image.
    painter.setClipRect(area);
    painter.drawImage(0, 0, plotImage_);
    if (!CursorX) return;
    // One screen pixel wide at every scale (a pen of one logical pixel covers one or
    // two screen columns at 150 %, depending on where the line falls).
    painter.setPen(QPen(Red, 0));
    // The line covers the plot's rows from TopMargin to its last row, TopMargin + PlotHeight - 1.
    painter.drawLine(*CursorX, TopMargin, *CursorX, TopMargin + PlotHeight - 1);
}

// At a fractional scale the strip and the line are each rounded to screen pixels on
// their own, and a strip one logical pixel wide can miss the line it should repaint:
// the strip takes a logical pixel on either side.
void TGraphicWindow::UpdateCursorColumn(int32_t x) {
    // For x = 100, the strip covers columns 99 to 101 over the whole box height.
    GraphicPaintBox->update(QRect(x - 1, 0, 3, GraphicPaintBox->height()));
}

void TGraphicWindow::MoveCursor(int x, int /*y*/) {
    // Without valid results the read-out is cleared and the line is left alone.
    if (!Results || Results->ResultsValid != 1) {
        ValueLabel->clear();
        LifeTimeLabel->clear();
        return;
    }
    // The line moves only strictly inside the plot; outside it stays where it was. Its old column
    // is repainted first so that the old line disappears. The read-out below still runs, and
    // IntervalAt can name an interval for x just left of the axis.
    if (x > LeftMargin && x < LeftMargin + PlotWidth) {
        if (CursorX) UpdateCursorColumn(*CursorX);
        CursorX = x;
        UpdateCursorColumn(x);
    }
    const TPlotGeometry geometry{TopMargin, LeftMargin, PlotWidth, PlotHeight};
    const int32_t k = IntervalAt(x, geometry, IntervalsOf(*Results));
    if (k != 0) ShowReadout(k);
}

void TGraphicWindow::ShowReadout(int32_t k) {
    // The interval is kept so that CursorInterval returns it exactly, even when several intervals
    // share the line's column.
    readoutInterval_ = k;
    const TReadout readout = IntervalReadout(*Results, View, k);
    ValueLabel->setText(readout.Value);
    SetTextColour(ValueLabel, readout.Colour);
    LifeTimeLabel->setText(readout.LifeTime);
}

int32_t TGraphicWindow::CursorInterval() const {
    // Without the line there is no cursor interval, whatever readoutInterval_ still holds.
    if (!CursorX || !Results || Results->ResultsValid != 1) return 0;
    // readoutInterval_ is checked against the current interval count, since the results may have
    // changed since it was set.
    if (readoutInterval_ >= 1 && readoutInterval_ <= IntervalsOf(*Results)) return readoutInterval_;
    return IntervalAt(*CursorX, TPlotGeometry{TopMargin, LeftMargin, PlotWidth, PlotHeight}, IntervalsOf(*Results));
}

// The read-out goes by the interval, not by the line's pixel: narrower than a pixel
// (2048 intervals on some 700), several intervals share a column, and each must still
// be reached one by one. The line stands within the interval's columns, inside the plot.
void TGraphicWindow::MoveCursorToInterval(int32_t k) {
    // For example, when interval 2 ends at column 140 and interval 3 at column 210, the line for k
    // = 3 stands at 175. The clamp uses the same strict plot bounds as MoveCursor, so a very
    // narrow interval whose columns round onto the axis or the right edge still gets a line inside
    // the plot.
    if (!Results || Results->ResultsValid != 1) return;
    const int32_t n = IntervalsOf(*Results);
    if (k < 1 || k > n) return;
    const double w = IntervalWidth(PlotWidth, n);
    const int32_t left = IntervalRight(k - 1, w, LeftMargin);
    const int32_t x =
        std::clamp(left + (IntervalRight(k, w, LeftMargin) - left) / 2, LeftMargin + 1, LeftMargin + PlotWidth - 1);
    if (CursorX) UpdateCursorColumn(*CursorX);
    CursorX = x;
    UpdateCursorColumn(x);
    ShowReadout(k);
}

void TGraphicWindow::showEvent(QShowEvent* event) {
    // A spontaneous show, such as a restore by the window system, keeps the view and the cursor.
    if (!event->spontaneous()) GraphicWindowShow();
    QWidget::showEvent(event);
}

void TGraphicWindow::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so the new size is in place when SetWindowLimits and
    // ArrangeControls read it.
    QWidget::resizeEvent(event);
    SetWindowLimits();
}

void TGraphicWindow::changeEvent(QEvent* event) {
    // Activation enables the paint box and clears the read-out; deactivation disables the box.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QWidget::changeEvent(event);
}
