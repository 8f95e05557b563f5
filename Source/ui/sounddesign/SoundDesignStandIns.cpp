#include "ui/sounddesign/SoundDesignStandIns.h"

#include <cmath>

namespace kelvo
{
int visualizationUnitSize (float length, float scale)
{
    const float s = scale > 0.0f ? scale : 1.0f;
    const int n = juce::jlimit (62, 110, static_cast<int> (std::lround (length / (7.0f * s))));
    return static_cast<int> (std::lround (static_cast<float> (n) * s));
}
} // namespace kelvo
