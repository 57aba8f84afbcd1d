// What the main window shows is one state. An action refused because a field cannot be
// read changes nothing that is shown, marks the field and leaves the keyboard there;
// a download is shown as what it is, never under the name and comment of the file
// shown before it.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ops/DataFiles.h"
#include "ops/Operations.h"
#include "support/MeasuredApp.h"
#include "windows/RefusedField.h"
#include "windows/TalvikGraphics.h"

namespace {

// The window in front with the keyboard, as the user has it.
void Activate(QWidget* window) {
    QApplication::processEvents();
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] {
        QApplication::processEvents();
        return QApplication::activeWindow() == window;
    }));
}

void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(key), modifiers);
}

// The numbers of a results record: every interval's fields (not the padding between
// them), its units and its flags.
QByteArray Numbers(const TMeasurementData& results) {
    QByteArray bytes;
    bytes += QByteArray::number(results.ResultsValid) + ' ' + QByteArray::number(results.IntervalCount) + ' ' +
             results.Units.ExposureUnit.toUtf8() + results.Units.DoseUnit.toUtf8() +
             results.Units.ConcentrationUnit.toUtf8();
    constexpr size_t head = offsetof(TIntervalResults, EndTime) + sizeof(TInstrumentTime);
    constexpr size_t tail = offsetof(TIntervalResults, AlphaCounts);
    for (int32_t k = 0; k < results.IntervalCount && k < MaxIntervals; ++k) {
        const char* interval = reinterpret_cast<const char*>(&results.Intervals[k]);
        bytes.append(interval, head);
        bytes.append(interval + tail, sizeof(TIntervalResults) - tail);
    }
    return bytes;
}

class WindowState : public MeasuredAppTest {
protected:
    QString file;

    void SetUp() override {
        TakeMeasurement();
        file = SaveDataFile(ScratchDir(QStringLiteral("window-state")), Data());
    }

    // Everything the main window shows (texts, units, caption, enabled controls, bold
    // results) and the time distribution window's plot and read-out.
    QStringList Shown() {
        QStringList shown{Main().windowTitle(), QStringLiteral("units %1").arg(Main().UnitSystem)};
        for (QWidget* widget : Main().findChildren<QWidget*>()) {
            QString text;
            if (const auto* edit = qobject_cast<QLineEdit*>(widget))
                text = edit->text();
            else if (const auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else
                continue;
            shown << QStringLiteral("%1 '%2'%3%4")
                         .arg(widget->accessibleName(), text, widget->isEnabled() ? QString() : QStringLiteral(" off"),
                              widget->font().bold() ? QStringLiteral(" bold") : QString());
        }
        shown << GraphicWindow->ValueLabel->text() << GraphicWindow->LifeTimeLabel->text()
              << QString::number(GraphicWindow->PlotImage().cacheKey());
        return shown;
    }

    // The results of the file as a fresh load in these units gives them.
    QByteArray FreshLoad(uint8_t units) {
        auto data = std::make_unique<TInstrumentData>();
        auto results = std::make_unique<TMeasurementData>();
        EXPECT_EQ(LoadAndEvaluate(file, units, *data, *results), ResultOk);
        return Numbers(*results);
    }
};

// A table of (units, field, text, action): refused, every text, unit, caption, enabled
// button, result and the plot stay as they were; the field is marked and keeps the
// keyboard, and the message names it and the form it expects. Mended and recalculated
// with Enter, the results are those of a fresh load.
TEST_F(WindowState, AnActionRefusedForAFieldChangesNothingShown) {
    enum class Action { SwitchUnits, Recalculate, Enter };
    TMainWindow& m = Main();
    const struct Case {
        uint8_t units;
        QLineEdit* field;
        QString text;
        Action action;
        QString said;
    } cases[] = {
        {UnitsSI, m.BetaDoseCoefficientEdit, QStringLiteral("abc"), Action::SwitchUnits,
         QStringLiteral("BETA e(50) cannot be read: 'abc' is not a valid floating point value.\n"
                        "Type a number such as 1.50E-7, with '.' as the decimal separator.")},
        {UnitsSI, m.AlphaDoseCoefficientEdit, QStringLiteral("4,7E-5"), Action::SwitchUnits,
         QStringLiteral("ALPHA e(50) cannot be read: '4,7E-5' is not a valid floating point value.\n"
                        "Type a number such as 4.70E-5, with '.' as the decimal separator.")},
        {UnitsSI, m.BreathingRateEdit, QStringLiteral("81x0"), Action::SwitchUnits,
         QStringLiteral("Breathing Rate cannot be read: '81x0' is not a valid integer value.\n"
                        "Type a whole number such as 8100.")},
        {UnitsUS, m.AlphaDoseCoefficientEdit, QString(), Action::SwitchUnits,
         QStringLiteral("ALPHA e(50) cannot be read: '' is not a valid floating point value.\n"
                        "Type a number such as 1.74E-1, with '.' as the decimal separator.")},
        {UnitsSI, m.BetaDoseCoefficientEdit, QStringLiteral("1E39"), Action::Recalculate,
         QStringLiteral("BETA e(50) cannot be read: '1E39' is too large for a dose coefficient.\n"
                        "Type a number such as 1.50E-7, with '.' as the decimal separator.")},
        {UnitsUS, m.BreathingRateEdit, QStringLiteral("99999999999"), Action::Recalculate,
         QStringLiteral("Breathing Rate cannot be read: '99999999999' is not a valid integer value.\n"
                        "Type a whole number such as 8100.")},
        {UnitsSI, m.AlphaDoseCoefficientEdit, QStringLiteral("4.7E-5 Sv"), Action::Enter,
         QStringLiteral("ALPHA e(50) cannot be read: '4.7E-5 Sv' is not a valid floating point value.\n"
                        "Type a number such as 4.70E-5, with '.' as the decimal separator.")},
    };
    GraphicWindow->OpenFor(&Results());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->accessibleName().toStdString() + " '" + c.text.toStdString() + "'");
        m.OpenDataFile(file);
        if (m.UnitSystem != c.units) m.UnitsButton->click();
        ASSERT_EQ(m.UnitSystem, c.units);
        Activate(&m);
        const QString loaded = c.field->text();
        c.field->setFocus(Qt::MouseFocusReason);
        c.field->setText(c.text);
        m.LoadButton->setFocus(Qt::TabFocusReason);  // the keyboard elsewhere, but for Enter
        dialogs.shown.clear();
        const QStringList before = Shown();
        const QByteArray results = Numbers(Results());

        switch (c.action) {
        case Action::SwitchUnits: Press(Qt::Key_U, Qt::ControlModifier); break;
        case Action::Recalculate: Press(Qt::Key_F5); break;
        case Action::Enter:
            c.field->setFocus(Qt::TabFocusReason);
            Press(Qt::Key_Return);
            break;
        }
        // A shortcut presses its button a moment later, as a click shows.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs.Errors().isEmpty(); }));
        EXPECT_EQ(dialogs.Errors(), QStringList({c.said}));
        EXPECT_EQ(Shown(), before);
        EXPECT_EQ(Numbers(Results()), results);
        EXPECT_TRUE(MarkedRefused(c.field));
        EXPECT_EQ(QApplication::focusWidget(), c.field);

        // Mended: the mark goes, and Enter recalculates what a fresh load shows.
        c.field->setText(loaded);
        EXPECT_FALSE(MarkedRefused(c.field));
        dialogs.shown.clear();
        Press(Qt::Key_Return);
        EXPECT_TRUE(dialogs.Errors().isEmpty());
        EXPECT_EQ(Numbers(Results()), FreshLoad(c.units));
    }
}

// The window's own state after each step of load, download, save and load: the
// caption names the file the data on screen is in, or that it is in none, and the
// comment field holds that file's comment, or none.
TEST_F(WindowState, TheCaptionAndTheFieldsDescribeWhatIsOnScreen) {
    Data().Comment[0] = 0;
    SetComment(Data(), QStringLiteral("hall 3, first shift"));
    const QString first = SaveDataFile(ScratchDir(QStringLiteral("window-state")), Data());
    Talvik().DataRootDirectory = ScratchDir(QStringLiteral("window-state-saves"));
    clock.Sleep(30 * 60 * 1000);  // the instrument has sampled on: a later period
    const auto file = [](const QString& path) { return QFileInfo(path).fileName(); };
    const QString caption = QStringLiteral("Talvik V1.2.0 [%1]");

    struct State {
        QString caption, fileName, comment;
        bool exportable;
    };
    const auto expect = [this](const char* step, const State& s) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Main().windowTitle(), s.caption);
        EXPECT_EQ(Talvik().CurrentFileName, s.fileName);
        EXPECT_EQ(Main().CommentEdit->text(), s.comment);
        EXPECT_EQ(CommentText(Data()), s.comment);
        EXPECT_EQ(Main().ExportButton->isEnabled(), s.exportable);
    };

    Main().OpenDataFile(first);
    expect("load", {caption.arg(file(first)), file(first), QStringLiteral("hall 3, first shift"), true});

    Main().SpeedButton1->click();
    ASSERT_EQ(dialogs.Messages(), QStringList({TextDataTransferred}));
    expect("download", {caption.arg(QStringLiteral("not saved")), QString(), QString(), false});
    EXPECT_EQ(Main().SerialNumberEdit->text(), QStringLiteral("1234 FW:12"));

    dialogs.inputAnswers = {{true, QStringLiteral("second")}};
    Main().SaveButton->click();
    const QString second = UserFolderPath(Talvik().DataRootDirectory, Data()) + QLatin1Char('/') + DataFileName(Data());
    ASSERT_NE(file(second), file(first));
    expect("save", {caption.arg(file(second)), file(second), QStringLiteral("second"), true});

    Main().OpenDataFile(first);
    expect("load again", {caption.arg(file(first)), file(first), QStringLiteral("hall 3, first shift"), true});

    // A download with no complete interval yet is no file either.
    instrument->Faults().timeDistributionEntries = 0;
    Main().SpeedButton1->click();
    expect("download without data", {caption.arg(QStringLiteral("not saved")), QString(), QString(), false});
}

}  // namespace
