#pragma once

// The sound design editor members: the operator controls, and inert
// stand-ins for the random sound ([G1]) and the visualization ([V1], [U3]).

#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/sounddesign/OperatorRoutingModel.h"

#include <cmath>

namespace kelvo
{
// Follows the routing into the matrix and the instrument view's Algorithm and
// Feedback knobs; the timer calls it at most every 100 ms.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::refreshOperatorControls (P& owner, typename T::PageControls& controls)
{
    if (controls.operatorMatrix != nullptr)
        controls.operatorMatrix->refresh ();
    auto* algorithmKnob = controls.algorithm.control.get ();
    if (controls.operators.control == nullptr || algorithmKnob == nullptr || !algorithmKnob->isVisible ())
        return;

    const int index = static_cast<int> (std::nearbyint (rawRoutingValue (owner, "operatorCount")));
    const int algorithm = controls.operatorMatrix != nullptr ? controls.operatorMatrix->detectAlgorithm () : 0;
    const double maximum = index == 0 ? 2.0 : index == 2 ? 32.0 : 8.0;

    algorithmKnob->setEnabled (true);
    if (controls.feedback.knob != nullptr && controls.feedback.caption != nullptr)
    {
        const bool enabled = index == 1;
        auto& feedbackKnob = *controls.feedback.knob;
        feedbackKnob.setEnabled (enabled);
        const AccentColours colours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
        styleKnobColours (feedbackKnob, *controls.feedback.caption, colours, enabled);
        feedbackKnob.setColour (juce::Slider::textBoxTextColourId,
                                enabled ? juce::Colour (0xff73b9cf) : disabledAccentColours ().light);
    }

    controls.updatingAlgorithm = true;
    if (std::abs (algorithmKnob->getMaximum () - maximum) > 0.01)
    {
        algorithmKnob->setRange (0.0, maximum, 1.0);
        algorithmKnob->textFromValueFunction = [] (double v) { return algorithmText (v); };
    }
    if (std::abs (algorithmKnob->getValue () - algorithm) >= 0.01)
        algorithmKnob->setValue (algorithm, juce::dontSendNotification);
    algorithmKnob->updateText ();
    controls.updatingAlgorithm = false;
}

// Waits for the fade like a preset load and ends the request; the sound
// itself is made with [G1].
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::makeRandomSound (const juce::String& category, std::int64_t serial)
{
    if (serial != presetLoadSerial)
        return;
    if (!processor->isReadyForPresetLoad ())
    {
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        juce::Timer::callAfterDelay (5,
                                     [self, category, serial]
                                     {
                                         if (auto* editor = self.getComponent ())
                                             editor->makeRandomSound (category, serial);
                                     });
        return;
    }
    processor->presetFadeRequested.exchange (false);
    presetLoadPending = false;
    updatePresetNameLabels ();
}

// The standalone program's visualization; the stand-in until [V1].
template <typename P, typename T>
std::unique_ptr<FMTunnelVisualization> CommonPagedSynthEditor<P, T>::createVisualization (P&)
{
    return std::make_unique<FMTunnelVisualization> ();
}
} // namespace kelvo
