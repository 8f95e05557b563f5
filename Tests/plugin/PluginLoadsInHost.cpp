// Loads the built VST3 bundle through JUCE's VST3 hosting, as a host would,
// and checks what a host sees of the instrument.
#include "../support/AllocationCounter.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

using kelvo::test::bundleDirectory;
using kelvo::test::HostedPlugin;
using kelvo::test::hostedParameterNamed;

TEST (PluginLoadsInHost, IdentityMatchesTheInstrument)
{
    HostedPlugin host;
    // The size check must stop the test, because types[0] on an empty list would read past its
    // end. The streamed path shows which bundle the scan was given.
    ASSERT_EQ (host.types.size (), 1) << bundleDirectory ().getFullPathName ();
    const auto& d = *host.types[0];
    // These texts are pinned exactly, so a change of the plug-in's name, maker or version has to
    // be matched here.
    EXPECT_EQ (d.name, "Kelvo Vorrel");
    EXPECT_EQ (d.manufacturerName, "Kelvo Audio");
    EXPECT_EQ (d.version, "1.0.7");
    EXPECT_TRUE (d.category.contains ("Instrument"));
    EXPECT_TRUE (d.category.contains ("Synth"));
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (PluginLoadsInHost, StereoOutputOnlyAndTail)
{
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr);
    auto& p = *host.instance;
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds (), 4.0);
    EXPECT_TRUE (p.acceptsMidi ());

    // No input bus is added to either layout, so the two requests differ only in their output.
    // That ties the refusal of the second one to mono.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo ());
    EXPECT_TRUE (p.checkBusesLayoutSupported (stereo));

    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono ());
    EXPECT_FALSE (p.checkBusesLayoutSupported (mono));
}

TEST (PluginLoadsInHost, ProcessesBlocksAndRoundTripsState)
{
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr);
    auto& p = *host.instance;
    // The channel counts, rate and block size have to be in place before prepareToPlay and agree
    // with the buffer below: no inputs, two outputs, 512 samples.
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 10);
    // The note gets no note-off, so it is held through all 50 blocks: 50 * 512 = 25,600 samples, a
    // little over half a second at 48 kHz.
    for (int block = 0; block < 50; ++block)
    {
        p.processBlock (buffer, midi);
        // Without this the same note-on would be sent again in every block.
        midi.clear ();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples (); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    // Save, restore, save again: the second state must match the first byte for byte, so restoring
    // a state may not alter what is saved next.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData (), (int)state.getSize ());
    juce::MemoryBlock again;
    p.getStateInformation (again);
    EXPECT_EQ (state, again);
    p.releaseResources ();
}

TEST (PluginLoadsInHost, StateRestoresIntoAFreshInstance)
{
    HostedPlugin source;
    ASSERT_NE (source.instance, nullptr);
    auto& params = source.instance->getParameters ();
    ASSERT_GT (params.size (), 10);

    // The wrapper's MIDI controller parameters belong to the host side, not to the state.
    auto isInstrumentParameter = [] (juce::AudioProcessorParameter* p)
    { return !p->getName (64).startsWith ("MIDI CC"); };
    // The array holds plain pointers into the source instance, so they are valid only while that
    // instance lives.
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* p : params)
        if (isInstrumentParameter (p))
            own.add (p);
    ASSERT_GT (own.size (), 10);

    // A fixed seed makes each run pick the same parameters and values, so a failure can be
    // repeated.
    juce::Random random (7);
    // The same parameter can be drawn twice, and a new value can land on the text it had before.
    // Twenty edits therefore need not give twenty visible changes, and the check further down asks
    // only for more than ten.
    for (int n = 0; n < 20; ++n)
    {
        auto* param = own[random.nextInt (own.size ())];
        param->beginChangeGesture ();
        param->setValueNotifyingHost (random.nextFloat ());
        param->endChangeGesture ();
    }
    juce::MemoryBlock state;
    source.instance->getStateInformation (state);

    HostedPlugin fresh;
    ASSERT_NE (fresh.instance, nullptr);
    int changed = 0; // the edits must show before the restore, or the test proves nothing
    for (int i = 0; i < params.size (); ++i)
        if (isInstrumentParameter (params[i]) &&
            fresh.instance->getParameters ()[i]->getText (fresh.instance->getParameters ()[i]->getValue (), 64) !=
                params[i]->getText (params[i]->getValue (), 64))
            ++changed;
    EXPECT_GT (changed, 10);
    fresh.instance->setStateInformation (state.getData (), (int)state.getSize ());
    auto& restored = fresh.instance->getParameters ();
    ASSERT_EQ (restored.size (), params.size ());
    // The host keeps the values it sent; the instrument snaps them to its steps,
    // so compare what the host shows.
    for (int i = 0; i < params.size (); ++i)
        if (isInstrumentParameter (params[i]))
            EXPECT_EQ (restored[i]->getText (restored[i]->getValue (), 64),
                       params[i]->getText (params[i]->getValue (), 64))
                << params[i]->getName (64);
}

TEST (PluginLoadsInHost, PlaysANoteBelowTheCeilingWithoutAllocating)
{
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr);
    auto& p = *host.instance;
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    // The instrument reports its look-ahead once prepared; the wrapper tells
    // the host through the message thread.
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (200);
    // At 48 kHz, 48 samples are one millisecond. The dispatch loop above has to run first, since
    // the new latency arrives as a message.
    EXPECT_EQ (p.getLatencySamples (), 48);

    juce::AudioBuffer<float> buffer (2, 512);
    // Ordinary MIDI, prepared before counting: notes, bends, pressure, controllers.
    std::vector<juce::MidiBuffer> blocks (80);
    for (int b = 0; b < (int)blocks.size (); ++b)
    {
        auto& midi = blocks[(size_t)b];
        // The notes climb from 48 to 71 and start over. The note-off at the end of the block uses
        // b + 18, which modulo 24 is the same as b - 6, so it ends the note begun six blocks
        // earlier. Block 6 starts 54 and stops 48, the note of block 0. Several notes therefore
        // overlap at full velocity, which pushes the level towards the ceiling.
        const int note = 48 + b % 24;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)127), 3);
        // The bend runs from the centre, 8192, up to 8192 + 6 * 300 = 9992, inside the 14-bit
        // range that ends at 16383.
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (b % 7) * 300), 100);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, b % 128), 200);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, b % 128), 300);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b + 18) % 24), 400);
    }

    float peak = 0.0f;
    for (int b = 0; b < (int)blocks.size (); ++b)
    {
        juce::MidiBuffer& midi = blocks[(size_t)b];
        // The count is copied out before the inner scope ends the counter, so the checks and their
        // messages run outside it.
        long allocations = 0;
        {
            kelvo::test::AllocationCounter counter;
            p.processBlock (buffer, midi);
            allocations = counter.count ();
        }
        // The first 20 blocks are played but not judged, which leaves 60 that must not allocate at
        // all.
        if (b >= 20) // after warm-up
            EXPECT_EQ (allocations, 0) << "block " << b;
        for (int ch = 0; ch < 2; ++ch)
            peak = std::max (peak, buffer.getMagnitude (ch, 0, 512));
    }
    // The lower bound keeps a silent instrument from passing. The upper one, 0.8913, is about -1
    // dB of full scale. The peak covers all 80 blocks, warm-up included.
    EXPECT_GT (peak, 0.05f);
    EXPECT_LE (peak, 0.8913f);
    p.releaseResources ();
}

// A host lists the one program by the current preset's name: a program
// without a name is what Steinberg's validator reports ("Programlist
// 000->Program 000: has no name"). The same questions as the validator's,
// asked of the plug-in's unit information.
TEST (PluginLoadsInHost, TheProgramListNamesItsProgram)
{
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr);

    auto* component = host.component ();
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful query hands over a counted reference, which the release at the end of the test
    // gives back.
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**)&units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount (), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    ASSERT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name{};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    // Both libraries use 16-bit units for UTF-16 but different character types, hence the cast.
    // The array starts zeroed, so the text is terminated.
    const juce::String programName (
        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
    EXPECT_EQ (programName, "Init");
    units->release ();
}

TEST (PluginLoadsInHost, LfoRateTextsRoundTripThroughTheHost)
{
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr);
    auto* rate = hostedParameterNamed (*host.instance, "LFO Rate");
    ASSERT_NE (rate, nullptr);
    // Each text goes to a normalised value and back, so it fails if the value falls nearest to
    // another step.
    for (const auto* text : {"1/16T", "1/16", "1/4", "1/2", "1 bar", "4 bars"})
        EXPECT_EQ (rate->getText (rate->getValueForText (text), 64), text);
}

TEST (PluginLoadsInHost, RepeatedNamesSitInNamedGroups)
{
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr);
    auto& p = *host.instance;
    // Rate, Decay and Mix each occur in more than one group, so the name alone cannot tell them
    // apart and the lookup needs the group too.
    const struct
    {
        const char* name;
        const char* group;
    } cases[] = {{"Rate", "Phaser"},       {"Rate", "Flanger"},      {"Decay", "Envelope"},   {"Decay", "Reverb"},
                 {"Mix", "Effect Slot 1"}, {"Mix", "Effect Slot 3"}, {"Mix", "Effect Slot 8"}};
    for (const auto& c : cases)
        EXPECT_NE (hostedParameterNamed (p, c.name, c.group), nullptr) << c.group << " | " << c.name;
}
