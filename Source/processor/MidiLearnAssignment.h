#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace kelvo
{
constexpr int numMidiLearnAssignments = 64;

// One entry of the MIDI-learn table. The audio thread reads only
// the atomics; the two IDs belong to the message thread, which alone reads
// and writes them, so a learn or a cancel never races the audio thread on a
// string.
struct MidiLearnAssignment
{
    std::atomic<int> cc{-1}; // learned controller; -1 none, also while learning
    std::atomic<juce::RangedAudioParameter*> parameter{nullptr};
    std::atomic<bool> enabled{true};
    juce::String parameterId; // empty: the entry is free
    juce::String modeId;      // the control's modulation mode ID; may be empty
    // The control's fixed modulation source, which a learned sustain pedal
    // drives instead of the parameter (1 held, 0 released, -1 no binding).
    std::atomic<std::atomic<float>*> fixedSourceTarget{nullptr};
    std::atomic<float> pedalValue{0.0f}; // 1 while controller 64 is at 64 or above
    bool lastPressed = false;            // audio thread only: buttons toggle on a press
};
} // namespace kelvo
