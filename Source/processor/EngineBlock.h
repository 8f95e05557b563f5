#pragma once

#include "fm/FMVoice.h"
#include "processor/EngineSettings.h"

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
};
} // namespace kelvo
