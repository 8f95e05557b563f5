#pragma once

#include "presets/CurrentPresetRecord.h"
#include "presets/PresetInfo.h"
#include "presets/PresetLibraryCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
// What the preset library needs of the running instrument: its listed library,
// its sound as a state tree, its parameters by ID, its name and its current
// preset. The processor implements it; the library never sees the processor.
class PresetHost
{
public:
    virtual ~PresetHost () = default;

    virtual PresetLibraryCache& getPresetLibraryCache () = 0;
    // Every parameter of both trees as one "PARAMETERS" tree.
    virtual juce::ValueTree copyCombinedState () = 0;
    // The parameter with this ID in either tree; null for an ID it does not know.
    virtual juce::RangedAudioParameter* findPresetParameter (const juce::String& id) = 0;
    // The processor whose name is stamped into written presets.
    virtual const juce::AudioProcessor& getPresetProcessor () const = 0;
    virtual CurrentPresetRecord& getCurrentPreset () = 0;
    virtual void setCurrentPreset (const PresetInfo& preset) = 0;

protected:
    PresetHost () = default;
    PresetHost (const PresetHost&) = default;
    PresetHost& operator= (const PresetHost&) = default;
};
} // namespace kelvo
