#pragma once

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
    // The engine groups in preparation order. Each one is guarded by one bit
    // of typeMask (groupTypeBit).
    enum Group
    {
        delayGroup,
        phaserGroup,
        flangerGroup,
        chorusGroup,
        reverbGroup,
        eqGroup,
        ringModGroup,
        doublerGroup,
        compressorGroup,
        pitchShiftGroup,
        pitchHarmonyGroup,
        octaverGroup,
        saturationGroup,
        ampGroup,
        exciterGroup,
        distortionGroup,
        filterGroup,
        tremoloGroup,
        rotarySpeakerGroup,
        noiseGateGroup,
        limiterGroup,
        pitchCorrectionGroup,
        creativeGroup,
        loFiGroup,
        utilityGroup,
        vibratoGroup,
        frequencyShifterGroup,
        scannerGroup,
        dopplerOrbitGroup,
        pannerGroup,
        phaseModulatorGroup,
        combModulatorGroup,
        groupCount
    };

    static constexpr std::array<int, groupCount> groupTypeBit{1,  3,  4,  5,  2,  14, 9,  6,  11, 10, 25,
                                                              26, 27, 28, 29, 12, 13, 8,  7,  15, 16, 45,
                                                              46, 17, 39, 19, 20, 21, 22, 44, 23, 24};

    EffectSlotEngine () = default;

    // Sizes and clears every engine for the rate (message thread). Also what a
    // slot falling asleep amounts to, done there without re-preparing groups
    // that are already in their prepared state.
    void prepare (double sampleRate);

    // One stereo sample in place. `activity` may be null outside the processor.
    void processSample (const EffectSlotSettings& settings, float& left, float& right, double sampleRate, float bpm,
                        float lastNoteOnHz, const VoiceActivitySnapshot* activity) noexcept;

    // Silence tail of a type in seconds.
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
    // Bookkeeping that lets falling asleep clear only what ran.
    uint64_t groupsRunSincePrepare = 0;
    std::array<double, groupCount> groupPreparedRate{};

    void fallAsleep (double sampleRate) noexcept;
    void dispatch (const EffectSlotSettings& settings, float& left, float& right,
                   const EffectProcessContext& context) noexcept;

    template <typename Function> void withGroup (int group, Function&& f)
    {
        switch (group)
        {
        case delayGroup:
            f (delay);
            break;
        case phaserGroup:
            f (phaser);
            break;
        case flangerGroup:
            f (flanger);
            break;
        case chorusGroup:
            f (chorus);
            break;
        case reverbGroup:
            f (reverb);
            break;
        case eqGroup:
            f (eq);
            break;
        case ringModGroup:
            f (ringMod);
            break;
        case doublerGroup:
            f (doubler);
            break;
        case compressorGroup:
            f (compressor);
            break;
        case pitchShiftGroup:
            f (pitchShift);
            break;
        case pitchHarmonyGroup:
            f (pitchHarmony);
            break;
        case octaverGroup:
            f (octaver);
            break;
        case saturationGroup:
            f (saturation);
            break;
        case ampGroup:
            f (amp);
            break;
        case exciterGroup:
            f (exciter);
            break;
        case distortionGroup:
            f (distortion);
            break;
        case filterGroup:
            f (filter);
            break;
        case tremoloGroup:
            f (tremolo);
            break;
        case rotarySpeakerGroup:
            f (rotarySpeaker);
            break;
        case noiseGateGroup:
            f (noiseGate);
            break;
        case limiterGroup:
            f (limiter);
            break;
        case pitchCorrectionGroup:
            f (pitchCorrection);
            break;
        case creativeGroup:
            f (creative);
            break;
        case loFiGroup:
            f (loFi);
            break;
        case utilityGroup:
            f (utility);
            break;
        case vibratoGroup:
            f (vibrato);
            break;
        case frequencyShifterGroup:
            f (frequencyShifter);
            break;
        case scannerGroup:
            f (scanner);
            break;
        case dopplerOrbitGroup:
            f (dopplerOrbit);
            break;
        case pannerGroup:
            f (panner);
            break;
        case phaseModulatorGroup:
            f (phaseModulator);
            break;
        case combModulatorGroup:
            f (combModulator);
            break;
        default:
            break;
        }
    }
};
} // namespace kelvo
