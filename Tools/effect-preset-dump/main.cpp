// Prints every factory effect preset table and lookup over a sweep of its
// argument as JSON lines, one per call:
//     {"fn": name, "args": [...], "result": [{"name": ..., "mode": m, "values": [[key, "0x…"], …]}, …]}
// Values are the float's bit pattern, pairs in stored order. Deterministic.
//
//     effect-preset-dump [function-name-prefix]

#include "effects/catalogue/InstrumentEffectType.h"
#include "effects/presets/EffectFactoryPresetTables.h"
#include "effects/presets/EffectPresetLookup.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kelvo;

namespace
{
// Set once by main before the first emit call and read only by emit. Left empty, it lets every
// call through.
std::string filterPrefix;

// Copies the text byte by byte as UTF-8 and escapes quotes, backslashes and control characters.
// The cast to unsigned char matters: where char is signed, the bytes of a non-ASCII character are
// negative and would be taken for control characters.
std::string quote (const juce::String& text)
{
    std::string out = "\"";
    for (const char c : text.toStdString ())
    {
        if (c == '"' || c == '\\')
            (out += '\\') += c;
        else if ((unsigned char)c < 0x20)
        {
            char buf[8];
            std::snprintf (buf, sizeof (buf), "\\u%04x", c);
            out += buf;
        }
        else
            out += c;
    }
    return out + "\"";
}

// memcpy reads the float's four bytes without breaking the aliasing rules. 1.0f becomes
// "0x3f800000", quotes included. A decimal number could hide a change in the last bit, and JSON
// has no number for NaN or infinity.
std::string bits (float v)
{
    uint32_t b = 0;
    std::memcpy (&b, &v, sizeof (b));
    char buf[16];
    std::snprintf (buf, sizeof (buf), "\"0x%08x\"", (unsigned)b);
    return buf;
}

// Each value is a two-element array rather than a member of an object, so stored order and
// repeated keys both survive. A pair of A and 1.0f becomes ["A","0x3f800000"].
std::string json (const EffectFactoryPreset& row)
{
    std::string out = "{\"name\":" + quote (row.name) + ",\"mode\":" + std::to_string (row.mode) + ",\"values\":[";
    for (size_t i = 0; i < row.values.size (); ++i)
        out += (i > 0 ? "," : "") + std::string ("[") + quote (row.values[i].first) + "," +
               bits (row.values[i].second) + "]";
    return out + "]}";
}

// An empty list gives [], so a call that yields no presets still prints its line.
std::string json (const std::vector<EffectFactoryPreset>& list)
{
    std::string out = "[";
    for (size_t i = 0; i < list.size (); ++i)
        out += (i > 0 ? "," : "") + json (list[i]);
    return out + "]";
}

// Searching backwards from position 0 can only match at the start, which makes this a prefix test.
// args is pasted between the brackets as it is, so the caller must pass valid JSON separated by
// commas, or an empty string for no arguments. The caller has already computed the result, so a
// filter shortens the output, not the work.
void emit (const char* fn, const std::string& args, const std::vector<EffectFactoryPreset>& result)
{
    if (!filterPrefix.empty () && std::string (fn).rfind (filterPrefix, 0) != 0)
        return;
    std::printf ("{\"fn\":\"%s\",\"args\":[%s],\"result\":%s}\n", fn, args.c_str (), json (result).c_str ());
}

// -1000, -1, 0 .. count + 1, INT_MAX.
std::vector<int> sweep (int count)
{
    // A count of 8 gives -1000, -1, 0 to 9 and INT_MAX, 13 calls in all.
    std::vector<int> args{-1000, -1};
    for (int d = 0; d <= count + 1; ++d)
        args.push_back (d);
    args.push_back (INT_MAX);
    return args;
}

struct Table
{
    const char* name;
    std::vector<EffectFactoryPreset> (*fn) (int);
    // Only sets how far the sweep goes; the table function never sees it. With 8, arguments 8 and
    // 9 are still printed but 10 is not, so it has to grow with the table.
    int deviceCount;
};

// The order here is the order of the output lines.
const Table tables[] = {
    {"delayFactoryPresets", delayFactoryPresets, 8},
    {"defaultDelayEffectPresets", defaultDelayEffectPresets, 8},
    {"reverbFactoryPresets", reverbFactoryPresets, 8},
    {"reverbFactoryPresetsForDevice", reverbFactoryPresetsForDevice, 8},
    {"phaserFactoryPresets", phaserFactoryPresets, 4},
    {"flangerFactoryPresets", flangerFactoryPresets, 5},
    {"chorusFactoryPresets", chorusFactoryPresets, 5},
    {"doublerFactoryPresets", doublerFactoryPresets, 3},
    {"rotarySpeakerFactoryPresets", rotarySpeakerFactoryPresets, 2},
    {"ringModFactoryPresets", ringModFactoryPresets, 1},
    {"tremoloFactoryPresets", tremoloFactoryPresets, 4},
    {"vibratoFactoryPresets", vibratoFactoryPresets, 4},
    {"frequencyShifterFactoryPresets", frequencyShifterFactoryPresets, 2},
    {"scannerFactoryPresets", scannerFactoryPresets, 1},
    {"phaseModulatorFactoryPresets", phaseModulatorFactoryPresets, 1},
    {"combModulatorFactoryPresets", combModulatorFactoryPresets, 2},
    {"dopplerOrbitFactoryPresetsForPath", dopplerOrbitFactoryPresetsForPath, 7},
    {"pitchShiftFactoryPresets", pitchShiftFactoryPresets, 4},
    {"pitchHarmonyFactoryPresets", pitchHarmonyFactoryPresets, 4},
    {"octaverFactoryPresets", octaverFactoryPresets, 4},
    {"pitchCorrectionFactoryPresets", pitchCorrectionFactoryPresets, 4},
    {"compressorFactoryPresets", compressorFactoryPresets, 5},
    {"noiseGateFactoryPresets", noiseGateFactoryPresets, 5},
    {"limiterFactoryPresets", limiterFactoryPresets, 5},
    {"distortionFactoryPresets", distortionFactoryPresets, 5},
    {"saturationFactoryPresets", saturationFactoryPresets, 4},
    {"ampFactoryPresets", ampFactoryPresets, 4},
    {"exciterFactoryPresets", exciterFactoryPresets, 3},
    {"filterFactoryPresets", filterFactoryPresets, 6},
    {"eqFactoryPresets", eqFactoryPresets, 8},
    {"loFiFactoryPresets", loFiFactoryPresets, 10},
    // Swept past the tuner and meter engines, which have no rows.
    {"utilityFactoryPresets", utilityFactoryPresets, 13},
    {"creativeFactoryPresets", creativeFactoryPresets, 6},
};
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1)
        filterPrefix = argv[1];

    for (const auto& table : tables)
        for (const int d : sweep (table.deviceCount))
            emit (table.name, std::to_string (d), table.fn (d));

    // These two take no argument, so they do not fit the function pointer in Table.
    emit ("dopplerOrbitFactoryPresets", "", dopplerOrbitFactoryPresets ());
    emit ("pannerFactoryPresets", "", pannerFactoryPresets ());

    // Runs from -1 up to and including instrumentEffectTypeCount, so the lookup is also asked for
    // values just outside 0 to count - 1.
    for (int type = -1; type <= instrumentEffectTypeCount; ++type)
        emit ("effectFactoryPresetsForType", std::to_string (type), effectFactoryPresetsForType (type));
    for (int type = -1; type <= instrumentEffectTypeCount; ++type)
        emit ("curatedEffectPresetsForType", std::to_string (type), curatedEffectPresetsForType (type));
    // Each default row completed for its own type.
    for (int type = -1; type <= instrumentEffectTypeCount; ++type)
        for (const auto& row : effectFactoryPresetsForType (type))
            emit ("normalizeEffectFactoryPreset", std::to_string (type) + "," + json (row),
                  {normalizeEffectFactoryPreset (type, row)});
    return 0;
}
