#include "effects/presets/EffectPresetLookup.h"

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

#include <cmath>

namespace kelvo
{
namespace
{
using namespace presetrows;

// The short Delay list of the effect picker, written for the current Delay
// layout (Device 0, pitch section in G..I, taps in J..M, P 100).
// clang-format off
List curatedDelayPresets ()
{
    return build ({"Mix", "A", "B", "C", "D", "E", "G", "H", "I", "J", "K", "L", "M", "P"}, {
        {"Delay", {30, 40, 35, 35, 0, 100, 50, 0, 0, 0, absent, absent, absent, 100}},
        {"Ping Pong", {35, 40, 45, 35, 100, 100, 50, 0, 0, 0, absent, absent, absent, 100}},
        {"Multi Tap", {35, 70, 35, 35, 0, 100, 50, 0, 0, 100, 0, 80, 100, 100}},
        {"Pitch Shift", {35, 40, 45, 35, 0, 100, 100, 100, 0, 0, absent, absent, absent, 100}},
    }, 0);
}
// clang-format on

List curatedReverbPresets ()
{
    List result;
    for (const int device : {0, 2, 3})
        for (auto row : reverbFactoryPresets (device))
        {
            row.name = reverbDeviceNames ()[device] + " / " + row.name;
            result.push_back (std::move (row));
        }
    return result;
}

// Effects that are not a blend of dry and wet: a gate, a limiter or a width,
// gain or channel utility at half mix would only do half its job.
bool startsAtFullMix (int type) noexcept
{
    using T = InstrumentEffectType;
    for (const auto t : {T::NoiseGate, T::Limiter, T::StereoWidth, T::GainTrim, T::StereoMono})
        if (type == toInt (t))
            return true;
    return false;
}

// The rows of several engines of a family table, joined in the order given.
List joinedEngines (List (*table) (int), std::initializer_list<int> engines)
{
    List joined;
    for (const int engine : engines)
        for (auto& row : table (engine))
            joined.push_back (std::move (row));
    return joined;
}

int macroOfKey (const juce::String& key) noexcept
{
    if (key.length () != 1)
        return -1;
    const auto c = key[0];
    return (c >= 'A' && c <= 'P') ? (int)(c - 'A') : -1;
}
} // namespace

std::vector<EffectFactoryPreset> effectFactoryPresetsForType (int type)
{
    switch ((InstrumentEffectType)type)
    {
    case InstrumentEffectType::Delay:
        return delayFactoryPresets (-1);
    case InstrumentEffectType::Reverb:
        return reverbFactoryPresets (-1);
    case InstrumentEffectType::Phaser:
        return phaserFactoryPresets (0);
    case InstrumentEffectType::Flanger:
        return flangerFactoryPresets (0);
    case InstrumentEffectType::Chorus:
        return chorusFactoryPresets (1);
    case InstrumentEffectType::Doubler:
        return doublerFactoryPresets (0);
    case InstrumentEffectType::RotarySpeaker:
        return rotarySpeakerFactoryPresets (0);
    case InstrumentEffectType::Tremolo:
        return tremoloFactoryPresets (0);
    case InstrumentEffectType::RingMod:
        return ringModFactoryPresets (0);
    case InstrumentEffectType::PitchShift:
        return pitchShiftFactoryPresets (-1);
    case InstrumentEffectType::Vibrato:
        return vibratoFactoryPresets (0);
    case InstrumentEffectType::FrequencyShifter:
        return frequencyShifterFactoryPresets (0);
    case InstrumentEffectType::Scanner:
        return scannerFactoryPresets (0);
    case InstrumentEffectType::DopplerOrbit:
        return dopplerOrbitFactoryPresets ();
    case InstrumentEffectType::PhaseModulator:
        return phaseModulatorFactoryPresets (0);
    case InstrumentEffectType::CombModulator:
        return combModulatorFactoryPresets (0);
    case InstrumentEffectType::PitchHarmony:
        return pitchHarmonyFactoryPresets (-1);
    case InstrumentEffectType::Octaver:
        return octaverFactoryPresets (-1);
    case InstrumentEffectType::Panner:
        return pannerFactoryPresets ();
    case InstrumentEffectType::PitchCorrection:
        return pitchCorrectionFactoryPresets (-1);

    case InstrumentEffectType::Compressor:
        return compressorFactoryPresets (-1);
    case InstrumentEffectType::Distortion:
        return distortionFactoryPresets (-1);
    case InstrumentEffectType::Filter:
        return filterFactoryPresets (-1);
    case InstrumentEffectType::NoiseGate:
        return noiseGateFactoryPresets (-1);
    case InstrumentEffectType::Limiter:
        return limiterFactoryPresets (-1);
    case InstrumentEffectType::Saturation:
        return saturationFactoryPresets (-1);
    case InstrumentEffectType::AmpPreamp:
        return ampFactoryPresets (-1);
    case InstrumentEffectType::Exciter:
        return exciterFactoryPresets (-1);
    case InstrumentEffectType::Creative:
        return creativeFactoryPresets (-1);

    // The family types share one table each; a type offers the rows of the
    // engines it runs, in engine order.
    case InstrumentEffectType::ParametricEq:
        return joinedEngines (eqFactoryPresets, {0, 1});
    case InstrumentEffectType::GraphicEq:
        return eqFactoryPresets (2);
    case InstrumentEffectType::DynamicEq:
        return eqFactoryPresets (3);
    case InstrumentEffectType::ProgramShelvingEq:
        return joinedEngines (eqFactoryPresets, {4, 5});
    case InstrumentEffectType::TiltEq:
        return eqFactoryPresets (6);
    case InstrumentEffectType::ToneStack:
        return eqFactoryPresets (7);
    case InstrumentEffectType::Bitcrusher:
        return loFiFactoryPresets (0);
    case InstrumentEffectType::SampleRateReduction:
        return joinedEngines (loFiFactoryPresets, {1, 2});
    case InstrumentEffectType::CodecDegradation:
        return joinedEngines (loFiFactoryPresets, {3, 4, 5});
    case InstrumentEffectType::NoiseMedia:
        return joinedEngines (loFiFactoryPresets, {6, 7});
    case InstrumentEffectType::DropoutDamage:
        return joinedEngines (loFiFactoryPresets, {8, 9});
    case InstrumentEffectType::StereoWidth:
        return joinedEngines (utilityFactoryPresets, {0, 1, 2, 3});
    case InstrumentEffectType::GainTrim:
        return utilityFactoryPresets (4);
    case InstrumentEffectType::StereoMono:
        return utilityFactoryPresets (5);
    case InstrumentEffectType::PhasePolarity:
        return joinedEngines (utilityFactoryPresets, {6, 7, 8});

    // The tuner and the meters have nothing to preset.
    case InstrumentEffectType::Tuner:
    case InstrumentEffectType::Metering:
    case InstrumentEffectType::None:
    default:
        return {};
    }
}

std::vector<EffectFactoryPreset> curatedEffectPresetsForType (int type)
{
    List list;
    using T = InstrumentEffectType;
    if (type == toInt (T::Delay))
        list = curatedDelayPresets ();
    else if (type == toInt (T::Reverb))
        list = curatedReverbPresets ();
    else if (type == toInt (T::Phaser))
        list = phaserFactoryPresets (0);
    else if (type == toInt (T::Flanger))
        list = flangerFactoryPresets (0);
    else if (type == toInt (T::Chorus))
        list = chorusFactoryPresets (1);
    else if (type == toInt (T::Tremolo))
        list = tremoloFactoryPresets (0);
    else if (type == toInt (T::Compressor))
        list = compressorFactoryPresets (0);
    else
        list = effectFactoryPresetsForType (type);
    for (auto& row : list)
        row = normalizeEffectFactoryPreset (type, row);
    return list;
}

EffectFactoryPreset normalizeEffectFactoryPreset (int type, const EffectFactoryPreset& row)
{
    EffectSlotSettings s;
    s.type = (uint32_t)type;
    s.device = row.mode > 0 ? row.mode : 0;
    s.mix = startsAtFullMix (type) ? 100.0f : 50.0f;
    s.macros = defaultEffectMacroValues (type);
    s.tempoSync = 0;

    // A Delay row without P is a setting of the older Delay layout, which the
    // slot-settings normaliser converts.
    if (type == toInt (InstrumentEffectType::Delay))
        s.macro ('P') = 0.0f;

    for (const auto& [key, value] : row.values)
    {
        if (key == "Mix")
            s.mix = value;
        else if (const int m = macroOfKey (key); m >= 0)
            s.macros[(size_t)m] = value;
    }

    if (type == toInt (InstrumentEffectType::Compressor))
    {
        // A Compressor row's F is its Device's position on the character
        // control (25 x Device), not a model of the older compressor: the row
        // keeps its own F and A..I, and its Device is the one F points at.
        const int last = juce::jmax (0, compressorDeviceNames ().size () - 1);
        s.device = juce::jlimit (0, last, (int)std::lround (s.macro ('F') / 25.0f));
    }
    else
    {
        s = normalizeEffectSlotSettings (s);
    }

    // E is the tempo-sync switch of these types: their presets are all synced.
    if (type == toInt (InstrumentEffectType::Delay) || effectHasSyncableRate (type))
        s.macro ('E') = 100.0f;

    EffectPresetValues values;
    values.reserve (1 + effectMacroCount);
    values.emplace_back ("Mix", s.mix);
    for (int m = 0; m < effectMacroCount; ++m)
        values.emplace_back (juce::String::charToString ((juce::juce_wchar) ('A' + m)), s.macros[(size_t)m]);
    return EffectFactoryPreset (row.name, std::move (values), s.device);
}
} // namespace kelvo
