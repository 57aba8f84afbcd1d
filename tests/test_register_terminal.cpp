// talvik-register scan as a terminal shows it (under script, a pseudo-terminal): a bar
// drawn in place on standard error with the files done of those to read and the rate;
// nothing of it where standard error is a pipe or a file, or with --quiet.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "support/Programs.h"
#include "support/RegisterFixtures.h"
#include "support/RegisterPrograms.h"

namespace {

QString Quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

QString Text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(RegisterScanOnATerminal, DrawsABarInPlaceAndNothingIntoAPipe) {
    const QString root = ScratchDir(QStringLiteral("register-terminal"));
    WriteManyFixtures(root, 300);
    const QString config = root + QStringLiteral("/config");

    struct TCase {
        const char* name;
        QString options;
        bool bar;
    };
    for (const TCase& c :
         {TCase{"first scan on a terminal", QString(), true},
          TCase{"another register with --quiet", QStringLiteral("--quiet --register other.sqlite"), false}}) {
        SCOPED_TRACE(c.name);
        const QString terminal = root + QStringLiteral("/terminal.txt");
        const QString summary = root + QStringLiteral("/summary.txt");
        const QString command = QStringLiteral("XDG_CONFIG_HOME=%1 %2 scan %3 > %4")
                                    .arg(Quoted(config), Quoted(RegisterProgram()), c.options, Quoted(summary));
        const TProgramRun run =
            RunProgram(QStringLiteral("script"),
                       {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command, terminal}, root);
        ASSERT_EQ(run.status, 0) << Text(terminal).toStdString();
        const QString shown = Text(terminal);
        EXPECT_EQ(shown.contains(QStringLiteral("\rScanning looking for data files")), c.bar) << shown.toStdString();
        EXPECT_EQ(
            shown.contains(QRegularExpression(QStringLiteral("\rScanning \\[#+\\] 300 of 300 files, \\d+ files/s"))),
            c.bar)
            << shown.toStdString();
        // Erased once done; the summary is standard output's.
        EXPECT_FALSE(shown.contains(QStringLiteral("data files:")));
        EXPECT_TRUE(Text(summary).startsWith(QStringLiteral("300 data files: ")));
    }

    // Standard error into a pipe: the scan's own lines only.
    const TProgramRun piped = RunRegister({QStringLiteral("scan")}, root, config);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, QString());
}

}  // namespace
