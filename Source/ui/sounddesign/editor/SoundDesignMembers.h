#pragma once

// The sound design editor members: the operator controls, the dice's new
// random sound, and the standalone program's visualization.

#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/sounddesign/OperatorRoutingModel.h"
#include "ui/sounddesign/PinnedParameters.h"
#include "ui/sounddesign/RandomSoundGenerator.h"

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

// The dice's new sound: waits for the fade like a preset load, then writes
// the sound under the state lock, so the audio thread stays silent until the
// whole sound is in place.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::makeRandomSound (std::int64_t serial)
{
    // A newer preset load or random sound has taken over.
    if (serial != presetLoadSerial)
        return;
    if (!processor->isReadyForPresetLoad ())
    {
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        juce::Timer::callAfterDelay (5,
                                     [self, serial]
                                     {
                                         if (auto* editor = self.getComponent ())
                                             editor->makeRandomSound (serial);
                                     });
        return;
    }

    const juce::ScopedLock hold (processor->stateLock);
    if (virtualKeyboard != nullptr)
        virtualKeyboard->releaseAllNotes ();

    auto& random = juce::Random::getSystemRandom ();
    if (auto* dice = header.randomSoundButton.get ())
        dice->setFace (1 + random.nextInt (6));

    const auto snapshot = processor->copyCombinedState ();
    const auto sound = generateRandomSound (*processor, random);
    restorePinnedParameters (*processor, snapshot);

    auto& current = processor->getCurrentPreset ();
    current.name = sound.name;
    current.category = sound.category;
    current.isFactory.store (false);
    current.presetId = juce::String ();
    current.bankId = juce::String ();
    // Hosts show the program name; it is the new sound's now.
    processor->updateHostDisplay (juce::AudioProcessor::ChangeDetails ().withProgramChanged (true));
    updatePresetNameLabels ();

    if (!processor->effectsPinned)
        for (int slot = 0; slot < 8; ++slot)
        {
            const auto type = processor->getEffectSlotType (slot);
            if (type == InstrumentEffectType::None)
                continue;
            const auto rows = effectFactoryPresetsForSlot (type, effectSlotValueReader (slot));
            if (rows.empty ())
                continue;
            const auto mixId = effectSlotParameterPrefix (slot) + "Mix";
            const auto* mix = processor->getRawParameterValue (mixId);
            const float savedMix = mix != nullptr ? mix->load () : 30.0f;
            applyEffectSlotPreset (slot, type, random.nextInt ((int)rows.size ()));
            // The slot keeps the level it had; only its character changes.
            setParameterValueWithoutGesture (*processor, mixId, savedMix);
        }

    rebuildEffectCards ();
    rebuildPresetList ();
    resized ();
    this->repaint ();

    processor->resetRequested.store (true);
    processor->presetFadeRequested.exchange (false);
    presetLoadPending = false;
}

// The standalone program's visualization, fed by the processor's scope and
// its live tempo.
template <typename P, typename T>
std::unique_ptr<FMTunnelVisualization> CommonPagedSynthEditor<P, T>::createVisualization (P& owner)
{
    return std::make_unique<FMTunnelVisualization> (owner.scopeBuffer.get (), owner.getRawParameterValue ("standaloneTempoBpm"),
                                                    juce::Colour (0xff349aba), "Kelvo Vorrel");
}
} // namespace kelvo
