/*
 * Brings the whole program up for each test and takes it down again: first the state, then the
 * windows on construction, and the reverse order on destruction.
 */
#include "AppFixture.h"

#include <QApplication>

AppTest::AppTest() {
    Talvik().Lifecycle.clear();
    InitialiseTalvikState();
    CreateTalvikWindows();
}

AppTest::~AppTest() {
    if (MainWindow) MainWindow->CloseTalvik();
    DestroyTalvikWindows();
    FreeTalvikRecords();
}

void AppTest::ShowMain() {
    MainWindow->show();
    QApplication::processEvents();
}

void AppTest::PickPort(const QString& name) {
    MainWindow->SelectComPort();
    const int index = MainWindow->PortSelectionComboBox->findText(name);
    // On failure the assertion returns from PickPort before any index is set.
    ASSERT_GE(index, 0) << name.toStdString() << " is not in the port list";
    MainWindow->PortSelectionComboBox->setCurrentIndex(index);
    MainWindow->CheckSelectedComPort();
}
