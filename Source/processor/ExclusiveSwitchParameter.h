#pragma once

#include "engine/OnOffParameter.h"
#include "processor/DeferredHostNotifications.h"

#include <atomic>

namespace kelvo
{
// An on/off parameter of a pair of which only one may be on (the arpeggiator
// and the sequencer both take over the held keys). Switching it on switches
// its partner off, with a host notification; switching it off, or setting it
// to the value it has, leaves the partner alone.
//
// The switch may come inside a host's own parameter call, where the plug-in
// wrapper passes nothing back to the host, so the partner is also marked for
// the message thread to announce again once that call has returned.
//
// The partner is written from inside this parameter's own value set, before
// any listener hears of either change, so no lock of a listener list is held
// while the other parameter's listeners run: listeners of the two may be
// called from different threads without an order of locks to invert.
class ExclusiveSwitchParameter : public OnOffParameter
{
public:
    ExclusiveSwitchParameter (const juce::ParameterID& id, const juce::String& name, bool defaultOn,
                              const juce::AudioParameterBoolAttributes& attributes)
        : OnOffParameter (id, name, defaultOn, attributes), lastOn (defaultOn)
    {
    }

    // Set once, on the message thread, before the parameter is used.
    void setPartner (juce::RangedAudioParameter* other, DeferredHostNotifications* notifications) noexcept
    {
        partner = other;
        hostNotifications = notifications;
    }

protected:
    void valueChanged (bool on) override
    {
        const bool wasOn = lastOn.exchange (on);
        if (on && !wasOn && partner != nullptr && partner->getValue () >= 0.5f)
        {
            partner->setValueNotifyingHost (0.0f);
            if (hostNotifications != nullptr)
                hostNotifications->markChanged (*partner);
        }
    }

private:
    juce::RangedAudioParameter* partner = nullptr;
    DeferredHostNotifications* hostNotifications = nullptr;
    std::atomic<bool> lastOn;
};
} // namespace kelvo
