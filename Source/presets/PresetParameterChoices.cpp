/*
 * Stops a preset whose values the running instrument cannot represent. Each PARAM child is
 * resolved through the lookup, its value is read by leading number and tested for finiteness, and
 * choice-like ones are then tested against range and grid. The first failure ends the walk with
 * its message; the preset itself is not changed.
 */
#include "presets/PresetParameterChoices.h"

#include "presets/PresetNumber.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace kelvo
{
namespace
{
// How far off the grid a stored choice may lie, in steps: absorbs what the
// text form of a float leaves over.
constexpr double gridTolerance = 0.0001;

bool isChoiceLike (juce::RangedAudioParameter& parameter, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr ||
           parameter.isBoolean () || id.endsWith ("Type") ||
           id.endsWith ("Device") || id.contains ("Algorithm") || id.endsWith ("Curve");
}
} // namespace

juce::String checkPresetParameterChoices (const juce::XmlElement& preset, const PresetParameterLookup& lookup)
{
    for (auto* child = preset.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
    {
        if (!child->getTagName ().equalsIgnoreCase ("PARAM"))
            continue;

        const auto id = child->getStringAttribute ("id");
        auto* parameter = lookup ? lookup (id) : nullptr;
        // An ID the lookup does not know passes unchecked, and an empty lookup makes every ID
        // unknown.
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange ();
        const double start = range.start;
        const double end = range.end;
        const double interval = range.interval;
        const double value = readPresetNumberPrefix (child->getStringAttribute ("value"));

        if (!std::isfinite (value) || !std::isfinite ((float)value))
            return "Invalid parameter value: " + id;

        if (!isChoiceLike (*parameter, id))
            continue;

        bool offGrid = value < start || value > end;
        if (!offGrid && interval > 0.0)
        {
            // With start 0, end 3 and interval 1, a value of 2.00005 is 0.00005 steps off and
            // passes, while 2.5 is half a step off and fails. An interval of 0 leaves only the
            // range test.
            const double steps = (value - start) / interval;
            offGrid = std::abs (steps - std::round (steps)) > gridTolerance;
        }

        if (offGrid)
            return "Unsupported parameter choice: " + id + ". This preset may require a newer instrument version.";
    }

    return {};
}
} // namespace kelvo
