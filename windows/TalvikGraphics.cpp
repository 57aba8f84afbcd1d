#include "TalvikGraphics.h"

TGraphicWindow::TGraphicWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Sorbel Time Distribution"));
}

void TGraphicWindow::DrawTimeDistribution() { update(); }
