/*
 * Declares the parameters of the insert-effect slots and computes the positions their letter knobs
 * start at. addEffectSlotParameters walks the slots and appends each one's parameters to the
 * caller's list, taking every letter default from effectSlotKnobDefault, which in turn gets its
 * frequency entries from logFrequencyKnobPosition. Nothing is kept between calls except the table
 * of defaults, built on first use.
 */
#include "processor/EffectSlotParameters.h"

#include "effects/catalogue/InstrumentEffectType.h"

#include <cmath>

namespace kelvo
{
const char* const effectSlotKnobKeys[numEffectSlotKnobs] = {
    "Mix", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
};

// Divides the three decades from 20 Hz (log10 about 1.30103) to 20 kHz into 100 steps. 120 Hz
// gives (2.07918 - 1.30103) / 3 * 100, about 25.9. Nothing is clamped, so frequencies outside the
// scale land below 0 or above 100, and hz must be positive.
float logFrequencyKnobPosition (float hz)
{
    return (std::log10 (hz) - 1.30103004f) / 3.0f * 100.0f;
}

float effectSlotKnobDefault (int letterIndex)
{
    // Four knobs start on the band frequencies of the equalisers.
    static const float defaults[16] = {
        50.0f,                              // A
        50.0f,                              // B
        logFrequencyKnobPosition (120.0f),  // C
        logFrequencyKnobPosition (600.0f),  // D
        50.0f,                              // E
        logFrequencyKnobPosition (2400.0f), // F
        50.0f,                              // G
        logFrequencyKnobPosition (8000.0f), // H
        50.0f,                              // I
        50.0f,                              // J
        50.0f,                              // K
        50.0f,                              // L
        0.0f,                               // M
        0.0f,                               // N
        100.0f,                             // O
        0.0f,                               // P
    };
    // An index outside the table is clamped to its ends: -1 returns the value of A, 20 that of P.
    return defaults[juce::jlimit (0, 15, letterIndex)];
}

void addEffectSlotParameters (ParameterList& list, const AddModeParameters& addModeParameters,
                              const MakeFloatAttributes& makeFloatAttributes, int numSlots, const juce::String& prefix,
                              int)
{
    const juce::NormalisableRange<float> percent (0.0f, 100.0f);
    for (int n = 1; n <= numSlots; ++n)
    {
        // Slot numbers in the IDs start at 1, while slot indices elsewhere start at 0: index 0
        // owns "effectSlot1Type" under the default prefix.
        const juce::String p = prefix + juce::String (n);
        list.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID{p + "Type", 0}, "Effect " + juce::String (n), instrumentEffectTypeNames (), 0));
        // The range 0 to 10 matches the clamp that the slot transfer applies to the device.
        list.push_back (
            std::make_unique<juce::AudioParameterInt> (juce::ParameterID{p + "Device", 0}, "Device", 0, 10, 0));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{p + "Mix", 0}, "Mix", percent,
                                                                     30.0f, makeFloatAttributes ("%")));
        addModeParameters (p + "MixMode", true);

        for (int letter = 0; letter < 16; ++letter)
        {
            // The letter serves as both ID suffix and display name, so the names repeat from slot
            // to slot and only the ID tells the knobs apart.
            const juce::String key = juce::String::charToString ((juce::juce_wchar) ('A' + letter));
            list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{p + key, 0}, key, percent,
                                                                         effectSlotKnobDefault (letter),
                                                                         makeFloatAttributes ("%")));
            addModeParameters (p + key + "Mode", true);
        }
    }
}
} // namespace kelvo
