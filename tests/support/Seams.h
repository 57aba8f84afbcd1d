// Installs the test doubles of every platform seam for the lifetime of a test:
// a virtual clock, in-memory serial ports, scripted dialogs and fixed regional forms.
// Everything is restored when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include <QString>

#include "gui/Dialogs.h"
#include "platform/Clock.h"
#include "platform/MemorySerialPort.h"
#include "platform/RegionalSettings.h"

class SeamTest : public ::testing::Test {
protected:
    SeamTest();
    ~SeamTest() override;

    VirtualClock clock;
    MemoryPortProvider ports{clock};
    ScriptedDialogs dialogs;
};

// The folder of the source tree (for golden files) and a fresh scratch folder of the
// running test.
QString SourceDir();
QString BinaryDir();  // the build folder, which holds talvik and talvik-sim
QString ScratchDir(const QString& name);

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
