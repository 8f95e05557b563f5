/*
 * Each engine here turns the volume of a stereo pair down according to its level, one sample per
 * process call. A call first refreshes the cached coefficients if settled.changed reports a
 * change, then moves a detector envelope, picks a target gain from it, glides the gain towards
 * that target and hands the result to applyGain. That order matters, because each step reads what
 * the one before has just written. Envelope, gain and hold state carry over from call to call, so
 * one engine serves one continuous stream, and prepare puts all of it back to the defaults.
 */
#include "effects/dynamics/NoiseGateEffectEngines.h"

#include "effects/core/ToneEffectMath.h"

#include <limits>

namespace kelvo
{

using namespace toneMath;

namespace
{

// Silence reads as -100 dB: the inner limit keeps log10 away from zero and would give -120 dB,
// which the outer limit then raises to -100.
float levelDb (float level)
{
    return std::max (20.0f * std::log10 (std::max (level, 1e-6f)), -100.0f);
}

// One-pole smoothing: each call covers the fraction step of the remaining distance. From 0 towards
// 1 with step 0.25 the value goes 0.25, then 0.4375. A step of 0 freezes it.
void follow (float& value, float input, float step)
{
    value = value + (input - value) * step;
}

// Blends the gained signal with the untouched one, using the same gain on both channels so the
// stereo balance holds. With a mix of 0.5 and a total gain of 0, half of the input still passes.
void applyGain (float& left, float& right, float totalGain, float mixGain)
{
    const float g = mixAmount (mixGain);
    left = g * totalGain * left + (1.0f - g) * left;
    right = g * totalGain * right + (1.0f - g) * right;
}

// Knob in percent limited to 0..100, in double precision so that round settings map exactly.
double pct (const EffectSlotSettings& s, int index)
{
    return (double)knobPercent (s, index);
}

float dbGain (double dB)
{
    return (float)std::pow (10.0, dB / 20.0);
}

float outputTrim (const EffectSlotSettings& s)
{
    return dbGain (pct (s, toneKnob::I) * 0.12 - 6.0);
}

// The range is a positive depth in dB, so 60 gives a gain of 0.001.
float floorGain (double rangeDb)
{
    return dbGain (-rangeDb);
}

// Open above the threshold, close below threshold - hysteresis and then run the hold.
void levelGateLogic (bool& open, std::int32_t& holdSamples, double levelDbValue, double threshold, double hysteresis,
                     double holdSeconds, double sampleRate)
{
    // The state on entry decides whether the gate may open, so one call can never both close and
    // reopen it. A level exactly on either limit changes nothing.
    const bool wasOpen = open;
    if (open && levelDbValue < threshold - hysteresis)
    {
        open = false;
        // The hold starts when the gate closes, not while it is open. 0.25 s at 48000 Hz gives
        // 12000 samples. If the gate reopens early, the rest of the count stays unused until the
        // next close overwrites it.
        holdSamples = (std::int32_t) (holdSeconds * sampleRate);
    }
    if (!wasOpen && levelDbValue > threshold)
        open = true;
    // Runs in the closing call too, so a hold of one sample is already used up when the caller
    // looks at it.
    if (!open && holdSamples > 0)
        --holdSamples;
}

} // namespace

//==============================================================================
void ClassicGateEngine::prepare (double rate)
{
    *this = ClassicGateEngine ();
    // Must come after the reset, which puts the rate back to 44100.
    sampleRate = rate;
}

void ClassicGateEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                 double rate)
{
    sampleRate = rate;
    if (settled.changed (settings, rate))
    {
        // Threshold from -60 to 0 dB. Knob A at 50 opens at -30 dB, and with knob D at 50 the gate
        // closes 6 dB lower, at -36 dB.
        const double threshold = pct (settings, toneKnob::A) * 0.6 - 60.0;
        const double release = pct (settings, toneKnob::B) * 0.0099 + 0.01;
        const double hold = pct (settings, toneKnob::C) * 0.005;
        const double hysteresis = pct (settings, toneKnob::D) * 0.12;
        // The floor runs from -60 to 0 dB. At 0 dB the floor gain is 1, and the gate then has no
        // effect whether open or closed.
        const double floorDb = pct (settings, toneKnob::E) * 0.6 - 60.0;
        // Both limits are kept as linear gains, so the per-sample comparison with the envelope
        // needs no logarithm.
        openLevel = dbGain (threshold);
        closeLevel = dbGain (threshold - hysteresis);
        floor = dbGain (floorDb);
        envelopeStep = ballisticsStep (0.005, sampleRate);
        attackStep = ballisticsStep (0.001, sampleRate);
        releaseStep = ballisticsStep (release, sampleRate);
        holdLength = (std::int32_t) (hold * sampleRate);
    }

    follow (envelope, peakOf (left, right), envelopeStep);

    // On the closing sample wasOpen is still true, which skips the opening branch and lets the
    // hold begin at once.
    const bool wasOpen = open;
    if (open && envelope < closeLevel)
    {
        open = false;
        holdSamples = holdLength;
    }

    float target;
    if (open)
    {
        target = 1.0f;
    }
    else if (!wasOpen && envelope > openLevel)
    {
        open = true;
        target = 1.0f;
    }
    else if (holdSamples > 0)
    {
        --holdSamples;
        // The sample that uses up the hold already aims at zero. A hold length of 3 gives targets
        // 1, 1, 0, counted from the closing sample.
        target = holdSamples > 0 ? 1.0f : 0.0f;
    }
    else
    {
        target = 0.0f;
    }

    // Gain rises at the attack rate and falls at the release rate. Here it runs between 0 and 1,
    // and the floor is only mixed in afterwards.
    follow (gain, target, target > gain ? attackStep : releaseStep);

    // A closed gate passes the signal at the floor level, never below it.
    applyGain (left, right, floor + (1.0f - floor) * gain, mixGain);
}

//==============================================================================
void DownwardExpanderEngine::prepare (double rate)
{
    *this = DownwardExpanderEngine ();
    sampleRate = rate;
}

void DownwardExpanderEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                      double rate)
{
    sampleRate = rate;
    if (settled.changed (settings, rate))
    {
        // Threshold from -70 to -10 dB, ratio from 1 to 8. At ratio 1 the factor ratio - 1 is zero
        // and nothing is reduced.
        threshold = pct (settings, toneKnob::A) * 0.6 - 70.0;
        ratio = pct (settings, toneKnob::B) * 0.07 + 1.0;
        const double attack = pct (settings, toneKnob::C) * 0.00099 + 0.001;
        const double release = pct (settings, toneKnob::D) * 0.0098 + 0.02;
        range = pct (settings, toneKnob::E) * 0.54 + 6.0;
        knee = pct (settings, toneKnob::G) * 0.18;
        const double detectorTime = pct (settings, toneKnob::H) * 0.00049 + 0.001;
        trimDb = pct (settings, toneKnob::I) * 0.12 - 6.0;
        attackStep = ballisticsStep (attack, sampleRate);
        releaseStep = ballisticsStep (release, sampleRate);
        detectorStep = ballisticsStep (detectorTime, sampleRate);
        // NaN is unequal to every value, so the comparison further down must fail to match and the
        // target gain is worked out afresh after a change.
        targetDb = std::numeric_limits<double>::quiet_NaN ();
    }

    follow (envelope, peakOf (left, right), detectorStep);
    const double level = levelDb (envelope);

    double reduction = 0.0;
    // A knee this narrow is treated as a hard corner, which also keeps the division by knee below
    // away from zero.
    if (knee < 0.001)
    {
        if (level < threshold)
            reduction = (threshold - level) * (ratio - 1.0);
    }
    else
    {
        const double lo = threshold - knee / 2.0;
        const double hi = threshold + knee / 2.0;
        if (level < lo)
        {
            // Each dB under the threshold costs ratio - 1 dB more. With threshold -40, ratio 3 and
            // level -50, the reduction is 20 dB.
            reduction = (threshold - level) * (ratio - 1.0);
        }
        else if (level < hi)
        {
            // t falls from 1 at the lower knee edge to 0 at the upper one, so the curve joins the
            // straight line without a jump. With threshold -40, knee 12, ratio 3 and level -43, t
            // is 0.75 and the reduction 3 * 2 * 0.5625 = 3.375 dB. From the threshold upwards it
            // is zero.
            const double t = (hi - level) / knee;
            reduction = std::max (threshold - level, 0.0) * (ratio - 1.0) * t * t;
        }
    }
    // The range caps the depth, so very quiet input settles at a fixed reduction instead of
    // sinking further.
    reduction = std::min (reduction, range);

    // Above the threshold the target stays where it is; its gain is worked out when it moves.
    const double dB = trimDb - reduction;
    if (dB != targetDb)
    {
        targetDb = dB;
        target = dbGain (dB);
    }
    // The steps are the other way round from the gates: attack is used while the gain falls into
    // reduction, release while it recovers.
    follow (gain, target, gain > target ? attackStep : releaseStep);
    applyGain (left, right, gain, mixGain);
}

//==============================================================================
void HysteresisGateEngine::prepare (double rate)
{
    *this = HysteresisGateEngine ();
    sampleRate = rate;
}

void HysteresisGateEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                    double rate)
{
    sampleRate = rate;
    if (settled.changed (settings, rate))
    {
        // Threshold from -70 to -5 dB with up to 24 dB of hysteresis. These stay in dB because
        // levelGateLogic compares dB values.
        threshold = pct (settings, toneKnob::A) * 0.65 - 70.0;
        hysteresis = pct (settings, toneKnob::B) * 0.24;
        const double attack = pct (settings, toneKnob::C) * 0.000498 + 0.0002;
        hold = pct (settings, toneKnob::D) * 0.0075;
        const double release = pct (settings, toneKnob::E) * 0.01495 + 0.005;
        const double range = pct (settings, toneKnob::G) * 0.74 + 6.0;
        const double detectorTime = pct (settings, toneKnob::H) * 0.00039 + 0.001;
        attackStep = ballisticsStep (attack, sampleRate);
        releaseStep = ballisticsStep (release, sampleRate);
        detectorStep = ballisticsStep (detectorTime, sampleRate);
        // The floor is itself the target of a closed gate, so the gain glides directly between
        // floor and 1. The range is 6 to 80 dB.
        floor = floorGain (range);
        trim = outputTrim (settings);
    }

    follow (envelope, peakOf (left, right), detectorStep);
    levelGateLogic (open, holdSamples, levelDb (envelope), threshold, hysteresis, hold, sampleRate);

    // A running hold counts as open, so the release only starts once the count reaches zero.
    const float target = (open || holdSamples > 0) ? 1.0f : floor;
    follow (gain, target, target > gain ? attackStep : releaseStep);
    applyGain (left, right, gain * trim, mixGain);
}

//==============================================================================
void FrequencyConsciousGateEngine::prepare (double rate)
{
    *this = FrequencyConsciousGateEngine ();
    sampleRate = rate;
}

void FrequencyConsciousGateEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                            float mixGain, double rate)
{
    sampleRate = rate;
    if (settled.changed (settings, rate))
    {
        threshold = pct (settings, toneKnob::A) * 0.65 - 70.0;
        const double release = pct (settings, toneKnob::B) * 0.0099 + 0.01;
        const float pC = knobPercent (settings, toneKnob::C);
        const float pD = knobPercent (settings, toneKnob::D);
        const double range = pct (settings, toneKnob::E) * 0.68 + 12.0;
        hold = pct (settings, toneKnob::G) * 0.005;
        hysteresis = pct (settings, toneKnob::H) * 0.18;

        // Only the detector is band-limited; the audio itself is not filtered.
        const float rateF = (float)sampleRate;
        // Keeps both corners below half the sample rate. At 44100 Hz the limit is 19845 Hz.
        const float maxCutoff = 0.45f * rateF;
        // The low edge of the detector band moves exponentially from 20 to 1000 Hz, so knob C at
        // 50 gives about 141 Hz. The upper edge on the next line runs from 1200 to 18000 Hz, which
        // keeps the two from crossing at usual rates.
        const float highCut = std::max (20.0f, std::min (20.0f * std::pow (50.0f, pC / 100.0f), maxCutoff));
        const float lowCut = std::max (20.0f, std::min (1200.0f * std::pow (15.0f, pD / 100.0f), maxCutoff));
        highPassStep = 1.0f - std::exp (-twoPiF * highCut / rateF);
        lowPassStep = 1.0f - std::exp (-twoPiF * lowCut / rateF);
        envelopeStep = ballisticsStep (0.004, sampleRate);
        attackStep = ballisticsStep (0.001, sampleRate);
        releaseStep = ballisticsStep (release, sampleRate);
        floor = floorGain (range);
        trim = outputTrim (settings);
    }

    const float mono = (left + right) * 0.5f;
    // This state follows the lows. Subtracting it from the mono signal leaves the high-passed
    // part, which the second follower then low-passes.
    highPassState += highPassStep * (mono - highPassState);
    const float band = mono - highPassState;
    lowPassState += lowPassStep * (band - lowPassState);

    // The band swings around zero, so its absolute value is taken before smoothing.
    follow (envelope, std::abs (lowPassState), envelopeStep);
    levelGateLogic (open, holdSamples, levelDb (envelope), threshold, hysteresis, hold, sampleRate);

    const float target = (open || holdSamples > 0) ? 1.0f : floor;
    follow (gain, target, target > gain ? attackStep : releaseStep);
    applyGain (left, right, gain * trim, mixGain);
}

//==============================================================================
void TransientGateEngine::prepare (double rate)
{
    *this = TransientGateEngine ();
    sampleRate = rate;
}

void TransientGateEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                   double rate)
{
    sampleRate = rate;
    if (settled.changed (settings, rate))
    {
        sensitivity = (float)(pct (settings, toneKnob::A) / 100.0);
        const double attack = pct (settings, toneKnob::B) * 0.000199 + 0.0001;
        const double hold = pct (settings, toneKnob::C) * 0.00495 + 0.005;
        const double release = pct (settings, toneKnob::D) * 0.00995 + 0.005;
        const double range = pct (settings, toneKnob::E) * 0.68 + 12.0;
        emphasis = (float)(pct (settings, toneKnob::G) * 0.035 + 0.5);
        retrigger = (float)(pct (settings, toneKnob::H) / 100.0);
        // The fast follower must stay quicker than the slow one: their gap is what reveals an
        // attack.
        fastStep = ballisticsStep (0.0015, sampleRate);
        slowStep = ballisticsStep (0.03, sampleRate);
        attackStep = ballisticsStep (attack, sampleRate);
        releaseStep = ballisticsStep (release, sampleRate);
        holdLength = (std::int32_t) (hold * sampleRate);
        floor = floorGain (range);
        trim = outputTrim (settings);
    }

    const float peak = peakOf (left, right);
    follow (fastEnvelope, peak, fastStep);
    // Both followers see the same peak. On a rise the fast one runs ahead and the gap is positive;
    // on a steady level they meet and it fades to zero.
    follow (slowEnvelope, peak, slowStep);

    // Opens on attacks, not on level.
    const float transient = std::max (fastEnvelope - slowEnvelope, 0.0f) * emphasis;
    // Higher sensitivity lowers the trigger: 0.202 at 0, 0.102 at one half and 0.002 at 1. The
    // small constant keeps tiny ripples from opening the gate at full sensitivity.
    const float triggerLevel = (1.0f - sensitivity) * 0.2f + 0.002f;
    // With retrigger above one half, a new attack reloads the hold even while the gate is open.
    // Otherwise the running hold is left to finish.
    if (transient > triggerLevel && (!open || retrigger > 0.5f))
    {
        open = true;
        holdSamples = holdLength;
    }

    if (open)
    {
        if (holdSamples > 0)
            --holdSamples;
        // After the hold, the gate closes only once the fast envelope has dropped clearly under
        // the slow one. The fraction runs from 0.75 to 0.95, so more retrigger closes it sooner. A
        // steady level keeps the gate open, since both envelopes are then about equal.
        if (holdSamples <= 0 && fastEnvelope < (0.75f + 0.2f * retrigger) * slowEnvelope)
            open = false;
    }

    const float target = open ? 1.0f : floor;
    follow (gain, target, target > gain ? attackStep : releaseStep);
    applyGain (left, right, gain * trim, mixGain);
}

} // namespace kelvo
