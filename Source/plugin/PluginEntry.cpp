#include "platform/PhysicalKeysX11.h"
#include "processor/FMProcessor.h"
#include "ui/instrument/FMEditor.h"

// The one place where the plug-in and the standalone program create the instrument.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter ()
{
    kelvo::useFMEditorForEveryProcessor ();
    // A host may create the instrument on a thread of its own while the
    // framework's message thread runs (the plug-in's own one on Linux). The
    // parameter stores start their flush timers before their parameters are
    // all in, and that timer walks the parameter table on the message thread:
    // holding the message thread's lock until the instrument is complete keeps
    // it from walking a table that is still being filled. On the message thread
    // itself the lock costs nothing.
    const juce::MessageManagerLock messageThreadHeld;
    // The on-screen keyboard reads the computer keys from the desktop, by
    // where they stand, in a host as in the standalone program; set while the
    // message thread, which makes the keyboards, is held.
    kelvo::setPhysicalKeyStateFactory (&kelvo::makeDesktopKeyState);
    return new kelvo::FMProcessor ();
}
