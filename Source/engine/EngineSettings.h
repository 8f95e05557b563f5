#pragma once

#include "engine/FMEngineTypes.h"

#include <cstdint>

namespace kelvo
{
struct FMVoiceControlFrame;

// The per-block engine record in engine units. Every voice reads it per sample;
// only the engine snapshot writes it (and, for the last note frequency, the pitch
// bend and centred slide, the MIDI side of block processing).
//
// Controls that a voice scales by its own pressure, slide or velocity travel
// through the 44 modulation slots: per-note source flags, the value at full
// per-note amount (or the finished value) and the value at zero per-note amount.
struct EngineSettings
{
    static constexpr int modulationSlotCount = 44;

    // Slot numbers of the global controls; the FM transfer uses its own among 6..43.
    enum Slot
    {
        vibratoSlot = 0,
        bendUpSlot = 1,
        bendDownSlot = 2,
        filterCutoffSlot = 3,
        filterResonanceSlot = 4,
        driveSlot = 5,
        modSlot = 7,
        pwmSlot = 10,
        detuneSpreadSlot = 14,
        panSpreadSlot = 15,
        harmonicSoloSlot = 20,
        stereoWidthSlot = 31
    };

    EngineSettings ();

    float releaseTailSeconds = 2.0f;
    float velocitySensitivity = 1.0f;

    // FM sound values.
    float toneAmount = 0.65f;
    float modAmount = 0.55f;

    float glideSeconds = 0.06f;
    bool glideEnabled = false;
    double lastNoteFrequency = 440.0;

    bool pressureFlag[modulationSlotCount];
    bool slideFlag[modulationSlotCount];
    bool velocityFlag[modulationSlotCount];
    float slotTarget[modulationSlotCount];
    bool slotActive[modulationSlotCount];
    float vibratoRateHz = 6.0f;
    float slotBase[modulationSlotCount];

    double pitchBend = 0.0;
    bool centredSlide = false;
    int32_t panSpreadMode = 0;

    float filterCutoff = 100.0f;
    bool filterEnabled = true;
    float filterResonance = 0.0f;
    bool resonanceEnabled = true;
    float drive = 0.0f;
    bool driveEnabled = true;

    bool echoOn = false;
    float echoTimeMs = 250.0f;
    float echoFeedback = 35.0f;
    float echoMix = 30.0f;

    bool phaserOn = false;
    float phaserRate = 0.4f;
    float phaserDepth = 60.0f;
    float phaserMix = 50.0f;

    bool flangerOn = false;
    float flangerRate = 0.25f;
    float flangerDepth = 60.0f;
    float flangerMix = 50.0f;

    bool reverbOn = false;
    float reverbSize = 65.0f;
    float reverbDecay = 2.5f;
    float reverbMix = 30.0f;

    bool monoMode = false;
    bool monoRetrigger = false;

    // FM engine selection and routing.
    int32_t engineOperatorCount = 4;
    int32_t twoOperatorAlgorithmNumber = 1;
    bool twoOperatorCustom = false;
    TwoOperatorPlan twoOperatorPlan;
    PerNoteValue twoOperatorRoutingValues[2][2];
    bool twoOperatorRoutingModulated = false;
    int32_t sixOperatorAlgorithmNumber = 32;
    bool sixOperatorCustom = false;
    SixOperatorPlan sixOperatorPlan;
    int32_t sixOperatorFeedbackLevel = 0;
    float sixOperatorGain = 0.13f;
    SixOperatorValues sixOperatorValues[6];
    float velocitySensitivities[6] = {};
    PerNoteValue sixOperatorOutputLevels[6];
    SixOperatorModulation sixOperatorModulation[6];
    PerNoteValue sixOperatorRoutingValues[6][6];
    bool sixOperatorRoutingPerNote = false;
    uint64_t routingSignature = 0;
    FourOperatorRecords fourOperator;
    PerNoteValue fourOperatorRoutingValues[4][4];
    bool fourOperatorConnections[4][4] = {};
    bool fourOperatorOutputs[4] = {};

    float attackScale = 1.0f;
    float decayScale = 1.0f;
    float sustainOffset = 0.0f;
    float releaseScale = 1.0f;

    bool slotHasPerNoteFlag (int slot) const noexcept
    {
        return pressureFlag[slot] || slideFlag[slot] || velocityFlag[slot];
    }

    // Moves from base (zero per-note amount) to target (full per-note amount) by the
    // largest of the voice's own enabled sources. Defined beside the voice's control
    // frame, which this record does not need to know.
    double voiceModulatedValue (int slot, const FMVoiceControlFrame& frame, double base, double target) const noexcept;
};
} // namespace kelvo
