/*
 * Converts between a knob percent and a tempo division by spreading divisions 1..11 evenly over
 * 0..100, ten points apart.
 */
#include "effects/catalogue/TempoSyncDivisions.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
const float tempoSyncDivisionBeats[tempoSyncDivisionCount] = {
    0.0f, 1.0f / 6.0f, 0.25f, 0.375f, 1.0f / 3.0f, 0.5f, 0.75f, 2.0f / 3.0f, 1.0f, 1.5f, 2.0f, 4.0f,
};

const juce::StringArray& tempoSyncDivisionNames ()
{
    static const juce::StringArray names{"Free", "1/16T", "1/16", "1/16.", "1/8T", "1/8",
                                         "1/8.", "1/4T",  "1/4",  "1/4.",  "1/2",  "1 bar"};
    return names;
}

int tempoSyncDivisionIndex (float percent) noexcept
{
    const int n = tempoSyncDivisionCount;
    // std::clamp would pass NaN through, and converting NaN to int is undefined.
    if (std::isnan (percent))
        percent = 0.0f;
    const float c = std::clamp (percent, 0.0f, 100.0f) / 100.0f;
    // 50 percent gives k = 5 and division 6, "1/8."; tempoSyncDivisionPercent (6) gives 50 back.
    const int k = (int)std::nearbyint ((float)(n - 2) * c);
    return std::clamp (k + 1, 1, n - 1);
}

float tempoSyncDivisionPercent (int index) noexcept
{
    const int n = tempoSyncDivisionCount;
    const int i = std::clamp (index, 1, n - 1);
    return (float)(i - 1) / (float)(n - 2) * 100.0f;
}
} // namespace kelvo
