// What the command line takes and what it refuses: a comment is stored as given or not
// at all, a data file that cannot be loaded is said with the check it failed, and
// every name ending in .tvk is a data file for the window, whatever stands there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/CommandLine.h"
#include "support/Programs.h"
#include "support/Seams.h"

namespace {

// The data file holds Windows-1252 and at most 255 characters: anything else is
// refused as wrong usage, naming what it cannot hold, where it used to be stored as
// "?" or cut short without a word.
TEST(CommandLineInput, ACommentIsStoredAsGivenOrRefused) {
    const struct {
        QString given;
        QString stored;  // null: refused
        QString error;
    } cases[] = {
        {QStringLiteral("Привет ✓"), QString(),
         QStringLiteral("--comment: a data file cannot hold these characters: П  р  и  в  е  т  ✓")},
        {QStringLiteral("hall 3 \U0001F600 \u2192 \u2713"), QString(),
         QStringLiteral("--comment: a data file cannot hold these characters: \U0001F600  \u2192  \u2713")},
        {QString(300, QLatin1Char('x')), QString(),
         QStringLiteral("--comment: 300 characters, where a data file holds at most 255")},
        {QString(255, QLatin1Char('x')), QString(255, QLatin1Char('x')), QString()},
        {QStringLiteral("5 µSv, 3 € \u00E9"), QStringLiteral("5 µSv, 3 € \u00E9"), QString()},
        // an accent given as a letter and a combining mark is the code page's letter
        {QStringLiteral("Cafe\u0301"), QStringLiteral("Caf\u00E9"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.left(20).toStdString());
        for (const char* command : {"--read", "--collect"}) {
            const TCommandLine options = ParseCommandLine(
                {QString::fromLatin1(command), QStringLiteral("ttyUSB0"), QStringLiteral("--comment"), c.given});
            EXPECT_EQ(options.error, c.error) << command;
            if (!c.stored.isNull()) EXPECT_EQ(options.comment, c.stored) << command;
        }
    }

    // The program ends with wrong usage before it opens the port or makes a folder.
    const QString folder = ScratchDir(QStringLiteral("command-line-input"));
    const TProgramRun run = RunTalvik({QStringLiteral("--read"), folder + QStringLiteral("/ttyNONE"),
                                       QStringLiteral("--comment"), QStringLiteral("Привет ✓")},
                                      folder);
    EXPECT_EQ(run.status, 64);
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("talvik: --comment: a data file cannot hold these characters: П  р  и  в  е  т  ✓\n")))
        << run.err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Loaded by a batch command, a file that cannot be loaded says which check failed;
// a file the user may not read says so in the system's words. Root may read any file,
// so that case runs as nobody.
TEST(CommandLineInput, ARefusedDataFileSaysWhy) {
    const QString folder = ScratchDir(QStringLiteral("command-line-input"));
    const QString locked = folder + QStringLiteral("/locked.tvk");
    {
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(66096, '\1'));
    }
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    const bool root = geteuid() == 0;
    if (root && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
        GTEST_SKIP() << "runuser is not installed";
    const QStringList summary{TalvikProgram(), QStringLiteral("--summary"), locked};
    const TProgramRun run =
        root ? RunProgram(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + summary,
                          folder)
             : RunTalvik(summary.mid(1), folder);
    EXPECT_EQ(run.status, 6) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("talvik: %1: Unable to open file! Wrong file format! It cannot be "
                                                "opened: Permission denied.\n")
                                     .arg(locked)))
        << run.err.toStdString();
}

// The window opens any name ending in .tvk as the Load button does, so that the load
// says why a FIFO or a folder of that name cannot be loaded; such a name used to go
// to the port list without a word. Other names stay ports unless they are files.
TEST(CommandLineInput, EveryNameEndingInTvkIsADataFileForTheWindow) {
    const QString folder = ScratchDir(QStringLiteral("command-line-input"));
    ASSERT_EQ(mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.tvk")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("folder.tvk")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), folder + QStringLiteral("/device.TVK")));
    QFile notes(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    const struct {
        const char* name;
        bool dataFile;
    } cases[] = {
        {"fifo.tvk", true},  {"folder.tvk", true}, {"device.TVK", true}, {"missing.tvk", true},
        {"notes.txt", true}, {"ttyNONE", false},   {"/dev/null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString argument = name.startsWith(QLatin1Char('/')) ? name : folder + QLatin1Char('/') + name;
        const TCommandLine options = ParseCommandLine({argument});
        EXPECT_TRUE(options.error.isEmpty());
        EXPECT_EQ(options.dataFile, c.dataFile ? argument : QString());
        EXPECT_EQ(options.devices, c.dataFile ? QStringList() : QStringList{argument});
    }
}

}  // namespace
