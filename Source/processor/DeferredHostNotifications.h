#pragma once

// A value the instrument changes of its own accord has to reach the host.
// Two such changes do not reach it as they are made: a change made while the
// plug-in wrapper is inside one of the host's own parameter calls (the partner
// that an exclusive switch turns off) is not passed back at all, and a change
// made on the audio thread (a learned controller) reaches some hosts' view of
// the parameter only through the controller side. Such a parameter is marked
// here, from any thread, without a lock or an allocation; the message thread
// then tells the host the parameter's current value as an edit of its own,
// after the call that changed it has returned.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace kelvo
{
class DeferredHostNotifications : private juce::Timer
{
public:
    DeferredHostNotifications () = default;
    ~DeferredHostNotifications () override;

    // Message thread, once, after the processor has all its parameters: one
    // mark per parameter the host sees, and the message thread starts looking.
    void bind (juce::AudioProcessor& processor);

    // Any thread; wait-free. A parameter the host does not see is ignored.
    void markChanged (const juce::AudioProcessorParameter& parameter) noexcept;

    // Message thread: tells the host of every marked parameter now, each as
    // one edit with its current value.
    void sendPending ();

    bool isPending (const juce::AudioProcessorParameter& parameter) const noexcept;

private:
    void timerCallback () override { sendPending (); }
    int slotOf (const juce::AudioProcessorParameter& parameter) const noexcept;

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<std::atomic<bool>[]> pending;
    std::atomic<bool> anyPending{false};
};
} // namespace kelvo
