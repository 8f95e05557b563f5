#include "ui/widgets/LiveExportButton.h"

#include "platform/UserFolders.h"

namespace kelvo
{
namespace
{
void askWithAlertWindow (juce::Component* owner, const juce::File& file, std::function<void (bool)> answer)
{
    auto options = juce::MessageBoxOptions ()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle ("Replace file?")
                       .withMessage (file.getFileName () + " already exists in " +
                                     file.getParentDirectory ().getFullPathName () + ". Recording will replace it.")
                       .withButton ("Replace")
                       .withButton ("Cancel")
                       .withAssociatedComponent (owner);
    juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result) { answer (result == 1); });
}
} // namespace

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
    { askWithAlertWindow (this, file, std::move (answer)); };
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
    // A folder that is there, so that the dialog opens somewhere real.
    const auto name = defaultFileName + ".wav";
    for (const auto& folder : {userMusicFolder (), userHomeFolder ()})
        if (folder != juce::File () && folder.isDirectory ())
            return folder.getChildFile (name);
    return juce::File::getCurrentWorkingDirectory ().getChildFile (name);
}

void LiveExportButton::chooseDestination ()
{
    fileChooser = makeLiveExportChooser (proposedDestination ());
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                      juce::FileBrowserComponent::warnAboutOverwriting;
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
    const auto wav = result.withFileExtension ("wav");
    // The dialog warned about the name it was given; a file of the name we
    // actually record to is someone else's until the user says otherwise.
    if (wav != result && wav.exists () && askToReplace)
    {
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
    if (mp3.exists () && mp3 != chosenFile && askToReplace)
    {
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
