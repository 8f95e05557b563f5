/*
 * Builds the settings page and keeps the input parameters, the sliders that show them and the
 * stored input settings in step. An edit of any slider but the MIDI channel goes through
 * saveManualInputEdit, which selects the custom preset and submits a write that may be held back.
 * applyInputModePreset runs the other way, from a preset to the parameters, with
 * applyingInputPreset raised so that the slider changes it causes are not taken for manual edits.
 * The visualization menu and the replace question both deliver their answers asynchronously, after
 * the method that opened them has returned.
 */
#pragma once

// The settings page: the MPE input controls and input-mode presets, the
// shortcut and notices buttons, the visualization settings menu and the
// live-export replace question.

#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/editor/ControlHelpTexts.h"
#include "ui/editor/MpeInputSettings.h"
#include "ui/editor/VisualizationSettingsMenu.h"

#include <cmath>

namespace kelvo
{
namespace settingspage
{
inline juce::String slideModeText (double value)
{
    static const char* const names[] = {"Off", "Device", "App Uni"};
    // Rounded first, then limited, so a value outside the table still picks a valid entry: 1.6
    // gives index 2, and so does 3.0.
    return names[juce::jlimit (0, 2, static_cast<int> (std::lround (value)))];
}

// The index of a typed slide mode; anything that names none is "Off".
inline double slideModeFromText (const juce::String& text)
{
    // Must list the names in the same order as slideModeText, because the slider turns its value
    // into text with one table and back with the other. Case and outer spaces are ignored: " app
    // uni " gives 2.
    static const char* const names[] = {"Off", "Device", "App Uni"};
    const auto typed = text.trim ();
    for (int i = 0; i < 3; ++i)
        if (typed.equalsIgnoreCase (names[i]))
            return i;
    return 0.0;
}

// Whole-number reading of a slider, or the fallback when the control was never made.
inline int roundedValue (const LabelledControl& c, int fallback)
{
    return c.control != nullptr ? static_cast<int> (std::lround (c.control->getValue ())) : fallback;
}
} // namespace settingspage

template <typename P, typename T> std::array<LabelledControl*, 8> CommonPagedSynthEditor<P, T>::inputControls ()
{
    // The order is a contract with buildInputControls: its bindings table is matched by index, and
    // its edit loop starts at 1 because the MIDI channel stands at 0.
    return {&midiChannelControl,  &inputModeControl,    &pitchRangeControl, &mpeRangeControl,
            &lowerMembersControl, &upperMembersControl, &slideCcControl,    &slideModeControl};
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::buildInputControls ()
{
    // 1. Eight vertical sliders with editable value boxes.
    const std::array<std::pair<const char*, const char*>, 8> bindings{{{"midiChannel", "Midi Channel"},
                                                                        {"expressionMode", "Input"},
                                                                        {"pitchBendRange", "Pitch Range"},
                                                                        {"mpePitchBendRange", "MPE Range"},
                                                                        {"mpeLowerMembers", "Lower Members"},
                                                                        {"mpeUpperMembers", "Upper Members"},
                                                                        {"slideController", "Slide CC"},
                                                                        {"slideMode", "Slide Mode"}}};
    const auto controls = inputControls ();
    for (size_t i = 0; i < controls.size (); ++i)
    {
        *controls[i] =
            makePlainKnob (*processor, settingsContent, accentColours, bindings[i].first, bindings[i].second);
        // The control can be missing after makePlainKnob, so every later step tests it again
        // before use.
        if (auto* slider = controls[i]->control.get ())
        {
            slider->setSliderStyle (juce::Slider::LinearVertical);
            // The control is drawn as a knob: a click on it must not jump the
            // value to where the click landed, only a drag moves it.
            slider->setSliderSnapsToMousePosition (false);
            // The false means not read-only, which is what lets the user type a value into the
            // box.
            slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 104, 16);
        }
    }

    // 2. Slide mode offers three of the parameter's four choices; a stored
    // fourth shows as the third.
    if (auto* slideMode = processor->getParameter ("slideMode"); slideMode != nullptr && slideModeControl.control)
    {
        auto* slider = slideModeControl.control.get ();
        // The general attachment goes first, so it no longer drives the slider when the range
        // shrinks to 0 to 2. From here on slideModeAttachment carries the parameter to the slider,
        // and onValueChange carries the slider to the parameter.
        slideModeControl.attachment.reset ();
        slider->setRange (0.0, 2.0, 1.0);
        slider->textFromValueFunction = [] (double v) { return settingspage::slideModeText (v); };
        slider->valueFromTextFunction = [] (const juce::String& text) { return settingspage::slideModeFromText (text); };
        // The update is made without notification: a parameter change moves the slider but does
        // not run its onValueChange, so it neither echoes back to the parameter nor counts as a
        // manual edit. A parameter value of 3 is shown as 2.
        slideModeAttachment = std::make_unique<juce::ParameterAttachment> (
            *slideMode,
            [slider] (float value)
            { slider->setValue (juce::jlimit (0.0, 2.0, static_cast<double> (value)), juce::dontSendNotification); },
            nullptr);
        // Brings the slider to the parameter's present value, since the attachment otherwise
        // reports changes only. The text is then rebuilt with the new text function.
        slideModeAttachment->sendInitialUpdate ();
        slider->updateText ();
    }

    // 3. The MIDI channel has its own file.
    if (auto* slider = midiChannelControl.control.get ())
        slider->onValueChange = [slider] { saveMidiChannelSetting (static_cast<int> (std::lround (slider->getValue ()))); };

    // 4. Every other edit makes CUSTOM the active preset and becomes the
    // saved custom set.
    juce::Component::SafePointer<CommonPagedSynthEditor> safe (this);
    for (size_t i = 1; i < controls.size (); ++i)
    {
        auto* slider = controls[i]->control.get ();
        if (slider == nullptr)
            continue;
        const bool isSlideMode = controls[i] == &slideModeControl;
        // The editor is held weakly, while the slider is captured as a plain pointer because the
        // callback is stored in that same slider.
        slider->onValueChange = [safe, slider, isSlideMode]
        {
            auto* editor = safe.getComponent ();
            if (editor == nullptr)
                return;
            // The slide mode slider has no attachment that writes for it, so the value is sent by
            // hand as one complete gesture. This comes before the preset check and before
            // saveManualInputEdit, because readInputSettings takes slide mode from the parameter
            // and would otherwise save the previous choice.
            if (isSlideMode && editor->slideModeAttachment != nullptr)
                editor->slideModeAttachment->setValueAsCompleteGesture (static_cast<float> (slider->getValue ()));
            // While a preset is being applied the parameters change one after another. Without
            // this return the first change would select the custom preset and submit a
            // half-applied set.
            if (editor->applyingInputPreset)
                return;
            editor->saveManualInputEdit ();
        };
        // A finished drag is written at once, whatever the rate limit kept.
        slider->onDragEnd = [safe]
        {
            if (auto* editor = safe.getComponent ())
                editor->expressionInputWrites.flush ();
        };
    }
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::buildSettingsButtonsAndInputPresets ()
{
    // 14. The shortcut list button (hidden) and the notices button.
    shortcutsButton = std::make_unique<PresetActionButton> ("SHORTCUTS", accentColours.primary);
    shortcutsButton->onClick = [this] { toggleShortcutList (); };
    settingsContent.addChildComponent (*shortcutsButton);
    noticesButton = std::make_unique<PresetActionButton> ("KELVO AND 3RD PARTY LICENSES", accentColours.primary);
    noticesButton->onClick = [this] { toggleNoticesView (); };
    settingsContent.addAndMakeVisible (*noticesButton);

    // 15. The input-mode presets with their info buttons, then the stored
    // selection.
    const auto& presets = inputModePresets ();
    // Buttons are appended in preset order, so a button's position in inputPresetButtons is its
    // preset index. selectInputModePreset depends on that.
    for (int i = 0; i < numInputModePresets; ++i)
    {
        auto button = std::make_unique<PresetActionButton> (presets[(size_t)i].name, accentColours.primary);
        button->onClick = [this, i] { applyInputModePreset (i); };
        settingsContent.addAndMakeVisible (*button);
        inputPresetButtons.push_back (std::move (button));

        auto info = std::make_unique<CardInfoButton> (accentColours.primary);
        // The text is looked up at click time from the index, which is captured by value; the loop
        // variable is gone by then.
        info->onClick = [this, i]
        { showToast (inputModePresets ()[(size_t)i].name, inputModePresetInfoText (i)); };
        info->setTooltip (cardInfoTooltip (inputModePresets ()[(size_t)i].name));
        settingsContent.addAndMakeVisible (*info);
        inputPresetInfoButtons.push_back (std::move (info));
    }
    // Only marks the button of the stored preset; no parameter is changed here. The limit keeps a
    // damaged or outdated index inside the list. The buttons must exist already, as the selection
    // is written into them.
    selectInputModePreset (
        juce::jlimit (0, numInputModePresets - 1,
                      loadExpressionInputSettings ().values[ExpressionInputSettings::inputPresetIndex]));
}

template <typename P, typename T>
juce::Rectangle<int> CommonPagedSynthEditor<P, T>::layoutInputGrid (juce::Rectangle<int> area,
                                                                   const std::array<LabelledControl*, 8>& controls)
{
    return layoutInputControlGrid (area, controls);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::saveManualInputEdit ()
{
    // The button changes at once, while the write below may wait for a later timer tick or the end
    // of the drag.
    selectInputModePreset (customInputModePreset);
    // An injected clock takes precedence over the system one. The timer must use the same source,
    // because it compares its own time with the one submitted here.
    const juce::uint32 now = millisecondClock ? millisecondClock () : juce::Time::getMillisecondCounter ();
    expressionInputWrites.submit (settingsForManualEdit (readInputSettings (customInputModePreset)), now);
}

template <typename P, typename T>
ExpressionInputSettings CommonPagedSynthEditor<P, T>::readInputSettings (int presetIndex)
{
    using S = ExpressionInputSettings;
    using settingspage::roundedValue;
    // Starts from the defaults of the settings type, and each of those defaults doubles as the
    // fallback for a control that does not exist.
    S s;
    auto& v = s.values;
    v[S::expressionMode] = roundedValue (inputModeControl, v[S::expressionMode]);
    v[S::pitchBendRange] = roundedValue (pitchRangeControl, v[S::pitchBendRange]);
    v[S::mpePitchBendRange] = roundedValue (mpeRangeControl, v[S::mpePitchBendRange]);
    v[S::mpeLowerMembers] = roundedValue (lowerMembersControl, v[S::mpeLowerMembers]);
    v[S::mpeUpperMembers] = roundedValue (upperMembersControl, v[S::mpeUpperMembers]);
    v[S::slideController] = roundedValue (slideCcControl, v[S::slideController]);
    v[S::inputPresetIndex] = presetIndex;
    // Read from the parameter and not from the slider, because the slider stops at 2 and would
    // turn a stored fourth choice into the third.
    if (auto* slideMode = processor->getParameter ("slideMode"))
        v[S::slideMode] = static_cast<int> (std::lround (slideMode->convertFrom0to1 (slideMode->getValue ())));
    // Fills seven consecutive entries from customExpressionMode on, so the order here has to
    // follow the order of those indices in ExpressionInputSettings.
    const std::array<int, 7> customDefaults{1, 2, 48, 15, 15, 74, 1};
    for (size_t i = 0; i < customDefaults.size (); ++i)
        v[S::customExpressionMode + i] = customDefaults[i];
    return s;
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::applyInputModePreset (int presetIndex)
{
    using S = ExpressionInputSettings;
    // A manual edit still waiting for the file is the custom set to keep.
    expressionInputWrites.flush ();
    // Combines the present controls, the chosen preset and the stored file. The file is read only
    // after the flush above, so a custom edit that was still waiting is part of what is loaded.
    const auto s = settingsForInputModePreset (readInputSettings (presetIndex), presetIndex,
                                               loadExpressionInputSettings ());
    const auto& v = s.values;

    // Covers all seven parameter changes. It works because the listeners are told inside each
    // setParameterPlainValue call, so the sliders follow before the flag drops again.
    applyingInputPreset = true;
    setParameterPlainValue ("expressionMode", v[S::expressionMode]);
    setParameterPlainValue ("pitchBendRange", v[S::pitchBendRange]);
    setParameterPlainValue ("mpePitchBendRange", v[S::mpePitchBendRange]);
    setParameterPlainValue ("mpeLowerMembers", v[S::mpeLowerMembers]);
    setParameterPlainValue ("mpeUpperMembers", v[S::mpeUpperMembers]);
    setParameterPlainValue ("slideController", v[S::slideController]);
    setParameterPlainValue ("slideMode", v[S::slideMode]);
    applyingInputPreset = false;

    // Any zone or multi-channel mode listens on every channel, unless the
    // channel filter is switched off.
    if (v[S::expressionMode] != 0)
        if (auto* channel = processor->getParameter ("midiChannel"))
        {
            const auto& range = channel->getNormalisableRange ();
            // The limit keeps the input of convertFrom0to1 in its legal range, and the snap makes
            // the result a real step before it is compared with 0.
            const float plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, channel->getValue ())));
            if (static_cast<int> (std::lround (plain)) != 0)
            {
                // Plain value 1 stands for all channels and 0 for the filter being off. A filter
                // set to channel value 5 therefore moves to 1, while 0 is left alone.
                const float all = range.convertTo0to1 (1.0f);
                channel->setValueNotifyingHost (all);
                // Saved here as well as in the slider callback, since a slider already at 1 does
                // not report a change.
                saveMidiChannelSetting (1);
            }
        }

    // Comes after the parameter changes, so the chosen preset is what ends up marked.
    selectInputModePreset (presetIndex);
    const juce::uint32 now = millisecondClock ? millisecondClock () : juce::Time::getMillisecondCounter ();
    expressionInputWrites.writeNow (s, now);
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::selectInputModePreset (int presetIndex)
{
    // Marks at most one button and clears the others; an index outside the list leaves none
    // selected.
    for (size_t i = 0; i < inputPresetButtons.size (); ++i)
        if (auto* button = inputPresetButtons[i].get ())
        {
            button->selected = static_cast<int> (i) == presetIndex;
            button->repaint ();
        }
}

template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::setParameterPlainValue (const juce::String& parameterId, int value)
{
    // An unknown id, or a parameter without a range, leaves everything as it was.
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->getMainTree ().getParameter (parameterId));
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange ();
    // Snapping first limits the value to the range: on a range of 0 to 96, a value of 200 becomes
    // 96 and is sent as 1.0.
    const float normalised = range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (value)));
    parameter->setValue (normalised);
    // setValue alone informs nobody; this call is what reaches the host and the attached controls.
    parameter->sendValueChangedMessageToListeners (normalised);
}

//==============================================================================
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::showVisualizationSettingsMenu ()
{
    if (visualization == nullptr || visualizationSettingsButton == nullptr)
        return;
    auto menu = makeVisualizationSettingsMenu (visualizationSettings, performanceKeys != nullptr);
    auto* target = visualizationSettingsButton.get ();
    const auto options = juce::PopupMenu::Options ()
                             .withTargetComponent (target)
                             .withTargetScreenArea (target->getScreenBounds ())
                             .withParentComponent (this);
    // The menu returns at once and answers later, when the editor may already be closed, hence the
    // weak reference.
    juce::Component::SafePointer<CommonPagedSynthEditor> safe (this);
    menu.showMenuAsync (options,
                        [safe] (int result)
                        {
                            auto* editor = safe.getComponent ();
                            if (editor == nullptr)
                                return;
                            // The result is applied to a copy, so applyVisualizationSettings
                            // receives the new set while the editor still holds the old one, and a
                            // result that changes nothing costs no save.
                            auto copy = editor->visualizationSettings;
                            if (applyVisualizationMenuResult (copy, result))
                                editor->applyVisualizationSettings (copy);
                        });
}

//==============================================================================
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::askToReplaceLiveExportFile (const juce::File& file,
                                                               std::function<void (bool)> answer)
{
    const auto message = file.getFileName () + " already exists in " +
                         file.getParentDirectory ().getFullPathName () + ". Recording will replace it.";
    // Created with a plain new because the modal state takes ownership: the last argument of
    // enterModalState below deletes the dialog when it is dismissed. Nothing else here may delete
    // it.
    auto* dialog =
        new EditorDialog ("Replace file?", message, juce::MessageBoxIconType::WarningIcon, accentColours.primary);
    dialog->addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialogInEditor (dialog);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result)
                                                                  {
                                                                      // Only the Replace button gives 1, so Cancel, Escape
                                                                      // and any other way of closing count as no. An empty
                                                                      // function is allowed and ignored.
                                                                      if (answer)
                                                                          answer (result == 1);
                                                                  }),
                             true);
}
} // namespace kelvo
