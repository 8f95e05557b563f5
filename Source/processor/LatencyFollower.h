#pragma once

// The processor's reported latency follows what its signal path delays: the
// output limiter's look-ahead plus the delay of every linear-phase EQ slot.
// Block processing publishes the figure; the message thread reports it to the
// host, so the audio thread never posts a message or takes a lock for it.

#include "processor/EffectSlotParameters.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace kelvo
{
// The delay of one linear-phase EQ slot, in samples.
constexpr int linearPhaseEqLatencySamples = 128;

// What the occupied slots add: the delay of each Parametric EQ slot that runs
// its linear-phase engine (Device 1 or above), read from the slot parameters.
int effectChainLatencySamples (const EffectSlotParameterPointers* slots, int count) noexcept;

class LatencyFollower : private juce::Timer
{
public:
    // report runs on the message thread with each new figure.
    explicit LatencyFollower (std::function<void (int)> report);
    ~LatencyFollower () override;

    // Any thread; wait-free.
    void publish (int samples) noexcept { wanted.store (samples, std::memory_order_relaxed); }
    int published () const noexcept { return wanted.load (std::memory_order_relaxed); }

    // Message thread: reports the published figure now when it changed.
    void reportNow ();

private:
    void timerCallback () override { reportNow (); }

    std::function<void (int)> report;
    std::atomic<int> wanted{-1};
    int reported = -1;
};
} // namespace kelvo
