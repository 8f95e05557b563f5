// A first start (no device set-up saved) opens a running JACK server's
// playback client, as an output only; a saved set-up, or no server, leaves the
// framework's own choice. A server that refuses falls back to the other
// system. Neither choice is saved as the player's.
#include "standalone/FirstStartAudioDevice.h"
#include "ui/standalone/FakeAudioDevices.h"

#include <gtest/gtest.h>

using namespace kelvo::testing;

namespace
{
FakeDeviceSpec jackClient (const juce::String& name, const juce::String& openError = {})
{
    return {name, {48000.0}, {256}, 256, 2, openError};
}
} // namespace

TEST (FirstStartJackOutput, PlaysIntoTheSystemClientOfARunningServerUnlessASetupIsSaved)
{
    const juce::String savedAlsa = "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\"/>";
    const struct
    {
        const char* what;
        bool withSettings;
        juce::String savedSetup; // the "audioSetup" entry, when there are settings
        juce::StringArray clients;
        juce::String expected;
    } cases[] = {
        {"no settings at all", false, {}, {"system"}, "system"},
        // What the program writes at quit while nothing was chosen.
        {"an empty saved entry", true, "", {"system"}, "system"},
        {"a saved set-up", true, savedAlsa, {"system"}, ""},
        {"no server", true, "", {}, ""},
        {"system among others", false, {}, {"looper", "system"}, "system"},
        {"a server without system", false, {}, {"mixer", "looper"}, "mixer"},
    };
    for (const auto& c : cases)
    {
        std::vector<FakeDeviceSpec> devices;
        for (const auto& name : c.clients)
            devices.push_back (jackClient (name));
        FakeDeviceLog log;
        FakeAudioDeviceType jack (devices, log, "JACK");
        juce::PropertySet settings;
        if (c.withSettings)
            settings.setValue ("audioSetup", c.savedSetup);
        EXPECT_EQ (kelvo::firstStartJackOutput (c.withSettings ? &settings : nullptr, &jack), c.expected) << c.what;
        // The framework's JACK type knows the server's clients only after a look.
        if (c.savedSetup.isEmpty ())
            EXPECT_EQ (log.scans, 1) << c.what;
    }
    EXPECT_EQ (kelvo::firstStartJackOutput (nullptr, nullptr), "") << "no JACK type";
}

namespace
{
// As the standalone program's holder opens its devices on a first start: by
// the preferred name, across all device types.
void initialiseLikeTheProgram (juce::AudioDeviceManager& manager, const juce::String& preferred)
{
    manager.initialise (0, 2, nullptr, true, preferred, nullptr);
}
} // namespace

TEST (FirstStartOnJack, OpensTheClientAsAnOutputOnlyAndSavesNothing)
{
    FakeDeviceLog log;
    FakeDeviceManager manager{
        std::vector<FakeTypeSpec>{{"ALSA", {{"default", {48000.0}, {512}, 512, 2}}}, {"JACK", {jackClient ("system")}}},
        log};
    initialiseLikeTheProgram (manager, "system");
    ASSERT_EQ (manager.getCurrentAudioDeviceType (), "JACK");
    // The framework took the name for both directions.
    ASSERT_EQ (manager.getAudioDeviceSetup ().inputDeviceName, "system");

    kelvo::settleFirstStartOnJack (manager);
    ASSERT_NE (manager.getCurrentAudioDevice (), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDeviceType (), "JACK");
    EXPECT_EQ (manager.getAudioDeviceSetup ().outputDeviceName, "system");
    EXPECT_TRUE (manager.getAudioDeviceSetup ().inputDeviceName.isEmpty ());
    EXPECT_TRUE (manager.getCurrentAudioDevice ()->getActiveOutputChannels ()[0]);
    EXPECT_EQ (manager.createStateXml (), nullptr);
    manager.closeAudioDevice ();
}

TEST (FirstStartOnJack, AServerThatRefusesLeavesTheOtherSystemPlaying)
{
    FakeDeviceLog log;
    FakeDeviceManager manager{std::vector<FakeTypeSpec>{{"ALSA", {{"default", {48000.0}, {512}, 512, 2}}},
                                                        {"JACK", {jackClient ("system", "server gone")}}},
                              log};
    initialiseLikeTheProgram (manager, "system");
    ASSERT_EQ (manager.getCurrentAudioDevice (), nullptr);

    kelvo::settleFirstStartOnJack (manager);
    ASSERT_NE (manager.getCurrentAudioDevice (), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDeviceType (), "ALSA");
    EXPECT_EQ (manager.getCurrentAudioDevice ()->getName (), "default");
    EXPECT_EQ (manager.createStateXml (), nullptr);
    manager.closeAudioDevice ();
}
