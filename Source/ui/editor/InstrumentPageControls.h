#pragma once

// The FM controls of the Operators page: seven sound knobs, the operator
// count display, the algorithm knob, the operator-1 feedback knob, the
// routing matrix and the ten help badges of their cards.

#include "ui/sounddesign/SoundDesignComponents.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/ParamKnob.h"

#include <array>
#include <memory>

namespace kelvo
{
struct InstrumentPageControls
{
    std::unique_ptr<juce::Label> fmSectionHeader; // built, never placed
    std::unique_ptr<juce::Label> polyphonicEffectsHeader;
    std::unique_ptr<juce::Label> fmHeader;
    ParamKnob tone;
    ParamKnob mod;
    ParamKnob detuneSpread;
    ParamKnob pwm;
    ParamKnob harmonicSolo;
    ParamKnob panSpread;
    ParamKnob stereoWidth;
    LabelledControl operators;
    LabelledControl algorithm;
    std::unique_ptr<FMOperatorMatrixComponent> operatorMatrix;
    ParamKnob feedback;
    // Tone, Mod, Detune Spread, PWM, Harmonic Solo, Pan Spread, Stereo Width,
    // Operators, Algorithm, Feedback.
    std::array<CardInfoButton, 10> infoButtons{
        CardInfoButton (juce::Colour (0xff349aba)), CardInfoButton (juce::Colour (0xff349aba)),
        CardInfoButton (juce::Colour (0xff349aba)), CardInfoButton (juce::Colour (0xff349aba)),
        CardInfoButton (juce::Colour (0xff349aba)), CardInfoButton (juce::Colour (0xff349aba)),
        CardInfoButton (juce::Colour (0xff349aba)), CardInfoButton (juce::Colour (0xff349aba)),
        CardInfoButton (juce::Colour (0xff349aba)), CardInfoButton (juce::Colour (0xff349aba))};
    bool updatingAlgorithm = false;
    bool routingView = false;
};

// The operator-count display's texts: index 0 "2 OP", 2 "6 OP", else "4 OP";
// typed text keeps its digits: up to 2 gives 0, 6 and more 2, else 1.
juce::String operatorCountText (double value);
double operatorCountFromText (const juce::String& text);
// The algorithm knob's text: 0 is "CUSTOM", any other number its digits.
juce::String algorithmText (double value);
} // namespace kelvo
