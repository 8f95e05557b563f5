#include "effects/slot/EffectSlotEngine.h"

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/TempoSyncDivisions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo
{
namespace
{
// Below this magnitude a sample counts as silence, and a mix gain as off.
constexpr float quietLevel = 0.00001f;

constexpr uint64_t bit (int n) noexcept
{
    return uint64_t{1} << n;
}

int clampDevice (int32_t device, int engineCount) noexcept
{
    return std::clamp ((int)device, 0, engineCount - 1);
}

bool allFinite (const EffectSlotSettings& s) noexcept
{
    if (!std::isfinite (s.mix))
        return false;
    for (float v : s.macros)
        if (!std::isfinite (v))
            return false;
    return true;
}

// Non-finite knob or mix values (a broken automation curve, a bad state)
// count as 0 so that no engine ever sees them.
EffectSlotSettings withFiniteValues (EffectSlotSettings s) noexcept
{
    if (!std::isfinite (s.mix))
        s.mix = 0.0f;
    for (float& v : s.macros)
        if (!std::isfinite (v))
            v = 0.0f;
    return s;
}
} // namespace

double EffectSlotEngine::tailSeconds (uint32_t type) noexcept
{
    switch (type)
    {
    case 1:
        return 6.0;
    case 2:
        return 8.0;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 24:
        return 0.5;
    case 10:
    case 25:
        return 1.0;
    default:
        return 0.05;
    }
}

int EffectSlotEngine::modeFromKnob (float percent) noexcept
{
    const float scaled = std::clamp (percent, 0.0f, 100.0f) * 0.01f * 6.0f;
    return std::min ((int)std::nearbyint (scaled), 6);
}

void EffectSlotEngine::prepare (double sampleRate)
{
    mixGain = 0.0f;
    silentSamples = 0;
    asleep = false;
    for (int g = 0; g < groupCount; ++g)
    {
        if ((typeMask & bit (groupTypeBit[(size_t)g])) == 0)
            continue;
        withGroup (g, [sampleRate] (auto& group) { group.prepare (sampleRate); });
        groupPreparedRate[(size_t)g] = sampleRate;
    }
    groupsRunSincePrepare = 0;
}

// Falling asleep leaves every engine as a full prepare would, but only the
// groups that ran since their last preparation are cleared, and only a group
// last prepared at another rate is prepared again: a full prepare would
// zero-fill megabytes of buffers inside one sample's call.
void EffectSlotEngine::fallAsleep (double sampleRate) noexcept
{
    mixGain = 0.0f;
    silentSamples = 0;
    for (int g = 0; g < groupCount; ++g)
    {
        if ((typeMask & bit (groupTypeBit[(size_t)g])) == 0)
            continue;
        if (groupPreparedRate[(size_t)g] != sampleRate)
        {
            withGroup (g, [sampleRate] (auto& group) { group.prepare (sampleRate); });
            groupPreparedRate[(size_t)g] = sampleRate;
        }
        else if ((groupsRunSincePrepare & bit (g)) != 0)
        {
            withGroup (g, [] (auto& group) { group.reset (); });
        }
    }
    groupsRunSincePrepare = 0;
    asleep = true;
}

void EffectSlotEngine::processSample (const EffectSlotSettings& rawSettings, float& left, float& right,
                                      double sampleRate, float bpm, float lastNoteOnHz,
                                      const VoiceActivitySnapshot* activity) noexcept
{
    const bool finite = allFinite (rawSettings);
    EffectSlotSettings finiteCopy;
    if (!finite)
        finiteCopy = withFiniteValues (rawSettings);
    const EffectSlotSettings& settings = finite ? rawSettings : finiteCopy;
    const uint32_t type = settings.type;

    float target = 0.0f;
    if (type == 14)
        target = settings.mix > 0.0f ? 1.0f : 0.0f;
    else if (type != 0)
        target = settings.mix * 0.01f;
    target = std::clamp (target, 0.0f, 1.0f);

    if (std::abs (sampleRate - lastSampleRate) > std::numeric_limits<double>::epsilon ())
    {
        lastSampleRate = sampleRate;
        mixCoefficient = 1.0f - std::exp (-1.0f / (0.02f * (float)sampleRate));
    }
    mixGain += (target - mixGain) * mixCoefficient;

    if (mixGain <= quietLevel || type == 0)
        return;

    if (std::abs (left) > quietLevel || std::abs (right) > quietLevel)
    {
        silentSamples = 0;
        asleep = false;
    }
    else
    {
        if (asleep)
            return;
        ++silentSamples;
        if (silentSamples > (int32_t)(tailSeconds (type) * sampleRate))
        {
            fallAsleep (sampleRate);
            return;
        }
    }

    EffectProcessContext context;
    context.sampleRate = sampleRate;
    context.bpm = std::isfinite (bpm) ? bpm : 120.0f;
    context.lastNoteOnHz = lastNoteOnHz;
    context.activity = activity;
    dispatch (settings, left, right, context);
}

void EffectSlotEngine::dispatch (const EffectSlotSettings& settings, float& left, float& right,
                                 const EffectProcessContext& context) noexcept
{
    const float g = mixGain;
    const int type = (int)std::min (settings.type, (uint32_t)1000);
    const int32_t device = settings.device;

    // Runs one group with the slot's choice of engine and notes that it ran.
    auto run = [&] (Group group, auto& engines, int engine)
    {
        groupsRunSincePrepare |= bit (group);
        engines.process (engine, left, right, settings, g, context);
    };

    switch (type)
    {
    case 1: // the group brings its copy to the current layout and takes the time from the slot
        run (delayGroup, delay, 0);
        break;
    case 2: // device 0..7; the group picks Hall, Spring or Shimmer and adds the low-cut wet to the dry
        run (reverbGroup, reverb, clampDevice (device, 8));
        break;
    case 3:
        run (phaserGroup, phaser, 0);
        break;
    case 4:
        run (flangerGroup, flanger, 0);
        break;
    case 5:
        run (chorusGroup, chorus, 0);
        break;
    case 6:
        run (doublerGroup, doubler, modeFromKnob (settings.macro ('C')));
        break;
    case 7:
        run (rotarySpeakerGroup, rotarySpeaker, 0);
        break;
    case 8:
        run (tremoloGroup, tremolo, 0);
        break;
    case 9:
        run (ringModGroup, ringMod, 0);
        break;
    case 10:
        run (pitchShiftGroup, pitchShift, clampDevice (device, 4));
        break;
    case 11:
        run (compressorGroup, compressor, 0);
        break;
    case 12:
        run (distortionGroup, distortion, clampDevice (device, 5));
        break;
    case 13:
        run (filterGroup, filter, clampDevice (device, 6));
        break;
    case 14:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    {
        const int engine = eqFamilyEngine (type, device);
        if (engine >= 0 && engine <= 7)
            run (eqGroup, eq, engine);
        break;
    }
    case 15:
        run (noiseGateGroup, noiseGate, clampDevice (device, 5));
        break;
    case 16:
        run (limiterGroup, limiter, clampDevice (device, 5));
        break;
    case 17:
    case 35:
    case 36:
    case 37:
    case 38:
        run (loFiGroup, loFi, loFiFamilyEngine (type, device));
        break;
    case 18:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
        run (utilityGroup, utility, utilityFamilyEngine (type, device));
        break;
    case 19:
        run (vibratoGroup, vibrato, modeFromKnob (settings.macro ('F')));
        break;
    case 20:
        run (frequencyShifterGroup, frequencyShifter, modeFromKnob (settings.macro ('F')));
        break;
    case 21:
        run (scannerGroup, scanner, 0);
        break;
    case 22: // the group stores the rate and maps knob F to its trajectory itself
        run (dopplerOrbitGroup, dopplerOrbit, 0);
        break;
    case 23:
        run (phaseModulatorGroup, phaseModulator, 0);
        break;
    case 24:
        run (combModulatorGroup, combModulator, modeFromKnob (settings.macro ('F')));
        break;
    case 25:
        run (pitchHarmonyGroup, pitchHarmony, clampDevice (device, 4));
        break;
    case 26:
        run (octaverGroup, octaver, clampDevice (device, 4));
        break;
    case 27:
        run (saturationGroup, saturation, clampDevice (device, 4));
        break;
    case 28:
        run (ampGroup, amp, clampDevice (device, 4));
        break;
    case 29:
        run (exciterGroup, exciter, clampDevice (device, 3));
        break;
    case 44:
        run (pannerGroup, panner, 0);
        break;
    case 45:
        run (pitchCorrectionGroup, pitchCorrection, clampDevice (device, 4));
        break;
    case 46:
        run (creativeGroup, creative, clampDevice (device, 6));
        break;
    default:
        break; // unknown types pass through
    }
}
} // namespace kelvo
