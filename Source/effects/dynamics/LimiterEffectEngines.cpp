/*
 * Holds a stereo signal under a ceiling in five different ways, one sample pair per process call.
 * The common path is input gain, level detection, a smoothed gain per channel or per pair, a hard
 * clip and the dry/wet blend. Two engines also delay the audio, so the gain can fall before the
 * peak that caused it comes out. Gains, hold counters and delay contents carry over between calls,
 * so prepare must run first and samples must arrive in order.
 */
#include "effects/dynamics/LimiterEffectEngines.h"

#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/ShaperCurves.h"

namespace kelvo
{

using namespace toneMath;

namespace
{

// Must cover the longest look-ahead the knobs allow: 10 ms in the brickwall and 8 ms in the true
// peak limiter. Widening either range past 15 ms means raising this too.
constexpr double lookaheadBufferSeconds = 0.015;

// Clamping here keeps the ranges derived below within their stated ends, including the look-ahead
// that has to fit the delay buffer.
double pct (float knob)
{
    return std::min (std::max ((double)knob, 0.0), 100.0);
}
double pct (const EffectSlotSettings& s, int index)
{
    return pct (s.macros[(std::size_t)index]);
}
// Amplitude, not power: 20 dB is a factor of 10 and -6 dB about 0.5.
float dbGain (double dB)
{
    return (float)std::pow (10.0, dB / 20.0);
}

// Knob A: -12 dBFS at 0 up to 0 dBFS at 100, lowered by an optional margin.
float ceilingFromKnob (float knobA, double marginDb = 0.0)
{
    // A = 50 gives -6 dB, about 0.5; a margin of 1.5 dB lowers that to -7.5 dB.
    return dbGain (pct (knobA) * 0.12 - 12.0 - marginDb);
}

// Knob I of devices 1 to 4: -3..+3 dB.
float outputTrim (const EffectSlotSettings& s)
{
    return dbGain (pct (s, toneKnob::I) * 0.06 - 3.0);
}

// Share of the remaining distance a one-pole smoother covers per sample; after the given time
// about 63 % is done. 80 ms at 48 kHz gives about 0.00026. The two floors prevent a division by
// zero and keep the result between 0 and 1, so a smoother cannot overshoot its target.
float step (double seconds, double rate)
{
    return (float)(1.0 - std::exp (-1.0 / (std::max (seconds, 1e-6) * std::max (rate, 1.0))));
}

// Stereo-linked detector: each channel blends its own level with the louder one.
void linkedDetector (float levelLeft, float levelRight, float link, float& dLeft, float& dRight)
{
    // With levels 1.0 and 0.2 and link 0.5, the left detector reads 1.0 and the right 0.6. The
    // louder channel keeps its own level at any link, and link 1 gives both the same value and so
    // the same target gain.
    const float m = link * std::max (levelLeft, levelRight);
    dLeft = (1.0f - link) * levelLeft + m;
    dRight = (1.0f - link) * levelRight + m;
}

float peakTarget (float ceiling, float level)
{
    // Level 2 against ceiling 0.5 gives 0.25. The division is reached only above the positive
    // ceiling, so silence simply returns 1.
    return level > ceiling ? ceiling / level : 1.0f;
}

// Falls to the target at once, recovers with the release step.
void instantAttack (float& gain, float target, float releaseStep)
{
    if (gain > target)
        gain = target;
    else
        gain = gain + (target - gain) * releaseStep;
}

float clip (float v, float ceiling)
{
    return clampF (v, -ceiling, ceiling);
}

// input is taken by value, so callers can pass the same variable as sample and input.
void blend (float& sample, float limited, float mixGain, float input)
{
    const float g = mixAmount (mixGain);
    sample = g * limited + (1.0f - g) * input;
}

int lookaheadSamples (double seconds, double rate)
{
    // Truncates, and never returns less than one sample: 0.1 ms at 44.1 kHz is 4.41, hence 4.
    return std::max (1, (int)(seconds * rate));
}

} // namespace

float limiterTargetGain (float ceiling, float, float level) noexcept
{
    // Ceilings from knob A start near 0.25, so for them this early return gives the same result as
    // the comparison below.
    if (level <= 1e-6f)
        return 1.0f;
    return level > ceiling ? ceiling / level : 1.0f;
}

//==============================================================================
void SafetyLimiterEngine::prepare (double rate)
{
    sampleRate = rate;
    gain = 1.0f;
    // Forces the next process call to derive the coefficients again.
    settled = false;
}

// Takes no rate argument, so the rate given to prepare is the one that counts.
void SafetyLimiterEngine::process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept
{
    if (!settled || knobA != settledA || knobB != settledB || sampleRate != settledRate)
    {
        settled = true;
        settledA = knobA;
        settledB = knobB;
        settledRate = sampleRate;
        ceiling = ceilingFromKnob (knobA);
        // 0 to 24 dB of input gain.
        inputGain = dbGain (pct (knobB) * 0.24);
        attackStep = step (0.0005, sampleRate);
        releaseStep = step (0.08, sampleRate);
    }
    const float xl = left * inputGain, xr = right * inputGain;
    const float target = peakTarget (ceiling, std::max (std::abs (xl), std::abs (xr)));
    // The 0.5 ms attack is too slow to stop a sudden peak by gain alone. With ceiling 0.5, gain 1
    // and a jump to level 1 at 48 kHz, the gain only falls to about 0.98, and the clip below cuts
    // the rest to 0.5.
    gain = gain + (target - gain) * (gain > target ? attackStep : releaseStep);
    blend (left, clip (gain * xl, ceiling), mixGain, left);
    blend (right, clip (gain * xr, ceiling), mixGain, right);
}

//==============================================================================
void LookaheadBrickwallEngine::prepare (double rate)
{
    sampleRate = rate;
    // Sizes the buffer for this rate, so it has to run before the first write.
    delay.prepare (rate, lookaheadBufferSeconds);
    delay.clear ();
    gainLeft = gainRight = 1.0f;
    holdLeft = holdRight = 0;
    settled = SettledKnobs ();
}

// Measures the incoming sample but outputs an older one from the delay, which gives the gain a
// head start on each peak.
void LookaheadBrickwallEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                        double rate) noexcept
{
    sampleRate = rate;
    if (settled.changed (s, rate))
    {
        ceiling = ceilingFromKnob (s.macro ('A'));
        inputGain = dbGain (pct (s, toneKnob::B) * 0.24);
        // 0.1 to 10 ms.
        const double lookahead = (pct (s, toneKnob::C) * 0.099 + 0.1) * 0.001;
        // 15 to 500 ms.
        releaseStep = step (pct (s, toneKnob::D) * 0.00485 + 0.015, sampleRate);
        link = (float)(pct (s, toneKnob::E) / 100.0);
        knee = (float)(pct (s, toneKnob::G) * 0.03);
        const double hold = pct (s, toneKnob::H) * 0.0001;
        // Up to 10 ms, which is 480 samples at 48 kHz; 0 lets the recovery begin on the next
        // sample.
        holdSamples = (std::int32_t) (hold * sampleRate);
        outGain = outputTrim (s);
        lookaheadLength = lookaheadSamples (lookahead, sampleRate);
    }

    const float xl = left * inputGain, xr = right * inputGain;
    // The detector works on this sample before it is delayed, while the reads further down return
    // the one from lookaheadLength earlier.
    delay.write (xl, xr);

    float dl, dr;
    linkedDetector (std::abs (xl), std::abs (xr), link, dl, dr);

    // A gain that must fall does so at once and is then held before it may recover.
    auto ballistics = [&] (float& gain, std::int32_t& holdCount, float target)
    {
        if (gain > target)
        {
            // Only a further drop restarts the hold. With 480 hold samples the gain stays put for
            // 480 calls and starts to recover on the next one.
            holdCount = holdSamples;
            gain = target;
        }
        else if (holdCount > 0)
            --holdCount;
        else
            gain = gain + (target - gain) * releaseStep;
    };
    ballistics (gainLeft, holdLeft, limiterTargetGain (ceiling, knee, dl));
    ballistics (gainRight, holdRight, limiterTargetGain (ceiling, knee, dr));

    const float yl = delay.readLeft (lookaheadLength), yr = delay.readRight (lookaheadLength);
    // The trim sits inside the clip, so a boost of up to 3 dB cannot lift the limited signal above
    // the ceiling. The clip also catches what gets through when the gain has begun to recover
    // before the delayed peak leaves the buffer.
    blend (left, clip (gainLeft * yl * outGain, ceiling), mixGain, left);
    blend (right, clip (gainRight * yr * outGain, ceiling), mixGain, right);
}

//==============================================================================
void TruePeakLimiterEngine::prepare (double rate)
{
    sampleRate = rate;
    delay.prepare (rate, lookaheadBufferSeconds);
    delay.clear ();
    gainLeft = gainRight = 1.0f;
    previousLeft = previousRight = olderLeft = olderRight = 0.0f;
    settled = SettledKnobs ();
}

// Follows the look-ahead scheme of the brickwall, but detects an estimated peak from three
// successive samples and has no hold.
void TruePeakLimiterEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                     double rate) noexcept
{
    sampleRate = rate;
    if (settled.changed (s, rate))
    {
        // Lowers the ceiling by 0 to 1.5 dB as headroom for peaks the estimate does not catch.
        const double marginDb = pct (s, toneKnob::H) * 0.015;
        ceiling = ceilingFromKnob (s.macro ('A'), marginDb);
        inputGain = dbGain (pct (s, toneKnob::B) * 0.24);
        const double lookahead = (pct (s, toneKnob::C) * 0.078 + 0.2) * 0.001;
        releaseStep = step (pct (s, toneKnob::D) * 0.0048 + 0.02, sampleRate);
        link = (float)(pct (s, toneKnob::E) / 100.0);
        weight = (float)(pct (s, toneKnob::G) / 100.0);
        outGain = outputTrim (s);
        lookaheadLength = lookaheadSamples (lookahead, sampleRate);
    }

    const float xl = left * inputGain, xr = right * inputGain;
    // Must run before the history moves on, since it needs the two samples preceding this one.
    const float pl = truePeakEstimate (weight, olderLeft, previousLeft, xl);
    const float pr = truePeakEstimate (weight, olderRight, previousRight, xr);
    // older has to take over previous before previous is overwritten; the other order would leave
    // both holding the current sample.
    olderLeft = previousLeft;
    olderRight = previousRight;
    previousLeft = xl;
    previousRight = xr;

    delay.write (xl, xr);
    float dl, dr;
    linkedDetector (pl, pr, link, dl, dr);
    instantAttack (gainLeft, peakTarget (ceiling, dl), releaseStep);
    instantAttack (gainRight, peakTarget (ceiling, dr), releaseStep);

    const float yl = delay.readLeft (lookaheadLength), yr = delay.readRight (lookaheadLength);
    blend (left, clip (gainLeft * yl * outGain, ceiling), mixGain, left);
    blend (right, clip (gainRight * yr * outGain, ceiling), mixGain, right);
}

//==============================================================================
void SoftClipLimiterEngine::prepare (double rate)
{
    sampleRate = rate;
    gainLeft = gainRight = 1.0f;
    settled = SettledKnobs ();
}

// Works without delay in two stages: a gain that takes off part of the excess, then a soft curve
// and a hard clip for what remains.
void SoftClipLimiterEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                                     double rate) noexcept
{
    sampleRate = rate;
    if (settled.changed (s, rate))
    {
        ceiling = ceilingFromKnob (s.macro ('A'));
        inputGain = dbGain (pct (s, toneKnob::B) * 0.24);
        compression = (float)(pct (s, toneKnob::C) * 0.0065 + 0.35);
        const double release = pct (s, toneKnob::D) * 0.0049 + 0.01;
        // 0.6 to 4; higher values bend the curve earlier and more sharply.
        softness = (float)(pct (s, toneKnob::E) * 0.034 + 0.6);
        clipAmount = (float)(pct (s, toneKnob::G) / 100.0);
        link = (float)(pct (s, toneKnob::H) / 100.0);
        outGain = outputTrim (s);
        attackStep = step (0.00025, sampleRate);
        releaseStep = step (release, sampleRate);
        // Kept as the divisor that makes the curve pass through 1 at the ceiling. Softness is at
        // least 0.6, so it is not zero.
        tanhSoftness = rationalTanh (softness);
    }

    const float xl = left * inputGain, xr = right * inputGain;
    float dl, dr;
    linkedDetector (std::abs (xl), std::abs (xr), link, dl, dr);

    // Compression 1 takes the whole reduction to the ceiling, 0.35 only 35 % of it.
    auto target = [&] (float d)
    { return (d <= ceiling || d <= 1e-6f) ? 1.0f : 1.0f + (ceiling / d - 1.0f) * compression; };
    auto move = [&] (float& gain, float t) { gain = gain + (t - gain) * (gain > t ? attackStep : releaseStep); };
    // With ceiling 0.5, level 1 and compression 0.35 the target is 1 - 0.5 x 0.35 = 0.825, which
    // leaves a good part of the peak to the curve and the clip.
    move (gainLeft, target (dl));
    move (gainRight, target (dr));

    // Both channels' soft curve in one pass.
    const float ul = gainLeft * xl / std::max (ceiling, 1e-6f);
    // Levels are expressed relative to the ceiling, so 1 means exactly at it.
    const float ur = gainRight * xr / std::max (ceiling, 1e-6f);
    alignas (16) float t[4];
    _mm_store_ps (t, rationalTanh (_mm_set_ps (0.0f, 0.0f, softness * ur, softness * ul)));
    auto shape = [&] (float u, float tanhOfU)
    {
        // Also raises what lies below the ceiling: at softness 4, half the ceiling comes out at
        // about 0.96 of it. Above the ceiling the quotient exceeds 1, which is why the clip is
        // still needed.
        const float soft = tanhOfU / tanhSoftness;
        const float v = (clipAmount * soft + (1.0f - clipAmount) * u) * ceiling;
        // The trim follows the clip here, so the highest limited level moves with it: ceiling 0.5
        // at +3 dB ends at about 0.71.
        return clip (v, ceiling) * outGain;
    };
    blend (left, shape (ul, t[0]), mixGain, left);
    blend (right, shape (ur, t[1]), mixGain, right);
}

//==============================================================================
void MaximizerEngine::prepare (double rate)
{
    sampleRate = rate;
    power = 0.0f;
    loudnessGain = 1.0f;
    gainLeft = gainRight = 1.0f;
    settled = SettledKnobs ();
}

// First steers the average level towards a target, then limits the peaks this creates. The
// loudness stage is shared by both channels, while the peak gains are separate and tied together
// by link.
void MaximizerEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain,
                               double rate) noexcept
{
    sampleRate = rate;
    if (settled.changed (s, rate))
    {
        ceiling = ceilingFromKnob (s.macro ('A'));
        drive = dbGain (pct (s, toneKnob::B) * 0.18);
        // -24 dB at C = 0 up to -6 dB at 100.
        targetLevel = dbGain (pct (s, toneKnob::C) * 0.18 - 24.0);
        releaseStep = step (pct (s, toneKnob::D) * 0.0048 + 0.02, sampleRate);
        punch = (float)(pct (s, toneKnob::E) / 100.0);
        const double loudnessTime = pct (s, toneKnob::G) * 0.0048 + 0.02;
        link = (float)(pct (s, toneKnob::H) / 100.0);
        outGain = outputTrim (s);
        powerStep = step (loudnessTime, sampleRate);
        // Punch also slows the loudness gain, from 10 ms at 0 to 90 ms at full.
        loudnessStep = step ((double)punch * 0.08 + 0.01, sampleRate);
    }

    const float xl = left * drive, xr = right * drive;
    // Smoothed mean square of both channels together, after the drive.
    power = power + ((xl * xl + xr * xr) / 2.0f - power) * powerStep;
    const float rms = std::sqrt (std::max (power, 0.0f));
    // Limited to a range of -6 to +12 dB, so quiet passages are not raised without bound: target
    // 0.25 over rms 0.05 would be 5 but is held at 4. Near silence the gain heads back to 1, which
    // also avoids dividing by zero.
    const float want = rms > 1e-6f ? clampF (targetLevel / rms, 0.5f, 4.0f) : 1.0f;
    const float crest = rms > 1e-6f ? clampF (std::max (std::abs (xl), std::abs (xr)) / rms, 1.0f, 8.0f) : 1.0f;

    // The more transient the signal and the higher the punch, the less loudness gain.
    const float loudnessTarget = want / (1.0f + (crest - 1.0f) * punch * 0.16f);
    // With want 2, crest 4 and punch 1 the target is 2 / 1.48, about 1.35 instead of 2.
    loudnessGain = loudnessGain + (loudnessTarget - loudnessGain) * loudnessStep;

    const float yl = loudnessGain * xl, yr = loudnessGain * xr;
    float dl, dr;
    // Detection comes after the loudness gain, so the limiter also sees peaks that this gain has
    // raised.
    linkedDetector (std::abs (yl), std::abs (yr), link, dl, dr);
    instantAttack (gainLeft, peakTarget (ceiling, dl), releaseStep);
    instantAttack (gainRight, peakTarget (ceiling, dr), releaseStep);

    // The gain drops on the very sample that exceeds the ceiling, and the linked level is not
    // below the channel's own, so the clip has little more than rounding to catch.
    blend (left, clip (gainLeft * yl, ceiling) * outGain, mixGain, left);
    blend (right, clip (gainRight * yr, ceiling) * outGain, mixGain, right);
}

} // namespace kelvo
