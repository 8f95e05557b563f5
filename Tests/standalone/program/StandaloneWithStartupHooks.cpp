// The standalone program as the desktop tests run it: the shipped program's
// application, with start-up hooks taken from the environment, so that a test
// can hold the splash up or make it fail. The shipped program reads none of
// these names.
#include "standalone/NativeStandaloneFilterApp.h"

#include <cstdlib>
#include <cstring>

namespace
{
juce::StandaloneStartupHooks hooksFromEnvironment ()
{
    juce::StandaloneStartupHooks hooks;
    using Fault = kelvo::WindowsStartupWindow::Fault;
    if (const char* fault = std::getenv ("KELVO_TEST_SPLASH_FAULT"))
    {
        if (std::strcmp (fault, "thread") == 0)
            hooks.splashFault = Fault::threadDoesNotStart;
        else if (std::strcmp (fault, "display") == 0)
            hooks.splashFault = Fault::noDisplay;
    }
    // At most 10 s, so that a test can act on the splash while it is up.
    if (const char* hold = std::getenv ("KELVO_TEST_STARTUP_HOLD_MS"))
        hooks.holdMilliseconds = juce::jlimit (0, 10000, juce::String (hold).getIntValue ());
    return hooks;
}

class StandaloneAppWithStartupHooks : public juce::NativeStandaloneFilterApp
{
public:
    StandaloneAppWithStartupHooks () : juce::NativeStandaloneFilterApp (hooksFromEnvironment ()) {}
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (StandaloneAppWithStartupHooks)
JUCE_MAIN_FUNCTION_DEFINITION
