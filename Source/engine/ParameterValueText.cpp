/*
 * Converts parameter values to display text and back, and packs such pairs into attributes for
 * float parameters. The decimal and whole-number builders share numberFromText as their inverse,
 * while the envelope and velocity texts have their own because their text is not the stored value.
 * The label is passed to the framework separately and is not part of the text made here.
 */
#include "engine/ParameterValueText.h"

#include <cmath>
#include <cstdio>

namespace kelvo
{
namespace
{
juce::String fixed (double value, int decimals)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, value);
    return juce::String (text);
}

// Keeps only the characters of a plain decimal number.
juce::String numberCharacters (const juce::String& text)
{
    return text.retainCharacters ("0123456789.");
}
} // namespace

juce::String oneDecimalText (float value, int)
{
    if (std::abs (value) < 0.05f)
        return "0.0";
    return fixed (value, 1);
}

juce::String twoDecimalText (float value, int)
{
    if (std::abs (value) < 0.005f)
        return "0.00";
    return fixed (value, 2);
}

// The cast to an integer also removes a negative zero: -0.4 shows as "0". With the default
// rounding mode 2.5 gives "2" and 3.5 gives "4".
juce::String integerText (float value, int)
{
    return juce::String ((long long)std::nearbyint ((double)value));
}

juce::String plainOneDecimalText (float value, int)
{
    return fixed (value, 1);
}

juce::String plainTwoDecimalText (float value, int)
{
    return fixed (value, 2);
}

juce::String envelopeScaleText (float value, int)
{
    // Value -1 shows a factor of 0.50 and value 4 shows 16.0; the second decimal is dropped from
    // 10 up.
    const double factor = std::pow (2.0, (double)value);
    const juce::String times (juce::CharPointer_UTF8 ("\xc3\x97"));
    return times + fixed (factor, factor < 10.0 ? 2 : 1);
}

float envelopeScaleFromText (const juce::String& text)
{
    // The times sign has to go before parsing. A factor of 2.00 then gives log2 (2) = 1.
    const double d = numberCharacters (text).getDoubleValue ();
    // Zero or text without a number has no usable logarithm and becomes offset 0, a factor of 1.
    return d > 0.0 ? (float)std::log2 (d) : 0.0f;
}

juce::String velocityRangeText (float value, int)
{
    if (value <= 0.0f)
        return "Off";
    // Any value above 0 gets a percentage, so 0.004 shows "0%" and not "Off".
    return juce::String ((long long)std::nearbyint ((double)value * 100.0)) + "%";
}

float velocityRangeFromText (const juce::String& text)
{
    const auto trimmed = text.trim ();
    if (trimmed.equalsIgnoreCase ("Off"))
        return 0.0f;
    // "50%" gives 0.5 and "150%" is limited to 1; text without digits gives 0.
    const float v = (float)(numberCharacters (trimmed).getDoubleValue () * 0.01);
    return juce::jlimit (0.0f, 1.0f, v);
}

// Unlike numberCharacters this keeps a minus sign, which signed ranges need. Text that does not
// start with a number gives 0.
float numberFromText (const juce::String& text)
{
    return text.trim ().getFloatValue ();
}

juce::AudioParameterFloatAttributes oneDecimalAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes ().withLabel (label).withStringFromValueFunction (
        [] (float v, int n) { return oneDecimalText (v, n); })
        .withValueFromStringFunction ([] (const juce::String& t) { return numberFromText (t); });
}

juce::AudioParameterFloatAttributes twoDecimalAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes ().withLabel (label).withStringFromValueFunction (
        [] (float v, int n) { return twoDecimalText (v, n); })
        .withValueFromStringFunction ([] (const juce::String& t) { return numberFromText (t); });
}

juce::AudioParameterFloatAttributes integerAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes ().withLabel (label).withStringFromValueFunction (
        [] (float v, int n) { return integerText (v, n); })
        .withValueFromStringFunction ([] (const juce::String& t) { return numberFromText (t); });
}

juce::AudioParameterFloatAttributes plainOneDecimalAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes ().withLabel (label).withStringFromValueFunction (
        [] (float v, int n) { return plainOneDecimalText (v, n); })
        .withValueFromStringFunction ([] (const juce::String& t) { return numberFromText (t); });
}

juce::AudioParameterFloatAttributes plainTwoDecimalAttributes (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes ().withLabel (label).withStringFromValueFunction (
        [] (float v, int n) { return plainTwoDecimalText (v, n); })
        .withValueFromStringFunction ([] (const juce::String& t) { return numberFromText (t); });
}
} // namespace kelvo
