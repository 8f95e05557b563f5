// Every factory preset in the repository's Presets folder is played through
// the real processor (the C-E-G chord held 2 s, released for 3 s, at 48 kHz)
// and must be a usable, finished sound: finite, below the -1 dBFS ceiling,
// clearly audible while held, free of DC and silent by the end. The bank's
// sounds must also differ from one another, in their values and in their
// spectra.
#include "FactoryBankRender.h"

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetValidation.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
const juce::File repositoryPresets = juce::File (KELVO_SOURCE_DIR).getChildFile ("Presets");

// The limits a factory sound keeps.
constexpr double ceilingDb = -1.0;
constexpr double quietestHeldRmsDb = -36.0;
constexpr double largestDcRatio = 0.01;
constexpr double tailDropDb = 40.0;
constexpr double longTailDropDb = 20.0; // the categories that may ring on
// Two sounds whose level-normalised average log-spectra are closer than this
// (RMS over the bins) would sound like one.
constexpr double smallestSpectralDistanceDb = 1.0;

bool mayRingOn (const juce::String& category)
{
    return category == "Pads" || category == "FX" || category == "Experimental";
}

struct Played
{
    PresetInfo info;
    std::map<juce::String, juce::String> values; // parameter ID to its stored text
    Audition audition;
    std::vector<double> spectrum;
};

// Rendered once for all the tests of this file: the bank takes a while to play.
const std::vector<Played>& playedBank ()
{
    static const std::vector<Played> bank = []
    {
        std::vector<Played> all;
        for (const auto& info : scanPresetFolder (repositoryPresets, true))
        {
            Played p;
            p.info = info;
            if (auto document = loadPresetXmlFile (juce::File (info.file)))
            {
                for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
                    p.values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
                p.audition = renderAudition (*document);
                if (p.audition.refusal.isEmpty ())
                    p.spectrum = averageLogSpectrum (p.audition);
            }
            else
                p.audition.refusal = "unreadable";
            all.push_back (std::move (p));
        }
        return all;
    }();
    return bank;
}
} // namespace

TEST (FactoryBankAudition, MeasuresFindTheFaultsTheyAreFor)
{
    // A held sine of known level, a DC offset, a tail and a clipped peak,
    // measured the same way as the bank.
    Audition a;
    const int total = auditionHeldSamples + auditionReleaseSamples;
    for (int i = 0; i < total; ++i)
    {
        const float held = i < auditionHeldSamples ? 0.5f * (float)std::sin (0.05 * i) + 0.02f : 0.0f;
        const float tail = i >= total - 4800 ? 0.005f : 0.0f;
        a.left.push_back (held + tail);
        a.right.push_back (held + tail);
    }
    a.left[100] = 0.95f;
    const auto m = measureAudition (a);
    EXPECT_TRUE (m.finite);
    EXPECT_NEAR (m.peakDb, toDb (0.95), 0.01);
    EXPECT_NEAR (m.heldRmsDb, toDb (std::sqrt (0.125 + 0.0004)), 0.05); // sine RMS with the offset
    EXPECT_NEAR (m.dcRatio, 0.02 / std::sqrt (0.125 + 0.0004), 0.002);
    EXPECT_NEAR (m.lastRmsDb, toDb (0.005), 0.01);

    a.right[200] = std::numeric_limits<float>::quiet_NaN ();
    EXPECT_FALSE (measureAudition (a).finite);

    // Spectra: a level change is no new sound, a different pitch is.
    Audition louder = a, other = a;
    for (size_t i = 0; i < (size_t)auditionHeldSamples; ++i)
    {
        louder.left[i] = louder.right[i] = 2.0f * (0.5f * (float)std::sin (0.05 * (double)i));
        a.left[i] = a.right[i] = 0.5f * (float)std::sin (0.05 * (double)i);
        other.left[i] = other.right[i] = 0.5f * (float)std::sin (0.09 * (double)i);
    }
    const auto base = averageLogSpectrum (a);
    EXPECT_LT (normalisedSpectralDistanceDb (base, averageLogSpectrum (louder)), 0.01);
    EXPECT_GT (normalisedSpectralDistanceDb (base, averageLogSpectrum (other)), smallestSpectralDistanceDb);
}

TEST (FactoryBankAudition, EverySoundPlaysCleanlyAndEndsInTime)
{
    const auto& bank = playedBank ();
    ASSERT_FALSE (bank.empty ());
    for (const auto& p : bank)
    {
        SCOPED_TRACE (p.info.name.toStdString () + " (" + p.info.category.toStdString () + ")");
        ASSERT_EQ (p.audition.refusal, "");
        const auto m = measureAudition (p.audition);
        EXPECT_TRUE (m.finite);
        // The limiter's ceiling is -1 dBFS in single precision.
        EXPECT_LE (m.peakDb, ceilingDb + 1.0e-5);
        EXPECT_GE (m.heldRmsDb, quietestHeldRmsDb);
        EXPECT_LT (m.dcRatio, largestDcRatio);
        EXPECT_GE (m.heldRmsDb - m.lastRmsDb, mayRingOn (p.info.category) ? longTailDropDb : tailDropDb);
    }
}

TEST (FactoryBankAudition, NoTwoSoundsAreTheSame)
{
    const auto& bank = playedBank ();
    for (size_t i = 0; i < bank.size (); ++i)
        for (size_t j = i + 1; j < bank.size (); ++j)
        {
            const auto& a = bank[i];
            const auto& b = bank[j];
            SCOPED_TRACE (a.info.name.toStdString () + " / " + b.info.name.toStdString ());
            EXPECT_NE (a.values, b.values);
            ASSERT_FALSE (a.spectrum.empty () || b.spectrum.empty ());
            EXPECT_GE (normalisedSpectralDistanceDb (a.spectrum, b.spectrum), smallestSpectralDistanceDb);
        }
}
