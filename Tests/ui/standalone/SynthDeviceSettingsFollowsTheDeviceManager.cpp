// The device panel shows what the device manager uses and writes each choice
// back as a whole set-up without audio input; its rows stack below the extra
// rows; MIDI inputs that appear are listed by the next look at the list.
#include "ui/standalone/FakeAudioDevices.h"
#include "ui/standalone/SynthDeviceSettings.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::testing;

namespace
{
// The panel gets these colours when it is built, and the colour checks further down call this
// again for the expected value, so it has to return the same shades each time.
AccentColours panelColours ()
{
    return AccentColours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
}

// The device manager announces changes asynchronously, and timers and posted clicks also need the
// message loop, so a test has to run it for a while before it looks at their effects.
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (milliseconds);
}

// The first entry is the one opened by default, since the fake type reports index 0 as its default
// device. The two differ in rates, buffer sizes, default buffer and channel count, so a value
// carried over from one to the other shows up.
std::vector<FakeDeviceSpec> fakeDevices ()
{
    return {{"Fake Device", {44100.0, 48000.0}, {256, 512}, 512, 4},
            {"Second Device", {48000.0, 96000.0}, {128, 1024}, 1024, 2}};
}

// Tests call openDevices first, because the panel does not exist until then. They compare the size
// of log.opens before and after an action to tell whether the panel reopened the device.
class DevicePanel : public ::testing::Test
{
protected:
    // The offset is set before the manager opens anything, so the panel reads it from its first
    // look. A failed ASSERT in here leaves only this helper, not the test that called it.
    void openDevices (double reportedRateOffset = 0.0)
    {
        log.reportedRateOffset = reportedRateOffset;
        // Two inputs allowed, so that a set-up with input could be opened at all.
        ASSERT_TRUE (manager.initialise (2, 2, nullptr, true).isEmpty ());
        ASSERT_NE (manager.getCurrentAudioDevice (), nullptr);
        panel = std::make_unique<SynthDeviceSettings> (manager, panelColours ());
        panel->setSize (300, 600);
    }

    juce::StringArray itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems (); ++i)
            texts.add (box.getItemText (i));
        return texts;
    }

    // The panel goes first, while the manager it was built on still has its device, so that
    // nothing that follows from closing the device can reach it.
    void TearDown () override
    {
        panel = nullptr;
        manager.closeAudioDevice ();
    }

    // Declared before the manager, which keeps a reference to it, as do the device types and
    // devices it creates; members are destroyed in reverse order, so the log outlives them.
    FakeDeviceLog log;
    FakeDeviceManager manager{fakeDevices (), log};
    std::unique_ptr<SynthDeviceSettings> panel;
};
} // namespace

TEST_F (DevicePanel, SampleRateItemsSelectTheRateWithinOneHertz)
{
    openDevices (0.4); // the device reports 44100.4 Hz
    EXPECT_EQ (itemTexts (panel->sampleRateBox), juce::StringArray ({"44100 Hz", "48000 Hz"}));
    // Ids count from 1 in list order. 44100.4 is 0.4 Hz away from the first item, so that one is
    // selected although the numbers are not equal.
    EXPECT_EQ (panel->sampleRateBox.getSelectedId (), 1);
    EXPECT_EQ (itemTexts (panel->outputDeviceBox), juce::StringArray ({"Fake Device", "Second Device"}));
    EXPECT_EQ (panel->outputDeviceBox.getText (), "Fake Device");
}

TEST_F (DevicePanel, ARateListWithoutTheCurrentRateSelectsNothing)
{
    // The device now reports 44105 Hz, 5 Hz from the nearest item and so outside the one hertz
    // that is tolerated.
    openDevices (5.0);
    EXPECT_EQ (panel->sampleRateBox.getNumItems (), 2);
    // A combo box returns id 0 when no item is selected.
    EXPECT_EQ (panel->sampleRateBox.getSelectedId (), 0);
}

TEST_F (DevicePanel, BufferItemsShowTheirLatencyAtTheCurrentRate)
{
    openDevices ();
    auto setup = manager.getAudioDeviceSetup ();
    setup.sampleRate = 48000.0;
    ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty ());
    // The rate was changed on the manager and not through the panel, so the panel is told to read
    // it again instead of waiting for the message loop.
    panel->refresh ();
    // size x 1000 / 48000, one decimal place
    EXPECT_EQ (itemTexts (panel->bufferSizeBox), juce::StringArray ({"256 samples (5.3 ms)", "512 samples (10.7 ms)"}));
    EXPECT_EQ (panel->bufferSizeBox.getSelectedId (), 2); // the device's default of 512
    EXPECT_EQ (panel->sampleRateBox.getSelectedId (), 2);
}

// Channels are bits of a mask, bit 0 being channel 1. Starting from 3 (channels 1 and 2), adding
// index 2 would make three channels and is refused, removing index 1 leaves 1 and is applied, and
// removing index 0 would leave 0 and is refused.
TEST_F (DevicePanel, ChannelRulesAllowAtMostTwoAndNeverNone)
{
    openDevices ();
    ASSERT_EQ (manager.getCurrentAudioDevice ()->getActiveOutputChannels (), juce::BigInteger (3));
    const auto opensBefore = log.opens.size ();

    panel->toggleOutputChannel (2); // a third channel
    EXPECT_EQ (panel->statusLabel.getText (), "Stereo output: select at most two channels. Deselect an output first.");
    // An unchanged count shows that the refused choice never reached the device, so playback was
    // not interrupted by a reopening.
    EXPECT_EQ (log.opens.size (), opensBefore);
    EXPECT_EQ (manager.getCurrentAudioDevice ()->getActiveOutputChannels (), juce::BigInteger (3));

    panel->toggleOutputChannel (1); // channel 2 off
    ASSERT_EQ (log.opens.size (), opensBefore + 1);
    EXPECT_EQ (log.opens.back ().outputs, juce::BigInteger (1));
    EXPECT_TRUE (panel->statusLabel.getText ().isEmpty ()); // success clears the message

    panel->toggleOutputChannel (0); // the last one
    EXPECT_EQ (log.opens.size (), opensBefore + 1);
    EXPECT_EQ (manager.getCurrentAudioDevice ()->getActiveOutputChannels (), juce::BigInteger (1));
}

TEST_F (DevicePanel, EveryAppliedSetupHasNoAudioInput)
{
    openDevices ();
    // A set-up with input, as a saved state might hold.
    auto withInput = manager.getAudioDeviceSetup ();
    withInput.inputDeviceName = "Fake Device";
    withInput.useDefaultInputChannels = false;
    // Bits 0 and 1, both inputs of the fake device. The default flag is off so that this mask is
    // used as given.
    withInput.inputChannels = 3;
    ASSERT_TRUE (manager.setAudioDeviceSetup (withInput, true).isEmpty ());
    // Proves that a set-up with input does reach the device here; without this the checks for zero
    // inputs below could pass for the wrong reason.
    ASSERT_FALSE (log.opens.back ().inputs.isZero ());
    panel->refresh ();
    const auto opensBefore = log.opens.size ();

    // The notification is synchronous, so the panel has applied the choice when this call returns
    // and the log can be read without running the message loop.
    panel->sampleRateBox.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_GT (log.opens.size (), opensBefore);
    EXPECT_EQ (log.opens.back ().rate, 48000.0);
    EXPECT_TRUE (log.opens.back ().inputs.isZero ());
    EXPECT_TRUE (manager.getAudioDeviceSetup ().inputDeviceName.isEmpty ());

    panel->bufferSizeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (log.opens.back ().buffer, 256);
    EXPECT_TRUE (log.opens.back ().inputs.isZero ());

    // The third way to write a set-up, after rate and buffer: channel 2 goes off, and the input
    // must stay off as well.
    panel->toggleOutputChannel (1);
    EXPECT_TRUE (log.opens.back ().inputs.isZero ());
}

TEST_F (DevicePanel, AnotherOutputDeviceStartsAtItsOwnDefaults)
{
    openDevices ();
    // Id 2 is the second device. The old 512 samples are not in its list of 128 and 1024, so
    // keeping the previous values would not do.
    panel->outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_FALSE (log.opens.empty ());
    EXPECT_EQ (log.opens.back ().device, "Second Device");
    EXPECT_EQ (log.opens.back ().buffer, 1024);                  // its default buffer size
    EXPECT_EQ (log.opens.back ().outputs, juce::BigInteger (3)); // its default channels
    EXPECT_TRUE (log.opens.back ().inputs.isZero ());
    // The open is logged at once, but the manager's change message comes later, so the loop runs
    // before the boxes are compared.
    pumpMessages (50);
    EXPECT_EQ (panel->outputDeviceBox.getText (), "Second Device");
    EXPECT_EQ (itemTexts (panel->sampleRateBox), juce::StringArray ({"48000 Hz", "96000 Hz"}));
}

TEST_F (DevicePanel, RefreshingTheControlsWritesNothing)
{
    openDevices ();
    const auto opensBefore = log.opens.size ();
    panel->refresh ();
    // A combo box can also notify asynchronously. Running the loop gives such a late notification
    // the chance to cause an open before the count is compared.
    pumpMessages (20);
    EXPECT_EQ (log.opens.size (), opensBefore);
}

TEST_F (DevicePanel, RowsStackBelowTheVisibleExtraRows)
{
    openDevices ();
    // A new component is invisible until told otherwise, so the row called hidden needs no call of
    // its own.
    juce::Component record, hidden, notices;
    record.setVisible (true);
    notices.setVisible (true);
    // Each row gives its component, its height and the gap below it. A hidden row and a null one
    // take neither height nor gap, though the hidden one still becomes a child of the content.
    panel->setExtraRows ({{&record, 32, 8}, {&hidden, 50, 5}, {nullptr, 10, 10}, {&notices, 32, 10}});
    EXPECT_EQ (record.getParentComponent (), &panel->content);
    EXPECT_EQ (hidden.getParentComponent (), &panel->content);
    EXPECT_FALSE (hidden.isVisible ());

    // The rows leave the scroll bar's width free even where the content fits and no bar is needed,
    // so they do not change width when one appears.
    const int cw = 300 - panel->viewport.getScrollBarThickness ();
    // Only the two visible rows count: 32 + 8 puts the second at 40, and 32 + 10 more puts the
    // device controls at 82.
    const int y = 32 + 8 + 32 + 10;
    EXPECT_EQ (panel->deviceControlsTop (), y);
    EXPECT_EQ (record.getBounds (), juce::Rectangle<int> (0, 0, cw, 32));
    EXPECT_EQ (notices.getBounds (), juce::Rectangle<int> (0, 40, cw, 32));

    // Each caption is 20 high with its control 22 below the caption's top, and the next caption
    // follows 58 further down (22 + 30 + 6). The output button at 174 is 28 high, so with a gap of
    // 6 the next row starts at 208.
    const struct
    {
        juce::Component* control;
        int top, height;
    } rows[] = {
        {panel->outputCaption.get (), y, 20},           {&panel->outputDeviceBox, y + 22, 30},
        {panel->sampleRateCaption.get (), y + 58, 20},  {&panel->sampleRateBox, y + 80, 30},
        {panel->bufferSizeCaption.get (), y + 116, 20}, {&panel->bufferSizeBox, y + 138, 30},
        {&panel->outputChannelsButton, y + 174, 28},
    };
    // The offset from y is printed on failure, which tells the rows apart.
    for (const auto& row : rows)
        EXPECT_EQ (row.control->getBounds (), juce::Rectangle<int> (0, row.top, cw, row.height)) << row.top - y;

    // Collapsed: no channel buttons; the MIDI caption follows at y + 208.
    ASSERT_EQ (panel->outputChannelButtons.size (), 4u);
    for (auto& button : panel->outputChannelButtons)
        EXPECT_FALSE (button->isVisible ());
    EXPECT_EQ (panel->midiInputsCaption->getY (), y + 208);

    // Calling the handler directly unfolds the channels at once, without a posted click and a run
    // of the message loop.
    panel->outputChannelsButton.onClick ();
    for (size_t c = 0; c < panel->outputChannelButtons.size (); ++c)
    {
        auto& button = *panel->outputChannelButtons[c];
        EXPECT_TRUE (button.isVisible ());
        EXPECT_EQ (button.getBounds (), juce::Rectangle<int> (0, y + 208 + 32 * (int)c, cw, 28));
        EXPECT_EQ (button.selected, c < 2); // channels 1 and 2 are on
    }
    // Four channel rows of 32 push the MIDI caption down by 128, here from 290 to 418.
    const int midiTop = y + 208 + 4 * 32;
    EXPECT_EQ (panel->midiInputsCaption->getBounds (), juce::Rectangle<int> (0, midiTop, cw, 20));
    // This test does not set the MIDI list, so the status row is worked out from the number of
    // buttons actually there.
    const int statusTop = midiTop + 24 + 32 * (int)panel->midiInputButtons.size ();
    EXPECT_EQ (panel->statusLabel.getBounds (), juce::Rectangle<int> (0, statusTop, cw, 44));
    // The content ends 48 below the top of the status row, 44 for the label and 4 to spare, but is
    // never shorter than the panel's 600.
    EXPECT_EQ (panel->content.getHeight (), juce::jmax (statusTop + 48, 600));

    // These rows are locals and end with the test body, before TearDown destroys the panel, so
    // they are taken out of the content first.
    panel->content.removeChildComponent (&record);
    panel->content.removeChildComponent (&hidden);
    panel->content.removeChildComponent (&notices);
}

TEST_F (DevicePanel, TallContentScrollsVerticallyOnly)
{
    openDevices ();
    panel->setSize (300, 120);
    // Unfolding adds four rows of 32, which makes the content taller than the 120 pixels given.
    panel->outputChannelsButton.onClick ();
    EXPECT_GT (panel->content.getHeight (), 120);
    EXPECT_TRUE (panel->viewport.isVerticalScrollBarShown ());
    EXPECT_FALSE (panel->viewport.isHorizontalScrollBarShown ());
    // A horizontal bar would appear if the content were wider than the space left beside the
    // vertical one.
    EXPECT_LE (panel->content.getWidth (), panel->viewport.getMaximumVisibleWidth ());
}

TEST_F (DevicePanel, WithoutADeviceTheRateAndBufferControlsAreOff)
{
    openDevices ();
    // Taken while a device is open, as the reference for the rows moving down under the notice and
    // back up again.
    const int y = panel->deviceControlsTop ();
    EXPECT_FALSE (panel->noDeviceNotice.isVisible ());
    EXPECT_EQ (panel->outputCaption->getY (), y);

    // Closing leaves the manager's list of devices as it is, unlike the later test where the list
    // itself is empty.
    manager.closeAudioDevice ();
    panel->refresh ();
    EXPECT_FALSE (panel->sampleRateBox.isEnabled ());
    EXPECT_FALSE (panel->bufferSizeBox.isEnabled ());
    EXPECT_FALSE (panel->outputChannelsButton.isEnabled ());
    EXPECT_EQ (panel->sampleRateBox.getNumItems (), 0);
    EXPECT_TRUE (panel->outputChannelButtons.empty ());
    // The devices can still be chosen, and the notice says how.
    EXPECT_TRUE (panel->outputDeviceBox.isEnabled ());
    EXPECT_TRUE (panel->noDeviceNotice.isVisible ());
    EXPECT_EQ (panel->noDeviceNotice.getY (), y);
    EXPECT_EQ (panel->outputCaption->getY (), panel->noDeviceNotice.getBottom () + SynthDeviceSettings::noticeGap);

    // A device again: the notice goes and the rows move back up.
    ASSERT_TRUE (manager.initialise (0, 2, nullptr, true).isEmpty ());
    ASSERT_NE (manager.getCurrentAudioDevice (), nullptr);
    panel->refresh ();
    EXPECT_FALSE (panel->noDeviceNotice.isVisible ());
    EXPECT_EQ (panel->outputCaption->getY (), y);
    EXPECT_TRUE (panel->outputChannelsButton.isEnabled ());
    EXPECT_EQ (panel->outputChannelsButton.colour, panelColours ().primary);
}

namespace
{
// The button's face beside its text: the darkest shade of its colour (the
// unselected face), give or take the gradient's slope.
juce::Colour outputButtonFace (PresetActionButton& button)
{
    // Drawn into an image, so no window is needed. At scale 1 a pixel of the image is a pixel of
    // the button, and x = 6 lies to the left of the text.
    const auto image = button.createComponentSnapshot (button.getLocalBounds (), true, 1.0f);
    return image.getPixelAt (6, button.getHeight () / 2);
}

// Compares red, green and blue one by one and ignores alpha. The limit is included: with a
// tolerance of 6, 100 and 106 are near and 100 and 107 are not.
bool colourNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed () - b.getRed ()) <= tolerance && std::abs (a.getGreen () - b.getGreen ()) <= tolerance &&
           std::abs (a.getBlue () - b.getBlue ()) <= tolerance;
}
} // namespace

TEST (DevicePanelWithoutAnyDevice, SaysSoAboveTheOutputRowAndDrawsEveryDeadControlGrey)
{
    FakeDeviceLog log;
    // The vector type is written out because empty braces would fit both constructors, the one for
    // devices and the one for types.
    FakeDeviceManager manager{std::vector<FakeDeviceSpec>{}, log};
    manager.initialise (0, 2, nullptr, true); // finds nothing to open
    ASSERT_EQ (manager.getCurrentAudioDevice (), nullptr);
    SynthDeviceSettings panel (manager, panelColours ());
    panel.setSize (300, 600);

    ASSERT_TRUE (panel.noDeviceNotice.isVisible ());
    EXPECT_EQ (panel.noDeviceNotice.text, "No audio output device was found. Connect one, or start a sound server "
                                          "(JACK or PulseAudio), then choose it here.");
    const int cw = 300 - panel.viewport.getScrollBarThickness ();
    const auto notice = panel.noDeviceNotice.getBounds ();
    EXPECT_EQ (notice.getPosition (), juce::Point<int> (0, panel.deviceControlsTop ()));
    EXPECT_EQ (notice.getWidth (), cw);
    // Tall enough for the text wrapped at the panel's width: more than one
    // line here, one line where the panel is wide.
    const float lineHeight = panel.noDeviceNotice.font.getHeight ();
    EXPECT_EQ (notice.getHeight (), panel.noDeviceNotice.heightFor (cw));
    // More than one and a half line heights means at least two lines, whatever rounding the height
    // gets; the check at 2000 pixels uses the same limit from the other side.
    EXPECT_GT (notice.getHeight (), lineHeight * 1.5f);
    EXPECT_LT (panel.noDeviceNotice.heightFor (2000), lineHeight * 1.5f);
    EXPECT_EQ (panel.outputCaption->getY (), notice.getBottom () + SynthDeviceSettings::noticeGap);
    EXPECT_EQ (panel.outputDeviceBox.getY (), panel.outputCaption->getY () + 22);

    // Nothing to choose, nothing to unfold: every control is off and grey.
    for (auto* box : {&panel.outputDeviceBox, &panel.sampleRateBox, &panel.bufferSizeBox})
    {
        EXPECT_FALSE (box->isEnabled ());
        EXPECT_EQ (box->findColour (juce::ComboBox::textColourId), disabledAccentColours ().base);
        EXPECT_EQ (box->findColour (juce::ComboBox::outlineColourId), disabledAccentColours ().dark);
    }
    EXPECT_EQ (panel.outputDeviceBox.getText (), "");
    auto& output = panel.outputChannelsButton;
    EXPECT_FALSE (output.isEnabled ());
    // The same shade factor that gives the unselected face from the panel's own colour, applied to
    // the grey.
    const auto greyFace = darkenColour (disabledAccentColours ().base, 0.55f);
    EXPECT_TRUE (colourNear (outputButtonFace (output), greyFace, 6))
        << outputButtonFace (output).toDisplayString (false);

    // A click on it opens nothing.
    output.triggerClick ();
    // triggerClick only posts the click, so without running the loop the checks below would pass
    // before it had been handled.
    pumpMessages (20);
    EXPECT_FALSE (output.selected);
    // With no channel rows in between, the MIDI caption follows the button after the usual gap of
    // 6.
    EXPECT_EQ (panel.midiInputsCaption->getY (), output.getBottom () + 6);
}

TEST_F (DevicePanel, TheOutputButtonOfAnOpenDeviceIsDrawnInItsColour)
{
    openDevices ();
    auto& output = panel->outputChannelsButton;
    const auto face = darkenColour (panelColours ().primary, 0.55f);
    EXPECT_TRUE (colourNear (outputButtonFace (output), face, 6)) << outputButtonFace (output).toDisplayString (false);
    // The wider tolerance makes this check stricter: the face must be more than 20 away from the
    // grey in at least one channel, so the match above cannot come from two shades that look
    // alike.
    EXPECT_FALSE (colourNear (outputButtonFace (output), darkenColour (disabledAccentColours ().base, 0.55f), 20));
}

TEST_F (DevicePanel, AMidiInputThatAppearsIsListedWithinASecondAndAHalf)
{
    openDevices ();
    // Shared with the panel's list source, so the test can change the list later and the lambda
    // keeps it alive for as long as the panel holds it.
    auto devices = std::make_shared<juce::Array<juce::MidiDeviceInfo>> ();
    devices->add ({"Keys One", "fake-midi-1"});
    panel->setMidiInputListSource ([devices] { return *devices; });
    // No messages are run before this, so setting the source has to read the list at once.
    ASSERT_EQ (panel->midiInputButtons.size (), 1u);
    EXPECT_EQ (panel->midiInputButtons[0]->text, "Keys One");

    devices->add ({"Pads Two", "fake-midi-2"});
    const auto start = juce::Time::getMillisecondCounter ();
    // Runs the loop in slices of 20 ms and stops as soon as the button is there, so the full 1500
    // ms pass only on failure. The counter is unsigned, so the difference stays right if it wraps
    // around.
    while (panel->midiInputButtons.size () < 2 && juce::Time::getMillisecondCounter () - start < 1500)
        pumpMessages (20);
    // An ASSERT, because the next line reads index 1, which must not happen if the wait ran out.
    ASSERT_EQ (panel->midiInputButtons.size (), 2u);
    EXPECT_EQ (panel->midiInputButtons[1]->text, "Pads Two");

    // The first entry goes and not the last, so the remaining button has to show the other name; a
    // panel that merely dropped its last button would still read "Keys One".
    devices->remove (0);
    const auto again = juce::Time::getMillisecondCounter ();
    while (panel->midiInputButtons.size () != 1 && juce::Time::getMillisecondCounter () - again < 1500)
        pumpMessages (20);
    ASSERT_EQ (panel->midiInputButtons.size (), 1u);
    EXPECT_EQ (panel->midiInputButtons[0]->text, "Pads Two");
}
