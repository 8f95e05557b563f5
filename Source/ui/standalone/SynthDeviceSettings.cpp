/*
 * Fills a panel with the choices a juce::AudioDeviceManager offers and writes the user's picks
 * back into it. The manager holds the real state: a set-up control copies the current set-up,
 * changes its own part and hands it to applySetup, while a new audio system takes its own path
 * through applyDeviceType. Both report a failure in a notice, try to bring the former device back
 * and ask for an asynchronous update. That update, like the manager's own change messages and the
 * MIDI poll, ends in refresh, which rebuilds the controls and lays them out again.
 */
#include "ui/standalone/SynthDeviceSettings.h"

#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

#include <cmath>

namespace kelvo
{
namespace
{
juce::String sampleRateText (double rate)
{
    return juce::String (rate, 0) + " Hz";
}

// Gives the length in time beside the sample count: 512 samples at 48000 Hz read "512 samples
// (10.7 ms)". A rate below 1 counts as 1, so a device that reports 0 causes no division by zero.
juce::String bufferSizeText (int size, double currentRate)
{
    const double milliseconds = size * 1000.0 / juce::jmax (currentRate, 1.0);
    return juce::String (size) + " samples (" + juce::String (milliseconds, 1) + " ms)";
}

// "Could not open WHAT: REASON." with the framework's reason on one line (its
// texts come with blank lines and without a full stop).
juce::String failureSentence (const juce::String& what, const juce::String& reason)
{
    auto tidy = reason.replaceCharacters ("\r\n\t", "   ").trim ();
    // One pass only halves a run of spaces (four become two), so it repeats until no pair is left.
    while (tidy.contains ("  "))
        tidy = tidy.replace ("  ", " ");
    // Also reached when the reason held nothing but blanks and line breaks, as those are trimmed
    // by now.
    if (tidy.isEmpty ())
        tidy = "the device did not start";
    if (!tidy.endsWithChar ('.') && !tidy.endsWithChar ('!') && !tidy.endsWithChar ('?'))
        tidy << '.';
    return "Could not open " + what + ": " + tidy;
}

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}
} // namespace

// Builds the fixed controls once; what depends on the device is left to refresh at the end. The
// MIDI list source is set in the initialiser list because both the first identifier list and
// refresh call it.
SynthDeviceSettings::SynthDeviceSettings (juce::AudioDeviceManager& manager, const AccentColours& colours)
    : outputChannelsButton ("OUTPUT", colours.primary), deviceManager (manager), highlight (colours.shades.light),
      primary (colours.primary), secondary (colours.secondary),
      midiInputList ([] { return juce::MidiInput::getAvailableDevices (); })
{
    addAndMakeVisible (viewport);
    // The viewport must not delete content, which is a member of this panel.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);

    statusLabel.setText ({}, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, highlight);
    statusLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    deviceTypeCaption = makeSectionLabel (content, "AUDIO SYSTEM", primary);
    outputCaption = makeSectionLabel (content, "OUTPUT", primary);
    sampleRateCaption = makeSectionLabel (content, "SAMPLE RATE", primary);
    bufferSizeCaption = makeSectionLabel (content, "AUDIO BUFFER SIZE", primary);
    midiInputsCaption = makeSectionLabel (content, "MIDI INPUTS", primary);
    for (auto* box : {&deviceTypeBox, &outputDeviceBox, &sampleRateBox, &bufferSizeBox})
    {
        box->setColour (juce::ComboBox::backgroundColourId, themePalette ()[1]);
        box->setColour (juce::ComboBox::textColourId, highlight);
        box->setColour (juce::ComboBox::outlineColourId, secondary);
        box->setColour (juce::ComboBox::arrowColourId, primary);
    }
    outputDeviceBox.setTextWhenNothingSelected ("No output device");
    noDeviceNotice.text = noDeviceMessage;
    noDeviceNotice.colour = highlight;
    noDeviceNotice.setInterceptsMouseClicks (false, false);
    content.addChildComponent (noDeviceNotice);
    failureNotice.colour = highlight;
    failureNotice.setInterceptsMouseClicks (false, false);
    content.addChildComponent (failureNotice);

    deviceTypeBox.onChange = [this] { applyDeviceType (); };
    outputDeviceBox.onChange = [this] { applyOutputDevice (); };
    sampleRateBox.onChange = [this] { applySampleRate (); };
    bufferSizeBox.onChange = [this] { applyBufferSize (); };
    outputChannelsButton.onClick = [this]
    {
        outputChannelsButton.selected = !outputChannelsButton.selected;
        outputChannelsButton.repaint ();
        resized ();
    };

    // Added hidden: refresh shows the box only when there is more than one audio system to choose
    // from.
    content.addChildComponent (deviceTypeBox);
    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &outputDeviceBox, &sampleRateBox, &bufferSizeBox, &outputChannelsButton, &statusLabel})
        content.addAndMakeVisible (control);

    deviceManager.addChangeListener (this);
    for (auto* type : deviceManager.getAvailableDeviceTypes ())
        type->addListener (this);

    // Taken before the timer starts, so the first tick compares with a real list and does not
    // report every input as new.
    knownMidiInputs = midiInputIdentifiers ();
    midiDeviceListConnection.onTick = [safe = juce::Component::SafePointer<SynthDeviceSettings> (this)]
    {
        if (safe != nullptr)
            safe->pollMidiInputs ();
    };
    midiDeviceListConnection.startTimer (midiPollIntervalMs);

    refresh ();
}

// Cuts off every source of callbacks (timer, listeners, pending update) before the controls they
// would touch go away.
SynthDeviceSettings::~SynthDeviceSettings ()
{
    midiDeviceListConnection.stopTimer ();
    midiDeviceListConnection.onTick = nullptr;
    deviceManager.removeChangeListener (this);
    for (auto* type : deviceManager.getAvailableDeviceTypes ())
        type->removeListener (this);
    // An update asked for earlier may still be waiting in the message queue and would call refresh
    // on a half-destroyed panel.
    cancelPendingUpdate ();
    midiInputButtons.clear ();
    outputChannelButtons.clear ();
    // Content is declared after the viewport and so is destroyed before it; letting go here keeps
    // the viewport from dealing with a component that is gone.
    viewport.setViewedComponent (nullptr, false);
}

// An empty function brings back the system's list. The known identifiers are read again from the
// new source, so the next poll does not take the swap itself for a change.
void SynthDeviceSettings::setMidiInputListSource (MidiInputList source)
{
    midiInputList =
        source ? std::move (source) : MidiInputList ([] { return juce::MidiInput::getAvailableDevices (); });
    knownMidiInputs = midiInputIdentifiers ();
    refresh ();
}

juce::StringArray SynthDeviceSettings::midiInputIdentifiers () const
{
    juce::StringArray identifiers;
    for (const auto& device : midiInputList ())
        identifiers.add (device.identifier);
    return identifiers;
}

// Compares identifiers only, in order: a device added, removed or moved within the list counts as
// a change.
void SynthDeviceSettings::pollMidiInputs ()
{
    auto identifiers = midiInputIdentifiers ();
    if (identifiers == knownMidiInputs)
        return;
    // Stored before the update is asked for, so one change leads to one request and not to another
    // at each tick.
    knownMidiInputs = std::move (identifiers);
    triggerAsyncUpdate ();
}

void SynthDeviceSettings::setExtraRows (std::vector<ExtraRow> rows)
{
    extraRows = std::move (rows);
    // addChildComponent leaves the visibility as it is, so whoever supplies a row decides whether
    // it shows. A component already inside content is not added twice.
    for (const auto& row : extraRows)
        if (row.component != nullptr && row.component->getParentComponent () != &content)
            content.addChildComponent (row.component);
    resized ();
}

// Runs on the message thread and deletes the channel and MIDI buttons, so it must not be called
// from one of their click handlers. Those go through triggerAsyncUpdate or the manager's change
// message, which arrive after the click has returned.
void SynthDeviceSettings::refresh ()
{
    // Saved and put back at the end, so a nested call does not lift the guard while an outer one
    // is still filling the boxes. The apply methods for the boxes do nothing while it is set.
    const bool wasUpdating = updating;
    updating = true;

    deviceTypeBox.clear (juce::dontSendNotification);
    const auto& types = deviceManager.getAvailableDeviceTypes ();
    for (int i = 0; i < types.size (); ++i)
    {
        // Item ids are the index plus one, because a ComboBox keeps 0 for "nothing selected"; the
        // apply methods subtract the one again.
        deviceTypeBox.addItem (types[i]->getTypeName (), i + 1);
        if (types[i]->getTypeName () == deviceManager.getCurrentAudioDeviceType ())
            deviceTypeBox.setSelectedId (i + 1, juce::dontSendNotification);
    }
    deviceTypeBox.setVisible (offersDeviceTypes ());
    deviceTypeCaption->setVisible (offersDeviceTypes ());

    outputDeviceBox.clear (juce::dontSendNotification);
    const auto setup = deviceManager.getAudioDeviceSetup ();
    if (auto* type = deviceManager.getCurrentDeviceTypeObject ())
    {
        const auto names = type->getDeviceNames (false);
        for (int i = 0; i < names.size (); ++i)
            outputDeviceBox.addItem (names[i], i + 1);
        // A name that is not in the list gives index -1 and so id 0: the box then shows its "No
        // output device" text.
        outputDeviceBox.setSelectedId (names.indexOf (setup.outputDeviceName) + 1, juce::dontSendNotification);
    }
    // A list with nothing to choose from only opens "(no choices)".
    showEnabled (outputDeviceBox, outputDeviceBox.getNumItems () > 0);

    sampleRateBox.clear (juce::dontSendNotification);
    bufferSizeBox.clear (juce::dontSendNotification);
    // Emptied together with their boxes: an id is turned back into an index into these arrays, so
    // both must hold the same entries in the same order.
    sampleRates.clear ();
    bufferSizes.clear ();
    outputChannelButtons.clear ();

    auto* device = deviceManager.getCurrentAudioDevice ();
    noDeviceNotice.setVisible (device == nullptr);
    showEnabled (sampleRateBox, device != nullptr);
    showEnabled (bufferSizeBox, device != nullptr);
    showEnabled (outputChannelsButton, device != nullptr);
    if (device != nullptr)
    {
        const double currentRate = device->getCurrentSampleRate ();
        sampleRates = device->getAvailableSampleRates ();
        for (int i = 0; i < sampleRates.size (); ++i)
        {
            sampleRateBox.addItem (sampleRateText (sampleRates[i]), i + 1);
            // Rates are floating point, so anything less than 1 Hz apart counts as the same:
            // 44099.9 selects the 44100 entry.
            if (std::abs (sampleRates[i] - currentRate) < 1.0)
                sampleRateBox.setSelectedId (i + 1, juce::dontSendNotification);
        }

        bufferSizes = device->getAvailableBufferSizes ();
        const int currentSize = device->getCurrentBufferSizeSamples ();
        for (int i = 0; i < bufferSizes.size (); ++i)
        {
            // The milliseconds depend on the current rate, so these texts have to be rebuilt when
            // the rate changes.
            bufferSizeBox.addItem (bufferSizeText (bufferSizes[i], currentRate), i + 1);
            if (bufferSizes[i] == currentSize)
                bufferSizeBox.setSelectedId (i + 1, juce::dontSendNotification);
        }

        const auto channelNames = device->getOutputChannelNames ();
        const auto activeChannels = device->getActiveOutputChannels ();
        for (int c = 0; c < channelNames.size (); ++c)
        {
            auto button = std::make_unique<PresetActionButton> (channelNames[c], primary);
            button->selected = activeChannels[c];
            // The position in the name list is also the channel's bit in the set-up, which
            // toggleOutputChannel flips.
            button->onClick = [this, c] { toggleOutputChannel (c); };
            content.addAndMakeVisible (*button);
            outputChannelButtons.push_back (std::move (button));
        }
    }

    // Built outside the device block: MIDI inputs can be switched while no audio device is open.
    midiInputButtons.clear ();
    for (const auto& input : midiInputList ())
    {
        auto button = std::make_unique<PresetActionButton> (input.name, primary);
        button->selected = deviceManager.isMidiInputDeviceEnabled (input.identifier);
        // The identifier is copied because the loop's input is gone by the time of a click. The
        // click flips the manager's state at that moment, not the button's own flag, which follows
        // at the next refresh.
        button->onClick = [this, identifier = input.identifier]
        { deviceManager.setMidiInputDeviceEnabled (identifier, !deviceManager.isMidiInputDeviceEnabled (identifier)); };
        content.addAndMakeVisible (*button);
        midiInputButtons.push_back (std::move (button));
    }

    // Comes after all the rebuilding, since the new buttons have no bounds until resized places
    // them.
    resized ();
    repaint ();
    updating = wasUpdating;
}

void SynthDeviceSettings::showEnabled (juce::ComboBox& box, bool enabled)
{
    box.setEnabled (enabled);
    const auto& grey = disabledAccentColours ();
    box.setColour (juce::ComboBox::textColourId, enabled ? highlight : grey.base);
    box.setColour (juce::ComboBox::outlineColourId, enabled ? secondary : grey.dark);
    box.setColour (juce::ComboBox::arrowColourId, enabled ? primary : grey.dark);
}

// Besides greying the button, switching it off folds the channel list, since resized reads the
// selected flag.
void SynthDeviceSettings::showEnabled (PresetActionButton& button, bool enabled)
{
    button.setEnabled (enabled);
    button.colour = enabled ? primary : disabledAccentColours ().base;
    // Nothing to unfold without a device.
    if (!enabled)
        button.selected = false;
    button.repaint ();
}

// Measuring and painting both go through this layout, so the height reserved by resized matches
// the lines drawn. A width of zero or less counts as 1.
juce::TextLayout SynthDeviceSettings::Notice::layoutFor (int width) const
{
    juce::AttributedString attributed;
    attributed.append (text, font, colour);
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float)juce::jmax (1, width));
    return layout;
}

int SynthDeviceSettings::Notice::heightFor (int width) const
{
    // Rounded up so that the last line is not cut: a layout 31.2 high gets 32 pixels.
    return (int)std::ceil (layoutFor (width).getHeight ());
}

void SynthDeviceSettings::Notice::paint (juce::Graphics& g)
{
    layoutFor (getWidth ()).draw (g, getLocalBounds ().toFloat ());
}

bool SynthDeviceSettings::offersDeviceTypes () const
{
    return deviceManager.getAvailableDeviceTypes ().size () > 1;
}

// Common end of the output, rate, buffer and channel choices. The set-up is taken by value, so the
// input side can be cleared here, whatever the caller passed.
void SynthDeviceSettings::applySetup (juce::AudioDeviceManager::AudioDeviceSetup setup)
{
    setup.inputDeviceName = {};
    setup.inputChannels.clear ();
    // Without this the framework could pick default input channels in spite of the empty mask.
    setup.useDefaultInputChannels = false;
    // The type, set-up and open device must be read before the call below, which changes them;
    // reopenPrevious needs the old values.
    const auto type = deviceManager.getCurrentAudioDeviceType ();
    const auto previous = deviceManager.getAudioDeviceSetup ();
    const bool hadDevice = deviceManager.getCurrentAudioDevice () != nullptr;
    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    statusLabel.setText ({}, juce::dontSendNotification);
    if (error.isEmpty ())
        failureNotice.setVisible (false);
    else
        showFailure (failureSentence (quoted (setup.outputDeviceName), error),
                     reopenPrevious (type, previous, hadDevice));
    resized ();
    // Needed after a failure too: the boxes still show the refused choice until refresh reads the
    // manager again.
    triggerAsyncUpdate ();
}

// Switches the audio system and opens its output, or goes back to the former system when that
// fails. Choosing the current type again does nothing, so playback is not interrupted.
void SynthDeviceSettings::applyDeviceType ()
{
    const int id = deviceTypeBox.getSelectedId ();
    const auto& types = deviceManager.getAvailableDeviceTypes ();
    if (updating || id < 1 || id > types.size ())
        return;
    auto* type = types[id - 1];
    const auto typeName = type->getTypeName ();
    const auto previousType = deviceManager.getCurrentAudioDeviceType ();
    if (typeName == previousType)
        return;
    // Has to be kept before the device is closed below, as it is the only record of what to
    // reopen.
    const auto previous = deviceManager.getAudioDeviceSetup ();
    const bool hadDevice = deviceManager.getCurrentAudioDevice () != nullptr;
    statusLabel.setText ({}, juce::dontSendNotification);

    // A server started since the last look is found now.
    type->scanForDevices ();
    if (type->getDeviceNames (false).isEmpty ())
    {
        // Nothing changes: the type stays as it was.
        showFailure (typeName == "JACK" ? juce::String (noJackServerMessage)
                                        : "Could not use " + typeName + ": it offers no output device.",
                     hadDevice);
        resized ();
        triggerAsyncUpdate ();
        return;
    }

    // With a device open, the framework holds the program still for a moment
    // before it changes the type; closed first, the change is immediate.
    deviceManager.closeAudioDevice ();
    deviceManager.setCurrentAudioDeviceType (typeName, true);
    // The type's default output, without audio input. A device that failed to
    // open has left no name behind, so the default is named again; opening it
    // once more gives the reason why it failed.
    auto setup = deviceManager.getAudioDeviceSetup ();
    // Only fills a missing name; a default that the framework has already picked stays.
    if (setup.outputDeviceName.isEmpty ())
        setup.outputDeviceName = type->getDeviceNames (false)[type->getDefaultDeviceIndex (false)];
    setup.inputDeviceName = {};
    setup.inputChannels.clear ();
    setup.useDefaultInputChannels = false;
    auto error = deviceManager.setAudioDeviceSetup (setup, true);
    // No error text but no open device either is still a failure. With type ALSA and output X the
    // notice reads: Could not open ALSA output "X": it offers no output device.
    if (error.isEmpty () && deviceManager.getCurrentAudioDevice () == nullptr)
        error = "it offers no output device";
    if (error.isEmpty ())
        failureNotice.setVisible (false);
    else
        showFailure (failureSentence (typeName + " output " + quoted (setup.outputDeviceName), error),
                     reopenPrevious (previousType, previous, hadDevice));
    resized ();
    triggerAsyncUpdate ();
}

// Restores the type first and the set-up second, because the device names in a set-up belong to
// their type. The result is false when nothing played before, even if the type was put back.
bool SynthDeviceSettings::reopenPrevious (const juce::String& type,
                                          const juce::AudioDeviceManager::AudioDeviceSetup& previous, bool hadDevice)
{
    if (hadDevice && deviceManager.getCurrentAudioDevice () != nullptr &&
        deviceManager.getCurrentAudioDeviceType () == type)
        return true;
    if (deviceManager.getCurrentAudioDeviceType () != type)
    {
        deviceManager.closeAudioDevice ();
        deviceManager.setCurrentAudioDeviceType (type, true);
    }
    // Changing the type may already have opened a device; the set-up is applied again only if none
    // is open or it differs from the former one.
    if (hadDevice &&
        (deviceManager.getCurrentAudioDevice () == nullptr || deviceManager.getAudioDeviceSetup () != previous))
        deviceManager.setAudioDeviceSetup (previous, true);
    return hadDevice && deviceManager.getCurrentAudioDevice () != nullptr;
}

// Expects any reopening to be over, as it names the device that the manager reports now. The
// callers run resized afterwards, because a new text can need another height and moves the
// controls below it.
void SynthDeviceSettings::showFailure (const juce::String& sentence, bool previousPlays)
{
    auto text = sentence;
    if (previousPlays)
        text << " The output stays on " << quoted (deviceManager.getAudioDeviceSetup ().outputDeviceName) << ".";
    failureNotice.text = text;
    failureNotice.setVisible (true);
    failureNotice.repaint ();
}

// Rate and buffer size are set to 0 and the channels to default, since values from the old device
// may not exist on the new one; the framework then picks them.
void SynthDeviceSettings::applyOutputDevice ()
{
    if (updating || outputDeviceBox.getSelectedId () == 0)
        return;
    auto setup = deviceManager.getAudioDeviceSetup ();
    setup.outputDeviceName = outputDeviceBox.getText ();
    setup.sampleRate = 0;
    setup.bufferSize = 0;
    setup.useDefaultOutputChannels = true;
    applySetup (setup);
}

// Changes only the rate of the current set-up. Id 2 stands for sampleRates[1]; an id outside the
// list, such as 0 for no selection, is ignored.
void SynthDeviceSettings::applySampleRate ()
{
    const int id = sampleRateBox.getSelectedId ();
    if (updating || id < 1 || id > sampleRates.size ())
        return;
    auto setup = deviceManager.getAudioDeviceSetup ();
    setup.sampleRate = sampleRates[id - 1];
    applySetup (setup);
}

void SynthDeviceSettings::applyBufferSize ()
{
    const int id = bufferSizeBox.getSelectedId ();
    if (updating || id < 1 || id > bufferSizes.size ())
        return;
    auto setup = deviceManager.getAudioDeviceSetup ();
    setup.bufferSize = bufferSizes[id - 1];
    applySetup (setup);
}

// Works on a copy of the set-up, so both early returns leave the device untouched.
void SynthDeviceSettings::toggleOutputChannel (int channel)
{
    auto setup = deviceManager.getAudioDeviceSetup ();
    setup.outputChannels.setBit (channel, !setup.outputChannels[channel]);
    const int active = setup.outputChannels.countNumberOfSetBits ();
    // Switching off the last active channel is refused, so at least one stays on.
    if (active == 0)
        return;
    // Only switching on is limited: with two channels active a third is refused with a message,
    // while going from four to three by switching one off is let through.
    if (setup.outputChannels[channel] && active > 2)
    {
        statusLabel.setText (stereoLimitMessage, juce::dontSendNotification);
        return;
    }
    // Otherwise the framework would use its default channels in place of the bits just chosen.
    setup.useDefaultOutputChannels = false;
    applySetup (setup);
}

// Stacks everything from the top down, with y as the running position, then sizes content to fit.
// It has to run again whenever a notice, an extra row or the channel list appears or goes.
void SynthDeviceSettings::resized ()
{
    // The scroll bar's width is kept free even when no bar shows, so the rows do not change width
    // when it appears.
    const int cw = juce::jmax (1, getWidth () - viewport.getScrollBarThickness ());
    viewport.setBounds (getLocalBounds ());

    int y = 0;
    for (const auto& row : extraRows)
    {
        if (row.component == nullptr || !row.component->isVisible ())
            continue;
        row.component->setBounds (0, y, cw, row.height);
        y += row.height + row.gap;
    }
    controlsTop = y;
    for (auto* notice : {&noDeviceNotice, &failureNotice})
        if (notice->isVisible ())
        {
            const int h = notice->heightFor (cw);
            notice->setBounds (0, y, cw, h);
            y += h + noticeGap;
        }
    if (deviceTypeBox.isVisible ())
    {
        // A row is a 20 pixel caption, a gap of 2, a box of 30 and a gap of 6: 58 in all, the step
        // used for the rows below as well.
        deviceTypeCaption->setBounds (0, y, cw, 20);
        deviceTypeBox.setBounds (0, y + 22, cw, 30);
        y += 58;
    }

    outputCaption->setBounds (0, y, cw, 20);
    outputDeviceBox.setBounds (0, y + 22, cw, 30);
    sampleRateCaption->setBounds (0, y + 58, cw, 20);
    sampleRateBox.setBounds (0, y + 80, cw, 30);
    bufferSizeCaption->setBounds (0, y + 116, cw, 20);
    bufferSizeBox.setBounds (0, y + 138, cw, 30);
    outputChannelsButton.setBounds (0, y + 174, cw, 28);

    // The button ends at y + 202, and 6 more pixels make 208. Folded channel buttons are hidden
    // and add nothing, so the MIDI part moves up.
    int y2 = y + 208;
    const bool expanded = outputChannelsButton.selected;
    for (auto& button : outputChannelButtons)
    {
        button->setVisible (expanded);
        if (expanded)
        {
            button->setBounds (0, y2, cw, 28);
            y2 += 32;
        }
    }

    midiInputsCaption->setBounds (0, y2, cw, 20);
    int y3 = y2 + 24;
    for (auto& button : midiInputButtons)
    {
        button->setBounds (0, y3, cw, 28);
        y3 += 32;
    }
    statusLabel.setBounds (0, y3, cw, 44);
    // Never shorter than the panel. With no rows, notices, type box, unfolded channels or MIDI
    // inputs, y3 is 232 and content is 280 high or the panel's height, whichever is larger.
    content.setSize (cw, juce::jmax (y3 + 48, getHeight ()));
}

// Several requests before the message loop gets to them end in a single refresh.
void SynthDeviceSettings::changeListenerCallback (juce::ChangeBroadcaster*)
{
    triggerAsyncUpdate ();
}

void SynthDeviceSettings::audioDeviceListChanged ()
{
    triggerAsyncUpdate ();
}

void SynthDeviceSettings::handleAsyncUpdate ()
{
    refresh ();
}
} // namespace kelvo
