#include "processor/DeferredHostNotifications.h"

namespace kelvo
{
namespace
{
// Often enough that the host's view follows within a few blocks; a turn of the
// message loop that finds nothing marked costs one atomic exchange.
constexpr int pollMilliseconds = 15;
} // namespace

DeferredHostNotifications::~DeferredHostNotifications ()
{
    stopTimer ();
}

void DeferredHostNotifications::bind (juce::AudioProcessor& processor)
{
    stopTimer ();
    const auto& all = processor.getParameters ();
    parameters.assign (all.begin (), all.end ());
    pending = std::make_unique<std::atomic<bool>[]> (parameters.size ());
    for (size_t i = 0; i < parameters.size (); ++i)
        pending[i].store (false);
    anyPending.store (false);
    startTimer (pollMilliseconds);
}

int DeferredHostNotifications::slotOf (const juce::AudioProcessorParameter& parameter) const noexcept
{
    const int index = parameter.getParameterIndex ();
    if (index < 0 || (size_t)index >= parameters.size () || parameters[(size_t)index] != &parameter)
        return -1;
    return index;
}

void DeferredHostNotifications::markChanged (const juce::AudioProcessorParameter& parameter) noexcept
{
    const int slot = slotOf (parameter);
    if (slot < 0)
        return;
    // The parameter's mark first: the message thread clears the summary before
    // it reads the marks, so a mark made while it reads is seen next time.
    pending[(size_t)slot].store (true);
    anyPending.store (true);
}

bool DeferredHostNotifications::isPending (const juce::AudioProcessorParameter& parameter) const noexcept
{
    const int slot = slotOf (parameter);
    return slot >= 0 && pending[(size_t)slot].load ();
}

void DeferredHostNotifications::sendPending ()
{
    if (!anyPending.exchange (false))
        return;
    for (size_t i = 0; i < parameters.size (); ++i)
    {
        if (!pending[i].exchange (false))
            continue;
        // The value is only announced, never set again: setting it could undo
        // a change another thread made since, and for an exclusive switch
        // switch its partner.
        auto* parameter = parameters[i];
        parameter->beginChangeGesture ();
        parameter->sendValueChangedMessageToListeners (parameter->getValue ());
        parameter->endChangeGesture ();
    }
}
} // namespace kelvo
