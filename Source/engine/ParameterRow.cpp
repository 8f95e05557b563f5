/*
 * Turns rows of parameter tables into framework parameter objects and appends them to a list.
 * appendParameterRows walks a table in order, hands Mode rows to a callback and sends the rest
 * through makeParameter, which picks the class from the row's kind. A floating row also passes
 * through floatAttributes for its texts and makeFloatRange for its range. Label and text count
 * just for floating rows, choices for choice rows and meta for boolean rows.
 */
#include "engine/ParameterRow.h"

#include "engine/LfoRateDivisions.h"
#include "engine/OnOffParameter.h"
#include "engine/ParameterValueText.h"

#include <cmath>

namespace kelvo
{
namespace
{
// The envelopeScale, velocityRange and lfoDivision cases do not pass the label on, so a label in
// such a row has no effect.
juce::AudioParameterFloatAttributes floatAttributes (const ParameterRow& row,
                                                     const MakeFloatAttributes& makeFloatAttributes)
{
    const juce::String label (row.label != nullptr ? row.label : "");
    switch (row.text)
    {
    // Calling an empty std::function would throw, so a builder that gives none gets the shared
    // one-decimal text.
    case ValueText::callerDecimal:
        return makeFloatAttributes != nullptr ? makeFloatAttributes (label) : oneDecimalAttributes (label);
    case ValueText::oneDecimal:
        return oneDecimalAttributes (label);
    case ValueText::twoDecimal:
        return twoDecimalAttributes (label);
    case ValueText::integer:
        return integerAttributes (label);
    case ValueText::plainOneDecimal:
        return plainOneDecimalAttributes (label);
    case ValueText::plainTwoDecimal:
        return plainTwoDecimalAttributes (label);
    case ValueText::envelopeScale:
        return juce::AudioParameterFloatAttributes ()
            .withStringFromValueFunction ([] (float v, int n) { return envelopeScaleText (v, n); })
            .withValueFromStringFunction ([] (const juce::String& t) { return envelopeScaleFromText (t); });
    case ValueText::velocityRange:
        return juce::AudioParameterFloatAttributes ()
            .withStringFromValueFunction ([] (float v, int n) { return velocityRangeText (v, n); })
            .withValueFromStringFunction ([] (const juce::String& t) { return velocityRangeFromText (t); });
    case ValueText::lfoDivision:
        return juce::AudioParameterFloatAttributes ()
            .withStringFromValueFunction ([] (float v, int) { return lfoRateDivisionNames ()[lfoRateDivisionIndex (v)]; })
            .withValueFromStringFunction ([] (const juce::String& t) { return lfoRateValueFromText (t); });
    case ValueText::framework:
        break;
    }
    return label.isEmpty () ? juce::AudioParameterFloatAttributes ()
                            : juce::AudioParameterFloatAttributes ().withLabel (label);
}
} // namespace

juce::NormalisableRange<float> makeFloatRange (float start, float end, float interval, float skew)
{
    juce::NormalisableRange<float> range (start, end, interval, skew);
    // A continuous range has no step grid, and the division below needs a positive interval.
    if (interval <= 0.0f)
        return range;
    // A start of 0.125 with step 0.01 gives 12.5 steps, half a step off the grid; 0.5 with step
    // 0.1 gives about 5 and keeps the framework's range. The tolerance absorbs float division
    // error.
    const float steps = start / interval;
    if (std::abs (steps - std::nearbyint (steps)) < 1.0e-3f)
        return range;

    // The framework counts the steps from the start of the range; from a start
    // off the step grid (a ratio from 0.125 in steps of 0.01) no whole number
    // would be reachable and 1 would restore as 1.005. Such a range snaps to
    // whole multiples of the step instead, keeping its ends and its skew.
    juce::NormalisableRange<float> gridRange (
        start, end,
        [skew] (float s, float e, float proportion)
        {
            // Skew 0.5 turns proportion 0.5 into 0.25 of the span, and the next function's pow
            // takes 0.25 back to 0.5. Zero skips the logarithm, which is not finite there.
            if (skew != 1.0f && proportion > 0.0f)
                proportion = std::exp (std::log (proportion) / skew);
            return s + (e - s) * proportion;
        },
        [skew] (float s, float e, float v)
        {
            const float proportion = juce::jlimit (0.0f, 1.0f, (v - s) / (e - s));
            return skew == 1.0f ? proportion : std::pow (proportion, skew);
        },
        [interval] (float s, float e, float v)
        {
            // The ends are returned as they are, even off the grid: 0.125 stays 0.125, while 0.126
            // snaps to 0.13.
            if (v <= s || v >= e)
                return v <= s ? s : e;
            // Near an end that is off the grid the nearest multiple can fall outside the range,
            // hence the limit.
            return juce::jlimit (s, e, interval * std::floor (v / interval + 0.5f));
        });
    // The constructor that takes functions leaves interval at 0 and skew at 1, so code that asks
    // the range for its step size needs these set by hand.
    gridRange.interval = interval;
    gridRange.skew = skew;
    return gridRange;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row, const juce::String& id,
                                                           const juce::String& name, float defaultValue,
                                                           const MakeFloatAttributes& makeFloatAttributes)
{
    const juce::ParameterID parameterId{id, 0};
    switch (row.kind)
    {
    case ParameterKind::boolean:
        return std::make_unique<OnOffParameter> (parameterId, name, defaultValue >= 0.5f,
                                                 juce::AudioParameterBoolAttributes ().withMeta (row.meta));
    // The casts drop fractions, so integer rows need whole numbers in their float fields.
    case ParameterKind::integer:
        return std::make_unique<juce::AudioParameterInt> (parameterId, name, (int)row.start, (int)row.end,
                                                          (int)defaultValue);
    case ParameterKind::choice:
        // A choice row must have a choices function, as it is called without a check.
        return std::make_unique<juce::AudioParameterChoice> (parameterId, name, row.choices (), (int)defaultValue);
    case ParameterKind::floating:
        return std::make_unique<juce::AudioParameterFloat> (parameterId, name,
                                                            makeFloatRange (row.start, row.end, row.interval, row.skew),
                                                            defaultValue, floatAttributes (row, makeFloatAttributes));
    case ParameterKind::mode:
        break;
    }
    // A Mode row stands for a whole family and cannot be returned as one parameter; callers must
    // route it elsewhere first, as appendParameterRows does.
    jassertfalse;
    return {};
}

void appendParameterRows (ParameterList& list, const ParameterRow* rows, size_t numRows,
                          const AddModeParameters& addModeParameters, const MakeFloatAttributes& makeFloatAttributes)
{
    for (size_t i = 0; i < numRows; ++i)
    {
        const auto& row = rows[i];
        // The callback is not given the list, so it must append to the same one itself for the
        // table order to hold.
        if (row.kind == ParameterKind::mode)
            addModeParameters (row.id, row.defaultValue >= 0.5f);
        else
            list.push_back (makeParameter (row, row.id, row.name, row.defaultValue, makeFloatAttributes));
    }
}
} // namespace kelvo
