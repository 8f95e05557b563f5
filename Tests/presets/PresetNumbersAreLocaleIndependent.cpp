/*
 * Checks that preset numbers are written and read with a decimal point whatever locale the process
 * runs under. One table of formatted values and one of parsed texts are run three times: under the
 * default locale, under a C locale with a decimal comma, and under a C++ global locale with one. A
 * last test writes a whole preset under the C++ comma locale and loads it again. Both locales are
 * shared by the whole process, so a test that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include "presets/PresetNumber.h"
#include "presets/PresetStateWriter.h"
#include "presets/PresetValidation.h"

#include <clocale>
#include <cmath>
#include <locale>
#include <string>

using kelvo::formatPresetValue;
using kelvo::parsePresetNumber;

namespace
{
// The text must match exactly. 0.1f widened to double is 0.10000000149, so nine significant digits
// give 0.100000001; 123456789 has no float of its own and becomes the neighbour 123456792.
struct FormatCase
{
    float value;
    const char* text;
};

// %.9g of the float widened to double.
const FormatCase formatCases[] = {
    {0.5f, "0.5"},
    {100.0f, "100"},
    {0.1f, "0.100000001"},
    {2.0f / 3.0f, "0.666666687"},
    {1234.5678f, "1234.56775"},
    {123456789.0f, "123456792"},
    {1.0e9f, "1e+09"},
    {0.00001f, "9.99999975e-06"},
    {-0.0f, "-0"},
    {-2.5f, "-2.5"},
    {0.0f, "0"},
};

void expectFormatTable ()
{
    for (const auto& c : formatCases)
        EXPECT_EQ (formatPresetValue (c.value), juce::String (c.text)) << "value " << c.text;
}

// The value counts only when accepted is true; refused rows carry a 0 that is not compared.
struct ParseCase
{
    const char* text;
    bool accepted;
    double value;
};

// Blanks are dropped at the ends but not between digits. The table also runs under comma locales,
// where "0,5" must still be refused and "0.5" still accepted.
const ParseCase parseCases[] =
    {
        {"0.5", true, 0.5},      {"  0.5\t", true, 0.5}, {"+2", true, 2.0},
        {"-1e3", true, -1000.0}, {"0x10", true, 16.0},   {"1.", true, 1.0},
        {".25", true, 0.25},     {"1e39", true, 1e39}, // a double; float narrowing is judged by the callers
        {"", false, 0},          {"   ", false, 0},      {"0.5x", false, 0},
        {"0,5", false, 0},       {"1 2", false, 0},      {"inf", false, 0},
        {"-infinity", false, 0}, {"nan", false, 0},      {"1e400", false, 0}, // overflow
        {"1e-400", false, 0},                                                 // underflow
        {"1e-310", false, 0},                                                 // below the normal range
        {"abc", false, 0},
};

void expectParseTable ()
{
    for (const auto& c : parseCases)
    {
        // Equal to no value in the table, so a parser that reports success without storing a
        // result fails the comparison.
        double value = -12345.0;
        EXPECT_EQ (parsePresetNumber (c.text, value), c.accepted) << "text '" << c.text << "'";
        if (c.accepted)
        {
            EXPECT_EQ (value, c.value) << "text '" << c.text << "'";
        }
    }
}

// Finds an installed locale that writes numbers with a decimal comma.
const char* findCommaLocale ()
{
    // setlocale returns null for a name the system does not have, so the spellings are simply
    // tried in turn.
    for (auto* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8"})
    {
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
        {
            // Read and compared while the candidate is active, because localeconv describes the
            // current locale and its data may change with the next setlocale.
            const bool comma = std::string (std::localeconv ()->decimal_point) == ",";
            // Put back for every candidate, also for the one returned, so the caller has to set
            // the locale itself.
            std::setlocale (LC_NUMERIC, "C");
            if (comma)
                return name;
        }
    }
    return nullptr;
}
} // namespace

TEST (PresetNumbers, FormatsLikeNineDigitGeneralNotation)
{
    expectFormatTable ();
}

TEST (PresetNumbers, ParsesTheWholeTrimmedTextAsAFiniteNumber)
{
    expectParseTable ();
}

TEST (PresetNumbers, NineDigitsReadBackToTheSameFloat)
{
    // Includes the largest finite float and the smallest normal one. Nine significant digits are
    // enough to tell any two floats apart.
    for (float v : {0.1f, 2.0f / 3.0f, 1234.5678f, 3.4028235e38f, 1.17549435e-38f, -7.0e-6f})
    {
        double back = 0.0;
        ASSERT_TRUE (parsePresetNumber (formatPresetValue (v), back));
        // The cast is needed: the double read from "0.100000001" is not 0.1f widened, but it
        // narrows to the same float.
        EXPECT_EQ ((float)back, v);
    }
}

TEST (PresetNumbers, SameUnderACommaDecimalLocale)
{
    const char* name = findCommaLocale ();
    if (name == nullptr)
        GTEST_SKIP () << "No comma-decimal locale is installed here (locale -a); the locale case cannot run.";

    ASSERT_NE (std::setlocale (LC_NUMERIC, name), nullptr);
    ASSERT_EQ (std::string (std::localeconv ()->decimal_point), ",");
    expectFormatTable ();
    expectParseTable ();
    // Without this, later tests in the same process would run with the decimal comma.
    std::setlocale (LC_NUMERIC, "C");
}

namespace
{
// A decimal comma for the process-wide C++ locale, which hosts may install
// and which the framework's own number printing follows. Needs no installed
// system locale.
struct CommaDecimals : std::numpunct<char>
{
    char do_decimal_point () const override { return ','; }
    char do_thousands_sep () const override { return '.'; }
    // Groups of three digits, so 1234567 would print as 1.234.567 and a stray separator would show
    // up as well as a comma.
    std::string do_grouping () const override { return "\3"; }
};

struct ScopedGlobalCommaLocale
{
    // The locale owns the facet and deletes it, so the plain new needs no matching delete. global
    // hands back the locale it replaced, which is kept for the destructor.
    ScopedGlobalCommaLocale ()
        : previous (std::locale::global (std::locale (std::locale::classic (), new CommaDecimals)))
    {
    }
    // Runs on an early return from a failed ASSERT too, so the comma does not leak into other
    // tests.
    ~ScopedGlobalCommaLocale () { std::locale::global (previous); }
    std::locale previous;
};
} // namespace

TEST (PresetNumbers, SameUnderACommaDecimalCppLocale)
{
    ScopedGlobalCommaLocale comma;
    ASSERT_EQ (juce::String (0.5).containsChar (','), true)
        << "the framework should be affected, else this proves nothing";
    expectFormatTable ();
    expectParseTable ();
    // Measurements carry six significant digits, not the nine of parameter values: 1234567 comes
    // out as 1.23457e+06.
    EXPECT_EQ (kelvo::formatPresetMeasurement (12.5), "12.5");
    EXPECT_EQ (kelvo::formatPresetMeasurement (-3.25), "-3.25");
    EXPECT_EQ (kelvo::formatPresetMeasurement (1234567.0), "1.23457e+06");
}

TEST (PresetStateWriterUnderACommaLocale, WritesClassicNumbers)
{
    ScopedGlobalCommaLocale comma;
    // Only a path is chosen here, so the write below must succeed although its folder has not been
    // made yet.
    auto folder = juce::File::createTempFile ("comma-presets");
    juce::ValueTree state ("PARAMETERS");
    for (auto [id, value] : {std::pair<const char*, double>{"drive", 0.1}, {"op1Ratio", 2.5}, {"arpOn", 1.0}})
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        state.appendChild (child, nullptr);
    }
    kelvo::PresetInstrumentIdentity identity;
    identity.productId = "com.kelvoaudio.fm";
    identity.product = "Kelvo Vorrel";
    const auto target = folder.getChildFile ("p.xml");
    ASSERT_TRUE (kelvo::writePresetFromState (target, state, identity, "n", "Keys", "", 12.5f, -3.25f, "", "", "", ""));

    // Reading back through the validating loader shows that the written file also passes its
    // rules, not just that the digits look right.
    auto written = kelvo::loadPresetXmlFile (target);
    ASSERT_NE (written, nullptr);
    // The state holds the double 0.1, which nine digits would print as 0.1. The longer text shows
    // that the value is narrowed to float before it is written.
    EXPECT_EQ (written->getChildByAttribute ("id", "drive")->getStringAttribute ("value"), "0.100000001");
    EXPECT_EQ (written->getChildByAttribute ("id", "op1Ratio")->getStringAttribute ("value"), "2.5");
    EXPECT_EQ (written->getChildByAttribute ("id", "arpOn")->getStringAttribute ("value"), "1");
    EXPECT_EQ (written->getStringAttribute ("maximumCpuPercent"), "12.5");
    EXPECT_EQ (written->getStringAttribute ("maximumOutputDb"), "-3.25");
    folder.deleteRecursively ();
}
