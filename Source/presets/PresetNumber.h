#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The one number syntax of preset files: blanks trimmed, then the whole text
// must convert as strtod does in the classic locale ("." as decimal point),
// without a range error, to a finite value. Independent of the process locale.
bool parsePresetNumber (const juce::String& text, double& result);

// A preset value as written into a "value" attribute: the float widened to
// double, printed like %.9g in the classic locale (nine digits read back to
// the same float).
juce::String formatPresetValue (float value);

// A measurement as written into a preset's root: like the framework's default
// text of a double (six significant digits), but in the classic locale always.
juce::String formatPresetMeasurement (double value);

// The shortest text that reads back to exactly this double, in the classic locale.
juce::String formatExactDouble (double value);

// Reads the number at the start of the text the way the framework reads an
// attribute as a number: leading number only, 0 when there is none. May give
// a non-finite or out-of-range value; callers that care check it.
double readPresetNumberPrefix (const juce::String& text);

// parsePresetNumber, or the fallback when the text does not parse.
double presetNumberOr (const juce::String& text, double fallback);
} // namespace kelvo
