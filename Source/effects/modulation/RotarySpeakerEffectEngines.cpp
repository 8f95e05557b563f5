/*
 * Splits each channel into a low and a high band, passes each band through a short delay whose
 * time and gain swing with a rotor's phase, and mixes the sum with the dry input. Rotor speeds
 * glide towards targets set by knob A, speeds advance the phases, and the phases drive delay and
 * gain by an amount set by knob B. The four rings share one write index, which moves on after all
 * four have been written and read. Until prepare has sized the rings, process leaves the samples
 * as they came.
 */
#include "effects/modulation/RotarySpeakerEffectEngines.h"

#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}

float glideCoefficient (float seconds, double rate) noexcept
{
    // One-pole factor per sample: after `seconds` about 37 % of the distance is left. 0.3 s at
    // 44100 Hz gives roughly 0.0000756.
    return 1.0f - std::exp (-1.0f / (seconds * (float)rate));
}
} // namespace

void RotarySpeakerEngine::prepare (double newSampleRate)
{
    // 10 ms leaves ample room: the longest delay asked for is 0.85 ms, about 37 of 441 samples at
    // 44100 Hz.
    const auto size = (size_t)std::max (1, (int)(0.01 * newSampleRate));
    for (auto* buffer : {&hornBufferLeft, &hornBufferRight, &drumBufferLeft, &drumBufferRight})
        buffer->prepare ((int)size);
    writeIndex = 0;
    hornPhase = drumPhase = 0.0;
    sampleRate = newSampleRate;
    hornSpeed = drumSpeed = 0.0f;
    crossoverLeft1 = crossoverRight1 = crossoverLeft2 = crossoverRight2 = 0.0f;
}

float RotarySpeakerEngine::writeAndRead (MirroredRing& buffer, float sample, double ms) const noexcept
{
    const int size = buffer.size;
    buffer.store (writeIndex, sample);
    // The cubic reads from two samples older than the whole delay to one newer, so size - 3 is the
    // longest delay whose oldest sample is still in the ring.
    const float n = (float)std::clamp (ms * 0.001 * sampleRate, 0.0, (double)std::max (size - 3, 0));
    const int i = (int)n;
    const float t = n - (float)i;
    const int base = writeIndex - i;
    const float* q = buffer.at (base - 2);
    const float p0 = q[3], p1 = q[2], p2 = q[1], p3 = q[0];
    // Cubic through p1 at t = 0 and p2 at t = 1, with p0 newer and p3 older shaping the slopes.
    return p1 + 0.5f * t * (p2 - p0) + t * t * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
           t * t * t * (1.5f * p1 - 0.5f * p0 - 1.5f * p2 + 0.5f * p3);
}

void RotarySpeakerEngine::process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept
{
    if (hornBufferLeft.empty ())
        return;
    const float d = std::clamp (knobB, 0.0f, 100.0f) / 100.0f;
    const float s = std::clamp (knobA, 0.0f, 100.0f) / 100.0f;
    // Speed 0 stops both rotors where they are.
    const float hornTarget = s > 0.0f ? 6.2f * s + 0.8f : 0.0f;
    // Any speed above 0 starts from a minimum: knob A at 50 gives the horn 3.9 Hz and the drum 1.3
    // Hz.
    const float drumTarget = s > 0.0f ? 1.4f * s + 0.6f : 0.0f;

    // Rotors spin up faster than they run down; the heavy drum is slower than the horn.
    if (sampleRate != coefficientRate)
    {
        coefficientRate = sampleRate;
        hornUp = glideCoefficient (0.3f, sampleRate);
        hornDown = glideCoefficient (0.7f, sampleRate);
        drumUp = glideCoefficient (0.9f, sampleRate);
        drumDown = glideCoefficient (2.2f, sampleRate);
        crossover = 1.0f - std::exp ((float)(-5026.5483 / sampleRate));
    }
    hornSpeed += (hornTarget - hornSpeed) * (hornTarget > hornSpeed ? hornUp : hornDown);
    drumSpeed += (drumTarget - drumSpeed) * (drumTarget > drumSpeed ? drumUp : drumDown);

    hornPhase = fractionalPart (hornPhase + (double)hornSpeed / sampleRate);
    drumPhase = fractionalPart (drumPhase + (double)drumSpeed / sampleRate);
    const double h = twoPi * hornPhase;
    const double r = twoPi * drumPhase;

    const float dryL = left, dryR = right;
    // Two one-pole stages at 800 Hz split drum (low) from horn (high).
    const float c = crossover;
    crossoverLeft1 += (dryL - crossoverLeft1) * c;
    crossoverRight1 += (dryR - crossoverRight1) * c;
    crossoverLeft2 += (crossoverLeft1 - crossoverLeft2) * c;
    crossoverRight2 += (crossoverRight1 - crossoverRight2) * c;
    const float lowL = crossoverLeft2, lowR = crossoverRight2;
    // High is what the low band leaves over, so the two bands add up to the dry signal again.
    const float highL = dryL - lowL, highR = dryR - lowR;

    const double dd = (double)d;
    const double sineH = polynomialSine (h), sineHPi = polynomialSine (h + pi);
    const double sineR = polynomialSine (r), sineRPi = polynomialSine (r + pi);
    // The right side uses the same rotor half a turn later, so one side gets louder as the other
    // fades. With knob B at 0 the gain is 1 but the 0.5 ms delay remains.
    const float hornL =
        writeAndRead (hornBufferLeft, highL, 0.5 + 0.35 * dd * sineH) * (float)(1.0 + 0.35 * dd * sineH);
    const float hornR = writeAndRead (hornBufferRight, highR, 0.5 + 0.35 * dd * sineHPi) *
                        (float)(1.0 + 0.35 * dd * sineHPi);
    const float drumL =
        writeAndRead (drumBufferLeft, lowL, 0.5 + 0.12 * dd * sineR) * (float)(1.0 + 0.2 * dd * sineR);
    const float drumR = writeAndRead (drumBufferRight, lowR, 0.5 + 0.12 * dd * sineRPi) *
                        (float)(1.0 + 0.2 * dd * sineRPi);

    if (++writeIndex >= hornBufferLeft.size)
        writeIndex = 0;

    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = (hornL + drumL) * m + (1.0f - m) * dryL;
    right = (hornR + drumR) * m + (1.0f - m) * dryR;
}

} // namespace kelvo
