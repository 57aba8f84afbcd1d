// The conventions every program of the package keeps on its command line, held
// program by program: --version, --help within 80 columns ending with where to report
// bugs, an unknown option refused with 64 and a pointer to --help, and --opt=value
// taken as --opt value.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "platform/ProgramInfo.h"
#include "support/Programs.h"

namespace {

const QStringList Programs = {QStringLiteral("talvik"), QStringLiteral("talvik-register"),
                              QStringLiteral("talvik-sim")};

TEST(ProgramConventions, VersionHelpAndAnUnknownOption) {
    for (const QString& program : Programs) {
        SCOPED_TRACE(program.toStdString());
        const QString path = BinaryDir() + QLatin1Char('/') + program;
        const QString folder = ScratchDir(QStringLiteral("conventions"));

        const TProgramRun version = RunProgram(path, {QStringLiteral("--version")}, folder);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, program + QStringLiteral(" 1.2.0\n"));
        EXPECT_EQ(version.err, QString());

        const TProgramRun help = RunProgram(path, {QStringLiteral("--help")}, folder);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: ") + program + QLatin1Char(' ')));
        for (const QString& line : help.out.split(QLatin1Char('\n'))) EXPECT_LE(line.size(), 80) << line.toStdString();
        EXPECT_TRUE(help.out.endsWith(QStringLiteral("\n\n") + BugReportText() + QLatin1Char('\n')))
            << help.out.right(200).toStdString();

        for (const QStringList& wrong :
             {QStringList{QStringLiteral("--frobnicate")}, QStringList{QStringLiteral("--version=2")},
              QStringList{QStringLiteral("-x")}}) {
            const TProgramRun run = RunProgram(path, wrong, folder);
            EXPECT_EQ(run.status, ExitUsage) << wrong.join(' ').toStdString();
            EXPECT_EQ(run.out, QString());
            EXPECT_TRUE(run.err.startsWith(program + QStringLiteral(": "))) << run.err.toStdString();
            EXPECT_TRUE(run.err.endsWith(QStringLiteral("\nTry '") + program + QStringLiteral(" --help'.\n")))
                << run.err.toStdString();
        }
    }
}

// The simulator started with --serial=4321 --link=PATH, and the program identifying it
// with --identify=PATH: the instrument answers with the serial number given.
TEST(ProgramConventions, AnOptionTakesItsValueAfterAnEqualsSign) {
    const QString folder = ScratchDir(QStringLiteral("conventions"));
    const QString link = folder + QStringLiteral("/instrument");
    QProcess simulator;
    simulator.start(BinaryDir() + QStringLiteral("/talvik-sim"),
                    {QStringLiteral("--serial=4321"), QStringLiteral("--link=") + link});
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(link) && !deadline.hasExpired() && simulator.state() != QProcess::NotRunning)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(link)) << simulator.readAllStandardError().toStdString();

    const TProgramRun run = RunTalvik({QStringLiteral("--identify=") + link}, folder);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("SN:4321"))) << run.out.toStdString();

    simulator.terminate();
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitCode(), 0);
    EXPECT_TRUE(simulator.readAllStandardOutput().contains("serial 4321"));
}

}  // namespace
