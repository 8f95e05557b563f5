#include "processor/FMProcessor.h"

// The one place where the plug-in and the standalone program create the instrument.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    return new kelvo::FMProcessor ();
}
