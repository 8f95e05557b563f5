#pragma once

#include "effects/builtin/BuiltInEcho.h"
#include "effects/builtin/BuiltInFlanger.h"
#include "effects/builtin/BuiltInPhaser.h"
#include "effects/builtin/BuiltInReverb.h"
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

    // The built-in effects' states (sized by prepareToPlay) and the keys held
    // in Mono and Legato play.
    BuiltInEcho echo;
    BuiltInPhaser phaser;
    BuiltInFlanger flanger;
    BuiltInReverb reverb;
    MonoNoteStack monoNotes;
};
} // namespace kelvo
