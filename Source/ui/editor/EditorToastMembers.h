#pragma once

// Toasts and in-editor dialogs, both children of the overlay layer.

#include "ui/editor/CommonPagedSynthEditor.h"

namespace kelvo
{
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::showToast (const juce::String& title, const juce::String& message)
{
    auto next = std::make_unique<ToastNotification> (title, message, accentColours.primary);
    toast = std::move (next); // the previous toast, if any, is deleted here

    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    ToastNotification* shown = toast.get ();
    shown->onDismiss = [self, shown]
    {
        if (auto* editor = self.getComponent ())
            if (editor->toast.get () == shown)
                editor->toast.reset ();
    };
    overlayLayer.addAndMakeVisible (*shown);
    shown->toFront (false);
    resized ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showDialogInEditor (EditorDialog* dialog)
{
    if (dialog == nullptr)
        return;
    openAlertWindows.erase (std::remove_if (openAlertWindows.begin (), openAlertWindows.end (),
                                            [] (const auto& p) { return p.getComponent () == nullptr; }),
                            openAlertWindows.end ());
    openAlertWindows.emplace_back (dialog);

    if (dialog->isOnDesktop ())
        dialog->removeFromDesktop ();
    overlayLayer.addAndMakeVisible (dialog);
    // The dialog lays itself out for the layer now and whenever the layer
    // changes size.
    dialog->fitToParent ();
    dialog->toFront (true);
    dialog->grabKeyboardFocus ();
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::mouseDown (const juce::MouseEvent&)
{
    if (toast == nullptr)
        return;
    // The toast is named by a weak reference: a toast made later at the same
    // address is a different one and survives.
    juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
    juce::Component::SafePointer<juce::Component> shown (toast.get ());
    juce::MessageManager::callAsync (
        [self, shown]
        {
            auto* editor = self.getComponent ();
            if (editor != nullptr && shown != nullptr && editor->toast.get () == shown.getComponent ())
                editor->toast.reset ();
        });
}
} // namespace kelvo
