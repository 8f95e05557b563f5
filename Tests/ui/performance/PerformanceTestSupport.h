/*
 * Test helpers that read, write and log a processor's parameters in plain units, such as velocity
 * 100, not the host's 0 to 1 range. ParameterRecorder hangs one Watcher on each ranged parameter,
 * and they all append to one shared list, so the order of writes across parameters can be checked.
 * It logs only what happens after it is built, so a test does its setup first.
 */
#pragma once

// A processor with a listener on every parameter that records each value
// write and gesture, for the arpeggiator and sequencer panel tests.

#include "processor/FMProcessor.h"
#include "ui/widgets/KnobTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace kelvo::test
{
struct ParameterEvent
{
    enum Kind
    {
        value,
        begin,
        end
    };
    juce::String id;
    Kind kind;
    // Value in the parameter's own units; begin and end events carry 0.
    float plain;
};

class ParameterRecorder
{
public:
    explicit ParameterRecorder (FMProcessor& p)
    {
        // Both trees' processors are walked, and a parameter reached twice gets one watcher,
        // because a second would log its events twice.
        std::set<juce::RangedAudioParameter*> seen;
        for (auto* tree : { &p.getMainTree(), &p.getInternalTree() })
            for (auto* parameter : tree->processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                    ranged != nullptr && seen.insert (ranged).second)
                    watchers.push_back (std::make_unique<Watcher> (*this, *ranged));
    }

    int count (const juce::String& id, ParameterEvent::Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += (e.id == id && e.kind == kind) ? 1 : 0;
        return n;
    }
    std::vector<ParameterEvent> valuesOnly() const
    {
        std::vector<ParameterEvent> out;
        for (const auto& e : events)
            if (e.kind == ParameterEvent::value)
                out.push_back (e);
        return out;
    }

    std::vector<ParameterEvent> events;

private:
    struct Watcher : juce::AudioProcessorParameter::Listener
    {
        Watcher (ParameterRecorder& o, juce::RangedAudioParameter& p) : owner (o), parameter (p) { parameter.addListener (this); }
        ~Watcher() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float normalised) override
        {
            owner.events.push_back ({ parameter.getParameterID(), ParameterEvent::value, parameter.convertFrom0to1 (normalised) });
        }
        void parameterGestureChanged (int, bool starting) override
        {
            owner.events.push_back ({ parameter.getParameterID(), starting ? ParameterEvent::begin : ParameterEvent::end, 0.0f });
        }
        ParameterRecorder& owner;
        juce::RangedAudioParameter& parameter;
    };
    // Each watcher is registered by address and refers back to the recorder, so the recorder must
    // stay in place and go before the processor.
    std::vector<std::unique_ptr<Watcher>> watchers;
};

// An unknown id yields -1000, so a misspelt name fails the comparison instead of crashing.
inline float plainValue (FMProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameter (id);
    return parameter == nullptr ? -1000.0f : parameter->convertFrom0to1 (parameter->getValue());
}

// The id must exist. Listeners are notified, so a live recorder logs this write too.
inline void setPlain (FMProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline const AccentColours& performanceColours()
{
    static const AccentColours accent (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    return accent;
}
} // namespace kelvo::test
