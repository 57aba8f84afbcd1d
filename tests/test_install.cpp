// The program as a Linux desktop installs it: `cmake --install` into a scratch prefix,
// and what lands there checked with the desktop's own tools: desktop-file-validate,
// appstreamcli, the shared MIME database, man. The man pages must name every option
// of the programs' --help, and the manual must hold them and the README.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "support/Seams.h"
#include "windows/Help.h"

namespace {

const QString AppId = QStringLiteral("org.talvik.Talvik");
const QString RegisterAppId = QStringLiteral("org.talvik.TalvikRegister");

struct Result {
    int status = -1;
    QString out, err;
};

Result Execute(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Result run;
    if (!process.waitForStarted(60000)) {
        run.err = program + QStringLiteral(" did not start (scripts/install-deps.sh installs it)");
        return run;
    }
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = program + QStringLiteral(" hung");
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

std::string Report(const Result& run) { return (run.out + run.err).toStdString(); }

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = ScratchDir(QStringLiteral("install"));
        const Result install = Execute(QStringLiteral("cmake"),
                                       {QStringLiteral("--install"), BinaryDir(), QStringLiteral("--prefix"), prefix});
        ASSERT_EQ(install.status, 0) << Report(install);
    }

    QString Share(const QString& path) const { return prefix + QStringLiteral("/share/") + path; }

    // Long options (--name) as a text names them.
    static QSet<QString> LongOptions(const QString& text) {
        static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z0-9-]*[a-z0-9]"));
        QSet<QString> options;
        for (auto it = option.globalMatch(text); it.hasNext();) options << it.next().captured();
        return options;
    }

    QString prefix;
};

TEST_F(Installed, DesktopEntriesAndMetainfoPassTheirValidators) {
    struct TEntry {
        QString id, exec;
        bool opensDataFiles;
        QString actions;  // the entry's actions, as the menu offers them
    };
    const TEntry entries[] = {
        {AppId, QStringLiteral("talvik %f"), true,
         QStringLiteral("Actions=simulator;\n\n[Desktop Action simulator]\nName=Talvik with simulated "
                        "instruments\nName[de]=Talvik mit simulierten Geräten\n"
                        "Exec=talvik --simulator\n")},
        {RegisterAppId, QStringLiteral("talvik-register"), false, QString()},
    };
    for (const TEntry& entry : entries) {
        SCOPED_TRACE(entry.id.toStdString());
        const QString desktop = Share(QStringLiteral("applications/") + entry.id + QStringLiteral(".desktop"));
        const Result validated = Execute(QStringLiteral("desktop-file-validate"), {desktop});
        EXPECT_EQ(validated.status, 0) << Report(validated);
        EXPECT_EQ(validated.out + validated.err, QString()) << "warnings";

        const Result metainfo =
            Execute(QStringLiteral("appstreamcli"),
                    {QStringLiteral("validate"), QStringLiteral("--no-net"),
                     Share(QStringLiteral("metainfo/") + entry.id + QStringLiteral(".metainfo.xml"))});
        EXPECT_EQ(metainfo.status, 0) << Report(metainfo);

        // What the entry names is installed: the program, its icon and the file type.
        QFile file(desktop);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + entry.exec + QLatin1Char('\n')));
        EXPECT_TRUE(
            QFileInfo(prefix + QStringLiteral("/bin/") + entry.exec.section(QLatin1Char(' '), 0, 0)).isExecutable());
        EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + entry.id + QLatin1Char('\n')));
        EXPECT_TRUE(QFileInfo::exists(
            Share(QStringLiteral("icons/hicolor/scalable/apps/") + entry.id + QStringLiteral(".svg"))));
        EXPECT_EQ(text.contains(QStringLiteral("\nMimeType=application/x-talvik-data;\n")), entry.opensDataFiles);
        if (entry.actions.isEmpty())
            EXPECT_FALSE(text.contains(QStringLiteral("Actions="))) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(QLatin1Char('\n') + entry.actions)) << text.toStdString();
    }
}

// The data file is known by its name, as the program knows it: *.tvk in small letters.
TEST_F(Installed, TheMimeDatabaseKnowsTheDataFile) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"), Share(QString()));
    const Result update = Execute(QStringLiteral("update-mime-database"), {Share(QStringLiteral("mime"))}, env);
    ASSERT_EQ(update.status, 0) << Report(update);
    EXPECT_EQ(update.err, QString());
    QFile globs(Share(QStringLiteral("mime/globs2")));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(globs.readAll().contains("application/x-talvik-data:*.tvk:cs"));

    // A reader of the database that was built: Qt's, looking in the prefix only.
    qputenv("XDG_DATA_DIRS", Share(QString()).toLocal8Bit());
    const QMimeDatabase mime;
    const QMimeType type = mime.mimeTypeForFile(QStringLiteral("SN1234_3_15_2011 14-05 ... 3_16_2011 14-05.tvk"),
                                                QMimeDatabase::MatchExtension);
    EXPECT_EQ(type.name(), QStringLiteral("application/x-talvik-data"));
    EXPECT_EQ(type.comment(), QStringLiteral("Talvik measurement"));
    EXPECT_EQ(type.iconName(), AppId);
    EXPECT_NE(mime.mimeTypeForFile(QStringLiteral("MEASUREMENT.TVK"), QMimeDatabase::MatchExtension).name(),
              QStringLiteral("application/x-talvik-data"));
}

// Each page in English and in German, against --help in the same language.
TEST_F(Installed, ManPagesRenderWithoutWarningsAndNameEveryOptionOfHelp) {
    struct TLanguage {
        QString locale, folder, bugsHeading, reports;
    };
    const TLanguage languages[] = {
        {QStringLiteral("C.UTF-8"), QStringLiteral("man/man1/"), QStringLiteral("REPORTING BUGS"),
         QStringLiteral("Report bugs to: ")},
        {QStringLiteral("de_DE.UTF-8"), QStringLiteral("man/de/man1/"), QStringLiteral("FEHLER MELDEN"),
         QStringLiteral("Fehler melden an: ")},
    };
    for (const TLanguage& language : languages) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), language.locale);
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("1000"));  // no option broken over a line
        env.insert(QStringLiteral("MANROFFSEQ"), QString());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& program :
             {QStringLiteral("talvik"), QStringLiteral("talvik-sim"), QStringLiteral("talvik-register")}) {
            SCOPED_TRACE((language.folder + program).toStdString());
            const QString page = Share(language.folder + program + QStringLiteral(".1.gz"));
            const Result strict = Execute(QStringLiteral("man"),
                                          {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                                           QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"), page},
                                          env);
            EXPECT_EQ(strict.status, 0) << Report(strict);
            EXPECT_EQ(strict.err, QString()) << "warnings";

            const Result shown = Execute(QStringLiteral("man"), {QStringLiteral("-l"), page}, env);
            ASSERT_EQ(shown.status, 0) << Report(shown);
            QString text = shown.out;
            text.remove(QRegularExpression(QStringLiteral(".\b")));  // bold and underline by overstriking
            const Result help = Execute(prefix + QStringLiteral("/bin/") + program, {QStringLiteral("--help")}, env);
            ASSERT_EQ(help.status, 0) << Report(help);
            // --help need not name itself to be there.
            const QSet<QString> inHelp = LongOptions(help.out) << QStringLiteral("--help"), inPage = LongOptions(text);
            EXPECT_GE(inHelp.size(), 5);
            EXPECT_EQ(inPage - inHelp, QSet<QString>()) << "in the man page only";
            EXPECT_EQ(inHelp - inPage, QSet<QString>()) << "in --help only";
            // Where --help sends bug reports, the page does too.
            const QString contact = help.out.trimmed().section(QLatin1Char('\n'), -1);
            if (contact.startsWith(language.reports))
                EXPECT_TRUE(text.contains(language.bugsHeading + QStringLiteral("\n       ") + contact))
                    << text.toStdString();
        }
    }
}

// The simulator tells which program to start against it: the one installed beside it,
// by its name when the search path finds that one, else by its path.
TEST_F(Installed, TheSimulatorNamesTheProgramInstalledBesideIt) {
    const QString bin = prefix + QStringLiteral("/bin");
    const QString path = qEnvironmentVariable("PATH");
    struct Case {
        QString searchPath, folder, program;
    };
    const Case cases[] = {
        {bin + QLatin1Char(':') + path, Share(QString()), QStringLiteral("talvik")},
        {path, prefix, QStringLiteral("bin/talvik")},
        {path, Share(QString()), bin + QStringLiteral("/talvik")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.searchPath + QStringLiteral(" in ") + c.folder).toStdString());
        const QString link = ScratchDir(QStringLiteral("installed_simulator")) + QStringLiteral("/my line");
        QProcess simulator;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), c.searchPath);
        simulator.setProcessEnvironment(env);
        simulator.setWorkingDirectory(c.folder);
        simulator.start(bin + QStringLiteral("/talvik-sim"), {QStringLiteral("--link"), link});
        QString output;
        while (!output.contains(QStringLiteral("Serving requests")) && simulator.waitForReadyRead(30000))
            output += QString::fromLocal8Bit(simulator.readAllStandardOutput());
        simulator.terminate();
        simulator.waitForFinished(10000);
        // A path that the shell would split is quoted.
        EXPECT_TRUE(output.contains(QStringLiteral("Start the program against it with:\n  ") + c.program +
                                    QStringLiteral(" '") + link + QStringLiteral("'\n")))
            << output.toStdString();
    }
}

// Where Debian looks for them: the copyright in its machine-readable form, and the
// changelog made from NEWS.md, its newest entry the version built.
TEST_F(Installed, TheCopyrightAndTheChangelogFromTheNews) {
    QFile copyright(Share(QStringLiteral("doc/talvik/copyright")));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(copyright.readAll());
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nCopyright: 2026 The Talvik developers\nLicense: GPL-3+\n")));

    const QString changelog = ScratchDir(QStringLiteral("changelog")) + QStringLiteral("/changelog");
    const Result unpacked =
        Execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("gunzip -c \"$0\" > \"$1\""),
                                       Share(QStringLiteral("doc/talvik/changelog.gz")), changelog});
    ASSERT_EQ(unpacked.status, 0) << Report(unpacked);
    const Result parsed = Execute(QStringLiteral("dpkg-parsechangelog"),
                                  {QStringLiteral("-l"), changelog, QStringLiteral("-S"), QStringLiteral("Version")});
    ASSERT_EQ(parsed.status, 0) << Report(parsed);
    EXPECT_EQ(parsed.out.trimmed(), QStringLiteral("1.2.0"));
}

// NEWS.md as the changelog's source: sections become entries with their versions and
// dates, groups their nested bullets; a section the changelog could not carry stops
// the build with the line to mend.
TEST(ChangelogFromNews, EntriesOrTheLineToMend) {
    const QString folder = ScratchDir(QStringLiteral("changelog_from_news"));
    const QString changelog = folder + QStringLiteral("/changelog");
    const auto write = [&](const QString& news) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1775044800"));  // 2026-04-01 12:00 UTC
        return Execute(
            QStringLiteral("python3"),
            {SourceDir() + QStringLiteral("/packaging/changelog-from-news.py"), news, QStringLiteral("--package"),
             QStringLiteral("talvik"), QStringLiteral("--version"), QStringLiteral("1.3.0"),
             QStringLiteral("--maintainer"), QStringLiteral("Talvik maintainers <maintainers@talvik.invalid>"),
             QStringLiteral("--output"), changelog},
            env);
    };
    const auto news = [&folder](const QString& name, const QByteArray& text) {
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };

    const Result made = write(news(QStringLiteral("NEWS.md"),
                                   "# News\n\nIntro.\n\n"
                                   "## Unreleased (after 1.2.0)\n\n"
                                   "Faults mended:\n\n"
                                   "- **Export**: `--export-csv` writes a\n"
                                   "  header row.\n"
                                   "- A [plot](#plots) keeps its size.\n\n"
                                   "## 1.2.0 (2026-03-02)\n\n"
                                   "- First release.\n"));
    ASSERT_EQ(made.status, 0) << Report(made);
    QFile file(changelog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("talvik (1.3.0) UNRELEASED; urgency=medium\n\n"
                             "  * Faults mended:\n"
                             "    - Export: `--export-csv` writes a header row.\n"
                             "    - A plot keeps its size.\n\n"
                             " -- Talvik maintainers <maintainers@talvik.invalid>  Wed, 01 Apr 2026 12:00:00 +0000\n\n"
                             "talvik (1.2.0) unstable; urgency=medium\n\n"
                             "  * First release.\n\n"
                             " -- Talvik maintainers <maintainers@talvik.invalid>  Mon, 02 Mar 2026 00:00:00 +0000\n"));
    const Result parsed = Execute(QStringLiteral("dpkg-parsechangelog"),
                                  {QStringLiteral("-l"), changelog, QStringLiteral("--count"), QStringLiteral("2"),
                                   QStringLiteral("-S"), QStringLiteral("Version")});
    EXPECT_EQ(parsed.status, 0) << Report(parsed);
    EXPECT_EQ(parsed.err, QString()) << "warnings";

    struct Case {
        const char* news;
        const char* says;
    };
    const Case refused[] = {
        {"## 1.3.0\n\n- Undated.\n", "NEWS-0.md:1: a released version is headed"},
        {"## 1.2.0 (2026-03-02)\n\n- Old.\n", "NEWS-1.md:1: the newest section is 1.2.0, the package is 1.3.0"},
        {"## Unreleased\n\n## 1.2.0 (2026-03-02)\n\n## 1.2.1 (2026-04-02)\n",
         "NEWS-2.md:5: 1.2.1 follows 1.2.0; the newest version comes first"},
        {"## 1.3.0 (2026-05-01)\n\n## Unreleased\n", "NEWS-3.md:3: only the newest section can be unreleased"},
    };
    for (size_t k = 0; k < std::size(refused); ++k) {
        const Result run = write(news(QStringLiteral("NEWS-%1.md").arg(k), refused[k].news));
        EXPECT_EQ(run.status, 1) << refused[k].news;
        EXPECT_TRUE(run.err.contains(QLatin1String(refused[k].says))) << run.err.toStdString();
    }
}

// The manual F1 opens: where the package keeps a package's documents, found there by
// the installed programs, with every section of the README and every man page, and
// nothing it would have to fetch.
TEST_F(Installed, TheManualHoldsTheReadmeAndTheManPagesAndIsFoundBesideThePrograms) {
    const QString manual = Share(QStringLiteral("doc/talvik/manual.html"));
    EXPECT_EQ(ManualFile(prefix + QStringLiteral("/bin")), QFileInfo(manual).canonicalFilePath());
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QFile readme(SourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    int sections = 0;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("## "))) continue;
        ++sections;
        EXPECT_TRUE(html.contains(QLatin1Char('>') + line.mid(3).toHtmlEscaped() + QStringLiteral("</h2>")))
            << line.toStdString();
    }
    EXPECT_GE(sections, 8);
    for (const char* page : {"talvik(1)", "talvik-register(1)", "talvik-sim(1)"})
        EXPECT_TRUE(html.contains(QStringLiteral("<h2>%1</h2>").arg(QLatin1String(page)))) << page;
    EXPECT_TRUE(html.contains(QLatin1String("--collect")));
    for (const char* outside : {" src=", "<link", "<script", "@import"})
        EXPECT_FALSE(html.contains(QLatin1String(outside))) << outside;
}

TEST_F(Installed, EachIconInEverySizeOfTheTheme) {
    for (const QString& id : {AppId, RegisterAppId}) {
        SCOPED_TRACE(id.toStdString());
        const QString theme = Share(QStringLiteral("icons/hicolor/"));
        EXPECT_TRUE(QFileInfo::exists(theme + QStringLiteral("scalable/apps/") + id + QStringLiteral(".svg")));
        int sizes = 0;
        for (QDirIterator it(theme, {id + QStringLiteral(".png")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            const QString folder = QFileInfo(QFileInfo(path).path()).dir().dirName();  // "16x16"
            const QImage icon(path);
            EXPECT_EQ(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), folder) << path.toStdString();
            ++sizes;
        }
        EXPECT_GE(sizes, 6);
        // The windows carry the same pictures.
        EXPECT_EQ(QImage(theme + QStringLiteral("16x16/apps/") + id + QStringLiteral(".png")),
                  QImage(BinaryDir() + QStringLiteral("/packaging/icons/16/") + id + QStringLiteral(".png")));
    }
    // Two programs, two pictures.
    EXPECT_NE(QImage(BinaryDir() + QStringLiteral("/packaging/icons/16/") + AppId + QStringLiteral(".png")),
              QImage(BinaryDir() + QStringLiteral("/packaging/icons/16/") + RegisterAppId + QStringLiteral(".png")));
}

}  // namespace
