#pragma once

#include "engine/ModulationAssignment.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kelvo
{
// The raw values one part of the engine snapshot read, with the values it used,
// so that block processing can tell whether that part must run again.
struct ParameterReadLog
{
    static constexpr size_t capacity = 8192;

    const std::atomic<float>* pointers[capacity];
    float values[capacity];
    float sourceValues[numModulationSources] = {};
    uint32_t sourceBits = 0;
    uint64_t count = 0;
    bool overflow = false;

    void restart (const float (&sources)[numModulationSources]) noexcept
    {
        count = 0;
        sourceBits = 0;
        overflow = false;
        for (int i = 0; i < numModulationSources; ++i)
            sourceValues[i] = sources[i];
    }

    void record (const std::atomic<float>* pointer, float value) noexcept
    {
        if (count >= capacity)
        {
            overflow = true;
            return;
        }
        pointers[count] = pointer;
        values[count] = value;
        ++count;
    }

    // True when what was read is stale: nothing was logged, the log overflowed,
    // or a logged parameter no longer holds the value that was used (exact
    // comparison, so a raw value that is not a number always counts as changed).
    bool parametersChanged () const noexcept;
};
} // namespace kelvo
