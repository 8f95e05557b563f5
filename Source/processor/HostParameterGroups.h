#pragma once

#include "engine/ParameterTrees.h"

namespace kelvo
{
// The host-visible parameters in named groups, the instrument's sections, so
// that a host's automation list can tell "Rate" of the phaser from "Rate" of
// the flanger. A group is a run of parameters next to each other in host
// order, so grouping changes no ID, name, order or saved state.
struct HostParameterGroupRow
{
    const char* firstId; // the group starts at this parameter and runs to the next row's
    const char* groupId;
    const char* name;
};

// The rows in host order.
const HostParameterGroupRow* hostParameterGroupRows (size_t& numRows);

// The host-visible parameters (in host order) as a layout of groups; a
// parameter before the first row's stays at the top level.
juce::AudioProcessorValueTreeState::ParameterLayout makeGroupedHostLayout (ParameterList parameters);
} // namespace kelvo
