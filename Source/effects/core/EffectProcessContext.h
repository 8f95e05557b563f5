#pragma once

#include "effects/core/EffectSlotSettings.h"

namespace kelvo
{
// The processor's per-block summary of the held voices (read by the Creative
// engines); defined with the processor.
struct VoiceActivitySnapshot;

// What the slot hands every engine group besides the samples, the settings and
// the smoothed mix gain. Valid for one processSample call.
struct EffectProcessContext
{
    double sampleRate = 44100.0;
    float bpm = 120.0f;                              // finite; a non-finite tempo arrives as 120
    float lastNoteOnHz = 0.0f;                       // 0 until the first note-on
    const VoiceActivitySnapshot* activity = nullptr; // may be null outside the processor
};
} // namespace kelvo
