#pragma once

// Inert stand-in for the performance keys strip ([O1]), with the interface the
// editor uses; the arpeggiator and sequencer panels come with it.

#include "ui/performance/ArpPanel.h"
#include "ui/performance/SequencerPanel.h"
#include "ui/widgets/ThemePalette.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>

namespace kelvo
{
// What the performance keys show of the sound engine on one tick.
struct PerformanceKeysSnapshot
{
    struct Voice
    {
        float note = 0.0f, pitchBend = 0.0f, pressure = 0.0f, slide = 0.5f, velocity = 0.0f, level = 0.0f;
    };
    float wheel = 0.0f, expression = 0.0f, pressure = 0.0f, slide = 0.0f, lfo = 0.0f, swell = 0.0f;
    int pitchBendRange = 48;
    std::array<Voice, 16> voices{};
};

// The expression keyboard strip over the visualization. Replaced by [O1].
class PerformanceKeysOverlay : public juce::Component
{
public:
    void updateVoices (const PerformanceKeysSnapshot& snapshot) { lastSnapshot = snapshot; }
    PerformanceKeysSnapshot lastSnapshot;

    explicit PerformanceKeysOverlay (juce::Colour keyColour) : colour (keyColour)
    {
        setComponentID ("performanceKeys");
    }

    void setLayout (int option, int count)
    {
        layoutOption = option;
        keyCount = juce::jlimit (24, 60, 12 * (count / 12));
    }
    void releaseAllNotes () {}

    std::function<void (const juce::MidiMessage&)> onMidiMessage;
    std::function<int (int)> midiChannelForTouch;
    std::function<int ()> pitchBendRange;
    std::function<int ()> slideController;
    std::function<void (int, int)> onLayoutChanged;
    juce::Colour colour;
    int layoutOption = 0;
    int keyCount = 48;
};
} // namespace kelvo
