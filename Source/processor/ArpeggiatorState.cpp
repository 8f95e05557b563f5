/*
 * Turns the held notes into timed MIDI notes, one audio block at a time. processArpeggiator counts
 * down to the nearest event, a pattern note's end or the next step, and calls playArpeggiatorStep
 * when a step is due. Notes of the list modes are kept in soundingNotes and end when the next step
 * begins, while pattern notes carry their own countdown in pendingNoteOffs. Both kinds are
 * released when the arpeggiator stops or changes mode. The parameter pointers are bound once by
 * bindArpeggiatorParameters; a value without a pointer reads as its default.
 */
#include "processor/ArpeggiatorState.h"

#include "effects/catalogue/TempoSyncDivisions.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
// Anything this close to zero has run out: the walk counts down in doubles.
constexpr double dueEpsilon = 1.0e-6;

// The relaxed load is enough because each value is used alone and orders no other memory.
float readRaw (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

bool isOn (const std::atomic<float>* value) noexcept
{
    return readRaw (value, 0.0f) >= 0.5f;
}

// Only data1 is masked to seven bits; callers have to keep data2 within 0 to 127.
void addThreeBytes (juce::MidiBuffer& target, uint8_t status, int data1, int data2, int samplePosition) noexcept
{
    const uint8_t bytes[3] = {status, (uint8_t)(data1 & 0x7F), (uint8_t)data2};
    target.addEvent (bytes, 3, samplePosition);
}

void releasePendingNoteOffs (ArpeggiatorState& state, juce::MidiBuffer& target, int samplePosition) noexcept
{
    for (auto& pending : state.pendingNoteOffs)
    {
        if (pending.active)
        {
            sendArpNoteOff (target, pending.note, samplePosition);
            pending.active = false;
        }
    }
}

// Index of the held note that was pressed rank-th (0 = oldest).
int heldIndexByPlayOrder (const ArpeggiatorState& state, int rank) noexcept
{
    // An entry's rank is the number of entries with a smaller playOrder. With orders 3, 1, 2 in
    // pitch order, rank 0 finds index 1.
    for (int i = 0; i < state.heldCount; ++i)
    {
        int older = 0;
        for (int j = 0; j < state.heldCount; ++j)
            if (state.heldNotes[j].playOrder < state.heldNotes[i].playOrder)
                ++older;
        if (older == rank)
            return i;
    }
    // No entry has this rank; index 0 is still valid as long as a note is held.
    return 0;
}

// Needs at least one held note, since the note choice takes a remainder by heldCount;
// playArpeggiatorStep returns earlier when there is none.
void playPatternStep (ArpeggiatorState& state, double stepSamples, juce::MidiBuffer& noteOnTarget,
                      juce::MidiBuffer& noteOffTarget, int samplePosition) noexcept
{
    const int c = state.heldCount;
    const auto& p = state.parameters;
    const int length = std::clamp ((int)readRaw (p.arpPatternLength, 8.0f), 1, numArpeggiatorSteps);
    // A new run starts at -1, so its first step is 0. The remainder also brings the index back
    // into range after the pattern has been shortened.
    const int k = (state.stepIndex + 1) % length;
    state.stepIndex = k;
    state.currentStep.exchange (k);

    const auto& step = p.steps[k];
    const float defaultNote = k < 8 ? 1.0f : 0.0f;
    const int s = (int)readRaw (step.note, defaultNote);
    if (s < 1)
        return; // a rest: the step still advances

    // Step values count held notes from 1 and wrap round: value 5 with three notes held picks
    // index 1.
    const auto& held = state.heldNotes[(s - 1) % c];
    const int stepVelocity = (int)readRaw (step.velocity, 100.0f);
    // The step velocity is scaled by the played one: 100 with a note played at 64 gives 50.
    const int velocity =
        std::clamp ((int)std::nearbyint ((double)stepVelocity * (double)held.velocity / 127.0), 1, 127);
    const int note = std::clamp (held.note + 12 * (int)readRaw (step.octave, 0.0f), 0, 127);
    // The gate is a fraction of a step. Above 1 the note overlaps the following step, which is why
    // several records can be active at once.
    const double gate = std::clamp ((double)readRaw (step.length, 0.5f), 0.02, 2.0);

    // The first free record; when all four still sound, the one nearest its end
    // is cut short here.
    int chosen = -1;
    for (int i = 0; i < arpPendingNoteOffCount && chosen < 0; ++i)
        if (!state.pendingNoteOffs[i].active)
            chosen = i;
    if (chosen < 0)
    {
        chosen = 0;
        for (int i = 1; i < arpPendingNoteOffCount; ++i)
            if (state.pendingNoteOffs[i].samplesLeft < state.pendingNoteOffs[chosen].samplesLeft)
                chosen = i;
        sendArpNoteOff (noteOffTarget, state.pendingNoteOffs[chosen].note, samplePosition);
    }

    sendArpNoteOn (noteOnTarget, note, velocity, samplePosition);
    state.pendingNoteOffs[chosen] = {note, gate * stepSamples, true};
}
} // namespace

// Closes the gaps in place, so the remaining notes keep their pitch order.
void ArpeggiatorState::removeHeldNote (int note) noexcept
{
    int kept = 0;
    for (int i = 0; i < heldCount; ++i)
        if (heldNotes[i].note != note)
            heldNotes[kept++] = heldNotes[i];
    heldCount = kept;
}

void ArpeggiatorState::addHeldNote (int note, int velocity) noexcept
{
    // Removing the note first prevents duplicates, and a repeated press then counts as the newest.
    // It also frees the note's own slot before the check for a full list.
    removeHeldNote (note);
    if (heldCount >= arpMaxHeldNotes)
        return;

    ArpHeldNote entry{note, std::clamp (velocity, 1, 127), ++playOrderCounter};
    // Insert in pitch order; the list stays sorted ascending.
    int i = heldCount;
    // Higher notes move up one place: adding 64 to 60, 67 shifts 67 and puts 64 at index 1.
    while (i > 0 && heldNotes[i - 1].note > note)
    {
        heldNotes[i] = heldNotes[i - 1];
        --i;
    }
    heldNotes[i] = entry;
    ++heldCount;
}

// The state keeps the pointers that lookup returns, so they must stay valid for as long as the
// state is processed.
void bindArpeggiatorParameters (ArpeggiatorState& state, const RawParameterLookup& lookup)
{
    auto& p = state.parameters;
    p.arpOn = lookup ("arpOn");
    p.arpMode = lookup ("arpMode");
    p.arpRatePercent = lookup ("arpRatePercent");
    p.arpPatternLength = lookup ("arpPatternLength");
    for (int i = 0; i < numArpeggiatorSteps; ++i)
    {
        const juce::String prefix = "arpStep" + juce::String (i);
        p.steps[i].note = lookup (prefix + "Note");
        p.steps[i].velocity = lookup (prefix + "Velocity");
        p.steps[i].length = lookup (prefix + "Length");
        p.steps[i].octave = lookup (prefix + "Octave");
    }
}

double arpeggiatorStepBeats (float ratePercent) noexcept
{
    const int index = std::clamp (tempoSyncDivisionIndex (ratePercent), 0, tempoSyncDivisionCount - 1);
    return (double)tempoSyncDivisionBeats[index];
}

// Status 0x9F is a note-on on MIDI channel 16. The velocity is limited only at the top; a 0 would
// be understood as a note-off, so callers pass at least 1.
void sendArpNoteOn (juce::MidiBuffer& target, int note, int velocity, int samplePosition) noexcept
{
    addThreeBytes (target, 0x9F, note, std::min (velocity, 127), samplePosition);
}

void sendArpNoteOff (juce::MidiBuffer& target, int note, int samplePosition) noexcept
{
    addThreeBytes (target, 0x8F, note, 0, samplePosition);
}

void releaseSoundingArpNotes (ArpeggiatorState& state, juce::MidiBuffer& target, int samplePosition) noexcept
{
    for (int i = 0; i < state.soundingCount; ++i)
        sendArpNoteOff (target, state.soundingNotes[i], samplePosition);
    state.soundingCount = 0;
}

// Overwrites soundingNotes without sending note-offs, so in the list modes the caller must release
// the previous notes first.
void playArpeggiatorStep (ArpeggiatorState& state, int mode, double stepSamples, juce::MidiBuffer& noteOnTarget,
                          juce::MidiBuffer& noteOffTarget, int samplePosition) noexcept
{
    const int c = state.heldCount;
    if (c <= 0)
        return;

    const auto m = (ArpMode)mode;
    if (m == ArpMode::pattern)
    {
        playPatternStep (state, stepSamples, noteOnTarget, noteOffTarget, samplePosition);
        return;
    }

    int k = state.stepIndex;
    if (m == ArpMode::stepUp || m == ArpMode::stepDown)
    {
        k = (k + 1) % c;
        if (k < 0)
            k += c;
        state.stepIndex = k;
        state.currentStep.exchange (k);
        // Step modes repeat the whole chord and ramp its loudness. With four notes held, stepUp
        // begins at f = 0.25, a scale of 0.4375, and reaches full velocity at the fourth step.
        const double f = m == ArpMode::stepUp ? (double)(k + 1) / (double)c : (double)(c - k) / (double)c;
        const double scale = 0.25 + 0.75 * f;
        state.soundingCount = 0;
        for (int i = 0; i < c && state.soundingCount < arpMaxSoundingNotes; ++i)
        {
            const auto& held = state.heldNotes[i];
            const int velocity = std::clamp ((int)std::nearbyint ((double)held.velocity * scale), 1, 127);
            sendArpNoteOn (noteOnTarget, held.note, velocity, samplePosition);
            state.soundingNotes[state.soundingCount++] = held.note;
        }
        return;
    }

    int entry = 0;
    switch (m)
    {
    case ArpMode::up:
    case ArpMode::asPlayed:
        k = ((k + 1) % c + c) % c;
        break;
    case ArpMode::down:
        // A run starts at 0, so the first step wraps to the highest note: three held notes give 2,
        // 1, 0, 2.
        k = ((k - 1 + c) % c + c) % c;
        break;
    case ArpMode::upDown:
    case ArpMode::downUp:
        // An index out of range means a new run or a list that has shrunk, and the run enters at
        // its first end. The end notes are not doubled: three notes in upDown give 0, 1, 2, 1, 0.
        if (c == 1)
            k = 0;
        else if (k < 0 || k > c - 1)
            k = m == ArpMode::downUp ? c - 1 : 0;
        else
        {
            if (state.direction > 0 && k == c - 1)
                state.direction = -1;
            if (state.direction < 0 && k == 0)
                state.direction = 1;
            k += state.direction;
        }
        break;
    case ArpMode::random:
    default:
    {
        // A xorshift generator; its state must not be 0, because it would then stay 0.
        uint32_t x = state.randomState;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state.randomState = x;
        int next = (int)(x % (uint32_t)c);
        // Moves on to the neighbouring index so that the same one isn't drawn twice in a row.
        if (c > 1 && next == k)
            next = (next + 1) % c;
        k = next;
        break;
    }
    }
    // In asPlayed k is a rank by age and has to be translated into a position in the pitch-sorted
    // list.
    entry = m == ArpMode::asPlayed ? heldIndexByPlayOrder (state, k) : k;

    state.stepIndex = k;
    const auto& held = state.heldNotes[entry];
    sendArpNoteOn (noteOnTarget, held.note, held.velocity, samplePosition);
    state.soundingNotes[0] = held.note;
    state.soundingCount = 1;
    state.currentStep.exchange (k);
}

void processArpeggiator (ArpeggiatorState& state, float tempoBpm, int numSamples, double sampleRate,
                         juce::MidiBuffer& noteOnTarget, juce::MidiBuffer& noteOffTarget) noexcept
{
    const auto& p = state.parameters;
    if (!isOn (p.arpOn) || state.heldCount <= 0)
    {
        releaseSoundingArpNotes (state, noteOffTarget, 0);
        releasePendingNoteOffs (state, noteOffTarget, 0);
        // Clearing started makes the next held note begin a fresh run, with its first step due at
        // once.
        state.started = false;
        state.samplesToNextStep = 0.0;
        state.currentStep.exchange (-1);
        return;
    }

    const int m = std::clamp ((int)readRaw (p.arpMode, 0.0f), 0, arpModeCount - 1);
    if (!state.started || m != state.mode)
    {
        // A mode change restarts the run; whatever the old run still sounds ends
        // here, or a note of a list mode would hang through a whole pattern run.
        if (state.started)
        {
            releaseSoundingArpNotes (state, noteOffTarget, 0);
            releasePendingNoteOffs (state, noteOffTarget, 0);
        }
        state.started = true;
        state.mode = m;
        state.samplesToNextStep = 0.0;
        const auto mode = (ArpMode)m;
        state.direction = mode == ArpMode::downUp ? -1 : 1;
        // Each start value lies one move before the first step: -1 leads to index 0, 0 in down
        // wraps to the top, and heldCount in downUp is out of range and becomes the top index.
        state.stepIndex = mode == ArpMode::down ? 0 : mode == ArpMode::downUp ? state.heldCount : -1;
    }

    const double bpm = std::clamp ((double)tempoBpm, 30.0, 300.0);
    const double beats = arpeggiatorStepBeats (readRaw (p.arpRatePercent, 40.0f));
    // One beat at 120 BPM and 48000 Hz is 24000 samples. The lower limit of one sample keeps the
    // block loop moving.
    const double stepSamples = std::max (1.0, beats * (60.0 / bpm) * sampleRate);

    const int n = numSamples;
    if (n < 1)
        return;

    double pos = 0.0;
    do
    {
        double due = state.samplesToNextStep;
        for (const auto& pending : state.pendingNoteOffs)
            if (pending.active)
                due = std::min (due, pending.samplesLeft);

        // Goes to the nearest event or the end of the block, whichever comes first, so no event is
        // skipped.
        const double advance = std::min (std::max (due, 0.0), (double)n - pos);
        state.samplesToNextStep -= advance;
        for (auto& pending : state.pendingNoteOffs)
            if (pending.active)
                pending.samplesLeft -= advance;
        pos += advance;

        // An event due exactly at the block's end is sent on the last sample: position 512 of a
        // 512-sample block becomes 511.
        const int at = std::clamp ((int)pos, 0, n - 1);
        // Ended notes go first, so their records are free again when a pattern step looks for one.
        for (auto& pending : state.pendingNoteOffs)
        {
            if (pending.active && pending.samplesLeft <= dueEpsilon)
            {
                sendArpNoteOff (noteOffTarget, pending.note, at);
                pending.active = false;
            }
        }

        if (state.samplesToNextStep <= dueEpsilon)
        {
            if (state.mode != (int)ArpMode::pattern)
                releaseSoundingArpNotes (state, noteOffTarget, at);
            playArpeggiatorStep (state, state.mode, stepSamples, noteOnTarget, noteOffTarget, at);
            // The length is worked out anew for each block, so a changed tempo or rate applies
            // from the next step set here, not to the one being counted down.
            state.samplesToNextStep = stepSamples;
        }

        // The first step of a run fires with nothing counted down; the count to
        // the second step starts with the next block.
        if (advance <= 0.0 && due <= 0.0)
            pos = std::max ((double)n, pos);
    } while (pos < (double)n);
}
} // namespace kelvo
