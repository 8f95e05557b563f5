#include "effects/modulation/RotarySpeakerEffectEngines.h"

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
    return 1.0f - std::exp (-1.0f / (seconds * (float)rate));
}
} // namespace

void RotarySpeakerEngine::prepare (double newSampleRate)
{
    const auto size = (size_t)std::max (1, (int)(0.01 * newSampleRate));
    for (auto* buffer : {&hornBufferLeft, &hornBufferRight, &drumBufferLeft, &drumBufferRight})
        buffer->assign (size, 0.0f);
    writeIndex = 0;
    hornPhase = drumPhase = 0.0;
    sampleRate = newSampleRate;
    hornSpeed = drumSpeed = 0.0f;
    crossoverLeft1 = crossoverRight1 = crossoverLeft2 = crossoverRight2 = 0.0f;
}

float RotarySpeakerEngine::writeAndRead (std::vector<float>& buffer, float sample, double ms) const noexcept
{
    const int size = (int)buffer.size ();
    buffer[(size_t)writeIndex] = sample;
    const float n = (float)std::clamp (ms * 0.001 * sampleRate, 0.0, (double)std::max (size - 3, 0));
    const int i = (int)n;
    const float t = n - (float)i;
    const int base = writeIndex - i;
    auto at = [&buffer, size] (int index)
    {
        const int r = index % size;
        return buffer[(size_t)(r < 0 ? r + size : r)];
    };
    const float p0 = at (base + 1), p1 = at (base), p2 = at (base - 1), p3 = at (base - 2);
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
    const float drumTarget = s > 0.0f ? 1.4f * s + 0.6f : 0.0f;

    // Rotors spin up faster than they run down; the heavy drum is slower than the horn.
    hornSpeed += (hornTarget - hornSpeed) * glideCoefficient (hornTarget > hornSpeed ? 0.3f : 0.7f, sampleRate);
    drumSpeed += (drumTarget - drumSpeed) * glideCoefficient (drumTarget > drumSpeed ? 0.9f : 2.2f, sampleRate);

    hornPhase = fractionalPart (hornPhase + (double)hornSpeed / sampleRate);
    drumPhase = fractionalPart (drumPhase + (double)drumSpeed / sampleRate);
    const double h = twoPi * hornPhase;
    const double r = twoPi * drumPhase;

    const float dryL = left, dryR = right;
    // Two one-pole stages at 800 Hz split drum (low) from horn (high).
    const float c = 1.0f - std::exp ((float)(-5026.5483 / sampleRate));
    crossoverLeft1 += (dryL - crossoverLeft1) * c;
    crossoverRight1 += (dryR - crossoverRight1) * c;
    crossoverLeft2 += (crossoverLeft1 - crossoverLeft2) * c;
    crossoverRight2 += (crossoverRight1 - crossoverRight2) * c;
    const float lowL = crossoverLeft2, lowR = crossoverRight2;
    const float highL = dryL - lowL, highR = dryR - lowR;

    const double dd = (double)d;
    const float hornL =
        writeAndRead (hornBufferLeft, highL, 0.5 + 0.35 * dd * std::sin (h)) * (float)(1.0 + 0.35 * dd * std::sin (h));
    const float hornR = writeAndRead (hornBufferRight, highR, 0.5 + 0.35 * dd * std::sin (h + pi)) *
                        (float)(1.0 + 0.35 * dd * std::sin (h + pi));
    const float drumL =
        writeAndRead (drumBufferLeft, lowL, 0.5 + 0.12 * dd * std::sin (r)) * (float)(1.0 + 0.2 * dd * std::sin (r));
    const float drumR = writeAndRead (drumBufferRight, lowR, 0.5 + 0.12 * dd * std::sin (r + pi)) *
                        (float)(1.0 + 0.2 * dd * std::sin (r + pi));

    if (++writeIndex >= (int)hornBufferLeft.size ())
        writeIndex = 0;

    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    left = (hornL + drumL) * m + (1.0f - m) * dryL;
    right = (hornR + drumR) * m + (1.0f - m) * dryR;
}

} // namespace kelvo
