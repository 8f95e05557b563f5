#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
// Value texts shared by every parameter builder. Each value-to-text function
// ignores the host's maximum string length: the texts are short already.

// One decimal; magnitudes below 0.05 show as "0.0" so a knob never reads "-0.0".
juce::String oneDecimalText (float value, int maximumLength = 0);
// Two decimals; magnitudes below 0.005 show as "0.00".
juce::String twoDecimalText (float value, int maximumLength = 0);
// Nearest whole number, halves to the even neighbour.
juce::String integerText (float value, int maximumLength = 0);
// One decimal with no zero snap (tempo, LFO and arpeggiator controls).
juce::String plainOneDecimalText (float value, int maximumLength = 0);
// Exactly two decimals, no snapping (the four-operator ratio).
juce::String plainTwoDecimalText (float value, int maximumLength = 0);

// The envelope offsets are powers of two: "×" followed by 2^value.
juce::String envelopeScaleText (float value, int maximumLength = 0);
float envelopeScaleFromText (const juce::String& text);

// Velocity range: "Off" at 0, else a whole percentage.
juce::String velocityRangeText (float value, int maximumLength = 0);
float velocityRangeFromText (const juce::String& text);

// The number a value text starts with ("12.5 %" -> 12.5); the inverse of the
// decimal and whole-number texts above.
float numberFromText (const juce::String& text);

// Attributes with one of the texts above and numberFromText as its inverse.
juce::AudioParameterFloatAttributes oneDecimalAttributes (const juce::String& label);
juce::AudioParameterFloatAttributes twoDecimalAttributes (const juce::String& label);
juce::AudioParameterFloatAttributes integerAttributes (const juce::String& label);
juce::AudioParameterFloatAttributes plainOneDecimalAttributes (const juce::String& label);
juce::AudioParameterFloatAttributes plainTwoDecimalAttributes (const juce::String& label);
} // namespace kelvo
