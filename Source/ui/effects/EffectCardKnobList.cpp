/*
 * Decides from an effect type and one stored value which knobs a card has and what they are
 * called, without touching any component. The knob list comes from the type alone. For the
 * captions, a caller reads the parameter named by effectRelabelWatchedKey and passes its value to
 * effectCardRelabel, which turns it into a table row through effectRelabelRow and looks up the
 * names. The key and the row rule have to agree for a type: types watching "Device" store a plain
 * index, those watching a letter store a knob position. There is no shared state, so the functions
 * can be called in any order.
 */
#include "ui/effects/EffectCardKnobList.h"

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectMacroDescriptor.h"
#include "effects/catalogue/EffectParameterNames.h"
#include "effects/catalogue/InstrumentEffectType.h"

#include <cmath>

namespace kelvo
{
namespace
{
using T = InstrumentEffectType;

// The hidden letters of each type, as one string of letters.
const char* hiddenLetters (int type)
{
    // A type without a case hides nothing, so its further knobs are all built. A letter added here
    // also drops out of effectCardKnobSpecs and moves the knobs after it down one position.
    switch (type)
    {
    case toInt (T::Delay):
    case toInt (T::Tremolo):
    case toInt (T::Vibrato):
    case toInt (T::Scanner):
    case toInt (T::DopplerOrbit):
    case toInt (T::PhaseModulator):
        return "EF";
    case toInt (T::Panner):
        return "E";
    case toInt (T::Reverb):
    case toInt (T::RingMod):
    case toInt (T::PitchShift):
    case toInt (T::Compressor):
    case toInt (T::Distortion):
    case toInt (T::NoiseGate):
    case toInt (T::Limiter):
    case toInt (T::FrequencyShifter):
    case toInt (T::CombModulator):
    case toInt (T::PitchHarmony):
    case toInt (T::Octaver):
    case toInt (T::Saturation):
    case toInt (T::AmpPreamp):
    case toInt (T::Exciter):
    case toInt (T::PitchCorrection):
        return "F";
    case toInt (T::Phaser):
        return "G";
    case toInt (T::Flanger):
        return "H";
    case toInt (T::Chorus):
        return "I";
    case toInt (T::Doubler):
    case toInt (T::RotarySpeaker):
        return "C";
    case toInt (T::Filter):
        return "J";
    default:
        return "";
    }
}

// The nearest integer, ties to even, clamped to 0..last.
int nearestClamped (double x, int last)
{
    // Infinity and NaN have no meaningful integer, so they select row 0 before the rounding and
    // the cast.
    if (!std::isfinite (x))
        return 0;
    // The inner clamp keeps the cast to int within range for huge inputs, and jmax keeps the outer
    // range valid if last is negative. With last = 7, 2.5 gives 2, 3.5 gives 4 and 9.0 gives 7.
    return juce::jlimit (0, juce::jmax (0, last), (int)std::nearbyint (juce::jlimit (-1.0e6, 1.0e6, x)));
}

// For values that are the device index itself: with 8 devices, 2.6 selects row 3 and 7.6 rounds to
// 8, then clamps to row 7.
int deviceRow (float v, int deviceCount)
{
    return nearestClamped ((double)v, deviceCount - 1);
}

// A mode knob stores its option k of n as 100 k / (n - 1).
int modeRow (float v, int modeCount)
{
    // With 7 options, option 3 is stored as 50; with 5, the same option is stored as 75. The count
    // passed in therefore has to match the knob's real number of options, or the wrong row is
    // chosen.
    return std::isfinite (v) ? effectChoiceIndex (v, modeCount) : 0;
}

// Keeps the order and also the empty names, because names are later paired with letters by index
// and an empty one can mean a hidden knob.
template <std::size_t n> juce::StringArray toArray (const std::array<juce::String, n>& names)
{
    juce::StringArray result;
    for (const auto& name : names)
        result.add (name);
    return result;
}

// One row per reverb device, with the captions for knobs "G" and "H". The eight rows match the
// count that effectRelabelRow passes for Reverb, which keeps the index in bounds.
const char* const reverbCaptions[8][2] = {
    {"Character", "Motion"}, {"Diffusion", "Motion"}, {"Boing", "Motion"},      {"Shimmer", "Motion"},
    {"Diffusion", "Motion"}, {"Rise", "Smear"},       {"Character", "Density"}, {"Gate Length", "Gate Shape"},
};
} // namespace

// The length test matters because contains looks for a substring: without it the two-letter text
// "EF" would match the Delay's hidden letters as if it were one letter.
bool isHiddenEffectCardLetter (int type, const juce::String& letter)
{
    return letter.length () == 1 && juce::String (hiddenLetters (type)).contains (letter);
}

std::vector<EffectCardKnobSpec> effectCardKnobSpecs (int type)
{
    std::vector<EffectCardKnobSpec> specs;
    if (type <= 0 || type >= instrumentEffectTypeCount || type == toInt (T::ParametricEq))
        return specs;
    // The order is a contract with buildEffectCardControls, which addresses Mix, A and B as
    // positions 0, 1 and 2 and looks for choice texts from position 3 on.
    specs.push_back ({"Mix", effectTypeDisplayName (type).toUpperCase (), {}});
    specs.push_back ({"A", effectMacroALabel (type), {}});
    specs.push_back ({"B", effectMacroBLabel (type), {}});
    // Skipped letters leave no gap, so a knob's position here doesn't follow from its letter. Code
    // that needs a particular letter should compare keys.
    for (const auto& extra : effectExtraMacros (type))
        if (!isHiddenEffectCardLetter (type, extra.letter))
            specs.push_back ({extra.letter, extra.label, extra.choices});
    return specs;
}

// The key returned here fixes the scale of the value that effectRelabelRow expects, so moving a
// type between "Device" and a letter means changing its row rule as well.
juce::String effectRelabelWatchedKey (int type)
{
    switch (type)
    {
    case toInt (T::Tremolo):
    case toInt (T::RingMod):
    case toInt (T::Compressor):
    case toInt (T::Vibrato):
    case toInt (T::FrequencyShifter):
    case toInt (T::Scanner):
    case toInt (T::DopplerOrbit):
    case toInt (T::PhaseModulator):
    case toInt (T::CombModulator):
        return "F";
    case toInt (T::Chorus):
        return "I";
    case toInt (T::Flanger):
        return "H";
    case toInt (T::Phaser):
        return "G";
    case toInt (T::Doubler):
    case toInt (T::RotarySpeaker):
        return "C";
    case toInt (T::None):
    case toInt (T::Panner):
        return {};
    // Catalogue types not listed above, such as Delay and Reverb, follow "Device". A number
    // outside the catalogue gets an empty key, which makes buildEffectCardControls skip the
    // relabel attachment.
    default:
        return type > 0 && type < instrumentEffectTypeCount ? juce::String ("Device") : juce::String ();
    }
}

int effectRelabelRow (int type, float v)
{
    // Used by the family mappers at the end; the cases in the switch work from v and handle a
    // non-finite value themselves.
    const double device = std::isfinite (v) ? (double)v : 0.0;
    switch (type)
    {
    case toInt (T::Delay):
        return deviceRow (v, 8);
    case toInt (T::Reverb):
        return deviceRow (v, 8);
    case toInt (T::Phaser):
        return modeRow (v, 8);
    case toInt (T::Flanger):
        return modeRow (v, 7);
    case toInt (T::Chorus):
        // Chorus and Tremolo go through their own mapping functions instead of the even option
        // spacing of modeRow. A non-finite knob value is passed on as 0.
        return (int)chorusParameterRowForAlgorithmKnob (std::isfinite (v) ? v : 0.0f);
    case toInt (T::Doubler):
        return modeRow (v, 7);
    case toInt (T::RotarySpeaker):
        return modeRow (v, 7);
    case toInt (T::Tremolo):
        return (int)tremoloParameterRowForAlgorithmKnob (std::isfinite (v) ? v : 0.0f);
    // The engine selects these three types' algorithm from "F" by the
    // option rule, one table row per algorithm.
    case toInt (T::RingMod):
        // The option count is the row count of the name table, so a longer table also changes how
        // the knob's travel is divided.
        return modeRow (v, (int)ringModDeviceParameterRows);
    case toInt (T::Scanner):
        return modeRow (v, (int)scannerDeviceParameterRows);
    case toInt (T::PhaseModulator):
        return modeRow (v, (int)phaseModulatorDeviceParameterRows);
    case toInt (T::PitchShift):
        return deviceRow (v, 4);
    case toInt (T::Compressor):
        // Five modes put the stored values at 0, 25, 50, 75 and 100, so 75 stands for row 3.
        return modeRow (v, 5);
    case toInt (T::Distortion):
        return deviceRow (v, 5);
    case toInt (T::Filter):
        return deviceRow (v, 6);
    case toInt (T::NoiseGate):
        return deviceRow (v, 5);
    case toInt (T::Limiter):
        return deviceRow (v, 5);
    case toInt (T::Vibrato):
        return modeRow (v, 7);
    case toInt (T::FrequencyShifter):
        return modeRow (v, 7);
    case toInt (T::DopplerOrbit):
        return modeRow (v, 7);
    case toInt (T::CombModulator):
        return modeRow (v, 7);
    case toInt (T::PitchHarmony):
        return deviceRow (v, 4);
    case toInt (T::Octaver):
        return deviceRow (v, 4);
    case toInt (T::Saturation):
        return deviceRow (v, 4);
    case toInt (T::AmpPreamp):
        return deviceRow (v, 4);
    case toInt (T::Exciter):
        return deviceRow (v, 3);
    case toInt (T::PitchCorrection):
        return deviceRow (v, 4);
    case toInt (T::Creative):
        return deviceRow (v, 6);
    default:
        break;
    }
    // The family mappers clamp the device themselves.
    const int nearest = (int)std::nearbyint (juce::jlimit (-1000.0, 1000.0, device));
    // The limit of 1000 either way in the rounding above just keeps the cast to int in range; it
    // isn't the device count of a family.
    if (isEqFamilyType (type))
        return eqFamilyEngine (type, nearest);
    if (isLoFiFamilyType (type))
        return loFiFamilyEngine (type, nearest);
    if (isUtilityFamilyType (type))
        return utilityFamilyEngine (type, nearest);
    // Reached by a type that has no case above and belongs to none of the three families.
    // effectCardRelabel answers it with applies left false.
    return -1;
}

EffectCardRelabel effectCardRelabel (int type, float v)
{
    EffectCardRelabel r;
    // The negative row has to be caught before the cast to uint32_t below, where -1 would become
    // 4294967295 and be used as a table index.
    const int row = effectRelabelRow (type, v);
    if (row < 0)
        return r;
    r.applies = true;
    const auto u = (uint32_t)row;
    // Fills the three fields together so that letters and names come from the same table. Leaving
    // out the last argument lets empty names hide their knobs.
    auto set = [&r] (const char* letters, juce::StringArray names, bool captionsOnly = false)
    {
        r.letters = letters;
        r.names = std::move (names);
        r.captionsOnly = captionsOnly;
    };
    switch (type)
    {
    case toInt (T::Delay):
        set (delayDeviceParameterLetters, toArray (delayDeviceParameterNames (u)));
        break;
    case toInt (T::Reverb):
        // Only "G" and "H" are renamed, and captionsOnly leaves their visibility alone. Row 2, for
        // example, captions them "Boing" and "Motion".
        set ("GH", {reverbCaptions[row][0], reverbCaptions[row][1]}, true);
        break;
    case toInt (T::Phaser):
        set (phaserDeviceParameterLetters, toArray (phaserDeviceParameterNames (u)));
        break;
    case toInt (T::Flanger):
        set (flangerDeviceParameterLetters, toArray (flangerDeviceParameterNames (u)));
        break;
    case toInt (T::Chorus):
        set (chorusDeviceParameterLetters, toArray (chorusDeviceParameterNames (u)));
        break;
    case toInt (T::Doubler):
        set (doublerDeviceParameterLetters, toArray (doublerDeviceParameterNames (u)));
        break;
    case toInt (T::RotarySpeaker):
        set (rotarySpeakerDeviceParameterLetters, toArray (rotarySpeakerDeviceParameterNames (u)));
        break;
    case toInt (T::Tremolo):
        set (tremoloDeviceParameterLetters, toArray (tremoloDeviceParameterNames (u)));
        // Row 3 sets an empty string, which clears the caption of "D". That differs from leaving
        // the optional unset, as the other types do, which keeps the caption as it is.
        r.shapeCaption = row == 3 ? juce::String () : juce::String ("SHAPE");
        break;
    case toInt (T::RingMod):
        set (ringModDeviceParameterLetters, toArray (ringModDeviceParameterNames (u)));
        break;
    case toInt (T::PitchShift):
        set (pitchShiftDeviceParameterLetters, toArray (pitchShiftDeviceParameterNames (u)));
        break;
    case toInt (T::Compressor):
        set (compressorDeviceParameterLetters, toArray (compressorDeviceParameterNames (u)));
        break;
    case toInt (T::Distortion):
        set (distortionDeviceParameterLetters, toArray (distortionDeviceParameterNames (u)));
        break;
    case toInt (T::Filter):
        set (filterDeviceParameterLetters, toArray (filterDeviceParameterNames (u)));
        break;
    case toInt (T::NoiseGate):
        set (noiseGateDeviceParameterLetters, toArray (noiseGateDeviceParameterNames (u)));
        break;
    case toInt (T::Limiter):
        set (limiterDeviceParameterLetters, toArray (limiterDeviceParameterNames (u)));
        break;
    case toInt (T::Vibrato):
        set (vibratoDeviceParameterLetters, toArray (vibratoDeviceParameterNames (u)));
        break;
    case toInt (T::FrequencyShifter):
        set (frequencyShifterDeviceParameterLetters, toArray (frequencyShifterDeviceParameterNames (u)));
        break;
    case toInt (T::Scanner):
        set (scannerDeviceParameterLetters, toArray (scannerDeviceParameterNames (u)));
        break;
    case toInt (T::DopplerOrbit):
        set (dopplerOrbitDeviceParameterLetters, toArray (dopplerOrbitDeviceParameterNames (u)));
        break;
    case toInt (T::PhaseModulator):
        set (phaseModulatorDeviceParameterLetters, toArray (phaseModulatorDeviceParameterNames (u)));
        break;
    case toInt (T::CombModulator):
        set (combModulatorDeviceParameterLetters, toArray (combModulatorDeviceParameterNames (u)));
        break;
    case toInt (T::PitchHarmony):
        set (pitchHarmonyDeviceParameterLetters, toArray (pitchHarmonyDeviceParameterNames (u)), true);
        break;
    case toInt (T::Octaver):
        set (octaverDeviceParameterLetters, toArray (octaverDeviceParameterNames (u)), true);
        break;
    case toInt (T::Saturation):
        set (saturationDeviceParameterLetters, toArray (saturationDeviceParameterNames (u)));
        break;
    case toInt (T::AmpPreamp):
        set (ampDeviceParameterLetters, toArray (ampDeviceParameterNames (u)), true);
        break;
    case toInt (T::Exciter):
        set (exciterDeviceParameterLetters, toArray (exciterDeviceParameterNames (u)), true);
        break;
    case toInt (T::PitchCorrection):
        set (pitchCorrectionDeviceParameterLetters, toArray (pitchCorrectionDeviceParameterNames (u)));
        break;
    case toInt (T::Creative):
        set (creativeDeviceParameterLetters, toArray (creativeDeviceParameterNames (u)));
        break;
    default:
        // The families are tested in the same order as in effectRelabelRow, so the row is used
        // with the name table of the family whose mapper produced it.
        if (isEqFamilyType (type))
            set (eqEngineParameterLetters, toArray (eqEngineParameterNames (u)));
        else if (isLoFiFamilyType (type))
            set (loFiEngineParameterLetters, toArray (loFiEngineParameterNames (u)));
        else if (isUtilityFamilyType (type))
            set (utilityEngineParameterLetters, toArray (utilityEngineParameterNames (u)));
        else
            r.applies = false;
        break;
    }
    return r;
}
} // namespace kelvo
