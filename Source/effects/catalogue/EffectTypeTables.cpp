/*
 * Holds the constant tables that describe the effect types, the engine groups and the categories,
 * and answers lookups from them. A type number is used directly as an index into the type table,
 * and a group number as an index into the group table, so compile-time checks tie the row order to
 * the enums. Most lookups go through effectTypeRow, which turns a number outside the catalogue
 * into the row of None. The knob-name tables come first because the type rows point at them. The
 * string lists are built from the tables on first use and then shared by reference.
 */
#include "effects/catalogue/EffectTypeTable.h"

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectParameterNames.h"

namespace kelvo
{
namespace
{
// A knob-name row as a list, whatever the length of its table's rows.
template <auto rowOf> juce::StringArray knobNameList (uint32_t row)
{
    // The name functions return std::array types of different lengths, so their addresses do not
    // fit one pointer type. Taking the function as a template argument gives each table its own
    // instance with the common signature that EffectKnobNameTable::names stores. The list keeps
    // the length of the array: a Phaser row gives three entries and an EQ row sixteen, empty names
    // included, so positions still line up with the letters.
    juce::StringArray list;
    // The array is a temporary, but the range-for binds it for the whole loop, so the references
    // to its names stay valid until the last one is added.
    for (const auto& name : rowOf (row))
        list.add (name);
    return list;
}

// clang-format off
constexpr EffectKnobNameTable delayKnobs { delayDeviceParameterLetters, delayDeviceParameterRows, knobNameList<delayDeviceParameterNames> };
// The row count is independent of the device count in the type table: the Phaser has 8 rows, one
// per algorithm, but a device menu of 4 entries. A row number therefore must not be limited with
// deviceCount.
constexpr EffectKnobNameTable phaserKnobs { phaserDeviceParameterLetters, phaserDeviceParameterRows, knobNameList<phaserDeviceParameterNames> };
constexpr EffectKnobNameTable flangerKnobs { flangerDeviceParameterLetters, flangerDeviceParameterRows, knobNameList<flangerDeviceParameterNames> };
// The row is not the algorithm number. chorusParameterRowForAlgorithmKnob translates it first:
// algorithm 5 uses row 4, while algorithms 0, 1 and 6 share row 0.
constexpr EffectKnobNameTable chorusKnobs { chorusDeviceParameterLetters, chorusDeviceParameterRows, knobNameList<chorusDeviceParameterNames> };
// These 7 rows follow knob C, which is also the modeKnob in the Doubler's type row. The names and
// the engine are thus selected by the same knob, not by the 3-entry device menu.
constexpr EffectKnobNameTable doublerKnobs { doublerDeviceParameterLetters, doublerDeviceParameterRows, knobNameList<doublerDeviceParameterNames> };
constexpr EffectKnobNameTable rotarySpeakerKnobs { rotarySpeakerDeviceParameterLetters, rotarySpeakerDeviceParameterRows, knobNameList<rotarySpeakerDeviceParameterNames> };
// The letter string and the name array are declared separately and must keep the same length. Here
// both have ten entries, G to P. This initializer does not compare them, so a knob added to one
// has to be added to the other. As with the Chorus, the algorithm has to be translated to one of
// the 4 rows before names is called.
constexpr EffectKnobNameTable tremoloKnobs { tremoloDeviceParameterLetters, tremoloDeviceParameterRows, knobNameList<tremoloDeviceParameterNames> };
constexpr EffectKnobNameTable ringModKnobs { ringModDeviceParameterLetters, ringModDeviceParameterRows, knobNameList<ringModDeviceParameterNames> };
// Letters can skip a knob, so a position in the row is not an offset from the first letter. In
// "CDEGHI" name 3 belongs to G, not to F. Look the letter up in the string instead of computing
// it.
constexpr EffectKnobNameTable pitchShiftKnobs { pitchShiftDeviceParameterLetters, pitchShiftDeviceParameterRows, knobNameList<pitchShiftDeviceParameterNames> };
constexpr EffectKnobNameTable vibratoKnobs { vibratoDeviceParameterLetters, vibratoDeviceParameterRows, knobNameList<vibratoDeviceParameterNames> };
constexpr EffectKnobNameTable frequencyShifterKnobs { frequencyShifterDeviceParameterLetters, frequencyShifterDeviceParameterRows, knobNameList<frequencyShifterDeviceParameterNames> };
// There are 6 rows here where several neighbours have 7, so a walk over a table should take its
// limit from the rows field.
constexpr EffectKnobNameTable scannerKnobs { scannerDeviceParameterLetters, scannerDeviceParameterRows, knobNameList<scannerDeviceParameterNames> };
constexpr EffectKnobNameTable dopplerOrbitKnobs { dopplerOrbitDeviceParameterLetters, dopplerOrbitDeviceParameterRows, knobNameList<dopplerOrbitDeviceParameterNames> };
constexpr EffectKnobNameTable phaseModulatorKnobs { phaseModulatorDeviceParameterLetters, phaseModulatorDeviceParameterRows, knobNameList<phaseModulatorDeviceParameterNames> };
constexpr EffectKnobNameTable combModulatorKnobs { combModulatorDeviceParameterLetters, combModulatorDeviceParameterRows, knobNameList<combModulatorDeviceParameterNames> };
constexpr EffectKnobNameTable pitchHarmonyKnobs { pitchHarmonyDeviceParameterLetters, pitchHarmonyDeviceParameterRows, knobNameList<pitchHarmonyDeviceParameterNames> };
constexpr EffectKnobNameTable octaverKnobs { octaverDeviceParameterLetters, octaverDeviceParameterRows, knobNameList<octaverDeviceParameterNames> };
constexpr EffectKnobNameTable pitchCorrectionKnobs { pitchCorrectionDeviceParameterLetters, pitchCorrectionDeviceParameterRows, knobNameList<pitchCorrectionDeviceParameterNames> };
// The rows belong to the options of knob F, and F is missing from the letters, so the knob that
// selects the row is not renamed by it.
constexpr EffectKnobNameTable compressorKnobs { compressorDeviceParameterLetters, compressorDeviceParameterRows, knobNameList<compressorDeviceParameterNames> };
constexpr EffectKnobNameTable distortionKnobs { distortionDeviceParameterLetters, distortionDeviceParameterRows, knobNameList<distortionDeviceParameterNames> };
constexpr EffectKnobNameTable filterKnobs { filterDeviceParameterLetters, filterDeviceParameterRows, knobNameList<filterDeviceParameterNames> };
constexpr EffectKnobNameTable noiseGateKnobs { noiseGateDeviceParameterLetters, noiseGateDeviceParameterRows, knobNameList<noiseGateDeviceParameterNames> };
constexpr EffectKnobNameTable limiterKnobs { limiterDeviceParameterLetters, limiterDeviceParameterRows, knobNameList<limiterDeviceParameterNames> };
constexpr EffectKnobNameTable saturationKnobs { saturationDeviceParameterLetters, saturationDeviceParameterRows, knobNameList<saturationDeviceParameterNames> };
constexpr EffectKnobNameTable ampKnobs { ampDeviceParameterLetters, ampDeviceParameterRows, knobNameList<ampDeviceParameterNames> };
constexpr EffectKnobNameTable exciterKnobs { exciterDeviceParameterLetters, exciterDeviceParameterRows, knobNameList<exciterDeviceParameterNames> };
constexpr EffectKnobNameTable creativeKnobs { creativeDeviceParameterLetters, creativeDeviceParameterRows, knobNameList<creativeDeviceParameterNames> };
// One table serves all six EQ types. Its 8 rows equal the sum of their device counts, 2 + 1 + 1 +
// 2 + 1 + 1, so a row number counts across the family and not within one type. Adding a device to
// an EQ type also calls for a row here.
constexpr EffectKnobNameTable eqKnobs { eqEngineParameterLetters, eqEngineParameterRows, knobNameList<eqEngineParameterNames> };
// The same arrangement for the five Lo-Fi types: device counts 1 + 2 + 3 + 2 + 2 make 10 rows.
constexpr EffectKnobNameTable loFiKnobs { loFiEngineParameterLetters, loFiEngineParameterRows, knobNameList<loFiEngineParameterNames> };
// The six Utility types have 4 + 1 + 1 + 3 + 1 + 3 devices, which makes 13 rows. Stereo Width
// comes first and takes rows 0 to 3, so Gain / Trim starts at row 4, the same number as its
// default device in the type table.
constexpr EffectKnobNameTable utilityKnobs { utilityEngineParameterLetters, utilityEngineParameterRows, knobNameList<utilityEngineParameterNames> };
// clang-format on

using T = InstrumentEffectType;
using F = EffectEngineFamily;
using G = EffectEngineGroup;
using C = EffectEngineChoice;

// Tails: the Delay and the Reverb ring for seconds; the short modulated delays
// (Phaser, Flanger, Chorus, Doubler, Rotary Speaker, Comb Modulator) for half a
// second; the pitch shifters' grains and windows for one second; every other
// type holds at most a few milliseconds.
// clang-format off
constexpr EffectTypeRow effectTypeTable[] = {
//    type                    name                           category        family     group                 engine choice     knob dev  tail  sync   default device names                    knob names
    { T::None,                "None",                        "",             F::own,     G::none,             C::none,           0,   0,  0.05, false, 0,  nullptr,                       nullptr },
    { T::Delay,               "Delay",                       "Time",         F::own,     G::delay,            C::single,         0,   8,  6.0,  false, 0,  delayDeviceNames,              &delayKnobs },
    { T::Reverb,              "Reverb",                      "Time",         F::own,     G::reverb,           C::byDevice,       0,   8,  8.0,  false, 0,  reverbDeviceNames,             nullptr },
    { T::Phaser,              "Phaser",                      "Modulation",   F::own,     G::phaser,           C::single,         0,   4,  0.5,  false, 0,  phaserDeviceNames,             &phaserKnobs },
    { T::Flanger,             "Flanger",                     "Modulation",   F::own,     G::flanger,          C::single,         0,   5,  0.5,  false, 0,  flangerDeviceNames,            &flangerKnobs },
    { T::Chorus,              "Chorus",                      "Modulation",   F::own,     G::chorus,           C::single,         0,   5,  0.5,  false, 0,  chorusDeviceNames,             &chorusKnobs },
    { T::Doubler,             "Doubler",                     "Modulation",   F::own,     G::doubler,          C::byModeKnob,     'C', 3,  0.5,  false, 0,  doublerDeviceNames,            &doublerKnobs },
    { T::RotarySpeaker,       "Rotary Speaker",              "Modulation",   F::own,     G::rotarySpeaker,    C::single,         0,   2,  0.5,  false, 0,  rotarySpeakerDeviceNames,      &rotarySpeakerKnobs },
    { T::Tremolo,             "Tremolo",                     "Modulation",   F::own,     G::tremolo,          C::single,         0,   4,  0.05, true,  0,  tremoloDeviceNames,            &tremoloKnobs },
    { T::RingMod,             "Ring Mod",                    "Modulation",   F::own,     G::ringMod,          C::single,         0,   1,  0.05, false, 0,  ringModDeviceNames,            &ringModKnobs },
    { T::PitchShift,          "Pitch Shift",                 "Pitch",        F::own,     G::pitchShift,       C::byDevice,       0,   4,  1.0,  false, 0,  pitchShiftDeviceNames,         &pitchShiftKnobs },
    { T::Compressor,          "Compressor",                  "Dynamics",     F::own,     G::compressor,       C::single,         0,   5,  0.05, false, 0,  compressorDeviceNames,         &compressorKnobs },
    { T::Distortion,          "Distortion",                  "Tone / Drive", F::own,     G::distortion,       C::byDevice,       0,   5,  0.05, false, 0,  distortionDeviceNames,         &distortionKnobs },
    { T::Filter,              "Filter",                      "Tone / Drive", F::own,     G::filter,           C::byDevice,       0,   6,  0.05, false, 0,  filterDeviceNames,             &filterKnobs },
    { T::ParametricEq,        "Parametric EQ",               "EQ",           F::eq,      G::eq,               C::byFamilyEngine, 0,   2,  0.05, false, 0,  nullptr,                       &eqKnobs },
    { T::NoiseGate,           "Noise Gate",                  "Dynamics",     F::own,     G::noiseGate,        C::byDevice,       0,   5,  0.05, false, 0,  noiseGateDeviceNames,          &noiseGateKnobs },
    { T::Limiter,             "Limiter",                     "Dynamics",     F::own,     G::limiter,          C::byDevice,       0,   5,  0.05, false, 0,  limiterDeviceNames,            &limiterKnobs },
    { T::Bitcrusher,          "Bitcrusher",                  "Lo-Fi",        F::loFi,    G::loFi,             C::byFamilyEngine, 0,   1,  0.05, false, 0,  nullptr,                       &loFiKnobs },
    { T::StereoWidth,         "Stereo Width",                "Utility",      F::utility, G::utility,          C::byFamilyEngine, 0,   4,  0.05, false, 0,  nullptr,                       &utilityKnobs },
    { T::Vibrato,             "Vibrato",                     "Modulation",   F::own,     G::vibrato,          C::byModeKnob,     'F', 4,  0.05, true,  0,  vibratoDeviceNames,            &vibratoKnobs },
    { T::FrequencyShifter,    "Frequency Shifter",           "Modulation",   F::own,     G::frequencyShifter, C::byModeKnob,     'F', 2,  0.05, false, 0,  frequencyShifterDeviceNames,   &frequencyShifterKnobs },
    { T::Scanner,             "Scanner",                     "Modulation",   F::own,     G::scanner,          C::single,         0,   1,  0.05, true,  0,  scannerDeviceNames,            &scannerKnobs },
    { T::DopplerOrbit,        "Doppler Orbit",               "Spatial",      F::own,     G::dopplerOrbit,     C::single,         0,   7,  0.05, true,  0,  dopplerOrbitDeviceNames,       &dopplerOrbitKnobs },
    { T::PhaseModulator,      "Phase Modulator",             "Modulation",   F::own,     G::phaseModulator,   C::single,         0,   1,  0.05, true,  0,  phaseModulatorDeviceNames,     &phaseModulatorKnobs },
    { T::CombModulator,       "Comb Modulator",              "Modulation",   F::own,     G::combModulator,    C::byModeKnob,     'F', 2,  0.5,  false, 0,  combModulatorDeviceNames,      &combModulatorKnobs },
    { T::PitchHarmony,        "Pitch Harmony",               "Pitch",        F::own,     G::pitchHarmony,     C::byDevice,       0,   4,  1.0,  false, 0,  pitchHarmonyDeviceNames,       &pitchHarmonyKnobs },
    { T::Octaver,             "Octaver",                     "Pitch",        F::own,     G::octaver,          C::byDevice,       0,   4,  0.05, false, 0,  octaverDeviceNames,            &octaverKnobs },
    { T::Saturation,          "Saturation",                  "Tone / Drive", F::own,     G::saturation,       C::byDevice,       0,   4,  0.05, false, 0,  saturationDeviceNames,         &saturationKnobs },
    { T::AmpPreamp,           "Amp / Preamp",                "Tone / Drive", F::own,     G::amp,              C::byDevice,       0,   4,  0.05, false, 0,  ampDeviceNames,                &ampKnobs },
    { T::Exciter,             "Exciter",                     "Tone / Drive", F::own,     G::exciter,          C::byDevice,       0,   3,  0.05, false, 0,  exciterDeviceNames,            &exciterKnobs },
    { T::GraphicEq,           "Graphic EQ",                  "EQ",           F::eq,      G::eq,               C::byFamilyEngine, 0,   1,  0.05, false, 2,  nullptr,                       &eqKnobs },
    { T::DynamicEq,           "Dynamic EQ",                  "EQ",           F::eq,      G::eq,               C::byFamilyEngine, 0,   1,  0.05, false, 3,  nullptr,                       &eqKnobs },
    { T::ProgramShelvingEq,   "Program / Shelving EQ",       "EQ",           F::eq,      G::eq,               C::byFamilyEngine, 0,   2,  0.05, false, 4,  nullptr,                       &eqKnobs },
    { T::TiltEq,              "Tilt EQ",                     "EQ",           F::eq,      G::eq,               C::byFamilyEngine, 0,   1,  0.05, false, 6,  nullptr,                       &eqKnobs },
    { T::ToneStack,           "Tone Stack",                  "EQ",           F::eq,      G::eq,               C::byFamilyEngine, 0,   1,  0.05, false, 7,  nullptr,                       &eqKnobs },
    { T::SampleRateReduction, "Sample Rate Reduction",       "Lo-Fi",        F::loFi,    G::loFi,             C::byFamilyEngine, 0,   2,  0.05, false, 1,  nullptr,                       &loFiKnobs },
    { T::CodecDegradation,    "Codec / Digital Degradation", "Lo-Fi",        F::loFi,    G::loFi,             C::byFamilyEngine, 0,   3,  0.05, false, 3,  nullptr,                       &loFiKnobs },
    { T::NoiseMedia,          "Noise / Media",               "Lo-Fi",        F::loFi,    G::loFi,             C::byFamilyEngine, 0,   2,  0.05, false, 6,  nullptr,                       &loFiKnobs },
    { T::DropoutDamage,       "Dropout / Damage",            "Lo-Fi",        F::loFi,    G::loFi,             C::byFamilyEngine, 0,   2,  0.05, false, 8,  nullptr,                       &loFiKnobs },
    { T::GainTrim,            "Gain / Trim",                 "Utility",      F::utility, G::utility,          C::byFamilyEngine, 0,   1,  0.05, false, 4,  nullptr,                       &utilityKnobs },
    { T::StereoMono,          "Stereo / Mono",               "Utility",      F::utility, G::utility,          C::byFamilyEngine, 0,   1,  0.05, false, 5,  nullptr,                       &utilityKnobs },
    { T::PhasePolarity,       "Phase / Polarity",            "Utility",      F::utility, G::utility,          C::byFamilyEngine, 0,   3,  0.05, false, 6,  nullptr,                       &utilityKnobs },
    { T::Tuner,               "Tuner",                       "Utility",      F::utility, G::utility,          C::byFamilyEngine, 0,   1,  0.05, false, 9,  nullptr,                       &utilityKnobs },
    { T::Metering,            "Metering",                    "Utility",      F::utility, G::utility,          C::byFamilyEngine, 0,   3,  0.05, false, 10, nullptr,                       &utilityKnobs },
    { T::Panner,              "Panner",                      "Spatial",      F::own,     G::panner,           C::single,         0,   0,  0.05, true,  0,  nullptr,                       nullptr },
    { T::PitchCorrection,     "Pitch Correction",            "Pitch",        F::own,     G::pitchCorrection,  C::byDevice,       0,   4,  0.05, false, 0,  pitchCorrectionDeviceNames,    &pitchCorrectionKnobs },
    { T::Creative,            "Creative",                    "Creative",     F::own,     G::creative,         C::byDevice,       0,   6,  0.05, false, 0,  creativeDeviceNames,           &creativeKnobs },
};

// The engine groups in preparation order, each with the type whose typeMask
// bit guards it (a family is guarded by one bit).
constexpr struct { EffectEngineGroup group; InstrumentEffectType guard; } engineGroupTable[] = {
    { G::delay,            T::Delay },
    { G::phaser,           T::Phaser },
    { G::flanger,          T::Flanger },
    { G::chorus,           T::Chorus },
    { G::reverb,           T::Reverb },
    { G::eq,               T::ParametricEq },
    { G::ringMod,          T::RingMod },
    { G::doubler,          T::Doubler },
    { G::compressor,       T::Compressor },
    { G::pitchShift,       T::PitchShift },
    { G::pitchHarmony,     T::PitchHarmony },
    { G::octaver,          T::Octaver },
    { G::saturation,       T::Saturation },
    { G::amp,              T::AmpPreamp },
    { G::exciter,          T::Exciter },
    { G::distortion,       T::Distortion },
    { G::filter,           T::Filter },
    { G::tremolo,          T::Tremolo },
    { G::rotarySpeaker,    T::RotarySpeaker },
    { G::noiseGate,        T::NoiseGate },
    { G::limiter,          T::Limiter },
    { G::pitchCorrection,  T::PitchCorrection },
    { G::creative,         T::Creative },
    { G::loFi,             T::Bitcrusher },
    { G::utility,          T::GainTrim },
    { G::vibrato,          T::Vibrato },
    { G::frequencyShifter, T::FrequencyShifter },
    { G::scanner,          T::Scanner },
    { G::dopplerOrbit,     T::DopplerOrbit },
    { G::panner,           T::Panner },
    { G::phaseModulator,   T::PhaseModulator },
    { G::combModulator,    T::CombModulator },
};

// This order is the one effectCategories hands out, and it differs from the order in which
// categories first appear in the type table: "Spatial" stands third here. The spelling must match
// the category column exactly, because effectTypesInCategory compares the strings. The assertions
// below do not cover this, so a new category has to be entered in both places.
constexpr const char* effectCategoryTable[] = {
    "Time",
    "Modulation",
    "Spatial",
    "Pitch",
    "Tone / Drive",
    "EQ",
    "Dynamics",
    "Lo-Fi",
    "Utility",
    "Creative",
};
// clang-format on

constexpr bool rowsInTypeOrder ()
{
    // Compares each row's enum value with its position. Since the lookups index by type number
    // without searching, two swapped rows would silently give each type the other's name, engine
    // and tail. Evaluated in a static_assert, this costs nothing at run time.
    for (int t = 0; t < instrumentEffectTypeCount; ++t)
        if (toInt (effectTypeTable[t].type) != t)
            return false;
    return true;
}

// Does the same for the groups, so that effectEngineGroupGuard can index directly. The loop stops
// before EffectEngineGroup::none, whose value is the group count and which has no row.
constexpr bool groupsInPreparationOrder ()
{
    for (int g = 0; g < effectEngineGroupCount; ++g)
        if (static_cast<int> (engineGroupTable[g].group) != g)
            return false;
    return true;
}

// The size is checked separately because the order check visits only the first
// instrumentEffectTypeCount rows and would not notice extra rows at the end.
static_assert (std::size (effectTypeTable) == instrumentEffectTypeCount);
// A type inserted in the middle of the enum needs its row at the same position; appending the row
// at the end stops the build here.
static_assert (rowsInTypeOrder (), "one row per type, in type order");
// The group count is the value of EffectEngineGroup::none, so a new group must be declared before
// none to be counted, and then needs a row with its guard type.
static_assert (std::size (engineGroupTable) == effectEngineGroupCount);
// Moving a group in the enum changes the preparation order, and this check forces the table to
// move with it.
static_assert (groupsInPreparationOrder (), "one row per group, in preparation order");

// Gives effectDeviceNames something to refer to when a type has no menu. It returns references, so
// a temporary empty list would be gone before the caller could read it.
const juce::StringArray& emptyList ()
{
    // Constructed on the first call and kept until the program ends; each later call returns this
    // same object.
    static const juce::StringArray empty;
    return empty;
}
} // namespace

const EffectTypeRow& effectTypeRow (int type) noexcept
{
    // Row 0 is None, which the order check guarantees. A negative number, or one equal to the type
    // count, therefore gives a usable row with no engine, no device menu and no knob names, and
    // callers need no null check.
    if (type < 0 || type >= instrumentEffectTypeCount)
        return effectTypeTable[0];
    return effectTypeTable[type];
}

// Hands out the bare table without a range check, so the caller must keep its index within 0 ..
// instrumentEffectTypeCount - 1; effectTypeRow is the checked way in. The table is a compile-time
// constant with static storage, so the pointer stays valid and reading rows needs neither locking
// nor allocation.
const EffectTypeRow* effectTypeRows () noexcept
{
    return effectTypeTable;
}

InstrumentEffectType effectEngineGroupGuard (EffectEngineGroup group) noexcept
{
    // The value none equals the group count, so it fails the range test and gives None as its
    // guard. For a family the result is one fixed member: every Utility type depends on the Gain /
    // Trim bit, even Stereo Width, which comes earlier in the type table. A caller that builds a
    // typeMask has to set that bit for any type of the family.
    const int g = static_cast<int> (group);
    return g >= 0 && g < effectEngineGroupCount ? engineGroupTable[g].guard : InstrumentEffectType::None;
}

const juce::StringArray& effectDeviceNames (int type)
{
    // The number is resolved to a row first, so one outside the catalogue takes the path of None,
    // whose family is own, and never reaches the family functions.
    const auto& row = effectTypeRow (type);
    switch (row.family)
    {
    // The family cases must come before deviceNames is read, since that pointer is null in their
    // rows. The type is passed on because one function serves the whole family and has to tell its
    // members apart.
    case EffectEngineFamily::eq:
        return eqFamilyDeviceNames (type);
    case EffectEngineFamily::loFi:
        return loFiFamilyDeviceNames (type);
    case EffectEngineFamily::utility:
        return utilityFamilyDeviceNames (type);
    case EffectEngineFamily::own:
        break;
    }
    // Only types of family own arrive here. None and the Panner have a null deviceNames and a
    // device count of 0, and get the shared empty list.
    return row.deviceNames != nullptr ? row.deviceNames () : emptyList ();
}

const juce::StringArray& instrumentEffectTypeNames ()
{
    // The lambda runs once, on the first call, and later calls return the same list. Rows are
    // added in table order, so the index of a name is its type number: entry 1 is "Delay". The
    // first call allocates strings, so it is best made before any time-critical code needs the
    // list.
    static const juce::StringArray names = []
    {
        juce::StringArray a;
        for (const auto& row : effectTypeTable)
            a.add (row.name);
        return a;
    }();
    return names;
}

const juce::StringArray& effectCategories ()
{
    // Built once like the type names, but from the category table, so the order is that of the
    // table and None contributes no entry.
    static const juce::StringArray names = []
    {
        juce::StringArray a;
        for (const auto* c : effectCategoryTable)
            a.add (c);
        return a;
    }();
    return names;
}

juce::String effectTypeDisplayName (int type)
{
    // The shown name differs from the one in the type table, which remains "Rotary Speaker" in
    // instrumentEffectTypeNames. A display name therefore cannot be searched for in that list to
    // get the type back.
    if (type == toInt (InstrumentEffectType::RotarySpeaker))
        return "Dual Rotary";
    const auto& names = instrumentEffectTypeNames ();
    // Unlike effectTypeRow, a number outside the catalogue gives an empty string here and not
    // "None"; type 0 itself does give "None".
    if (type < 0 || type >= names.size ())
        return {};
    return names[type];
}

EffectCategory effectCategoryName (int type)
{
    // None is turned away together with the invalid numbers, so the table is indexed only from 1
    // up to the last type. All other values give a default-constructed EffectCategory.
    if (type <= toInt (InstrumentEffectType::None) || type >= instrumentEffectTypeCount)
        return {};
    return effectTypeTable[type].category;
}

std::vector<int> effectTypesInCategory (const juce::String& category)
{
    std::vector<int> types;
    const auto& names = instrumentEffectTypeNames ();
    if (names.size () < 2)
        return types;
    // Starting at 1 leaves out None. The result is in ascending type order, not sorted by name:
    // "Time" gives 1 and 2, the Delay and the Reverb. A category that matches no row gives an
    // empty vector.
    for (int t = 1; t < names.size (); ++t)
        if (effectCategoryName (t) == category) // juce::String == is case-sensitive
            types.push_back (t);
    return types;
}

bool effectHasSyncableRate (int type) noexcept
{
    // True for the Tremolo, Vibrato, Scanner, Doppler Orbit, Phase Modulator and Panner. A number
    // outside the catalogue reads the row of None and gives false.
    return effectTypeRow (type).rateFollowsTempo;
}

int defaultEffectDevice (int type) noexcept
{
    // For family types this number counts across the family and can exceed the type's own menu.
    // Metering has 3 devices but gives 10, the sum of the 4 + 1 + 1 + 3 + 1 devices of the Utility
    // types before it. Limiting it to deviceCount - 1 would lose that. Types of family own, and
    // numbers outside the catalogue, give 0.
    return effectTypeRow (type).defaultDevice;
}

juce::String appendSlotNumber (int slotIndex, const juce::String& prefix)
{
    // Slots count from 0 in code and from 1 in the text: index 0 with prefix "Slot " gives "Slot
    // 1". No space is inserted, so the prefix has to bring its own.
    return prefix + juce::String (slotIndex + 1);
}
} // namespace kelvo
