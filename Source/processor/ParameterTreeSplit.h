#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The split rule: true for parameters that belong to the hidden tree.
bool isInternalParameterId (const juce::String& id);
} // namespace kelvo
