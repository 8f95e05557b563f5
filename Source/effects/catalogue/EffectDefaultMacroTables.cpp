/*
 * Supplies the starting knob values for each effect type. A lookup fills all knobs with 50,
 * applies the row that matches the type, and for the Parametric EQ adds four band positions
 * computed from frequencies. The result is returned by value and the table is constant, so calls
 * share no changing state.
 */
#include "effects/catalogue/EffectDefaultMacroValues.h"

#include "effects/catalogue/InstrumentEffectType.h"

#include <cmath>

namespace kelvo
{
namespace
{
using T = InstrumentEffectType;

struct MacroOverride
{
    char letter; // 0 ends a row
    float value;
};

// The Dynamic EQ row fills all twelve places. A longer row does not compile until this number is
// raised.
constexpr int maxOverrides = 12;

struct DefaultMacroRow
{
    InstrumentEffectType type;
    // Places a row leaves out are zero-initialised, so their letter is 0 and they count as unused.
    MacroOverride overrides[maxOverrides];
};

// 100/3 in single precision.
constexpr float oneThird = 33.333332f;

// Knob position of a band frequency on the parametric EQ's three-decade
// logarithmic scale starting at 20 Hz.
float eqBandPercent (float hz) noexcept
{
    // 1.30103 is log10 of 20, so 20 Hz gives 0 and 20 kHz gives 100. For 600 Hz the result is
    // (2.77815 - 1.30103) / 3 x 100, about 49.2. The frequency must be above 0 for the logarithm
    // to exist.
    return (std::log10 (hz) - 1.30103f) / 3.0f * 100.0f;
}

// Every knob not listed for a type stays at 50. The Parametric EQ's band
// frequencies are filled in by code below because they come from a formula.
// clang-format off
const DefaultMacroRow defaultMacroTable[] = {
    { T::Delay,               { {'A', 40}, {'D', 0}, {'F', 0}, {'H', 0}, {'I', 0}, {'J', 0}, {'K', 0}, {'P', 100} } },
    { T::Reverb,              { {'C', 35}, {'D', 0}, {'E', 100}, {'F', 0}, {'H', 35} } },
    { T::Phaser,              { {'C', 0}, {'D', oneThird}, {'E', 60}, {'G', 0} } },
    { T::Flanger,             { {'C', 68}, {'D', 14}, {'F', 0}, {'G', 0}, {'H', 0} } },
    { T::Chorus,              { {'D', 40}, {'E', 70}, {'G', 20}, {'H', 0}, {'I', oneThird} } },
    { T::Doubler,             { {'C', 0} } },
    { T::RotarySpeaker,       { {'C', 0} } },
    { T::Tremolo,             { {'A', 60}, {'C', 0}, {'D', 0}, {'E', 100}, {'F', 0} } },
    { T::RingMod,             { {'C', 0}, {'E', 0}, {'F', 0} } },
    { T::PitchShift,          { {'A', 0}, {'B', 0}, {'C', 40}, {'F', 0} } },
    { T::Compressor,          { {'C', 3}, {'D', 21}, {'E', 0}, {'F', 0} } },
    { T::Distortion,          { {'C', 60}, {'E', 0}, {'F', 0} } },
    { T::Filter,              { {'A', 70}, {'B', 25}, {'C', 0}, {'D', 0}, {'E', 0}, {'G', 30}, {'H', 40}, {'J', 0} } },
    { T::ParametricEq,        { {'M', 0}, {'N', 0}, {'O', 100}, {'P', 0} } },
    { T::NoiseGate,           { {'A', 15}, {'C', 0}, {'D', 15}, {'E', 0}, {'F', 0} } },
    { T::Limiter,             { {'A', 100}, {'B', 0}, {'F', 0} } },
    { T::Bitcrusher,          { {'A', 0}, {'B', 0} } },
    { T::StereoWidth,         { } },
    { T::Vibrato,             { {'B', 25}, {'D', 0}, {'E', 100}, {'F', 0} } },
    { T::FrequencyShifter,    { {'F', 0} } },
    { T::Scanner,             { {'A', 45}, {'B', 45}, {'E', 100}, {'F', 0} } },
    { T::DopplerOrbit,        { {'A', 40}, {'B', 35}, {'C', 45}, {'D', 70}, {'E', 100}, {'F', 0} } },
    { T::PhaseModulator,      { {'A', 40}, {'B', 30}, {'C', 0}, {'D', 0}, {'E', 100}, {'F', 0} } },
    { T::CombModulator,       { {'A', 45}, {'B', 72}, {'C', 40}, {'F', 0} } },
    { T::PitchHarmony,        { {'A', 66.667f}, {'C', 0}, {'D', 45}, {'E', 30}, {'F', 0}, {'G', 100}, {'H', 40}, {'I', 55} } },
    { T::Octaver,             { {'A', 100}, {'B', 0}, {'C', 45}, {'E', 20}, {'F', 0}, {'G', 10}, {'I', 55} } },
    { T::Saturation,          { {'A', 18}, {'B', 72}, {'D', 22}, {'E', 18}, {'F', 0}, {'G', 18}, {'H', 62}, {'I', 52} } },
    { T::AmpPreamp,           { {'A', 18}, {'B', 78}, {'C', 88}, {'D', 18}, {'E', 5}, {'F', 0}, {'G', 25}, {'H', 72} } },
    { T::Exciter,             { {'A', 18}, {'B', 28}, {'C', 22}, {'D', 25}, {'E', 72}, {'F', 0}, {'G', 22}, {'I', 42} } },
    { T::GraphicEq,           { } },
    { T::DynamicEq,           { {'A', 62}, {'B', 55}, {'C', 58}, {'D', 32}, {'E', 78}, {'F', 48}, {'G', 52}, {'H', 38}, {'I', 55}, {'J', 22}, {'K', 58}, {'L', 0} } },
    { T::ProgramShelvingEq,   { {'A', 18}, {'B', 8}, {'C', 32}, {'D', 18}, {'E', 55}, {'F', 35}, {'G', 8}, {'H', 62}, {'I', 12} } },
    { T::TiltEq,              { {'C', 0}, {'D', 100}, {'E', 0} } },
    { T::ToneStack,           { {'D', 42}, {'E', 55}, {'F', 52}, {'G', 0} } },
    { T::Panner,              { {'D', 0}, {'E', 100} } },
    { T::PitchCorrection,     { {'A', 0}, {'B', 0}, {'C', 55}, {'D', 35}, {'E', 28}, {'F', 0}, {'G', 48}, {'I', 55} } },
};
// clang-format on
} // namespace

std::array<float, effectMacroCount> defaultEffectMacroValues (int type) noexcept
{
    std::array<float, effectMacroCount> values;
    values.fill (50.0f);
    // A type outside the catalogue gets the neutral set with every knob at 50, not an error. A
    // valid type without a row ends up with the same values.
    if (type <= toInt (T::None) || type >= instrumentEffectTypeCount)
        return values;

    for (const auto& row : defaultMacroTable)
    {
        // Rows are matched by type and not by position, so their order in the table is free. The
        // search does not stop at a match: if a type had two rows, both would apply and the later
        // one would win for a shared letter.
        if (toInt (row.type) != type)
            continue;
        // All twelve places are visited, so the test for 0 is what keeps unused ones from being
        // turned into an index. Each letter used in the table must map below effectMacroCount, as
        // the write has no bounds check.
        for (const auto& o : row.overrides)
            if (o.letter != 0)
                values[(size_t)macroIndex (o.letter)] = o.value;
    }

    // The table row for this type sets only M to P, so these four writes do not overlap it; the
    // remaining letters stay at 50.
    if (type == toInt (T::ParametricEq))
    {
        // The four bands land at about 25.9, 49.2, 69.3 and 86.7 percent.
        values[(size_t)macroIndex ('C')] = eqBandPercent (120.0f);
        values[(size_t)macroIndex ('D')] = eqBandPercent (600.0f);
        values[(size_t)macroIndex ('F')] = eqBandPercent (2400.0f);
        values[(size_t)macroIndex ('H')] = eqBandPercent (8000.0f);
    }
    return values;
}
} // namespace kelvo
