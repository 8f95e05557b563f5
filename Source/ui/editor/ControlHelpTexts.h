#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace kelvo
{
struct ControlHelpText
{
    const char* title;
    const char* text;
};

// The twenty help badges of the Main, Operators and Settings cards, in the
// order of the editor's cardInfoButtons: Main, Inst, Mode, Glide, Vel Range,
// Transpose, Tune Lock, Pitch Slide, Attack, Decay, Sustain Offset, Release,
// Vibrato, Vibrato Rate, Filter Cutoff, Resonance, Drive, Tempo, LFO Wave,
// Swell Length.
const std::array<ControlHelpText, 20>& controlHelpTexts ();

// The ten badges of the FM cards: Tone, Mod, Detune Spread, PWM, Harmonic
// Solo, Pan Spread, Stereo Width, Operators, Algorithm, Feedback.
const std::array<ControlHelpText, 10>& instrumentHelpTexts ();

// The tooltip of a card's (i) button, which shows the help of that title:
// "About Glide".
juce::String cardInfoTooltip (const juce::String& title);
} // namespace kelvo
