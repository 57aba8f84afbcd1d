// The yearly dose statement as a worker and an authority get it: talvik-register
// statement on a register scanned from the fixture tree, read back with poppler's
// pdftotext, pdffonts and pdftoppm. Its numbers are those of report and list; the
// document carries the markers of PDF/A-1b (the XMP metadata naming part 1, level B,
// every font embedded, an output intent with an ICC profile), checked one by one since
// Debian has no PDF/A validator.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>

#include "platform/ProgramInfo.h"
#include "registerwindow/RegisterWindow.h"
#include "support/Programs.h"
#include "support/RegisterFixtures.h"
#include "support/RegisterPrograms.h"
#include "support/Seams.h"

namespace {

TProgramRun Poppler(const QString& tool, const QStringList& arguments, const QString& folder) {
    return RunProgram(QStringLiteral("/usr/bin/") + tool, arguments, folder);
}

QString PdfText(const QString& pdf, const QString& folder) {
    const TProgramRun run =
        Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, folder);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return run.out;
}

// The rows of a tab-separated table without its header, each split into its cells.
std::vector<QStringList> Rows(const QString& tsv) {
    std::vector<QStringList> rows;
    for (const QString& line : tsv.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
        rows.push_back(line.split(QLatin1Char('\t')));
    return rows;
}

// Whether a line of the text holds the cells in this order, each a whole word.
bool HasLineWith(const QString& text, const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells) quoted << QRegularExpression::escape(cell);
    const QRegularExpression line(
        QStringLiteral("(^|\\s)") + quoted.join(QStringLiteral("\\s+(.*\\s)?")) + QStringLiteral("($|\\s)"),
        QRegularExpression::MultilineOption);
    return line.match(text).hasMatch();
}

class StatementTest : public testing::Test {
protected:
    // Each test on a tree of its own: ctest runs the tests of this file side by side.
    void SetUp() override {
        root = ScratchDir(QStringLiteral("register-statement"));
        config = root + QStringLiteral("/config");
        BuildFixtureTree(root);
        AddWorkerOverTheAnnualLimit(root);
        // User 23: so many measurements in 2022 that the statement takes a second page.
        for (int day = 0; day < 40; ++day)
            SaveFixture(root, FixtureOf(3000, 23, QDateTime(QDate(2022, 2, 1).addDays(day), QTime(7, 30)), 6,
                                        1000 + static_cast<uint64_t>(day)));
        const TProgramRun scan = RunRegister({QStringLiteral("scan")}, root, config);
        ASSERT_EQ(scan.status, 0) << scan.err.toStdString();
    }

    TProgramRun Register(const QStringList& arguments) { return RunRegister(arguments, root, config); }

    QString root, config;
};

// For each worker and year of the table, the statement holds every measurement of
// list with its start, end and doses, and the year's sums, five-year sum and status of
// report; a year without measurements says so.
TEST_F(StatementTest, HoldsTheNumbersOfReportAndList) {
    struct TCase {
        int user, year;
        const char* status;
        bool severalPages;
    };
    for (const TCase& c : {TCase{17, 2023, "ok", false}, TCase{51, 2024, "over-annual", false},
                           TCase{23, 2022, "ok", true}, TCase{17, 2030, "ok", false}}) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " year " << c.year);
        const QString user = QString::number(c.user), year = QString::number(c.year);
        const QString pdf = root + QStringLiteral("/statement-%1-%2.pdf").arg(user, year);
        const TProgramRun run = Register({QStringLiteral("statement"), QStringLiteral("--user=") + user,
                                          QStringLiteral("--year"), year, QStringLiteral("--output"), pdf});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, pdf + QLatin1Char('\n'));
        const QString text = PdfText(pdf, root);

        const auto list = Rows(
            Register({QStringLiteral("list"), QStringLiteral("--user"), user, QStringLiteral("--year"), year}).out);
        for (const QStringList& m : list) {
            // start, end, serial, intervals, alpha, beta and total as list has them.
            EXPECT_TRUE(HasLineWith(text, {m[2], m[3], m[4], m[7], m[8], m[9], m[10]})) << m.join(' ').toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Model %1, firmware %2; file ").arg(m[5], m[6])));
            const QString marks = m[11] == QLatin1String("1") && m[12] == QLatin1String("1")
                                      ? QStringLiteral("alpha, beta")
                                  : m[11] == QLatin1String("1") ? QStringLiteral("alpha")
                                  : m[12] == QLatin1String("1") ? QStringLiteral("beta")
                                                                : QString();
            if (!marks.isEmpty()) EXPECT_TRUE(HasLineWith(text, {m[2], m[10], marks})) << m.join(' ').toStdString();
        }
        EXPECT_EQ(text.count(QStringLiteral("(PC ")), static_cast<qsizetype>(list.size()));

        const auto report = Rows(
            Register({QStringLiteral("report"), QStringLiteral("--user"), user, QStringLiteral("--year"), year}).out);
        if (report.empty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("No measurement of this worker is registered for ") + year));
            EXPECT_TRUE(HasLineWith(text, {year, QStringLiteral("0"), QStringLiteral("0.000"), QStringLiteral("0.000"),
                                           QStringLiteral("0.000"), QStringLiteral("0"), QStringLiteral("0")}));
        } else {
            const QStringList& r = report.front();
            // year, measurements, alpha, beta, total, alpha_bdl, beta_bdl
            EXPECT_TRUE(HasLineWith(text, {r[1], r[2], r[3], r[4], r[5], r[6], r[7]})) << r.join(' ').toStdString();
            EXPECT_TRUE(HasLineWith(text, {QStringLiteral("limit"), r[8], QStringLiteral("100000.000")}))
                << r[8].toStdString();
            EXPECT_TRUE(HasLineWith(text, {QStringLiteral("annual limit"), r[5], QStringLiteral("50000.000")}));
            EXPECT_EQ(r[9], QLatin1String(c.status));
        }
        EXPECT_TRUE(HasLineWith(text, {QStringLiteral("Status")})) << text.toStdString();
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("\\n\\s*") + QLatin1String(c.status) + QStringLiteral("\\s*\\n"))))
            << text.toStdString();
        EXPECT_TRUE(HasLineWith(text, {QStringLiteral("Worker"), QStringLiteral("User ID ") + user}));
        EXPECT_TRUE(HasLineWith(
            text, {QStringLiteral("investigation level"), report.empty() ? QStringLiteral("0.000") : report.front()[5],
                   QStringLiteral("6000.000")}));
        for (const char* place : {"Radiation protection officer", "Signature", "Date"})
            EXPECT_TRUE(text.contains(QLatin1String(place))) << place;
        // Every page says which it is of how many; a table going on repeats its header.
        const qsizetype pages = text.count(QLatin1Char('\f'));
        EXPECT_EQ(pages > 1, c.severalPages);
        for (qsizetype page = 1; page <= pages; ++page)
            EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)));
        // 40 measurements take more than a page.
        const qsizetype headers = text.count(QRegularExpression(QStringLiteral("Start +End +Serial +Intervals")));
        if (list.empty())
            EXPECT_EQ(headers, 0);
        else
            EXPECT_EQ(headers > 1, c.severalPages) << headers;
    }
}

// The markers of PDF/A-1b, and the first page as an image to look at.
TEST_F(StatementTest, IsPdfA1bWithEveryFontEmbedded) {
    const QString pdf = root + QStringLiteral("/talvik-dose-statement-51-2024.pdf");
    ASSERT_EQ(Register({QStringLiteral("statement"), QStringLiteral("--user"), QStringLiteral("51"),
                        QStringLiteral("--year"), QStringLiteral("2024")})
                  .status,
              0);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-1.4\n%"));  // and a comment of bytes above 127, as PDF/A asks
    EXPECT_GE(static_cast<unsigned char>(bytes.at(10)), 128);
    const QRegularExpression part(QStringLiteral("<pdfaid:part>1</pdfaid:part>|pdfaid:part=\"1\""));
    const QRegularExpression conformance(
        QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>|pdfaid:conformance=\"B\""));
    const QString latin = QString::fromLatin1(bytes);
    EXPECT_TRUE(part.match(latin).hasMatch());
    EXPECT_TRUE(conformance.match(latin).hasMatch());
    EXPECT_TRUE(bytes.contains("/Type /Metadata") && bytes.contains("/Subtype /XML"));
    EXPECT_TRUE(bytes.contains("/OutputIntents"));
    EXPECT_TRUE(bytes.contains("/S/GTS_PDFA1") || bytes.contains("/S /GTS_PDFA1"));
    EXPECT_TRUE(bytes.contains("/DestOutputProfile"));

    const TProgramRun fonts = Poppler(QStringLiteral("pdffonts"), {pdf}, root);
    ASSERT_EQ(fonts.status, 0) << fonts.err.toStdString();
    const QStringList lines = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        // name type encoding emb sub uni object ID
        const QStringList cells = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(cells.size(), 6) << line.toStdString();
        EXPECT_EQ(cells[cells.size() - 5], QStringLiteral("yes")) << "not embedded: " << line.toStdString();
    }

    const TProgramRun info = Poppler(QStringLiteral("pdfinfo"), {pdf}, root);
    EXPECT_TRUE(info.out.contains(QStringLiteral("Page size:       595 x 842 pts (A4)"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Yearly dose statement, user ID 51, 2024"))) << info.out.toStdString();

    const QString image = ScratchDir(QStringLiteral("register-statement-pages")) + QStringLiteral("/statement-51-2024");
    const TProgramRun page =
        Poppler(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, image},
                root);
    ASSERT_EQ(page.status, 0) << page.err.toStdString();
    const QImage picture(image + QStringLiteral(".png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(827, 1170));
}

// Several workers at once: one statement each into the folder, every worker of the
// year when none is named; a statement that cannot be written is named with the
// system's reason, and the others are written.
TEST_F(StatementTest, SeveralWorkersIntoAFolder) {
    const QString folder = root + QStringLiteral("/statements-2024");
    TProgramRun run = Register(
        {QStringLiteral("statement"), QStringLiteral("--year=2024"), QStringLiteral("--output-dir=") + folder});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QStringList users;
    for (const QStringList& row :
         Rows(Register({QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2024")}).out))
        users << row[0];
    ASSERT_GE(users.size(), 2);
    QStringList expected;
    for (const QString& user : users) expected << QStringLiteral("talvik-dose-statement-%1-2024.pdf").arg(user);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(run.out.count(QLatin1Char('\n')), users.size());

    // A folder where the first statement's name is taken by a folder.
    const QString blocked = root + QStringLiteral("/statements-blocked");
    QDir().mkpath(blocked + QStringLiteral("/talvik-dose-statement-17-2024.pdf"));
    run = Register({QStringLiteral("statement"), QStringLiteral("--user"), QStringLiteral("17"),
                    QStringLiteral("--user"), QStringLiteral("51"), QStringLiteral("--year"), QStringLiteral("2024"),
                    QStringLiteral("--output-dir"), blocked});
    EXPECT_EQ(run.status, ExitIoError);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("talvik-register: ") + blocked +
                                   QStringLiteral("/talvik-dose-statement-17-2024.pdf: ")))
        << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/talvik-dose-statement-51-2024.pdf")).isFile());

    for (const QStringList& wrong :
         {QStringList{QStringLiteral("statement"), QStringLiteral("--user"), QStringLiteral("17")},
          QStringList{QStringLiteral("statement"), QStringLiteral("--year"), QStringLiteral("2024")},
          QStringList{QStringLiteral("statement"), QStringLiteral("--user=1"), QStringLiteral("--user=2"),
                      QStringLiteral("--year=2024")},
          QStringList{QStringLiteral("statement"), QStringLiteral("--user=1"), QStringLiteral("--year=2024"),
                      QStringLiteral("--format=csv")},
          QStringList{QStringLiteral("report"), QStringLiteral("--output-dir=x")}}) {
        run = Register(wrong);
        EXPECT_EQ(run.status, ExitUsage) << wrong.join(' ').toStdString();
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("Try 'talvik-register --help'.\n"))) << run.err.toStdString();
    }
}

// The worker's page's button saves the statement of the year shown: the command line's
// document, but for the moment of issue; a file that cannot be written is said.
class StatementWindowTest : public SeamTest {};

TEST_F(StatementWindowTest, TheWorkersPageSavesTheStatementOfTheYearShown) {
    const QString root = ScratchDir(QStringLiteral("register-statement-window"));
    BuildFixtureTree(root);
    QSettings settings(root + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    TRegisterWindowSetup setup;
    setup.DataRoot = root;
    setup.Settings = &settings;
    TRegisterWindow window(setup);
    window.show();
    QSignalSpy finished(&window, &TRegisterWindow::ScanFinished);
    window.Start();
    ASSERT_TRUE(finished.wait(120000)) << "the scan did not finish";

    window.OpenWorker(17, 2023);
    ASSERT_TRUE(window.StatementButton->isEnabled());
    const QString saved = root + QStringLiteral("/from-the-window.pdf");
    dialogs.saveAnswers.push_back(saved);
    // The statement writes times and numbers in the regional forms, as the window shows
    // them: those of the command line run below, under the C locale.
    SetRegional(RegionalForms::Iso());
    window.StatementButton->click();
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("PDF documents (*.pdf)|*.pdf"));
    EXPECT_TRUE(dialogs.Errors().empty());
    EXPECT_EQ(window.StatusLabel->text(), QStringLiteral("The dose statement of user 17 for 2023 saved to ") + saved);

    const QString typed = root + QStringLiteral("/from-the-command-line.pdf");
    ASSERT_EQ(RunRegister({QStringLiteral("statement"), QStringLiteral("--user=17"), QStringLiteral("--year=2023"),
                           QStringLiteral("--output=") + typed},
                          root)
                  .status,
              0);
    const auto withoutIssue = [&root](const QString& pdf) {
        QStringList lines = PdfText(pdf, root).split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("ssued")); });
        return lines;
    };
    const QStringList expected = withoutIssue(typed);
    EXPECT_GT(expected.size(), 40);
    EXPECT_EQ(withoutIssue(saved), expected);

    // Into a folder that is not there: said, and the status line stays.
    dialogs.saveAnswers.push_back(root + QStringLiteral("/no such folder/s.pdf"));
    window.StatementButton->click();
    ASSERT_EQ(dialogs.Errors().size(), 1u);
    EXPECT_TRUE(dialogs.Errors()[0].contains(QStringLiteral("No such file or directory")))
        << dialogs.Errors()[0].toStdString();
    EXPECT_TRUE(window.StatusLabel->text().endsWith(saved));
}

}  // namespace
