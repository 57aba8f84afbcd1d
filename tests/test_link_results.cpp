// Result codes as the user sees them, and the one-line instrument descriptions.
#include <gtest/gtest.h>

#include <map>

#include "link/NimbrelErrors.h"
#include "support/Seams.h"
#include "windows/WindowUserInterface.h"

namespace {

using ResultsTest = SeamTest;

// Walks every nonzero byte code. A code in the map must give exactly one dialog with that text,
// and any other code none. ResultMessage must return the same text, or an empty string, which
// QStringList::value(0) yields for an empty list. The caller's "not shown" must never appear for a
// nonzero code.
TEST_F(ResultsTest, EveryCodeShowsItsOwnMessageOnceOrNothing) {
    const std::map<int, QString> messages = {
        {1, "No access to COM Port! Selected port available at this PC? No access by another application?"},
        {3, "No response! Instrument connected? Right COM port? Cable OK?"},
        {4, "Message frame error!"},
        {5, "Unexpected response!"},
        {6, "Unable to open file! Wrong file format!"},
        {12, "Invalid operation! First start or stop measurement!"},
        {14, "Modem access failed!"},
        {16, "No access during 180 Minutes post exposure analysis!"},
        {17, "Access to ZigBee adapter failed!"},
        {18, "Download cancelled. The instrument keeps its data: READ can fetch it later."},
    };
    for (int code = 1; code < 256; ++code) {
        dialogs.shown.clear();
        ShowResult(static_cast<uint8_t>(code), QStringLiteral("not shown"));
        auto it = messages.find(code);
        const QStringList expected = it == messages.end() ? QStringList{} : QStringList{it->second};
        EXPECT_EQ(dialogs.Messages(), expected) << code;
        EXPECT_EQ(ResultMessage(static_cast<uint8_t>(code)), expected.value(0)) << code;
    }
}

// Code 0 shows the caller's own text, so two calls give two dialogs, the second empty, while
// ResultMessage(0) has no text of its own.
TEST_F(ResultsTest, SuccessShowsTheCallersTextEvenWhenEmpty) {
    ShowResult(0, QStringLiteral("Sampling has been started."));
    ShowResult(0, QString());
    EXPECT_EQ(dialogs.Messages(), (QStringList{"Sampling has been started.", ""}));
    EXPECT_TRUE(ResultMessage(0).isEmpty());
}

struct DescriptionCase {
    uint8_t family, model;
    uint16_t serial;
    uint8_t firmware;
    const char* expected;
};

// Known family/model pairs give a name, then "SN:" and "SW:". Family 3 model 9 gives fixed text
// with no numbers. Unknown pairs fall back to the bare numbers, e.g. 1/7 with serial 12 and
// firmware 1 gives "12, SW:1".
TEST(Descriptions, NamePrefixBySerialNumberAndFirmware) {
    const DescriptionCase cases[] = {
        {1, 1, 7, 3, "Corvex, SN:7, SW:3"},
        {1, 2, 7, 3, "Corvex-PRO, SN:7, SW:3"},
        {1, 3, 1234, 12, "Talvik, SN:1234, SW:12"},
        {1, 4, 7, 3, "Brinmark, SN:7, SW:3"},
        {1, 5, 7, 3, "Ostrand-R, SN:7, SW:3"},
        {1, 6, 7, 3, "Ostrand-P, SN:7, SW:3"},
        {2, 1, 7, 3, "Skellan, (1) SN:7, SW:3"},
        {2, 2, 7, 3, "Skellan, SN:7, SW:3"},
        {2, 3, 7, 3, "Skellan Plus, SN:7, SW:3"},
        {2, 4, 7, 3, "Brinmark-2, SN:7, SW:3"},
        {2, 5, 7, 3, "Skellan PMT, SN:7, SW:3"},
        {3, 9, 7, 3, "MODEM, controlled by AT command set"},
        {4, 200, 501, 2, "Vantor wireless network interface, SN:501, SW:2"},
        {1, 3, 65535, 255, "Talvik, SN:65535, SW:255"},
        // Unknown combinations: the numbers alone.
        {1, 7, 12, 1, "12, SW:1"},
        {2, 6, 12, 1, "12, SW:1"},
        {4, 3, 12, 1, "12, SW:1"},
        {0, 3, 0, 0, "0, SW:0"},
    };
    // Family and model are streamed as int so that a failure names the pair as numbers, not as raw
    // uint8_t characters.
    for (const DescriptionCase& c : cases)
        EXPECT_EQ(DescribeInstrument(c.family, c.model, c.serial, c.firmware), QString::fromLatin1(c.expected))
            << int(c.family) << "/" << int(c.model);
}

}  // namespace
