#pragma once

#include <cstdint>

namespace kelvo
{
// What block processing tells the effects about the held voices, rewritten once
// at the start of every block from the first 16 voice records. The "newest"
// values describe the held voice with the highest start order and keep their
// previous contents while no voice is held. Per sample the slots get a copy in
// which the two event flags are set only for the first sample of the block.
// A slot handed no snapshot at all treats it as this record zero-initialised:
// no held voice, no events.
struct VoiceActivitySnapshot
{
    int32_t heldVoices = 0;           // voices that sound, are not released and have a note
    uint64_t noteOnCounter = 0;       // the processor's count of note-ons
    float newestPitchHz = 0.0f;       // current pitch of the newest held voice
    float newestVelocity = 0.0f;      // its velocity level 0..1 after velocity sensitivity
    float newestPressure = 0.0f;      // its pressure 0..1
    float newestSlide = 0.0f;         // its slide 0..1
    float pitchBend = 0.0f;           // the last pitch bend, -1..+1
    float heldSeconds = 0.0f;         // time during which at least one voice has been held
    float secondsSinceNoteOn = 0.0f;  // time since the last note-on
    float secondsSinceRelease = 0.0f; // time since all held voices ended
    uint8_t noteOn = 0;               // a note-on happened since the previous block
    uint8_t allReleased = 0;          // all held voices ended in this block
};
} // namespace kelvo
