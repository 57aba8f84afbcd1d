// The program in German: the translation is found and complete enough to show, and
// no German text is cut off. Every window and dialog of the program is opened with the
// German translation and a measurement on screen, and for every widget that shows
// text the text's width (its font's metrics) is held against the room the widget
// gives it, at scale 1 and, in a child run of this test, at scale 1.5.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>
#include <QTranslator>

#include "evaluation/TalvikCalculations.h"
#include "platform/ProgramInfo.h"
#include "support/MeasuredApp.h"
#include "support/Programs.h"
#include "support/RegisterFixtures.h"
#include "windows/ProgressDisplay.h"
#include "windows/TalvikGraphics.h"
#include "windows/TalvikSetup.h"
#include "windows/ZigBeeControlPanel.h"

namespace {

bool germanLoaded = false;

// The German translation, installed before the windows are made.
struct German {
    German() {
        static QTranslator* translator = nullptr;
        if (translator) return;
        translator = new QTranslator(QCoreApplication::instance());
        germanLoaded = translator->load(QStringLiteral("talvik_de"), BinaryDir() + QStringLiteral("/translations"));
        QCoreApplication::installTranslator(translator);
    }
};

// The widest line of a text as the widget's font draws it; a button's '&' marks a key.
int TextWidth(const QWidget& widget, QString text, bool mnemonic) {
    if (mnemonic) text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

struct Cut {
    QString widget, text;
    int need, room;
};

// The room a widget leaves its text, as the style lays it out.
void Check(QWidget& widget, std::vector<Cut>& cuts) {
    const auto add = [&](const QString& text, int need, int room) {
        if (!text.isEmpty() && need > room)
            cuts.push_back({widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                                          : widget.objectName(),
                            text, need, room});
    };
    QStyle* style = widget.style();
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        if (label->wordWrap() || Qt::mightBeRichText(label->text())) return;
        const int indent = label->indent() > 0 ? label->indent() : 0;
        const int need = TextWidth(widget, label->text(), false);
        add(label->text(), need, label->contentsRect().width() - 2 * label->margin() - indent);
        // A label sized to its text may still run under the field beside it or out of
        // its panel: the room is then up to whichever comes first.
        if ((label->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft && label->parentWidget()) {
            const int left = label->x() + label->contentsRect().left() + label->margin() + indent;
            const QRect drawn(left, label->y(), need, label->height());
            int end = label->parentWidget()->contentsRect().right() + 1;
            for (QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const bool showsText = qobject_cast<QLabel*>(sibling) || qobject_cast<QLineEdit*>(sibling) ||
                                       qobject_cast<QAbstractButton*>(sibling) || qobject_cast<QComboBox*>(sibling);
                if (sibling != label && showsText && sibling->isVisible() && sibling->x() > left &&
                    sibling->geometry().intersects(drawn.adjusted(0, 0, 1000, 0)))
                    end = std::min(end, sibling->x());
            }
            add(label->text(), need, end - left);
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
        add(box->text(), TextWidth(widget, box->text(), true),
            box->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) -
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box));
    } else if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        add(radio->text(), TextWidth(widget, radio->text(), true),
            radio->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) -
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio));
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        const int icon = button->icon().isNull() || button->text().isEmpty() ? 0 : button->iconSize().width() + 4;
        add(button->text(), TextWidth(widget, button->text(), true), button->contentsRect().width() - 4 - icon);
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        add(group->title(), TextWidth(widget, group->title(), true), group->width() - 16);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        const QMargins margins = edit->textMargins();
        const int frame = edit->hasFrame() ? 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        add(edit->text(), TextWidth(widget, edit->text(), false),
            edit->width() - frame - 4 - margins.left() - margins.right());
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget); combo && !widget.inherits("TPortComboBox")) {
        // (The port list is narrower than a device's name on purpose: its opened list
        // and its hint show the name whole.)
        for (int k = 0; k < combo->count(); ++k)
            add(combo->itemText(k), TextWidth(widget, combo->itemText(k), false),
                combo->width() - style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo) - 8);
    }
}

// Every widget of the window that the user sees.
std::vector<Cut> CutTexts(QWidget& window) {
    QCoreApplication::processEvents();  // the windows lay themselves out when shown
    std::vector<Cut> cuts;
    Check(window, cuts);
    for (QWidget* child : window.findChildren<QWidget*>())
        if (child->isVisibleTo(&window)) Check(*child, cuts);
    return cuts;
}

std::string Describe(const QString& window, const std::vector<Cut>& cuts) {
    std::string text;
    for (const Cut& cut : cuts)
        text += window.toStdString() + ": " + cut.widget.toStdString() + " \"" + cut.text.toStdString() + "\" needs " +
                std::to_string(cut.need) + " px, has " + std::to_string(cut.room) + "\n";
    return text;
}

class GermanWindows : public German, public MeasuredAppTest {};

TEST_F(GermanWindows, EveryTextFitsItsWidget) {
    ASSERT_TRUE(germanLoaded) << "no talvik_de.qm in " << BinaryDir().toStdString() << "/translations";
    TakeMeasurement();
    EXPECT_EQ(Main().ResultsLabel->text(), QStringLiteral("ERGEBNISSE"));

    EXPECT_EQ(Describe(QStringLiteral("main window"), CutTexts(Main())), "");
    Main().UnitsButton->click();  // US units: other units, other widths
    EXPECT_EQ(Describe(QStringLiteral("main window, US units"), CutTexts(Main())), "");

    Main().ShowTimeDistributionButton->click();
    EXPECT_EQ(Describe(QStringLiteral("time distribution"), CutTexts(*GraphicWindow)), "");
    GraphicWindow->hide();

    SetupWindow->show();
    EXPECT_EQ(Describe(QStringLiteral("setup"), CutTexts(*SetupWindow)), "");
    SetupWindow->hide();

    ProgressDisplay->show();
    ProgressDisplay->Step(TTransferStep::TimeDistribution);
    ProgressDisplay->Frames(99999, 99999);
    EXPECT_EQ(Describe(QStringLiteral("download"), CutTexts(*ProgressDisplay)), "");
    ProgressDisplay->hide();

    ZigBeeControlPanel->show();
    EXPECT_EQ(Describe(QStringLiteral("wireless network"), CutTexts(*ZigBeeControlPanel)), "");
    ZigBeeControlPanel->hide();
}

// The same at 150 %: this test once more in a program of its own, since the scale is
// the application's from its start.
TEST(GermanWindowsScaled, EveryTextFitsItsWidgetAtOneAndAHalf) {
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("1.5")) GTEST_SKIP() << "this is the child run";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GermanWindows.EveryTextFitsItsWidget")});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the scaled run did not end";
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The language follows the environment as gettext reads it: LC_ALL, else LC_MESSAGES,
// else LANG names the locale; under the C locale LANGUAGE is not heeded; a language
// without a translation is English. Every program's --help shows it.
TEST(GermanHelp, TheLocaleChoosesTheLanguageOfEveryProgram) {
    const struct {
        const char *all, *messages, *lang, *language;
        bool german;
    } cases[] = {
        {"", "", "de_DE.UTF-8", "", true},        {"", "", "C", "", false},
        {"", "", "fr_FR.UTF-8", "", false},       {"", "", "", "", false},
        {"", "de_DE.UTF-8", "C.UTF-8", "", true}, {"C", "", "de_DE.UTF-8", "", false},
        {"de_DE.UTF-8", "", "C", "", true},       {"", "", "fr_FR.UTF-8", "de:fr", true},
        {"", "", "de_DE.UTF-8", "en", false},     {"", "", "C", "de", false},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    QByteArray saved[4];
    for (int k = 0; k < 4; ++k) saved[k] = qgetenv(names[k]);
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang, c.language};
        for (int k = 0; k < 4; ++k) {
            if (*values[k])
                qputenv(names[k], values[k]);
            else
                qunsetenv(names[k]);
        }
        for (const char* program : {"talvik", "talvik-register", "talvik-sim"}) {
            const TProgramRun run = RunProgram(BinaryDir() + QLatin1Char('/') + QLatin1String(program),
                                               {QStringLiteral("--help")}, QDir::currentPath());
            EXPECT_EQ(run.status, 0) << program;
            const QString first = run.out.section(QLatin1Char(' '), 0, 0);
            EXPECT_EQ(first, c.german ? QStringLiteral("Aufruf:") : QStringLiteral("Usage:"))
                << program << " under LC_ALL=" << c.all << " LC_MESSAGES=" << c.messages << " LANG=" << c.lang
                << " LANGUAGE=" << c.language;
            if (c.german)  // German is longer: it must keep to the terminal's 80 columns too
                for (const QString& line : run.out.split(QLatin1Char('\n'))) EXPECT_LE(line.size(), 80) << program;
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (saved[k].isNull())
            qunsetenv(names[k]);
        else
            qputenv(names[k], saved[k]);
    }
}

}  // namespace

namespace {

// The ASCII export's header is text for people: in German with the German translation;
// its numbers, units and layout stay those of the English file.
class GermanExport : public German, public MeasuredAppTest {};

TEST_F(GermanExport, TheAsciiExportsHeaderIsGermanAndItsRowsAreUnchanged) {
    ASSERT_TRUE(germanLoaded);
    TakeMeasurement();
    const QString path = ScratchDir(QStringLiteral("german-export")) + QStringLiteral("/export.txt");
    WriteAsciiExport(path, QStringLiteral("SN1234.tvk"), Data(), UnitsSI, Results());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("Talvik-Daten exportiert aus: SN1234.tvk"));
    EXPECT_EQ(lines.value(3), QStringLiteral("ZUORDNUNGEN >>\tSeriennummer\tBenutzer-ID\tLabel 1\tLabel 2\tLabel 3"));
    qsizetype td = 0;
    while (td < lines.size() && !lines[td].startsWith(QStringLiteral("ZEITVERLAUF >>"))) ++td;
    ASSERT_LT(td, lines.size());
    // The headings line up with the columns below them, as in English.
    EXPECT_EQ(lines.value(td + 1).count(QLatin1Char('\t')), lines.value(td + 2).count(QLatin1Char('\t')));
    EXPECT_TRUE(lines.value(td + 1).startsWith(QStringLiteral("Zeit\tINTERVALL\t")));
    EXPECT_EQ(lines.size() - td - 3, Data().IntervalCount + 1) << "one row per interval and the final line end";
}

}  // namespace

namespace {

// The command lines in German: what talvik and talvik-register write for a person to
// read follows LANG as the windows do, while the keys scripts read (report's and list's
// columns and status words) stay English. Each case names German words that must be
// there and English phrases that must not be left.
TEST(GermanCommandLines, WhatAPersonReadsIsGerman) {
    const QString root = ScratchDir(QStringLiteral("german-command-lines"));
    BuildFixtureTree(root);
    AddWorkerOverTheAnnualLimit(root);
    const QString dataFile = SaveFixture(root, FixtureOf(1017, 17, QDateTime(QDate(2023, 3, 15), QTime(10, 5)), 24, 7));
    const QString statement = root + QStringLiteral("/statement.pdf");
    const auto german = [&root](const QString& program, const QStringList& arguments) {
        return RunProgram(
            QStringLiteral("env"),
            QStringList{QStringLiteral("-u"), QStringLiteral("LC_ALL"), QStringLiteral("-u"),
                        QStringLiteral("LC_MESSAGES"), QStringLiteral("-u"), QStringLiteral("LANGUAGE"),
                        QStringLiteral("-u"), QStringLiteral("TALVIK_REGISTER"), QStringLiteral("LANG=de_DE.UTF-8"),
                        QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/config"),
                        BinaryDir() + QLatin1Char('/') + program} +
                arguments,
            root, 120000);
    };
    const QString reg = QStringLiteral("talvik-register");
    struct TCase {
        QString program;
        QStringList arguments;
        int status;
        QStringList german, english;  // in standard output and error together
    };
    const TCase cases[] = {
        // The fixture tree holds damaged files: each is named with its reason.
        {reg,
         {QStringLiteral("scan")},
         0,
         {QStringLiteral("Datendateien: "), QStringLiteral(" gelesen, "), QStringLiteral("übersprungen "),
          QStringLiteral("Falsches Dateiformat")},
         {QStringLiteral("data files"), QStringLiteral(" read, "), QStringLiteral("skipped"),
          QStringLiteral("Wrong file format")}},
        {reg,
         {QStringLiteral("list"), QStringLiteral("--year=2023")},
         ExitUsage,
         {QStringLiteral("braucht --user N")},
         {QStringLiteral("needs"), QStringLiteral("Try ")}},
        {reg,
         {QStringLiteral("report"), QStringLiteral("--user=51")},
         0,
         {QStringLiteral("over-annual")},  // the keys stay English for scripts
         {}},
        {reg,
         {QStringLiteral("statement"), QStringLiteral("--user=51"), QStringLiteral("--year=2024"),
          QStringLiteral("--output"), statement},
         0,
         {},
         {}},
        {QStringLiteral("talvik"),
         {QStringLiteral("--summary"), dataFile},
         0,
         {QStringLiteral("Datei: "), QStringLiteral("Betriebsart: "), QStringLiteral("ALPHA Dosis: "),
          QStringLiteral("Atemrate: "), QStringLiteral("15.03.2023")},
         {QStringLiteral("File:"), QStringLiteral("Mode:"), QStringLiteral("Dose:"), QStringLiteral("Breathing")}},
        {QStringLiteral("talvik"),
         {QStringLiteral("--export-csv"), dataFile, dataFile, QStringLiteral("--output-dir"), root},
         ExitUsage,
         {QStringLiteral("würden beide nach")},
         {QStringLiteral("would both")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.program + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '))).toStdString());
        const TProgramRun run = german(c.program, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        const QString said = run.out + run.err;
        for (const QString& word : c.german)
            EXPECT_TRUE(said.contains(word)) << word.toStdString() << '\n' << said.toStdString();
        for (const QString& phrase : c.english) EXPECT_FALSE(said.contains(phrase)) << phrase.toStdString();
    }

    // The statement a worker signs, as pdftotext reads it: German words, the status word
    // of the register's window, numbers and dates in the German forms.
    const TProgramRun text = RunProgram(QStringLiteral("/usr/bin/pdftotext"),
                                        {QStringLiteral("-layout"), statement, QStringLiteral("-")}, root);
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    for (const char* word : {"Dosisbescheinigung", "Beschäftigte Person", "Kalenderjahr", "Summen",
                             "Jahr 2024, Jahresgrenzwert", "50000,000", "> Jahresgrenzwert", "überschritten",
                             "Strahlenschutzbeauftragte Person", "Unterschrift", "Seite 1 von 1", ".05.2024 06:00"})
        EXPECT_TRUE(text.out.contains(QString::fromUtf8(word))) << word << '\n' << text.out.toStdString();
    for (const char* phrase : {"Yearly dose statement", "Worker", "Calendar", "annual limit", "over-annual", "exceeded",
                               "Signature", "Page ", "50000.000", "2024-05-"})
        EXPECT_FALSE(text.out.contains(QLatin1String(phrase))) << phrase;
}

}  // namespace
