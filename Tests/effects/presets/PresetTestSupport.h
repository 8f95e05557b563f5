#pragma once

#include "effects/presets/EffectFactoryPreset.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::presettest
{
using List = std::vector<EffectFactoryPreset>;

// The value a reader ends with for a key: the last pair of that key.
inline std::optional<float> valueOf (const EffectFactoryPreset& row, const char* key)
{
    std::optional<float> found;
    for (const auto& [k, v] : row.values)
        if (k == key)
            found = v;
    return found;
}

inline float at (const EffectFactoryPreset& row, const char* key)
{
    return valueOf (row, key).value_or (-1000.0f);
}

inline std::vector<std::string> keysOf (const EffectFactoryPreset& row)
{
    std::vector<std::string> keys;
    for (const auto& pair : row.values)
        keys.push_back (pair.first.toStdString ());
    return keys;
}

inline std::vector<std::string> namesOf (const List& list)
{
    std::vector<std::string> names;
    for (const auto& row : list)
        names.push_back (row.name.toStdString ());
    return names;
}

// Keys written as one text: "Mix A B C".
inline std::vector<std::string> splitKeys (const std::string& text)
{
    std::vector<std::string> keys;
    std::string current;
    for (const char c : text + " ")
        if (c == ' ')
        {
            if (!current.empty ())
                keys.push_back (current);
            current.clear ();
        }
        else
            current += c;
    return keys;
}

// Pairs written as one text, "Mix 25 A 18 F 16.6667": each value is the
// float nearest to the decimal, as the tables store it.
inline EffectPresetValues pairsOf (const std::string& text)
{
    const auto tokens = splitKeys (text);
    EffectPresetValues values;
    for (size_t i = 0; i + 1 < tokens.size (); i += 2)
        values.emplace_back (juce::String (tokens[i]), std::strtof (tokens[i + 1].c_str (), nullptr));
    return values;
}

inline bool isWhole (float v)
{
    return std::floor (v) == v;
}
} // namespace kelvo::presettest
