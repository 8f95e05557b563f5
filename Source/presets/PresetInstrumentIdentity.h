#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce
{
class AudioProcessor;
}

namespace kelvo
{
// Whose presets a file may hold and which sound version the running
// instrument understands; files are checked against it and stamped with it.
// The sound version this build of the instrument plays.
constexpr int runningPresetSoundVersion = 1;

struct PresetInstrumentIdentity
{
    juce::String productId;
    juce::String product;
    int soundVersion = 1;
    // Decides whether a file without any product attribute is still one of ours.
    std::function<bool (const juce::XmlElement&)> isCompatible;
    // Brings a file of sound version 1 up to the current layout.
    std::function<void (juce::XmlElement&)> migrate;
};

// The identity of the running instrument: its product ID, its name and the
// legacy FM hooks. Asks the processor only for its name.
PresetInstrumentIdentity makePresetInstrumentIdentity (const juce::AudioProcessor& processor);
} // namespace kelvo
