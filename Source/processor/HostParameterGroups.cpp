/*
 * Splits the flat parameter list into consecutive host groups in one pass, moving each parameter
 * into the open group.
 */
#include "processor/HostParameterGroups.h"

namespace kelvo
{
juce::AudioProcessorValueTreeState::ParameterLayout makeGroupedHostLayout (ParameterList parameters)
{
    size_t numRows = 0;
    const auto* rows = hostParameterGroupRows (numRows);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    std::unique_ptr<juce::AudioProcessorParameterGroup> group;
    size_t nextRow = 0;

    for (auto& parameter : parameters)
    {
        // A row whose first parameter does not exist (another engine's layout)
        // is passed over; the rows keep their order.
        const auto id = parameter->getParameterID ();
        // Starting at nextRow keeps a passed row from matching later, so each group opens at most
        // once.
        for (size_t r = nextRow; r < numRows; ++r)
        {
            if (id != rows[r].firstId)
                continue;
            // The finished group must enter the layout before its pointer is replaced.
            if (group != nullptr)
                layout.add (std::move (group));
            group = std::make_unique<juce::AudioProcessorParameterGroup> (rows[r].groupId, rows[r].name, " | ");
            nextRow = r + 1;
            break;
        }

        if (group != nullptr)
            group->addChild (std::move (parameter));
        else
            layout.add (std::move (parameter));
    }
    // No later row closes the last group, so it is added here.
    if (group != nullptr)
        layout.add (std::move (group));
    return layout;
}
} // namespace kelvo
