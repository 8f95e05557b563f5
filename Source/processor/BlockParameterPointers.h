#pragma once

#include <atomic>

namespace kelvo
{
// Raw values of every parameter that block processing, the MIDI handler and the
// render loop read themselves, bound once at construction so that the audio
// thread never looks an ID up. Null where the layout has no such parameter.
struct BlockParameterPointers
{
    using Value = const std::atomic<float>*;

    Value power = nullptr;
    Value arpOn = nullptr;
    Value seqOn = nullptr;
    Value midiChannel = nullptr;
    Value masterLimiterEnabled = nullptr;
    Value instrumentLevelDb = nullptr;
    Value volumeDb = nullptr;

    // Tempo and the global modulation sources.
    Value standaloneTempoBpm = nullptr;
    Value lfoWaveform = nullptr;
    Value lfoRatePercent = nullptr;
    Value swellBars = nullptr;

    // MIDI and MPE input.
    Value expressionMode = nullptr;
    Value pitchBendRange = nullptr;
    Value mpePitchBendRange = nullptr;
    Value mpeLowerMembers = nullptr;
    Value mpeUpperMembers = nullptr;
    Value slideController = nullptr;
    Value slideMode = nullptr;
    Value slideRange = nullptr;
    Value tuneLock = nullptr;

    static float read (Value p, float fallback = 0.0f) noexcept
    {
        return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
    }
    static bool isOn (Value p) noexcept { return read (p) >= 0.5f; }
};
} // namespace kelvo
