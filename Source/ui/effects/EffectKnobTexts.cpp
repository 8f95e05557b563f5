/*
 * Converts a knob's percent value to its display text and typed text back to percent. Each text
 * function is paired with a value function that inverts its formula, so a changed range must be
 * changed in both. Typed text is first reduced to number characters, which makes units optional,
 * and the result is clamped to the knob's range. While synced, times and rates use tempo divisions
 * instead of numbers.
 */
#include "ui/effects/EffectKnobTexts.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "ui/widgets/KnobCells.h"

#include <cmath>

namespace kelvo
{
namespace
{
// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int nearestEven (double x) { return (int)std::nearbyint (x); }

// Keeps only the allowed characters and reads a decimal number; 0 when nothing is left.
double readNumber (const juce::String& text, const char* allowed)
{
    // The kept characters are joined, so "1,000 ms" reads as 1000. A minus sign survives only if
    // the caller allows it.
    return text.retainCharacters (allowed).getDoubleValue ();
}

juce::String divisionText (float percent)
{
    return tempoSyncDivisionNames ()[tempoSyncDivisionIndex (percent)];
}

juce::String oneDecimal (double x)
{
    // A tiny negative zero must not print as "-0.0".
    const double rounded = std::round (x * 10.0) / 10.0;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 1);
}
} // namespace

juce::String delayTimeText (float percent, bool synced)
{
    if (synced)
        return divisionText (percent);
    const double v = juce::jlimit (0.0, 100.0, (double)percent);
    // Linear: 0 percent gives 20 ms, 50 gives 510 ms and 100 gives 1000 ms.
    return juce::String (nearestEven ((v * 9.8 + 20.0) * 0.001 * 1000.0)) + " ms";
}

float delayTimeValue (const juce::String& text, bool synced, float current)
{
    if (synced)
        return tempoDivisionValueFromText (text, current);
    const double x = readNumber (text, "0123456789.");
    // Typing "510" gives (510 - 20) / 9.8 = 50. Text without digits reads as 0 and clamps to 0
    // percent.
    return (float)juce::jlimit (0.0, 100.0, (x - 20.0) / 9.8);
}

juce::String effectRatePeriodText (InstrumentEffectType type, float percent, bool synced)
{
    if (synced)
        return divisionText (percent);
    const auto [minimum, ratio] = effectRateRange (type);
    const double v = juce::jlimit (0.0, 100.0, (double)percent);
    // The rate grows exponentially, so the period shrinks as the knob goes up. With a minimum of
    // 0.1 and a ratio of 100, 50 percent gives a rate of 1 and a period of 1000 ms.
    return juce::String (nearestEven (1000.0 / ((double)minimum * std::pow ((double)ratio, v * 0.01)))) + " ms";
}

float effectRatePeriodValue (InstrumentEffectType type, const juce::String& text, bool synced, float current)
{
    if (synced)
        return tempoDivisionValueFromText (text, current);
    const auto [minimum, ratio] = effectRateRange (type);
    const double x = readNumber (text, "0123456789.");
    // A zero period would divide by zero and a ratio of 1 has a logarithm of 0, so the knob keeps
    // its current value.
    if (x <= 0.0 || ratio <= 1.0f)
        return current;
    return (float)(100.0 * juce::jlimit (0.0, 1.0, std::log (1000.0 / x / minimum) / std::log ((double)ratio)));
}

juce::String delayPitchText (float percent) { return oneDecimal ((double)percent * 0.24 - 12.0) + " st"; }

float delayPitchValue (const juce::String& text)
{
    // The minus sign is kept here: "-6 st" gives (-6 + 12) / 0.24 = 25.
    const double x = readNumber (text, "0123456789.-");
    return (float)juce::jlimit (0.0, 100.0, (x + 12.0) / 0.24);
}

juce::String semitonesUpText (float percent)
{
    return oneDecimal (juce::jlimit (0.0, 100.0, (double)percent) * 0.12);
}

float semitonesUpValue (const juce::String& text)
{
    return (float)(juce::jlimit (0.0, 12.0, readNumber (text, "0123456789.-")) / 0.12);
}

juce::String semitonesDownText (float percent)
{
    return oneDecimal (-(juce::jlimit (0.0, 100.0, (double)percent) * 0.12));
}

float semitonesDownValue (const juce::String& text)
{
    // The sign is flipped before clamping: "-6" gives 50, while "6" without the minus clamps to 0.
    return (float)(juce::jlimit (0.0, 12.0, -readNumber (text, "0123456789.-")) / 0.12);
}
juce::String reverbLowCutText (float percent)
{
    const double v = juce::jlimit (0.0, 100.0, (double)percent);
    // Exponential from 20 to 600: 50 percent gives 20 * sqrt(30), shown as "110 Hz".
    return juce::String (nearestEven (20.0 * std::pow (30.0, v / 100.0))) + " Hz";
}

float reverbLowCutValue (const juce::String& text)
{
    // Clamping before the logarithm keeps its argument at 1 or more, so text without digits ends
    // at 0 percent.
    const double hz = juce::jlimit (20.0, 600.0, readNumber (text, "0123456789."));
    return (float)juce::jlimit (0.0, 100.0, 100.0 * std::log (hz / 20.0) / std::log (30.0));
}
} // namespace kelvo
