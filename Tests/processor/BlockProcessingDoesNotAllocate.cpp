// After warm-up, a block allocates nothing, whatever ordinary MIDI it carries
// and whichever effects run.
#include "processor/ProcessorRenderSupport.h"
#include "support/AllocationCounter.h"

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// Ordinary performance MIDI spread over a block.
juce::MidiBuffer busyBlock (int block)
{
    juce::MidiBuffer midi;
    // Notes run from 48 to 71 and repeat after 24 blocks, while the channel cycles through 1 to 3.
    const int note = 48 + block % 24;
    midi.addEvent (juce::MidiMessage::noteOn (1 + block % 3, note, (juce::uint8)110), 0);
    // The product is taken before the remainder, so the wheel stays within 4096 to 12095, inside
    // the 14-bit range.
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 4096 + block * 97 % 8000), 40);
    midi.addEvent (juce::MidiMessage::channelPressureChange (2, block % 128), 80);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, note, 64), 90);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 120);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 74, (block * 5) % 128), 160);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, 100), 200);
    midi.addEvent (juce::MidiMessage::programChange (1, block % 5), 250);
    // Releases the note begun four blocks earlier: block 4 gives channel 1 + 6 % 3 = 1 and note 48
    // + 24 % 24 = 48, which is what block 0 started. Several notes therefore overlap.
    midi.addEvent (juce::MidiMessage::noteOff (1 + (block + 2) % 3, 48 + (block + 20) % 24), 300);
    midi.addEvent (juce::MidiMessage::noteOn (16, note + 12, (juce::uint8)90), 400);
    midi.addEvent (juce::MidiMessage::noteOff (16, note + 12), 500);
    return midi;
}

void expectNoAllocation (FMProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    // The MIDI buffers are built ahead, because filling one allocates and would otherwise be mixed
    // up with the block's own allocations.
    std::vector<juce::MidiBuffer> events;
    for (int b = 0; b < blocks; ++b)
        events.push_back (busyBlock (b));
    const auto uiNote = juce::MidiMessage::noteOn (1, 90, (juce::uint8)80);

    for (int b = 0; b < 20; ++b) // warm-up
    {
        auto warm = busyBlock (b);
        p.processBlock (buffer, warm);
    }
    for (int b = 0; b < blocks; ++b)
    {
        // Pushed before the counter exists, so what is counted is the block taking the note, not
        // the queueing.
        p.uiMidiQueue.push (uiNote);
        kelvo::test::AllocationCounter counter;
        p.processBlock (buffer, events[(size_t)b]);
        ASSERT_EQ (counter.count (), 0) << "block " << b;
    }
    // Guards against an empty pass: a processor that rendered silence could also allocate nothing.
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}
} // namespace

TEST (BlockProcessingDoesNotAllocate, DefaultSoundWithBusyMidi)
{
    auto p = makePreparedProcessor ();
    p->scopeBuffer->visualizationActive = true;
    expectNoAllocation (*p, 60);
}

TEST (BlockProcessingDoesNotAllocate, EveryBuiltInEffectSlotsAndMonoPlay)
{
    auto p = makePreparedProcessor ();
    for (const char* id : {"echoOn", "echoMixModeOn", "phaserOn", "phaserMixModeOn", "flangerOn", "flangerMixModeOn",
                           "reverbOn", "reverbMixModeOn"})
        setPlainValue (*p, id, 1.0f);
    setPlainValue (*p, "effectSlot1Type", 1.0f);  // Delay
    setPlainValue (*p, "effectSlot2Type", 2.0f);  // Reverb
    setPlainValue (*p, "effectSlot3Type", 11.0f); // Compressor
    setPlainValue (*p, "lfoWaveform", 2.0f);
    setPlainValue (*p, "vibratoModeLfo", 1.0f);
    setPlainValue (*p, "filterCutoffModeWheel", 1.0f);
    expectNoAllocation (*p, 30);

    // The same processor goes on with its effects still running. The second call has its own 20
    // warm-up blocks, so the change of mode takes place before counting starts again.
    setPlainValue (*p, "playMode", 2.0f); // Legato
    expectNoAllocation (*p, 30);
}
