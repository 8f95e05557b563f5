// The two writers by ID: the value is snapped to the parameter's range, every
// write is heard by the parameter's listeners, and only the gesture writer
// brackets it in one begin and end.
#include "processor/FMProcessor.h"
#include "processor/ProcessorRenderSupport.h"

#include <gtest/gtest.h>

using namespace kelvo;

namespace
{
// Checks the two functions that write a parameter by ID, using a listener that records each
// callback as an event in order of arrival. The cases cover snapping to the range, a write of the
// value already held, unknown IDs and the write without a gesture. Each of these tests builds its
// own processor, because writes change it, and detaches its log before looking at the events. The
// last test plays two notes instead and compares the published modulation levels with the voices.
struct Event
{
    juce::String kind; // "begin", "value", "end"
    int index = -1;
    // Normalised, as the listener receives it; begin and end events leave it at 0.
    float value = 0.0f;
};

// The tests read events as soon as a writer returns, so they rely on the callbacks arriving during
// the write.
class ParameterLog : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged (int index, float value) override { events.push_back ({"value", index, value}); }
    void parameterGestureChanged (int index, bool starting) override
    {
        // The framework reports both ends of a gesture through this one callback and tells them
        // apart by the flag.
        events.push_back ({starting ? "begin" : "end", index, 0.0f});
    }
    std::vector<Event> events;
};

// Both numbers are plain values: what is passed in, and what the parameter should hold after
// snapping.
struct SnapCase
{
    const char* id;
    float written;
    float expectedPlain;
};

class ParameterWritersSnapAndBracket : public ::testing::TestWithParam<SnapCase>
{
};

TEST_P (ParameterWritersSnapAndBracket, GestureWriteSnapsAndBracketsOnce)
{
    const auto& c = GetParam ();
    FMProcessor processor;
    auto* parameter = processor.getParameter (c.id);
    ASSERT_NE (parameter, nullptr);
    ParameterLog log;
    parameter->addListener (&log);
    setParameterValueWithGesture (processor, c.id, c.written);
    // The parameter keeps only a raw pointer to the log. Detaching comes before the assertions
    // because a failed ASSERT returns at once, and the log is destroyed before the processor.
    parameter->removeListener (&log);

    // The exact count rules out repeated values or nested gestures, and it guards the indexing
    // below.
    ASSERT_EQ (log.events.size (), 3u);
    EXPECT_EQ (log.events[0].kind, "begin");
    EXPECT_EQ (log.events[1].kind, "value");
    EXPECT_EQ (log.events[2].kind, "end");
    for (const auto& e : log.events)
        EXPECT_EQ (e.index, parameter->getParameterIndex ());
    // The stored value is normalised, so it is turned back to plain: 2.6 written to pitchBendRange
    // reads 3.
    EXPECT_FLOAT_EQ (processor.getParameter (c.id)->convertFrom0to1 (parameter->getValue ()), c.expectedPlain);
}

// pitchBendRange is an integer 1..96; masterLimiterEnabled a boolean; glideMs
// a float of 1..500.
INSTANTIATE_TEST_SUITE_P (Cases, ParameterWritersSnapAndBracket,
                          ::testing::Values (SnapCase{"pitchBendRange", 2.6f, 3.0f},
                                             SnapCase{"pitchBendRange", 500.0f, 96.0f},
                                             SnapCase{"pitchBendRange", -4.0f, 1.0f},
                                             SnapCase{"glideMs", 900.0f, 500.0f},
                                             SnapCase{"glideMs", 0.0f, 1.0f},
                                             SnapCase{"masterLimiterEnabled", 0.0f, 0.0f},
                                             SnapCase{"masterLimiterEnabled", 1.0f, 1.0f}));

TEST (ParameterWriters, SameValueStillGivesOneBeginOneValueOneEnd)
{
    FMProcessor processor;
    auto* parameter = processor.getParameter ("pitchBendRange");
    ASSERT_NE (parameter, nullptr);
    // Writing back the value already held shows that the writer does not skip a write that changes
    // nothing.
    const float held = parameter->convertFrom0to1 (parameter->getValue ());
    ParameterLog log;
    parameter->addListener (&log);
    setParameterValueWithGesture (processor, "pitchBendRange", held);
    parameter->removeListener (&log);
    ASSERT_EQ (log.events.size (), 3u);
    EXPECT_EQ (log.events[0].kind, "begin");
    EXPECT_EQ (log.events[1].kind, "value");
    EXPECT_EQ (log.events[2].kind, "end");
}

TEST (ParameterWriters, UnknownIdBeginsNoGestureAndWritesNothing)
{
    FMProcessor processor;
    // Listeners are registered by address. Holding each log through a unique_ptr keeps that
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<ParameterLog>> logs;
    for (auto* p : processor.getParameters ())
    {
        logs.push_back (std::make_unique<ParameterLog> ());
        p->addListener (logs.back ().get ());
    }
    setParameterValueWithGesture (processor, "noSuchParameter", 1.0f);
    setParameterValueWithGesture (processor, "GLIDEMS", 1.0f); // IDs are case-sensitive
    setParameterValueWithoutGesture (processor, "noSuchParameter", 1.0f);
    size_t i = 0;
    // The list is walked in the same order as before, so logs[i] belongs to p. The index moves on
    // only in the check, after the log has been detached.
    for (auto* p : processor.getParameters ())
    {
        p->removeListener (logs[i].get ());
        EXPECT_TRUE (logs[i++]->events.empty ()) << p->getName (64);
    }
}

TEST (ParameterWriters, WithoutGestureWritesAndNotifiesOnly)
{
    FMProcessor processor;
    auto* parameter = processor.getParameter ("pitchBendRange");
    ParameterLog log;
    parameter->addListener (&log);
    setParameterValueWithoutGesture (processor, "pitchBendRange", 7.4f);
    parameter->removeListener (&log);
    // One event in total means no begin or end was sent; the value is still snapped, from 7.4 to
    // 7.
    ASSERT_EQ (log.events.size (), 1u);
    EXPECT_EQ (log.events[0].kind, "value");
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue ()), 7.0f);
}

TEST (ModulationSourceLevels, VelocityIsTheHighestOfTheActiveVoices)
{
    auto p = kelvo::test::makePreparedProcessor (48000.0, 512);
    juce::MidiBuffer midi;
    // Both notes start at sample 0 with different velocities, so one block is enough to have two
    // voices to choose between.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)40), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)127), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    p->processBlock (buffer, midi);

    float highest = 0.0f;
    int active = 0;
    for (const auto& voice : p->engineBlock.voices)
        if (voice.active)
        {
            ++active;
            highest = std::max (highest, (float)voice.velocity);
        }
    // With fewer than two active voices the highest velocity would not be a choice. More are
    // allowed, since a note may use several.
    ASSERT_GE (active, 2);
    EXPECT_GT (highest, 0.0f);
    // The published level is capped at 1, whatever the voices hold.
    EXPECT_FLOAT_EQ (p->modulationSourceLevels.velocity.load (), std::min (highest, 1.0f));
    // No pressure was sent; the LFO and swell levels are the published atomics.
    EXPECT_FLOAT_EQ (p->modulationSourceLevels.pressure.load (), 0.0f);
    // The expected levels are clamped to 0..1, so a source value outside that range must be
    // published at the nearest limit.
    EXPECT_FLOAT_EQ (p->modulationSourceLevels.lfo.load (), std::clamp (p->lfoValue.load (), 0.0f, 1.0f));
    EXPECT_FLOAT_EQ (p->modulationSourceLevels.swell.load (), std::clamp (p->swellValue.load (), 0.0f, 1.0f));
}
} // namespace
