// Every factory preset in the repository's Presets folder is played through
// the real processor (the C-E-G chord held 2 s, released for 3 s, at 48 kHz;
// a pattern sound with its pattern running at 120 BPM) and must be a usable,
// finished sound: finite, below the -1 dBFS ceiling, clearly audible while
// held, free of DC, silent by the end and fading there rather than cut. The
// bank plays at one loudness without leaning on the output limiter, every
// effect a sound carries is heard, velocity is answered, low and high notes
// stay within the limits, the sounds differ from one another, and the words of
// a description that name something measurable are kept by the sound.
#include "FactoryBankRender.h"

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetValidation.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
const juce::File repositoryPresets = juce::File (KELVO_SOURCE_DIR).getChildFile ("Presets");

// The limits every render keeps.
constexpr double ceilingDb = -1.0;
constexpr double quietestHeldRmsDb = -36.0;
constexpr double largestDcRatio = 0.01;
constexpr double tailDropDb = 40.0;
constexpr double longTailDropDb = 20.0; // the categories that may ring on
// Energy below 20 Hz, the part no one hears but the speakers must move,
// stays at least this far below the whole render's.
constexpr double subAudioBelowWholeDb = 20.0;

// Two sounds whose level-normalised average log-spectra of the C-E-G render
// (sixth-octave bands from 40 Hz to 16 kHz over the held part, floored 90 dB
// below the strongest, each shifted to a mean of 0 dB) differ by less than
// this, RMS over the bands, sound alike.
constexpr double smallestSpectralDistanceDb = 4.0;

// An effect is heard when switching it off moves the render by at least this
// much: the RMS of the difference against the render's RMS.
constexpr double quietestEffectDb = -20.0;
// Every sound but "Init" lies this close to the bank's median loudness
// (integrated, gated) on the C-E-G chord at velocity 100.
constexpr double loudnessSpreadLu = 4.0;
// At velocity 127 the output limiter takes off less than this at its deepest.
constexpr double largestLimiterReductionDb = 3.0;
// A sound sold as "stereo" or "wide" has its side signal at most this far below the mid.
constexpr double widestSideBelowMidDb = 12.0;
// A "slow swell" (or an organ "speaking slowly") takes at least this long to
// come within 3 dB of its loudest moment.
constexpr double slowestSwellOnsetSeconds = 0.3;
// A "long ring" still sounds half a second after the keys are let go: the
// 100 ms from there lie at most this far below the held level.
constexpr double longRingBelowHeldDb = 40.0;
// Operators that "stay put" give one partial to C2 and to C6 alike, within this ratio.
constexpr double stayingPartialRatio = 0.01;
// A "rise" brightens after the attack: the centroid of 300 to 500 ms lies
// above that of the first 50 ms.
// Velocity 127 against 40: this much louder, or a centroid this many times higher.
constexpr double velocityLouderDb = 3.0;
constexpr double velocityBrighterRatio = 1.1;
// A bell rings at its key's pitch class: its strongest partial lies this close
// to the key's pitch in some octave, and no more than one octave below the key.
constexpr double pitchClassToleranceCents = 50.0;
// "Out of tune" or "inharmonic": some strong partial (within 30 dB of the
// strongest) lies at least this far from every harmonic of the key.
constexpr double outOfTuneCents = 15.0;
constexpr double strongPartialDb = 30.0;
// Mallets and percussion are no bare sine: over the first 0.68 s of C4, at
// least 1 % of the energy lies away from the strongest partial (outside a
// semitone around it), in overtones, modes or the strike's burst.
constexpr double leastOvertoneEnergyDb = -20.0;
// A release fades: in steps of 5 ms, no step drops by more than this while the
// sound was still above the floor below.
constexpr double largestReleaseStepDb = 30.0;
constexpr double releaseFloorBelowHeldDb = 60.0;

constexpr int lowNote = 36;  // C2
constexpr int keyNote = 60;  // C4
constexpr int highNote = 84; // C6

bool mayRingOn (const juce::String& category)
{
    return category == "Pads" || category == "FX" || category == "Experimental";
}

bool playsAPattern (const juce::String& category)
{
    return category == "Sequence" || category == "Arp";
}

// A whole word or phrase of the description, in any case.
bool says (const juce::String& description, const char* phrase)
{
    return std::regex_search (description.toLowerCase ().toStdString (),
                              std::regex (std::string ("\\b") + phrase + "\\b"));
}

bool saysOutOfTune (const juce::String& description)
{
    return says (description, "out-of-tune") || says (description, "out of tune") || says (description, "inharmonic");
}

double noteHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

struct Partial
{
    double hz = 0.0, db = 0.0;
};

// Local maxima of the spectrum above 30 Hz within rangeDb of the strongest,
// strongest first, their frequency refined between the bins.
std::vector<Partial> partials (const std::vector<double>& power, double binHz, double rangeDb)
{
    std::vector<Partial> out;
    const auto lowest = (size_t)std::ceil (30.0 / binHz);
    double strongest = 0.0;
    for (size_t k = lowest; k < power.size (); ++k)
        strongest = std::max (strongest, power[k]);
    if (strongest <= 0.0)
        return out;
    const double floor = strongest * std::pow (10.0, -rangeDb / 10.0);
    for (size_t k = std::max<size_t> (lowest, 1); k + 1 < power.size (); ++k)
        if (power[k] > floor && power[k] >= power[k - 1] && power[k] > power[k + 1])
        {
            const double a = std::log (power[k - 1] + 1e-30), b = std::log (power[k]),
                         c = std::log (power[k + 1] + 1e-30);
            const double shift = std::clamp (0.5 * (a - c) / (a - 2.0 * b + c), -0.5, 0.5);
            out.push_back ({((double)k + shift) * binHz, 10.0 * std::log10 (power[k] / strongest)});
        }
    std::sort (out.begin (), out.end (), [] (const Partial& x, const Partial& y) { return x.db > y.db; });
    return out;
}

double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

// The spectral centroid (Hz) of the held part of a render.
double centroidHz (const Audition& a)
{
    const auto power = powerSpectrum (a, 0, 12, 2 * (int)(a.left.size () / 4096));
    double weighted = 0.0, total = 0.0;
    for (size_t k = 1; k < power.size (); ++k)
    {
        weighted += (double)k * auditionSampleRate / 4096.0 * power[k];
        total += power[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// RMS of both channels in windows of `window` samples.
std::vector<double> envelope (const Audition& a, size_t from, size_t to, size_t window)
{
    std::vector<double> out;
    for (size_t start = from; start + window <= std::min (to, a.left.size ()); start += window)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += 0.5 * ((double)a.left[i] * a.left[i] + (double)a.right[i] * a.right[i]);
        out.push_back (std::sqrt (sum / (double)window));
    }
    return out;
}

// Seconds from the note-on until the held part first comes within 3 dB of its loudest 10 ms.
double onsetSeconds (const Audition& a, int heldSamples)
{
    const auto env = envelope (a, 0, (size_t)heldSamples, 480);
    if (env.empty ())
        return 0.0;
    const double loudest = *std::max_element (env.begin (), env.end ());
    for (size_t i = 0; i < env.size (); ++i)
        if (env[i] >= loudest * std::pow (10.0, -3.0 / 20.0))
            return (double)(i * 480) / auditionSampleRate;
    return 0.0;
}

// The largest drop (dB) from one 5 ms step of the release to the next while
// the earlier step was above the floor below the held level.
double largestReleaseDropDb (const Audition& a, int heldSamples, double heldRmsDb, double* fromDb = nullptr)
{
    const auto env = envelope (a, (size_t)heldSamples, a.left.size (), 240);
    const double floor = std::pow (10.0, (heldRmsDb - releaseFloorBelowHeldDb) / 20.0);
    double largest = 0.0;
    for (size_t i = 0; i + 1 < env.size (); ++i)
        if (env[i] > floor && toDb (env[i]) - toDb (std::max (env[i + 1], 1.0e-12)) > largest)
        {
            largest = toDb (env[i]) - toDb (std::max (env[i + 1], 1.0e-12));
            if (fromDb != nullptr)
                *fromDb = toDb (env[i]) - heldRmsDb;
        }
    return largest;
}

// Energy away from the strongest partial (outside a semitone around it) against the whole, in dB.
double overtoneShareDb (const std::vector<double>& power, double binHz)
{
    const auto found = partials (power, binHz, 120.0);
    if (found.empty ())
        return measure::silenceDb;
    double near = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size (); ++k)
    {
        total += power[k];
        if (std::abs (centsBetween (std::max ((double)k * binHz, 1.0), found[0].hz)) < 100.0)
            near += power[k];
    }
    return total > near ? 10.0 * std::log10 ((total - near) / total) : measure::silenceDb;
}

struct Played
{
    PresetInfo info;
    std::map<juce::String, juce::String> values; // parameter ID to its stored text
    Audition audition;                           // C-E-G at velocity 100
    std::vector<std::pair<juce::String, Audition>> withoutEffect;
    Audition loud, soft;     // C-E-G at 127 and 40
    Audition low, key, high; // C2, C4 and C6 alone at 100
    std::vector<double> spectrum;
};

// One render of a sound beside its audition.
struct RenderJob
{
    const juce::XmlElement* document = nullptr;
    AuditionRequest request;
    Audition* into = nullptr;
};

// The velocity and pitch renders hold their notes 1 s, the C2 and C6 ones
// the audition's 2 s, and keep part of the release: enough for the level, the
// spectrum, DC and the limiter.
constexpr int shortHeldSamples = 48000;
constexpr int shortReleaseSamples = 24000;

AuditionRequest shortRequest (std::vector<int> notes, int velocity, int releaseSamples = shortReleaseSamples,
                              int heldSamples = shortHeldSamples)
{
    AuditionRequest r;
    r.notes = std::move (notes);
    r.velocity = velocity;
    r.heldSamples = heldSamples;
    r.releaseSamples = releaseSamples;
    return r;
}

bool saysOutOfTune (const juce::String& description);

// Rendered once for all the tests of this file: the bank takes a while to play.
const std::vector<Played>& playedBank ()
{
    static const std::vector<Played> bank = []
    {
        std::vector<Played> all;
        std::vector<std::unique_ptr<juce::XmlElement>> documents;
        for (const auto& info : scanPresetFolder (repositoryPresets, true))
        {
            Played p;
            p.info = info;
            documents.push_back (loadPresetXmlFile (juce::File (info.file)));
            if (documents.back () != nullptr)
                for (auto* param : documents.back ()->getChildWithTagNameIterator ("PARAM"))
                    p.values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
            else
                p.audition.refusal = "unreadable";
            all.push_back (std::move (p));
        }
        // The main render first: it names the effects to switch off.
        for (size_t i = 0; i < all.size (); ++i)
            if (documents[i] != nullptr)
                all[i].audition = renderAudition (*documents[i]);

        std::vector<RenderJob> jobs;
        for (size_t i = 0; i < all.size (); ++i)
        {
            auto& p = all[i];
            if (documents[i] == nullptr || p.audition.refusal.isNotEmpty ())
                continue;
            p.withoutEffect.resize (p.audition.effects.size ());
            for (size_t e = 0; e < p.audition.effects.size (); ++e)
            {
                AuditionRequest without;
                without.changes.push_back ({p.audition.effects[e].switchId, 0.0f});
                p.withoutEffect[e].first = p.audition.effects[e].name;
                jobs.push_back ({documents[i].get (), without, &p.withoutEffect[e].second});
            }
            const std::vector<int> chord (std::begin (auditionChord), std::end (auditionChord));
            jobs.push_back ({documents[i].get (), shortRequest (chord, 127), &p.loud});
            jobs.push_back ({documents[i].get (), shortRequest (chord, 40), &p.soft});
            jobs.push_back ({documents[i].get (),
                             shortRequest ({lowNote}, auditionVelocity, shortReleaseSamples, auditionHeldSamples),
                             &p.low});
            if (p.info.category == "Bells" || p.info.category == "Mallets" || p.info.category == "Percussion" ||
                saysOutOfTune (p.info.description))
                jobs.push_back ({documents[i].get (), shortRequest ({keyNote}, auditionVelocity, 0), &p.key});
            jobs.push_back ({documents[i].get (),
                             shortRequest ({highNote}, auditionVelocity, shortReleaseSamples, auditionHeldSamples),
                             &p.high});
        }
        for (auto& job : jobs)
            *job.into = renderAudition (*job.document, job.request);
        for (auto& p : all)
            if (p.audition.refusal.isEmpty () && !p.audition.left.empty ())
                p.spectrum = averageLogSpectrum (p.audition);
        return all;
    }();
    return bank;
}

double median (std::vector<double> values)
{
    std::sort (values.begin (), values.end ());
    const size_t n = values.size ();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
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

TEST (FactoryBankAudition, ShapeMeasuresFindTheFaultsTheyAreFor)
{
    const auto make = [] (auto sample)
    {
        Audition a;
        for (int i = 0; i < auditionHeldSamples + auditionReleaseSamples; ++i)
        {
            const auto [l, r] = sample (i);
            a.left.push_back ((float)l);
            a.right.push_back ((float)r);
        }
        return a;
    };
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const double hz = noteHz (keyNote);

    // A 500 ms linear rise reaches -3 dB (0.708) at about 354 ms; a 20 ms rise at 14 ms.
    for (const auto& [rise, expected] : {std::pair{0.5, 0.354}, std::pair{0.02, 0.014}})
    {
        const double riseSeconds = rise; // a structured binding cannot be captured in C++17
        const auto a = make (
            [&] (int i)
            {
                const double g = std::min (1.0, i / (riseSeconds * auditionSampleRate));
                const double x =
                    i < auditionHeldSamples ? 0.3 * g * std::sin (twoPi * hz * i / auditionSampleRate) : 0.0;
                return std::pair{x, x};
            });
        EXPECT_NEAR (onsetSeconds (a, auditionHeldSamples), expected, 0.011);
    }

    // A release that stops dead is a cut; one that decays by 60 dB a second is a fade.
    const auto cut = make (
        [&] (int i)
        {
            const double x =
                i < auditionHeldSamples + 4800 ? 0.3 * std::sin (twoPi * hz * i / auditionSampleRate) : 0.0;
            return std::pair{x, x};
        });
    const auto fade = make (
        [&] (int i)
        {
            const double after = std::max (0, i - auditionHeldSamples) / auditionSampleRate;
            const double x = 0.3 * std::pow (10.0, -3.0 * after) * std::sin (twoPi * hz * i / auditionSampleRate);
            return std::pair{x, x};
        });
    const double heldDb = toDb (0.3 / std::sqrt (2.0));
    EXPECT_GT (largestReleaseDropDb (cut, auditionHeldSamples, heldDb), largestReleaseStepDb);
    EXPECT_LT (largestReleaseDropDb (fade, auditionHeldSamples, heldDb), 3.0);

    // A 5 Hz wobble under a 200 Hz tone at the same amplitude: half the energy below 20 Hz.
    const auto rumble = make (
        [&] (int i)
        {
            const double x = 0.2 * std::sin (twoPi * 200.0 * i / auditionSampleRate) +
                             0.2 * std::sin (twoPi * 5.0 * i / auditionSampleRate);
            return std::pair{x, x};
        });
    EXPECT_NEAR (subAudioShareDb (rumble, auditionHeldSamples), 10.0 * std::log10 (0.5), 0.5);

    // A bare sine has no overtones; a fourth partial at -6 dB gives a fifth of the energy.
    const auto bare = make (
        [&] (int i)
        {
            const double x = 0.3 * std::sin (twoPi * hz * i / auditionSampleRate);
            return std::pair{x, x};
        });
    const auto marimbaLike = make (
        [&] (int i)
        {
            const double x = 0.3 * std::sin (twoPi * hz * i / auditionSampleRate) +
                             0.15 * std::sin (twoPi * 4.0 * hz * i / auditionSampleRate);
            return std::pair{x, x};
        });
    const double binHz = auditionSampleRate / 32768.0;
    EXPECT_LT (overtoneShareDb (powerSpectrum (bare, 0, 15, 4), binHz), leastOvertoneEnergyDb);
    EXPECT_NEAR (overtoneShareDb (powerSpectrum (marimbaLike, 0, 15, 4), binHz), 10.0 * std::log10 (0.25 / 1.25), 0.3);

    // Partials are found where they are, at their level.
    const auto bar = partials (powerSpectrum (marimbaLike, 0, 15, 4), binHz, 30.0);
    ASSERT_GE (bar.size (), 2u);
    EXPECT_NEAR (bar[0].hz, hz, 0.5);
    EXPECT_NEAR (bar[1].hz, 4.0 * hz, 1.0);
    EXPECT_NEAR (bar[1].db, -6.02, 0.3);
}

namespace
{
// The rules, each over the whole bank.
void everySoundPlaysCleanlyAndEndsInAFade ()
{
    for (const auto& p : playedBank ())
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
        double fromDb = 0.0;
        EXPECT_LE (largestReleaseDropDb (p.audition, auditionHeldSamples, m.heldRmsDb, &fromDb), largestReleaseStepDb)
            << "the release stops hard, from " << fromDb << " dB re the held level";
    }
}

void lowAndHighNotesStayWithinTheLimits ()
{
    for (const auto& p : playedBank ())
        for (const auto& [note, audition] : {std::pair<const char*, const Audition*>{"C2", &p.low},
                                             std::pair<const char*, const Audition*>{"C6", &p.high}})
        {
            SCOPED_TRACE (p.info.name.toStdString () + " at " + note);
            ASSERT_EQ (audition->refusal, "");
            ASSERT_GE (audition->left.size (), (size_t)auditionHeldSamples) << "not played";
            const auto m = measureAudition (*audition);
            EXPECT_TRUE (m.finite);
            EXPECT_LE (m.peakDb, ceilingDb + 1.0e-5);
            // DC and the energy below 20 Hz over the two held seconds.
            EXPECT_LT (m.dcRatio, largestDcRatio) << "DC";
            EXPECT_LE (subAudioShareDb (*audition, auditionHeldSamples), -subAudioBelowWholeDb) << "energy below 20 Hz";
        }
}

void noTwoSoundsAreTheSame ()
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

void malletsAndPercussionAreNoBareSine ()
{
    const double binHz = auditionSampleRate / 32768.0;
    for (const auto& p : playedBank ())
        if (p.info.category == "Mallets" || p.info.category == "Percussion")
        {
            SCOPED_TRACE (p.info.name.toStdString ());
            EXPECT_GE (overtoneShareDb (powerSpectrum (p.key, 0, 15, 1), binHz), leastOvertoneEnergyDb)
                << "energy away from the strongest partial, dB";
        }
}

void everyEffectASoundCarriesIsHeard ()
{
    for (const auto& p : playedBank ())
        for (const auto& [name, without] : p.withoutEffect)
        {
            SCOPED_TRACE (p.info.name.toStdString () + ", " + name.toStdString () + " off");
            ASSERT_EQ (without.refusal, "");
            EXPECT_GE (measure::differenceDb (p.audition.left, p.audition.right, without.left, without.right),
                       quietestEffectDb);
        }
}

void theBankPlaysAtOneLoudnessWithoutLeaningOnTheLimiter ()
{
    const auto& bank = playedBank ();
    std::vector<double> loudness;
    for (const auto& p : bank)
        if (p.info.name != "Init")
            loudness.push_back (measure::integratedLoudness (p.audition.left, p.audition.right, auditionSampleRate));
    const double middle = median (loudness);
    for (const auto& p : bank)
    {
        SCOPED_TRACE (p.info.name.toStdString ());
        if (p.info.name != "Init")
            EXPECT_NEAR (measure::integratedLoudness (p.audition.left, p.audition.right, auditionSampleRate), middle,
                         loudnessSpreadLu)
                << "the bank's median is " << middle << " LUFS";
        EXPECT_LT (p.loud.limiterReductionDb, largestLimiterReductionDb) << "at velocity 127";
    }
}

void velocityIsAnsweredOutsideOrgansAndPatterns ()
{
    for (const auto& p : playedBank ())
    {
        if (p.info.category == "Organ" || playsAPattern (p.info.category))
            continue;
        SCOPED_TRACE (p.info.name.toStdString ());
        const double louder = measure::integratedLoudness (p.loud.left, p.loud.right, auditionSampleRate) -
                              measure::integratedLoudness (p.soft.left, p.soft.right, auditionSampleRate);
        const double brighter = centroidHz (p.loud) / std::max (centroidHz (p.soft), 1.0);
        EXPECT_TRUE (louder >= velocityLouderDb || brighter >= velocityBrighterRatio)
            << "127 against 40: " << louder << " dB louder, centroid x" << brighter;
    }
}

void descriptionsAreTrueToTheSound ()
{
    const double binHz = auditionSampleRate / 32768.0;
    for (const auto& p : playedBank ())
    {
        SCOPED_TRACE (p.info.name.toStdString () + ": " + p.info.description.toStdString ());
        const auto& d = p.info.description;
        if (says (d, "stereo") || says (d, "wide"))
            EXPECT_GE (measure::sideToMidDb (p.audition.left, p.audition.right, 0, (size_t)auditionHeldSamples),
                       -widestSideBelowMidDb)
                << "side against mid";
        if (says (d, "slow swell") || says (d, "speaking slowly"))
            EXPECT_GE (onsetSeconds (p.audition, auditionHeldSamples), slowestSwellOnsetSeconds)
                << "seconds to -3 dB of the peak";

        if (std::regex_search (d.toLowerCase ().toStdString (), std::regex ("\\blong,? (\\w+ )?ring\\b")))
        {
            const auto m = measureAudition (p.audition);
            const auto later = envelope (p.audition, (size_t)(auditionHeldSamples + 24000),
                                         (size_t)(auditionHeldSamples + 28800), 4800);
            EXPECT_GE (toDb (later.empty () ? 0.0 : later[0]), m.heldRmsDb - longRingBelowHeldDb)
                << "level 0.5 s after the key-up against the held level";
        }
        if (says (d, "rise"))
        {
            const auto part = [&p] (double from, double to)
            {
                Audition a;
                a.left.assign (p.audition.left.begin () + (long)(from * auditionSampleRate),
                               p.audition.left.begin () + (long)(to * auditionSampleRate));
                a.right.assign (p.audition.right.begin () + (long)(from * auditionSampleRate),
                                p.audition.right.begin () + (long)(to * auditionSampleRate));
                a.left.resize (8192, 0.0f); // room for one frame of the centroid
                a.right.resize (8192, 0.0f);
                return centroidHz (a);
            };
            EXPECT_GT (part (0.3, 0.5), part (0.0, 0.05)) << "centroid later against the attack's";
        }

        if (says (d, "stay put"))
        {
            const auto low = partials (powerSpectrum (p.low, 4800, 15, 1), binHz, strongPartialDb);
            const auto high = partials (powerSpectrum (p.high, 4800, 15, 1), binHz, strongPartialDb);
            bool shared = false;
            for (const auto& a : low)
                for (const auto& b : high)
                    shared = shared || std::abs (a.hz / b.hz - 1.0) <= stayingPartialRatio;
            EXPECT_TRUE (shared) << "no strong partial of C2 is one of C6";
        }

        const auto keyPartials = p.key.left.empty ()
                                     ? std::vector<Partial> ()
                                     : partials (powerSpectrum (p.key, 4800, 15, 1), binHz, strongPartialDb);
        if (p.info.category == "Bells")
        {
            ASSERT_FALSE (keyPartials.empty ());
            const double cents = centsBetween (keyPartials[0].hz, noteHz (keyNote));
            const double fromPitchClass = std::abs (cents - 1200.0 * std::round (cents / 1200.0));
            EXPECT_LE (fromPitchClass, pitchClassToleranceCents) << "strongest partial " << keyPartials[0].hz << " Hz";
            EXPECT_GE (cents, -1200.0 - pitchClassToleranceCents) << "strongest partial " << keyPartials[0].hz << " Hz";
        }
        if (saysOutOfTune (d))
        {
            double widest = 0.0;
            for (const auto& partial : keyPartials)
            {
                const double harmonic = std::max (1.0, std::round (partial.hz / noteHz (keyNote)));
                widest = std::max (widest, std::abs (centsBetween (partial.hz, harmonic * noteHz (keyNote))));
            }
            EXPECT_GE (widest, outOfTuneCents) << "the partials' widest distance from the key's harmonics, cents";
        }
    }
}
} // namespace

// One test plays the bank once (it takes a while) and applies every rule.
TEST (FactoryBankAudition, EverySoundKeepsTheBanksRules)
{
    ASSERT_FALSE (playedBank ().empty ());
    {
        SCOPED_TRACE ("rule: every sound plays cleanly and ends in a fade");
        everySoundPlaysCleanlyAndEndsInAFade ();
    }
    {
        SCOPED_TRACE ("rule: low and high notes stay within the limits");
        lowAndHighNotesStayWithinTheLimits ();
    }
    {
        SCOPED_TRACE ("rule: no two sounds are the same");
        noTwoSoundsAreTheSame ();
    }
    {
        SCOPED_TRACE ("rule: mallets and percussion are no bare sine");
        malletsAndPercussionAreNoBareSine ();
    }
    {
        SCOPED_TRACE ("rule: every effect a sound carries is heard");
        everyEffectASoundCarriesIsHeard ();
    }
    {
        SCOPED_TRACE ("rule: the bank plays at one loudness without leaning on the limiter");
        theBankPlaysAtOneLoudnessWithoutLeaningOnTheLimiter ();
    }
    {
        SCOPED_TRACE ("rule: velocity is answered outside organs and patterns");
        velocityIsAnsweredOutsideOrgansAndPatterns ();
    }
    {
        SCOPED_TRACE ("rule: descriptions are true to the sound");
        descriptionsAreTrueToTheSound ();
    }
}
