#pragma once

#include "effects/catalogue/InstrumentEffectType.h"
#include "engine/EngineParameterCaches.h"
#include "engine/ParameterSmoothingRegistry.h"
#include "engine/ParameterTrees.h"
#include "presets/CurrentPresetRecord.h"
#include "presets/PresetHost.h"
#include "presets/PresetInfo.h"
#include "presets/PresetLibraryCache.h"
#include "processor/ArpeggiatorState.h"
#include "processor/BlockParameterPointers.h"
#include "processor/EffectChain.h"
#include "processor/EffectSlotParameters.h"
#include "processor/EngineBlock.h"
#include "processor/EngineSnapshot.h"
#include "processor/LatencyFollower.h"
#include "processor/LiveExportRecorder.h"
#include "processor/MasterLimiter.h"
#include "processor/MidiInputHandler.h"
#include "processor/MidiLearnAssignment.h"
#include "processor/DeferredHostNotifications.h"
#include "processor/MidiLearnTable.h"
#include "processor/PresetLoader.h"
#include "processor/ScopeBuffer.h"
#include "processor/SequencerState.h"
#include "processor/SnapshotTrigger.h"
#include "processor/TempoAndModulationSources.h"
#include "processor/UiMidiQueue.h"
#include "processor/VoiceAllocator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvo
{
constexpr int numVoiceSlots = 20;

// The instrument's audio processor: both parameter trees, the saved state and
// everything that sounds. Traits supply the instrument's own parameters and
// engine; the concrete instrument derives from it and supplies the editor.
template <typename Traits> class CommonSynthProcessor : public juce::AudioProcessor, public PresetHost
{
public:
    // Owns the parameters the host never sees; it exists only so that they
    // belong to no processor that a host could enumerate.
    class InternalParameterProcessor : public juce::AudioProcessor
    {
    public:
        InternalParameterProcessor ();

        const juce::String getName () const override { return "Internal Parameters"; }
        void prepareToPlay (double, int) override {}
        void releaseResources () override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds () const override { return 0.0; }
        bool acceptsMidi () const override { return false; }
        bool producesMidi () const override { return false; }
        juce::AudioProcessorEditor* createEditor () override { return nullptr; }
        bool hasEditor () const override { return false; }
        int getNumPrograms () override { return 1; }
        int getCurrentProgram () override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    CommonSynthProcessor ();
    ~CommonSynthProcessor () override;

    // The complete parameter set, split: internal = true gives the hidden tree's
    // parameters, false the host-visible ones, each in creation order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool internal);
    // Every parameter of the instrument, in creation order, before the split.
    static ParameterList createAllParameters ();

    //==========================================================================
    const juce::String getName () const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources () override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds () const override { return 4.0; }
    bool acceptsMidi () const override { return true; }
    bool producesMidi () const override { return false; }
    bool isMidiEffect () const override { return false; }
    bool supportsMPE () const override { return false; }
    juce::AudioProcessorEditor* createEditor () override = 0;
    bool hasEditor () const override { return true; }
    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program is the current preset: hosts list it by that name.
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==========================================================================
    // Hooks an instrument may change.
    virtual bool getPinnedEffectState (juce::ValueTree& out) const;
    virtual int getNumEffectSlots () const { return numEffectSlots; }
    virtual juce::String getEffectSlotParameterPrefix () const { return "effectSlot"; }
    virtual juce::String getEffectsEnabledParameterId () const { return "effectsEnabled"; }
    virtual juce::StringArray getEffectChainNames () const { return {}; }
    virtual bool canInsertEffect (InstrumentEffectType) const { return true; }
    virtual void processBlockHook (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
    virtual void afterPresetRestored () {}
    // Called for every stereo sample before the built-in effects, unless the
    // traits set runsSampleHook to false (this instrument does: it is empty).
    virtual void processSampleHook (float& left, float& right);

    //==========================================================================
    // Lookups by ID search the host-visible tree first, then the hidden one.
    juce::RangedAudioParameter* getParameter (const juce::String& id) const;
    juce::RangedAudioParameter* getParameter (const juce::String& id)
    {
        return static_cast<const CommonSynthProcessor&> (*this).getParameter (id);
    }
    // Declared again only so that the lookup by ID does not hide the
    // framework's (deprecated) lookup by index.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    [[deprecated]] float getParameter (int index) override { return juce::AudioProcessor::getParameter (index); }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    std::atomic<float>* getRawParameterValue (const juce::String& id) const;

    juce::AudioProcessorValueTreeState& getMainTree () { return mainTree; }
    juce::AudioProcessorValueTreeState& getInternalTree () { return internalTree; }
    const juce::AudioProcessorValueTreeState& getMainTree () const { return mainTree; }
    const juce::AudioProcessorValueTreeState& getInternalTree () const { return internalTree; }

    // Every parameter of both trees as one "PARAMETERS" tree: the host-visible
    // "PARAM" children first, then the hidden ones.
    juce::ValueTree copyCombinedState () override;
    // Sets both trees from a combined state (parameters it does not mention
    // return to their defaults) and makes the next block snap its smoothers.
    void restoreCombinedState (const juce::ValueTree& state);

    bool isEffectsPinned () const { return effectsPinned; }
    bool isSequencerPinned () const { return sequencerPinned; }
    CurrentPresetRecord& getCurrentPreset () override { return currentPreset; }
    PresetLibraryCache& getPresetLibraryCache () override { return presetLibraryCache; }
    juce::RangedAudioParameter* findPresetParameter (const juce::String& id) override { return getParameter (id); }
    const juce::AudioProcessor& getPresetProcessor () const override { return *this; }

    // Adds an effect behind slot afterIndex (-1: at the front of the chain).
    bool insertEffect (int afterIndex, InstrumentEffectType type, int* newIndex = nullptr);
    // The effect type of slot index 0..7; None for other indices.
    InstrumentEffectType getEffectSlotType (int index) const;
    // Puts a type into a slot with the type's starting Device and knobs A..P
    // (Mix and the flags stay); false, writing nothing, for a bad slot, None,
    // a refused type or a missing Type parameter.
    bool setEffectSlotType (int index, InstrumentEffectType type);

    const juce::ValueTree& getDefaultState () const { return presetLoader.defaultState (); }

    //==========================================================================
    // Loading a library preset into the running instrument (message thread).
    // The editor raises presetFadeRequested, waits until this says the output
    // is silent or the audio thread idle, loads, then clears the request.
    bool isReadyForPresetLoad () const;
    // Finds the preset in the library by its IDs, reads, checks and applies
    // it and makes it the current preset. Changes nothing when any step
    // refuses, and says why.
    juce::Result loadLibraryPreset (const juce::String& presetId, const juce::String& bankId);
    // Checks a parsed preset and replaces the parameter state with it merged
    // onto the defaults; true when the state was replaced.
    bool applyPresetXml (const juce::XmlElement& preset);
    // The same, giving the reason of a refusal (empty when the state was replaced).
    juce::String applyPresetXmlWithReason (const juce::XmlElement& preset);
    // The defaults overwritten by the preset's values (snapped into each
    // range), with the per-user input settings, the output level and the
    // pinned groups taken from the current state. Invalid when the preset or
    // the default state is.
    juce::ValueTree buildPresetLoadState (const juce::ValueTree& preset);
    // Makes the record the current preset, one field at a time, and tells the
    // host that the program (its name) changed.
    void setCurrentPreset (const PresetInfo& preset) override;
    // Further IDs that the effects pin keeps.
    virtual bool isPinnedEffectParameter (const juce::String&) const { return false; }

    //==========================================================================
    // Engine snapshot: parameters, their modulation and the expression sources
    // into the engine record, the gain targets, effect flags and slot records.
    // Audio thread; block processing calls it after its change test.
    void updateEngineSettings () noexcept
    {
        EngineSnapshotContext context;
        context.settings = &engineBlock.settings;
        context.voices = engineBlock.voices.data ();
        context.numVoices = (int)engineBlock.voices.size ();
        context.mainTree = &mainTree;
        context.smoothing = &smoothingRegistry;
        context.envelopeRanges = envelopeRanges;
        context.smoothedWheel = snapshotWheel;
        context.smoothedExpression = snapshotExpression;
        context.swell = swellValue.load (std::memory_order_relaxed);
        context.lfo = lfoValue.load (std::memory_order_relaxed);
        context.parametersChanged = &parametersChanged;
        context.instrumentLevelTarget = &instrumentLevelTarget;
        context.masterVolumeTarget = &masterVolumeTarget;
        context.effectsEnabled = effectChain.enabledFlag ();
        context.limiterEnabled = &limiterEnabledFlag;
        context.slotSettings = effectChain.slotSettings ();
        context.slotPointers = effectChain.slotParameterPointers ();
        context.numSlots = numEffectSlots;
        context.readFMEngineSettings = &Traits::readEngineSettings;
        engineSnapshot.update (context);
    }

    // The fixed modulation source of a control, for MIDI learn; null when the
    // control has no Mode family.
    std::atomic<float>* findModulationModeEntry (const juce::String& parameterId, const juce::String& modeId) const
    {
        return readerCaches.findModulationModeEntry (parameterId, modeId);
    }

    // Message-thread forms of the snapshot's unlogged reads.
    float readSmoothedParameter (const juce::String& id)
    {
        return readUnloggedParameter (&smoothingRegistry, readerCaches.resolveValue (id, &mainTree));
    }
    ModulationAssignment readModeAssignment (const juce::String& modeId)
    {
        return readUnloggedModeAssignment (&smoothingRegistry, readerCaches.resolveModeFamily (modeId, &mainTree));
    }

    //==========================================================================
    // MIDI learn (message thread unless noted).

    // The first entry learned on or learning for that parameter, or null.
    MidiLearnAssignment* findMidiLearnAssignment (const juce::String& parameterId);
    // Claims the first free entry for the parameter (its controller stays as it
    // was); null when all entries are in use.
    MidiLearnAssignment* assignMidiLearnSlot (const juce::String& parameterId, const juce::String& modeId);
    // Writes every learned entry to the per-user MIDI-learn file now.
    void collectMidiLearnAssignments ();
    // Writes the file only when a controller number changed since the last write
    // (a learn completed on the audio thread reaches the file this way).
    void saveMidiLearnAssignments ();
    // Fills the table from the per-user file (construction).
    void loadMidiLearnAssignments ();

    // The operations of a control's learn badge. Start: the control's entry
    // waits for the next controller (null and nothing changes when the table is
    // full). Enable: switches a learned entry on or off and saves. Cancel: frees
    // the entry when it is still waiting, and saves.
    MidiLearnAssignment* startMidiLearn (const juce::String& parameterId, const juce::String& modeId);
    void setMidiLearnEnabled (const juce::String& parameterId, bool on);
    void cancelMidiLearn (const juce::String& parameterId);
    int indexOfMidiLearnAssignment (const MidiLearnAssignment* entry) const noexcept;

    // Audio thread: one controller message of the host's or device's MIDI.
    void applyMidiLearnController (int controller, int value) noexcept;

    //==========================================================================
    // Block processing (audio thread unless noted).

    // Hard reset: every voice stops at once and the held-note stacks empty.
    void resetAllVoices () noexcept;
    // Soft release: the playable voices fade out over fadeSamples; tail voices finish.
    void fadeOutAllVoices (int fadeSamples) noexcept;

    // The host's tempo when it sends one, else the standalone tempo; 30..300 BPM.
    float currentTempoBpm () const noexcept;

    // Runs the engine snapshot with the current expression input, wheel and
    // expression, and remembers which sources it used.
    void runEngineSnapshot () noexcept;
    // Smoothed wheel, smoothed expression, and the highest pressure and slide of
    // the active voices (a centred slide counted from its centre).
    std::array<float, 4> getModulationSourceLevels () const noexcept;

    // The deepest gain reduction of the output limiter, in dB (0 when it never
    // acted), since the last clear: how far a sound leans on the ceiling.
    // Any thread.
    float getLimiterGainReductionPeakDb () const noexcept
    {
        return std::max (0.0f, -20.0f * std::log10 (std::max (limiterLowestGain.load (), 1.0e-6f)));
    }
    void clearLimiterGainReductionPeak () noexcept { limiterLowestGain.store (1.0f); }

    // Built-in echo, phaser, flanger and reverb, then the eight slots.
    void processEffects (juce::AudioBuffer<float>& buffer, float tempoBpm) noexcept;
    // Output samples and voice records for the visualization, while it is shown.
    void publishDisplayData (const juce::AudioBuffer<float>& buffer) noexcept;

    //==========================================================================
    // MIDI and MPE input.
    void handleMidiMessage (const juce::MidiMessage& message, int samplePosition, bool fromUserInterface) noexcept;
    // The input parameters into the handler's copy and the MPE zones.
    void updateExpressionInputConfig () noexcept;

    // For the on-screen keyboard and pads (message thread; read the parameters).
    int getSlideController () const;
    int getActivePitchBendRange () const;
    int getMpeMemberChannel (int index) const;

    //==========================================================================
    // Voice allocation and the render loop.
    void noteOn (int channel, int note, int velocity, bool fromUserInterface) noexcept;
    void noteOff (int channel, int note, int velocity) noexcept;
    int startNote (int velocity, int note, int channel, bool legato) noexcept;
    int chooseVoice () noexcept;
    int moveVoiceToTailSlot (int slot) noexcept;
    void spreadPanByPitchOrder () noexcept;
    // Renders in steps of at most 32 samples, taking a new engine snapshot
    // before a step when a source it used has moved.
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

private:
    // The steps of one block, in order.
    bool followPowerSwitch () noexcept; // false, after silencing, while the power is off
    void followHostTransport () noexcept;
    void snapshotBlockStart () noexcept;
    void followPlayModeChanges () noexcept;
    void rememberSnapshotSources () noexcept;
    // A new engine snapshot when a source the last one used has moved.
    void snapshotWhenSourcesMoved () noexcept;
    void playUserInterfaceNotes () noexcept;
    void generateNotes (juce::MidiBuffer& midi, int numSamples);
    void renderVoicesBetweenEvents (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void handleProgramAndLearnEvents (juce::MidiBufferIterator begin, juce::MidiBufferIterator end) noexcept;
    void followProgramChange (int program) noexcept;
    // Passes the group's events through the MIDI channel filter to the handler.
    void handleChannelEvents (juce::MidiBufferIterator begin, juce::MidiBufferIterator end, int samplePosition,
                              int midiChannelChoice) noexcept;
    void applyOutputGains (juce::AudioBuffer<float>& buffer) noexcept;
    void applyPresetFade (juce::AudioBuffer<float>& buffer) noexcept;
    void meterOutput (const juce::AudioBuffer<float>& buffer) noexcept;
    void measureCpuLoad (std::int64_t startTicks, int numSamples) noexcept;
    void resolveBlockParameterPointers ();
    // Where held keys go while the arpeggiator or the sequencer runs.
    void routeHeldNote (const juce::MidiMessage& message, int channel) noexcept;
    bool isArpeggiatorOrSequencerOn () const noexcept
    {
        return BlockParameterPointers::isOn (blockParameters.arpOn) ||
               BlockParameterPointers::isOn (blockParameters.seqOn);
    }

    juce::RangedAudioParameter* arpOnParameter = nullptr;
    juce::RangedAudioParameter* seqOnParameter = nullptr;

    void bindMidiLearnTable ();

public:
    // Parameters the instrument changed of its own accord whose new value the
    // host still has to hear from the message thread.
    DeferredHostNotifications hostNotifications;

    // Learned controllers and the per-user MIDI-learn file.
    MidiLearnTable midiLearn;
    // The table's entries and the entry waiting for a controller, under the
    // names the interface reads them by (the audio thread reads only atomics).
    std::array<MidiLearnAssignment, numMidiLearnAssignments>& midiLearnAssignments = midiLearn.entries;
    std::atomic<int>& pendingLearnSlot = midiLearn.pendingSlot;

private:
    InternalParameterProcessor internalProcessor;

public:
    juce::AudioProcessorValueTreeState internalTree;
    juce::AudioProcessorValueTreeState mainTree;

    // The envelope offset controls, read by the engine snapshot.
    const juce::String envelopeParameterIds[8]{"attackTime", "decayTime", "sustainLevel", "releaseTime",
                                               "attackMode", "decayMode", "sustainMode",  "releaseMode"};
    std::pair<float, float> envelopeRanges[4]{};

    // Parameter-pointer cache and modulation-mode table, filled once in construction.
    EngineParameterCaches readerCaches;

    ParameterSmoothingRegistry smoothingRegistry;
    std::atomic<bool> smoothersNeedReset{false};
    std::atomic<bool> engineSnapshotDirty{false};
    bool parametersChanged = true;

    // The engine record with the 20 voices, and the snapshot that writes it with
    // its read logs. The MIDI side sets the smoothed wheel and expression it uses.
    EngineBlock engineBlock;
    EngineSnapshot engineSnapshot;
    float snapshotWheel = 0.0f;
    float snapshotExpression = 0.0f;

    // Owned here, filled and read only by the preset library, under its lock.
    PresetLibraryCache presetLibraryCache;

    // Finds, checks and merges library presets onto the layout defaults.
    PresetLoader presetLoader{*this};
    CurrentPresetRecord currentPreset;
    std::atomic<int> programChangeStep{0};

    UiMidiQueue uiMidiQueue;

    bool limiterEnabledFlag = true;
    // The built-in effects and the eight slots behind the voices.
    EffectChain effectChain;

    double sampleRate = 44100.0;
    std::atomic<bool> resetRequested{false};

    // Which voice plays a note, the voices' fades, and their render.
    VoiceAllocator voiceAllocator{engineBlock.voices, engineBlock.settings};

    // MIDI input: controllers, per-channel expression and MPE zones, the
    // handler's copy of the input parameters, and what generated notes get.
    MidiInputHandler midiInput{engineBlock.voices, engineBlock.settings};

    // Display data for the editor.
    std::unique_ptr<ScopeBuffer> scopeBuffer;

    std::atomic<float> outputPeak{0.0f};
    std::atomic<float> outputPeakHold{0.0f};
    float instrumentLevelTarget = 1.0f;
    float masterVolumeTarget = 1.0f;
    juce::SmoothedValue<float> instrumentLevelGain;
    juce::SmoothedValue<float> masterVolumeGain;
    MasterLimiter masterLimiter;
    // The smallest gain the limiter applied since the last clear.
    std::atomic<float> limiterLowestGain{1.0f};
    // The host hears of the look-ahead and the linear-phase EQ slots' delay.
    int signalPathLatencySamples () const noexcept;
    // The reported latency is set by prepare (on the host's thread, which in
    // a plug-in need not be the message thread) and by the follower's timer
    // (on the message thread); the lock keeps the two from crossing.
    juce::CriticalSection latencyLock;
    LatencyFollower latencyFollower{[this] (int samples)
                                    {
                                        const juce::ScopedLock held (latencyLock);
                                        if (samples != getLatencySamples ())
                                            setLatencySamples (samples);
                                    }};
    juce::SmoothedValue<float> presetFadeGain{1.0f};
    std::atomic<bool> presetFadeRequested{false};
    std::atomic<bool> presetFadeComplete{false};
    juce::CriticalSection stateLock;
    std::atomic<std::int64_t> blockStartTime{0};

    // Records the final output to WAV; block processing hands it every block.
    LiveExportRecorder liveExportRecorder;

    // Global modulation sources: the tempo-synced LFO and the swell ramp.
    float lfoPhase = 0.0f;
    float swellPhase = 1.0f;
    std::atomic<float> lfoValue{0.0f};
    std::atomic<float> swellValue{1.0f};

    // The seven modulation source levels as the editor shows them, each 0..1,
    // written once per block: pressure, slide and velocity the highest of the
    // active voices, wheel and expression smoothed.
    struct ModulationSourceLevels
    {
        std::atomic<float> pressure{0.0f}, slide{0.0f}, wheel{0.0f}, expression{0.0f}, velocity{0.0f}, swell{0.0f},
            lfo{0.0f};
    };
    ModulationSourceLevels modulationSourceLevels;
    void publishModulationSourceLevels () noexcept;

    bool effectsPinned = false;
    bool sequencerPinned = false;
    std::atomic<float> cpuLoadPercent{0.0f};
    std::atomic<float> cpuLoadPeak{0.0f};

    BlockParameterPointers blockParameters;
    ModulationSourceParameters modulationSourceParameters;

    // The note generators: their held keys, timing and the notes they sound.
    ArpeggiatorState arpeggiatorState;
    SequencerState sequencerState;

private:
    // What block processing remembers from one block to the next: the last
    // program number, the transport, the play mode and the power switch, and
    // when the render loop takes a new snapshot between its steps.
    int lastProgramNumber = -1;
    bool transportWasPlaying = false;
    bool lastArpOn = false;
    bool lastSeqOn = false;
    bool lastMonoMode = false;
    bool powerWasOn = true;
    SnapshotTrigger snapshotTrigger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonSynthProcessor)
};

// Writes a plain value to the parameter of that ID inside a change gesture, so
// that the host records it as an edit; IDs without a parameter are skipped.
template <typename Traits>
void setParameterValueWithGesture (CommonSynthProcessor<Traits>& processor, const juce::String& id, float value);

// The same write without the gesture.
template <typename Traits>
void setParameterValueWithoutGesture (CommonSynthProcessor<Traits>& processor, const juce::String& id, float value);

// Gain of a level in dB; -100 dB and below is silence.
float decibelsToGain (float decibels);
} // namespace kelvo
