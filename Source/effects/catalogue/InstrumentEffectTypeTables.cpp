/*
 * Answers questions about effect types from one table that holds a row per type, with the type
 * value as the row index. Lookups take a plain int and handle out-of-range values themselves,
 * giving an empty text, false or device 0. The name and category lists are built from the tables
 * on first use and then shared by reference. The picker's categories sit in a second table tied to
 * the rows only by equal text, so a new or renamed category has to be spelled the same in both.
 */
#include "effects/catalogue/InstrumentEffectType.h"

namespace kelvo
{
namespace
{
// Row n must describe type value n. The static_assert below compares only the number of rows, so
// two swapped rows would still compile and give both types the wrong name, category and device.
struct EffectTypeRow
{
    const char* name;
    const char* category;
    bool rateFollowsTempo;
    // For the EQ, Lo-Fi and utility types this is an index into the engine list of the whole
    // family, which is why it is often not 0: Graphic EQ starts at 2 and Tilt EQ at 6, matching
    // the rows of eqEngineParameterNames().
    int defaultDevice;
};

// clang-format off
constexpr EffectTypeRow effectTypeTable[] = {
    { "None",                        "",             false, 0 },
    { "Delay",                       "Time",         false, 0 },
    { "Reverb",                      "Time",         false, 0 },
    { "Phaser",                      "Modulation",   false, 0 },
    { "Flanger",                     "Modulation",   false, 0 },
    { "Chorus",                      "Modulation",   false, 0 },
    { "Doubler",                     "Modulation",   false, 0 },
    { "Rotary Speaker",              "Modulation",   false, 0 },
    { "Tremolo",                     "Modulation",   true,  0 },
    { "Ring Mod",                    "Modulation",   false, 0 },
    { "Pitch Shift",                 "Pitch",        false, 0 },
    { "Compressor",                  "Dynamics",     false, 0 },
    { "Distortion",                  "Tone / Drive", false, 0 },
    { "Filter",                      "Tone / Drive", false, 0 },
    { "Parametric EQ",               "EQ",           false, 0 },
    { "Noise Gate",                  "Dynamics",     false, 0 },
    { "Limiter",                     "Dynamics",     false, 0 },
    { "Bitcrusher",                  "Lo-Fi",        false, 0 },
    { "Stereo Width",                "Utility",      false, 0 },
    { "Vibrato",                     "Modulation",   true,  0 },
    { "Frequency Shifter",           "Modulation",   false, 0 },
    { "Scanner",                     "Modulation",   true,  0 },
    { "Doppler Orbit",               "Spatial",      true,  0 },
    { "Phase Modulator",             "Modulation",   true,  0 },
    { "Comb Modulator",              "Modulation",   false, 0 },
    { "Pitch Harmony",               "Pitch",        false, 0 },
    { "Octaver",                     "Pitch",        false, 0 },
    { "Saturation",                  "Tone / Drive", false, 0 },
    { "Amp / Preamp",                "Tone / Drive", false, 0 },
    { "Exciter",                     "Tone / Drive", false, 0 },
    { "Graphic EQ",                  "EQ",           false, 2 },
    { "Dynamic EQ",                  "EQ",           false, 3 },
    { "Program / Shelving EQ",       "EQ",           false, 4 },
    { "Tilt EQ",                     "EQ",           false, 6 },
    { "Tone Stack",                  "EQ",           false, 7 },
    { "Sample Rate Reduction",       "Lo-Fi",        false, 1 },
    { "Codec / Digital Degradation", "Lo-Fi",        false, 3 },
    { "Noise / Media",               "Lo-Fi",        false, 6 },
    { "Dropout / Damage",            "Lo-Fi",        false, 8 },
    { "Gain / Trim",                 "Utility",      false, 4 },
    { "Stereo / Mono",               "Utility",      false, 5 },
    { "Phase / Polarity",            "Utility",      false, 6 },
    { "Tuner",                       "Utility",      false, 9 },
    { "Metering",                    "Utility",      false, 10 },
    { "Panner",                      "Spatial",      true,  0 },
    { "Pitch Correction",            "Pitch",        false, 0 },
    { "Creative",                    "Creative",     false, 0 },
};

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

static_assert (sizeof (effectTypeTable) / sizeof (effectTypeTable[0]) == instrumentEffectTypeCount);

// Null means a type outside 0..46, so callers test the pointer before reading the row. None is in
// range and gets row 0.
const EffectTypeRow* rowFor (int type) noexcept
{
    if (type < 0 || type >= instrumentEffectTypeCount)
        return nullptr;
    return &effectTypeTable[type];
}
} // namespace

const juce::StringArray& instrumentEffectTypeNames ()
{
    // Initialised once, on the first call, even if several threads arrive together; the returned
    // reference stays valid until static destruction.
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
    // The override affects display only: type 7 is still "Rotary Speaker" in
    // instrumentEffectTypeNames(), so the Type parameter's choices keep that text.
    if (type == toInt (InstrumentEffectType::RotarySpeaker))
        return "Dual Rotary";
    const auto& names = instrumentEffectTypeNames ();
    if (type < 0 || type >= names.size ())
        return {};
    return names[type];
}

EffectCategory effectCategoryName (int type)
{
    if (type < 1 || type >= instrumentEffectTypeCount)
        return {};
    return effectTypeTable[type].category;
}

std::vector<int> effectTypesInCategory (const juce::String& category)
{
    std::vector<int> types;
    const auto& names = instrumentEffectTypeNames ();
    if (names.size () < 2)
        return types;
    // Starting at 1 keeps None out of every result, and an empty category text matches nothing
    // because each row from 1 up has a category. "Spatial" gives {22, 44}.
    for (int t = 1; t < names.size (); ++t)
        if (effectCategoryName (t) == category) // juce::String == is case-sensitive
            types.push_back (t);
    return types;
}

bool effectHasSyncableRate (int type) noexcept
{
    const auto* row = rowFor (type);
    return row != nullptr && row->rateFollowsTempo;
}

int defaultEffectDevice (int type) noexcept
{
    const auto* row = rowFor (type);
    return row != nullptr ? row->defaultDevice : 0;
}

juce::String appendSlotNumber (int slotIndex, const juce::String& prefix)
{
    return prefix + juce::String (slotIndex + 1);
}
} // namespace kelvo
