// Every test binary runs inside one TalvikApplication on the offscreen platform, with the
// regional forms fixed to dd.MM.yyyy, HH:mm:ss and the decimal point.
#include <gtest/gtest.h>

#include "gui/ErrorReport.h"

#include "gui/Fonts.h"
#include "platform/RegionalSettings.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application class, so that the general error report is in place.
    TalvikApplication app(argc, argv);
    InstallFontSubstitutions();
    SetRegional(RegionalForms::Fixed(QLatin1Char('.')));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
