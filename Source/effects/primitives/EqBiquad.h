#pragma once

namespace kelvo
{

// One second-order section for both channels, normalised so that a0 = 1, run in
// transposed direct form II in double precision. An identity section has b0 = 1 and
// every other field 0.
struct EqBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1Left = 0.0, s2Left = 0.0;
    double s1Right = 0.0, s2Right = 0.0;

    // Sections are chained as float: each output is rounded before the next section.
    float processLeft (float x) noexcept { return run (x, s1Left, s2Left); }
    float processRight (float x) noexcept { return run (x, s1Right, s2Right); }

    void clearMemories () noexcept { s1Left = s2Left = s1Right = s2Right = 0.0; }
    void setIdentity () noexcept
    {
        b0 = 1.0;
        b1 = b2 = a1 = a2 = 0.0;
    }

    // Magnitude of the section's response at `frequencyHz` (for tests and displays).
    double magnitudeAt (double frequencyHz, double sampleRate) const noexcept;

private:
    float run (float input, double& s1, double& s2) const noexcept
    {
        const double x = input;
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return (float)y;
    }
};

// The EQ frequency law of the whole family: 20 Hz at 0 % to 20 kHz at 100 %,
// logarithmic; the percentage is limited to 0..100.
double eqFrequencyHz (double percent) noexcept;

// The family's designers write the five coefficients and leave the memories alone. The
// frequency is limited to 20 Hz .. 0.45 x sample rate.
void designPeakingBiquad (EqBiquad& section, double sampleRate, double frequencyHz, double gainDb, double q) noexcept;
void designLowShelfBiquad (EqBiquad& section, double sampleRate, double frequencyHz, double gainDb,
                           double slope) noexcept;
void designHighShelfBiquad (EqBiquad& section, double sampleRate, double frequencyHz, double gainDb,
                            double slope) noexcept;

namespace eqMath
{
// A level in dB as a linear gain; -100 dB and below are silence.
double gainFromDb (double dB) noexcept;
} // namespace eqMath

} // namespace kelvo
