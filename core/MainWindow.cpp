/*
 * Builds the main window as a fixed-size form of five raised panels placed by pixel: control and
 * data on the left; info, spectrum and results on the right. The Build methods fill them with
 * caption buttons, buttons whose pictures are painted at run time, read-only edits and three
 * editable coefficient fields. Every button, and Enter in a coefficient field, runs its method
 * through RunHandler, so an error ends only that handler. The port box opens its list on the
 * wheel, arrows and letters instead of changing its choice, because a choice connects. The first
 * program-requested show lists the ports. Closing waits for exports, releases the connection and
 * frees the records before quitting.
 */
#include "MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStyle>
#include <QWheelEvent>

#include "SpectrumPlot.h"
#include "TalvikMain.h"
#include "gui/ErrorReport.h"
#include "platform/RegionalSettings.h"
#include "platform/SerialPort.h"
#include "windows/Accessibility.h"
#include "windows/DrawnIcon.h"
#include "windows/PlotOutput.h"
#include "windows/TalvikGraphics.h"
#include "windows/ZigBeeControlPanel.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};
}  // namespace

// The size is in pixels, not points, so text keeps the form's fixed pixel layout at any screen
// scaling. The style hint gives a sans-serif fallback where the named face is absent.
QFont FormFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A groove along the bottom: a grey line two pixels above the lower edge with a white one under
// it. A bevel 6 high draws them at y 4 and 5.
void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int y = height() - 2;
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, y, width() - 1, y);
    painter.setPen(Qt::white);
    painter.drawLine(0, y + 1, width() - 1, y + 1);
}

void TPortComboBox::showPopup() {
    // Emitted before the list opens, so the handler connected to it has run by the time the items
    // are shown.
    emit droppedDown();
    // Device names are longer than the box is wide; the opened list shows each whole.
    QAbstractItemView* list = view();
    // Room for the scroll bar only when there are more items than fit, plus the frame and 8 pixels
    // spare. The list is never narrower than the box.
    const int scrollBar = count() > maxVisibleItems() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    list->setMinimumWidth(
        std::max(width(), list->sizeHintForColumn(modelColumn()) + 2 * list->frameWidth() + scrollBar + 8));
    QComboBox::showPopup();
}

void TPortComboBox::ShowWholeNames() {
    for (int row = 0; row < count(); ++row) {
        const QString name = itemText(row), device = itemData(row).toString();
        // The hint is "name (device)" when the device differs from the name and is not empty, e.g.
        // "COM3 (/dev/ttyS2)"; otherwise it is the name alone.
        setItemData(row, device.isEmpty() || device == name ? name : name + QStringLiteral(" (") + device + ')',
                    Qt::ToolTipRole);
    }
    // The closed box shows the first letters of the chosen port; its hint the whole name.
    const int chosen = currentIndex();
    // With nothing chosen (index -1) the box has no hint.
    setToolTip(chosen >= 0 ? itemData(chosen, Qt::ToolTipRole).toString() : QString());
}

// Choosing a port connects to it, and one with nothing behind it holds the window for
// the five seconds the identify waits: that must never follow from a stray wheel
// notch or key press.
void TPortComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void TPortComboBox::keyPressEvent(QKeyEvent* event) {
    // Navigation keys open the list rather than step the choice, so picking stays an explicit act.
    // Other non-printable keys, such as Tab, keep the base behaviour.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: showPopup(); return;
    default:
        // A letter would pick the first port of that name.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            showPopup();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
}

namespace {

// Fixed colours shared by the pictures, the read-only edits and the alpha and beta read-outs.
const QColor Silver(192, 192, 192);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

// The pictures of the picture buttons, drawn rather than stored.
enum class Picture { Setup, Save, Load, Export, Recalculate, TimeDistribution };

// Coordinates are for the 28 by 28 icon the picture buttons use. Every picture starts with a
// 1.5-wide black pen.
void DrawPicture(QPainter& p, Picture picture) {
    p.setPen(QPen(Qt::black, 1.5));
    switch (picture) {
    case Picture::Setup:  // three sliders
        for (int i = 0; i < 3; ++i) {
            const int y = 7 + 7 * i;
            p.drawLine(4, y, 24, y);
            p.setBrush(QColor(0, 0, 160));
            // The knobs stand at x 6, 18 and 12 for i 0, 1 and 2, as (2i) mod 3 gives 0, 1 and 2
            // in that order.
            p.drawRect(QRectF(6 + 6 * ((i * 2) % 3) + 0.5, y - 3, 5, 6));
        }
        break;
    case Picture::Save:  // a disk
        p.setBrush(QColor(40, 70, 160));
        p.drawRect(QRectF(4.5, 4.5, 19, 19));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 4.5, 11, 7));
        p.setBrush(Silver);
        p.drawRect(QRectF(8.5, 15.5, 11, 8));
        break;
    case Picture::Load: {  // an open folder
        p.setBrush(QColor(230, 190, 60));
        QPainterPath folder;
        folder.moveTo(3.5, 22.5);
        folder.lineTo(3.5, 6.5);
        folder.lineTo(10.5, 6.5);
        folder.lineTo(12.5, 9.5);
        folder.lineTo(22.5, 9.5);
        folder.lineTo(22.5, 22.5);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case Picture::Export:  // a sheet with lines and an arrow
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 3.5, 14, 20));
        for (int y = 8; y <= 18; y += 4) p.drawLine(8, y, 17, y);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(14, 21, 25, 21);
        p.drawLine(21, 17, 25, 21);
        p.drawLine(21, 25, 25, 21);
        break;
    case Picture::Recalculate:  // a circular arrow
        p.setPen(QPen(QColor(0, 128, 0), 2.5));
        // Angles are in sixteenths of a degree: the arc starts at 60° and runs 280°, leaving an
        // 80° gap where the arrowhead lines are drawn.
        p.drawArc(QRectF(5, 5, 18, 18), 60 * 16, 280 * 16);
        p.drawLine(19, 4, 22, 9);
        p.drawLine(22, 9, 16, 10);
        break;
    case Picture::TimeDistribution:  // a small step curve over axes
        p.drawLine(4, 3, 4, 24);
        p.drawLine(4, 24, 25, 24);
        p.setPen(QPen(Red, 2));
        p.drawPolyline(QPolygonF({QPointF(5, 20), QPointF(10, 20), QPointF(10, 14), QPointF(15, 14), QPointF(15, 9),
                                  QPointF(20, 9), QPointF(20, 12), QPointF(25, 12)}));
        break;
    }
}

QIcon ButtonPicture(Picture picture) {
    // The picture is captured by value, so the icon can draw itself again at any time after this
    // returns.
    return DrawnIcon([picture](QPainter& p) { DrawPicture(p, picture); });
}

// A speed button with its caption as its accessible name (following the caption when
// it changes) and its hint as the description.
QToolButton* MakeSpeedButton(QWidget* panel, const QString& caption, int pixelSize, int left, int top, int width,
                             int height, const QString& hint) {
    // Describe gets an empty name here, leaving the accessible name to the caption.
    auto* button = new QToolButton(panel);
    button->setText(caption);
    button->setFont(FormFont(pixelSize, true));
    button->setGeometry(left, top, width, height);
    button->setToolTip(hint);
    MakeKeyboardOperable(button);
    Describe(button, QString(), hint);
    return button;
}

// A picture has no caption: the hint names the button.
QToolButton* MakePictureButton(QWidget* panel, Picture picture, int left, int top, int width, int height,
                               const QString& hint) {
    // Built as a captionless speed button, then described again so that the hint also serves as
    // the accessible name.
    auto* button = MakeSpeedButton(panel, QString(), 10, left, top, width, height, hint);
    button->setIcon(ButtonPicture(picture));
    button->setIconSize(QSize(28, 28));
    Describe(button, hint, hint);
    return button;
}

QLabel* MakeLabel(QWidget* panel, const QString& text, int left, int top, QFont font = FormFont()) {
    // The font is set before adjustSize, so the label is sized for the text in that font.
    auto* label = new QLabel(text, panel);
    label->setFont(font);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* MakeEdit(QWidget* panel, int left, int top, int width, int height, bool readOnly,
                    const QColor& textColour = Qt::black, int pixelSize = 10) {
    // Read-only edits get the silver background, editable ones white.
    auto* edit = new QLineEdit(panel);
    edit->setGeometry(left, top, width, height);
    edit->setReadOnly(readOnly);
    edit->setFont(FormFont(pixelSize));
    // Both colours fixed: a text colour of the form on a background of the desktop's
    // would be unreadable under a dark palette.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, readOnly ? Silver : QColor(Qt::white));
    palette.setColor(QPalette::Text, textColour);
    edit->setPalette(palette);
    // One pixel of text margin on each side of every edit.
    edit->setTextMargins(1, 0, 1, 0);
    return edit;
}

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QWidget(parent) {
    // FormCreate
    Connection.Flags = 0;
    Connection.Handle = NoPort;

    setWindowTitle(L10n::tr("Version"));
    setFont(FormFont());
    // Matches the panels: the right column ends at 85 + 650 = 735 and the lowest panel at 404 +
    // 111 = 515, leaving a margin of about 6 pixels.
    setFixedSize(741, 520);
    UseDesignPalette(this);

    // Left column: control from 7 to 295, data from 300 to 515. The right column stacks info,
    // spectrum and results.
    ControlPanel = MakePanel(7, 7, 73, 288);
    DataPanel = MakePanel(7, 300, 73, 215);
    InfoPanel = MakePanel(85, 7, 650, 91);
    SpectrumPanel = MakePanel(85, 104, 650, 295);
    ResultsPanel = MakePanel(85, 404, 650, 111);
    BuildControlPanel();
    BuildDataPanel();
    BuildInfoPanel();
    BuildResultsPanel();
    // A data file dropped anywhere on the window opens; the edits would take its name
    // as text instead.
    setAcceptDrops(true);
    // Runs after the Build methods, so each edit made by them is found. An edit created later
    // would still take drops.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setAcceptDrops(false);

    SpectrumPaintBox = new TSpectrumPaintBox(SpectrumPanel);
    // The plot shares the program's instrument record, so PaintSpectrum only has to repaint after
    // a load.
    SpectrumPaintBox->SetRecord(Talvik().InstrumentData);
    PlaceSpectrumPaintBox(SpectrumPaintBox, SpectrumPanel);
    SpectrumPaintBox->setFocusPolicy(Qt::StrongFocus);
    Describe(SpectrumPaintBox, L10n::tr("Spectrum"), SpectrumDescription(Talvik().InstrumentData));
    // The callback keeps the box pointer, so the plot menu draws the same picture at any size
    // asked.
    InstallPlotMenu(SpectrumPaintBox, [box = SpectrumPaintBox](QPainter& painter, int width, int height) {
        box->PaintPlot(painter, width, height);
    });

    // After every control and the plot exist, since the tab chain and shortcuts name them all.
    SetupKeyboard();
    SetupHelp();
}

void TMainWindow::SetupKeyboard() {
    SetButtonShortcut(SaveButton, QKeySequence(Qt::CTRL | Qt::Key_S), L10n::tr("Save data to hard disc"));
    SetButtonShortcut(LoadButton, QKeySequence(Qt::CTRL | Qt::Key_O), L10n::tr("Load data from hard disc"));
    SetButtonShortcut(ExportButton, QKeySequence(Qt::CTRL | Qt::Key_E), L10n::tr("Export to an ASCII file"));
    // READ has no hint, so its shortcut gets no text.
    SetButtonShortcut(SpeedButton1, QKeySequence(Qt::CTRL | Qt::Key_R), QString());
    SetButtonShortcut(RecalculateButton, QKeySequence(Qt::Key_F5), L10n::tr("Recalculate Dose"));
    SetButtonShortcut(ShowTimeDistributionButton, QKeySequence(Qt::CTRL | Qt::Key_T),
                      L10n::tr("Show time distribution"));
    SetButtonShortcut(UnitsButton, QKeySequence(Qt::CTRL | Qt::Key_U), L10n::tr("Select physical units"));
    // Gathered after every SetButtonShortcut call, so the list holds each shortcut made above.
    QList<QKeySequence> shortcuts;
    for (const QShortcut* shortcut : findChildren<QShortcut*>()) shortcuts << shortcut->key();
    LetShortcutsThrough(this, shortcuts);

    // Enter in a coefficient field recalculates with what was typed.
    for (QLineEdit* edit : {AlphaDoseCoefficientEdit, BetaDoseCoefficientEdit, BreathingRateEdit})
        connect(edit, &QLineEdit::returnPressed, this, [this] { RunHandler([this] { CalculateResults(); }); });

    // The controls in reading order, then the plot, then the read-outs.
    SetTabChain({PortSelectionComboBox,
                 RunButton,
                 ReadButton,
                 SpeedButton1,
                 SetupButton,
                 OffButton,
                 SaveButton,
                 LoadButton,
                 ExportButton,
                 UnitsButton,
                 Button1,
                 AlphaDoseCoefficientEdit,
                 BetaDoseCoefficientEdit,
                 BreathingRateEdit,
                 RecalculateButton,
                 ShowTimeDistributionButton,
                 SpectrumPaintBox,
                 SerialNumberEdit,
                 OperationModeEdit,
                 UserIDEdit,
                 CountryCodeEdit,
                 RegionCodeEdit,
                 EntryCodeEdit,
                 TimePeriodEdit,
                 IntervalEdit,
                 CommentEdit,
                 AlphaExposureEdit,
                 AlphaDoseEdit,
                 BetaExposureEdit,
                 BetaDoseEdit});
}

// Every panel is a child of the window placed by absolute geometry; nothing uses a layout.
QFrame* TMainWindow::MakePanel(int left, int top, int width, int height) {
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(left, top, width, height);
    return panel;
}

QLabel* TMainWindow::MakeHeading(QWidget* panel, const QString& text, int left, int top) {
    // Headings are bold 11 pixels, one size above the form's body text.
    return MakeLabel(panel, text, left, top, FormFont(11, true));
}

// Every handler runs inside the general error report: an error ends it, is shown
// once, and the program goes on.
#define TALVIK_HANDLER(sender, signal, method) \
    connect(sender, signal, this, [this] { RunHandler([this] { method(); }); })

void TMainWindow::BuildControlPanel() {
    DeviceTypeLabel = MakeHeading(ControlPanel, L10n::tr("CONTROL"), 8, 8);
    TalvikBevel = new TBevel(ControlPanel);
    TalvikBevel->setGeometry(8, 20, 58, 6);
    PortSelectionComboBox = new TPortComboBox(ControlPanel);
    PortSelectionComboBox->setGeometry(7, 32, 58, 21);
    PortSelectionComboBox->setPlaceholderText(QStringLiteral("COM"));
    PortSelectionComboBox->setFont(FormFont());
    // The hints follow the choice, including choices set from code.
    connect(PortSelectionComboBox, &QComboBox::currentIndexChanged, PortSelectionComboBox,
            &TPortComboBox::ShowWholeNames);
    NameList(PortSelectionComboBox, L10n::tr("COM port"),
             L10n::tr("The serial port of the instrument or of the ZigBee adapter"));
    // Opening the list runs SelectComPort. Activation, which Qt raises only for a user's pick,
    // runs CheckSelectedComPort, so setting the index from code connects nothing.
    TALVIK_HANDLER(PortSelectionComboBox, &TPortComboBox::droppedDown, SelectComPort);
    connect(PortSelectionComboBox, &QComboBox::activated, this,
            [this] { RunHandler([this] { CheckSelectedComPort(); }); });

    // The captions are fixed and left untranslated; only the hints go through tr.
    RunButton = MakeSpeedButton(ControlPanel, QStringLiteral("START"), 12, 8, 61, 58, 39,
                                L10n::tr("Clear data and run acquisition"));
    ReadButton = MakeSpeedButton(ControlPanel, QStringLiteral("STOP"), 12, 8, 106, 58, 39,
                                 L10n::tr("Stop sample and read data"));
    SpeedButton1 = MakeSpeedButton(ControlPanel, QStringLiteral("READ"), 11, 8, 150, 57, 39, QString());
    SetupButton =
        MakePictureButton(ControlPanel, Picture::Setup, 7, 195, 58, 39, L10n::tr("Change instrument settings"));
    OffButton =
        MakeSpeedButton(ControlPanel, QStringLiteral("OFF"), 12, 8, 240, 58, 39, L10n::tr("Switch off the instrument"));
    // READ has no hint; a screen reader still says what it does.
    Describe(SpeedButton1, QString(), L10n::tr("Read data while sampling goes on"));
    TALVIK_HANDLER(RunButton, &QToolButton::clicked, RunAcquisition);
    TALVIK_HANDLER(ReadButton, &QToolButton::clicked, ReadData);
    TALVIK_HANDLER(SpeedButton1, &QToolButton::clicked, ReadDataOnline);
    TALVIK_HANDLER(SetupButton, &QToolButton::clicked, Setup);
    TALVIK_HANDLER(OffButton, &QToolButton::clicked, SwitchOff);
}

void TMainWindow::BuildDataPanel() {
    DataLabel = MakeHeading(DataPanel, L10n::tr("DATA"), 8, 8);
    DataBevel = new TBevel(DataPanel);
    DataBevel->setGeometry(8, 20, 58, 6);
    SaveButton = MakePictureButton(DataPanel, Picture::Save, 8, 32, 58, 39, L10n::tr("Save data to hard disc"));
    LoadButton = MakePictureButton(DataPanel, Picture::Load, 8, 77, 58, 39, L10n::tr("Load data from hard disc"));
    ExportButton = MakePictureButton(DataPanel, Picture::Export, 8, 122, 58, 39, L10n::tr("Export to an ASCII file"));
    // Export stays off until a save or load succeeds.
    ExportButton->setEnabled(false);
    UnitsButton =
        MakeSpeedButton(DataPanel, QStringLiteral("SI -> US"), 12, 8, 167, 58, 39, L10n::tr("Select physical units"));
    TALVIK_HANDLER(SaveButton, &QToolButton::clicked, SaveFile);
    TALVIK_HANDLER(LoadButton, &QToolButton::clicked, LoadFile);
    TALVIK_HANDLER(ExportButton, &QToolButton::clicked, ExportToAsciiFile);
    TALVIK_HANDLER(UnitsButton, &QToolButton::clicked, UnitsButtonClick);
}

void TMainWindow::BuildInfoPanel() {
    InfoLabel = MakeHeading(InfoPanel, QStringLiteral("INFO"), 7, 8);
    ConnectionChainLabel = MakeLabel(InfoPanel, L10n::tr("Connection"), 50, 8);
    ConnectionChainLabel->setMinimumWidth(590);
    InfoBevel = new TBevel(InfoPanel);
    InfoBevel->setGeometry(7, 20, 637, 6);
    SerialNumberLabel = MakeLabel(InfoPanel, QStringLiteral("S/N"), 7, 37);
    SerialNumberEdit = MakeEdit(InfoPanel, 33, 33, 73, 21, true);
    OperationModeEdit = MakeEdit(InfoPanel, 114, 33, 116, 21, true);
    // The second argument to tr keeps this short label apart from the same words used elsewhere.
    UserIDLabel = MakeLabel(InfoPanel, L10n::tr("User-ID", "the short label beside the field"), 247, 36);
    UserIDEdit = MakeEdit(InfoPanel, 288, 33, 46, 21, true);
    CountryCodeLabel = MakeLabel(InfoPanel, L10n::tr("Label 1"), 371, 37);
    CountryCodeEdit = MakeEdit(InfoPanel, 410, 33, 45, 21, true);
    RegionCodeLabel = MakeLabel(InfoPanel, L10n::tr("Label 2"), 468, 37);
    RegionCodeEdit = MakeEdit(InfoPanel, 507, 33, 46, 21, true);
    EntryCodeLabel = MakeLabel(InfoPanel, L10n::tr("Label 3"), 559, 37);
    EntryCodeEdit = MakeEdit(InfoPanel, 598, 33, 46, 21, true);
    TimePeriodEdit = MakeEdit(InfoPanel, 7, 59, 223, 21, true);
    Label1 = MakeLabel(InfoPanel, L10n::tr("Interval"), 247, 63);
    IntervalEdit = MakeEdit(InfoPanel, 288, 59, 46, 21, true);
    Label2 = MakeLabel(InfoPanel, QStringLiteral("min"), 338, 63);
    CommentEdit = MakeEdit(InfoPanel, 371, 59, 273, 21, true);

    Describe(SerialNumberEdit, QStringLiteral("S/N"), L10n::tr("Serial number and firmware version"));
    Describe(OperationModeEdit, L10n::tr("Operation mode"));
    Describe(UserIDEdit, L10n::tr("User-ID"));
    Describe(CountryCodeEdit, L10n::tr("Label 1"));
    Describe(RegionCodeEdit, L10n::tr("Label 2"));
    Describe(EntryCodeEdit, L10n::tr("Label 3"));
    Describe(TimePeriodEdit, L10n::tr("Measurement period"));
    Describe(IntervalEdit, L10n::tr("Interval"), L10n::tr("Storage interval in min"));
    Describe(CommentEdit, L10n::tr("Comment"));
}

void TMainWindow::BuildResultsPanel() {
    ResultsBevel = new TBevel(ResultsPanel);
    // At y 7 and 19 high, the bevel puts its groove at y 24 and 25, under the heading drawn on top
    // of it.
    ResultsBevel->setGeometry(8, 7, 637, 19);
    ResultsLabel = MakeHeading(ResultsPanel, L10n::tr("RESULTS"), 8, 8);
    Button1 = new QPushButton(L10n::tr("Recent"), ResultsPanel);
    Button1->setGeometry(81, 7, 53, 16);
    Button1->setFont(FormFont());
    MakeKeyboardOperable(Button1);
    Describe(Button1, QString(), L10n::tr("Show the instrument's running values"));
    // The Recent button runs ReadRecentValues through the same handler wrapper as the tool
    // buttons.
    TALVIK_HANDLER(Button1, &QPushButton::clicked, ReadRecentValues);

    const QFont bold = FormFont(12, true);
    ExposureLabel = MakeLabel(ResultsPanel, L10n::tr("Last Exposure Measurement"), 7, 33, bold);
    DoseCoefficientLabel = MakeLabel(ResultsPanel, L10n::tr("Dose Coeff. e(50)"), 202, 33, bold);
    BreathingRateLabel = MakeLabel(ResultsPanel, L10n::tr("Breathing Rate"), 306, 46, bold);
    DoseLabel = MakeLabel(ResultsPanel, L10n::tr("Last Dose Measurement"), 455, 33, bold);
    AlphaLabel = MakeLabel(ResultsPanel, QStringLiteral("ALPHA"), 7, 55, bold);
    BetaLabel = MakeLabel(ResultsPanel, QStringLiteral("BETA"), 7, 81, bold);
    for (QLabel* label : {AlphaLabel, BetaLabel}) {
        QPalette palette = label->palette();
        // Alpha is red and beta blue, matching their edits below.
        palette.setColor(QPalette::WindowText, label == AlphaLabel ? Red : Blue);
        label->setPalette(palette);
    }
    AlphaExposureEdit = MakeEdit(ResultsPanel, 52, 52, 137, 21, true, Red, 12);
    BetaExposureEdit = MakeEdit(ResultsPanel, 52, 78, 137, 21, true, Blue, 12);

    // The start texts in the user's own decimal separator, so that a first
    // Recalculate reads them under every regional setting.
    const QChar separator = Regional().decimalSeparator;
    // The coefficient edits and the breathing rate are the only editable fields. With a comma
    // separator, the alpha text reads "4,7E-5".
    AlphaDoseCoefficientEdit = MakeEdit(ResultsPanel, 202, 52, 52, 21, false, Red, 12);
    AlphaDoseCoefficientEdit->setText(QStringLiteral("4") + separator + QStringLiteral("7E-5"));
    AlphaDosisCoefficientLabel = MakeLabel(ResultsPanel, QStringLiteral("Sv/Bq"), 260, 56);
    BetaDoseCoefficientEdit = MakeEdit(ResultsPanel, 202, 78, 52, 21, false, Blue, 12);
    BetaDoseCoefficientEdit->setText(QStringLiteral("1") + separator + QStringLiteral("5E-7"));
    BetaDoseCoefficientLabel = MakeLabel(ResultsPanel, QStringLiteral("Sv/Bq"), 260, 82);
    for (QLabel* label : {AlphaDosisCoefficientLabel, BetaDoseCoefficientLabel}) label->setMinimumWidth(40);
    BreathingRateEdit = MakeEdit(ResultsPanel, 306, 65, 52, 21, false);
    // Breathing rate has no decimal part, so it needs no separator.
    BreathingRateEdit->setText(QStringLiteral("8100"));
    BreathingRateUnitLabel = MakeLabel(ResultsPanel, QStringLiteral("m³/a"), 364, 69);
    RecalculateButton =
        MakePictureButton(ResultsPanel, Picture::Recalculate, 403, 54, 39, 39, L10n::tr("Recalculate Dose"));
    TALVIK_HANDLER(RecalculateButton, &QToolButton::clicked, CalculateResults);
    AlphaDoseEdit = MakeEdit(ResultsPanel, 455, 52, 137, 21, true, Red, 12);
    BetaDoseEdit = MakeEdit(ResultsPanel, 455, 78, 137, 21, true, Blue, 12);
    ShowTimeDistributionButton =
        MakePictureButton(ResultsPanel, Picture::TimeDistribution, 605, 54, 39, 39, L10n::tr("Show time distribution"));
    TALVIK_HANDLER(ShowTimeDistributionButton, &QToolButton::clicked, ShowTimeDistributionGraphic);

    const QString coefficientUnits = L10n::tr("Sv/Bq in SI units, rem/nCi in US units; Enter recalculates");
    Describe(AlphaExposureEdit, L10n::tr("ALPHA Last Exposure Measurement"));
    Describe(BetaExposureEdit, L10n::tr("BETA Last Exposure Measurement"));
    Describe(AlphaDoseCoefficientEdit, L10n::tr("ALPHA Dose Coeff. e(50)"), coefficientUnits);
    Describe(BetaDoseCoefficientEdit, L10n::tr("BETA Dose Coeff. e(50)"), coefficientUnits);
    Describe(BreathingRateEdit, L10n::tr("Breathing Rate"), L10n::tr("m³/a; Enter recalculates"));
    Describe(AlphaDoseEdit, L10n::tr("ALPHA Last Dose Measurement"));
    Describe(BetaDoseEdit, L10n::tr("BETA Last Dose Measurement"));
}

void TMainWindow::InitWinControls() {
    // The caption drops the file part until SetCaptionForFile adds it after a save or load.
    setWindowTitle(QString::fromLatin1(ProgramCaption));
    ListComPorts();
    // Showing the first entry opens nothing: a port opens only when the user picks it.
    PortSelectionComboBox->setCurrentIndex(PortSelectionComboBox->count() > 0 ? 0 : -1);
}

void TMainWindow::showEvent(QShowEvent* event) {
    // Only shows the program asks for fill the ports; a spontaneous show, like a restore by the
    // window system, does not list them again.
    if (!event->spontaneous()) RunHandler([this] { InitWinControls(); });
    QWidget::showEvent(event);
}

void TMainWindow::CloseTalvik() {
    // The workbook export is waited for first, since it was handed references to the records freed
    // last.
    FinishExports();
    ReleaseConnection();
    FreeTalvikRecords();
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    CloseTalvik();
    QWidget::closeEvent(event);
    // Closing the main window ends the program, even with the time distribution
    // window still open; no event may reach the freed records afterwards.
    if (GraphicWindow) GraphicWindow->hide();
    // Hiding the time distribution window and quitting keep events from reaching the freed
    // records.
    QApplication::quit();
}

void TMainWindow::PaintSpectrum() {
    // Does nothing while the plot is not yet made. The description is refreshed first, so a screen
    // reader gets the new spectrum with the repaint.
    if (!SpectrumPaintBox) return;
    SpectrumPaintBox->setAccessibleDescription(SpectrumDescription(Talvik().InstrumentData));
    SpectrumPaintBox->repaint();
}

void TMainWindow::RedrawTimeDistributionIfVisible() {
    // A hidden time distribution window is not redrawn here.
    if (GraphicWindow && GraphicWindow->isVisible()) GraphicWindow->DrawTimeDistribution();
}
