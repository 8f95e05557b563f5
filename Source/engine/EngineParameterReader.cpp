/*
 * Turns parameter atomics into modulated engine values for one snapshot. Values pass through
 * readValue, which smooths and logs them, and a Mode family's ten values become an assignment. The
 * apply functions then scale a control by its strongest global source or, where a note's own
 * sources take part, leave the end points in the settings slots for the voices to finish. Those
 * slot-writing functions need settings to be set.
 */
#include "engine/EngineParameterReader.h"

#include "engine/EngineSettings.h"
#include "engine/ParameterSmoothingRegistry.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
ModulationAssignment assignmentFromModeValues (const float (&v)[modeFamilySize], float fixedSource) noexcept
{
    ModulationAssignment a;
    a.on = v[modeOn] >= 0.5f;
    a.pressure = v[modeAt] >= 0.5f;
    a.slide = v[modeSlide] >= 0.5f;
    a.wheel = v[modeWheel] >= 0.5f;
    a.expression = v[modeExpression] >= 0.5f;
    a.velocity = v[modeVelocity] >= 0.5f;
    a.swell = v[modeSwell] >= 0.5f;
    a.lfo = v[modeLfo] >= 0.5f;
    a.invert = v[modeInvert] >= 0.5f;
    // Percent to fraction: 25 becomes 0.25.
    a.min = v[modeMin] * 0.01f;
    a.fixedSource = fixedSource;
    return a;
}

float applyExpressionCurve (float x, int curve) noexcept
{
    // At x = 0.25 the curves give 0.0625 (1), 0.4375 (2) and 0.15625 (3).
    x = std::clamp (x, 0.0f, 1.0f);
    switch (curve)
    {
    case 1:
        return x * x;
    case 2:
        return 1.0f - (1.0f - x) * (1.0f - x);
    case 3:
        return x * x * (3.0f - 2.0f * x);
    default:
        return x;
    }
}

bool ParameterReadLog::parametersChanged () const noexcept
{
    // An empty or overflowed log cannot prove that nothing moved, so it counts as changed.
    if (count == 0 || overflow)
        return true;
    for (uint64_t i = 0; i < count; ++i)
        if (!(pointers[i]->load (std::memory_order_relaxed) == values[i]))
            return true;
    return false;
}

const std::atomic<float>* EngineParameterReader::findCachedValuePointer (const juce::String& id) const
{
    return caches != nullptr ? caches->findValuePointer (id) : nullptr;
}

float EngineParameterReader::readValue (const std::atomic<float>* pointer) noexcept
{
    float value =
        smoothing != nullptr ? smoothing->getSmoothedValue (pointer) : pointer->load (std::memory_order_relaxed);
    // Done before logging, so the log holds the value the engine really used.
    if (!std::isfinite (value))
        value = 0.0f;
    if (log != nullptr)
        log->record (pointer, value);
    return value;
}

float EngineParameterReader::readParameter (const std::atomic<float>* pointer) noexcept
{
    return pointer != nullptr ? readValue (pointer) : 0.0f;
}

float EngineParameterReader::readParameter (const juce::String& id)
{
    const std::atomic<float>* pointer = findCachedValuePointer (id);
    if (pointer == nullptr && parameters != nullptr)
        pointer = parameters->getRawParameterValue (id);
    return readParameter (pointer);
}

ModulationAssignment EngineParameterReader::readModulationAssignment (const ModeFamilyPointers& mode) noexcept
{
    float v[modeFamilySize];
    for (int member = 0; member < modeFamilySize; ++member)
        v[member] = readParameter (mode.values[member]);

    // Going through readValue puts the fixed source in the log, so a pedal movement is noticed as
    // a change.
    return assignmentFromModeValues (v, mode.fixedSource != nullptr ? readValue (mode.fixedSource) : -1.0f);
}

ModulationAssignment EngineParameterReader::readModulationAssignment (const juce::String& modeId)
{
    if (caches == nullptr)
        return {};
    return readModulationAssignment (caches->resolveModeFamily (modeId, parameters));
}

float EngineParameterReader::modulationAmount (const ModulationAssignment& a) noexcept
{
    if (log != nullptr)
        log->sourceBits |= a.sourceBits ();

    // Sources compete rather than add: wheel 0.3 and LFO 0.8 give 0.8. Starting at 0 discards
    // negative values.
    float m = 0.0f;
    if (a.pressure)
        m = std::max (sources[pressureSource], 0.0f);
    if (a.slide)
        m = std::max (sources[slideSource], m);
    if (a.wheel)
        m = std::max (sources[wheelSource], m);
    if (a.expression)
        m = std::max (sources[expressionSource], m);
    if (a.velocity)
        m = std::max (sources[velocitySource], m);
    if (a.swell)
        m = std::max (sources[swellSource], m);
    if (a.lfo)
        m = std::max (sources[lfoSource], m);
    if (a.fixedSource >= 0.0f)
        m = std::max (a.fixedSource, m);
    return m;
}

float EngineParameterReader::applyModulation (const ModulationAssignment& a, float value) noexcept
{
    if (!a.on || !a.hasSource ())
        return value;
    // With value 80, min 0.25 and amount 0.2, k is 0.15: the result is 80 * 0.4 = 32, or 80 * 0.85
    // = 68 inverted.
    const float k = (1.0f - a.min) * modulationAmount (a);
    return a.invert ? value * (1.0f - k) : value * (a.min + k);
}

float EngineParameterReader::applyGatedModulation (const ModulationAssignment& a, float value) noexcept
{
    if (!a.on)
        return 0.0f;
    return applyModulation (a, value);
}

float EngineParameterReader::applyVoiceModulation (int slot, const ModulationAssignment& a, float value) noexcept
{
    if (a.on && a.hasPerNoteSource ())
    {
        settings->pressureFlag[slot] = a.pressure;
        settings->slideFlag[slot] = a.slide;
        settings->velocityFlag[slot] = a.velocity;
        // Only global sources set the base, the value at zero per-note amount; the return value is
        // the full-amount end. Value 80, min 0.25 and global amount 0.2 give base 32 and return
        // 80, or base 68 and return 20 inverted.
        const float g = modulationAmount (a.withoutPerNoteSources ()) * (1.0f - a.min);
        settings->slotBase[slot] = a.invert ? value * (1.0f - g) : value * (a.min + g);
        return a.invert ? value * a.min : value;
    }

    // Clears flags from an earlier snapshot, or voices would scale an already finished value
    // again.
    settings->pressureFlag[slot] = settings->slideFlag[slot] = settings->velocityFlag[slot] = false;
    return applyModulation (a, value);
}

void EngineParameterReader::applyRangeModulation (int slot, const ModulationAssignment& a, float value) noexcept
{
    // Min is an absolute end point on a 0..100 scale here, not a fraction of the value. With min
    // 0.25, value 80 and amount 0.2 the result is 25 + 55 * 0.2 = 36.
    const float lo = a.min * 100.0f;
    const float from = a.invert ? value : lo;
    const float to = a.invert ? lo : value;

    if (a.on && a.hasPerNoteSource ())
    {
        settings->pressureFlag[slot] = a.pressure;
        settings->slideFlag[slot] = a.slide;
        settings->velocityFlag[slot] = a.velocity;
        settings->slotBase[slot] = from + (to - from) * modulationAmount (a.withoutPerNoteSources ());
        settings->slotTarget[slot] = to;
        settings->slotActive[slot] = false;
        return;
    }

    settings->pressureFlag[slot] = settings->slideFlag[slot] = settings->velocityFlag[slot] = false;
    // Off leaves the depth at 0 and the slot inactive; on without a source gives the full value.
    float r = 0.0f;
    if (a.on)
        r = a.hasSource () ? from + (to - from) * modulationAmount (a) : value;
    settings->slotTarget[slot] = r;
    settings->slotActive[slot] = r > 0.0f;
}
} // namespace kelvo
