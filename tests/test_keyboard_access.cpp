// Every window without a mouse and with a screen reader: each control has a name, Tab
// reaches it in reading order, Space, Enter or a shortcut operates it; the plots say
// what they show; the windows keep their light face under a dark desktop palette.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/SpectrumPlot.h"
#include "support/MeasuredApp.h"
#include "windows/PlotOutput.h"
#include "windows/ProgressDisplay.h"
#include "windows/TalvikGraphics.h"
#include "windows/TalvikSetup.h"
#include "windows/ZigBeeControlPanel.h"

namespace {

QString AccessibleText(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// The window in front with the keyboard. Activations still queued (a progress window
// or a list shown and hidden in between) are handled first: arriving later, between
// a key's press and its release, they would take the focus from the control.
QString ListLabel(QWidget* list) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    if (!face) return {};
    const auto labels = face->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

void Activate(QWidget* window) {
    QApplication::processEvents();
    window->show();
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] {
        QApplication::processEvents();
        return QApplication::activeWindow() == window;
    })) << window->windowTitle().toStdString()
        << " does not become active";
}

// Keys go where the user's keys go: to the widget that has the focus.
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(key), modifiers);
}

// The widgets Tab visits, starting at first, once round the window.
std::vector<QWidget*> TabChain(QWidget* first) {
    std::vector<QWidget*> chain;
    first->setFocus(Qt::TabFocusReason);
    for (QWidget* at = QApplication::focusWidget(); at && chain.size() < 100;) {
        chain.push_back(at);
        Press(Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == first) break;
    }
    return chain;
}

bool Contains(const std::vector<QWidget*>& chain, QWidget* widget) {
    return std::find(chain.begin(), chain.end(), widget) != chain.end();
}

// How a control is worked from the keyboard.
enum class Operation {
    Space,     // a button pressed with Space (and Enter for a push or speed button)
    Shortcut,  // a button with its shortcut, pressed wherever the focus is in the window
    Toggle,    // a check box checked and cleared with Space
    Arrow,     // a radio button of a group: the arrow keys choose another one
    Drop,      // a list dropped down with Space
    Menu,      // a plot whose context menu opens with the menu key
    Type,      // an edit to type into
    Read,      // a read-only display
};

struct Control {
    QWidget* widget;
    QString name;
    Operation operation;
    QKeySequence shortcut = {};
};

// Closes the context menu or the modal window that the key under test opens, once it
// is up, and tells what it was.
class CloseWhatOpens {
public:
    CloseWhatOpens() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened_ = QString::fromLatin1(popup->metaObject()->className());
                popup->close();
                timer_.stop();
            }
        });
        timer_.start(10);
    }
    operator QString() const { return opened_; }

private:
    QTimer timer_;
    QString opened_;
};

class KeyboardTest : public MeasuredAppTest {
protected:
    // Works the control as its row says, then brings its window back to the front.
    void Operate(const Control& control, QWidget* window) {
        SCOPED_TRACE(control.name.toStdString());
        control.widget->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control.widget);
        auto* button = qobject_cast<QAbstractButton*>(control.widget);
        switch (control.operation) {
        case Operation::Space:
        case Operation::Shortcut: {
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            QTimer closer;  // closes a dialog the button opens, whenever it is up
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
            });
            closer.start(0);
            Press(Qt::Key_Space);
            EXPECT_EQ(clicked.count(), 1) << "Space";
            if (qobject_cast<QToolButton*>(button) || qobject_cast<QPushButton*>(button)) {
                Activate(window);
                button->setFocus(Qt::TabFocusReason);
                Press(Qt::Key_Return);
                EXPECT_EQ(clicked.count(), 2) << "Enter";
            }
            if (control.operation == Operation::Shortcut) {
                Activate(window);
                // Shortcuts work with the focus in an edit as well.
                MainWindow->BreathingRateEdit->setFocus(Qt::TabFocusReason);
                const int before = clicked.count();
                QTest::keySequence(static_cast<QWidget*>(nullptr), control.shortcut);
                EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == before + 1; }))
                    << control.shortcut.toString().toStdString();
            }
            break;
        }
        case Operation::Toggle: {
            const bool was = button->isChecked();
            Press(Qt::Key_Space);
            EXPECT_NE(button->isChecked(), was);
            break;
        }
        case Operation::Arrow: {
            Press(Qt::Key_Down);
            if (QApplication::focusWidget() == control.widget) Press(Qt::Key_Up);
            auto* chosen = qobject_cast<QRadioButton*>(QApplication::focusWidget());
            ASSERT_NE(chosen, nullptr);
            EXPECT_NE(chosen, control.widget);
            EXPECT_TRUE(chosen->isChecked());
            break;
        }
        case Operation::Drop: {
            auto* list = qobject_cast<QComboBox*>(control.widget);
            Press(Qt::Key_Space);
            EXPECT_TRUE(list->view()->isVisible());
            list->hidePopup();
            break;
        }
        case Operation::Menu: {
            // The menu key reaches the focus widget as a context menu request.
            const CloseWhatOpens byMenuKey;
            const QPoint centre = control.widget->rect().center();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, centre, control.widget->mapToGlobal(centre));
            QApplication::sendEvent(control.widget, &request);
            EXPECT_EQ(QString(byMenuKey), QStringLiteral("QMenu")) << "menu key";
            Activate(window);
            control.widget->setFocus(Qt::TabFocusReason);
            const CloseWhatOpens byShiftF10;
            Press(Qt::Key_F10, Qt::ShiftModifier);
            EXPECT_EQ(QString(byShiftF10), QStringLiteral("QMenu")) << "Shift+F10";
            break;
        }
        case Operation::Type: EXPECT_FALSE(qobject_cast<QLineEdit*>(control.widget)->isReadOnly()); break;
        case Operation::Read: EXPECT_TRUE(qobject_cast<QLineEdit*>(control.widget)->isReadOnly()); break;
        }
        Activate(window);
    }

    // Each control: its accessible name, in the Tab chain, operable. (The chain is
    // walked again when a control was disabled the first time round.)
    void CheckWindow(QWidget* window, QWidget* first, const std::vector<Control>& controls) {
        Activate(window);
        std::vector<QWidget*> chain = TabChain(first);
        for (const Control& control : controls) {
            if (qobject_cast<QComboBox*>(control.widget)) {
                // A list is announced by its entry; its name comes with its label.
                EXPECT_EQ(ListLabel(control.widget), control.name);
            } else {
                EXPECT_EQ(AccessibleText(control.widget, QAccessible::Name), control.name);
            }
            // Tab stops once in a group of radio buttons; the arrows go on from there.
            Control reached = control;
            if (qobject_cast<QRadioButton*>(control.widget))
                for (QRadioButton* radio : control.widget->parentWidget()->findChildren<QRadioButton*>())
                    if (Contains(chain, radio)) reached.widget = radio;
            if (!Contains(chain, reached.widget)) {
                Activate(window);
                chain = TabChain(first);
            }
            EXPECT_TRUE(Contains(chain, reached.widget)) << control.name.toStdString() << " is not reached by Tab";
            Operate(reached, window);
        }
    }
};

TEST_F(KeyboardTest, EveryControlOfTheMainWindowIsNamedReachedAndOperated) {
    TakeMeasurement();
    TMainWindow& m = Main();
    const std::vector<Control> controls = {
        {m.RunButton, "START", Operation::Space},
        {m.ReadButton, "STOP", Operation::Space},
        {m.SpeedButton1, "READ", Operation::Shortcut, QKeySequence(QStringLiteral("Ctrl+R"))},
        {m.SetupButton, "Change instrument settings", Operation::Space},
        {m.OffButton, "OFF", Operation::Space},
        {m.SaveButton, "Save data to hard disc", Operation::Shortcut, QKeySequence(QStringLiteral("Ctrl+S"))},
        {m.LoadButton, "Load data from hard disc", Operation::Shortcut, QKeySequence(QStringLiteral("Ctrl+O"))},
        {m.ExportButton, "Export to an ASCII file", Operation::Shortcut, QKeySequence(QStringLiteral("Ctrl+E"))},
        {m.UnitsButton, "SI -> US", Operation::Shortcut, QKeySequence(QStringLiteral("Ctrl+U"))},
        {m.Button1, "Recent", Operation::Space},
        {m.AlphaDoseCoefficientEdit, "ALPHA Dose Coeff. e(50)", Operation::Type},
        {m.BetaDoseCoefficientEdit, "BETA Dose Coeff. e(50)", Operation::Type},
        {m.BreathingRateEdit, "Breathing Rate", Operation::Type},
        {m.RecalculateButton, "Recalculate Dose", Operation::Shortcut, QKeySequence(Qt::Key_F5)},
        {m.SpectrumPaintBox, "Spectrum", Operation::Menu},
        {m.SerialNumberEdit, "S/N", Operation::Read},
        {m.OperationModeEdit, "Operation mode", Operation::Read},
        {m.UserIDEdit, "User-ID", Operation::Read},
        {m.CountryCodeEdit, "Label 1", Operation::Read},
        {m.RegionCodeEdit, "Label 2", Operation::Read},
        {m.EntryCodeEdit, "Label 3", Operation::Read},
        {m.TimePeriodEdit, "Measurement period", Operation::Read},
        {m.IntervalEdit, "Interval", Operation::Read},
        {m.CommentEdit, "Comment", Operation::Read},
        {m.AlphaExposureEdit, "ALPHA Last Exposure Measurement", Operation::Read},
        {m.AlphaDoseEdit, "ALPHA Last Dose Measurement", Operation::Read},
        {m.BetaExposureEdit, "BETA Last Exposure Measurement", Operation::Read},
        {m.BetaDoseEdit, "BETA Last Dose Measurement", Operation::Read},
        // Last: the list drops down and lets the port go; the time distribution window
        // takes the front.
        {m.PortSelectionComboBox, "COM port", Operation::Drop},
        {m.ShowTimeDistributionButton, "Show time distribution", Operation::Shortcut,
         QKeySequence(QStringLiteral("Ctrl+T"))},
    };
    CheckWindow(&m, m.PortSelectionComboBox, controls);

    // Tab reads the controls top down, the CONTROL and DATA columns first, then the
    // plot, then the read-only displays.
    Activate(&m);
    const std::vector<QWidget*> chain = TabChain(m.PortSelectionComboBox);
    const std::vector<QWidget*> expected = {m.PortSelectionComboBox,
                                            m.RunButton,
                                            m.ReadButton,
                                            m.SpeedButton1,
                                            m.SetupButton,
                                            m.OffButton,
                                            m.SaveButton,
                                            m.LoadButton,
                                            m.ExportButton,
                                            m.UnitsButton,
                                            m.Button1,
                                            m.AlphaDoseCoefficientEdit,
                                            m.BetaDoseCoefficientEdit,
                                            m.BreathingRateEdit,
                                            m.RecalculateButton,
                                            m.ShowTimeDistributionButton,
                                            m.SpectrumPaintBox,
                                            m.SerialNumberEdit};
    ASSERT_GE(chain.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), chain.begin()));

    // The hints name the shortcuts, and so do the descriptions a screen reader reads.
    EXPECT_EQ(m.SaveButton->toolTip(), QStringLiteral("Save data to hard disc (Ctrl+S)"));
    EXPECT_EQ(m.RecalculateButton->toolTip(), QStringLiteral("Recalculate Dose (F5)"));
    EXPECT_EQ(m.UnitsButton->toolTip(), QStringLiteral("Select physical units (Ctrl+U)"));
    EXPECT_EQ(AccessibleText(m.SaveButton, QAccessible::Description),
              QStringLiteral("Save data to hard disc (Ctrl+S)"));
    EXPECT_EQ(AccessibleText(m.RunButton, QAccessible::Description), QStringLiteral("Clear data and run acquisition"));
    EXPECT_EQ(AccessibleText(m.SpeedButton1, QAccessible::Description),
              QStringLiteral("Read data while sampling goes on (Ctrl+R)"));
    EXPECT_TRUE(m.SpeedButton1->toolTip().isEmpty());
}

TEST_F(KeyboardTest, TheSecondaryWindowsAreNamedReachedOperatedAndClosedWithEscape) {
    TakeMeasurement();
    TSetupWindow& s = *SetupWindow;
    s.SetupConnection = Main().Connection;
    const std::vector<Control> setup = {
        {s.UserIDEdit, "User ID", Operation::Type},
        {s.CountryCodeEdit, "Label 1", Operation::Type},
        {s.RegionCodeEdit, "Label 2", Operation::Type},
        {s.EntryCodeEdit, "Label 3", Operation::Type},
        {s.AlarmLevelEdit, "Alarm Level", Operation::Type},
        {s.BreathingRateEdit, "Breathing Rate", Operation::Type},
        {s.AlphaE50Edit, "ALPHA e(50)", Operation::Type},
        {s.BetaE50Edit, "BETA e(50)", Operation::Type},
        {s.BetaDetectionRateEdit, "Beta Detection Rate", Operation::Type},
        {s.SampleIntervalEdit, "Sample Interval", Operation::Type},
        {s.SamplingRadioButton, "Sampling", Operation::Arrow},
        {s.FilterAnalysisRadioButton, "Filter Analysis", Operation::Arrow},
        {s.LockRadioButton, "Lock Button", Operation::Arrow},
        {s.UnlockRadioButton, "Unlock Button", Operation::Arrow},
        {s.BeepCheckBox, "Beep", Operation::Toggle},
        {s.LoadSetupSpeedButton, "Read settings from the instrument", Operation::Space},
        {s.SetupSpeedButton, "Write settings to the instrument", Operation::Space},
        {s.SetTimeSpeedButton, "Set the instrument's clock to the PC's time", Operation::Space},
    };
    CheckWindow(&s, s.UserIDEdit, setup);
    // The picture buttons have no caption: their hint says what the screen reader says.
    for (QToolButton* button : {s.LoadSetupSpeedButton, s.SetupSpeedButton, s.SetTimeSpeedButton})
        EXPECT_EQ(button->toolTip(), AccessibleText(button, QAccessible::Name));
    EXPECT_EQ(AccessibleText(s.AlarmLevelEdit, QAccessible::Description), QStringLiteral("µSv"));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(s.isVisible());

    Main().ShowTimeDistributionButton->click();
    TGraphicWindow& g = *GraphicWindow;
    const std::vector<Control> graphic = {
        {g.ViewSelectionComboBox, "View", Operation::Drop},
        {g.ErrorBarCheckBox, "Show Error Bars", Operation::Toggle},
        {g.GraphicPaintBox, "Time distribution", Operation::Menu},
    };
    CheckWindow(&g, g.ViewSelectionComboBox, graphic);
    g.ViewSelectionComboBox->setFocus();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(g.isVisible());

    TZigBeeControlPanel& z = *ZigBeeControlPanel;
    const std::vector<Control> adapter = {
        {z.ChannelSelectionComboBox, "Select instrument", Operation::Drop},
        {z.CancelButton, "CANCEL", Operation::Space},
        {z.OKButton, "OK", Operation::Space},
    };
    z.ChannelSelectionComboBox->addItem(QStringLiteral("SN:1234"));
    CheckWindow(&z, z.ChannelSelectionComboBox, adapter);
    z.hide();
}

TEST_F(KeyboardTest, EnterInACoefficientFieldRecalculates) {
    TakeMeasurement();
    TMainWindow& m = Main();
    Activate(&m);
    const struct {
        QLineEdit* edit;
        QString text;
        QLineEdit* changes;
    } cases[] = {
        {m.AlphaDoseCoefficientEdit, QStringLiteral("9.40E-5"), m.AlphaDoseEdit},
        {m.BreathingRateEdit, QStringLiteral("16200"), m.AlphaDoseEdit},
        {m.BetaDoseCoefficientEdit, QStringLiteral("3.00E-6"), m.BetaDoseEdit},
    };
    for (const auto& c : cases) {
        const QString before = c.changes->text();
        c.edit->setFocus(Qt::TabFocusReason);
        c.edit->selectAll();
        QTest::keyClicks(c.edit, c.text);
        EXPECT_EQ(c.changes->text(), before) << "typing alone recalculates nothing";
        Press(Qt::Key_Return);
        EXPECT_NE(c.changes->text(), before) << c.text.toStdString();
    }
    // A text that is no number is reported as the recalculate button reports it.
    m.BreathingRateEdit->setFocus(Qt::TabFocusReason);
    m.BreathingRateEdit->setText(QStringLiteral("lots"));
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialogs.Errors().size(), 1);
}

TEST_F(KeyboardTest, StopFromTheKeyboardAsksWithNoFocusedAndNoSendsNothing) {
    TakeMeasurement();
    SetActiveDialogs(nullptr);  // the real message box
    Activate(&Main());
    const int requests = device->Requests();
    QString title, focused;
    QTimer answer;  // answers the box with Space once it is up
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow()) return;
        answer.stop();
        title = box->windowTitle();
        if (auto* button = qobject_cast<QAbstractButton*>(box->focusWidget())) focused = button->text();
        Press(Qt::Key_Space);
        if (box->isVisible()) box->reject();
    });
    answer.start(10);
    Main().ReadButton->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    SetActiveDialogs(&dialogs);
    EXPECT_EQ(title, QStringLiteral("Stop sample"));
    EXPECT_EQ(focused.remove(QLatin1Char('&')), QStringLiteral("No"));
    EXPECT_EQ(device->Requests(), requests);
}

TEST_F(KeyboardTest, ThePlotsSayWhatTheyShowAndTheReadoutFollowsTheArrowKeys) {
    EXPECT_EQ(AccessibleText(Main().SpectrumPaintBox, QAccessible::Description), QStringLiteral("No data"));
    TakeMeasurement();
    const int32_t largest = LargestChannelCount(&Data().ChannelCount);
    const QString spectrum = AccessibleText(Main().SpectrumPaintBox, QAccessible::Description);
    const QString expected =
        QStringLiteral("Alpha spectrum in counts over 60 channels; largest count %1 in channel ").arg(largest);
    EXPECT_TRUE(spectrum.startsWith(expected)) << spectrum.toStdString();

    // With the keyboard on the spectrum, Ctrl+C copies the picture (without the focus frame).
    Activate(&Main());
    Main().SpectrumPaintBox->setFocus(Qt::TabFocusReason);
    QApplication::clipboard()->clear();
    Press(Qt::Key_C, Qt::ControlModifier);
    TSpectrumPaintBox* box = Main().SpectrumPaintBox;
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(copied == RenderPlotImage([box](QPainter& p, int w, int h) { box->PaintPlot(p, w, h); }, box->size()));

    Main().ShowTimeDistributionButton->click();
    TGraphicWindow& g = *GraphicWindow;
    QApplication::processEvents();
    const QString dose = AccessibleText(g.GraphicPaintBox, QAccessible::Description);
    EXPECT_TRUE(dose.startsWith(QStringLiteral("Dose - Alpha in µSv over 24 intervals; largest value ")))
        << dose.toStdString();
    Main().UnitsButton->click();
    EXPECT_TRUE(AccessibleText(g.GraphicPaintBox, QAccessible::Description)
                    .startsWith(QStringLiteral("Dose - Alpha in mrem over 24 intervals")));

    Activate(&g);
    g.GraphicPaintBox->setFocus(Qt::TabFocusReason);
    const struct {
        int key;
        int32_t interval;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2},  {Qt::Key_Left, 1}, {Qt::Key_Left, 1},
                 {Qt::Key_End, 24},  {Qt::Key_Right, 24}, {Qt::Key_Home, 1}};
    for (const auto& step : steps) {
        Press(step.key);
        EXPECT_EQ(g.CursorInterval(), step.interval);
        EXPECT_EQ(g.ValueLabel->text(), IntervalReadout(Results(), g.View, step.interval).Value);
    }
}

TEST_F(KeyboardTest, PicturesAreDrawnForThePixelRatioOfTheScreen) {
    for (QToolButton* button : {Main().SetupButton, Main().RecalculateButton, SetupWindow->SetTimeSpeedButton}) {
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            const QPixmap picture = button->icon().pixmap(QSize(28, 28), ratio);
            EXPECT_EQ(picture.size(), QSize(28, 28) * ratio);
            EXPECT_EQ(picture.devicePixelRatio(), ratio);
        }
    }
    const QIcon icon = Main().ExportButton->icon();
    EXPECT_NE(icon.pixmap(QSize(28, 28), 1.0, QIcon::Disabled).toImage(),
              icon.pixmap(QSize(28, 28), 1.0, QIcon::Normal).toImage());
}

// WCAG's contrast ratio of two colours, 1 to 21.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text colour of a widget and the colour it stands on.
std::pair<QColor, QColor> TextColours(QWidget* widget) {
    const QPalette p = widget->palette();
    if (qobject_cast<QLineEdit*>(widget)) return {p.color(QPalette::Text), p.color(QPalette::Base)};
    if (qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QCheckBox*>(widget) &&
        !qobject_cast<QRadioButton*>(widget))
        return {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
    QWidget* under = widget->parentWidget() ? widget->parentWidget() : widget;
    return {p.color(QPalette::WindowText), under->palette().color(QPalette::Window)};
}

// A dark desktop: light text on near-black, as a dark theme hands it to the program.
class DarkDesktop {
public:
    DarkDesktop() : light_(QApplication::palette()) {
        QPalette dark(QColor(230, 230, 230), QColor(53, 53, 53));
        dark.setColor(QPalette::Base, QColor(25, 25, 25));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        QApplication::setPalette(dark);
    }
    ~DarkDesktop() { QApplication::setPalette(light_); }
    void Lighten() { QApplication::setPalette(light_); }

private:
    QPalette light_;
};

class DarkPaletteTest : private DarkDesktop, public MeasuredAppTest {
protected:
    using DarkDesktop::Lighten;
};

TEST_F(DarkPaletteTest, TheWindowsLookAsUnderALightPaletteAndTheirTextsStayReadable) {
    TakeMeasurement();
    Main().ShowTimeDistributionButton->click();
    SetupWindow->show();
    QApplication::processEvents();

    // Every text of the program's own colours reads at 4.5:1 or better; the red of the
    // alpha channel is the one colour that does not, on any light face.
    QStringList unreadable;
    const std::initializer_list<QWidget*> windows = {MainWindow, GraphicWindow, SetupWindow, ZigBeeControlPanel};
    for (QWidget* window : windows) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QLineEdit*>(widget) &&
                !qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QGroupBox*>(widget))
                continue;
            if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->text().isEmpty()) continue;
            const auto [text, background] = TextColours(widget);
            if (Contrast(text, background) < 4.5 && text != QColor(255, 0, 0))
                unreadable << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                                  AccessibleText(widget, QAccessible::Name);
        }
    }
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(Main().BreathingRateEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(Main().BreathingRateEdit->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(Main().AlphaExposureEdit->palette().color(QPalette::Base), QColor(192, 192, 192));

    // The windows showing the measurement look the same made under either palette.
    SetupWindow->hide();
    const TSetupEntries entries = SetupWindow->Entries();
    const auto pictures = [&] {
        TMainWindow main;
        main.ShowInfoPanel();
        main.ShowResultsPanel();
        TGraphicWindow graphic;
        graphic.OpenFor(&Results());
        TSetupWindow setup;
        setup.ShowEntries(entries);
        QApplication::processEvents();
        return std::vector<QImage>{main.grab().toImage(), graphic.grab().toImage(), setup.grab().toImage()};
    };
    const std::vector<QImage> dark = pictures();
    const QString folder = ScratchDir(QStringLiteral("dark-palette"));
    for (size_t i = 0; i < dark.size(); ++i) dark[i].save(folder + QStringLiteral("/window%1.png").arg(i));
    Lighten();
    const std::vector<QImage> light = pictures();
    for (size_t i = 0; i < dark.size(); ++i) EXPECT_TRUE(dark[i] == light[i]) << "window " << i;
}

}  // namespace
