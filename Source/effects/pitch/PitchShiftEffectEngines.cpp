/*
 * Shifts a stereo pair with one voice up and one voice down, each by 0 to 12 semitones, averages
 * the voices that are on and blends the result with the dry input. The mode picks the method:
 * moving grains over a ring buffer, one of two banks of vocoders, or tape-like heads over two
 * delay lines with wow, tone and saturation. A single sample and a run of samples share the same
 * arithmetic; a run works out its knob values once and then loops. Buffers, phases and filter
 * states persist between calls, so prepare has to size them before audio arrives.
 */
#include "effects/pitch/PitchShiftEffectEngines.h"

#include "effects/pitch/ShifterMath.h"
#include "effects/pitch/SpectralMath.h"
#include "effects/pitch/StereoCubicRead.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
using phaseMath::pi;
using phaseMath::twoPi;

// A voice shifted by less than this many semitones is off.
constexpr float inactiveShift = 0.05f;

// Limits the knob to 0..100, so the shifts, windows and gains derived from it below stay within
// their ranges even if a macro overshoots.
float percent (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f);
}

float fraction (const EffectSlotSettings& s, char letter) noexcept
{
    return percent (s, letter) / 100.0f;
}
} // namespace

// Moves the state towards the input by 1 - exp(-2 pi fc / rate). The cutoff is held between 20 Hz
// and 0.45 of the sample rate, and the caller owns the state, one per channel.
float onePoleLowpassStep (float& state, float input, float cutoffHz, double sampleRate) noexcept
{
    const float fc = std::clamp (cutoffHz, 20.0f, 0.45f * (float)sampleRate);
    const float a = std::exp (-2.0f * (float)pi * fc / (float)sampleRate);
    state += (1.0f - a) * (input - state);
    return state;
}

//==============================================================================
void PitchShiftEngine::prepare (double newSampleRate)
{
    // 0.16 s exceeds the longest granular window of 120 ms: at 48000 Hz the ring has 7680 samples
    // and the window at most 5760. The floor of 1 keeps the ring from being empty, which
    // granularRun takes as not prepared.
    const auto size = (size_t)std::max (1, (int)(0.16 * newSampleRate));
    bufferLeft.assign (size, 0.0f);
    bufferRight.assign (size, 0.0f);
    sampleRate = newSampleRate;
    varispeedSampleRate = newSampleRate;
    // Half a second covers the longest varispeed window of 260 ms; at 48000 Hz this gives 24016
    // samples.
    const int lineSize = std::max (256, 16 + (int)(0.5 * newSampleRate));
    varispeedLineLeft.prepare (newSampleRate, lineSize);
    varispeedLineRight.prepare (newSampleRate, lineSize);
    for (auto& v : vocodersPhase)
        v.sampleRate = newSampleRate;
    for (auto& v : vocodersFormant)
        v.sampleRate = newSampleRate;
    // Comes last, since it clears the buffers sized above and resets the vocoders after they have
    // their new rate.
    reset ();
}

// Clears signal history and restarts the phases without resizing anything. The held granular steps
// stay, because they depend only on the shift and not on the audio or the sample rate.
void PitchShiftEngine::reset () noexcept
{
    std::fill (bufferLeft.begin (), bufferLeft.end (), 0.0f);
    std::fill (bufferRight.begin (), bufferRight.end (), 0.0f);
    writeIndex = 0;
    grainPhaseUp = 0.0;
    // The down voice starts half a cycle from the up voice.
    grainPhaseDown = 0.5;
    for (auto& v : vocodersPhase)
        v.reset ();
    varispeedPhaseUp = 0.0;
    varispeedPhaseDown = 0.5;
    wowPhase = 0.0;
    varispeedLineLeft.clear ();
    varispeedLineRight.clear ();
    toneLeft = toneRight = 0.0f;
    for (auto& v : vocodersFormant)
        v.reset ();
}

// Dispatches one sample by mode. Only mode 0 leaves the switch by break and reaches the granular
// run below; an unknown mode leaves the pair as it came.
void PitchShiftEngine::process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                double rate) noexcept
{
    switch (mode)
    {
    case 0:
        break;
    case 1:
        processPhaseVocoder (left, right, settings, mixGain);
        return;
    case 2:
        processVarispeed (left, right, settings, mixGain, rate);
        return;
    case 3:
        processFormantPreserving (left, right, settings, mixGain);
        return;
    default:
        return;
    }

    // Granular: two voices of four Hann-windowed taps crossfading through a delay line.
    granularRun (&left, &right, &mixGain, 1, settings);
}

// Writes each input into the ring, reads the active voices behind it and blends in place. The
// phases and write index carry over, so splitting a block into several runs continues the same
// sound.
void PitchShiftEngine::granularRun (float* left, float* right, const float* mixGains, int count,
                                    const EffectSlotSettings& settings) noexcept
{
    if (bufferLeft.empty ())
        return;
    // What the voices work out from the knobs, once for the run; each voice's
    // step (1 - ratio) is held beside its shift.
    const float shifts[2] = {0.12f * percent (settings, 'A'), -0.12f * percent (settings, 'B')};
    // 20 to 120 ms. With C at 50 the window is 70 ms, or 3360 samples at 48000 Hz.
    const float windowMs = percent (settings, 'C') + 20.0f;
    const int size = (int)bufferLeft.size ();
    // The window stays at least four samples shorter than the ring. In a very small ring w can
    // then drop to 4 or less, which turns both voices off below.
    const double w = std::min ((double)windowMs * sampleRate * 0.001, (double)(size - 4));
    bool on[2] = {false, false};
    double increment[2] = {0.0, 0.0};
    int n = 0;
    for (int i = 0; i < 2; ++i)
    {
        const float semitones = shifts[i];
        if (std::abs (semitones) < inactiveShift || w <= 4.0)
            continue;
        // The first shift is never negative and the second never positive, so for an active voice
        // v equals i and each voice keeps its own held step.
        const size_t v = semitones > 0.0f ? 0 : 1;
        // A step of 0 means none has been worked out yet; an active voice cannot produce it, as
        // its shift is at least 0.05 semitones. Up 12 semitones gives 1 - 2 = -1, down 12 gives 1
        // - 0.5 = 0.5.
        if (semitones != granularStepSemitones[v] || granularStep[v] == 0.0)
        {
            granularStepSemitones[v] = semitones;
            granularStep[v] = 1.0 - std::pow (2.0, (double)semitones / 12.0);
        }
        on[i] = true;
        // Phase is counted in windows, so the step in samples is divided by w. Up 12 semitones
        // with a 3360-sample window moves the phase by -1/3360 a sample, one full cycle in 3360
        // samples.
        increment[i] = granularStep[v] / w;
        ++n;
    }
    double* const phases[2] = {&grainPhaseUp, &grainPhaseDown};
    float* const ringL = bufferLeft.data ();
    float* const ringR = bufferRight.data ();
    int position = writeIndex;
    for (int j = 0; j < count; ++j)
    {
        const float dryL = left[j], dryR = right[j];
        // The input is stored before the voices read, and also while both are off, so a voice that
        // is turned on later finds recent audio in the ring.
        ringL[position] = dryL;
        ringR[position] = dryR;
        float sumL = 0.0f, sumR = 0.0f;
        for (int i = 0; i < 2; ++i)
        {
            if (!on[i])
                continue;
            double& phase = *phases[i];
            // An upward shift has a negative increment and runs the phase backwards, so the wrap
            // has to work in both directions.
            phase = shifterMath::wrapPhase (phase + increment[i]);
            float voiceL = 0.0f, voiceR = 0.0f;
            fourTapGrainSums (ringL, ringR, size, position, phase, w, voiceL, voiceR);
            sumL += 0.5f * voiceL;
            sumR += 0.5f * voiceR;
        }
        if (++position >= size)
            position = 0;
        // With no active voice the samples stay dry whatever the mix, and the division by n is
        // never reached with 0.
        if (n > 0)
        {
            const float m = std::clamp (mixGains[j], 0.0f, 1.0f);
            left[j] = sumL / (float)n * m + (1.0f - m) * dryL;
            right[j] = sumR / (float)n * m + (1.0f - m) * dryR;
        }
    }
    // The loop works on a local copy of the index; storing it here lets the next run carry on at
    // the following slot.
    writeIndex = position;
}

//==============================================================================
void PitchShiftEngine::processSpectral (std::array<PitchShiftVocoder, 4>& vocoders, float& left, float& right, float up,
                                        float down, float lock, float smooth, float transient, float formant,
                                        int envelopeWidth, float trim, float mixGain) noexcept
{
    // Kept because left and right are overwritten at the end, while the blend still needs the
    // input.
    const float dryL = left, dryR = right;
    float wetL = 0.0f, wetR = 0.0f;
    int n = 0;
    // Each direction has its own left and right vocoder. Those of a direction that is off are not
    // fed, so they hold their state until its shift rises above the threshold again.
    if (std::abs (up) > inactiveShift)
    {
        wetL = vocoders[upLeft].processSample (dryL, up, lock, smooth, transient, formant, envelopeWidth);
        wetR = vocoders[upRight].processSample (dryR, up, lock, smooth, transient, formant, envelopeWidth);
        n = 1;
    }
    if (std::abs (down) > inactiveShift)
    {
        wetL += vocoders[downLeft].processSample (dryL, down, lock, smooth, transient, formant, envelopeWidth);
        wetR += vocoders[downRight].processSample (dryR, down, lock, smooth, transient, formant, envelopeWidth);
        n += 1;
    }
    // Both directions off: the pair passes through without trim or mix.
    if (n == 0)
        return;
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    // Averaging by n keeps two voices from doubling the level. The trim scales the wet part only.
    left = wetL / (float)n * trim * m + (1.0f - m) * dryL;
    right = wetR / (float)n * trim * m + (1.0f - m) * dryR;
}

namespace
{
// The shifters read their controls only on the call that completes a hop.
bool anyFrameDue (const std::array<PitchShiftVocoder, 4>& vocoders) noexcept
{
    // Checks all four, including those of a direction that is off. A true from an idle one only
    // means controls are worked out that nobody reads on this call.
    for (const auto& v : vocoders)
        if (v.frameDueNext ())
            return true;
    return false;
}
} // namespace

void PitchShiftEngine::processPhaseVocoder (float& left, float& right, const EffectSlotSettings& settings,
                                            float mixGain) noexcept
{
    // Has to be asked before processSpectral, which feeds the vocoders and so changes the answer.
    // Between hops the controls are passed as zeros, saving the knob reads.
    const bool due = anyFrameDue (vocodersPhase);
    processSpectral (vocodersPhase, left, right, 0.12f * percent (settings, 'A'), -0.12f * percent (settings, 'B'),
                     due ? fraction (settings, 'C') : 0.0f, due ? fraction (settings, 'D') : 0.0f,
                     due ? fraction (settings, 'E') : 0.0f, 0.0f, 8, 0.65f + 0.7f * fraction (settings, 'G'), mixGain);
}

void PitchShiftEngine::processFormantPreserving (float& left, float& right, const EffectSlotSettings& settings,
                                                 float mixGain) noexcept
{
    const bool due = anyFrameDue (vocodersFormant);
    // 3 to 24: with D at 50, 10.5 rounds to 11 and the width is 14. Between hops the 8 is a filler
    // that is not read.
    const int envelopeWidth = due ? (int)std::lround (21.0f * fraction (settings, 'D')) + 3 : 8;
    processSpectral (vocodersFormant, left, right, 0.12f * percent (settings, 'A'), -0.12f * percent (settings, 'B'),
                     due ? fraction (settings, 'E') : 0.0f, due ? 0.45f * fraction (settings, 'H') : 0.0f,
                     due ? fraction (settings, 'G') : 0.0f, due ? fraction (settings, 'C') : 0.0f, envelopeWidth,
                     0.65f + 0.7f * fraction (settings, 'I'), mixGain);
}

void PitchShiftEngine::spectralRun (float* left, float* right, const float* mixGains, int count,
                                    const EffectSlotSettings& settings) noexcept
{
    // What processPhaseVocoder and processFormantPreserving work out from the
    // knobs, once for the run; the shifters still see their controls only on
    // the call that completes a hop.
    const bool formantMode = mode == 3;
    // A reference, so the run advances the same vocoders as the single-sample path of that mode.
    // Each mode has its own bank, and switching modes does not mix their histories.
    auto& vocoders = formantMode ? vocodersFormant : vocodersPhase;
    const float up = 0.12f * percent (settings, 'A');
    const float down = -0.12f * percent (settings, 'B');
    float lock, smooth, transient, formant, trim;
    int envelopeWidth;
    if (formantMode)
    {
        envelopeWidth = (int)std::lround (21.0f * fraction (settings, 'D')) + 3;
        lock = fraction (settings, 'E');
        smooth = 0.45f * fraction (settings, 'H');
        transient = fraction (settings, 'G');
        formant = fraction (settings, 'C');
        trim = 0.65f + 0.7f * fraction (settings, 'I');
    }
    else
    {
        envelopeWidth = 8;
        lock = fraction (settings, 'C');
        smooth = fraction (settings, 'D');
        transient = fraction (settings, 'E');
        formant = 0.0f;
        trim = 0.65f + 0.7f * fraction (settings, 'G');
    }
    for (int j = 0; j < count; ++j)
    {
        // Asked for each sample, as a hop can complete anywhere in the run. The shifts and trim
        // are passed either way, since processSpectral uses them on every sample.
        if (anyFrameDue (vocoders))
            processSpectral (vocoders, left[j], right[j], up, down, lock, smooth, transient, formant, envelopeWidth,
                             trim, mixGains[j]);
        else
            processSpectral (vocoders, left[j], right[j], up, down, 0.0f, 0.0f, 0.0f, 0.0f, 8, trim, mixGains[j]);
    }
}

//==============================================================================
void PitchShiftEngine::processVarispeed (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                         double rate) noexcept
{
    // A run of one sample, so both paths share one implementation and the same state.
    varispeedRun (&left, &right, &mixGain, 1, settings, rate);
}

// Turns a position in cycles into a delay between 2 and windowSamples - 2. With a window of 7200
// samples, position 0.5 reads 0.5 * 7196 + 2 = 3600 samples back. The fraction wraps positions
// pushed past either end by the offset.
float PitchShiftEngine::varispeedTapRead (const FractionalDelayLine& line, double position, double offset,
                                          double windowSamples) noexcept
{
    if (line.samples.empty ())
        return 0.0f;
    // The line was written before the read, so a delay of 1 is the current input.
    return line.readSamples (phaseMath::fraction (position + offset) * (windowSamples - 4.0) + 2.0);
}

namespace
{
// One varispeed voice's two tape heads, half a window apart, crossfaded by x.
[[gnu::always_inline]] inline void varispeedHeads (const FractionalDelayLine& varispeedLineLeft,
                                                   const FractionalDelayLine& varispeedLineRight, double phase,
                                                   double skew, double windowSamples, float x, float& sumLeft,
                                                   float& sumRight) noexcept
{
    const double other = shifterMath::wrapPhase (phase + 0.5);
    const int size = (int)varispeedLineLeft.samples.size ();
    // The shared read needs lines of equal size and write index. Otherwise each line is read on
    // its own, with the same delays and weights.
    if (size == 0 || size != (int)varispeedLineRight.samples.size () ||
        varispeedLineLeft.writeIndex != varispeedLineRight.writeIndex)
    {
        // The two weights add up to 1. Only the right channel is moved by skew, which sets the
        // channels at different delays and widens the image.
        sumLeft += PitchShiftEngine::varispeedTapRead (varispeedLineLeft, other, 0.0, windowSamples) * (1.0f - x) +
                   PitchShiftEngine::varispeedTapRead (varispeedLineLeft, phase, 0.0, windowSamples) * x;
        sumRight += PitchShiftEngine::varispeedTapRead (varispeedLineRight, other, skew, windowSamples) * (1.0f - x) +
                    PitchShiftEngine::varispeedTapRead (varispeedLineRight, phase, skew, windowSamples) * x;
        return;
    }
    // varispeedTapRead's delays, limited as the line's read limits them; the
    // lines are written together, so one read serves both channels' heads.
    const double span = windowSamples - 4.0, longest = (double)(size - 4);
    // Expects a position already wrapped into one cycle, which is why the skewed positions go
    // through wrapPhase before they are passed in.
    auto delay = [span, longest] (double position)
    {
        const double d = position * span + 2.0;
        return d > longest ? longest : (d < 1.0 ? 1.0 : d);
    };
    float otherL, otherR, nowL, nowR;
    stereoCubicReadApart (varispeedLineLeft.samples.data (), varispeedLineRight.samples.data (), size,
                          varispeedLineLeft.writeIndex, delay (other), delay (shifterMath::wrapPhase (other + skew)),
                          otherL, otherR);
    stereoCubicReadApart (varispeedLineLeft.samples.data (), varispeedLineRight.samples.data (), size,
                          varispeedLineLeft.writeIndex, delay (phase), delay (shifterMath::wrapPhase (phase + skew)), nowL,
                          nowR);
    sumLeft += otherL * (1.0f - x) + nowL * x;
    sumRight += otherR * (1.0f - x) + nowR * x;
}

// The crossfades of the up and the down voice's heads at their phases.
[[gnu::always_inline]] inline void varispeedFades (double phaseUp, double phaseDown, double crossfadeExponent,
                                                   float* fades) noexcept
{
    // The heads' crossfade: a Hann window raised to the exponent.
#if defined(__SSE2__)
    const __m128d phases = _mm_set_pd (phaseDown, phaseUp);
    // Both voices are worked out together even if one is off; the caller ignores the fade of a
    // voice that is off.
    const __m128d cosine = shifterMath::cosinePair (_mm_mul_pd (_mm_set1_pd (twoPi), phases));
    const __m128d half = _mm_set1_pd (0.5);
    // 0 at phase 0 and 1 at phase 0.5, so an unskewed head is silent as it jumps across the
    // window's end while the other carries the sound. At phase 0.25 h is 0.5, which an exponent of
    // 0.55 raises to about 0.68 and one of 2.75 lowers to about 0.15.
    __m128d h = _mm_sub_pd (half, _mm_mul_pd (half, cosine));
    h = _mm_min_pd (_mm_max_pd (h, _mm_setzero_pd ()), _mm_set1_pd (1.0)); // never NaN: the phases are fractions
    const __m128d x = shifterMath::powerPair (h, crossfadeExponent);
    fades[0] = (float)_mm_cvtsd_f64 (x);
    fades[1] = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
#else
    const double phases[2] = {phaseUp, phaseDown};
    for (int v = 0; v < 2; ++v)
    {
        const double h = 0.5 - 0.5 * polynomialCosine (twoPi * phases[v]);
        fades[v] = (float)shifterMath::power (std::clamp (h, 0.0, 1.0), crossfadeExponent);
    }
#endif
}
} // namespace

// Handles each sample in a fixed order: write the lines, move the wow and head phases, read and
// crossfade the heads, filter, saturate, then blend.
void PitchShiftEngine::varispeedRun (float* left, float* right, const float* mixGains, int count,
                                     const EffectSlotSettings& settings, double rate) noexcept
{
    // What processVarispeed works out from the knobs and the rate, once for the run.
    const float up = 0.12f * percent (settings, 'A');
    const float down = -0.12f * percent (settings, 'B');
    // 40 to 260 ms.
    const double windowMs = 40.0 + 220.0 * fraction (settings, 'C');
    const float colour = fraction (settings, 'D');
    const double wow = fraction (settings, 'E');
    const double skew = 0.12 * fraction (settings, 'G');
    const double exponent = 0.55 + 2.2 * fraction (settings, 'H');
    // Radians per sample for a wow of 0.08 to 0.63 Hz.
    const double wowStep = (0.08 + 0.55 * wow) * twoPi / rate;
    // In octaves: at full wow, 8 cents either way.
    const double wowDepth = wow * 8.0 / 1200.0;
    const double windowSamples = windowMs * varispeedSampleRate * 0.001;
    const bool upOn = !(std::abs (up) < inactiveShift), downOn = !(std::abs (down) < inactiveShift);
    const int n = (upOn ? 1 : 0) + (downOn ? 1 : 0);
    const double upRatio = upOn ? std::pow (2.0, (double)up / 12.0) : 1.0;
    const double downRatio = downOn ? std::pow (2.0, (double)down / 12.0) : 1.0;
    // Falls exponentially from 16000 Hz at colour 0 to 3520 Hz at colour 1.
    const float cutoff = 16000.0f * std::pow (0.22f, colour);
    const float fc = std::clamp (cutoff, 20.0f, 0.45f * (float)rate);
    // The same factor as in onePoleLowpassStep, worked out once here because the exponential would
    // be costly on each sample.
    const float toneFactor = 1.0f - std::exp (-2.0f * (float)pi * fc / (float)rate);
    const bool saturate = colour > 0.001f;
    const float k = 1.0f + 0.85f * colour;
    // Dividing by tanh(k) keeps a level of 1 at 1 after saturation, whatever the colour.
    const float norm = saturate ? std::tanh (k) : 1.0f;
    const float trim = 0.7f + 0.6f * fraction (settings, 'I');

    for (int j = 0; j < count; ++j)
    {
        const float dryL = left[j], dryR = right[j];
        // Written before any read, and before the early continue below, so the lines stay filled
        // while both voices are off.
        shifterMath::writeLine (varispeedLineLeft, dryL);
        shifterMath::writeLine (varispeedLineRight, dryR);
        phaseMath::advanceRadians (wowPhase, wowStep);
        // Leaves the sample dry and avoids dividing by 0. The wow has already advanced, but the
        // head phases and tone filters stand still.
        if (n == 0)
            continue;
        // One ratio multiplies both voices' shifts, so they waver together.
        const double wowRatio = shifterMath::smallPowerOfTwo (polynomialSine (wowPhase) * wowDepth);
        // Each voice's tape heads: the up voice in the low lane, the down one in the high.
        if (upOn)
            varispeedPhaseUp = shifterMath::wrapPhase (varispeedPhaseUp + (1.0 - upRatio * wowRatio) / windowSamples);
        if (downOn)
            varispeedPhaseDown =
                shifterMath::wrapPhase (varispeedPhaseDown + (1.0 - downRatio * wowRatio) / windowSamples);
        float fades[2];
        varispeedFades (varispeedPhaseUp, varispeedPhaseDown, exponent, fades);
        float sumL = 0.0f, sumR = 0.0f;
        if (upOn)
            varispeedHeads (varispeedLineLeft, varispeedLineRight, varispeedPhaseUp, skew, windowSamples, fades[0],
                            sumL, sumR);
        // The opposite skew moves the down voice's right channel the other way from the up
        // voice's.
        if (downOn)
            varispeedHeads (varispeedLineLeft, varispeedLineRight, varispeedPhaseDown, -skew, windowSamples,
                            fades[1], sumL, sumR);
        // The filters run on the average of the active voices and keep their state in toneLeft and
        // toneRight between runs.
        toneLeft += toneFactor * (sumL / (float)n - toneLeft);
        toneRight += toneFactor * (sumR / (float)n - toneRight);
        // Saturation works on copies, so the shaped signal never feeds back into the filter state.
        float toneL = toneLeft, toneR = toneRight;
        if (saturate)
        {
            float shapedL, shapedR;
#if defined(__SSE2__)
            shifterMath::tanhPair (k * toneL, k * toneR, shapedL, shapedR);
#else
            shapedL = shifterMath::tanhOf (k * toneL);
            shapedR = shifterMath::tanhOf (k * toneR);
#endif
            toneL = shapedL / norm;
            toneR = shapedR / norm;
        }
        const float m = std::clamp (mixGains[j], 0.0f, 1.0f);
        left[j] = trim * toneL * m + (1.0f - m) * dryL;
        right[j] = trim * toneR * m + (1.0f - m) * dryR;
    }
}

//==============================================================================
void PitchShiftEffectEngines::prepare (double sampleRate)
{
    engine.prepare (sampleRate);
}

void PitchShiftEffectEngines::reset () noexcept
{
    engine.reset ();
}

void PitchShiftEffectEngines::process (int mode, float& left, float& right, const EffectSlotSettings& settings,
                                       float mixGain, const EffectProcessContext& context) noexcept
{
    // Set first, because the engine's process dispatches on its stored mode.
    engine.mode = mode;
    engine.process (left, right, settings, mixGain, context.sampleRate);
}

void PitchShiftEffectEngines::processSegment (int mode, float* left, float* right, const float* mixGains, int count,
                                              const EffectSlotSettings& settings,
                                              const EffectProcessContext& context) noexcept
{
    // Needed before spectralRun, which reads the stored mode to choose its vocoders and knob
    // layout.
    engine.mode = mode;
    if (mode == 0)
    {
        engine.granularRun (left, right, mixGains, count, settings);
        return;
    }
    if (mode == 2)
    {
        engine.varispeedRun (left, right, mixGains, count, settings, context.sampleRate);
        return;
    }
    if (mode == 1 || mode == 3)
    {
        engine.spectralRun (left, right, mixGains, count, settings);
        return;
    }
    // Reached only by modes outside 0..3, for which process returns without touching the samples.
    for (int j = 0; j < count; ++j)
        engine.process (left[j], right[j], settings, mixGains[j], context.sampleRate);
}
} // namespace kelvo
