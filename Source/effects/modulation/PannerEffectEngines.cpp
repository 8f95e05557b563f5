#include "effects/modulation/PannerEffectEngines.h"

#include "effects/core/ModulationEffectMath.h"
#include "effects/modulation/VibratoEffectEngines.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

namespace
{
float unitF (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp (s.macro (letter), 0.0f, 100.0f) / 100.0f;
}

double lfoValue (int shape, double phase) noexcept
{
    const double u = phase / twoPi;
    switch (shape)
    {
    case 1: // triangle
        return 1.0 - 4.0 * std::abs (u - 0.5);
    case 2: // square
        return std::sin (phase) >= 0.0 ? 1.0 : -1.0;
    case 3: // saw up
        return 2.0 * u - 1.0;
    case 4: // saw down
        return 1.0 - 2.0 * u;
    default:
        return std::sin (phase);
    }
}
} // namespace

void PannerEngine::prepare (double rate) noexcept
{
    sampleRate = rate;
    phase = 0.0;
    smoothedLeft = smoothedRight = 0.0f;
}

void PannerEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double rate,
                            float bpm) noexcept
{
    sampleRate = rate;
    const float dryL = left, dryR = right;

    const float a = unitF (s, 'A');
    const double rateHz =
        s.macro ('E') >= 50.0f ? syncedLfoRateHz (a, bpm) : 0.03 * std::pow (266.6666666666667, (double)a);
    const double step = rateHz * twoPi / rate;
    if (std::isfinite (step))
    {
        const double p = phase + step;
        phase = p - std::floor (p / twoPi) * twoPi;
        if (!(phase >= 0.0 && phase < twoPi))
            phase = 0.0;
    }

    const int shape = std::clamp ((int)std::lround (std::clamp (s.macro ('D'), 0.0f, 100.0f) * 0.01f * 4.0f), 0, 4);
    const float lfo = (float)lfoValue (shape, phase);

    const float b = unitF (s, 'B'), g = unitF (s, 'G'), h = unitF (s, 'H'), i = unitF (s, 'I');
    const float position = std::clamp (b * lfo * g + (h - 0.5f) * 1.4f, -1.0f, 1.0f);
    const double theta = ((double)position + 1.0) * pi / 4.0; // 0 full left, pi / 4 centre, pi / 2 full right

    const float k = 0.35f * i; // crossfeed
    const float mono = (dryL + dryR) * 0.5f;
    const float panned = mono * (1.0f - k);
    const float targetL = (float)(std::cos (theta) * std::sqrt (2.0)) * panned + k * dryL;
    const float targetR = (float)(std::sin (theta) * std::sqrt (2.0)) * panned + k * dryR;

    const float a1 = 1.0f - std::exp (-1.0f / std::max (0.001f * (float)rate, 1.0f)); // 1 ms
    smoothedLeft += (targetL - smoothedLeft) * a1;
    smoothedRight += (targetR - smoothedRight) * a1;

    left = mixLinear (smoothedLeft, dryL, mixGain);
    right = mixLinear (smoothedRight, dryR, mixGain);
}

} // namespace kelvo
