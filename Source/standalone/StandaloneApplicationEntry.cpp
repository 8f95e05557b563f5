#include "standalone/NativeStandaloneFilterApp.h"

// The framework's standalone entry creates the application through this. It
// lives in a file of its own, linked only into the shipped program, so that a
// test program can bring its own.
juce::JUCEApplicationBase* juce_CreateApplication ()
{
    return new juce::NativeStandaloneFilterApp ();
}
