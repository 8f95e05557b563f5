/*
 * Turns the held keys into a stepped note pattern, written back into the block's own MIDI buffer.
 * The block driver copies the key events out, sorts them and cuts the block into spans at their
 * positions, so the held keys are constant within a span. The span renderer counts samples to the
 * nearest note end or step, sends what is due and has each step played, which files the matching
 * note end. The countdowns live in the shared state and run on across blocks, so spans must be
 * rendered in time order.
 */
#include "processor/SequencerState.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// Countdowns shrink by fractional amounts, so one that has run out may stand a hair above zero;
// within this many samples it counts as due.
constexpr double dueEpsilon = 1.0e-6;

float readRaw (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

void sendThreeBytes (const MidiEventTarget& target, int statusBase, int note, int value, int position) noexcept
{
    if (target.buffer == nullptr)
        return;
    const int channelIndex = std::clamp (target.channel - 1, 0, 15);
    const uint8_t bytes[3] = {(uint8_t)(statusBase + channelIndex), (uint8_t)(note & 0x7F), (uint8_t)value};
    target.buffer->addEvent (bytes, 3, target.offset + position);
}

MidiEventTarget spanTarget (juce::MidiBuffer& midi, int offset) noexcept
{
    return {&midi, generatedNoteChannel, offset};
}
} // namespace

// A key pressed again moves to the newest place instead of appearing twice. With eight others held
// the new key is not stored, yet it still becomes `last`; releasing it then finds nothing to
// remove and the root returns to the newest stored key.
void HeldNoteStack::push (int note) noexcept
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (notes[i] != note)
            notes[kept++] = notes[i];
    count = kept;

    if (count < capacity)
        notes[count++] = note;
    last = note;
}

void HeldNoteStack::remove (int note) noexcept
{
    if (count == 0)
    {
        last = -1;
        return;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (notes[i] != note)
            notes[kept++] = notes[i];
    count = kept;
    last = count > 0 ? notes[count - 1] : -1;
}

void bindSequencerParameters (SequencerState& state, const RawParameterLookup& lookup, int laneCount, int baseNote)
{
    state.seqOn = lookup ("seqOn");
    state.seqLength = lookup ("seqLength");
    state.seqRateDivisionIndex = lookup ("seqRateDivisionIndex");
    state.seqLaneMode = lookup ("seqLaneMode");
    state.seqLaneTranspose = lookup ("seqLaneTranspose");
    state.midiChannel = lookup ("midiChannel");
    for (int i = 0; i < numSequencerSteps; ++i)
    {
        const juce::String prefix = "seqStep" + juce::String (i);
        auto& step = state.steps[i];
        step.enabled = lookup (prefix + "Enabled");
        step.offset = lookup (prefix + "Offset");
        step.octave = lookup (prefix + "Octave");
        step.velocity = lookup (prefix + "Velocity");
        step.length = lookup (prefix + "Length");
    }
    // The instrument defines no lane parameters, so a lane count above 0 would
    // find nothing to bind.
    state.laneCount = std::clamp (laneCount, 0, 16);
    state.baseNote = std::clamp (baseNote, 0, 127);
}

void sendSequencerNoteOn (const MidiEventTarget& target, int note, int velocity, int position) noexcept
{
    sendThreeBytes (target, 0x90, note, std::min (velocity, 127), position);
}

void sendSequencerNoteOff (const MidiEventTarget& target, int note, int position) noexcept
{
    sendThreeBytes (target, 0x80, note, 0, position);
}

void releaseSequencerNotes (SequencerState& state, const MidiEventTarget& noteOffTarget) noexcept
{
    for (auto& pending : state.pendingNoteOffs)
    {
        if (pending.active)
        {
            sendSequencerNoteOff (noteOffTarget, pending.note, 0);
            pending.active = false;
        }
    }
}

void playSequencerStep (SequencerState& state, int step, int position, double stepSamples,
                        const MidiEventTarget& noteOnTarget, const MidiEventTarget& noteOffTarget) noexcept
{
    const auto& s = state.steps[std::clamp (step, 0, numSequencerSteps - 1)];
    if (s.enabled == nullptr || readRaw (s.enabled, 0.0f) < 0.5f)
        return; // silent; notes already sounding keep their gates

    const int offset = (int)readRaw (s.offset, 0.0f);
    const int octave = (int)readRaw (s.octave, 0.0f);
    const int velocity = std::clamp ((int)readRaw (s.velocity, 100.0f), 1, 127);
    const double gate = std::clamp ((double)readRaw (s.length, 0.5f), 0.02, 2.0);
    // A held 60 with octave 1 and offset -5 plays 60 + 12 - 5 = 67.
    const int note = std::clamp (state.heldKeys.last + 12 * octave + offset, 0, 127);

    // At a steady step length, a gate of at most two steps leaves about two notes overlapping.
    // Should all the step records be taken, as when steps get shorter under ringing notes, the
    // note nearest its end is cut to free one.
    int chosen = -1;
    for (int i = 0; i < sequencerStepNoteOffCount && chosen < 0; ++i)
        if (!state.pendingNoteOffs[i].active)
            chosen = i;
    if (chosen < 0)
    {
        chosen = 0;
        for (int i = 1; i < sequencerStepNoteOffCount; ++i)
            if (state.pendingNoteOffs[i].samplesLeft < state.pendingNoteOffs[chosen].samplesLeft)
                chosen = i;
        // Sent ahead of the new note-on, since events at one position stay in the order they were
        // added: the other way round, a cut note of the same pitch would silence the new one.
        sendSequencerNoteOff (noteOffTarget, state.pendingNoteOffs[chosen].note, position);
    }

    sendSequencerNoteOn (noteOnTarget, note, velocity, position);
    state.pendingNoteOffs[chosen] = {note, gate * stepSamples, true};
}

void renderSequencerSpan (SequencerState& state, float tempoBpm, int spanSamples, double sampleRate,
                          const MidiEventTarget& noteOnTarget, const MidiEventTarget& noteOffTarget) noexcept
{
    const bool on = state.seqOn != nullptr && readRaw (state.seqOn, 0.0f) >= 0.5f;
    // Without a root there is nothing to play. The reset makes the next start begin at step 0 at
    // once instead of resuming a countdown.
    if (!on || state.heldKeys.last < 0)
    {
        releaseSequencerNotes (state, noteOffTarget);
        state.started = false;
        state.samplesToNextStep = 0.0;
        state.currentStep.exchange (-1);
        return;
    }

    if (!state.started)
    {
        state.started = true;
        state.samplesToNextStep = 0.0;
        state.stepIndex = -1;
    }

    const int length =
        state.seqLength != nullptr ? std::clamp ((int)readRaw (state.seqLength, 8.0f), 1, numSequencerSteps) : 8;
    const int rate = state.seqRateDivisionIndex != nullptr
                         ? std::clamp ((int)readRaw (state.seqRateDivisionIndex, 5.0f), 0, numSequencerRates - 1)
                         : 5;
    const double bpm = std::clamp ((double)tempoBpm, 30.0, 300.0);
    // At 120 BPM and 48 kHz an entry of 0.25 beats gives 0.25 * 0.5 * 48000 = 6000 samples. The
    // floor of 1 makes sure the loop below moves on after a step.
    const double stepSamples = std::max (1.0, (double)sequencerRateBeats[rate] * (60.0 / bpm) * sampleRate);

    const int m = spanSamples;
    if (m < 1)
        return;

    double pos = 0.0;
    while (pos < (double)m)
    {
        double due = state.samplesToNextStep;
        for (const auto& pending : state.pendingNoteOffs)
            if (pending.active)
                due = std::min (due, pending.samplesLeft);

        // Goes to the nearest event but not beyond the span; what remains of a countdown carries
        // over. After a step of 6000 at the start of a 512-sample span, 5488 are left for the next
        // one.
        const double advance = std::min (std::max (due, 0.0), (double)m - pos);
        state.samplesToNextStep -= advance;
        for (auto& pending : state.pendingNoteOffs)
            if (pending.active)
                pending.samplesLeft -= advance;
        pos += advance;

        // Only the sent position is cut to a whole sample; `pos` stays fractional, so steps of
        // 5512.5 samples do not drift. An event due right at the span's end goes out on its last
        // sample.
        const int at = std::clamp ((int)pos, 0, m - 1);
        // Ends come before the step, so a note repeated at the same pitch is released first and
        // then struck again.
        for (auto& pending : state.pendingNoteOffs)
        {
            if (pending.active && pending.samplesLeft <= dueEpsilon)
            {
                sendSequencerNoteOff (noteOffTarget, pending.note, at);
                pending.active = false;
            }
        }

        if (state.samplesToNextStep <= dueEpsilon)
        {
            // The modulo also catches a length shortened during play: from step 12 with a length
            // of 8 it goes to 13 % 8 = 5.
            state.stepIndex = (state.stepIndex + 1) % length;
            state.currentStep.exchange (state.stepIndex);
            playSequencerStep (state, state.stepIndex, at, stepSamples, noteOnTarget, noteOffTarget);
            state.samplesToNextStep = stepSamples;
        }
    }
}

void processSequencer (float tempoBpm, SequencerState& state, juce::MidiBuffer& midi, int numSamples,
                       double sampleRate) noexcept
{
    const int n = numSamples;
    if (readRaw (state.seqOn, 0.0f) < 0.5f)
    {
        if (n >= 1)
        {
            const auto target = spanTarget (midi, 0);
            renderSequencerSpan (state, tempoBpm, n, sampleRate, target, target);
        }
        return;
    }

    // 0 is "Off", 1 "All", 2..17 one MIDI channel (k - 1).
    const int channelChoice = (int)readRaw (state.midiChannel, 1.0f);

    // The events are copied out first because rendering inserts notes into the buffer being read.
    // Those past the limit are ignored for this block.
    SequencerKeyEvent events[sequencerMaxKeyEvents];
    int count = 0;
    for (const auto metadata : midi)
    {
        if (count >= sequencerMaxKeyEvents)
            break;
        const uint8_t* data = metadata.data;
        if (metadata.numBytes < 3 || data == nullptr)
            continue;
        const int status = data[0] & 0xF0;
        if (status != 0x80 && status != 0x90)
            continue;
        const int channel = (data[0] & 0x0F) + 1;
        if (channel == generatedNoteChannel)
            continue; // the generated notes themselves
        const bool accepted = channelChoice == 1 || (channelChoice >= 2 && channel == channelChoice - 1);
        if (!accepted)
            continue;
        // MIDI counts a note-on with velocity 0 as a release.
        const bool isNoteOn = status == 0x90 && data[2] > 0;
        events[count++] = {std::clamp (metadata.samplePosition, 0, n), (int32_t)(data[1] & 0x7F), isNoteOn};
    }

    // By position, releases first at one position, otherwise in buffer order
    // (an insertion sort keeps that order and needs no memory).
    for (int i = 1; i < count; ++i)
    {
        const auto e = events[i];
        int j = i;
        auto comesAfter = [] (const SequencerKeyEvent& a, const SequencerKeyEvent& b)
        {
            if (a.samplePosition != b.samplePosition)
                return a.samplePosition > b.samplePosition;
            return a.isNoteOn && !b.isNoteOn;
        };
        while (j > 0 && comesAfter (events[j - 1], e))
        {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = e;
    }

    int last = 0;
    int i = 0;
    while (i < count)
    {
        const int p = events[i].samplePosition;
        if (p > last)
        {
            const auto target = spanTarget (midi, last);
            renderSequencerSpan (state, tempoBpm, p - last, sampleRate, target, target);
        }
        // The events at one position are all applied before more is rendered, so a change from one
        // key to another on the same sample does not show the renderer an empty stack, which would
        // restart the pattern.
        for (; i < count && events[i].samplePosition == p; ++i)
        {
            if (events[i].isNoteOn)
                state.heldKeys.push (events[i].note);
            else
                state.heldKeys.remove (events[i].note);
        }
        last = p;
    }
    if (n - last >= 1)
    {
        const auto target = spanTarget (midi, last);
        renderSequencerSpan (state, tempoBpm, n - last, sampleRate, target, target);
    }
}
} // namespace kelvo
