// Prints every effect catalogue function over its whole input range as JSON
// lines: {"fn": name, "args": [...], "result": value}. Deterministic; floats
// are printed with enough digits to read back the stored value exactly.
//
//     effect-catalog [function-name-prefix]

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectMacroDescriptor.h"
#include "effects/catalogue/EffectParameterHelpText.h"
#include "effects/catalogue/EffectParameterNames.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/slot/EffectSlotEngine.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

using namespace kelvo;

namespace
{
// Set at most once, in main, before the first line is printed; empty lets every function through.
std::string filterPrefix;

// Returns the text as a JSON string with its surrounding quotes. Works on UTF-8 bytes: quotes,
// backslashes and control characters are escaped, and bytes of multi-byte characters pass through
// unchanged.
std::string quote (const juce::String& text)
{
    std::string out = "\"";
    for (const char c : text.toStdString ())
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // there, and would be escaped as a control character.
            if ((unsigned char)c < 0x20)
            {
                char buf[8];
                std::snprintf (buf, sizeof (buf), "\\u%04x", c);
                out += buf;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}

// The json overloads turn a value into JSON text by its static type. Those for plain types must
// stay above the templates below, because a template finds overloads for built-in types only if
// they are declared before it.
std::string json (int v)
{
    return std::to_string (v);
}
std::string json (bool v)
{
    return v ? "true" : "false";
}
std::string json (const juce::String& v)
{
    return quote (v);
}
// Needed as an overload of its own: without it a string literal would convert to bool in
// preference to juce::String, and print as true.
std::string json (const char* v)
{
    return quote (v);
}

// Nine significant digits identify any finite float: 0.1f prints as 0.100000001.
std::string json (float v)
{
    char buf[32];
    std::snprintf (buf, sizeof (buf), "%.9g", (double)v);
    return buf;
}

// A double needs seventeen digits for the same guarantee: 0.1 prints as 0.10000000000000001.
std::string json (double v)
{
    char buf[40];
    std::snprintf (buf, sizeof (buf), "%.17g", v);
    return buf;
}

// An empty list gives [], and the comma goes before each item but the first, so there is no
// trailing one.
std::string json (const juce::StringArray& list)
{
    std::string out = "[";
    for (int i = 0; i < list.size (); ++i)
        out += (i > 0 ? "," : "") + quote (list[i]);
    return out + "]";
}

// Each element goes through the json overload for its own type, so a vector of floats keeps the
// nine-digit form.
template <typename T> std::string json (const std::vector<T>& list)
{
    std::string out = "[";
    for (size_t i = 0; i < list.size (); ++i)
        out += (i > 0 ? "," : "") + json (list[i]);
    return out + "]";
}

// Copies into a vector so that fixed-size arrays print in exactly the same form as vectors.
template <typename T, size_t n> std::string json (const std::array<T, n>& list)
{
    return json (std::vector<T> (list.begin (), list.end ()));
}

// Every output line passes through here. args and result must already be JSON text, since only the
// quotes around fn and the brackets around args are added; fn is not escaped.
void emit (const char* fn, const std::string& args, const std::string& result)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "effectMacro" keeps effectMacroALabel but drops effectExtraMacros. Arguments and results are
    // computed before this point, so a prefix shortens the output, not the work.
    if (!filterPrefix.empty () && std::string (fn).rfind (filterPrefix, 0) != 0)
        return;
    std::printf ("{\"fn\":\"%s\",\"args\":[%s],\"result\":%s}\n", fn, args.c_str (), result.c_str ());
}

// Joins the arguments with commas, left to right: argList (3, -1) gives 3,-1. Arguments are taken
// by value, so a string literal arrives as const char* and is quoted by that overload.
template <typename... Args> std::string argList (Args... args)
{
    std::string out;
    ((out += (out.empty () ? "" : ",") + json (args)), ...);
    return out;
}

// Types probed: the whole range plus one outside on either side.
constexpr int firstType = -1, lastType = 47;

void typesAndCategories ()
{
    // An empty argument text prints as "args":[], the form for functions without parameters.
    emit ("instrumentEffectTypeNames", "", json (instrumentEffectTypeNames ()));
    emit ("effectCategories", "", json (effectCategories ()));
    for (int t = firstType; t <= lastType; ++t)
    {
        emit ("effectTypeDisplayName", argList (t), json (effectTypeDisplayName (t)));
        emit ("effectCategoryName", argList (t), json (effectCategoryName (t)));
        emit ("effectHasSyncableRate", argList (t), json (effectHasSyncableRate (t)));
        emit ("defaultEffectDevice", argList (t), json (defaultEffectDevice (t)));
    }
    // A copy, so that an empty name and a lower-case one can be probed beside the catalogue's own
    // categories.
    juce::StringArray categories = effectCategories ();
    categories.add ("");
    categories.add ("time");
    for (const auto& c : categories)
        emit ("effectTypesInCategory", argList (c), json (effectTypesInCategory (c)));
    for (int slot = 0; slot < 8; ++slot)
        emit ("appendSlotNumber", argList (slot, "effectSlot"), json (appendSlotNumber (slot, "effectSlot")));
}

void devices ()
{
    // Pairs the name to print with the function to call. The two are typed separately, so they
    // must be kept in step, and a new list without parameters is printed only once it has a row
    // here.
    const std::pair<const char*, const juce::StringArray& (*)()> lists[] = {
        {"delayDeviceNames", delayDeviceNames},
        {"reverbDeviceNames", reverbDeviceNames},
        {"phaserDeviceNames", phaserDeviceNames},
        {"flangerDeviceNames", flangerDeviceNames},
        {"chorusDeviceNames", chorusDeviceNames},
        {"doublerDeviceNames", doublerDeviceNames},
        {"rotarySpeakerDeviceNames", rotarySpeakerDeviceNames},
        {"tremoloDeviceNames", tremoloDeviceNames},
        {"ringModDeviceNames", ringModDeviceNames},
        {"pitchShiftDeviceNames", pitchShiftDeviceNames},
        {"compressorDeviceNames", compressorDeviceNames},
        {"distortionDeviceNames", distortionDeviceNames},
        {"filterDeviceNames", filterDeviceNames},
        {"noiseGateDeviceNames", noiseGateDeviceNames},
        {"limiterDeviceNames", limiterDeviceNames},
        {"vibratoDeviceNames", vibratoDeviceNames},
        {"frequencyShifterDeviceNames", frequencyShifterDeviceNames},
        {"scannerDeviceNames", scannerDeviceNames},
        {"dopplerOrbitDeviceNames", dopplerOrbitDeviceNames},
        {"phaseModulatorDeviceNames", phaseModulatorDeviceNames},
        {"combModulatorDeviceNames", combModulatorDeviceNames},
        {"pitchHarmonyDeviceNames", pitchHarmonyDeviceNames},
        {"octaverDeviceNames", octaverDeviceNames},
        {"saturationDeviceNames", saturationDeviceNames},
        {"ampDeviceNames", ampDeviceNames},
        {"exciterDeviceNames", exciterDeviceNames},
        {"pitchCorrectionDeviceNames", pitchCorrectionDeviceNames},
        {"creativeDeviceNames", creativeDeviceNames},
    };
    for (const auto& [name, list] : lists)
        emit (name, "", json (list ()));

    // These functions take the type as an argument, so they cannot go in the table above; each is
    // asked about every probed type, not just those of its own family.
    for (int t = firstType; t <= lastType; ++t)
    {
        emit ("eqFamilyDeviceNames", argList (t), json (eqFamilyDeviceNames (t)));
        emit ("loFiFamilyDeviceNames", argList (t), json (loFiFamilyDeviceNames (t)));
        emit ("utilityFamilyDeviceNames", argList (t), json (utilityFamilyDeviceNames (t)));
        emit ("isEqFamilyType", argList (t), json (isEqFamilyType (t)));
        emit ("isLoFiFamilyType", argList (t), json (isLoFiFamilyType (t)));
        emit ("isUtilityFamilyType", argList (t), json (isUtilityFamilyType (t)));
    }

    // Device values and engine indices: the stored range 0..12 plus one outside each end.
    for (int t = firstType; t <= lastType; ++t)
        for (int d = -1; d <= 13; ++d)
        {
            // Each of these seven functions gets 49 types times 15 values, or 735 lines.
            emit ("eqFamilyEngine", argList (t, d), json (eqFamilyEngine (t, d)));
            emit ("loFiFamilyEngine", argList (t, d), json (loFiFamilyEngine (t, d)));
            emit ("utilityFamilyEngine", argList (t, d), json (utilityFamilyEngine (t, d)));
            emit ("utilityFamilyEngineForDevice", argList (t, d), json (utilityFamilyEngineForDevice (t, d)));
            emit ("eqFamilyDeviceIndex", argList (t, d), json (eqFamilyDeviceIndex (t, d)));
            emit ("loFiFamilyDeviceIndex", argList (t, d), json (loFiFamilyDeviceIndex (t, d)));
            emit ("utilityFamilyDeviceIndex", argList (t, d), json (utilityFamilyDeviceIndex (t, d)));
        }
}

void defaultsAndTempo ()
{
    for (int t = firstType; t <= lastType; ++t)
        emit ("defaultEffectMacroValues", argList (t), json (defaultEffectMacroValues (t)));

    emit ("tempoSyncDivisionNames", "", json (tempoSyncDivisionNames ()));
    // The table is a plain array, so it is copied into a vector by its count to reach the list
    // overload.
    emit ("tempoSyncDivisionBeats", "",
          json (std::vector<float> (tempoSyncDivisionBeats, tempoSyncDivisionBeats + tempoSyncDivisionCount)));
    // Knob percent from -20 to 150 in steps of 0.25 (exact in binary).
    for (int q = -80; q <= 600; ++q)
    {
        // Computed from the integer each time instead of adding up steps, so no rounding builds
        // up: q = 133 gives 33.25, and the argument is printed just so.
        const float v = (float)q * 0.25f;
        emit ("tempoSyncDivisionIndex", argList (v), json (tempoSyncDivisionIndex (v)));
    }
    // Every index of the division table, and one beyond each end, where the
    // percent stays at that end.
    const int divisions = (int)std::size (tempoSyncDivisionBeats);
    for (int i = -1; i <= divisions; ++i)
        emit ("tempoSyncDivisionPercent", argList (i), json (tempoSyncDivisionPercent (i)));
}

void slotRules ()
{
    // The engine takes an unsigned type, so the probe -1 reaches it as 4294967295 while the
    // printed argument stays -1.
    for (int t = firstType; t <= lastType; ++t)
        emit ("EffectSlotEngine::tailSeconds", argList (t), json (EffectSlotEngine::tailSeconds ((uint32_t)t)));
    // Covers -10 to 110 percent in steps of 0.25, so both ends of the knob are passed by ten.
    for (int q = -40; q <= 440; ++q)
    {
        const float v = (float)q * 0.25f;
        emit ("EffectSlotEngine::modeFromKnob", argList (v), json (EffectSlotEngine::modeFromKnob (v)));
    }
}
void macroDescriptors ()
{
    for (int t = firstType; t <= lastType; ++t)
    {
        emit ("effectMacroALabel", argList (t), json (effectMacroALabel (t)));
        emit ("effectMacroBLabel", argList (t), json (effectMacroBLabel (t)));
        // Built by hand because json has no overload for a macro descriptor. The text starts with
        // the bracket, so a size above 1 means an item is already there and a comma is due; a type
        // without extra macros ends as [].
        std::string list = "[";
        for (const auto& d : effectExtraMacros (t))
            list += (list.size () > 1 ? "," : "") + std::string ("{\"letter\":") + quote (d.letter) +
                    ",\"label\":" + quote (d.label) + ",\"choices\":" + json (d.choices) + "}";
        emit ("effectExtraMacros", argList (t), list + "]");
    }
    // Every option of every knob size the catalogue uses, and knob percent
    // from -20 to 120 in steps of 0.25 (exact in binary) for each size.
    for (int n = 0; n <= 8; ++n)
    {
        // Runs from one below the first option to one past the last; for n = 0 that leaves -1 and
        // 0, both outside.
        for (int k = -1; k <= n; ++k)
            emit ("effectChoiceValue", argList (k, n), json (effectChoiceValue (k, n)));
        // 561 knob positions for each of nine sizes, so this loop alone prints 5049 lines.
        for (int q = -80; q <= 480; ++q)
        {
            const float v = (float)q * 0.25f;
            emit ("effectChoiceIndex", argList (v, n), json (effectChoiceIndex (v, n)));
        }
    }
}

// One table: every row, one past the end and the largest index; the result
// maps each knob letter to its name in the table's letter order.
template <size_t n>
void knobNameTable (const char* fn, const char* letters, uint32_t rows, std::array<juce::String, n> (*names) (uint32_t))
{
    // For a table of three rows the indices are 0, 1, 2, 3 and 4294967295; the last two lie
    // outside the table and record what it answers there.
    std::vector<uint32_t> indices;
    for (uint32_t r = 0; r <= rows; ++r)
        indices.push_back (r);
    indices.push_back (4294967295u);
    for (const uint32_t r : indices)
    {
        // The array size n is deduced from the function's return type, and letters must hold at
        // least n characters, since one is read for each name.
        const auto list = names (r);
        std::string out = "{";
        for (size_t i = 0; i < n; ++i)
            out += (i > 0 ? "," : "") + quote (juce::String::charToString ((juce::juce_wchar)letters[i])) + ":" +
                   quote (list[i]);
        // std::to_string is used because json has no unsigned overload: the call would be
        // ambiguous, and a cast to int would print the largest index as -1.
        emit (fn, std::to_string (r), out + "}");
    }
}

void knobNames ()
{
// Builds four arguments from one base name. For delayDevice they are the text
// "delayDeviceParameterNames" and the identifiers delayDeviceParameterLetters,
// delayDeviceParameterRows and delayDeviceParameterNames, so a table can be listed here only if
// its three names follow that pattern.
#define KELVO_KNOB_TABLE(base)                                                                                         \
    knobNameTable (#base "ParameterNames", base##ParameterLetters, base##ParameterRows, base##ParameterNames)
    KELVO_KNOB_TABLE (delayDevice);
    KELVO_KNOB_TABLE (phaserDevice);
    KELVO_KNOB_TABLE (flangerDevice);
    KELVO_KNOB_TABLE (chorusDevice);
    KELVO_KNOB_TABLE (doublerDevice);
    KELVO_KNOB_TABLE (rotarySpeakerDevice);
    KELVO_KNOB_TABLE (tremoloDevice);
    KELVO_KNOB_TABLE (ringModDevice);
    KELVO_KNOB_TABLE (pitchShiftDevice);
    KELVO_KNOB_TABLE (vibratoDevice);
    KELVO_KNOB_TABLE (frequencyShifterDevice);
    KELVO_KNOB_TABLE (scannerDevice);
    KELVO_KNOB_TABLE (dopplerOrbitDevice);
    KELVO_KNOB_TABLE (phaseModulatorDevice);
    KELVO_KNOB_TABLE (combModulatorDevice);
    KELVO_KNOB_TABLE (pitchHarmonyDevice);
    KELVO_KNOB_TABLE (octaverDevice);
    KELVO_KNOB_TABLE (pitchCorrectionDevice);
    KELVO_KNOB_TABLE (compressorDevice);
    KELVO_KNOB_TABLE (distortionDevice);
    KELVO_KNOB_TABLE (filterDevice);
    KELVO_KNOB_TABLE (noiseGateDevice);
    KELVO_KNOB_TABLE (limiterDevice);
    KELVO_KNOB_TABLE (saturationDevice);
    KELVO_KNOB_TABLE (ampDevice);
    KELVO_KNOB_TABLE (exciterDevice);
    KELVO_KNOB_TABLE (creativeDevice);
    KELVO_KNOB_TABLE (eqEngine);
    KELVO_KNOB_TABLE (loFiEngine);
    KELVO_KNOB_TABLE (utilityEngine);
#undef KELVO_KNOB_TABLE

    // The Tremolo's and Chorus's rows from their algorithm knobs, -20..120 in steps of 0.25.
    for (int q = -80; q <= 480; ++q)
    {
        const float v = (float)q * 0.25f;
        // The cast to int selects one json overload whatever integer type the row has; an unsigned
        // value would be ambiguous between them.
        emit ("tremoloParameterRowForAlgorithmKnob", argList (v), json ((int)tremoloParameterRowForAlgorithmKnob (v)));
        emit ("chorusParameterRowForAlgorithmKnob", argList (v), json ((int)chorusParameterRowForAlgorithmKnob (v)));
    }
}

// Help texts of every known label for every type, plus a few labels without one.
void helpTexts ()
{
    juce::StringArray labels = effectParameterHelpLabels ();
    // Printed before the extra labels are added, so this line shows the catalogue's own list.
    emit ("effectParameterHelpLabels", "", json (labels));
    labels.addArray ({"", "Mix", "release"});
    // The function takes the enum, so the integer probes are cast, including those outside the
    // known types. Each type is combined with every label, whether or not it has a knob of that
    // name.
    for (int t = firstType; t <= lastType; ++t)
        for (const auto& label : labels)
            emit ("effectParameterHelpText", argList (t, label),
                  json (effectParameterHelpText (static_cast<InstrumentEffectType> (t), label)));
}
} // namespace

// The sections run in a fixed order, so the output of two runs can be compared line by line. Only
// the first argument is read, and a prefix that matches nothing prints nothing and still returns
// 0.
int main (int argc, char** argv)
{
    if (argc > 1)
        filterPrefix = argv[1];
    typesAndCategories ();
    devices ();
    defaultsAndTempo ();
    slotRules ();
    macroDescriptors ();
    knobNames ();
    helpTexts ();
    return 0;
}
