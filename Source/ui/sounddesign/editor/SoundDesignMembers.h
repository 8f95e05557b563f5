#pragma once

// The sound design editor members: inert stand-ins. The operator controls
// are replaced by [M1], the random sound by [G1], the visualization by [V1]
// and [U3].

#include "ui/editor/CommonPagedSynthEditor.h"

namespace kelvo
{
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::refreshOperatorControls (P&, typename T::PageControls&)
{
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

// No visualization exists before [V1].
template <typename P, typename T>
std::unique_ptr<FMTunnelVisualization> CommonPagedSynthEditor<P, T>::createVisualization (P&)
{
    return nullptr;
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::setVisualizationFullscreen (bool) {}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::layoutVisualizationControls (float) {}

// The next scene of the random display; the visualization overlay's own
// rule comes with it.
template <typename P, typename T> int CommonPagedSynthEditor<P, T>::nextAutomaticScene (int current)
{
    return current % 5 + 1;
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::updateOverlayTitle ()
{
    visualizationCaption = processor->getCurrentPreset ().name.get ();
}
} // namespace kelvo
