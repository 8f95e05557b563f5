/*
 * Runs four stereo equalisers one sample at a time: the input is driven through tanh, filtered,
 * trimmed and blended with the dry signal. Two of them filter through biquads in series, whose
 * knobs are checked once in 24 samples; the other two split the signal with one-poles whose
 * coefficients are redone as soon as a knob or the rate moves. prepare comes first, as it sets the
 * rate and clears the filter memories; process then works in place on one left/right pair. The
 * drive and output gains live in the engine's own ColouredEqGains, which Skeleton refreshes at the
 * start of process.
 */
#include "effects/filter/ColouredEqEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/ShaperCurves.h"
#include "effects/filter/PairedBiquad.h"

namespace kelvo
{

namespace
{
// Samples between two looks at the knobs, which is half a millisecond at 48 kHz.
constexpr int designInterval = 24;
// In knob units, measured from the values last designed with and not from the last look, so slow
// drift adds up: two moves of 0.015 give 0.03 and cause a redesign.
constexpr float redesignTolerance = 0.02f;
// Far outside the 0..100 knob range, so the first comparison after prepare finds a difference.
constexpr float notDesigned = -999.0f;

double clampedKnob (const EffectSlotSettings& settings, char letter)
{
    return (double)std::min (std::max (settings.macro (letter), 0.0f), 100.0f);
}

// Drive in dB, its compensation factor in the output trim, and the two knob letters;
// the gains come from `gains`, worked out again only when a knob or the rate moved.
// `settled` says whether they were.
struct Skeleton
{
    float driveGain, outGain, mix;
    bool settled;

    // Turns two knobs into gains. With 0.18 dB per percent and compensation 0.3, a drive knob at
    // 50 gives 9 dB, and an output knob at 50 gives 0 - 2.7 dB. The output knob alone spans -12 to
    // +12 dB.
    Skeleton (ColouredEqGains& gains, const EffectSlotSettings& settings, double sampleRate, char driveKnob,
              double dbPerPercent, double compensation, char outputKnob, float mixGain)
    {
        // changed stores the new knobs as it compares, so a second call for the same sample would
        // report nothing. The answer is kept in `settled` for engines that have coefficients of
        // their own to redo.
        settled = gains.knobs.changed (settings, sampleRate);
        if (settled)
        {
            const double driveDb = clampedKnob (settings, driveKnob) * dbPerPercent;
            gains.driveGain = (float)eqMath::gainFromDb (driveDb);
            gains.outGain =
                (float)eqMath::gainFromDb ((clampedKnob (settings, outputKnob) - 50.0) * 0.24 - compensation * driveDb);
        }
        driveGain = gains.driveGain;
        outGain = gains.outGain;
        // The mix is worked out on each call because mixGain is not among the knobs that
        // SettledKnobs compares.
        mix = toneMath::mixAmount (mixGain);
    }

    // Both channels' drive in one pass.
    void drive (float left, float right, float& outLeft, float& outRight) const
    {
        // _mm_set_ps lists the highest lane first, so left lands in t[0] and right in t[1]; the
        // two zero lanes are ignored.
        alignas (16) float t[4];
        _mm_store_ps (t, rationalTanh (_mm_set_ps (0.0f, 0.0f, driveGain * right, driveGain * left)));
        outLeft = t[0];
        outRight = t[1];
    }
    // The output trim acts on the wet part only, so turning the output knob leaves the dry part's
    // level alone.
    float blend (float wet, float dry) const { return mix * outGain * wet + (1.0f - mix) * dry; }
};

// The array's size decides how many leading macros are watched, so a move of the later ones, such
// as the output knob, causes no filter redesign.
template <size_t N> bool knobsMoved (const EffectSlotSettings& settings, const std::array<float, N>& designed)
{
    for (size_t i = 0; i < N; ++i)
        if (std::abs (settings.macros[i] - designed[i]) > redesignTolerance)
            return true;
    return false;
}

// Keeps the raw values, not the clamped ones, since knobsMoved compares against the raw macros.
template <size_t N> void storeKnobs (const EffectSlotSettings& settings, std::array<float, N>& designed)
{
    for (size_t i = 0; i < N; ++i)
        designed[i] = settings.macros[i];
}

// One-pole coefficient at a crossover limited to 20 Hz .. 0.45 x sample rate.
float crossoverStep (double hz, double sampleRate)
{
    return toneMath::clampedLowpassStep (hz, sampleRate);
}
} // namespace

//==============================================================================
void PassiveProgramEqEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto* s : {&lowBoost, &lowCut, &highBoost, &highCut})
        s->clearMemories ();
    designedKnobs.fill (notDesigned);
    // One short of the interval, so the first process call counts up to 24 and designs the filters
    // before any audio runs through them.
    designCounter = designInterval - 1;
    redesignPending = true;
}

void PassiveProgramEqEngine::design (const EffectSlotSettings& settings) noexcept
{
    // The pending flag forces a design after prepare even where the knobs stand still, because a
    // new rate makes the old coefficients wrong.
    if (!redesignPending && !knobsMoved (settings, designedKnobs))
        return;
    redesignPending = false;
    storeKnobs (settings, designedKnobs);
    // Sweeps one decade: C at 0 gives 30 Hz, at 50 about 95 Hz and at 100 300 Hz. The boost
    // reaches 12 dB.
    const double lowHz = 30.0 * std::pow (10.0, clampedKnob (settings, 'C') / 100.0);
    designLowShelfBiquad (lowBoost, sampleRate, lowHz, clampedKnob (settings, 'A') * 0.12, 0.65);
    // The cut sits 1.35 times higher, at 40.5 Hz when the boost is at 30 Hz, so equal boost and
    // cut shape the lows instead of cancelling.
    designLowShelfBiquad (lowCut, sampleRate, 1.35 * lowHz, -clampedKnob (settings, 'B') * 0.12, 0.7);
    // The peak moves from 2 to 16 kHz with up to 18 dB of boost, and F takes the last argument
    // from 0.35 to 3.
    designPeakingBiquad (highBoost, sampleRate, 2000.0 * std::pow (8.0, clampedKnob (settings, 'E') / 100.0),
                         clampedKnob (settings, 'D') * 0.18, clampedKnob (settings, 'F') * 0.0265 + 0.35);
    designHighShelfBiquad (highCut, sampleRate, 4000.0 * std::pow (5.0, clampedKnob (settings, 'H') / 100.0),
                           -clampedKnob (settings, 'G') * 0.12, 0.75);
}

void PassiveProgramEqEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                      float mixGain) noexcept
{
    const Skeleton skeleton (gains, settings, sampleRate, 'I', 0.18, 0.3, 'J', mixGain);
    // Gains follow the knobs at once, but a filter knob may wait up to 24 samples, which keeps the
    // costly design out of most calls.
    if (++designCounter >= designInterval)
    {
        designCounter = 0;
        design (settings);
    }
    float drivenLeft, drivenRight;
    skeleton.drive (left, right, drivenLeft, drivenRight);
    __m128d wet = pairedBiquad::load (drivenLeft, drivenRight);
    // The sections run in series, both channels side by side in the two double lanes, each section
    // taking the previous one's output.
    for (auto* s : {&lowBoost, &lowCut, &highBoost, &highCut})
        wet = pairedBiquad::run (*s, wet);
    float wetLeft, wetRight;
    pairedBiquad::store (wet, wetLeft, wetRight);
    // left and right still hold the dry input here, since the wet path worked on its own
    // variables.
    left = skeleton.blend (wetLeft, left);
    right = skeleton.blend (wetRight, right);
}

//==============================================================================
void BaxandallEqEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto* s : {&lowShelf, &mid, &highShelf})
        s->clearMemories ();
    // With no pending flag in this engine, the out-of-range fill alone makes the first design
    // happen, also after a change of rate.
    designedKnobs.fill (notDesigned);
    designCounter = designInterval - 1;
}

void BaxandallEqEngine::design (const EffectSlotSettings& settings) noexcept
{
    if (!knobsMoved (settings, designedKnobs))
        return;
    storeKnobs (settings, designedKnobs);
    // One slope from 0.35 to 1.5 serves both shelves, so G shapes them together.
    const double slope = clampedKnob (settings, 'G') * 0.0115 + 0.35;
    // The gain knobs go in as they stand.
    designLowShelfBiquad (lowShelf, sampleRate, 40.0 * std::pow (12.5, clampedKnob (settings, 'B') / 100.0),
                          ((double)settings.macro ('A') - 50.0) * 0.3, slope);
    // The centre runs from 300 Hz to 4 kHz, and the gain is 0 dB at knob 50 with 6 dB either way
    // at the ends.
    designPeakingBiquad (mid, sampleRate, 300.0 * std::pow (13.3333333333, clampedKnob (settings, 'F') / 100.0),
                         ((double)settings.macro ('E') - 50.0) * 0.12, 0.65);
    designHighShelfBiquad (highShelf, sampleRate, 2000.0 * std::pow (8.0, clampedKnob (settings, 'D') / 100.0),
                           ((double)settings.macro ('C') - 50.0) * 0.3, slope);
}

void BaxandallEqEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept
{
    const Skeleton skeleton (gains, settings, sampleRate, 'H', 0.12, 0.2, 'I', mixGain);
    if (++designCounter >= designInterval)
    {
        designCounter = 0;
        design (settings);
    }
    float drivenLeft, drivenRight;
    skeleton.drive (left, right, drivenLeft, drivenRight);
    __m128d wet = pairedBiquad::load (drivenLeft, drivenRight);
    for (auto* s : {&lowShelf, &mid, &highShelf})
        wet = pairedBiquad::run (*s, wet);
    float wetLeft, wetRight;
    pairedBiquad::store (wet, wetLeft, wetRight);
    left = skeleton.blend (wetLeft, left);
    right = skeleton.blend (wetRight, right);
}

//==============================================================================
void TiltEqEngine::prepare (double newSampleRate) noexcept
{
    *this = TiltEqEngine ();
    // Must follow the assignment, which puts the rate back to its default. The fresh engine's
    // knobs are also marked invalid, so the next process call works out its coefficients.
    sampleRate = newSampleRate;
}

void TiltEqEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept
{
    const Skeleton skeleton (gains, settings, sampleRate, 'E', 0.12, 0.18, 'F', mixGain);
    // Also true on the first call after prepare, which matters because crossover starts at 0 and
    // the one-poles would not move with it.
    if (skeleton.settled)
    {
        crossover = crossoverStep (100.0 * std::pow (40.0, clampedKnob (settings, 'B') / 100.0), sampleRate);
        slope = (float)(clampedKnob (settings, 'C') / 100.0);
        // D scales the tilt from a quarter to the full amount, so it never switches the tilt off.
        const double depth = clampedKnob (settings, 'D') / 100.0 * 0.75 + 0.25;
        const double tiltDb = (clampedKnob (settings, 'A') - 50.0) * 0.24 * depth;
        // Dividing by 40 instead of 20 gives each side half the tilt: 12 dB becomes about 6 dB
        // down in the lows and 6 dB up in the highs.
        lowGain = (float)std::pow (10.0, -tiltDb / 40.0);
        highGain = (float)std::pow (10.0, tiltDb / 40.0);
    }
    const float c = crossover;

    // slope fades the low band from the one-pole output to the two-pole one. The highs are what
    // remains of x, so with both gains at 1 the bands add back up to x.
    auto network = [&] (float x, float& stage1, float& stage2)
    {
        stage1 = stage1 + c * (x - stage1);
        stage2 = stage2 + c * (stage1 - stage2);
        const float low = stage1 * (1.0f - slope) + stage2 * slope;
        const float high = x - low;
        return high * highGain + low * lowGain;
    };
    float drivenLeft, drivenRight;
    skeleton.drive (left, right, drivenLeft, drivenRight);
    const float wetLeft = network (drivenLeft, stage1Left, stage2Left);
    const float wetRight = network (drivenRight, stage1Right, stage2Right);
    left = skeleton.blend (wetLeft, left);
    right = skeleton.blend (wetRight, right);
}

//==============================================================================
void InteractiveToneStackEngine::prepare (double newSampleRate) noexcept
{
    *this = InteractiveToneStackEngine ();
    sampleRate = newSampleRate;
}

void InteractiveToneStackEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                          float mixGain) noexcept
{
    const Skeleton skeleton (gains, settings, sampleRate, 'G', 0.15, 0.2, 'H', mixGain);
    if (skeleton.settled)
    {
        lowStep = crossoverStep (70.0 * std::pow (7.1428571429, clampedKnob (settings, 'D') / 100.0), sampleRate);
        const double midShift = std::pow (2.0, (clampedKnob (settings, 'I') / 100.0 - 0.5) * 1.5);
        upperStep = crossoverStep (1200.0 * std::pow (5.0, clampedKnob (settings, 'E') / 100.0) * midShift, sampleRate);

        // Each band's gain leans against the others, as the controls of a passive stack load
        // one another.
        const double k = clampedKnob (settings, 'F') / 100.0;
        const double bass0 = (clampedKnob (settings, 'A') - 50.0) * 0.24;
        const double mid0 = (clampedKnob (settings, 'B') - 50.0) * 0.24;
        const double treble0 = (clampedKnob (settings, 'C') - 50.0) * 0.24;
        // The order matters: bass leans on the plain mid and treble, mid on the leaned bass,
        // treble on both leaned values. With A and F at 100 and B and C at 50, bass is 12 dB, mid
        // -2.64 dB and treble about -1.68 dB.
        const double bassDb = bass0 - (treble0 + mid0) * 0.18 * k;
        const double midDb = mid0 - (bassDb + treble0) * 0.22 * k;
        const double trebleDb = treble0 - (bassDb + midDb) * 0.18 * k;
        bassGain = (float)eqMath::gainFromDb (bassDb);
        midGain = (float)eqMath::gainFromDb (midDb);
        trebleGain = (float)eqMath::gainFromDb (trebleDb);
    }
    const float c1 = lowStep, c2 = upperStep;

    // The three bands are differences of two low-passes and x, so with equal gains they sum to x
    // times that gain.
    auto network = [&] (float x, float& low, float& upper)
    {
        low = low + c1 * (x - low);
        upper = upper + c2 * (x - upper);
        return low * bassGain + (upper - low) * midGain + (x - upper) * trebleGain;
    };
    float drivenLeft, drivenRight;
    skeleton.drive (left, right, drivenLeft, drivenRight);
    const float wetLeft = network (drivenLeft, lowLeft, upperLeft);
    const float wetRight = network (drivenRight, lowRight, upperRight);
    left = skeleton.blend (wetLeft, left);
    right = skeleton.blend (wetRight, right);
}

} // namespace kelvo
