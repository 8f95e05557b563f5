#pragma once

// The effect chain page's editor members: inert stand-ins that keep the
// card list empty. Replaced by [C1].

#include "ui/editor/CommonPagedSynthEditor.h"

namespace kelvo
{
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildEffectCards ()
{
    effectGroups.clear ();
    resized ();
}

// The bypass button and the Effects navigation button follow
// "effectsEnabled"; every card is drawn in its on or off colours.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::rebuildEffectsBypassBinding ()
{
    effectsEnabledAttachment.reset ();
    bypassButtonAttachment.reset ();
    if (bypassButton == nullptr)
        return;
    auto* parameter = processor->getParameter ("effectsEnabled");
    if (parameter == nullptr)
        return;
    bypassButtonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor->mainTree, "effectsEnabled", *bypassButton);
    effectsEnabledAttachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this] (float value)
        {
            const bool on = value >= 0.5f;
            if (auto* effects = navBar.effectsButton.get ())
            {
                effects->activeLook = on;
                effects->setPowerOn (processor->isEffectsPinned ());
                effects->repaint ();
            }
            for (auto& card : effectGroups)
                if (card != nullptr)
                    applyEffectCardState (*card, on, accentColours);
        },
        nullptr);
    effectsEnabledAttachment->sendInitialUpdate ();
}

// The effect picker and the appending of effects come with the effect chain
// page; until then the add button offers nothing.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::showAddEffectPicker (std::function<bool (InstrumentEffectType)>,
                                                        std::function<void (InstrumentEffectType)>,
                                                        std::function<void (InstrumentEffectType,
                                                                            const EffectFactoryPreset&)>)
{
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::appendEffect (InstrumentEffectType) {}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::appendEffectWithPreset (InstrumentEffectType, const EffectFactoryPreset&)
{
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::updateEffectsBypassView ()
{
    resized ();
}
} // namespace kelvo
