#include "effects/presets/EffectPresetLookup.h"

#include "effects/EffectDefaultMacroValues.h"
#include "effects/EffectDeviceNames.h"
#include "effects/EffectSlotSettings.h"
#include "effects/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetRows.h"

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

    // ---- Tables not yet in the instrument: these types offer no factory
    // presets until their tables arrive. When they do, each type asks its
    // table as follows (a list of family modes is asked mode by mode and
    // joined in that order), and the curated Compressor list becomes
    // compressorFactoryPresets (0):
    //   11 compressorFactoryPresets (-1)   12 distortionFactoryPresets (-1)
    //   13 filterFactoryPresets (-1)       14 eqFactoryPresets modes 0, 1
    //   15 noiseGateFactoryPresets (-1)    16 limiterFactoryPresets (-1)
    //   17 loFiFactoryPresets mode 0       18 utilityFactoryPresets modes 0..3
    //   27 saturationFactoryPresets (-1)   28 ampFactoryPresets (-1)
    //   29 exciterFactoryPresets (-1)      30..34 eqFactoryPresets modes 2; 3; 4, 5; 6; 7
    //   35..38 loFiFactoryPresets modes 1, 2; 3, 4, 5; 6, 7; 8, 9
    //   39..41 utilityFactoryPresets modes 4; 5; 6, 7, 8
    //   46 creativeFactoryPresets (-1)
    case InstrumentEffectType::Compressor:
    case InstrumentEffectType::Distortion:
    case InstrumentEffectType::Filter:
    case InstrumentEffectType::ParametricEq:
    case InstrumentEffectType::NoiseGate:
    case InstrumentEffectType::Limiter:
    case InstrumentEffectType::Bitcrusher:
    case InstrumentEffectType::StereoWidth:
    case InstrumentEffectType::Saturation:
    case InstrumentEffectType::AmpPreamp:
    case InstrumentEffectType::Exciter:
    case InstrumentEffectType::GraphicEq:
    case InstrumentEffectType::DynamicEq:
    case InstrumentEffectType::ProgramShelvingEq:
    case InstrumentEffectType::TiltEq:
    case InstrumentEffectType::ToneStack:
    case InstrumentEffectType::SampleRateReduction:
    case InstrumentEffectType::CodecDegradation:
    case InstrumentEffectType::NoiseMedia:
    case InstrumentEffectType::DropoutDamage:
    case InstrumentEffectType::GainTrim:
    case InstrumentEffectType::StereoMono:
    case InstrumentEffectType::PhasePolarity:
    case InstrumentEffectType::Creative:
        return {};
    // ---- end of the types without tables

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

    s = normalizeEffectSlotSettings (s);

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
