#pragma once

#include <cstdint>

namespace kelvo
{
// A once-per-block summary of the held voices, handed to every effect slot
// with each sample. The two event flags mean something only at the first
// sample of a block.
struct VoiceActivitySnapshot
{
    int heldVoiceCount = 0;
    uint64_t noteOnCounter = 0;
    float newestFrequency = -1.0f;
    float newestVelocity = 0.0f;
    float newestPressure = 0.0f;
    float newestSlide = 0.0f;
    float pitchBend = 0.0f; // -1..+1
    float heldSeconds = 0.0f;
    float secondsSinceNoteOn = 1000.0f;
    float secondsSinceAllReleased = 1000.0f;
    bool noteOnThisBlock = false;
    bool allReleasedThisBlock = false;
};
} // namespace kelvo
