#include "TalvikSetup.h"

TSetupWindow::TSetupWindow(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Talvik Setup")); }
