#pragma once

#include "engine/EngineSettings.h"
#include "fm/FMVoice.h"
#include "processor/MonoNoteStack.h"

#include <array>

namespace kelvo
{
constexpr int numEngineVoices = 20;

// The engine record followed by the voices that read it. Voices 0..15 take new
// notes; 16..19 let stolen or replaced voices finish.
struct EngineBlock
{
    EngineSettings settings;
    std::array<FMVoice, numEngineVoices> voices;

    // The keys held in Mono and Legato play.
    MonoNoteStack monoNotes;
};
} // namespace kelvo
