// With more than one audio system (ALSA and JACK) the device panel lists each
// as a choice of its own; a system or device that cannot be opened is named
// with the reason above the controls, and the device that played before plays
// on. Nothing of it ends up below the MIDI inputs.
#include "ui/standalone/FakeAudioDevices.h"
#include "ui/standalone/SynthDeviceSettings.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
AccentColours panelColours ()
{
    return AccentColours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (milliseconds);
}

juce::StringArray itemTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems (); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

int itemIdOf (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems (); ++i)
        if (box.getItemText (i) == text)
            return box.getItemId (i);
    return 0;
}

const juce::String refusal = "Can't open the audio device!\n\nThis may be because another application is using it";

// "ALSA" with a working and a refusing device; "JACK" whose devices are what
// the server offers at each look (nothing while no server runs).
class AudioSystems : public ::testing::Test
{
protected:
    void SetUp () override
    {
        ASSERT_TRUE (manager.initialise (0, 2, nullptr, true).isEmpty ());
        ASSERT_EQ (manager.getCurrentAudioDeviceType (), "ALSA");
        ASSERT_NE (manager.getCurrentAudioDevice (), nullptr);
        panel = std::make_unique<SynthDeviceSettings> (manager, panelColours ());
        panel->setSize (300, 900);
    }

    void TearDown () override
    {
        panel = nullptr;
        manager.closeAudioDevice ();
    }

    void choose (juce::ComboBox& box, const juce::String& text)
    {
        const int id = itemIdOf (box, text);
        ASSERT_NE (id, 0) << text;
        box.setSelectedId (id, juce::sendNotificationSync);
        pumpMessages (30);
    }

    juce::String playing () const
    {
        auto* device = manager.getCurrentAudioDevice ();
        return device == nullptr ? juce::String ("(none)") : device->getTypeName () + " " + device->getName ();
    }

    // The failure notice sits above the audio system row, and nothing is
    // written below the MIDI inputs.
    void expectFailureShownAboveTheControls (const juce::String& text)
    {
        ASSERT_TRUE (panel->failureNotice.isVisible ());
        EXPECT_EQ (panel->failureNotice.text, text);
        EXPECT_LT (panel->failureNotice.getBottom (), panel->deviceTypeCaption->getY ());
        EXPECT_EQ (panel->failureNotice.getHeight (),
                   panel->failureNotice.heightFor (panel->failureNotice.getWidth ()));
        EXPECT_TRUE (panel->statusLabel.getText ().isEmpty ());
    }

    std::shared_ptr<std::vector<FakeDeviceSpec>> jackServer = std::make_shared<std::vector<FakeDeviceSpec>> ();
    FakeDeviceLog log;
    FakeDeviceManager manager{std::vector<FakeTypeSpec>{{"ALSA",
                                                         {{"default", {44100.0, 48000.0}, {256, 512}, 512, 2},
                                                          {"jack", {48000.0}, {512}, 512, 2, refusal}}},
                                                        {"JACK", {}, jackServer}},
                              log};
    std::unique_ptr<SynthDeviceSettings> panel;
};
} // namespace

TEST_F (AudioSystems, EachSystemIsAChoiceOfItsOwnAboveTheOutputRow)
{
    EXPECT_TRUE (panel->deviceTypeBox.isVisible ());
    EXPECT_EQ (itemTexts (panel->deviceTypeBox), juce::StringArray ({"ALSA", "JACK"}));
    EXPECT_EQ (panel->deviceTypeBox.getText (), "ALSA");
    EXPECT_EQ (panel->deviceTypeCaption->getText (), "AUDIO SYSTEM");
    EXPECT_EQ (itemTexts (panel->outputDeviceBox), juce::StringArray ({"default", "jack"}));

    const int cw = 300 - panel->viewport.getScrollBarThickness ();
    const int y = panel->deviceControlsTop ();
    EXPECT_EQ (panel->deviceTypeCaption->getBounds (), juce::Rectangle<int> (0, y, cw, 20));
    EXPECT_EQ (panel->deviceTypeBox.getBounds (), juce::Rectangle<int> (0, y + 22, cw, 30));
    // The output rows follow one row further down than without the choice.
    EXPECT_EQ (panel->outputCaption->getY (), y + 58);
    EXPECT_EQ (panel->outputDeviceBox.getY (), y + 58 + 22);
    EXPECT_EQ (panel->midiInputsCaption->getY (), y + 58 + 208);
}

TEST_F (AudioSystems, JackWithoutAServerSaysSoAndChangesNothing)
{
    const auto opensBefore = log.opens.size ();
    choose (panel->deviceTypeBox, "JACK");

    EXPECT_EQ (playing (), "ALSA default");
    EXPECT_EQ (log.opens.size (), opensBefore);
    EXPECT_EQ (panel->deviceTypeBox.getText (), "ALSA");
    expectFailureShownAboveTheControls (
        "Could not use JACK: no JACK server is running. Start one, then choose JACK again. "
        "The output stays on \"default\".");
    EXPECT_FALSE (panel->noDeviceNotice.isVisible ());
}

TEST_F (AudioSystems, AServerStartedLaterIsFoundWhenJackIsChosen)
{
    choose (panel->deviceTypeBox, "JACK");
    ASSERT_TRUE (panel->failureNotice.isVisible ());

    jackServer->push_back ({"system", {48000.0}, {256}, 256, 2});
    choose (panel->deviceTypeBox, "JACK");

    EXPECT_EQ (playing (), "JACK system");
    ASSERT_FALSE (log.opens.empty ());
    EXPECT_EQ (log.opens.back ().device, "system");
    EXPECT_TRUE (log.opens.back ().inputs.isZero ());
    EXPECT_EQ (log.opens.back ().outputs, juce::BigInteger (3));
    EXPECT_EQ (manager.getCurrentAudioDeviceType (), "JACK");
    EXPECT_FALSE (panel->failureNotice.isVisible ());
    EXPECT_EQ (panel->deviceTypeBox.getText (), "JACK");
    EXPECT_EQ (itemTexts (panel->outputDeviceBox), juce::StringArray ({"system"}));
    EXPECT_EQ (panel->outputDeviceBox.getText (), "system");
    // Saved as the player's choice, so that the next start opens it again.
    auto saved = manager.createStateXml ();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("deviceType"), "JACK");

    // And back to ALSA, where the output was before.
    choose (panel->deviceTypeBox, "ALSA");
    EXPECT_EQ (playing (), "ALSA default");
}

TEST_F (AudioSystems, ADeviceThatRefusesToOpenIsNamedAndThePreviousOnePlaysOn)
{
    choose (panel->outputDeviceBox, "jack");

    EXPECT_EQ (log.refusedOpens, 1);
    EXPECT_EQ (playing (), "ALSA default");
    EXPECT_EQ (panel->outputDeviceBox.getText (), "default");
    EXPECT_TRUE (panel->sampleRateBox.isEnabled ());
    EXPECT_FALSE (panel->noDeviceNotice.isVisible ());
    // The framework's reason on one line, with the device's name.
    expectFailureShownAboveTheControls ("Could not open \"jack\": Can't open the audio device! This may be because "
                                        "another application is using it. The output stays on \"default\".");

    // The next choice that opens takes the notice away and the rows move up.
    const int typeRowWithNotice = panel->deviceTypeCaption->getY ();
    panel->sampleRateBox.setSelectedId (itemIdOf (panel->sampleRateBox, "48000 Hz"), juce::sendNotificationSync);
    pumpMessages (30);
    EXPECT_EQ (log.opens.back ().rate, 48000.0);
    EXPECT_FALSE (panel->failureNotice.isVisible ());
    EXPECT_EQ (panel->deviceTypeCaption->getY (), panel->deviceControlsTop ());
    EXPECT_LT (panel->deviceTypeCaption->getY (), typeRowWithNotice);
}

TEST_F (AudioSystems, ASystemWhoseDeviceRefusesGoesBackToThePreviousSystem)
{
    jackServer->push_back ({"system", {48000.0}, {256}, 256, 2, "Cannot connect to the server"});
    choose (panel->deviceTypeBox, "JACK");

    EXPECT_GE (log.refusedOpens, 1);
    EXPECT_EQ (manager.getCurrentAudioDeviceType (), "ALSA");
    EXPECT_EQ (playing (), "ALSA default");
    EXPECT_EQ (panel->deviceTypeBox.getText (), "ALSA");
    expectFailureShownAboveTheControls (
        "Could not open JACK output \"system\": Cannot connect to the server. The output stays on \"default\".");
}

TEST (DevicePanelWithoutAnyOpenDevice, NamesTheFailureBelowTheNoDeviceNotice)
{
    FakeDeviceLog log;
    FakeDeviceManager manager{std::vector<FakeDeviceSpec>{{"Broken", {48000.0}, {512}, 512, 2, "it is broken"},
                                                          {"Also Broken", {48000.0}, {512}, 512, 2, "no reply\n"}},
                              log};
    manager.initialise (0, 2, nullptr, true);
    ASSERT_EQ (manager.getCurrentAudioDevice (), nullptr);
    SynthDeviceSettings panel (manager, panelColours ());
    panel.setSize (300, 600);
    // One system only: no row to choose it.
    EXPECT_FALSE (panel.deviceTypeBox.isVisible ());
    EXPECT_FALSE (panel.deviceTypeCaption->isVisible ());

    panel.outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
    pumpMessages (30);
    EXPECT_EQ (manager.getCurrentAudioDevice (), nullptr);
    ASSERT_TRUE (panel.failureNotice.isVisible ());
    // Nothing played before, so nothing is said to stay.
    EXPECT_EQ (panel.failureNotice.text, "Could not open \"Also Broken\": no reply.");
    ASSERT_TRUE (panel.noDeviceNotice.isVisible ());
    EXPECT_EQ (panel.failureNotice.getY (), panel.noDeviceNotice.getBottom () + SynthDeviceSettings::noticeGap);
    EXPECT_EQ (panel.outputCaption->getY (), panel.failureNotice.getBottom () + SynthDeviceSettings::noticeGap);
}
