/*
 * Turns knob percentages into frequencies, gains and widths, and sums them into one curve in dB.
 * Percent inputs pass through clampPercent, so the conversions share one range, and the texts and
 * the curve use the same conversions, so a readout agrees with what is drawn. No state is kept
 * between calls.
 */
#include "ui/effects/GraphicEqResponse.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
float clampPercent (float p) noexcept
{
    // Tested first because std::clamp passes NaN through; infinity also becomes 0, not 100.
    return std::isfinite (p) ? std::clamp (p, 0.0f, 100.0f) : 0.0f;
}

// log10 (20): the axis starts at 20 Hz and spans three decades.
constexpr double axisStart = 1.30103;

// Slope term of a filter whose ratio r is above 1 in its stop band.
double filterTermDb (double ratio, bool steep) noexcept
{
    // At ratio 1 this is about -3 dB; at ratio 2 it is -12.3 dB, or -24.1 dB when steep.
    return -10.0 * std::log10 (1.0 + std::pow (ratio, steep ? 8.0 : 4.0));
}
} // namespace

double eqFrequencyHz (float percent) noexcept
{
    return std::pow (10.0, (double)clampPercent (percent) * 0.01 * 3.0 + axisStart);
}

float eqFrequencyPercent (double hz) noexcept
{
    const double f = std::clamp (std::isfinite (hz) ? hz : 20.0, 20.0, 20000.0);
    return (float)((std::log10 (f) - axisStart) / 3.0 * 100.0);
}

float eqGainDb (float percent) noexcept
{
    // 0.24 is 12 dB over 50 percent, so 75 % gives +6 dB.
    return (clampPercent (percent) - 50.0f) * 0.24f;
}

float eqShownQ (float percent) noexcept
{
    return 0.25f + 0.0475f * clampPercent (percent);
}

float eqResponseDb (const GraphicEqSettings& s, double hz) noexcept
{
    double db = 0.0;
    for (size_t b = 0; b < 4; ++b)
    {
        const double d = std::log2 (hz / eqFrequencyHz (s.bandFrequency[b]));
        // At 50 % the shown Q is 2.625 and k is 2.36, so a +12 dB bell adds about 1.1 dB one
        // octave from its centre.
        const double k = 0.9 * (double)eqShownQ (s.bandQ[b]);
        db += (double)eqGainDb (s.bandGain[b]) * std::exp (-k * d * d);
    }
    db += filterTermDb (eqFrequencyHz (s.highPassFrequency) / std::max (hz, 1.0), s.highPassSteep);
    db += filterTermDb (hz / std::max (eqFrequencyHz (s.lowPassFrequency), 1.0), s.lowPassSteep);
    return (float)std::clamp (db, -12.0, 12.0);
}

juce::String eqGridFrequencyText (double hz)
{
    if (hz < 1000.0)
        return juce::String ((int)std::lround (hz));
    const double k = hz / 1000.0;
    return (k < 10.0 ? juce::String (k, 1) : juce::String ((int)std::lround (k))) + "k";
}

juce::String eqGridGainText (int decibels)
{
    return (decibels > 0 ? "+" : "") + juce::String (decibels);
}

juce::String eqBandReadoutText (const GraphicEqSettings& s, int band)
{
    const auto b = (size_t)std::clamp (band, 0, 3);
    const double hz = eqFrequencyHz (s.bandFrequency[b]);
    const auto frequency = hz < 1000.0 ? juce::String ((int)std::lround (hz)) : juce::String (hz / 1000.0, 1) + "k";
    const float gain = eqGainDb (s.bandGain[b]);
    return frequency + "Hz  " + (gain >= 0.0f ? "+" : "") + juce::String (gain, 1) + "dB  Q" +
           juce::String (eqShownQ (s.bandQ[b]), 1);
}
} // namespace kelvo
