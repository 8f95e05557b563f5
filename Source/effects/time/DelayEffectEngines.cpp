#include "effects/time/DelayEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvo
{
float delayTimeSeconds (const EffectSlotSettings& settings, float bpm) noexcept
{
    const float a = settings.macro ('A');
    if (settings.tempoSync > 0)
    {
        const int index = std::clamp (tempoSyncDivisionIndex (a), 0, tempoSyncDivisionCount - 1);
        const float beats = tempoSyncDivisionBeats[index];
        if (beats > 0.0f)
            return 60.0f / std::max (bpm, 1.0f) * beats;
    }
    return (std::clamp (a, 0.0f, 100.0f) * 9.8f + 20.0f) * 0.001f;
}

namespace
{
constexpr double twoPi = 6.283185307179586;

double knob01 (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0) * 0.01;
}

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}

// catmullRomRead without a modulo: the four points are contiguous in the ring
// unless they straddle its end.
float readRing (const float* ring, int size, int reference, double delaySamples) noexcept
{
    const int i = (int)delaySamples;
    const double t = delaySamples - (double)i;
    int oldest = reference - i - 2;
    if (oldest < 0)
        oldest += size;
    double y2, y1, y0, p0;
    if (oldest >= 0 && oldest + 3 < size)
    {
        const float* q = ring + oldest;
        y2 = q[0];
        y1 = q[1];
        y0 = q[2];
        p0 = q[3];
    }
    else
    {
        auto at = [ring, size] (int index)
        {
            const int m = index % size;
            return (double)ring[m < 0 ? m + size : m];
        };
        y2 = at (oldest);
        y1 = at (oldest + 1);
        y0 = at (oldest + 2);
        p0 = at (oldest + 3);
    }
    const double c1 = 0.5 * (y1 - p0);
    const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
    return (float)(((c3 * t + c2) * t + c1) * t + y0);
}

// FractionalDelayLine::readSamples through readRing.
float readLine (const FractionalDelayLine& line, double d) noexcept
{
    if (line.samples.empty ())
        return 0.0f;
    const int n = (int)line.samples.size ();
    const double original = d;
    if (d < 1.0)
        d = 1.0;
    if (original > (double)(n - 4))
        d = (double)(n - 4);
    return readRing (line.samples.data (), n, line.writeIndex, d);
}
} // namespace

void DelayEngine::prepare (double sr)
{
    sampleRate = sr;
    const int lineSize = std::max (16, 16 + (int)(6.5 * sr));
    lineLeft.prepare (sr, lineSize);
    lineRight.prepare (sr, lineSize);
    const auto pitchSize = (size_t)std::max (512, (int)(0.14 * sr));
    pitchBufferLeft.assign (pitchSize, 0.0f);
    pitchBufferRight.assign (pitchSize, 0.0f);
    reset ();
}

void DelayEngine::reset () noexcept
{
    lineLeft.clear ();
    lineRight.clear ();
    std::fill (pitchBufferLeft.begin (), pitchBufferLeft.end (), 0.0f);
    std::fill (pitchBufferRight.begin (), pitchBufferRight.end (), 0.0f);
    pitchWriteLeft = pitchWriteRight = 0;
    dampLeft = dampRight = tapDampLeft = tapDampRight = 0.0f;
    pitchPhaseLeft = 0.0;
    pitchPhaseRight = 0.5;
}

float DelayEngine::pitchShiftSample (float x, double semitones, std::vector<float>& buffer, int& position,
                                     double& phase) const noexcept
{
    if (buffer.empty ())
        return x;
    const int n = (int)buffer.size ();
    buffer[(size_t)position] = x;

    const double window = std::min (0.075 * sampleRate, (double)(n - 4));
    const int head = &buffer == &pitchBufferLeft ? 0 : 1;
    if (!(semitonesSeen[head] == semitones))
    {
        semitonesSeen[head] = semitones;
        ratioOfSemitones[head] = std::pow (2.0, semitones / 12.0);
    }
    const double ratio = ratioOfSemitones[head];
    phase = fractionalPart (phase + (1.0 - ratio) / window);

    float sum = 0.0f;
    for (int head = 0; head < 2; ++head)
    {
        const double p = fractionalPart (phase + 0.5 * head);
        const float sample = readRing (buffer.data (), n, position, p * window);
        const float weight = (float)(0.5 - 0.5 * polynomialCosine (twoPi * p));
        sum += weight * sample;
    }

    if (++position >= n)
        position = 0;
    return sum;
}

void DelayEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double sr,
                           double time) noexcept
{
    const float feedback = (float)(knob01 (s, 'B') * 0.91);
    // Limited to 20 Hz .. 0.45 x rate; at rates below 44 Hz the upper limit wins.
    const double cutoffKnob = knob01 (s, 'C');
    if (!(cutoffKnob == cutoffKnobSeen && sr == cutoffRateSeen))
    {
        const float cutoff =
            std::min (std::max ((float)(20000.0 * std::pow (0.075, cutoffKnob)), 20.0f), (float)(0.45 * sr));
        cutoffFactor = std::exp (-6.2831855f * cutoff / (float)sr);
        cutoffKnobSeen = cutoffKnob;
        cutoffRateSeen = sr;
    }
    const float e = cutoffFactor;
    const double pitch = knob01 (s, 'G') * 24.0 - 12.0;
    const double pitchSpread = knob01 (s, 'I') * 1.5;
    const float pitchMix = (float)knob01 (s, 'H');
    const double tapMix = knob01 (s, 'J');
    const double tapPattern = knob01 (s, 'K');
    const double tapSpread = knob01 (s, 'L');
    const float tapDensity = (float)(knob01 (s, 'M') * 0.65 + 0.35);

    const float dryL = left, dryR = right;
    const float rL = readLine (lineLeft, time * lineLeft.sampleRate);
    const float rR = readLine (lineRight, time * lineRight.sampleRate);

    dampLeft += (1.0f - e) * (rL - dampLeft);
    dampRight += (1.0f - e) * (rR - dampRight);
    const float mainL = dampLeft, mainR = dampRight;

    float l = mainL, r = mainR;
    if (tapMix > 0.0)
    {
        static constexpr double from[4] = {0.5, 0.75, 1.0, 1.5};
        static constexpr double to[4] = {0.333, 0.667, 1.0, 1.333};
        static constexpr double spreadSign[4] = {-0.012, 0.015, -0.012, 0.015};
        float sumL = 0.0f, sumR = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const double t = (from[k] + (to[k] - from[k]) * tapPattern) * time;
            const float tapL = readLine (lineLeft, std::max (t, 0.001) * lineLeft.sampleRate);
            const float tapR =
                readLine (lineRight, std::max ((1.0 + spreadSign[k] * tapSpread) * t, 0.001) * lineRight.sampleRate);
            const float gain = (1.0f - 0.13f * (float)k) * tapDensity * 0.28f;
            const float pan = ((float)(2 * k) / 3.0f - 1.0f) * (float)tapSpread;
            sumL += gain * ((1.0f - 0.45f * pan) * tapL + (0.15f + 0.15f * pan) * tapR);
            sumR += gain * ((0.15f - 0.15f * pan) * tapL + (1.0f + 0.45f * pan) * tapR);
        }
        tapDampLeft += (1.0f - e) * (sumL - tapDampLeft);
        tapDampRight += (1.0f - e) * (sumR - tapDampRight);
        l = mainL + (tapDampLeft - mainL) * (float)tapMix;
        r = mainR + (tapDampRight - mainR) * (float)tapMix;
    }

    float pL = l, pR = r;
    if (pitchMix > 0.0f)
    {
        pL = pitchShiftSample (l, pitch - pitchSpread, pitchBufferLeft, pitchWriteLeft, pitchPhaseLeft);
        pR = pitchShiftSample (r, pitch + pitchSpread, pitchBufferRight, pitchWriteRight, pitchPhaseRight);
    }

    const float wetL = l + (pL - l) * pitchMix;
    const float wetR = r + (pR - r) * pitchMix;
    // The tap sum reaches the feedback only through the pitch shifter's input.
    const float fbL = mainL + (pL - mainL) * pitchMix;
    const float fbR = mainR + (pR - mainR) * pitchMix;

    if (s.macro ('D') >= 50.0f)
    {
        lineLeft.write ((dryL + dryR) * 0.5f + fbR * feedback);
        lineRight.write (fbL * feedback);
    }
    else
    {
        lineLeft.write (fbL * feedback + dryL);
        lineRight.write (fbR * feedback + dryR);
    }

    const float g = std::clamp (mixGain, 0.0f, 1.0f);
    left = g * wetL + (1.0f - g) * dryL;
    right = g * wetR + (1.0f - g) * dryR;
}

void DelayEffectEngines::prepare (double sampleRate)
{
    delay.prepare (sampleRate);
}

void DelayEffectEngines::reset () noexcept
{
    delay.reset ();
}

// The slot brings its own copy of the settings to the current Delay layout and
// works out the time from knob A, the sync flag and the tempo.
void DelayEffectEngines::process (int, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                                  const EffectProcessContext& context) noexcept
{
    // Normalising is pure: a record seen before gives the same result.
    if (!normalisedValid || std::memcmp (&settings, &settingsSeen, sizeof settings) != 0)
    {
        std::memcpy (&settingsSeen, &settings, sizeof settings);
        normalisedSettings = normalizeEffectSlotSettings (settings);
        normalisedValid = true;
    }
    if (settings.macro ('A') != timeKnob || settings.tempoSync != timeSync || context.bpm != timeTempo)
    {
        timeKnob = settings.macro ('A');
        timeSync = settings.tempoSync;
        timeTempo = context.bpm;
        timeSeen = delayTimeSeconds (settings, context.bpm);
    }
    const float time = timeSeen;
    delay.process (left, right, normalisedSettings, mixGain, context.sampleRate, (double)time);
}
} // namespace kelvo
