#pragma once

#include "processor/ArpeggiatorState.h"
#include "processor/SequencerParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace kelvo
{
constexpr int sequencerPendingNoteOffCount = 48;
// Steps share the first four pending records; a stop releases all of them.
constexpr int sequencerStepNoteOffCount = 4;
constexpr int sequencerMaxKeyEvents = 128;

// The held keys in press order (newest last). The root is `last`: the most
// recently pressed key still held, even a ninth one that found no room.
struct HeldNoteStack
{
    static constexpr int capacity = 8;

    int32_t notes[capacity]{};
    int32_t count = 0;
    int32_t last = -1;

    void push (int note) noexcept;
    void remove (int note) noexcept;
    void clear () noexcept
    {
        count = 0;
        last = -1;
    }
};

struct SequencerKeyEvent
{
    int32_t samplePosition = 0;
    int32_t note = 0;
    bool isNoteOn = false;
};

// Where generated events go: the buffer, the MIDI channel (1..16) and the
// block position of the span's sample 0.
struct MidiEventTarget
{
    juce::MidiBuffer* buffer = nullptr;
    int32_t channel = generatedNoteChannel;
    int32_t offset = 0;
};

struct SequencerState
{
    struct Step
    {
        const std::atomic<float>* enabled = nullptr;
        const std::atomic<float>* offset = nullptr;
        const std::atomic<float>* octave = nullptr;
        const std::atomic<float>* velocity = nullptr;
        const std::atomic<float>* length = nullptr;
    };

    HeldNoteStack heldKeys;
    PendingNoteOff pendingNoteOffs[sequencerPendingNoteOffCount];

    const std::atomic<float>* seqOn = nullptr;
    const std::atomic<float>* seqLength = nullptr;
    const std::atomic<float>* seqRateDivisionIndex = nullptr;
    // The instrument has no lanes; these stay null.
    const std::atomic<float>* seqLaneMode = nullptr;
    const std::atomic<float>* seqLaneTranspose = nullptr;
    // The input channel choice, so that the block driver needs no lookup by ID.
    const std::atomic<float>* midiChannel = nullptr;
    Step steps[numSequencerSteps];

    int32_t laneCount = 0;
    int32_t baseNote = 60;
    int32_t stepIndex = -1;
    bool started = false;
    double samplesToNextStep = 0.0;
    std::atomic<int32_t> currentStep{-1};
};

// Stores the raw-value pointers (a missing ID stays null). laneCount is kept
// within 0..16 and baseNote within 0..127; this instrument passes 0 and 60.
void bindSequencerParameters (SequencerState& state, const RawParameterLookup& lookup, int laneCount, int baseNote);

// One block: reads the key presses and releases of `midi` at their positions
// and writes the sequencer's notes into it on channel 16. Audio thread.
void processSequencer (float tempoBpm, SequencerState& state, juce::MidiBuffer& midi, int numSamples,
                       double sampleRate) noexcept;

void renderSequencerSpan (SequencerState& state, float tempoBpm, int spanSamples, double sampleRate,
                          const MidiEventTarget& noteOnTarget, const MidiEventTarget& noteOffTarget) noexcept;
void playSequencerStep (SequencerState& state, int step, int position, double stepSamples,
                        const MidiEventTarget& noteOnTarget, const MidiEventTarget& noteOffTarget) noexcept;
void releaseSequencerNotes (SequencerState& state, const MidiEventTarget& noteOffTarget) noexcept;

void sendSequencerNoteOn (const MidiEventTarget& target, int note, int velocity, int position) noexcept;
void sendSequencerNoteOff (const MidiEventTarget& target, int note, int position) noexcept;
} // namespace kelvo
