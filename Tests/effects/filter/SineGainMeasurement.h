#pragma once

#include <cmath>

namespace kelvo::toneTest
{

// Steady-state gain of a stereo process at one frequency: feeds a sine of `amplitude`
// to both channels, lets it settle, then correlates the left output with a sine and a
// cosine over a whole number of periods. `process` is called as process (left, right).
template <typename Process>
double sineGain (Process&& process, double frequencyHz, double sampleRate, float amplitude = 0.01f,
                 double settleSeconds = 0.3, double measureSeconds = 0.2)
{
    const double w = 2.0 * 3.141592653589793 * frequencyHz / sampleRate;
    const long settle = (long)(settleSeconds * sampleRate);
    const double periods = std::max (1.0, std::round (measureSeconds * frequencyHz));
    const long measure = (long)std::llround (periods * sampleRate / frequencyHz);
    double s = 0.0, c = 0.0;
    for (long n = 0; n < settle + measure; ++n)
    {
        float l = amplitude * (float)std::sin (w * (double)n), r = l;
        process (l, r);
        if (n >= settle)
        {
            s += (double)l * std::sin (w * (double)n);
            c += (double)l * std::cos (w * (double)n);
        }
    }
    return 2.0 / (double)measure * std::sqrt (s * s + c * c) / (double)amplitude;
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

} // namespace kelvo::toneTest
