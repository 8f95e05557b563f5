/*
 * Gives each registered parameter a linear ramp from its present value to its newest one. Setup
 * runs clear, add per parameter, then finishFilling; after that updateTargets starts ramps,
 * advance moves them and getSmoothedValue reads them. index and activeList both hold positions in
 * entries, so entries must not be reordered.
 */
#include "engine/ParameterSmoothingRegistry.h"

namespace kelvo
{
void ParameterSmoothingRegistry::clear ()
{
    entries.clear ();
    index.clear ();
    activeList.clear ();
}

void ParameterSmoothingRegistry::add (std::atomic<float>* source)
{
    if (source == nullptr)
        return;
    const float value = source->load ();
    index[source] = entries.size ();
    entries.push_back ({source, value, value, 0.0f, 0, false});
}

void ParameterSmoothingRegistry::finishFilling ()
{
    activeList.clear ();
    activeList.reserve (entries.size ());
    index.max_load_factor (1.0f);
}

void ParameterSmoothingRegistry::snapToTargets ()
{
    for (auto& e : entries)
    {
        const float value = e.source->load ();
        e.current = value;
        e.target = value;
        e.remaining = 0;
        e.active = false;
    }
    activeList.clear ();
}

void ParameterSmoothingRegistry::updateTargets ()
{
    for (size_t i = 0; i < entries.size (); ++i)
    {
        auto& e = entries[i];
        const float value = e.source->load ();
        if (value == e.target)
            continue;
        e.target = value;
        // A change during a ramp starts a full-length one from the current value, without a jump.
        // From 0 to 1 over 960 samples, advance (480) reaches 0.5.
        e.step = (e.target - e.current) / (float)rampSamples;
        e.remaining = rampSamples;
        // The flag keeps a position from entering activeList twice.
        if (!e.active)
        {
            e.active = true;
            activeList.push_back (i);
        }
    }
}

void ParameterSmoothingRegistry::advance (int numSamples)
{
    for (size_t k = 0; k < activeList.size ();)
    {
        auto& e = entries[activeList[k]];
        e.remaining -= numSamples;
        if (e.remaining > 0)
        {
            e.current += (float)numSamples * e.step;
            ++k;
            continue;
        }
        e.current = e.target;
        e.remaining = 0;
        e.active = false;
        // The last position fills the gap, so k stays put to visit it next.
        activeList[k] = activeList.back ();
        activeList.pop_back ();
    }
}

float ParameterSmoothingRegistry::getSmoothedValue (const std::atomic<float>* source) const
{
    const auto found = index.find (source);
    if (found != index.end ())
        return entries[found->second].current;
    return source != nullptr ? source->load () : 0.0f;
}
} // namespace kelvo
