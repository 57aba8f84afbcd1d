#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>

#include "TalvikMain.h"
#include "platform/SerialPort.h"
#include "windows/TalvikGraphics.h"

QFont FormFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int y = height() - 2;
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, y, width() - 1, y);
    painter.setPen(Qt::white);
    painter.drawLine(0, y + 1, width() - 1, y + 1);
}

TMainWindow::TMainWindow(QWidget* parent) : QWidget(parent) {
    // FormCreate
    Connection.Flags = 0;
    Connection.Handle = NoPort;

    setWindowTitle(QStringLiteral("Version"));
    setFont(FormFont());
    setFixedSize(741, 520);

    ControlPanel = MakePanel(7, 7, 73, 288);
    DeviceTypeLabel = MakeHeading(ControlPanel, QStringLiteral("CONTROL"), 8, 8);
    TalvikBevel = new TBevel(ControlPanel);
    TalvikBevel->setGeometry(8, 20, 58, 6);

    DataPanel = MakePanel(7, 300, 73, 215);
    DataLabel = MakeHeading(DataPanel, QStringLiteral("DATA"), 8, 8);
    DataBevel = new TBevel(DataPanel);
    DataBevel->setGeometry(8, 20, 58, 6);

    InfoPanel = MakePanel(85, 7, 650, 91);
    InfoLabel = MakeHeading(InfoPanel, QStringLiteral("INFO"), 7, 8);
    InfoBevel = new TBevel(InfoPanel);
    InfoBevel->setGeometry(7, 20, 637, 6);

    SpectrumPanel = MakePanel(85, 104, 650, 295);

    ResultsPanel = MakePanel(85, 404, 650, 111);
    ResultsBevel = new TBevel(ResultsPanel);
    ResultsBevel->setGeometry(8, 7, 637, 19);
    ResultsLabel = MakeHeading(ResultsPanel, QStringLiteral("RESULTS"), 8, 8);
}

QFrame* TMainWindow::MakePanel(int left, int top, int width, int height) {
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(left, top, width, height);
    return panel;
}

QLabel* TMainWindow::MakeHeading(QWidget* panel, const QString& text, int left, int top) {
    auto* label = new QLabel(text, panel);
    label->setFont(FormFont(11, true));
    label->move(left, top - 2);
    label->adjustSize();
    return label;
}

void TMainWindow::InitWinControls() { setWindowTitle(QString::fromLatin1(ProgramCaption)); }

void TMainWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) InitWinControls();
    QWidget::showEvent(event);
}

void TMainWindow::CloseTalvik() {
    // 1. The wireless network is closed first (added with the adapter support).
    // 2. The port.
    if (Connection.Handle != NoPort) {
        Ports().Close(Connection.Handle);
        Connection.Handle = NoPort;
        Connection.Flags = 0;
    }
    // 3. The records.
    FreeTalvikRecords();
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    CloseTalvik();
    QWidget::closeEvent(event);
    // Closing the main window ends the program, even with the time distribution
    // window still open; no event may reach the freed records afterwards.
    if (GraphicWindow) GraphicWindow->hide();
    QApplication::quit();
}
