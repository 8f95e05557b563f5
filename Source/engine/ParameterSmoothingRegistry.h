#pragma once

#include <atomic>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace kelvo
{
// Linear ramps for the continuous host-visible parameters that the engine
// reads, keyed by the parameter's raw value. Targets are set once per block;
// the render loop advances the running ramps sub-block by sub-block.
struct ParameterSmoothingRegistry
{
    struct Entry
    {
        std::atomic<float>* source = nullptr;
        float current = 0.0f;
        float target = 0.0f;
        float step = 0.0f;
        int remaining = 0;
        bool active = false;
    };

    std::vector<Entry> entries;
    std::unordered_map<const std::atomic<float>*, size_t> index;
    std::vector<size_t> activeList;
    int rampSamples = 960;

    void clear ();
    // Adds a parameter at rest on its current value (message thread, before audio runs).
    void add (std::atomic<float>* source);
    // Reserves the active list for every entry, so that starting ramps never allocates.
    void finishFilling ();

    void snapToTargets ();
    void updateTargets ();
    void advance (int numSamples);
    float getSmoothedValue (const std::atomic<float>* source) const;
};
} // namespace kelvo
