#pragma once

// A real processor whose engine snapshot is driven the way block processing
// drives it: the change test on the FM read log, then one snapshot run.
#include "processor/FMProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelvo::test
{
inline std::unique_ptr<FMProcessor> makeProcessor ()
{
    return std::make_unique<FMProcessor> ();
}

// Writes a plain value as the host would; smoothed parameters jump to it at once.
inline void setPlain (FMProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    p.smoothingRegistry.snapToTargets ();
}

// Writes the raw value directly, bypassing the parameter's own range.
inline void setRaw (FMProcessor& p, const juce::String& id, float value)
{
    auto* raw = p.getRawParameterValue (id);
    ASSERT_NE (raw, nullptr) << id;
    raw->store (value);
}

inline void runBlock (FMProcessor& p)
{
    p.parametersChanged = p.engineSnapshot.fmLog.parametersChanged ();
    p.updateEngineSettings ();
}

inline const EngineSettings& settingsOf (const FMProcessor& p)
{
    return p.engineBlock.settings;
}
} // namespace kelvo::test
