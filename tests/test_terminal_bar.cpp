// The command lines' progress line on a terminal: how a bar line is laid out in the
// columns a terminal has, and the time left at the pace so far.
#include <gtest/gtest.h>

#include "platform/TerminalBar.h"
#include "platform/TransferWatch.h"
#include "support/Seams.h"

namespace {

TEST(TerminalBar, ALineFitsItsColumnsAndTheLabelGivesWayToTheBar) {
    struct Case {
        const char* label;
        int64_t done, total;
        const char* detail;
        int columns;
        const char* expected;
    };
    const Case cases[] = {
        {"Spectrum", 2, 4, "frame 2 of 4", 40, "Spectrum [#######........] frame 2 of 4"},
        // Wide terminals: the bar stops at 40 characters.
        {"Scan", 1, 4, "1 of 4 files", 200, "Scan [##########..............................] 1 of 4 files"},
        // Without a total, no bar; nothing drawn reaches the last column.
        {"Instrument 1 of 3", 0, 0, "0x2001, SN:1234", 80, "Instrument 1 of 3 0x2001, SN:1234"},
        {"Reading the instrument's settings", 0, 0, "", 20, "Reading the instrum"},
        // Too narrow for the label and a bar of ten: the label is cut first.
        {"Instrument 12 of 30: Time distribution", 200, 403, "frame 200 of 403, 3 s left", 60,
         "Instrument 12 of... [####......] frame 200 of 403, 3 s left"},
        // Counts beyond the total (a reply that split differently) fill the bar, no more.
        {"Time distribution", 405, 403, "", 40, "Time distribution [##################]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString line =
            BarLine(QString::fromUtf8(c.label), c.done, c.total, QString::fromUtf8(c.detail), c.columns);
        EXPECT_EQ(line, QString::fromUtf8(c.expected));
        EXPECT_LT(line.size(), c.columns);
    }
}

TEST(TerminalBar, TimeLeftIsTheRestAtThePaceSoFarOnceThereIsAPace) {
    EXPECT_EQ(TimeLeftText(1, 403, 5000), QString());                     // one frame tells no pace
    EXPECT_EQ(TimeLeftText(100, 403, 400), QString());                    // nor a fraction of a second
    EXPECT_EQ(TimeLeftText(100, 400, 1300), QStringLiteral("4 s left"));  // 3.9 s, rounded up
    EXPECT_EQ(TimeLeftText(10, 1000, 6000), QStringLiteral("10 min left"));
    EXPECT_EQ(TimeLeftText(403, 403, 5000), QString());  // done
}

// A stream that is no terminal (a pipe, a file, a string) gets nothing drawn.
TEST(TerminalBar, DrawsNothingWhereTheStreamIsNoTerminal) {
    QString written;
    QTextStream stream(&written);
    {
        TTerminalBar bar(stream);
        EXPECT_FALSE(bar.OnTerminal());
        bar.Draw(QStringLiteral("Spectrum"), 2, 4, QStringLiteral("frame 2 of 4"));
        bar.Clear();
    }
    stream.flush();
    EXPECT_EQ(written, QString());
}

}  // namespace
