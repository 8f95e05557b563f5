/*
 * Converts between the LFO rate control's 0..130 value, ten per division, and its tempo divisions;
 * names and beat lengths share one index.
 */
#include "engine/LfoRateDivisions.h"

#include <cmath>

namespace kelvo
{
// Lengths in quarter-note beats: a dotted 1/16 is 3/8, a bar 4.
const float lfoRateDivisionBeats[numLfoRateDivisions] = {
    1.0f / 6.0f, 1.0f / 4.0f, 3.0f / 8.0f, 1.0f / 3.0f, 1.0f / 2.0f, 3.0f / 4.0f, 2.0f / 3.0f,
    1.0f,        3.0f / 2.0f, 2.0f,        4.0f,        8.0f,        12.0f,       16.0f,
};

const juce::StringArray& lfoRateDivisionNames ()
{
    static const juce::StringArray names{"1/16T", "1/16", "1/16.", "1/8T",  "1/8",    "1/8.",   "1/4T",
                                         "1/4",   "1/4.", "1/2",   "1 bar", "2 bars", "3 bars", "4 bars"};
    return names;
}

int lfoRateDivisionIndex (float value)
{
    const float v = juce::jlimit (0.0f, 130.0f, value);
    // Under the default rounding mode 25 selects 2 and 35 selects 4.
    const int index = (int)std::nearbyint (v / 10.0f);
    return juce::jlimit (0, numLfoRateDivisions - 1, index);
}

float lfoRateValueFromText (const juce::String& text)
{
    const auto trimmed = text.trim ();
    // Names go first, since "1/4" parsed as a number would give 1.
    const int index = lfoRateDivisionNames ().indexOf (trimmed, true);
    if (index >= 0)
        return (float)index * 10.0f;
    return juce::jlimit (0.0f, 130.0f, trimmed.getFloatValue ());
}
} // namespace kelvo
