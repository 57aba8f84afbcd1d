/*
 * Converts between the instrument's setup record (TSetupValues) and the texts of the setup form
 * (TSetupEntries), in metric or US units, and builds the form around them. SetupEntriesFrom
 * formats a record for the edits. SetupValuesFrom reads the texts back in a fixed order, stops at
 * the first entry it cannot accept and names that entry through a member pointer. TSetupWindow
 * stores the unit system and connection in OpenModal. Each non-spontaneous show then loads the
 * instrument's settings, and TransmittSetup writes only when every entry was accepted, marking the
 * refused edit otherwise. The three picture buttons read, write or set the clock through
 * RunHandler.
 */
#include "TalvikSetup.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include "Accessibility.h"
#include "DrawnIcon.h"
#include "RefusedField.h"
#include "WindowUserInterface.h"
#include "evaluation/TalvikCalculations.h"
#include "gui/Dialogs.h"
#include "gui/ErrorReport.h"
#include "ops/Operations.h"
#include "platform/Errors.h"
#include "platform/NumberForms.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(Setup)
};
}  // namespace

namespace {

// The instrument keeps µSv and Sv/Bq; US units show mrem and rem/nCi.
constexpr double AlarmToMillirem = UsDoseFactor;
// 1 mrem is 10 µSv, so an entry in mrem is multiplied by 10 before it is stored: 15 mrem becomes
// 150 µSv.
constexpr double AlarmFromMillirem = 10.0;
constexpr double CoefficientToUs = SvBqToRemNCi;
constexpr double CoefficientFromUs = RemNCiToSvBq;

// An alarm level above this is sent as 20000, not refused.
constexpr int64_t MaxAlarmLevel = 20000;
// The largest value of the instrument's 16-bit settings.
constexpr int64_t MaxWord = 65535;

bool IsUs(uint8_t unitSystem) { return unitSystem == UnitsUS; }

// A whole decimal number as typed. A run of digits too long for 64 bits reads as the
// largest (or smallest) number, so that it is capped or refused like any other large
// entry instead of silently falling back to the default.
bool ReadWholeNumber(const QString& text, int64_t& value) {
    // The fallback matches only an optional sign and digits, with blanks around them. It turns an
    // over-long run into the int64 limit of that sign: "99999999999999999999" reads as the maximum
    // and "-99999999999999999999" as the minimum. Any other text returns false.
    if (TryParseInteger(text, value)) return true;
    static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?)\\d+\\s*$"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch()) return false;
    value = match.captured(1) == QLatin1String("-") ? std::numeric_limits<int64_t>::min()
                                                    : std::numeric_limits<int64_t>::max();
    return true;
}

// A text that is no whole number is refused, never replaced by the setting's default:
// a User ID of "12a" sent as 1 would file a worker's measurements under another worker.
int64_t WholeNumber(const QString& text) {
    int64_t value = 0;
    // TransmittSetup catches this ConversionError and marks the entry that SetupValuesFrom named
    // before reading it.
    if (!ReadWholeNumber(text, value)) throw ConversionError(L10n::tr("'%1' is not a valid integer value").arg(text));
    return value;
}

// A byte setting, capped from above; a negative entry is refused (the instrument would
// otherwise receive its low eight bits).
bool ReadByteSetting(const QString& text, int64_t cap, const QString& name, uint8_t& field, QString& refusal) {
    // The cap limits a large entry rather than refusing it: a Sample Interval of "300" becomes 255
    // and a Beta Detection Rate of "150" becomes 100. An over-long run read as the int64 maximum
    // also becomes the cap, and the int64 minimum is refused as negative.
    const int64_t value = WholeNumber(text);
    if (value < 0) {
        refusal = L10n::tr("%1 must not be negative.").arg(name);
        return false;
    }
    field = static_cast<uint8_t>(std::min(value, cap));
    return true;
}

// Unlike the byte settings, a 16-bit setting out of range is refused, not capped: "70000" and "-1"
// both give the message.
bool ReadWordSetting(const QString& text, const QString& name, uint16_t& field, QString& refusal) {
    const int64_t value = WholeNumber(text);
    if (value < 0 || value > MaxWord) {
        refusal = L10n::tr("%1 must be a whole number from 0 to 65535.").arg(name);
        return false;
    }
    field = static_cast<uint16_t>(value);
    return true;
}

// e(50) in Sv/Bq as the instrument stores it: a single-precision float.
bool ReadCoefficient(const QString& text, uint8_t unitSystem, const QString& name, float& field, QString& refusal) {
    double value = ParseFloat(text);
    // The US conversion comes before the range check, so the limit applies to the value in Sv/Bq
    // that the instrument stores.
    if (IsUs(unitSystem)) value *= CoefficientFromUs;
    // The negated test also refuses NaN, because every comparison with NaN is false; an infinity
    // fails it as well. A value that passes is rounded to float precision by the cast.
    if (!(std::fabs(value) <= FLT_MAX)) {
        refusal = L10n::tr("%1 is too large for the instrument.").arg(name);
        return false;
    }
    field = static_cast<float>(value);
    return true;
}

bool ReadAlarmLevel(const QString& text, uint8_t unitSystem, uint16_t& field, QString& refusal) {
    double value = ParseFloat(text);
    // The US conversion comes before rounding, so 1.5 mrem becomes exactly 15 µSv.
    if (IsUs(unitSystem)) value *= AlarmFromMillirem;
    const int64_t rounded = RoundToInteger(value);
    if (rounded < 0) {
        refusal = L10n::tr("Alarm Level must not be negative.");
        return false;
    }
    // Only the upper end is capped; a negative level was refused above.
    field = static_cast<uint16_t>(std::min(rounded, MaxAlarmLevel));
    return true;
}

// The US flag follows the unit system the window was opened with, not any entry on the form.
uint8_t ModeFlagsFrom(const TSetupEntries& entries, uint8_t unitSystem) {
    uint8_t flags = 0;
    if (entries.Beep) flags |= ModeBeepOn;
    if (entries.ButtonLocked) flags |= ModeButtonLocked;
    if (entries.FilterAnalysis) flags |= ModeFilterAnalysis;
    if (IsUs(unitSystem)) flags |= ModeUsUnits;
    return flags;
}

}  // namespace

QString AlarmLevelUnitText(uint8_t unitSystem) {
    return IsUs(unitSystem) ? QStringLiteral("mrem") : QStringLiteral("µSv");
}

QString DoseCoefficientUnitText(uint8_t unitSystem) {
    return IsUs(unitSystem) ? QStringLiteral("rem/nCi") : QStringLiteral("Sv/Bq");
}

// Each field goes to the text of its own edit. The US branch converts the alarm level to mrem and
// the coefficients to rem/nCi. The coefficients are widened to double before scaling, so the
// product is not computed in float precision.
TSetupEntries SetupEntriesFrom(const TSetupValues& setup, uint8_t unitSystem) {
    TSetupEntries entries;
    entries.UserId = FormatInteger(setup.UserId);
    entries.BetaDetectionRate = FormatInteger(setup.BetaDetectionRate);
    entries.CountryCode = FormatInteger(setup.CountryCode);
    entries.RegionCode = FormatInteger(setup.RegionCode);
    entries.EntryCode = FormatInteger(setup.EntryCode);
    entries.SampleInterval = FormatInteger(setup.StorageInterval);
    entries.Beep = (setup.ModeFlags & ModeBeepOn) != 0;
    entries.FilterAnalysis = (setup.ModeFlags & ModeFilterAnalysis) != 0;
    entries.ButtonLocked = (setup.ModeFlags & ModeButtonLocked) != 0;
    entries.BreathingRate = FormatInteger(setup.BreathingRate);
    if (IsUs(unitSystem)) {
        entries.AlarmLevel = FormatFixed(setup.AlarmLevel * AlarmToMillirem, 7, 1);
        entries.AlphaE50 = FormatExponent(double(setup.AlphaDoseCoefficient) * CoefficientToUs, 3, 1);
        entries.BetaE50 = FormatExponent(double(setup.BetaDoseCoefficient) * CoefficientToUs, 3, 1);
    } else {
        entries.AlarmLevel = FormatInteger(setup.AlarmLevel);
        entries.AlphaE50 = FormatExponent(setup.AlphaDoseCoefficient, 3, 1);
        entries.BetaE50 = FormatExponent(setup.BetaDoseCoefficient, 3, 1);
    }
    return entries;
}

// Returns an empty string when every entry was accepted; otherwise it returns the refusal text and
// leaves *refused on the entry concerned. refused may be null. The && chain stops at the first
// false, so later fields keep their zero.
QString SetupValuesFrom(const TSetupEntries& entries, uint8_t unitSystem, TSetupValues& setup,
                        QString TSetupEntries::** refused) {
    std::memset(&setup, 0, sizeof setup);  // AlphaCoefficientAux and padding stay 0
    QString refusal;
    // Each step names its entry first, so that a refusal or a text that is no number
    // leaves it named.
    const auto at = [refused](QString TSetupEntries::*next) {
        if (refused) *refused = next;
        return true;
    };
    const bool accepted =
        at(&TSetupEntries::SampleInterval) &&
        ReadByteSetting(entries.SampleInterval, 255, L10n::tr("Sample Interval"), setup.StorageInterval, refusal) &&
        at(&TSetupEntries::BetaDetectionRate) &&
        ReadByteSetting(entries.BetaDetectionRate, 100, L10n::tr("Beta Detection Rate"), setup.BetaDetectionRate,
                        refusal) &&
        at(&TSetupEntries::UserId) && ReadWordSetting(entries.UserId, L10n::tr("User ID"), setup.UserId, refusal) &&
        at(&TSetupEntries::CountryCode) &&
        ReadByteSetting(entries.CountryCode, 255, L10n::tr("Label 1"), setup.CountryCode, refusal) &&
        at(&TSetupEntries::RegionCode) &&
        ReadByteSetting(entries.RegionCode, 255, L10n::tr("Label 2"), setup.RegionCode, refusal) &&
        at(&TSetupEntries::EntryCode) &&
        ReadByteSetting(entries.EntryCode, 255, L10n::tr("Label 3"), setup.EntryCode, refusal) &&
        at(&TSetupEntries::BreathingRate) &&
        ReadWordSetting(entries.BreathingRate, L10n::tr("Breathing Rate"), setup.BreathingRate, refusal) &&
        at(&TSetupEntries::AlphaE50) &&
        ReadCoefficient(entries.AlphaE50, unitSystem, L10n::tr("ALPHA e(50)"), setup.AlphaDoseCoefficient, refusal) &&
        at(&TSetupEntries::BetaE50) &&
        ReadCoefficient(entries.BetaE50, unitSystem, L10n::tr("BETA e(50)"), setup.BetaDoseCoefficient, refusal) &&
        at(&TSetupEntries::AlarmLevel) && ReadAlarmLevel(entries.AlarmLevel, unitSystem, setup.AlarmLevel, refusal);
    // The mode flags come from check and radio buttons, which cannot be refused, so they are set
    // even when an entry was refused.
    setup.ModeFlags = ModeFlagsFrom(entries, unitSystem);
    // *refused is cleared only on success; after a refusal it must keep naming the entry for the
    // caller.
    if (accepted && refused) *refused = nullptr;
    return accepted ? QString() : refusal;
}

// ---------------------------------------------------------------------------------
// The form

namespace {

// The style hint lets the font system pick a sans-serif face when the named one is missing. The
// size is in pixels, so the fixed layout below fits at any dots-per-inch setting.
QFont SetupFont(int pixelSize) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

constexpr int ClientWidth = 387;
constexpr int ClientHeight = 495;
constexpr int LabelLeft = 16;
constexpr int EditWidth = 70;
constexpr int EditHeight = 21;
constexpr int FirstRowTop = 46;
constexpr int RowStep = 30;
// The ten rows from 46 in steps of 30 end at 346, so the groups start at 350 and the bottom row at
// 350 + 76 + 12 = 438. The 39-pixel buttons then end at 477, inside the height of 495.
constexpr int GroupTop = FirstRowTop + 10 * RowStep + 4;
constexpr int GroupWidth = 172;
constexpr int GroupHeight = 76;
constexpr int BottomRowTop = GroupTop + GroupHeight + 12;

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    // adjustSize makes the label exactly as large as its text, so the unit labels sit right after
    // it.
    label->adjustSize();
    return label;
}

enum class Picture { Download, Upload, Clock };

// An arrow into (download) or out of (upload) a tray: settings travel between the
// instrument and the PC.
void DrawTrayArrow(QPainter& p, bool down) {
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPolyline(QPolygonF({QPointF(4, 17), QPointF(4, 24), QPointF(24, 24), QPointF(24, 17)}));
    p.setPen(Qt::NoPen);
    p.setBrush(down ? QColor(0, 128, 0) : QColor(0, 0, 255));
    QPainterPath arrow;
    if (down) {
        arrow.addPolygon(QPolygonF({QPointF(11, 3), QPointF(17, 3), QPointF(17, 11), QPointF(21, 11), QPointF(14, 20),
                                    QPointF(7, 11), QPointF(11, 11)}));
    } else {
        arrow.addPolygon(QPolygonF({QPointF(11, 20), QPointF(17, 20), QPointF(17, 12), QPointF(21, 12), QPointF(14, 3),
                                    QPointF(7, 12), QPointF(11, 12)}));
    }
    p.drawPath(arrow);
}

void DrawClock(QPainter& p) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3.5, 3.5, 21, 21));
    // Hours 0, 3, 6 and 9 give angles of 0°, 90°, 180° and 270°, drawn as ticks from radius 8 to
    // radius 10 around the centre (14, 14). The black hand points to 12 and the red one towards
    // (19, 17).
    for (int hour = 0; hour < 12; hour += 3) {
        const double angle = hour * M_PI / 6;
        p.drawLine(QPointF(14 + 8 * std::sin(angle), 14 - 8 * std::cos(angle)),
                   QPointF(14 + 10 * std::sin(angle), 14 - 10 * std::cos(angle)));
    }
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(14, 14), QPointF(14, 7));
    p.setPen(QPen(QColor(255, 0, 0), 1.5));
    p.drawLine(QPointF(14, 14), QPointF(19, 17));
}

QIcon ButtonPicture(Picture picture) {
    // The picture is captured by value, so the painting function stays valid after this call
    // returns.
    return DrawnIcon([picture](QPainter& p) {
        switch (picture) {
        case Picture::Download: DrawTrayArrow(p, true); break;
        case Picture::Upload: DrawTrayArrow(p, false); break;
        case Picture::Clock: DrawClock(p); break;
        }
    });
}

// The buttons show pictures only; their hint says what they do, and a screen reader
// is told the same.
QToolButton* MakePictureButton(QWidget* parent, Picture picture, int left, int top, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setIcon(ButtonPicture(picture));
    button->setIconSize(QSize(28, 28));
    // BuildCommandButtons spaces the buttons by this 58-pixel width.
    button->setGeometry(left, top, 58, 39);
    button->setToolTip(name);
    MakeKeyboardOperable(button);
    Describe(button, name);
    return button;
}

QRadioButton* MakeRadio(QGroupBox* group, const QString& text, int top) {
    // The radio buttons of one group box are siblings, so Qt's auto-exclusivity lets only one of
    // them be checked.
    auto* radio = new QRadioButton(text, group);
    radio->move(12, top);
    radio->adjustSize();
    return radio;
}

}  // namespace

TSetupWindow::TSetupWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(L10n::tr("Talvik Setup"));
    setFont(SetupFont(13));
    setFixedSize(ClientWidth, ClientHeight);
    UseDesignPalette(this);

    // Panel1 has to exist before the Build methods run, because every control is created as its
    // child.
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, ClientWidth, ClientHeight);

    Label7 = MakeLabel(Panel1, L10n::tr("SETUP"), LabelLeft, 8);
    Label7->setFont(SetupFont(17));
    Label7->adjustSize();
    Bevel1 = new QFrame(Panel1);
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(8, 30, ClientWidth - 16, 4);

    BuildSettingRows();
    BuildModeControls();
    BuildCommandButtons();
}

void TSetupWindow::BuildSettingRows() {
    // Each row names the members the loop fills, through member pointers. The rows appear from top
    // to bottom in table order, and a row without a unit member gets no unit label. The alarm
    // level and e(50) unit texts start metric; ShowUnitLabels replaces them after a load.
    const struct {
        QLabel* TSetupWindow::*label;
        QLineEdit* TSetupWindow::*edit;
        QLabel* TSetupWindow::*unit;
        QString text;
        QString unitText;
    } rows[] = {
        {&TSetupWindow::UserIDLabel, &TSetupWindow::UserIDEdit, nullptr, L10n::tr("User ID"), {}},
        {&TSetupWindow::CountryCodeLabel, &TSetupWindow::CountryCodeEdit, nullptr, L10n::tr("Label 1"), {}},
        {&TSetupWindow::RegionCodeLabel, &TSetupWindow::RegionCodeEdit, nullptr, L10n::tr("Label 2"), {}},
        {&TSetupWindow::EntryCodeLabel, &TSetupWindow::EntryCodeEdit, nullptr, L10n::tr("Label 3"), {}},
        {&TSetupWindow::AlarmLevelLabel, &TSetupWindow::AlarmLevelEdit, &TSetupWindow::AlarmLevelUnitLabel,
         L10n::tr("Alarm Level"), QStringLiteral("µSv")},
        {&TSetupWindow::BreathingRateLabel, &TSetupWindow::BreathingRateEdit, &TSetupWindow::BreathingRateUnitLabel,
         L10n::tr("Breathing Rate"), QStringLiteral("m³/a")},
        {&TSetupWindow::AlphaE50Label, &TSetupWindow::AlphaE50Edit, &TSetupWindow::AlphaE50UnitLabel,
         L10n::tr("ALPHA e(50)"), QStringLiteral("Sv/Bq")},
        {&TSetupWindow::BetaE50Label, &TSetupWindow::BetaE50Edit, &TSetupWindow::BetaE50UnitLabel,
         L10n::tr("BETA e(50)"), QStringLiteral("Sv/Bq")},
        {&TSetupWindow::Label1, &TSetupWindow::BetaDetectionRateEdit, &TSetupWindow::Label4,
         L10n::tr("Beta Detection Rate"), QStringLiteral("%")},
        {&TSetupWindow::SampleIntervalLabel, &TSetupWindow::SampleIntervalEdit, &TSetupWindow::Label2,
         L10n::tr("Sample Interval"), QStringLiteral("min")},
    };
    // The edits line up after the widest label in whatever font the system gives.
    int labelWidth = 0;
    // The dialog's font metrics are those of SetupFont(13), which the labels inherit, so the
    // measured widths match the labels as shown.
    for (const auto& row : rows) labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(row.text));
    const int editLeft = LabelLeft + labelWidth + 12;
    int top = FirstRowTop;
    for (const auto& row : rows) {
        // Assigns the new label to the row's member and to the local at once.
        QLabel* label = this->*row.label = MakeLabel(Panel1, row.text, LabelLeft, top + 3);
        QLineEdit* edit = this->*row.edit = new QLineEdit(Panel1);
        edit->setGeometry(editLeft, top, EditWidth, EditHeight);
        label->setBuddy(edit);
        Describe(edit, row.text, row.unitText);
        // The unit label stands 6 pixels right of the edit, on the same baseline offset as the
        // row's label.
        if (row.unit) this->*row.unit = MakeLabel(Panel1, row.unitText, editLeft + EditWidth + 6, top + 3);
        top += RowStep;
    }
}

// Both group boxes share a top. The second is placed with the same right margin as the left one
// has: x = 387 - 16 - 172 = 199. Neither radio button is checked here; ShowEntries checks one of
// each pair after a load.
void TSetupWindow::BuildModeControls() {
    PumpModeGroupBox = new QGroupBox(L10n::tr("Pump Mode"), Panel1);
    PumpModeGroupBox->setGeometry(LabelLeft, GroupTop, GroupWidth, GroupHeight);
    SamplingRadioButton = MakeRadio(PumpModeGroupBox, L10n::tr("Sampling"), 24);
    FilterAnalysisRadioButton = MakeRadio(PumpModeGroupBox, L10n::tr("Filter Analysis"), 48);

    ButtonBodeGroupBox = new QGroupBox(L10n::tr("Push Button"), Panel1);
    ButtonBodeGroupBox->setGeometry(ClientWidth - LabelLeft - GroupWidth, GroupTop, GroupWidth, GroupHeight);
    LockRadioButton = MakeRadio(ButtonBodeGroupBox, L10n::tr("Lock Button"), 24);
    UnlockRadioButton = MakeRadio(ButtonBodeGroupBox, L10n::tr("Unlock Button"), 48);

    BeepCheckBox = new QCheckBox(L10n::tr("Beep"), Panel1);
    BeepCheckBox->move(LabelLeft + 12, BottomRowTop + 10);
    BeepCheckBox->adjustSize();
}

void TSetupWindow::BuildCommandButtons() {
    // The buttons are 58 wide with 14 pixels between them and end at the panel's right margin:
    // they start at 169, 241 and 313, and the last ends at 371.
    const int right = ClientWidth - LabelLeft;
    LoadSetupSpeedButton = MakePictureButton(Panel1, Picture::Download, right - 3 * 58 - 2 * 14, BottomRowTop,
                                             L10n::tr("Read settings from the instrument"));
    SetupSpeedButton = MakePictureButton(Panel1, Picture::Upload, right - 2 * 58 - 14, BottomRowTop,
                                         L10n::tr("Write settings to the instrument"));
    SetTimeSpeedButton = MakePictureButton(Panel1, Picture::Clock, right - 58, BottomRowTop,
                                           L10n::tr("Set the instrument's clock to the PC's time"));
    connect(LoadSetupSpeedButton, &QToolButton::clicked, this, [this] { RunHandler([this] { LoadSetup(); }); });
    connect(SetupSpeedButton, &QToolButton::clicked, this, [this] { RunHandler([this] { TransmittSetup(); }); });
    connect(SetTimeSpeedButton, &QToolButton::clicked, this, [this] { RunHandler([this] { SetRTC(); }); });
}

void TSetupWindow::OpenModal(uint8_t unitSystem, const TComPort& connection) {
    // Both are stored before exec, because the load that showEvent starts inside exec reads them.
    SetupUnitSystem = unitSystem;
    SetupConnection = connection;
    // rect() is the client area, so this centres the client area, not the frame, on the screen's
    // available area.
    if (QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
    exec();
}

// Each opening starts from what the instrument holds. A spontaneous show (the window
// restored by the window system) is not an opening.
void TSetupWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base show runs first, so the window is on screen while the load runs.
    if (!event->spontaneous()) RunHandler([this] { LoadSetup(); });
}

// Collects the raw texts and button states; no text is read as a number here.
TSetupEntries TSetupWindow::Entries() const {
    TSetupEntries entries;
    entries.UserId = UserIDEdit->text();
    entries.CountryCode = CountryCodeEdit->text();
    entries.RegionCode = RegionCodeEdit->text();
    entries.EntryCode = EntryCodeEdit->text();
    entries.AlarmLevel = AlarmLevelEdit->text();
    entries.BreathingRate = BreathingRateEdit->text();
    entries.AlphaE50 = AlphaE50Edit->text();
    entries.BetaE50 = BetaE50Edit->text();
    entries.BetaDetectionRate = BetaDetectionRateEdit->text();
    entries.SampleInterval = SampleIntervalEdit->text();
    entries.Beep = BeepCheckBox->isChecked();
    entries.FilterAnalysis = FilterAnalysisRadioButton->isChecked();
    entries.ButtonLocked = LockRadioButton->isChecked();
    return entries;
}

void TSetupWindow::ShowEntries(const TSetupEntries& entries) {
    UserIDEdit->setText(entries.UserId);
    BetaDetectionRateEdit->setText(entries.BetaDetectionRate);
    CountryCodeEdit->setText(entries.CountryCode);
    RegionCodeEdit->setText(entries.RegionCode);
    EntryCodeEdit->setText(entries.EntryCode);
    SampleIntervalEdit->setText(entries.SampleInterval);
    BeepCheckBox->setChecked(entries.Beep);
    (entries.FilterAnalysis ? FilterAnalysisRadioButton : SamplingRadioButton)->setChecked(true);
    (entries.ButtonLocked ? LockRadioButton : UnlockRadioButton)->setChecked(true);
    BreathingRateEdit->setText(entries.BreathingRate);
    AlarmLevelEdit->setText(entries.AlarmLevel);
    AlphaE50Edit->setText(entries.AlphaE50);
    BetaE50Edit->setText(entries.BetaE50);
}

void TSetupWindow::ShowUnitLabels() {
    AlarmLevelUnitLabel->setText(AlarmLevelUnitText(SetupUnitSystem));
    AlphaE50UnitLabel->setText(DoseCoefficientUnitText(SetupUnitSystem));
    BetaE50UnitLabel->setText(DoseCoefficientUnitText(SetupUnitSystem));
    // µSv and mrem, or Sv/Bq and rem/nCi, differ in width, so each label is resized to its new
    // text.
    for (QLabel* unit : {AlarmLevelUnitLabel, AlphaE50UnitLabel, BetaE50UnitLabel}) unit->adjustSize();
    // The edits' accessible descriptions were set to the metric unit texts when the rows were
    // built; here they follow the unit system.
    AlarmLevelEdit->setAccessibleDescription(AlarmLevelUnitLabel->text());
    AlphaE50Edit->setAccessibleDescription(AlphaE50UnitLabel->text());
    BetaE50Edit->setAccessibleDescription(BetaE50UnitLabel->text());
}

void TSetupWindow::LoadSetup() {
    TSetupValues setup;
    std::memset(&setup, 0, sizeof setup);
    // Only a model 3 from firmware 10 reports its beta detection rate; every other
    // instrument shows the rate a write would send for an empty entry.
    setup.BetaDetectionRate = 100;
    // Passed to Report, which tells the operator the outcome of the read.
    TWindowUserInterface ui;
    const TOutcome outcome = ReadInstrumentSetup(SetupConnection, setup);
    Report(ui, outcome);
    // After a failed read the edits keep what they showed before.
    if (outcome.Code != ResultOk) return;
    // Writing the texts also removes any refusal mark, because the mark goes with the field's next
    // text change.
    ShowEntries(SetupEntriesFrom(setup, SetupUnitSystem));
    ShowUnitLabels();
}

// A null entry matches no member pointer and gives nullptr, as does any entry that has no edit.
QLineEdit* TSetupWindow::EditOf(QString TSetupEntries::*entry) const {
    const std::pair<QString TSetupEntries::*, QLineEdit*> edits[] = {
        {&TSetupEntries::UserId, UserIDEdit},
        {&TSetupEntries::CountryCode, CountryCodeEdit},
        {&TSetupEntries::RegionCode, RegionCodeEdit},
        {&TSetupEntries::EntryCode, EntryCodeEdit},
        {&TSetupEntries::AlarmLevel, AlarmLevelEdit},
        {&TSetupEntries::BreathingRate, BreathingRateEdit},
        {&TSetupEntries::AlphaE50, AlphaE50Edit},
        {&TSetupEntries::BetaE50, BetaE50Edit},
        {&TSetupEntries::BetaDetectionRate, BetaDetectionRateEdit},
        {&TSetupEntries::SampleInterval, SampleIntervalEdit},
    };
    for (const auto& [member, edit] : edits)
        if (member == entry) return edit;
    return nullptr;
}

// An entry that cannot be read or sent keeps the focus, marked, and nothing is sent.
void TSetupWindow::TransmittSetup() {
    TSetupValues setup;
    // Stays null only if SetupValuesFrom never reached its first entry.
    QString TSetupEntries::*refused = nullptr;
    QString refusal;
    try {
        refusal = SetupValuesFrom(Entries(), SetupUnitSystem, setup, &refused);
    } catch (const ConversionError& error) {
        QLineEdit* edit = EditOf(refused);
        // An error with no field to blame goes on to the general error report unchanged.
        if (!edit) throw;
        // An example in the field's own form: what a read would show there, the
        // instrument's defaults for the whole numbers.
        TSetupValues example{};
        example.StorageInterval = 60;
        example.BetaDetectionRate = 100;
        example.UserId = example.CountryCode = example.RegionCode = example.EntryCode = 1;
        example.BreathingRate = DefaultBreathingRate;
        example.AlarmLevel = 150;
        example.AlphaDoseCoefficient = 4.7e-5f;
        example.BetaDoseCoefficient = 1.5e-7f;
        // .*refused picks the example text of the same entry, in the current unit system: "60" for
        // Sample Interval, for instance. RefuseField marks the edit and throws, so nothing is
        // written.
        RefuseField(edit, edit->accessibleName(), error.text(), SetupEntriesFrom(example, SetupUnitSystem).*refused);
    }
    if (!refusal.isEmpty()) {
        // A refused entry (a negative value, or one out of range or too large) is marked and
        // explained, and the method returns before anything is sent.
        if (QLineEdit* edit = EditOf(refused)) MarkRefusedField(edit);
        ActiveDialogs().ShowMessage(refusal);
        return;
    }
    TWindowUserInterface ui;
    // Reached only when every entry was accepted, so the record sent is complete.
    Report(ui, WriteInstrumentSetup(SetupConnection, setup));
}

void TSetupWindow::SetRTC() {
    // The instrument's clock is set from the PC's time over the stored connection, and Report
    // shows the outcome.
    TWindowUserInterface ui;
    Report(ui, SetClock(SetupConnection));
}
