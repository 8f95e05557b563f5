#include "platform/PhysicalKeysX11.h"
#include "processor/FMProcessor.h"
#include "ui/instrument/FMEditor.h"

// The one place where the plug-in and the standalone program create the instrument.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    kelvo::useFMEditorForEveryProcessor ();
    // The on-screen keyboard reads the computer keys from the desktop, by
    // where they stand, in a host as in the standalone program.
    kelvo::setPhysicalKeyStateFactory (&kelvo::makeDesktopKeyState);
    return new kelvo::FMProcessor ();
}
