// The audio-thread side of the processor: preparing, the block itself, the
// built-in effects pass and the display data.
#include "processor/CommonSynthProcessor.h"

#include "fm/FMSynthTraits.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kelvo
{
namespace
{
// Traits that do not say run the hook, so an instrument overriding it is not
// silently skipped.
template <typename T, typename = void> struct RunsSampleHook : std::true_type
{
};
// Chosen when Traits declares `runsSampleHook`, because `void_t` then forms a valid type and this
// specialisation beats the primary template. Only a declared value of false turns the hook off.
template <typename T>
struct RunsSampleHook<T, std::void_t<decltype (T::runsSampleHook)>> : std::bool_constant<T::runsSampleHook>
{
};
template <typename T> constexpr bool traitsRunSampleHook = RunsSampleHook<T>::value;
} // namespace

// Looks each ID up once in `mainTree` and keeps the pointer to its atomic. The tree returns null
// for an unknown ID, and `BlockParameterPointers::read` then gives the caller's fallback, so a
// layout without one of these parameters still works.
template <typename Traits> void CommonSynthProcessor<Traits>::resolveBlockParameterPointers ()
{
    auto main = [this] (const char* id) -> const std::atomic<float>* { return mainTree.getRawParameterValue (id); };
    auto& p = blockParameters;
    p.power = main ("power");
    p.arpOn = main ("arpOn");
    p.seqOn = main ("seqOn");
    p.midiChannel = main ("midiChannel");
    p.masterLimiterEnabled = main ("masterLimiterEnabled");
    p.instrumentLevelDb = main ("instrumentLevelDb");
    p.volumeDb = main ("volumeDb");
    p.standaloneTempoBpm = main ("standaloneTempoBpm");
    p.lfoWaveform = main ("lfoWaveform");
    p.lfoRatePercent = main ("lfoRatePercent");
    p.swellBars = main ("swellBars");
    p.expressionMode = main ("expressionMode");
    p.pitchBendRange = main ("pitchBendRange");
    p.mpePitchBendRange = main ("mpePitchBendRange");
    p.mpeLowerMembers = main ("mpeLowerMembers");
    p.mpeUpperMembers = main ("mpeUpperMembers");
    p.slideController = main ("slideController");
    p.slideMode = main ("slideMode");
    p.slideRange = main ("slideRange");
    p.tuneLock = main ("tuneLock");

    // These copies point at the same atomics as `blockParameters`, so they must follow the
    // assignments above; taken earlier they would copy unbound pointers.
    modulationSourceParameters.lfoWaveform = p.lfoWaveform;
    modulationSourceParameters.lfoRatePercent = p.lfoRatePercent;
    modulationSourceParameters.swellBars = p.swellBars;
}

// Brings every rate-dependent part to the new sample rate and starts from silence. The block size
// argument is ignored, as nothing here is sized by it.
template <typename Traits> void CommonSynthProcessor<Traits>::prepareToPlay (double newSampleRate, int)
{
    scopeBuffer->sampleRate.store (newSampleRate, std::memory_order_relaxed);

    // The next block recomputes the FM part of the engine snapshot.
    engineSnapshot.fmLog.count = 0;

    // Notes held or queued before preparing are dropped, so none of them starts or hangs in the
    // first block at the new rate.
    resetAllVoices ();
    uiMidiQueue.discardAll ();

    voiceAllocator.prepare (newSampleRate);

    lfoValue.store (0.0f);
    swellValue.store (1.0f);
    lfoPhase = 0.0f;
    swellPhase = 1.0f;

    // Must be set before the lines below, which derive their ramp lengths from the member and not
    // from the argument.
    sampleRate = newSampleRate;
    liveExportRecorder.finishIfSampleRateChanged (newSampleRate);

    // 20 ms in samples, at least 1: 48000 Hz gives 960 and 44100 Hz gives 882. Snapping afterwards
    // keeps a ramp from running on from an old value.
    smoothingRegistry.rampSamples = juce::jmax (1, (int)std::lround (0.02 * sampleRate));
    smoothingRegistry.snapToTargets ();

    // A fade-out that was already requested counts as finished: the gain starts at 0 and
    // completion is reported at once, without waiting for a block to run the ramp. Otherwise the
    // gain starts at 1, with no fade-in.
    const bool fading = presetFadeRequested.load ();
    presetFadeGain.reset (sampleRate, 0.01);
    presetFadeGain.setCurrentAndTargetValue (fading ? 0.0f : 1.0f);
    presetFadeComplete.store (fading);

    // A missing level parameter means unity gain. Both gains start directly at their current
    // setting, so the first block does not glide there from another level.
    auto levelGain = [] (const std::atomic<float>* raw)
    { return raw != nullptr ? decibelsToGain (raw->load ()) : 1.0f; };
    instrumentLevelGain.reset (sampleRate, 0.02);
    instrumentLevelGain.setCurrentAndTargetValue (levelGain (blockParameters.instrumentLevelDb));
    masterVolumeGain.reset (sampleRate, 0.02);
    masterVolumeGain.setCurrentAndTargetValue (levelGain (blockParameters.volumeDb));

    // Here a missing parameter counts as on, unlike `isOn`, which reads a null pointer as off.
    const auto* limiterOn = blockParameters.masterLimiterEnabled;
    masterLimiter.prepare (sampleRate, limiterOn == nullptr || limiterOn->load () >= 0.5f);
    effectChain.prepare (sampleRate);

    // Computed once the limiter and the effect chain are prepared. The lock keeps the comparison
    // and the update together, and the host is told only when the value differs.
    const int latency = signalPathLatencySamples ();
    latencyFollower.publish (latency);
    const juce::ScopedLock held (latencyLock);
    if (latency != getLatencySamples ())
        setLatencySamples (latency);
}

// The limiter's lookahead is counted whether or not the limiter is switched on, so the switch does
// not change this sum; the effect slots can.
template <typename Traits> int CommonSynthProcessor<Traits>::signalPathLatencySamples () const noexcept
{
    return masterLimiter.lookaheadSamples +
           effectChainLatencySamples (effectChain.slotParameterPointers (), numEffectSlots);
}

// Clears notes, voices and the limiter's stored signal, so that nothing from before the stop is
// heard when playback resumes.
template <typename Traits> void CommonSynthProcessor<Traits>::releaseResources ()
{
    blockStartTime.store (0);
    resetAllVoices ();
    masterLimiter.reset ();
}

// Immediate stop. The held keys of the arpeggiator, the sequencer and mono mode are emptied along
// with the voices; a list left filled could start notes again in the next `generateNotes` with no
// key down.
template <typename Traits> void CommonSynthProcessor<Traits>::resetAllVoices () noexcept
{
    arpeggiatorState.clearHeldNotes ();
    sequencerState.heldKeys.clear ();
    engineBlock.monoNotes.clear ();
    voiceAllocator.stopAll ();
}

// The soft counterpart of `resetAllVoices`: the same held keys are forgotten, but sounding voices
// get `fadeSamples` samples to fade out instead of being cut.
template <typename Traits> void CommonSynthProcessor<Traits>::fadeOutAllVoices (int fadeSamples) noexcept
{
    arpeggiatorState.clearHeldNotes ();
    sequencerState.heldKeys.clear ();
    engineBlock.monoNotes.clear ();
    voiceAllocator.fadeOutPlayable (fadeSamples);
}

// The host's tempo wins. A missing play head, position or tempo value each falls through to the
// standalone parameter, and a missing parameter to 120. Either result is clamped to the same
// range.
template <typename Traits> float CommonSynthProcessor<Traits>::currentTempoBpm () const noexcept
{
    if (auto* head = getPlayHead ())
        if (const auto position = head->getPosition ())
            if (const auto bpm = position->getBpm ())
                return clampTempoBpm (*bpm);
    return clampTempoBpm (BlockParameterPointers::read (blockParameters.standaloneTempoBpm, 120.0f));
}

// Expression settings are refreshed first, then the wheel and expression values are noted, then
// the engine settings are updated. Keep this order, so that the noted values are the ones in force
// when the settings are computed.
template <typename Traits> void CommonSynthProcessor<Traits>::runEngineSnapshot () noexcept
{
    updateExpressionInputConfig ();
    snapshotWheel = midiInput.controllers ().smoothedWheel;
    snapshotExpression = midiInput.controllers ().smoothedExpression;
    updateEngineSettings ();

    // The bits of both logs are combined, so a source counts as used if either part of the
    // snapshot read it: 01 and 10 give 11.
    snapshotTrigger.noteSourcesUsed (engineSnapshot.fmLog.sourceBits | engineSnapshot.generalLog.sourceBits);
}

// Returns wheel, expression, pressure and slide in that fixed order;
// `publishModulationSourceLevels` picks them out by index. Pressure and slide are the highest
// among the active voices, and 0 when no voice is active.
template <typename Traits>
std::array<float, 4> CommonSynthProcessor<Traits>::getModulationSourceLevels () const noexcept
{
    const bool centred = engineBlock.settings.centredSlide;
    float pressure = 0.0f, slide = 0.0f;
    for (const auto& voice : engineBlock.voices)
    {
        if (!voice.active)
            continue;
        pressure = std::max (pressure, (float)voice.pressure);
        // With centred slide only the upper half counts: 0.5 gives 0, 0.75 gives 0.5, 1.0 gives 1,
        // and anything below 0.5 gives 0.
        const double s = centred ? std::clamp (2.0 * (voice.slide - 0.5), 0.0, 1.0) : voice.slide;
        slide = std::max (slide, (float)s);
    }
    return {midiInput.controllers ().smoothedWheel, midiInput.controllers ().smoothedExpression, pressure, slide};
}

// Publishes each source limited to 0..1, so a negative value shows as 0. The stores are relaxed
// and independent: a reader on another thread may see values from two neighbouring blocks mixed.
template <typename Traits> void CommonSynthProcessor<Traits>::publishModulationSourceLevels () noexcept
{
    const auto levels = getModulationSourceLevels ();
    float velocity = 0.0f;
    for (const auto& voice : engineBlock.voices)
        if (voice.active)
            velocity = std::max (velocity, (float)voice.velocity);
    const auto unit = [] (float v) { return std::clamp (v, 0.0f, 1.0f); };
    auto& out = modulationSourceLevels;
    out.wheel.store (unit (levels[0]), std::memory_order_relaxed);
    out.expression.store (unit (levels[1]), std::memory_order_relaxed);
    out.pressure.store (unit (levels[2]), std::memory_order_relaxed);
    out.slide.store (unit (levels[3]), std::memory_order_relaxed);
    out.velocity.store (unit (velocity), std::memory_order_relaxed);
    out.swell.store (unit (swellValue.load (std::memory_order_relaxed)), std::memory_order_relaxed);
    out.lfo.store (unit (lfoValue.load (std::memory_order_relaxed)), std::memory_order_relaxed);
}

// The order matters. The snapshot comes before the play-mode check, which reads `monoMode` from
// it; notes are generated before rendering, which consumes and clears `midi`. Clearing the buffer
// first makes both early returns output silence.
template <typename Traits>
void CommonSynthProcessor<Traits>::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear ();

    // Only tries the lock, so the audio thread never waits for the thread that holds it.
    const juce::ScopedTryLock lock (stateLock);
    if (!lock.isLocked ())
    {
        // A preset or random sound is being applied: one silent block.
        midi.clear ();
        return;
    }

    const auto startTicks = juce::Time::getHighResolutionTicks ();
    blockStartTime.store (startTicks);

    if (!followPowerSwitch ())
    {
        midi.clear ();
        return;
    }
    followHostTransport ();
    snapshotBlockStart ();
    followPlayModeChanges ();
    rememberSnapshotSources ();
    playUserInterfaceNotes ();
    generateNotes (midi, buffer.getNumSamples ());
    processBlockHook (buffer, midi);
    renderVoicesBetweenEvents (buffer, midi);
    publishDisplayData (buffer);
    processEffects (buffer, currentTempoBpm ());
    // Repeated every block because changing an effect slot can change the latency while playing.
    latencyFollower.publish (signalPathLatencySamples ());
    applyOutputGains (buffer);
    masterLimiter.process (buffer, limiterEnabledFlag);
    const float lowestGain = masterLimiter.takeLowestGain ();
    // Lock-free minimum: with 0.8 held, 0.6 is stored and 0.9 is ignored. When the exchange fails,
    // `held` is reloaded with the current value and the test runs again, so a change made by
    // another thread is not overwritten blindly.
    for (float held = limiterLowestGain.load ();
         lowestGain < held && !limiterLowestGain.compare_exchange_weak (held, lowestGain);)
    {
    }
    // The fade follows the limiter, and the meter and the live recording come after it, so both
    // take the faded signal.
    applyPresetFade (buffer);
    meterOutput (buffer);
    liveExportRecorder.write (buffer);
    publishModulationSourceLevels ();
    measureCpuLoad (startTicks, buffer.getNumSamples ());
}

// Returns false while the power is off, and the caller then leaves the block silent. A missing
// power parameter reads as off.
template <typename Traits> bool CommonSynthProcessor<Traits>::followPowerSwitch () noexcept
{
    if (BlockParameterPointers::isOn (blockParameters.power))
    {
        powerWasOn = true;
        return true;
    }

    // `applyPresetFade` does not run while the power is off, so completion is reported here;
    // otherwise a requested fade would never be seen to finish. The output is already silent.
    presetFadeComplete.store (true);
    // Only the first block after switching off resets the voices and the limiter; later ones find
    // them already cleared.
    if (powerWasOn)
    {
        resetAllVoices ();
        masterLimiter.reset ();
    }
    powerWasOn = false;
    outputPeak.store (0.0f);
    cpuLoadPercent.store (0.0f);
    return false;
}

template <typename Traits> void CommonSynthProcessor<Traits>::followHostTransport () noexcept
{
    // Notes stop softly when the host's transport stops.
    if (auto* head = getPlayHead ())
        if (const auto position = head->getPosition ())
        {
            // Reacts to the change from playing to stopped, not to the stopped state, so keys
            // played while the transport stands still are not faded in every block. Without a
            // position the remembered state stays as it is.
            const bool playing = position->getIsPlaying ();
            if (transportWasPlaying && !playing)
                fadeOutAllVoices (voiceAllocator.stealFadeLength ());
            transportWasPlaying = playing;
        }
}

template <typename Traits> void CommonSynthProcessor<Traits>::snapshotBlockStart () noexcept
{
    // `exchange` reads and clears the request in one step, so one that arrives just afterwards is
    // kept for the next block. A reset jumps to the new values instead of ramping to them.
    if (smoothersNeedReset.exchange (false))
        smoothingRegistry.snapToTargets ();
    else
        smoothingRegistry.updateTargets ();

    // Asked before `runEngineSnapshot`, while the log is still the one the previous snapshot left.
    parametersChanged = engineSnapshot.fmLog.parametersChanged ();
    runEngineSnapshot ();
}

// Must run after `snapshotBlockStart`, since `monoMode` comes from the engine settings updated
// there.
template <typename Traits> void CommonSynthProcessor<Traits>::followPlayModeChanges () noexcept
{
    const bool arpOn = BlockParameterPointers::isOn (blockParameters.arpOn);
    const bool seqOn = BlockParameterPointers::isOn (blockParameters.seqOn);
    const bool monoMode = engineBlock.settings.monoMode;
    // A requested reset takes precedence over a mode change and stops voices at once; a mode
    // change alone fades them.
    if (resetRequested.exchange (false))
    {
        midiInput.resetGeneratedExpression ();
        resetAllVoices ();
    }
    else if (monoMode != lastMonoMode || arpOn != lastArpOn || seqOn != lastSeqOn)
    {
        fadeOutAllVoices (voiceAllocator.stealFadeLength ());
    }
    // Updated on both paths, so a mode change that coincides with a reset does not trigger a fade
    // one block later.
    lastArpOn = arpOn;
    lastSeqOn = seqOn;
    lastMonoMode = monoMode;
}

template <typename Traits> void CommonSynthProcessor<Traits>::rememberSnapshotSources () noexcept
{
    // The source values this snapshot used, for the render loop's change test.
    snapshotTrigger.remember (lfoValue.load (std::memory_order_relaxed), getModulationSourceLevels (),
                              swellValue.load (std::memory_order_relaxed));
}

// These messages are handled at position 0, before any sample of the block is rendered.
template <typename Traits> void CommonSynthProcessor<Traits>::playUserInterfaceNotes () noexcept
{
    // The on-screen keyboard's and the pads' notes come first; they bypass
    // MIDI learn, program changes and the channel filter.
    if (uiMidiQueue.drain ([this] (const juce::MidiMessage& m) { handleMidiMessage (m, 0, true); }))
        resetAllVoices (); // a note-off may have been lost with the dropped messages
}

// Generated events join the host's in one buffer. `MidiBuffer` keeps events sorted by position, so
// the walk in `renderVoicesBetweenEvents` meets both kinds in time order.
template <typename Traits> void CommonSynthProcessor<Traits>::generateNotes (juce::MidiBuffer& midi, int numSamples)
{
    // The arpeggiator and then the step sequencer write the notes they generate
    // into `midi` on channel 16, which the channel filter always passes.
    processArpeggiator (arpeggiatorState, currentTempoBpm (), numSamples, sampleRate, midi, midi);
    processSequencer (currentTempoBpm (), sequencerState, midi, numSamples, sampleRate);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::renderVoicesBetweenEvents (juce::AudioBuffer<float>& buffer,
                                                              juce::MidiBuffer& midi) noexcept
{
    // Event walk: render up to each group of events at one position, then
    // handle the group.
    const int n = buffer.getNumSamples ();
    // Falls back to 1, which lets every channel through.
    const int midiChannelChoice = (int)BlockParameterPointers::read (blockParameters.midiChannel, 1.0f);
    int rendered = 0;
    for (auto it = midi.cbegin (), end = midi.cend (); it != end;)
    {
        // Positions outside the block are pulled to its edges: with n = 512, -3 becomes 0 and 600
        // becomes 512. Events at n are handled after the last sample, so they are first heard in
        // the next block.
        const int p = std::min (std::max ((*it).samplePosition, 0), n);
        auto groupEnd = it;
        while (groupEnd != end && std::min (std::max ((*groupEnd).samplePosition, 0), n) == p)
            ++groupEnd;

        // With n = 512 and events at 100, 100 and 300, the voices are rendered in runs of 100, 200
        // and 212 samples. Events at the position already reached add no empty run.
        if (p > rendered)
        {
            renderVoices (buffer, rendered, p - rendered);
            rendered = p;
        }

        // Program changes and controllers of the whole group go first, so a learned parameter has
        // moved before the group's notes are handled.
        handleProgramAndLearnEvents (it, groupEnd);
        handleChannelEvents (it, groupEnd, p, midiChannelChoice);
        it = groupEnd;
    }
    // Only after the walk, whose iterators point into this buffer. The host gets no MIDI back.
    midi.clear ();

    if (rendered < n)
        renderVoices (buffer, rendered, n - rendered);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::handleProgramAndLearnEvents (juce::MidiBufferIterator begin,
                                                                juce::MidiBufferIterator end) noexcept
{
    for (auto e = begin; e != end; ++e)
    {
        const auto event = *e;
        if (event.numBytes < 1)
            continue;
        const int status = event.data[0];
        // 0xC0 to 0xCF are program changes and 0xB0 to 0xBF controllers, on any of the 16
        // channels. The length checks guard the data bytes read below.
        if (status >= 0xC0 && status <= 0xCF && event.numBytes >= 2)
        {
            followProgramChange (event.data[1]);
        }
        else if (status >= 0xB0 && status <= 0xBF && event.numBytes >= 3)
        {
            // Controllers on any channel complete a pending MIDI learn and
            // move their learned parameters, whatever the channel filter says.
            applyMidiLearnController (event.data[1], event.data[2]);
        }
    }
}

// Turns a program change into one step up or down, whatever the distance. The first number
// received only sets the reference, and a repeated number does nothing.
template <typename Traits> void CommonSynthProcessor<Traits>::followProgramChange (int program) noexcept
{
    if (lastProgramNumber >= 0 && program != lastProgramNumber)
    {
        // Takes the shorter way round the 128 programs: 127 to 0 gives -127, corrected to 1, a
        // step up; 0 to 127 gives 127, corrected to -1, a step down. A distance of exactly 64
        // keeps its sign.
        int d = program - lastProgramNumber;
        if (d > 64)
            d -= 128;
        else if (d < -64)
            d += 128;
        programChangeStep.store (d < 0 ? -1 : 1);
    }
    lastProgramNumber = program;
}

template <typename Traits>
void CommonSynthProcessor<Traits>::handleChannelEvents (juce::MidiBufferIterator begin, juce::MidiBufferIterator end,
                                                        int samplePosition, int midiChannelChoice) noexcept
{
    for (auto e = begin; e != end; ++e)
    {
        const auto event = *e;
        if (event.numBytes < 1)
            continue;
        const int status = event.data[0];
        // Channel messages have a status from 0x80 to 0xEF, with the channel in the low four bits:
        // 0x95 is channel 6. System messages pass only when the choice is 1.
        const bool channelMessage = status >= 0x80 && status < 0xF0;
        const int channel = (status & 0x0F) + 1;
        bool passes;
        if (channelMessage && channel == 16)
            passes = true; // the arpeggiator's and sequencer's own notes
        else if (midiChannelChoice == 1)
            passes = true;
        else
            passes = midiChannelChoice >= 2 && channelMessage && channel == midiChannelChoice - 1;
        // Passing controllers arrive here as well, after `handleProgramAndLearnEvents` has already
        // seen them.
        if (passes)
            handleMidiMessage (event.getMessage (), samplePosition, false);
    }
}

template <typename Traits>
void CommonSynthProcessor<Traits>::applyOutputGains (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples ();
    // Advances the smoothed gain by a whole block and draws a straight line between its two ends.
    // At 48 kHz a 20 ms ramp lasts 960 samples, so a 480-sample block going from 1 towards 0 ends
    // at 0.5. An empty block leaves the gain where it was.
    auto applyGain = [&buffer, n] (juce::SmoothedValue<float>& gain, float target)
    {
        gain.setTargetValue (target);
        const float g0 = gain.getCurrentValue ();
        gain.skip (n);
        const float g1 = gain.getCurrentValue ();
        if (n > 0)
            buffer.applyGainRamp (0, n, g0, g1);
    };
    applyGain (instrumentLevelGain, instrumentLevelTarget);
    applyGain (masterVolumeGain, masterVolumeTarget);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::applyPresetFade (juce::AudioBuffer<float>& buffer) noexcept
{
    // A smoothstep of a 10 ms linear ramp.
    presetFadeGain.setTargetValue (presetFadeRequested.load () ? 0.0f : 1.0f);
    // Skipped only when the gain rests at 1. At rest at 0 the loop still runs, because the block
    // has to be silenced.
    if (presetFadeGain.isSmoothing () || presetFadeGain.getCurrentValue () != 1.0f)
    {
        const int n = buffer.getNumSamples ();
        const int channels = buffer.getNumChannels ();
        for (int i = 0; i < n; ++i)
        {
            // Taken once per sample and shared by all channels; one call per channel would shorten
            // the ramp and give the channels different gains.
            const float g = presetFadeGain.getNextValue ();
            // Flat at both ends, so the fade starts and stops without a corner: 0.25 becomes 0.156
            // and 0.5 stays 0.5.
            const float shaped = g * g * (3.0f - 2.0f * g);
            for (int ch = 0; ch < channels; ++ch)
                buffer.getWritePointer (ch)[i] *= shaped;
        }
    }
    // Rewritten each block, so it turns false again as soon as the gain rises from 0.
    presetFadeComplete.store (presetFadeGain.getCurrentValue () == 0.0f);
}

template <typename Traits>
void CommonSynthProcessor<Traits>::meterOutput (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;
    if (!buffer.hasBeenCleared ())
        for (int ch = 0; ch < buffer.getNumChannels (); ++ch)
            peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples ()));
    const float previousPeak = outputPeak.load ();
    // Rises at once and falls by 15 % per block: 1.0, 0.85, 0.7225. The fall therefore depends on
    // the block length.
    outputPeak.store (peak > previousPeak ? peak : previousPeak * 0.85f);
    // Lock-free maximum, the mirror image of the limiter's minimum in `processBlock`; this loop
    // only ever raises the held value.
    for (float held = outputPeakHold.load (); peak > held && !outputPeakHold.compare_exchange_weak (held, peak);)
    {
    }
}

template <typename Traits>
void CommonSynthProcessor<Traits>::measureCpuLoad (std::int64_t startTicks, int numSamples) noexcept
{
    const double seconds = (double)(juce::Time::getHighResolutionTicks () - startTicks) /
                           (double)juce::Time::getHighResolutionTicksPerSecond ();
    // The time the block lasts when played: 480 samples at 48 kHz are 10 ms, so 2.5 ms of work is
    // a load of 25 %. The lower bound of 1 avoids a division by zero before a rate is set.
    const double duration = numSamples / std::max (getSampleRate (), 1.0);
    const float load = duration <= 0.0 ? 0.0f : (float)juce::jlimit (0.0, 999.0, seconds / duration * 100.0);
    const float oldLoad = cpuLoadPercent.load ();
    // Smoothing with a 2 second time constant whatever the block size: a 10 ms block moves the
    // value about 0.5 % of the way. An empty block has weight 0 and changes nothing.
    const float newLoad = oldLoad + (load - oldLoad) * (float)(1.0 - std::exp (-0.5 * duration));
    cpuLoadPercent.store (newLoad);
    for (float held = cpuLoadPeak.load (); newLoad > held && !cpuLoadPeak.compare_exchange_weak (held, newLoad);)
    {
    }
}

template <typename Traits>
void CommonSynthProcessor<Traits>::processEffects (juce::AudioBuffer<float>& buffer, float tempoBpm) noexcept
{
    // Summarised before the chain runs, from the voices as they stand at the end of the block.
    effectChain.summariseVoices (engineBlock.voices.data (), voiceAllocator.startOrders (),
                                 voiceAllocator.startCounter (), (float)engineBlock.settings.pitchBend,
                                 buffer.getNumSamples (), sampleRate);
    // Decided at compile time: when the traits switch the hook off, the chain gets an empty
    // function and `processSampleHook` is not called per sample.
    if constexpr (traitsRunSampleHook<Traits>)
        effectChain.process (buffer, engineBlock.settings, sampleRate, tempoBpm,
                             [this] (float& left, float& right) { processSampleHook (left, right); });
    else
        effectChain.process (buffer, engineBlock.settings, sampleRate, tempoBpm, [] (float&, float&) noexcept {});
}

// Called after the voices are rendered but before effects and output gains, so the scope shows the
// plain voice signal. Does nothing while no display is active.
template <typename Traits>
void CommonSynthProcessor<Traits>::publishDisplayData (const juce::AudioBuffer<float>& buffer) noexcept
{
    auto& scope = *scopeBuffer;
    if (!scope.visualizationActive.load (std::memory_order_relaxed))
        return;

    const int channels = buffer.getNumChannels ();
    if (channels > 0 && buffer.getNumSamples () > 0)
        scope.write (buffer.getReadPointer (0), channels > 1 ? buffer.getReadPointer (1) : nullptr,
                     buffer.getNumSamples ());

    for (int slot = 0; slot < ScopeBuffer::numVoices; ++slot)
    {
        const auto& voice = engineBlock.voices[(size_t)slot];
        auto& record = scope.voices[slot];
        const float velocity = (float)voice.velocity;
        // Held voices show their velocity, at least 0.05, and released ones 30 % of that: velocity
        // 0.8 gives 0.8, then 0.24. A level of 0 marks an inactive voice, whose other fields are
        // still written.
        float level = 0.0f;
        if (voice.active)
            level = voice.released ? 0.3f * std::max (velocity, 0.05f) : std::max (velocity, 0.05f);
        record.note.store ((float)voice.note, std::memory_order_relaxed);
        record.pitchBend.store ((float)voice.noteBend, std::memory_order_relaxed);
        record.pressure.store ((float)voice.pressure, std::memory_order_relaxed);
        record.slide.store ((float)voice.slide, std::memory_order_relaxed);
        record.velocity.store (velocity, std::memory_order_relaxed);
        record.level.store (level, std::memory_order_relaxed);
    }
}

using FMCommon = CommonSynthProcessor<FMSynthTraits>;
// The bodies above are visible only in this source file, so a member that other files call needs
// an instantiation here, or linking fails. The same holds for each further Traits type.
template void FMCommon::resolveBlockParameterPointers ();
template void FMCommon::prepareToPlay (double, int);
template void FMCommon::releaseResources ();
template void FMCommon::resetAllVoices () noexcept;
template void FMCommon::fadeOutAllVoices (int) noexcept;
template float FMCommon::currentTempoBpm () const noexcept;
template void FMCommon::runEngineSnapshot () noexcept;
template std::array<float, 4> FMCommon::getModulationSourceLevels () const noexcept;
template void FMCommon::publishModulationSourceLevels () noexcept;
template void FMCommon::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&);
template bool FMCommon::followPowerSwitch () noexcept;
template void FMCommon::followHostTransport () noexcept;
template void FMCommon::snapshotBlockStart () noexcept;
template void FMCommon::followPlayModeChanges () noexcept;
template void FMCommon::playUserInterfaceNotes () noexcept;
template void FMCommon::generateNotes (juce::MidiBuffer&, int);
template void FMCommon::renderVoicesBetweenEvents (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept;
template void FMCommon::handleProgramAndLearnEvents (juce::MidiBufferIterator, juce::MidiBufferIterator) noexcept;
template void FMCommon::followProgramChange (int) noexcept;
template void FMCommon::handleChannelEvents (juce::MidiBufferIterator, juce::MidiBufferIterator, int, int) noexcept;
template void FMCommon::rememberSnapshotSources () noexcept;
template void FMCommon::applyOutputGains (juce::AudioBuffer<float>&) noexcept;
template void FMCommon::applyPresetFade (juce::AudioBuffer<float>&) noexcept;
template void FMCommon::meterOutput (const juce::AudioBuffer<float>&) noexcept;
template void FMCommon::measureCpuLoad (std::int64_t, int) noexcept;
template void FMCommon::processEffects (juce::AudioBuffer<float>&, float) noexcept;
template void FMCommon::publishDisplayData (const juce::AudioBuffer<float>&) noexcept;
} // namespace kelvo
