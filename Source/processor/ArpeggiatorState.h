#pragma once

#include "processor/ArpeggiatorParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace kelvo
{
constexpr int arpMaxHeldNotes = 16;
constexpr int arpMaxSoundingNotes = 16;
constexpr int arpPendingNoteOffCount = 4;
// Generated notes travel on this channel; the channel filter always passes it.
constexpr int generatedNoteChannel = 16;

enum class ArpMode
{
    up = 0,
    down,
    stepUp,
    stepDown,
    upDown,
    downUp,
    asPlayed,
    random,
    pattern
};
constexpr int arpModeCount = 9;

struct ArpHeldNote
{
    int32_t note = 0;
    int32_t velocity = 0;
    uint64_t playOrder = 0;
};

// A generated note that ends by itself after its gate.
struct PendingNoteOff
{
    int32_t note = -1;
    double samplesLeft = 0.0;
    bool active = false;
};

// Raw parameter values the arpeggiator reads, bound once at construction so
// that no ID is built or looked up on the audio thread. A null pointer reads
// as the parameter's default.
struct ArpeggiatorParameterPointers
{
    struct Step
    {
        const std::atomic<float>* note = nullptr;
        const std::atomic<float>* velocity = nullptr;
        const std::atomic<float>* length = nullptr;
        const std::atomic<float>* octave = nullptr;
    };

    const std::atomic<float>* arpOn = nullptr;
    const std::atomic<float>* arpMode = nullptr;
    const std::atomic<float>* arpRatePercent = nullptr;
    const std::atomic<float>* arpPatternLength = nullptr;
    Step steps[numArpeggiatorSteps];
};

// Finds a parameter's raw value by ID; null when the ID does not exist.
using RawParameterLookup = std::function<std::atomic<float>*(const juce::String& id)>;

struct ArpeggiatorState
{
    ArpHeldNote heldNotes[arpMaxHeldNotes];
    int32_t heldCount = 0;
    int32_t soundingNotes[arpMaxSoundingNotes]{};
    int32_t soundingCount = 0;
    PendingNoteOff pendingNoteOffs[arpPendingNoteOffCount];
    int32_t stepIndex = -1;
    int32_t direction = 1;
    int32_t mode = -1;
    uint64_t playOrderCounter = 0;
    uint32_t randomState = 0x9E3779B9u;
    std::atomic<int32_t> currentStep{-1};
    bool started = false;
    double samplesToNextStep = 0.0;

    ArpeggiatorParameterPointers parameters;

    // Takes the note out of the held list, closing the gap.
    void removeHeldNote (int note) noexcept;
    // A pressed key: moves to the end of the play order; a 17th key is ignored.
    void addHeldNote (int note, int velocity) noexcept;
    void clearHeldNotes () noexcept { heldCount = 0; }
};

// Stores the raw-value pointers of arpOn, arpMode, arpRatePercent,
// arpPatternLength and the 32 pattern steps. Message thread, once.
void bindArpeggiatorParameters (ArpeggiatorState& state, const RawParameterLookup& lookup);

// One block: turns the held notes into timed notes on channel 16, written into
// the given buffers. Audio thread; allocates nothing.
void processArpeggiator (ArpeggiatorState& state, float tempoBpm, int numSamples, double sampleRate,
                         juce::MidiBuffer& noteOnTarget, juce::MidiBuffer& noteOffTarget) noexcept;

// One step of the given mode at samplePosition.
void playArpeggiatorStep (ArpeggiatorState& state, int mode, double stepSamples, juce::MidiBuffer& noteOnTarget,
                          juce::MidiBuffer& noteOffTarget, int samplePosition) noexcept;

// Note-off for every note the last step of a list mode started.
void releaseSoundingArpNotes (ArpeggiatorState& state, juce::MidiBuffer& target, int samplePosition) noexcept;

void sendArpNoteOn (juce::MidiBuffer& target, int note, int velocity, int samplePosition) noexcept;
void sendArpNoteOff (juce::MidiBuffer& target, int note, int samplePosition) noexcept;

// Length of one step in beats for an arpRatePercent value ("1/16T" to "1 bar").
double arpeggiatorStepBeats (float ratePercent) noexcept;
} // namespace kelvo
