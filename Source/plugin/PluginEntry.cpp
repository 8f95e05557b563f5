#include "processor/FMProcessor.h"
#include "ui/instrument/FMEditor.h"

// The one place where the plug-in and the standalone program create the instrument.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    kelvo::useFMEditorForEveryProcessor ();
    return new kelvo::FMProcessor ();
}
