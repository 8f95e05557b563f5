/*
 * Compares preset records and builds the key and value pairs they are made of.
 */
#include "effects/presets/EffectFactoryPreset.h"

namespace kelvo
{
// Values are compared pair by pair, in order and as exact floats, so the same settings written in
// another key order are unequal.
bool operator== (const EffectFactoryPreset& a, const EffectFactoryPreset& b)
{
    return a.name == b.name && a.values == b.values && a.mode == b.mode;
}

bool operator!= (const EffectFactoryPreset& a, const EffectFactoryPreset& b)
{
    return !(a == b);
}

EffectPresetValue makeMixValue (int percent)
{
    return {"Mix", (float)percent};
}

EffectPresetValue makeEffectValue (const char* key, int percent)
{
    return {key, (float)percent};
}

EffectPresetValue makeEffectValueFloat (const char* key, float value)
{
    return {key, value};
}

EffectPresetValue& appendEffectValue (EffectPresetValues& values, const char* key, float value)
{
    return values.emplace_back (key, value);
}
} // namespace kelvo
