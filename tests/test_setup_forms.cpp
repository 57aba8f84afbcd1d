// The setup window's conversions between the instrument's settings and the entries the
// operator edits, in SI and US units.
#include <functional>

#include "gui/ErrorReport.h"
#include "support/Seams.h"
#include "windows/TalvikSetup.h"

namespace {

// Unit-system codes as SetupEntriesFrom, SetupValuesFrom and the unit-label functions take them.
constexpr uint8_t SI = 0;
constexpr uint8_t US = 1;

// Settings as the instrument would report them. The three parameters vary per case, and every
// other field has a fixed value that the SI round-trip test expects back unchanged.
TSetupValues InstrumentSetup(uint16_t alarmLevel = 1000, float alpha = 4.7e-5f, float beta = 1.5e-7f) {
    // Value-initialised, so fields not set below, such as AlphaCoefficientAux, start at zero; the
    // SI round trip expects that zero back.
    TSetupValues setup{};
    setup.UserId = 17;
    setup.CountryCode = 49;
    setup.RegionCode = 7;
    setup.EntryCode = 3;
    setup.ModeFlags = ModeBeepOn;
    setup.StorageInterval = 10;
    setup.AlarmLevel = alarmLevel;
    setup.BreathingRate = 7300;
    setup.AlphaDoseCoefficient = alpha;
    setup.BetaDoseCoefficient = beta;
    setup.BetaDetectionRate = 50;
    return setup;
}

// Entries that are all acceptable; each case changes one of them.
TSetupEntries ValidEntries() { return SetupEntriesFrom(InstrumentSetup(), SI); }

using Edit = std::function<void(TSetupEntries&)>;

class SetupForms : public SeamTest {};

// US entries are the SI values converted. The alarm level is divided by 10 with one decimal (100 →
// "10.0", 65535 → "6553.5"). Each coefficient is divided by 0.00027, the factor the write-back
// tests multiply by, and shown with three significant digits: 4.7e-5 / 0.00027 = 1.7407e-1 →
// "1.74E-1", and 1.5e-7 / 0.00027 = 5.556e-4 → "5.56E-4". SI coefficients keep the same form for
// zero ("0.00E+0") and for two-digit exponents ("1.00E-12").
TEST_F(SetupForms, ShowsTheInstrumentsSettingsInEitherUnitSystem) {
    struct Case {
        uint8_t units;
        uint16_t alarm;
        float alpha, beta;
        const char *alarmText, *alphaText, *betaText;
    } cases[] = {
        {SI, 100, 4.7e-5f, 1.5e-7f, "100", "4.70E-5", "1.50E-7"},
        {US, 100, 4.7e-5f, 1.5e-7f, "10.0", "1.74E-1", "5.56E-4"},
        {US, 65535, 1.0e-9f, 2.5e-6f, "6553.5", "3.70E-6", "9.26E-3"},
        {SI, 0, 0.0f, 1.0e-12f, "0", "0.00E+0", "1.00E-12"},
    };
    for (const Case& c : cases) {
        // The alarm text labels a failing case; no two cases share it.
        SCOPED_TRACE(c.alarmText);
        const TSetupEntries entries = SetupEntriesFrom(InstrumentSetup(c.alarm, c.alpha, c.beta), c.units);
        EXPECT_EQ(entries.AlarmLevel, QString::fromLatin1(c.alarmText));
        EXPECT_EQ(entries.AlphaE50, QString::fromLatin1(c.alphaText));
        EXPECT_EQ(entries.BetaE50, QString::fromLatin1(c.betaText));
    }
    // The unit labels follow the same unit code as the entries.
    EXPECT_EQ(AlarmLevelUnitText(SI), QStringLiteral("µSv"));
    EXPECT_EQ(AlarmLevelUnitText(US), QStringLiteral("mrem"));
    EXPECT_EQ(DoseCoefficientUnitText(SI), QStringLiteral("Sv/Bq"));
    EXPECT_EQ(DoseCoefficientUnitText(US), QStringLiteral("rem/nCi"));
}

TEST_F(SetupForms, ModeFlagsBecomeTheChecksAndComeBackWithTheUnitBit) {
    // Flags 0 to 7 run through every combination of the three bits the window has checks for.
    for (uint8_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        TSetupValues setup = InstrumentSetup();
        // Both writes below must drop the added 0x18 bits, since the written flags are expected to
        // equal flags alone.
        setup.ModeFlags = flags | 0x18;  // bits the window has no control for
        const TSetupEntries entries = SetupEntriesFrom(setup, SI);
        EXPECT_EQ(entries.Beep, (flags & ModeBeepOn) != 0);
        EXPECT_EQ(entries.ButtonLocked, (flags & ModeButtonLocked) != 0);
        EXPECT_EQ(entries.FilterAnalysis, (flags & ModeFilterAnalysis) != 0);
        TSetupValues written{};
        // An empty string means success; a refusal returns its message instead.
        ASSERT_EQ(SetupValuesFrom(entries, SI, written), QString());
        EXPECT_EQ(written.ModeFlags, flags);
        // The same entries written in US units differ only by ModeUsUnits, so the unit bit comes
        // from the unit code passed in, not from the entries.
        ASSERT_EQ(SetupValuesFrom(entries, US, written), QString());
        EXPECT_EQ(written.ModeFlags, flags | ModeUsUnits);
    }
}

// SI text round-trips exactly: "4.70E-5" parses back to the same float as 4.7e-5f, so the floats
// can be compared with plain equality.
TEST_F(SetupForms, AnSiReadWritesBackUnchanged) {
    const TSetupValues read = InstrumentSetup(150, 4.7e-5f, 1.5e-7f);
    TSetupValues written{};
    ASSERT_EQ(SetupValuesFrom(SetupEntriesFrom(read, SI), SI, written), QString());
    EXPECT_EQ(written.UserId, 17);
    EXPECT_EQ(written.CountryCode, 49);
    EXPECT_EQ(written.RegionCode, 7);
    EXPECT_EQ(written.EntryCode, 3);
    EXPECT_EQ(written.StorageInterval, 10);
    EXPECT_EQ(written.AlarmLevel, 150);
    EXPECT_EQ(written.BreathingRate, 7300);
    EXPECT_EQ(written.BetaDetectionRate, 50);
    EXPECT_EQ(written.AlphaDoseCoefficient, 4.7e-5f);
    EXPECT_EQ(written.BetaDoseCoefficient, 1.5e-7f);
    EXPECT_EQ(written.AlphaCoefficientAux, 0);
}

TEST_F(SetupForms, AUsReadWritesBackTheDisplayedValuesInSiUnits) {
    TSetupValues written{};
    ASSERT_EQ(SetupValuesFrom(SetupEntriesFrom(InstrumentSetup(100), US), US, written), QString());
    // 100 showed as "10.0" and comes back exactly as 100.
    EXPECT_EQ(written.AlarmLevel, 100);
    // e(50) comes back as shown, 1.74E-1 rem/nCi, not as the instrument held it.
    EXPECT_EQ(written.AlphaDoseCoefficient, static_cast<float>(1.74e-1 * 0.00027));
    // Three shown digits cost precision: 1.74E-1 × 0.00027 = 4.698E-5, against the 4.7E-5 that was
    // read.
    EXPECT_NEAR(written.AlphaDoseCoefficient, 4.698e-5, 1e-12);
    EXPECT_EQ(written.BetaDoseCoefficient, static_cast<float>(5.56e-4 * 0.00027));
    // A US write sets the unit bit in the mode flags.
    EXPECT_EQ(written.ModeFlags & ModeUsUnits, ModeUsUnits);
}

// Halves round to even: "150.5" → 150 and "151.5" → 152. US entries are first multiplied by 10, so
// "12.25" is 122.5 → 122 and "12.35" is 123.5 → 124. Anything above 20000 is sent as 20000, even
// "1E300" or US "2500". "-0.4" rounds to 0 and is accepted.
TEST_F(SetupForms, AlarmLevelRoundsHalvesToEvenAndIsCapped) {
    struct Case {
        uint8_t units;
        const char* text;
        uint16_t sent;
    } cases[] = {
        {SI, "150.5", 150},   {SI, "151.5", 152},   {SI, "150.49", 150},  {SI, "-0.4", 0},
        {SI, "20000", 20000}, {SI, "25000", 20000}, {SI, "1E300", 20000}, {US, "12.25", 122},
        {US, "12.35", 124},   {US, "2500", 20000},  {US, "0.04", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TSetupEntries entries = ValidEntries();
        entries.AlarmLevel = QString::fromLatin1(c.text);
        TSetupValues written{};
        ASSERT_EQ(SetupValuesFrom(entries, c.units, written), QString());
        EXPECT_EQ(written.AlarmLevel, c.sent);
    }
}

TEST_F(SetupForms, WholeNumberEntriesThatAreNoWholeNumberAreRefusedAndLargeOnesCapped) {
    // Never the default in their place: a User ID of "12a" sent as 1 would file the
    // worker's measurements under another user ID.
    const Edit fields[] = {
        [](TSetupEntries& e) { e.SampleInterval = "12.5"; }, [](TSetupEntries& e) { e.BetaDetectionRate = ""; },
        [](TSetupEntries& e) { e.UserId = "12a"; },          [](TSetupEntries& e) { e.UserId = "  "; },
        [](TSetupEntries& e) { e.CountryCode = "abc"; },     [](TSetupEntries& e) { e.RegionCode = "1e3"; },
        [](TSetupEntries& e) { e.EntryCode = "0x10"; },      [](TSetupEntries& e) { e.BreathingRate = "8100,5"; },
    };
    // Each entry that is not a plain whole number throws ConversionError and is never replaced by
    // a default: a fraction, an empty or blank text, letters, exponent form, hexadecimal, or a
    // decimal comma.
    for (size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(i);
        TSetupEntries entries = ValidEntries();
        fields[i](entries);
        TSetupValues written{};
        EXPECT_THROW(SetupValuesFrom(entries, SI, written), ConversionError);
    }

    // The byte fields and the beta detection rate are capped above their top rather than refused.
    // BetaDetectionRate is capped at 100 and the byte fields at 255, even for a 20-digit number.
    // Blanks and a leading plus around a number are accepted, although blanks alone were refused
    // above. User ID 65535 and a breathing rate of 0 pass unchanged.
    struct Case {
        Edit edit;
        std::function<int(const TSetupValues&)> field;
        int sent;
    } caps[] = {
        {[](TSetupEntries& e) { e.BetaDetectionRate = "150"; }, [](auto& s) { return s.BetaDetectionRate; }, 100},
        {[](TSetupEntries& e) { e.SampleInterval = "300"; }, [](auto& s) { return s.StorageInterval; }, 255},
        {[](TSetupEntries& e) { e.SampleInterval = "99999999999999999999"; }, [](auto& s) { return s.StorageInterval; },
         255},
        {[](TSetupEntries& e) { e.CountryCode = "256"; }, [](auto& s) { return s.CountryCode; }, 255},
        {[](TSetupEntries& e) { e.RegionCode = " +255 "; }, [](auto& s) { return s.RegionCode; }, 255},
        {[](TSetupEntries& e) { e.EntryCode = "1000"; }, [](auto& s) { return s.EntryCode; }, 255},
        {[](TSetupEntries& e) { e.UserId = "65535"; }, [](auto& s) { return s.UserId; }, 65535},
        {[](TSetupEntries& e) { e.BreathingRate = "0"; }, [](auto& s) { return s.BreathingRate; }, 0},
    };
    for (size_t i = 0; i < std::size(caps); ++i) {
        SCOPED_TRACE(i);
        TSetupEntries entries = ValidEntries();
        caps[i].edit(entries);
        TSetupValues written{};
        ASSERT_EQ(SetupValuesFrom(entries, SI, written), QString());
        EXPECT_EQ(caps[i].field(written), caps[i].sent);
    }
}

// Refusals return a message naming the field; RegionCode's message calls it "Label 2". The 16-bit
// fields refuse values past 65535 instead of capping them. A negative value is refused however
// large its magnitude. An alarm of -0.6 is refused, while -0.4 was sent as 0. A coefficient beyond
// float range is too large even when negative, and in US units the factor 0.00027 does not bring
// -1E300 within range.
TEST_F(SetupForms, EntriesTheFieldsCannotCarryAreRefusedByName) {
    struct Case {
        Edit edit;
        uint8_t units;
        const char* refusal;
    } cases[] = {
        {[](TSetupEntries& e) { e.UserId = "-1"; }, SI, "User ID must be a whole number from 0 to 65535."},
        {[](TSetupEntries& e) { e.UserId = "65536"; }, SI, "User ID must be a whole number from 0 to 65535."},
        {[](TSetupEntries& e) { e.UserId = "99999999999999999999"; }, SI,
         "User ID must be a whole number from 0 to 65535."},
        {[](TSetupEntries& e) { e.BreathingRate = "70000"; }, SI,
         "Breathing Rate must be a whole number from 0 to 65535."},
        {[](TSetupEntries& e) { e.SampleInterval = "-1"; }, SI, "Sample Interval must not be negative."},
        {[](TSetupEntries& e) { e.BetaDetectionRate = "-5"; }, SI, "Beta Detection Rate must not be negative."},
        {[](TSetupEntries& e) { e.RegionCode = "-99999999999999999999"; }, SI, "Label 2 must not be negative."},
        {[](TSetupEntries& e) { e.AlarmLevel = "-0.6"; }, SI, "Alarm Level must not be negative."},
        {[](TSetupEntries& e) { e.AlphaE50 = "1E39"; }, SI, "ALPHA e(50) is too large for the instrument."},
        {[](TSetupEntries& e) { e.BetaE50 = "-1E300"; }, US, "BETA e(50) is too large for the instrument."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        TSetupEntries entries = ValidEntries();
        c.edit(entries);
        TSetupValues written{};
        EXPECT_EQ(SetupValuesFrom(entries, c.units, written), QString::fromLatin1(c.refusal));
    }
}

TEST_F(SetupForms, ACoefficientOrAlarmLevelThatIsNoNumberIsAConversionError) {
    // Each unparsable coefficient or alarm level throws rather than returning a message: an empty
    // text, trailing letters, or a thousands comma under the '.' separator.
    const Edit edits[] = {
        [](TSetupEntries& e) { e.AlphaE50 = ""; },
        [](TSetupEntries& e) { e.BetaE50 = "1.5E-7x"; },
        [](TSetupEntries& e) { e.AlarmLevel = ""; },
        [](TSetupEntries& e) { e.AlarmLevel = "1,000"; },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(i);
        TSetupEntries entries = ValidEntries();
        edits[i](entries);
        TSetupValues written{};
        EXPECT_THROW(SetupValuesFrom(entries, SI, written), ConversionError);
    }
}

TEST_F(SetupForms, NumbersFollowTheRegionalDecimalSeparator) {
    // With ',' as the decimal separator, both the texts built and the texts read use it: 105 in US
    // units shows as "10,5" and comes back as 105.
    SetRegional(RegionalForms::Fixed(QLatin1Char(',')));
    const TSetupEntries entries = SetupEntriesFrom(InstrumentSetup(105), US);
    EXPECT_EQ(entries.AlarmLevel, QStringLiteral("10,5"));
    EXPECT_EQ(entries.AlphaE50, QStringLiteral("1,74E-1"));
    TSetupValues written{};
    ASSERT_EQ(SetupValuesFrom(entries, US, written), QString());
    EXPECT_EQ(written.AlarmLevel, 105);
    EXPECT_EQ(written.AlphaDoseCoefficient, static_cast<float>(1.74e-1 * 0.00027));

    // A '.' entry cannot be read under ','; it throws instead of being taken as some other number.
    TSetupEntries pointed = entries;
    pointed.AlphaE50 = QStringLiteral("1.74E-1");
    EXPECT_THROW(SetupValuesFrom(pointed, US, written), ConversionError);
}

}  // namespace
