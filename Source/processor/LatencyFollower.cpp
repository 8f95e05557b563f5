/*
 * Sums the equaliser delay from the slot parameters and, on a timer, passes a changed latency
 * figure to the report callback.
 */
#include "processor/LatencyFollower.h"

#include "effects/catalogue/InstrumentEffectType.h"

#include <cmath>

namespace kelvo
{
namespace
{
constexpr uint32_t parametricEq = (uint32_t)toInt (InstrumentEffectType::ParametricEq);
// Often enough that a host hears of a change within a few blocks.
constexpr int pollMilliseconds = 15;
} // namespace

int effectChainLatencySamples (const EffectSlotParameterPointers* slots, int count) noexcept
{
    int total = 0;
    for (int i = 0; slots != nullptr && i < count; ++i)
    {
        const auto& slot = slots[i];
        if (slot.type == nullptr || slot.device == nullptr)
            continue;
        const float type = slot.type->load (std::memory_order_relaxed);
        const float device = slot.device->load (std::memory_order_relaxed);
        // Parameters hold choices as floats, hence the rounding. Two matching slots give 2 x 128 =
        // 256 samples.
        if (std::lround (type) == (long)parametricEq && std::lround (device) >= 1)
            total += linearPhaseEqLatencySamples;
    }
    return total;
}

LatencyFollower::LatencyFollower (std::function<void (int)> reportFunction) : report (std::move (reportFunction))
{
    startTimer (pollMilliseconds);
}

LatencyFollower::~LatencyFollower ()
{
    stopTimer ();
}

void LatencyFollower::reportNow ()
{
    const int samples = published ();
    // A negative figure means nothing has been published yet.
    if (samples < 0 || samples == reported)
        return;
    // Stored before the callback, so a nested reportNow with the same figure returns early.
    reported = samples;
    if (report)
        report (samples);
}
} // namespace kelvo
