#include "ui/widgets/LiveExportButton.h"

#include "platform/UserFolders.h"
#include "ui/widgets/ChooserFolders.h"
#include "ui/widgets/EditorDialog.h"

namespace kelvo
{
namespace
{
// Without an editor to ask in, the question is shown inside the button's own
// window, drawn like every other dialog of the instrument.
void askInsideTheWindow (juce::Component& owner, juce::Colour accent, const juce::File& file,
                         std::function<void (bool)> answer)
{
    auto* window = owner.getTopLevelComponent ();
    if (window == nullptr || window == &owner)
    {
        answer (false); // nowhere to ask: the existing file is kept
        return;
    }
    auto* dialog = new EditorDialog ("Replace file?", liveExportReplaceMessage (file),
                                     juce::MessageBoxIconType::WarningIcon, accent);
    dialog->addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addAndMakeVisible (dialog);
    dialog->fitToParent ();
    dialog->enterModalState (
        true,
        juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result) { answer (result == 1); }),
        true);
}
} // namespace

juce::String liveExportReplaceMessage (const juce::File& file)
{
    return file.getFileName () + " already exists in " + file.getParentDirectory ().getFullPathName () +
           ". Recording will replace it.";
}

std::unique_ptr<juce::FileChooser> makeLiveExportChooser (const juce::File& initialFile)
{
    return std::make_unique<juce::FileChooser> ("Live export destination", initialFile, "*.wav", true);
}

LiveExportButton::LiveExportButton (juce::String fileName, std::function<void (const juce::File&)> startCallback,
                                    std::function<void ()> stopCallback)
    : juce::TextButton ("REC"), defaultFileName (std::move (fileName)), onStart (std::move (startCallback)),
      onStop (std::move (stopCallback))
{
    setClickingTogglesState (true);
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF000000));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFFFF0000));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
    askToReplace = [this] (const juce::File& file, std::function<void (bool)> answer)
    { askInsideTheWindow (*this, findColour (juce::TextButton::buttonOnColourId), file, std::move (answer)); };
}

LiveExportButton::~LiveExportButton () = default;

void LiveExportButton::clicked ()
{
    juce::TextButton::clicked ();
    handleClick ();
}

void LiveExportButton::handleClick ()
{
    // The click has already flipped the toggle state.
    if (getToggleState ())
    {
        chooseDestination ();
        return;
    }
    if (onStop)
        onStop ();
    setButtonText ("REC");
    startMp3Conversion (recordedFile);
}

juce::File LiveExportButton::proposedDestination () const
{
    // A folder that is there, so that the dialog opens somewhere real: the
    // one the last recording went to, else the music folder, else home.
    const auto name = defaultFileName + ".wav";
    const auto folder = ChooserFolders::forThisUser ().startFolder (ChooserKind::recordings, userMusicFolder ());
    if (folder != juce::File () && folder.isDirectory ())
        return folder.getChildFile (name);
    return juce::File::getCurrentWorkingDirectory ().getChildFile (name);
}

void LiveExportButton::chooseDestination ()
{
    fileChooser = makeLiveExportChooser (proposedDestination ());
    // The chooser asks nothing about an existing file: the instrument asks in
    // its own dialog about the file it will really write (always a WAV).
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    fileChooser->launchAsync (
        flags,
        [safe = juce::Component::SafePointer<LiveExportButton> (this)] (const juce::FileChooser& fc)
        {
            if (safe != nullptr)
                safe->destinationChosen (fc.getResult ());
        });
}

void LiveExportButton::destinationChosen (const juce::File& result)
{
    if (result == juce::File ())
    {
        returnToIdle ();
        return;
    }

    chosenFile = result;
    ChooserFolders::forThisUser ().remember (ChooserKind::recordings, result);
    const auto wav = result.withFileExtension ("wav");
    // An existing file of the name we record to is kept until the user says otherwise.
    if (wav.existsAsFile ())
    {
        if (!askToReplace)
        {
            returnToIdle ();
            return;
        }
        askToReplace (wav,
                      [safe = juce::Component::SafePointer<LiveExportButton> (this), wav] (bool replace)
                      {
                          if (safe == nullptr || !safe->getToggleState ())
                              return; // closed or stopped meanwhile
                          if (replace)
                              safe->beginRecording (wav);
                          else
                              safe->returnToIdle ();
                      });
        return;
    }
    beginRecording (wav);
}

void LiveExportButton::beginRecording (const juce::File& file)
{
    recordedFile = file;
    // Before onStart, which may refuse the file and put the button back to idle.
    setButtonText ("STOP");
    if (onStart)
        onStart (recordedFile);
}

void LiveExportButton::returnToIdle ()
{
    setToggleState (false, juce::dontSendNotification);
    setButtonText ("REC");
}

void LiveExportButton::startMp3Conversion (const juce::File& file)
{
    if (file.getFullPathName ().isEmpty () || !file.existsAsFile ())
        return;
    if (!onConvert)
        return;
    const auto mp3 = file.withFileExtension ("mp3");
    if (mp3.existsAsFile ())
    {
        if (!askToReplace)
            return;
        askToReplace (mp3,
                      [safe = juce::Component::SafePointer<LiveExportButton> (this), file] (bool replace)
                      {
                          if (safe != nullptr && replace && safe->onConvert)
                              safe->onConvert (file);
                      });
        return;
    }
    onConvert (file);
}
} // namespace kelvo
