/*
 * Compares the modulation sources with the values the last snapshot saw. It expects to be told
 * after a snapshot which sources were used and where they stood; the due test then reads those
 * flags and references, and overwrites the references when it answers yes.
 */
#include "processor/SnapshotTrigger.h"

#include "engine/ModulationAssignment.h"

#include <cmath>

namespace kelvo
{
namespace
{
constexpr std::uint32_t controllerBits = pressureBit | slideBit | wheelBit | expressionBit;
// A source that moved by less than this still counts as where it was.
constexpr float movementThreshold = 0.00001f;
} // namespace

void SnapshotTrigger::noteSourcesUsed (std::uint32_t bits) noexcept
{
    lfoInUse = (bits & lfoBit) != 0;
    swellInUse = (bits & swellBit) != 0;
    controllersInUse = (bits & controllerBits) != 0;
}

void SnapshotTrigger::remember (float lfo, const ControllerLevels& controllers, float swell) noexcept
{
    lfoReference = lfo;
    controllerReference = controllers;
    swellReference = swell;
}

bool SnapshotTrigger::followsControllers (bool anyVoiceActive, std::uint32_t effectSourceBits) const noexcept
{
    return controllersInUse && (anyVoiceActive || (effectSourceBits & controllerBits) != 0);
}

bool SnapshotTrigger::isSnapshotDue (float lfo, float swell, const ControllerLevels& controllers, bool anyVoiceActive,
                                     std::uint32_t effectSourceBits) noexcept
{
    // The LFO and the swell count only while a voice sounds or an effect follows them.
    bool due = forced;
    if (lfoInUse && (anyVoiceActive || (effectSourceBits & lfoBit) != 0) &&
        std::abs (lfo - lfoReference) > movementThreshold)
        due = true;
    if (swellInUse && (anyVoiceActive || (effectSourceBits & swellBit) != 0) &&
        std::abs (swell - swellReference) > movementThreshold)
        due = true;
    // These levels are compared whether or not a controller is in use; a caller that skips
    // measuring can pass the remembered levels, which differ by nothing.
    for (int i = 0; i < 4; ++i)
        if (std::abs (controllers[(size_t)i] - controllerReference[(size_t)i]) > movementThreshold)
            due = true;
    // The references stay put on a no, so slow drift adds up: three moves of 0.000004 make
    // 0.000012 and pass the threshold.
    if (!due)
        return false;

    lfoReference = lfo;
    swellReference = swell;
    controllerReference = controllers;
    forced = false;
    return true;
}
} // namespace kelvo
