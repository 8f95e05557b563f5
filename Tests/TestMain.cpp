// Test entry point shared by every test executable.
//
// Each test process gets a fresh HOME so that the per-user folders JUCE
// derives from it ($HOME/.config/...) start empty and never touch the
// developer's own settings, and a JUCE GUI initialiser so that processors,
// message-thread objects and fonts can be created.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    std::string root = "/tmp";
    if (const char* r = std::getenv ("KELVO_TEST_HOME_ROOT"))
    {
        root = r;
        juce::File (root).createDirectory();
    }
    std::string tmpl = root + "/home-XXXXXX";
    if (char* made = mkdtemp (tmpl.data()))
        setenv ("HOME", made, 1);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int result = RUN_ALL_TESTS();
    juce::File (std::getenv ("HOME")).deleteRecursively();
    return result;
}
