// What a wrapper sees of the processor: identity, buses, the smoothed
// parameters, preparation, slot types and programmatic writes.
#include <gtest/gtest.h>

#include "presets/PresetIdentity.h"
#include "processor/FMProcessor.h"

#include <cmath>

namespace
{
// Writes callbacks down as text in the order they arrive, so a test can compare both the order and
// the parameter index of a gesture.
struct GestureLog : juce::AudioProcessorListener
{
    juce::StringArray events;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.add ("change " + juce::String (index) + " " + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }
};
} // namespace

TEST (ProcessorLifecycle, IdentityAndBuses)
{
    kelvo::FMProcessor processor;
    EXPECT_EQ (processor.getName (), "Kelvo Vorrel");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds (), 4.0);
    EXPECT_TRUE (processor.acceptsMidi ());
    EXPECT_FALSE (processor.producesMidi ());
    EXPECT_FALSE (processor.isMidiEffect ());
    EXPECT_FALSE (processor.supportsMPE ());
    EXPECT_TRUE (processor.hasEditor ());
    EXPECT_EQ (processor.getNumPrograms (), 1);
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName (), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout (), juce::AudioChannelSet::stereo ());

    juce::AudioProcessor::BusesLayout stereo, mono;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo ());
    mono.outputBuses.add (juce::AudioChannelSet::mono ());
    EXPECT_TRUE (processor.checkBusesLayoutSupported (stereo));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (mono));

    EXPECT_EQ (processor.getNumEffectSlots (), 8);
    EXPECT_EQ (processor.getEffectSlotParameterPrefix (), "effectSlot");
    EXPECT_EQ (processor.getEffectsEnabledParameterId (), "effectsEnabled");
    EXPECT_TRUE (processor.getEffectChainNames ().isEmpty ());
    EXPECT_EQ (processor.getCurrentPreset ().name, "Init");
    // A fresh instrument plays the factory "Init" and names it so.
    EXPECT_EQ (processor.getCurrentPreset ().presetId, kelvo::factoryInitPresetId);
    EXPECT_EQ (processor.getCurrentPreset ().bankId, kelvo::factoryBankId);
    EXPECT_EQ (processor.getCurrentPreset ().category, "Keys");
    EXPECT_TRUE (processor.getCurrentPreset ().isFactory.load ());
    EXPECT_FALSE (processor.isEffectsPinned ());
    // Parameters are stored as children found by their id, so adding or removing one in the layout
    // changes this number.
    EXPECT_EQ (processor.getDefaultState ().getNumChildren (), 4345);
}

// The editor is destroyed at the end of each pass, before the next is created. The state
// comparison shows that building an editor writes nothing back to the parameters.
TEST (ProcessorLifecycle, EditorOpensAndClosesRepeatedly)
{
    kelvo::FMProcessor processor;
    const auto before = processor.copyCombinedState ();
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor ());
        ASSERT_NE (editor, nullptr);
    }
    EXPECT_TRUE (processor.copyCombinedState ().isEquivalentTo (before));
}

TEST (ProcessorLifecycle, SmoothedParametersAreTheContinuousHostVisibleOnes)
{
    kelvo::FMProcessor processor;
    const auto& registry = processor.smoothingRegistry;
    // The registry finds an entry by the address of the parameter's raw value. The null test comes
    // first, so an id without a parameter reads as not registered.
    auto registered = [&] (const char* id)
    {
        auto* raw = processor.getRawParameterValue (id);
        return raw != nullptr && registry.index.count (raw) == 1;
    };
    for (const char* id : {"vibratoRateHz", "velocitySensitivity", "tone", "op1Ratio", "filterCutoff", "reverbDecay",
                           "attackTime", "standaloneTempoBpm", "arpRatePercent", "sustainLevel"})
        EXPECT_TRUE (registered (id)) << id;
    for (const char* id : {"glideMs", "power", "midiChannel", "bend", "volumeDb", "instrumentLevelDb", "effectSlot1Mix",
                           "effectSlot1Type", "lfoRatePercent", "op1DecayMs", "op1OffsetHz", "op1RatioModeMin",
                           "arpStep0Length", "seqStep0Length", "sixOperatorOp1Ratio"})
        EXPECT_FALSE (registered (id)) << id;

    // Counted from the layout: every visible float with an interval below 0.5,
    // except the two output levels and the slot mixes.
    int expected = 0;
    // Goes over the parameters the host sees and applies the same rule independently, so a new
    // continuous parameter raises both numbers together.
    for (auto* p : processor.getParameters ())
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
        if (f == nullptr || f->range.interval >= 0.5f)
            continue;
        const auto id = f->getParameterID ();
        if (id.startsWith ("effectSlot") || id == "volumeDb" || id == "instrumentLevelDb")
            continue;
        ++expected;
    }
    EXPECT_EQ ((int)registry.entries.size (), expected);
    // 960 samples are 20 ms at 48 kHz.
    EXPECT_EQ (registry.rampSamples, 960);
    // With room for every entry at once, the list of running ramps need not grow while audio is
    // processed, even if all parameters move together.
    EXPECT_GE (registry.activeList.capacity (), registry.entries.size ());
}

// Uses the registry alone, with plain atomics as parameters. After filling, each block's work is
// updateTargets, which notices changed values and starts ramps, and then advance, which moves them
// on by a number of samples.
TEST (ProcessorLifecycle, SmoothingRegistryRampsLinearly)
{
    std::atomic<float> a{1.0f}, b{5.0f}, unregistered{7.0f};
    kelvo::ParameterSmoothingRegistry registry;
    registry.add (&a);
    registry.add (&b);
    registry.finishFilling ();
    registry.rampSamples = 100;

    a.store (2.0f);
    registry.updateTargets ();
    // Only a has changed, so b does not join the active list.
    ASSERT_EQ (registry.activeList.size (), 1u);
    registry.advance (25);
    // A quarter of the 100-sample ramp from 1 to 2.
    EXPECT_FLOAT_EQ (registry.getSmoothedValue (&a), 1.25f);
    EXPECT_FLOAT_EQ (registry.getSmoothedValue (&b), 5.0f);
    // A value that was never added is returned as it stands, without smoothing.
    EXPECT_FLOAT_EQ (registry.getSmoothedValue (&unregistered), 7.0f);

    // A new target mid-ramp restarts the ramp from where it is.
    a.store (3.25f);
    registry.updateTargets ();
    registry.advance (50);
    // The new ramp runs from 1.25 to 3.25 over a full 100 samples, so after 50 it is at 2.25.
    EXPECT_FLOAT_EQ (registry.getSmoothedValue (&a), 2.25f);
    // Only 50 samples are left; advancing by 60 stops at the target without overshoot and takes
    // the entry off the active list.
    registry.advance (60);
    EXPECT_FLOAT_EQ (registry.getSmoothedValue (&a), 3.25f);
    EXPECT_TRUE (registry.activeList.empty ());

    b.store (0.0f);
    registry.updateTargets ();
    // Jumps to the target at once and ends the ramp, with no samples advanced.
    registry.snapToTargets ();
    EXPECT_FLOAT_EQ (registry.getSmoothedValue (&b), 0.0f);
    EXPECT_TRUE (registry.activeList.empty ());
}

// Preparation starts from the current parameter values: gains stand at their targets at once
// instead of ramping up from a default. It also derives sample counts from the sample rate, so a
// second preparation at another rate has to replace them.
TEST (ProcessorLifecycle, PrepareSetsRampsGainsAndFades)
{
    kelvo::FMProcessor processor;
    processor.getParameter ("volumeDb")
        ->setValueNotifyingHost (processor.getParameter ("volumeDb")->convertTo0to1 (-6.0f));
    // A preset fade that is already requested is treated as finished by prepareToPlay: the gain is
    // 0 and the fade reports complete. Without a request, the second preparation gives gain 1 and
    // not complete.
    processor.presetFadeRequested.store (true);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_DOUBLE_EQ (processor.sampleRate, 48000.0);
    EXPECT_EQ (processor.smoothingRegistry.rampSamples, 960);
    // The fades are 5 ms for a stolen voice, 240 samples, and 2 ms for a repeated note, 96
    // samples.
    EXPECT_EQ (processor.voiceAllocator.stealFadeLength (), 240);
    EXPECT_EQ (processor.voiceAllocator.sameNoteFadeLength (), 96);
    EXPECT_TRUE (processor.presetFadeComplete.load ());
    EXPECT_FLOAT_EQ (processor.presetFadeGain.getCurrentValue (), 0.0f);
    EXPECT_NEAR (processor.masterVolumeGain.getCurrentValue (), std::pow (10.0f, -6.0f * 0.05f), 1.0e-6f);
    EXPECT_FLOAT_EQ (processor.instrumentLevelGain.getCurrentValue (), 1.0f);
    EXPECT_FLOAT_EQ (processor.swellValue.load (), 1.0f);
    EXPECT_FLOAT_EQ (processor.lfoValue.load (), 0.0f);

    processor.releaseResources ();
    EXPECT_EQ (processor.blockStartTime.load (), 0);
    processor.presetFadeRequested.store (false);
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.smoothingRegistry.rampSamples, 882);
    // 5 ms at 44.1 kHz is 220.5 samples, kept as 220; 2 ms is 88.2, kept as 88.
    EXPECT_EQ (processor.voiceAllocator.stealFadeLength (), 220);
    EXPECT_EQ (processor.voiceAllocator.sameNoteFadeLength (), 88);
    EXPECT_FALSE (processor.presetFadeComplete.load ());
    EXPECT_FLOAT_EQ (processor.presetFadeGain.getCurrentValue (), 1.0f);

    // -100 dB is exact silence here; the plain formula would give 0.00001.
    EXPECT_FLOAT_EQ (kelvo::decibelsToGain (-100.0f), 0.0f);
    EXPECT_FLOAT_EQ (kelvo::decibelsToGain (0.0f), 1.0f);
}

TEST (ProcessorLifecycle, EffectSlotTypeRoundsAndClamps)
{
    kelvo::FMProcessor processor;
    struct Case
    {
        float raw;
        kelvo::InstrumentEffectType type;
    };
    // Raw values as a restored state or a host may leave them.
    const Case cases[] = {{2.5f, kelvo::InstrumentEffectType::Reverb},
                          {3.5f, kelvo::InstrumentEffectType::Flanger},
                          {60.0f, kelvo::InstrumentEffectType::Creative},
                          {-1.0f, kelvo::InstrumentEffectType::None},
                          {1.0f, kelvo::InstrumentEffectType::Delay}};
    auto* raw = processor.getRawParameterValue ("effectSlot3Type");
    ASSERT_NE (raw, nullptr);
    for (const auto& c : cases)
    {
        // Stored straight into the raw value, past the parameter's own range and rounding, so
        // getEffectSlotType has to round and limit by itself.
        raw->store (c.raw);
        EXPECT_EQ (processor.getEffectSlotType (2), c.type) << c.raw;
    }
    // Indices outside 0 to 7 answer None instead of reading beyond the slots. Slot 0 was not
    // written, so it shows that the values stored for the third slot stayed there.
    EXPECT_EQ (processor.getEffectSlotType (-1), kelvo::InstrumentEffectType::None);
    EXPECT_EQ (processor.getEffectSlotType (8), kelvo::InstrumentEffectType::None);
    EXPECT_EQ (processor.getEffectSlotType (0), kelvo::InstrumentEffectType::None);
}

// The chain reads its parameters through pointers bound at construction. Knob 0 is Mix and A to P
// follow as 1 to 16, so knob 5 is E; modeFlags takes the flag first and the knob second.
TEST (ProcessorLifecycle, EffectSlotPointersAreBound)
{
    kelvo::FMProcessor processor;
    for (int slot = 0; slot < 8; ++slot)
    {
        const auto& pointers = processor.effectChain.slotPointers (slot);
        const juce::String prefix = "effectSlot" + juce::String (slot + 1);
        EXPECT_EQ (pointers.type, processor.getRawParameterValue (prefix + "Type"));
        EXPECT_EQ (pointers.device, processor.getRawParameterValue (prefix + "Device"));
        EXPECT_EQ (pointers.knobs[0], processor.getRawParameterValue (prefix + "Mix"));
        EXPECT_EQ (pointers.knobs[16], processor.getRawParameterValue (prefix + "P"));
        EXPECT_EQ (pointers.modeFlags[0][0], processor.getRawParameterValue (prefix + "MixModeOn"));
        EXPECT_EQ (pointers.modeFlags[9][5], processor.getRawParameterValue (prefix + "EModeMin"));
        for (int k = 0; k < kelvo::numEffectSlotKnobs; ++k)
        {
            EXPECT_NE (pointers.knobs[k], nullptr);
            for (int f = 0; f < kelvo::numModeFlags; ++f)
                EXPECT_NE (pointers.modeFlags[f][k], nullptr);
        }
    }
}

TEST (ProcessorLifecycle, GestureWritesSnapAndNotify)
{
    kelvo::FMProcessor processor;
    GestureLog log;
    processor.addListener (&log);

    auto* glide = processor.getParameter ("glideMs");
    const int glideIndex = glide->getParameterIndex ();
    // glideMs moves in whole steps, so 60.4 is stored as 60. The host sees one change enclosed by
    // a begin and an end, all with the same index.
    kelvo::setParameterValueWithGesture (processor, "glideMs", 60.4f);
    ASSERT_EQ (log.events.size (), 3);
    EXPECT_EQ (log.events[0], "begin " + juce::String (glideIndex));
    EXPECT_TRUE (log.events[1].startsWith ("change " + juce::String (glideIndex)));
    EXPECT_EQ (log.events[2], "end " + juce::String (glideIndex));
    EXPECT_FLOAT_EQ (processor.getRawParameterValue ("glideMs")->load (), 60.0f);

    // Writing the same value again still sends the gesture.
    kelvo::setParameterValueWithGesture (processor, "glideMs", 60.0f);
    EXPECT_EQ (log.events.size (), 6);

    log.events.clear ();
    // An unknown id is ignored altogether: no exception and no gesture without a change.
    kelvo::setParameterValueWithGesture (processor, "noSuchParameter", 1.0f);
    EXPECT_TRUE (log.events.isEmpty ());

    // Hidden parameters are written too; the host hears nothing of them.
    kelvo::setParameterValueWithGesture (processor, "effectSlot2Device", 12.0f);
    // 12 is above this parameter's range and is limited to 10.
    EXPECT_FLOAT_EQ (processor.getRawParameterValue ("effectSlot2Device")->load (), 10.0f);
    kelvo::setParameterValueWithoutGesture (processor, "bend", 3.6f);
    // bend snaps to whole steps, so 3.6 becomes 4.
    EXPECT_FLOAT_EQ (processor.getRawParameterValue ("bend")->load (), 4.0f);
    processor.removeListener (&log);
    // The log was cleared after the glide writes, so it covers the unknown id, the hidden
    // parameter and the write without a gesture; none of them may begin one.
    for (const auto& e : log.events)
        EXPECT_FALSE (e.startsWith ("begin")) << e;
}
