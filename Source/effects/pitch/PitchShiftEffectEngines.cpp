#include "effects/pitch/PitchShiftEffectEngines.h"

#include "effects/pitch/SpectralMath.h"
#include "effects/pitch/StereoCubicRead.h"
#include "effects/primitives/PhaseMath.h"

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

float percent (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f);
}

float fraction (const EffectSlotSettings& s, char letter) noexcept
{
    return percent (s, letter) / 100.0f;
}
} // namespace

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
    const auto size = (size_t)std::max (1, (int)(0.16 * newSampleRate));
    bufferLeft.assign (size, 0.0f);
    bufferRight.assign (size, 0.0f);
    sampleRate = newSampleRate;
    varispeedSampleRate = newSampleRate;
    const int lineSize = std::max (256, 16 + (int)(0.5 * newSampleRate));
    varispeedLineLeft.prepare (newSampleRate, lineSize);
    varispeedLineRight.prepare (newSampleRate, lineSize);
    for (auto& v : vocodersPhase)
        v.sampleRate = newSampleRate;
    for (auto& v : vocodersFormant)
        v.sampleRate = newSampleRate;
    reset ();
}

void PitchShiftEngine::reset () noexcept
{
    std::fill (bufferLeft.begin (), bufferLeft.end (), 0.0f);
    std::fill (bufferRight.begin (), bufferRight.end (), 0.0f);
    writeIndex = 0;
    grainPhaseUp = 0.0;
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
    if (bufferLeft.empty ())
        return;
    const float up = 0.12f * percent (settings, 'A');
    const float down = -0.12f * percent (settings, 'B');
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    const float windowMs = percent (settings, 'C') + 20.0f;
    const float dryL = left, dryR = right;
    bufferLeft[(size_t)writeIndex] = dryL;
    bufferRight[(size_t)writeIndex] = dryR;

    float sumL = 0.0f, sumR = 0.0f;
    int n = 0;
    granularShiftVoice (up, grainPhaseUp, windowMs, sumL, sumR, n);
    granularShiftVoice (down, grainPhaseDown, windowMs, sumL, sumR, n);

    if (++writeIndex >= (int)bufferLeft.size ())
        writeIndex = 0;

    if (n > 0)
    {
        left = sumL / (float)n * m + (1.0f - m) * dryL;
        right = sumR / (float)n * m + (1.0f - m) * dryR;
    }
}

void PitchShiftEngine::granularShiftVoice (float semitones, double& phase, float windowMs, float& sumLeft,
                                           float& sumRight, int& voices) noexcept
{
    if (std::abs (semitones) < inactiveShift)
        return;
    const int size = (int)bufferLeft.size ();
    const double w = std::min ((double)windowMs * sampleRate * 0.001, (double)(size - 4));
    if (w <= 4.0)
        return;
    const int v = semitones > 0.0f ? 0 : 1; // the up and the down voice keep their own step
    if (semitones != granularStepSemitones[v] || granularStep[v] == 0.0)
    {
        granularStepSemitones[v] = semitones;
        granularStep[v] = 1.0 - std::pow (2.0, (double)semitones / 12.0);
    }
    phase = phaseMath::fraction (phase + granularStep[v] / w);

    // The taps sit a quarter cycle apart, so their Hann weights come from one
    // sine and cosine: 0.5 - 0.5 cos, 0.5 + 0.5 sin, 0.5 + 0.5 cos, 0.5 - 0.5 sin.
    double sine = 0.0, cosine = 0.0;
    spectralMath::sinCos (twoPi * phase, sine, cosine);
    const float weights[4] = {(float)(0.5 - 0.5 * cosine), (float)(0.5 + 0.5 * sine), (float)(0.5 + 0.5 * cosine),
                              (float)(0.5 - 0.5 * sine)};
    float voiceL = 0.0f, voiceR = 0.0f;
    for (int j = 0; j < 4; ++j)
    {
        // phase is in 0 .. 1, so this is phaseMath::fraction without the floor.
        const double x = phase + 0.25 * j;
        const double f = x >= 1.0 ? x - 1.0 : x;
        const double q = f < 1.0 ? f : 0.0;
        const double d = q * w;
        float l = 0.0f, r = 0.0f;
        stereoCubicRead (bufferLeft.data (), bufferRight.data (), size, writeIndex, d, l, r);
        voiceL += weights[j] * l;
        voiceR += weights[j] * r;
    }
    // Four Hann windows a quarter apart add up to 2.
    sumLeft += 0.5f * voiceL;
    sumRight += 0.5f * voiceR;
    ++voices;
}

//==============================================================================
void PitchShiftEngine::processSpectral (std::array<PitchShiftVocoder, 4>& vocoders, float& left, float& right, float up,
                                        float down, float lock, float smooth, float transient, float formant,
                                        int envelopeWidth, float trim, float mixGain) noexcept
{
    const float dryL = left, dryR = right;
    float wetL = 0.0f, wetR = 0.0f;
    int n = 0;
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
    if (n == 0)
        return;
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = wetL / (float)n * trim * m + (1.0f - m) * dryL;
    right = wetR / (float)n * trim * m + (1.0f - m) * dryR;
}

namespace
{
// The shifters read their controls only on the call that completes a hop.
bool anyFrameDue (const std::array<PitchShiftVocoder, 4>& vocoders) noexcept
{
    for (const auto& v : vocoders)
        if (v.frameDueNext ())
            return true;
    return false;
}
} // namespace

void PitchShiftEngine::processPhaseVocoder (float& left, float& right, const EffectSlotSettings& settings,
                                            float mixGain) noexcept
{
    const bool due = anyFrameDue (vocodersPhase);
    processSpectral (vocodersPhase, left, right, 0.12f * percent (settings, 'A'), -0.12f * percent (settings, 'B'),
                     due ? fraction (settings, 'C') : 0.0f, due ? fraction (settings, 'D') : 0.0f,
                     due ? fraction (settings, 'E') : 0.0f, 0.0f, 8, 0.65f + 0.7f * fraction (settings, 'G'), mixGain);
}

void PitchShiftEngine::processFormantPreserving (float& left, float& right, const EffectSlotSettings& settings,
                                                 float mixGain) noexcept
{
    const bool due = anyFrameDue (vocodersFormant);
    const int envelopeWidth = due ? (int)std::lround (21.0f * fraction (settings, 'D')) + 3 : 8;
    processSpectral (vocodersFormant, left, right, 0.12f * percent (settings, 'A'), -0.12f * percent (settings, 'B'),
                     due ? fraction (settings, 'E') : 0.0f, due ? 0.45f * fraction (settings, 'H') : 0.0f,
                     due ? fraction (settings, 'G') : 0.0f, due ? fraction (settings, 'C') : 0.0f, envelopeWidth,
                     0.65f + 0.7f * fraction (settings, 'I'), mixGain);
}

//==============================================================================
void PitchShiftEngine::processVarispeed (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                         double rate) noexcept
{
    const float dryL = left, dryR = right;
    varispeedLineLeft.write (dryL);
    varispeedLineRight.write (dryR);

    const float up = 0.12f * percent (settings, 'A');
    const float down = -0.12f * percent (settings, 'B');
    const double windowMs = 40.0 + 220.0 * fraction (settings, 'C');
    const float colour = fraction (settings, 'D');
    const double wow = fraction (settings, 'E');
    const double skew = 0.12 * fraction (settings, 'G');
    const double exponent = 0.55 + 2.2 * fraction (settings, 'H');

    phaseMath::advanceRadians (wowPhase, (0.08 + 0.55 * wow) * twoPi / rate);
    // Up to 8 cents of wow.
    const double wowRatio = std::pow (2.0, std::sin (wowPhase) * wow * 8.0 / 1200.0);

    const double windowSamples = windowMs * varispeedSampleRate * 0.001;
    float sumL = 0.0f, sumR = 0.0f;
    int n = 0;
    varispeedVoice (up, varispeedPhaseUp, skew, windowSamples, wowRatio, exponent, sumL, sumR, n);
    varispeedVoice (down, varispeedPhaseDown, -skew, windowSamples, wowRatio, exponent, sumL, sumR, n);
    if (n == 0)
        return;

    // Tape colour: darker and, once on, gently saturated.
    const float cutoff = 16000.0f * std::pow (0.22f, colour);
    float toneL = onePoleLowpassStep (toneLeft, sumL / (float)n, cutoff, rate);
    float toneR = onePoleLowpassStep (toneRight, sumR / (float)n, cutoff, rate);
    if (colour > 0.001f)
    {
        const float k = 1.0f + 0.85f * colour;
        const float norm = std::tanh (k);
        toneL = std::tanh (k * toneL) / norm;
        toneR = std::tanh (k * toneR) / norm;
    }
    const float trim = 0.7f + 0.6f * fraction (settings, 'I');
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = trim * toneL * m + (1.0f - m) * dryL;
    right = trim * toneR * m + (1.0f - m) * dryR;
}

void PitchShiftEngine::varispeedVoice (float semitones, double& phase, double skew, double windowSamples,
                                       double wowRatio, double crossfadeExponent, float& sumLeft, float& sumRight,
                                       int& voices) const noexcept
{
    if (std::abs (semitones) < inactiveShift)
        return;
    const double ratio = std::pow (2.0, (double)semitones / 12.0) * wowRatio;
    phase = phaseMath::fraction (phase + (1.0 - ratio) / windowSamples);
    const double other = phaseMath::fraction (phase + 0.5);
    const auto x = (float)std::pow (std::clamp (0.5 - 0.5 * std::cos (twoPi * phase), 0.0, 1.0), crossfadeExponent);
    sumLeft += varispeedTapRead (varispeedLineLeft, other, 0.0, windowSamples) * (1.0f - x) +
               varispeedTapRead (varispeedLineLeft, phase, 0.0, windowSamples) * x;
    sumRight += varispeedTapRead (varispeedLineRight, other, skew, windowSamples) * (1.0f - x) +
                varispeedTapRead (varispeedLineRight, phase, skew, windowSamples) * x;
    ++voices;
}

float PitchShiftEngine::varispeedTapRead (const FractionalDelayLine& line, double position, double offset,
                                          double windowSamples) noexcept
{
    if (line.samples.empty ())
        return 0.0f;
    // The line was written before the read, so a delay of 1 is the current input.
    return line.readSamples (phaseMath::fraction (position + offset) * (windowSamples - 4.0) + 2.0);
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
    engine.mode = mode;
    engine.process (left, right, settings, mixGain, context.sampleRate);
}
} // namespace kelvo
