/*
 * Takes the user's own set-up parameters out of a parameter tree by comparing each child's "id"
 * property, editing the caller's tree in place; an ID the tree lacks is passed over silently.
 */
#include "presets/PerUserParameters.h"

namespace kelvo
{
namespace
{
void removeFirstChildWithId (juce::ValueTree& state, const juce::String& id)
{
    for (int i = 0; i < state.getNumChildren (); ++i)
    {
        if (state.getChild (i).getProperty ("id").toString () == id)
        {
            // Returning at once matters: the removal shifts later children down, so i would skip
            // one. The null undo manager keeps the removal out of any undo history.
            state.removeChild (i, nullptr);
            return;
        }
    }
}
} // namespace

const std::array<const char*, 7>& perUserExpressionParameterIds ()
{
    static const std::array<const char*, 7> ids{
        "expressionMode", "pitchBendRange", "mpePitchBendRange", "mpeLowerMembers",
        "mpeUpperMembers", "slideController", "slideMode",
    };
    return ids;
}

void removeMidiChannelFromState (juce::ValueTree& state)
{
    removeFirstChildWithId (state, "midiChannel");
}

void removeExpressionInputFromState (juce::ValueTree& state)
{
    for (const auto* id : perUserExpressionParameterIds ())
        removeFirstChildWithId (state, id);
}
} // namespace kelvo
