// Start-up, the main window's frame, shutdown and the general error report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "gui/ErrorReport.h"
#include "support/AppFixture.h"
#include "windows/ProgressDisplay.h"
#include "windows/TalvikGraphics.h"
#include "windows/TalvikSetup.h"
#include "windows/ZigBeeControlPanel.h"
#include "wireless/ZigBeeAccess.h"

namespace {

// Uses the application fixture as it is; each test starts from a fresh start-up.
class Startup : public AppTest {};

// Records are made before any window, and windows are made in this order. No record is valid yet,
// the data root is the working directory, and no port is held.
TEST_F(Startup, RecordsComeFirstThenTheWindowsInTheirOrder) {
    EXPECT_EQ(Talvik().Lifecycle, QStringList({"records", "MainWindow", "GraphicWindow", "SetupWindow",
                                               "ZigBeeControlPanel", "ProgressDisplay"}));
    EXPECT_EQ(Data().DataValid, 0);
    EXPECT_EQ(Results().ResultsValid, 0);
    EXPECT_EQ(Talvik().DataRootDirectory, QDir::currentPath());
    EXPECT_TRUE(Talvik().CurrentFileName.isEmpty());
    EXPECT_EQ(Main().Connection.Handle, NoPort);
    EXPECT_EQ(Main().Connection.Flags, 0);
    EXPECT_EQ(Main().UnitSystem, UnitsSI);
}

// The caption reads "Version" until the window is shown. Only then does it carry the program name
// and version.
TEST_F(Startup, OnlyTheMainWindowIsShownWithItsCaptionAndFrame) {
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Version"));
    ShowMain();
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Talvik V1.2.0"));
    EXPECT_TRUE(Main().isVisible());
    EXPECT_FALSE(GraphicWindow->isVisible());
    EXPECT_FALSE(SetupWindow->isVisible());
    EXPECT_FALSE(ZigBeeControlPanel->isVisible());
    EXPECT_FALSE(ProgressDisplay->isVisible());
    EXPECT_EQ(Main().size(), QSize(741, 520));
    // Equal minimum and maximum sizes fix the window at 741×520.
    EXPECT_EQ(Main().minimumSize(), Main().maximumSize());  // not resizable
    EXPECT_EQ(Main().ControlPanel->geometry(), QRect(7, 7, 73, 288));
    EXPECT_EQ(Main().DataPanel->geometry(), QRect(7, 300, 73, 215));
    EXPECT_EQ(Main().InfoPanel->geometry(), QRect(85, 7, 650, 91));
    EXPECT_EQ(Main().SpectrumPanel->geometry(), QRect(85, 104, 650, 295));
    EXPECT_EQ(Main().ResultsPanel->geometry(), QRect(85, 404, 650, 111));
    EXPECT_EQ(Main().DeviceTypeLabel->text(), QStringLiteral("CONTROL"));
    EXPECT_EQ(Main().DataLabel->text(), QStringLiteral("DATA"));
    EXPECT_EQ(Main().InfoLabel->text(), QStringLiteral("INFO"));
    EXPECT_EQ(Main().ResultsLabel->text(), QStringLiteral("RESULTS"));
}

TEST_F(Startup, ShowingTheWindowListsPortsButOpensNone) {
    ports.AddPort(QStringLiteral("ttyS0"), nullptr);
    ports.AddPort(QStringLiteral("ttyUSB0"), nullptr);
    ports.AddPort(QStringLiteral("ttyUSB1"), nullptr);
    // A port held elsewhere must not be listed. The first listed port is selected, and showing the
    // window must open none.
    ports.SetHeld(QStringLiteral("ttyUSB0"), true);  // another program has it
    ShowMain();
    QStringList listed;
    for (int i = 0; i < Main().PortSelectionComboBox->count(); ++i) listed << Main().PortSelectionComboBox->itemText(i);
    EXPECT_EQ(listed, QStringList({"ttyS0", "ttyUSB1"}));
    EXPECT_EQ(Main().PortSelectionComboBox->currentIndex(), 0);
    EXPECT_EQ(Ports().OpenCount(), 0);
    EXPECT_EQ(Main().Connection.Handle, NoPort);
}

TEST_F(Startup, ClosingWithNoPortOpenMakesNoPortCallAndFreesTheRecords) {
    MemoryLine& line = ports.AddPort(QStringLiteral("ttyS0"), nullptr);
    ShowMain();
    // The call count taken after showing means that anything close adds on the line is a port
    // call.
    const size_t callsBefore = line.calls().size();
    Main().close();
    EXPECT_EQ(line.calls().size(), callsBefore);
    EXPECT_EQ(Talvik().InstrumentData, nullptr);
    EXPECT_EQ(Talvik().MeasurementData, nullptr);
    EXPECT_EQ(Talvik().Lifecycle.last(), QStringLiteral("records freed"));
}

TEST_F(Startup, ClosingReleasesAnOpenPort) {
    ports.AddPort(QStringLiteral("ttyS0"), nullptr);  // silent: the port opens, nothing answers
    ShowMain();
    PickPort(QStringLiteral("ttyS0"));
    EXPECT_NE(Main().Connection.Handle, NoPort);
    EXPECT_TRUE(ports.IsOpen(QStringLiteral("ttyS0")));
    Main().close();
    EXPECT_FALSE(ports.IsOpen(QStringLiteral("ttyS0")));
}

// An object whose event handler fails the way a handler meets a bad number.
class FailingHandler : public QObject {
public:
    int handled = 0;
    // Events other than User go to QObject's handler. Each User event is counted and then throws,
    // as a failed number conversion does.
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        throw ConversionError(QStringLiteral("'abc' is not a valid floating point value"));
    }
};

TEST_F(Startup, AnErrorInAHandlerIsShownOnceAndTheProgramGoesOn) {
    FailingHandler handler;
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    // Both posted events must be dispatched in this one call, each error reported on its own.
    QCoreApplication::processEvents();
    EXPECT_EQ(handler.handled, 2);  // the loop went on to the next event
    EXPECT_EQ(dialogs.Errors(),
              QStringList({"'abc' is not a valid floating point value", "'abc' is not a valid floating point value"}));

    // A handler run through the report ends at its error; what it did before stays.
    int steps = 0;
    // RunHandler returns false when the handler throws. Its error becomes the third one reported,
    // and the second increment never runs.
    EXPECT_FALSE(RunHandler([&] {
        ++steps;
        throw FileSystemError(QStringLiteral("Unable to create directory \"x\"."));
        ++steps;
    }));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(dialogs.Errors().size(), 3);
    EXPECT_EQ(dialogs.Errors().last(), QStringLiteral("Unable to create directory \"x\"."));
}

}  // namespace
