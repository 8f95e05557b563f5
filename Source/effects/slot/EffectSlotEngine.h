#pragma once

#include "effects/catalogue/EffectTypeTable.h"
#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"

#include "effects/creative/CreativeEffectEngines.h"
#include "effects/dynamics/AmpEffectEngines.h"
#include "effects/dynamics/CompressorEffectEngines.h"
#include "effects/dynamics/DistortionEffectEngines.h"
#include "effects/dynamics/ExciterEffectEngines.h"
#include "effects/dynamics/LimiterEffectEngines.h"
#include "effects/dynamics/NoiseGateEffectEngines.h"
#include "effects/dynamics/SaturationEffectEngines.h"
#include "effects/filter/EqEffectEngines.h"
#include "effects/filter/FilterEffectEngines.h"
#include "effects/lofi/LoFiEffectEngines.h"
#include "effects/modulation/ChorusEffectEngines.h"
#include "effects/modulation/CombModulatorEffectEngines.h"
#include "effects/modulation/DopplerOrbitEffectEngines.h"
#include "effects/modulation/DoublerEffectEngines.h"
#include "effects/modulation/FlangerEffectEngines.h"
#include "effects/modulation/FrequencyShifterEffectEngines.h"
#include "effects/modulation/PannerEffectEngines.h"
#include "effects/modulation/PhaseModulatorEffectEngines.h"
#include "effects/modulation/PhaserEffectEngines.h"
#include "effects/modulation/RingModEffectEngines.h"
#include "effects/modulation/RotarySpeakerEffectEngines.h"
#include "effects/modulation/ScannerEffectEngines.h"
#include "effects/modulation/TremoloEffectEngines.h"
#include "effects/modulation/VibratoEffectEngines.h"
#include "effects/pitch/OctaverEngines.h"
#include "effects/pitch/PitchCorrectionEffectEngines.h"
#include "effects/pitch/PitchHarmonyEffectEngines.h"
#include "effects/pitch/PitchShiftEffectEngines.h"
#include "effects/time/DelayEffectEngines.h"
#include "effects/time/ReverbEffectEngines.h"
#include "effects/utility/UtilityEffectEngines.h"

#include <array>
#include <cstdint>

namespace kelvo
{
// One insert slot: the state of every effect engine side by side, so a slot
// can change type or device from one sample to the next without constructing,
// allocating or resetting anything. Smooths the mix into a gain, bypasses a
// slot whose gain is negligible, and puts a slot to sleep once its input has
// been silent for the type's tail.
struct EffectSlotEngine
{
    EffectSlotEngine () = default;

    // Sizes and clears every engine for the rate (message thread). Also what a
    // slot falling asleep amounts to, done there without re-preparing groups
    // that are already in their prepared state.
    void prepare (double sampleRate);

    // One stereo sample in place. `activity` may be null outside the processor.
    void processSample (const EffectSlotSettings& settings, float& left, float& right, double sampleRate, float bpm,
                        float lastNoteOnHz, const VoiceActivitySnapshot* activity) noexcept;

    // numSamples stereo samples in place, the same as processSample on each of
    // them in turn, except that the block's note events in `activity` reach only
    // its first sample.
    void processBlock (const EffectSlotSettings& settings, float* left, float* right, int numSamples,
                       double sampleRate, float bpm, float lastNoteOnHz,
                       const VoiceActivitySnapshot* activity) noexcept;

    // Silence tail of a type in seconds (the type table's).
    static double tailSeconds (uint32_t type) noexcept;

    // Delay time in seconds: the synced division length at the tempo when the
    // tempo-sync flag is set, else 20 ms .. 1 s from knob A.
    static float delayTimeSeconds (const EffectSlotSettings& settings, float bpm) noexcept
    {
        return kelvo::delayTimeSeconds (settings, bpm);
    }

    // Mode 0..6 from a knob in percent (ties to even: 75 -> 4, 25 -> 2).
    static int modeFromKnob (float percent) noexcept;

    bool isAsleep () const noexcept { return asleep; }

    uint64_t typeMask = ~uint64_t{0};

    DelayEffectEngines delay;
    PhaserEffectEngines phaser;
    FlangerEffectEngines flanger;
    ChorusEffectEngines chorus;
    ReverbEffectEngines reverb;
    EqEffectEngines eq;
    RingModEffectEngines ringMod;
    DoublerEffectEngines doubler;
    CompressorEffectEngines compressor;
    PitchShiftEffectEngines pitchShift;
    PitchHarmonyEffectEngines pitchHarmony;
    OctaverEngines octaver;
    SaturationEffectEngines saturation;
    AmpEffectEngines amp;
    ExciterEffectEngines exciter;
    DistortionEffectEngines distortion;
    FilterEffectEngines filter;
    TremoloEffectEngines tremolo;
    RotarySpeakerEffectEngines rotarySpeaker;
    NoiseGateEffectEngines noiseGate;
    LimiterEffectEngines limiter;
    PitchCorrectionEffectEngines pitchCorrection;
    CreativeEffectEngines creative;
    LoFiEffectEngines loFi;
    UtilityEffectEngines utility;
    VibratoEffectEngines vibrato;
    FrequencyShifterEffectEngines frequencyShifter;
    ScannerEffectEngines scanner;
    DopplerOrbitEffectEngines dopplerOrbit;
    PannerEffectEngines panner;
    PhaseModulatorEffectEngines phaseModulator;
    CombModulatorEffectEngines combModulator;

    float mixGain = 0.0f;
    float mixCoefficient = 0.0f;
    double lastSampleRate = 0.0;
    int32_t silentSamples = 0;
    bool asleep = false;

private:
    // The type table, bound at construction; rowOf gives None's row for a
    // value outside the catalogue.
    const EffectTypeRow* typeRows = effectTypeRows ();
    const EffectTypeRow& rowOf (uint32_t type) const noexcept
    {
        return typeRows[type < (uint32_t)instrumentEffectTypeCount ? type : 0];
    }

    // Bookkeeping that lets falling asleep clear only what ran.
    uint64_t groupsRunSincePrepare = 0;
    std::array<double, effectEngineGroupCount> groupPreparedRate{};

    void fallAsleep (double sampleRate) noexcept;
    // One sample of the mix gain's smoothing and the silence detector: whether
    // the engine runs on the sample.
    bool gainAndSilenceLetSampleThrough (float left, float right, float target, int32_t tailSamples,
                                         double sampleRate) noexcept;

    // What the engines of a block share: the engine, the smoothing target,
    // the tail and the contexts of the first and of the later samples.
    struct BlockPlan
    {
        int engine = 0;
        float target = 0.0f;
        int32_t tailSamples = 0;
        double sampleRate = 44100.0;
        const EffectProcessContext* first = nullptr;
        const EffectProcessContext* later = nullptr;
        bool firstAlone = false; // the first sample's context differs from the later ones'
    };

    // Runs the block through one engine group: the gain and the silence
    // detector per sample, the engine over each run of samples it processes
    // (at most segmentLength at a time), a fall asleep between two runs.
    template <typename Group>
    void runGroupBlock (Group& engines, EffectEngineGroup group, const EffectSlotSettings& settings, float* left,
                        float* right, int numSamples, const BlockPlan& plan) noexcept;

    template <typename Function> void withGroup (EffectEngineGroup group, Function&& f)
    {
        using G = EffectEngineGroup;
        switch (group)
        {
        case G::delay:
            f (delay);
            break;
        case G::phaser:
            f (phaser);
            break;
        case G::flanger:
            f (flanger);
            break;
        case G::chorus:
            f (chorus);
            break;
        case G::reverb:
            f (reverb);
            break;
        case G::eq:
            f (eq);
            break;
        case G::ringMod:
            f (ringMod);
            break;
        case G::doubler:
            f (doubler);
            break;
        case G::compressor:
            f (compressor);
            break;
        case G::pitchShift:
            f (pitchShift);
            break;
        case G::pitchHarmony:
            f (pitchHarmony);
            break;
        case G::octaver:
            f (octaver);
            break;
        case G::saturation:
            f (saturation);
            break;
        case G::amp:
            f (amp);
            break;
        case G::exciter:
            f (exciter);
            break;
        case G::distortion:
            f (distortion);
            break;
        case G::filter:
            f (filter);
            break;
        case G::tremolo:
            f (tremolo);
            break;
        case G::rotarySpeaker:
            f (rotarySpeaker);
            break;
        case G::noiseGate:
            f (noiseGate);
            break;
        case G::limiter:
            f (limiter);
            break;
        case G::pitchCorrection:
            f (pitchCorrection);
            break;
        case G::creative:
            f (creative);
            break;
        case G::loFi:
            f (loFi);
            break;
        case G::utility:
            f (utility);
            break;
        case G::vibrato:
            f (vibrato);
            break;
        case G::frequencyShifter:
            f (frequencyShifter);
            break;
        case G::scanner:
            f (scanner);
            break;
        case G::dopplerOrbit:
            f (dopplerOrbit);
            break;
        case G::panner:
            f (panner);
            break;
        case G::phaseModulator:
            f (phaseModulator);
            break;
        case G::combModulator:
            f (combModulator);
            break;
        case G::none:
            break;
        }
    }
};
} // namespace kelvo
