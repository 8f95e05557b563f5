/*
 * Creates the knobs, panels and help badges in two construction passes, then places them, page by
 * page, each time the editor lays itself out. buildMainPageControls has to run before
 * buildInstrumentAreaControls, which finishes a badge the first pass makes, and
 * buildPageComponentLists comes after both because it stores raw pointers to the finished
 * controls. The page layouts take a top y, add the cards they place to a list handed in by the
 * caller, and return the y where the next section may begin. Construction, layout and page lists
 * share one numbering of the help badges, so a change to it touches all three. Live export runs
 * from a destination check through a count-in to the recorder, and a failure at either end goes
 * through abandonLiveExport.
 */
#pragma once

// The Main and Operators pages: their controls, help badges, layout and page
// lists, and the live export start and stop. Included once, by FMEditor.cpp.

#include "ui/editor/CommonPagedSynthEditor.h"
#include "ui/editor/ControlHelpTexts.h"
#include "ui/editor/EditorLayoutHelpers.h"
#include "ui/editor/MainPageControls.h"

namespace kelvo
{
namespace mainpage
{
// Withdraws aftertouch, slide, wheel, expression, velocity, swell and LFO from a badge. The level
// knobs in buildMainPageControls do not use it, because they leave the wheel and expression flags
// as makeParamKnob set them.
inline void clearSources (ThreeStateModButton& badge)
{
    badge.setAftertouchAvailable (false);
    badge.setSlideAvailable (false);
    badge.wheelAvailable = false;
    badge.expressionAvailable = false;
    badge.setVelocityAvailable (false);
    badge.setSwellAvailable (false);
    badge.setLfoAvailable (false);
}

// Writes a parameter's plain value inside one host gesture.
inline void writeWithGesture (juce::RangedAudioParameter& parameter, float plain)
{
    // The begin and end calls must stay paired around the write, so that the host records one
    // complete edit. setValueNotifyingHost takes a normalised value, hence the conversion: index 2
    // of a four-entry choice becomes 2 / 3, about 0.667.
    parameter.beginChangeGesture ();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    parameter.endChangeGesture ();
}

// Lets callers pass the raw pointer of an optional control without testing it first; null is
// skipped.
inline void setVisibleIfPresent (juce::Component* c, bool visible)
{
    if (c != nullptr)
        c->setVisible (visible);
}

// Caption, knob and badge are tested one by one, since a ParamKnob may lack some of its parts. The
// card rectangle is left as the last layout set it.
inline void setKnobVisible (ParamKnob& k, bool visible)
{
    setVisibleIfPresent (k.caption.get (), visible);
    setVisibleIfPresent (k.knob.get (), visible);
    setVisibleIfPresent (k.badge.get (), visible);
}

// Counterpart of setKnobVisible for a control that has a caption but no badge.
inline void setControlVisible (LabelledControl& c, bool visible)
{
    setVisibleIfPresent (c.caption.get (), visible);
    setVisibleIfPresent (c.control.get (), visible);
}

// Indexes of the editor's twenty help badges.
enum InfoIndex
{
    // The order matters, because loops and offsets depend on it. The first six follow the card row
    // in layoutMainPage, attackInfo to vibratoRateInfo (8 to 13) follow the knob array in
    // layoutEnvelopeSection, and each value also picks the entry of controlHelpTexts. A new badge
    // inserted in the middle shifts the later ones, so the help table has to shift with it.
    mainInfo = 0,
    instInfo,
    modeInfo,
    glideInfo,
    velRangeInfo,
    transposeInfo,
    tuneLockInfo,
    pitchSlideInfo,
    attackInfo,
    decayInfo,
    sustainInfo,
    releaseInfo,
    vibratoInfo,
    vibratoRateInfo,
    cutoffInfo,
    resonanceInfo,
    driveInfo,
    tempoInfo,
    lfoInfo,
    swellInfo
};
} // namespace mainpage

//==============================================================================
// Construction, first part: the Main page's level, limiter and meter and the
// twenty help badges.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::buildMainPageControls ()
{
    using namespace mainpage;
    inOutTitle = makeSectionLabel (contentComponent, "IN / OUT", juce::Colours::transparentBlack);
    performanceTitle = makeSectionLabel (contentComponent, "PERFORMANCE", juce::Colours::transparentBlack);

    // Builds a level knob whose badge offers neither a minimum nor most of the modulation sources,
    // and on which a double click resets the parameter.
    auto levelKnob = [this] (ParamKnob& knob, const char* id, const char* mode, const char* caption)
    {
        knob = makeParamKnob (*processor, contentComponent, accentColours, id, mode, caption, true);
        if (auto* badge = knob.badge.get ())
        {
            // clearSources would be too much here: it also turns off wheel and expression, which
            // stay as they are on the level knobs.
            badge->setAftertouchAvailable (false);
            badge->setSlideAvailable (false);
            badge->setVelocityAvailable (false);
            badge->setSwellAvailable (false);
            badge->setLfoAvailable (false);
            badge->setMinAvailable (false);
            // The click handler runs long after this lambda has returned, so it keeps a String of
            // its own and not the caller's character pointer.
            const juce::String parameterId (id);
            badge->onDoubleClick = [this, parameterId]
            {
                // Writes plain 0, not normalised 0. In a range that reaches below zero the knob
                // therefore lands on 0 and not on its minimum.
                if (auto* parameter = processor->getParameter (parameterId))
                    writeWithGesture (*parameter, 0.0f);
            };
        }
    };
    levelKnob (volumeKnob, "volumeDb", "volumeMode", "Main");

    limiterButton = std::make_unique<MasterLimiterButton> (accentColours.primary);
    contentComponent.addAndMakeVisible (*limiterButton);
    limiterButton->setTooltip ("Adaptive master limiter");
    // The button is shown either way; without the parameter it simply has no binding.
    if (processor->getParameter ("masterLimiterEnabled") != nullptr)
        limiterAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor->mainTree, "masterLimiterEnabled", *limiterButton);

    levelKnob (instrumentLevelKnob, "instrumentLevelDb", "instrumentLevelMode", "Inst");

    outputMeter = std::make_unique<VolumeLevelIndicator> (accentColours.primary);
    contentComponent.addAndMakeVisible (*outputMeter);

    const auto& help = controlHelpTexts ();
    // Makes a badge for each slot, so later code can index the array by InfoIndex. The help table
    // is read with the same index and must have at least as many entries.
    for (size_t k = 0; k < cardInfoButtons.size (); ++k)
    {
        cardInfoButtons[k] = std::make_unique<CardInfoButton> (accentColours.primary);
        // The badge object exists from here on, but it has no parent and no click handler until
        // buildInstrumentAreaControls has made its knob.
        if (k == pitchSlideInfo)
            continue; // wired after the Pitch Slide knob
        contentComponent.addAndMakeVisible (*cardInfoButtons[k]);
        // Title and text are copied into Strings that the click handler then owns.
        const juce::String title (help[k].title), text (help[k].text);
        cardInfoButtons[k]->onClick = [this, title, text] { showToast (title, text); };
        cardInfoButtons[k]->setTooltip (cardInfoTooltip (title));
    }
}

//==============================================================================
// Construction, second part: keyboard, panels, the remaining knobs, the FM
// page record and the effects page's own widgets.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::buildInstrumentAreaControls ()
{
    using namespace mainpage;
    // Tolerates a knob without a badge, so it can be applied to whatever makeParamKnob returns.
    auto noSources = [] (ParamKnob& knob)
    {
        if (knob.badge != nullptr)
            clearSources (*knob.badge);
    };
    // For knobs whose badge should look switched on although no source can be chosen for it.
    auto modulationOnNoSources = [&noSources] (ParamKnob& knob)
    {
        if (knob.badge != nullptr)
            knob.badge->setModulationOn (true);
        noSources (knob);
    };

    // 7. On-screen keyboard.
    virtualKeyboard = std::make_unique<VirtualKeyboard> (accentColours.primary);
    virtualKeyboard->attachParameters (processor->mainTree);
    // Notes from the on-screen keyboard go into the processor's queue and are not played from
    // here. The handler captures the editor, so the destructor releases the held notes and clears
    // it.
    virtualKeyboard->onMidiMessage = [this] (const juce::MidiMessage& m) { processor->uiMidiQueue.push (m); };
    // Channel, bend range and slide controller are fetched through callbacks, so a changed MPE
    // setting is picked up at the next question without rebuilding the keyboard.
    virtualKeyboard->midiChannelForTouch = [this] (int n) { return processor->getMpeMemberChannel (n); };
    virtualKeyboard->pitchBendRange = [this] { return processor->getActivePitchBendRange (); };
    virtualKeyboard->slideController = [this] { return processor->getSlideController (); };
    virtualKeyboard->onPowerChanged = [this] (bool)
    {
        // Read before resized (), because a new layout can change the height of the page and move
        // the scroll position with it.
        const auto position = instrumentViewport.getViewPosition ();
        resized ();
        instrumentViewport.setViewPosition (position);
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        // The position is set a second time from the message loop, after layout work that was
        // still queued. By then the editor may be gone, which is why the call holds a SafePointer
        // and not this.
        juce::MessageManager::callAsync (
            [self, position]
            {
                // Both tests are needed: the editor may have been deleted in the meantime, and the
                // viewport may no longer have a page to scroll.
                if (auto* editor = self.getComponent ())
                    if (editor->instrumentViewport.getViewedComponent () != nullptr)
                        editor->instrumentViewport.setViewPosition (position);
            });
    };
    virtualKeyboard->onFullscreenChanged = [this] (bool on)
    {
        // Stored ahead of resized (), so that a layout reading the flag already finds the new
        // state.
        keyboardFlag = on;
        resized ();
    };
    contentComponent.addAndMakeVisible (*virtualKeyboard);
    // addAndMakeVisible has just shown the keyboard; it is hidden again so that it starts out
    // invisible.
    virtualKeyboard->setVisible (false);

    // 8, 9. Arpeggiator and sequencer panels with their on switches.
    arpPanel = std::make_unique<ArpPanel<P>> (*processor, accentColours);
    contentComponent.addAndMakeVisible (*arpPanel);
    sequencerPanel = std::make_unique<SequencerPanel<P>> (*processor, accentColours);
    contentComponent.addAndMakeVisible (*sequencerPanel);
    // A processor without this parameter keeps the panel but gets no binding for its switch.
    if (auto* arpOn = processor->getParameter ("arpOn"))
    {
        // The attachment delivers plain values on the message thread, so the callback may touch
        // components. Half is the threshold for a switch: 0 is off, 1 is on.
        arpOnAttachment = std::make_unique<juce::ParameterAttachment> (
            *arpOn,
            [this] (float v)
            {
                arpPanel->setArpeggiatorEnabled (v >= 0.5f);
                refreshNavigationIndicators ();
            },
            nullptr);
        // Runs the callback before returning, so the panel has to exist by now. It also means
        // refreshNavigationIndicators is first called while the editor is still under
        // construction.
        arpOnAttachment->sendInitialUpdate ();
    }
    // Same pattern as the arpeggiator switch, with the sequencer panel as its target; that panel
    // too must be made before the initial update.
    if (auto* seqOn = processor->getParameter ("seqOn"))
    {
        seqOnAttachment = std::make_unique<juce::ParameterAttachment> (
            *seqOn,
            [this] (float v)
            {
                sequencerPanel->setSequencerEnabled (v >= 0.5f);
                refreshNavigationIndicators ();
            },
            nullptr);
        seqOnAttachment->sendInitialUpdate ();
    }

    // 10. Tempo and the host's stand-in label.
    tempoKnob = makeParamKnob (*processor, contentComponent, accentColours, "standaloneTempoBpm", {}, "Tempo", true);
    noSources (tempoKnob);
    // Takes the place of the tempo knob when the editor runs in a host. layoutMainPage gives it
    // the knob's bounds and decides which of the two is visible.
    hostTempoLabel = makeBoldCentredLabel ("HOST");
    hostTempoLabel->setJustificationType (juce::Justification::centred);
    hostTempoLabel->setColour (juce::Label::textColourId, accentColours.primary);
    hostTempoLabel->setFont (juce::Font (20.0f, juce::Font::bold));
    contentComponent.addAndMakeVisible (*hostTempoLabel);

    // 11 to 14. LFO rate with its waveform, and the swell length.
    lfoRateKnob =
        makeParamKnob (*processor, contentComponent, accentColours, "lfoRatePercent", "lfoRateMode", "LFO Wave", true);
    if (lfoRateKnob.knob != nullptr)
        attachTempoDivisionText (*lfoRateKnob.knob);
    noSources (lfoRateKnob);
    swellKnob = makeParamKnob (*processor, contentComponent, accentColours, "swellBars", {}, "Swell Length", true);
    noSources (swellKnob);
    // A click on the badge's body steps to the next waveform. It only writes the parameter; the
    // icon and colours follow through lfoWaveformAttachment, so automation and clicks take the
    // same path.
    if (lfoRateKnob.badge != nullptr)
        lfoRateKnob.badge->onBodyClick = [this]
        {
            // The cast yields null both for a missing parameter and for one that is not a choice,
            // so a single test covers both.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor->getParameter ("lfoWaveform")))
            {
                // At least 1, so the modulo below cannot divide by zero. With four waveforms,
                // index 3 goes to (3 + 1) % 4 = 0 and the cycle starts again.
                const int count = juce::jmax (1, choice->choices.size ());
                writeWithGesture (*choice, static_cast<float> ((choice->getIndex () + 1) % count));
            }
        };
    lfoWaveformIcon = std::make_unique<LfoWaveformIcon> ();
    // The icon lies exactly over the LFO knob, so it must let the mouse through or the knob could
    // not be dragged.
    lfoWaveformIcon->setInterceptsMouseClicks (false, false);
    contentComponent.addAndMakeVisible (*lfoWaveformIcon);
    if (auto* waveform = processor->getParameter ("lfoWaveform"))
    {
        // The callback holds raw pointers to these parts, so the attachment must not outlive them;
        // the destructor resets it in its body, before the members go. Caption, knob and badge may
        // be null and are tested inside, while the icon was made just above.
        auto* icon = lfoWaveformIcon.get ();
        auto* caption = lfoRateKnob.caption.get ();
        auto* knob = lfoRateKnob.knob.get ();
        auto* badge = lfoRateKnob.badge.get ();
        const AccentColours colours = accentColours;
        auto* parameter = waveform;
        lfoWaveformAttachment = std::make_unique<juce::ParameterAttachment> (
            *waveform,
            [icon, caption, knob, badge, colours, parameter] (float v)
            {
                // The attachment hands over the plain value of the choice.
                juce::ignoreUnused (parameter);
                // The value arrives as a float, so it is rounded, not truncated: 2.9999 still
                // counts as index 2.
                const int i = static_cast<int> (std::lround (v));
                // The icon numbers its shapes differently from the parameter. Index 0 maps to 0, 2
                // to 2 and 3 to 4; index 1 and anything above 3 give shape 1.
                const int shape = i == 0 ? 0 : i == 2 ? 2 : i == 3 ? 4 : 1;
                // Repaints the icon only when the shape really changes, as the callback may report
                // the same index again.
                if (icon->waveform != shape)
                {
                    icon->waveform = shape;
                    icon->repaint ();
                }
                // Index 0 counts as modulation off, for the colours here and for the badge below.
                if (knob != nullptr && caption != nullptr)
                    styleKnobColours (*knob, *caption, colours, i != 0);
                if (badge != nullptr)
                {
                    // Writing the field directly updates nothing else, so the active state, range
                    // display, label colours and painting are brought in line by the calls that
                    // follow.
                    badge->modulationOn = i != 0;
                    badge->refreshActiveState ();
                    badge->updateRangeDisplay ();
                    badge->updateLabelColours ();
                    badge->repaint ();
                }
            },
            nullptr);
        // Applies the current waveform at once; without it the icon and badge would keep their
        // defaults until the parameter first changed.
        lfoWaveformAttachment->sendInitialUpdate ();
    }

    // 15 to 19. Performance knobs.
    playModeKnob = makeParamKnob (*processor, contentComponent, accentColours, "playMode", {}, "Mode", true);
    modulationOnNoSources (playModeKnob);
    // Handles later changes of the mode. The constructor calls refreshPlayModeControls itself for
    // the starting value, once the remaining controls exist.
    if (playModeKnob.knob != nullptr)
        playModeKnob.knob->onValueChange = [this] { refreshPlayModeControls (); };
    velocityRangeKnob =
        makeParamKnob (*processor, contentComponent, accentColours, "velocitySensitivity", {}, "Vel Range", true);
    modulationOnNoSources (velocityRangeKnob);
    glideKnob = makeParamKnob (*processor, contentComponent, accentColours, "glideMs", "glideMode", "Glide", true);
    pitchSlideKnob = makeParamKnob (*processor, contentComponent, accentColours, "slideRange", {}, "Pitch Slide", true);
    modulationOnNoSources (pitchSlideKnob);
    {
        // Needs the badge made in buildMainPageControls, since it is dereferenced without a test.
        // Being added after the Pitch Slide knob, it sits in front of it.
        auto& info = cardInfoButtons[pitchSlideInfo];
        contentComponent.addAndMakeVisible (*info);
        const auto& help = controlHelpTexts ()[pitchSlideInfo];
        const juce::String title (help.title), text (help.text);
        info->onClick = [this, title, text] { showToast (title, text); };
        info->setTooltip (cardInfoTooltip (title));
    }
    transposeKnob = makeParamKnob (*processor, contentComponent, accentColours, "bend", "bendMode", "Transpose", true);
    vibratoKnob = makeParamKnob (*processor, contentComponent, accentColours, "vibrato", "vibratoMode", "Vibrato", true);
    vibratoRateKnob =
        makeParamKnob (*processor, contentComponent, accentColours, "vibratoRateHz", {}, "Vibrato Rate", true);
    noSources (vibratoRateKnob);

    // 20. Envelope.
    envelopeTitle = makeSectionLabel (contentComponent, "ENVELOPE", juce::Colours::transparentBlack);
    attackKnob = makeParamKnob (*processor, contentComponent, accentColours, "attackTime", "attackMode", "Attack", true);
    decayKnob = makeParamKnob (*processor, contentComponent, accentColours, "decayTime", "decayMode", "Decay", true);
    sustainKnob = makeParamKnob (*processor, contentComponent, accentColours, "sustainLevel", "sustainMode",
                                 "Sustain Offset", true);
    releaseKnob =
        makeParamKnob (*processor, contentComponent, accentColours, "releaseTime", "releaseMode", "Release", true);

    // 21. The AT and wheel curve controls, shown on the settings page beside
    // the MPE input they shape.
    atCurveControl = makeCurveKnob (*processor, settingsContent, accentColours, "atCurve", "AT Curve");
    wheelCurveControl = makeCurveKnob (*processor, settingsContent, accentColours, "wheelCurve", "Wheel Curve");
    // Captioned like the input controls above them.
    for (auto* curve : {&atCurveControl, &wheelCurveControl})
        if (curve->caption != nullptr)
            curve->caption->setColour (juce::Label::textColourId, accentColours.primary);

    // 22. Filter and shape.
    filterShapeTitle = makeSectionLabel (contentComponent, "FILTER / SHAPE", juce::Colours::transparentBlack);
    filterShapeTitle->setVisible (false);
    controlTitle = makeSectionLabel (contentComponent, "CONTROL", juce::Colours::transparentBlack);
    filterCutoffKnob = makeParamKnob (*processor, contentComponent, accentColours, "filterCutoff", "filterCutoffMode",
                                      "Filter Cutoff", false);
    resonanceKnob = makeParamKnob (*processor, contentComponent, accentColours, "filterResonance",
                                   "filterResonanceMode", "Resonance", false);
    driveKnob = makeParamKnob (*processor, contentComponent, accentColours, "drive", "driveMode", "Drive", false);

    // 23. The FM page record, then the unplaced instrument title.
    buildInstrumentControls (instrumentPage);
    instrumentTitle = makeSectionLabel (contentComponent, "", juce::Colours::transparentBlack);
    instrumentTitle->setVisible (false);

    // 24. Effects page widgets.
    bypassButton = std::make_unique<MinimalPowerButton> (accentColours.primary);
    bypassButton->setClickingTogglesState (true);
    bypassButton->setTooltip ("Bypass effects");
    contentComponent.addAndMakeVisible (*bypassButton);
    bypassLabel = makeSectionLabel (contentComponent, "EFFECTS ON", accentColours.primary);
    // Comes after the button and its label have been made, so the binding finds both.
    rebuildEffectsBypassBinding ();
    addEffectButtonHidden = std::make_unique<MinimalAddButton> (accentColours.primary);
    contentComponent.addChildComponent (*addEffectButtonHidden);
    addEffectButton = std::make_unique<MinimalAddButton> (accentColours.primary);
    addEffectButton->framed = true;
    addEffectButton->setTooltip ("Add an effect");
    contentComponent.addAndMakeVisible (*addEffectButton);
    addEffectHint = makeSectionLabel (contentComponent, "Add an effect", accentColours.primary);
    // Changes the height alone and keeps the typeface and style that makeSectionLabel chose.
    addEffectHint->setFont (addEffectHint->getFont ().withHeight (16.0f));
    addEffectButton->onClick = [this]
    {
        // The picker stays open after this handler returns and may answer when the editor has been
        // closed, so its three callbacks hold a SafePointer and check it each time.
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        showAddEffectPicker (
            [self] (InstrumentEffectType type)
            {
                // With the editor gone no type is offered, so the filter answers false.
                auto* editor = self.getComponent ();
                return editor != nullptr && isOfferedEffectType (type);
            },
            [self] (InstrumentEffectType type)
            {
                if (auto* editor = self.getComponent ())
                    editor->appendEffect (type);
            },
            [self] (InstrumentEffectType type, const EffectFactoryPreset& preset)
            {
                if (auto* editor = self.getComponent ())
                    editor->appendEffectWithPreset (type, preset);
            });
    };
}

//==============================================================================
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::registerCardInfo (CardInfoButton& button, juce::String title, juce::String text)
{
    button.setVisible (true);
    contentComponent.addAndMakeVisible (button);
    // The tooltip has to be set before the next line, which moves title into the click handler and
    // leaves it unusable here.
    button.setTooltip (cardInfoTooltip (title));
    button.onClick = [this, title = std::move (title), text = std::move (text)] { showToast (title, text); };
}

// Fills the FM page record. Several callbacks keep a reference to c, so the record must stay in
// place for as long as its controls live; the constructor's second part passes the editor's own
// instrumentPage. The matrix is made before the algorithm knob gets its handler, because that
// handler calls into it.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::buildInstrumentControls (typename T::PageControls& c)
{
    c.fmSectionHeader = makeSectionLabel (contentComponent, "FM", juce::Colours::transparentBlack);
    c.fmSectionHeader->setVisible (false);
    c.tone = makeParamKnob (*processor, contentComponent, accentColours, "tone", "toneMode", "Tone", true);
    c.mod = makeParamKnob (*processor, contentComponent, accentColours, "mod", "modMode", "Mod", true);
    c.detuneSpread = makeParamKnob (*processor, contentComponent, accentColours, "detuneSpread", "detuneSpreadMode",
                                    "Detune Spread", false);
    c.pwm = makeParamKnob (*processor, contentComponent, accentColours, "pwm", "pwmMode", "PWM", false);
    c.harmonicSolo = makeParamKnob (*processor, contentComponent, accentColours, "harmonicSolo", "harmonicSoloMode",
                                    "Harmonic Solo", false);
    c.panSpread = makeParamKnob (*processor, contentComponent, accentColours, "panSpread", "panSpreadMode",
                                 "Pan Spread", false);
    c.stereoWidth = makeParamKnob (*processor, contentComponent, accentColours, "stereoWidth", "stereoWidthMode",
                                   "Stereo Width", false);
    c.polyphonicEffectsHeader =
        makeSectionLabel (contentComponent, "POLYPHONIC EFFECTS", juce::Colours::transparentBlack);
    c.fmHeader = makeSectionLabel (contentComponent, "FM", juce::Colours::transparentBlack);

    // The operator count is chosen on the matrix; this knob only shows it.
    c.operators = makePlainKnob (*processor, contentComponent, accentColours, "operatorCount", "Operators");
    if (auto* knob = c.operators.control.get ())
    {
        // Disabling stops the user's mouse, not changes made by code, so the onValueChange handler
        // set further down still runs when the count changes.
        knob->setEnabled (false);
        knob->textFromValueFunction = [] (double v) { return operatorCountText (v); };
        knob->valueFromTextFunction = [] (const juce::String& text) { return operatorCountFromText (text); };
        // Assigning the text functions does not rewrite the text box; without this call it would
        // show the old format until the next value change.
        knob->updateText ();
    }

    c.algorithm.caption = makeBoldCentredLabel ("Algorithm");
    // The colours set here and on the knob below are literals and the first two equal those of
    // editorAccentColours. A new accent chosen there does not reach this control.
    c.algorithm.caption->setColour (juce::Label::textColourId, juce::Colour (0xff349aba));
    {
        auto knob = std::make_unique<RangeArcKnob> ();
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 16);
        knob->setColour (juce::Slider::thumbColourId, juce::Colour (0xff349aba));
        knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff1f5c70));
        knob->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff73b9cf));
        // Nine positions in whole steps. 1 to 8 select an algorithm, while 0 is a resting position
        // that the change handler ignores.
        knob->setRange (0.0, 8.0, 1.0);
        knob->textFromValueFunction = [] (double v) { return algorithmText (v); };
        knob->setValue (1.0, juce::dontSendNotification);
        knob->updateText ();
        c.algorithm.control = std::move (knob);
    }
    contentComponent.addAndMakeVisible (*c.algorithm.caption);
    contentComponent.addAndMakeVisible (*c.algorithm.control);

    c.feedback =
        makeParamKnob (*processor, contentComponent, accentColours, "op1ModOp1", "op1ModOp1Mode", "Feedback", true);

    c.operatorMatrix = std::make_unique<FMOperatorMatrixComponent> (*processor, accentColours);
    {
        juce::Component::SafePointer<CommonPagedSynthEditor> self (this);
        c.operatorMatrix->onLayoutChanged = [self]
        {
            // The layout waits for the message loop, so the matrix is not resized from within its
            // own callback. The SafePointer covers an editor that closes in between.
            juce::MessageManager::callAsync (
                [self]
                {
                    if (auto* editor = self.getComponent ())
                    {
                        // A new layout asks the matrix for its preferred height again and moves
                        // what lies below it.
                        editor->resized ();
                        editor->repaint ();
                    }
                });
        };
    }
    contentComponent.addAndMakeVisible (*c.operatorMatrix);

    c.algorithm.control->onValueChange = [this, &c]
    {
        // While this flag is set a change ends here. Code can then move the knob to show an
        // algorithm without having the matrix select it a second time.
        if (c.updatingAlgorithm)
            return;
        // The slider holds a double, so it is rounded to a whole number: 3.0 selects algorithm 3,
        // and 0 falls out at the test below.
        const auto n = std::lround (c.algorithm.control->getValue ());
        if (n < 1 || c.operatorMatrix == nullptr)
            return;
        c.operatorMatrix->selectAlgorithm (static_cast<int> (n));
    };
    // A different operator count changes which controls apply, so these are refreshed first and
    // then laid out again.
    if (auto* knob = c.operators.control.get ())
        knob->onValueChange = [this, &c]
        {
            refreshOperatorControls (*processor, c);
            resized ();
        };

    // Buttons and help texts share one index: 0 Tone, 1 Mod, 2 Detune Spread, 3 PWM, 4 Harmonic
    // Solo, 5 Pan Spread, 6 Stereo Width, 7 Operators, 8 Algorithm, 9 Feedback. The layouts and
    // page lists use these numbers as plain literals.
    const auto& help = instrumentHelpTexts ();
    for (size_t i = 0; i < c.infoButtons.size (); ++i)
        registerCardInfo (c.infoButtons[i], help[i].title, help[i].text);
}

// Switches the three filter knobs together with their help badges, so no badge is left standing on
// an empty card. layoutOperatorsPage calls it for both of its views.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::setFilterShapeControlsVisible (bool visible)
{
    using namespace mainpage;
    for (auto* k : {&filterCutoffKnob, &resonanceKnob, &driveKnob})
        setKnobVisible (*k, visible);
    for (int i : {cutoffInfo, resonanceInfo, driveInfo})
        setVisibleIfPresent (cardInfoButtons[(size_t)i].get (), visible);
}

// Vibrato and its rate count as part of the envelope section, as they share its row of six cards.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::setEnvelopeControlsVisible (bool visible)
{
    using namespace mainpage;
    setVisibleIfPresent (envelopeTitle.get (), visible);
    for (auto* k : {&attackKnob, &decayKnob, &sustainKnob, &releaseKnob, &vibratoKnob, &vibratoRateKnob})
        setKnobVisible (*k, visible);
    // Relies on the six badges from attackInfo to vibratoRateInfo being consecutive in InfoIndex.
    for (int i = attackInfo; i <= vibratoRateInfo; ++i)
        setVisibleIfPresent (cardInfoButtons[(size_t)i].get (), visible);
}

// Places one knob cell and its help badge. The card is read after layoutKnobCell has run, because
// until then it still holds the previous layout's rectangle.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::layoutFilledCell (ParamKnob& knob, CardInfoButton* info, int x, int y,
                                                     KnobCardList& cards)
{
    layoutKnobCell (knob, x, y, 106, 16, cards);
    // The modulation badge is stretched over the whole card, replacing the bounds it had from the
    // cell layout.
    if (knob.badge != nullptr)
        knob.badge->setBounds (knob.card);
    if (info != nullptr)
        placeCornerBadge (*info, knob.card);
}

// The same for a control without a modulation badge, so just the help badge is placed after the
// cell.
template <typename P, typename T>
void CommonPagedSynthEditor<P, T>::layoutFilledCell (LabelledControl& control, CardInfoButton* info, int x, int y,
                                                     KnobCardList& cards)
{
    layoutKnobCell (control, x, y, 106, 0, cards);
    if (info != nullptr)
        placeCornerBadge (*info, control.card);
}

// Lays out the heading and one row of six cards, and returns the y below them. With y = 200 the
// heading goes to 190, the cards to 220, and 341 is returned.
template <typename P, typename T> int CommonPagedSynthEditor<P, T>::layoutEnvelopeSection (int y, KnobCardList& cards)
{
    using namespace mainpage;
    // Pulls the section 10 pixels up towards the one above it. Below 15 the value is kept, so a
    // section at the very top is not pushed out of the page: 15 becomes 5, 14 stays 14.
    const int top = y >= 15 ? y - 10 : y;
    if (envelopeTitle != nullptr)
        envelopeTitle->setBounds (14, top, 684, 18);
    ParamKnob* knobs[] = {&attackKnob, &decayKnob, &sustainKnob, &releaseKnob, &vibratoKnob, &vibratoRateKnob};
    // Cards start every 118 pixels, at x = 14, 132, 250, 368, 486 and 604. The array order has to
    // match InfoIndex, since badge attackInfo + k is put on knob k.
    for (int k = 0; k < 6; ++k)
        layoutFilledCell (*knobs[k], cardInfoButtons[(size_t)(attackInfo + k)].get (), 14 + k * 118, top + 30, cards);
    return top + 151;
}

// Places the output and performance row, then the limiter button, then the CONTROL grid. y is
// passed on from section to section, and the value returned is the one below the grid.
template <typename P, typename T> int CommonPagedSynthEditor<P, T>::layoutMainPage (int y, KnobCardList& cards)
{
    using namespace mainpage;
    const bool standalone = isStandaloneProcessor (*processor);
    // Fills the card of each knob passed in; the badge loop and the glide rectangle below read
    // those cards and so must come later.
    y = layoutOutputSection (inOutTitle.get (), volumeKnob, instrumentLevelKnob, outputMeter.get (),
                             performanceTitle.get (), playModeKnob, glideKnob, velocityRangeKnob, transposeKnob, y,
                             cards);
    {
        // In the order of the first six InfoIndex values, so that badge i belongs to row[i].
        ParamKnob* row[] = {&volumeKnob, &instrumentLevelKnob, &playModeKnob, &glideKnob, &velocityRangeKnob,
                            &transposeKnob};
        for (int i = 0; i < 6; ++i)
            if (auto* info = cardInfoButtons[(size_t)(mainInfo + i)].get ())
                placeCornerBadge (*info, row[i]->card);
    }
    // Centres the 34 by 16 button on the volume knob. For a knob at x = 20 that is 60 wide, the
    // left edge is 20 + (60 - 34) / 2 = 33. Without a knob there is nothing to sit on and the
    // button is hidden.
    if (limiterButton != nullptr)
    {
        if (auto* knob = volumeKnob.knob.get ())
        {
            const auto k = knob->getBounds ();
            limiterButton->setVisible (true);
            limiterButton->setBounds (k.getX () + (k.getWidth () - 34) / 2, k.getY () + (k.getHeight () - 16) / 2, 34,
                                      16);
            // Lifts the button above the knob it overlaps, so that it gets the clicks; false
            // leaves the keyboard focus where it is.
            limiterButton->toFront (false);
        }
        else
            limiterButton->setVisible (false);
    }
    // The same test as in refreshPlayModeControls; the two must agree, or the knob styling and the
    // dimmed card would show different modes.
    const bool modeOn = playModeKnob.knob != nullptr && playModeKnob.knob->getValue () >= 0.5;
    // Marks the glide card while the mode is off. An empty rectangle means that no card is dimmed.
    glideDimmedCard = modeOn ? juce::Rectangle<int> () : glideKnob.card;

    // CONTROL.
    const int top = y > 14 ? y - 10 : y;
    if (controlTitle != nullptr)
        controlTitle->setBounds (14, top, 684, 18);
    auto& fm = instrumentPage;
    // One function per cell, in display order; layoutCellGrid calls them with the positions it
    // works out. To move a control, move its entry. The local references captured here are fine
    // because the grid is finished before this method returns.
    const std::vector<std::function<void (int, int)>> cells{
        [&] (int x, int cy) { layoutKnobCell (tuneLockControl, x, cy, 106, 0, cards); },
        [&] (int x, int cy) { layoutParamKnobCell (pitchSlideKnob, x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (fm.panSpread, &fm.infoButtons[5], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (fm.stereoWidth, &fm.infoButtons[6], x, cy, cards); },
        [&] (int x, int cy) { layoutParamKnobCell (tempoKnob, x, cy, cards); },
        [&] (int x, int cy)
        {
            layoutParamKnobCell (lfoRateKnob, x, cy, cards);
            // The icon copies the knob's bounds, so it has to follow the call that places the
            // knob.
            if (lfoWaveformIcon != nullptr && lfoRateKnob.knob != nullptr)
                lfoWaveformIcon->setBounds (lfoRateKnob.knob->getBounds ());
        },
        [&] (int x, int cy) { layoutParamKnobCell (swellKnob, x, cy, cards); }};
    y = layoutCellGrid (top + 30, cells);
    // These two badges wait until the grid is done, because the cards they are pinned to are set
    // by the cell functions.
    if (auto* info = cardInfoButtons[tuneLockInfo].get ())
        placeCornerBadge (*info, tuneLockControl.card);
    if (auto* info = cardInfoButtons[pitchSlideInfo].get ())
        placeCornerBadge (*info, pitchSlideKnob.card);
    // The tempo can be set here in the standalone program only; in a host, knob and badge give way
    // to the HOST label. The caption is not switched and so can head either of them.
    setVisibleIfPresent (tempoKnob.knob.get (), standalone);
    setVisibleIfPresent (tempoKnob.badge.get (), standalone);
    if (hostTempoLabel != nullptr)
    {
        hostTempoLabel->setVisible (!standalone);
        if (tempoKnob.knob != nullptr)
            hostTempoLabel->setBounds (tempoKnob.knob->getBounds ());
    }
    if (auto* info = cardInfoButtons[tempoInfo].get ())
    {
        placeCornerBadge (*info, tempoKnob.card);
        // The help text describes the knob, so its badge disappears along with it in a host.
        info->setVisible (standalone);
    }
    if (auto* info = cardInfoButtons[lfoInfo].get ())
        placeCornerBadge (*info, lfoRateKnob.card);
    if (auto* info = cardInfoButtons[swellInfo].get ())
        placeCornerBadge (*info, swellKnob.card);
    return y;
}

// Lays out one of two views in the same space: the operator matrix alone, or the sound knobs with
// the envelope below. Each branch hides the other's controls first, because both sets are children
// of the same component and would otherwise overlap.
template <typename P, typename T> int CommonPagedSynthEditor<P, T>::layoutOperatorsPage (int y, KnobCardList& cards)
{
    using namespace mainpage;
    auto& c = instrumentPage;
    // Copied into the record so that code given just the record, such as refreshOperatorControls,
    // can tell which view is meant.
    c.routingView = routingView;
    ParamKnob* soundKnobs[] = {&c.feedback, &c.tone, &c.mod, &c.detuneSpread, &c.pwm, &c.harmonicSolo};
    // Info buttons of Tone .. Harmonic Solo, Operators, Algorithm and Feedback.
    const int instrumentInfos[] = {0, 1, 2, 3, 4, 7, 8, 9};
    // Switches everything that belongs to the knob view alone. Buttons 5 and 6 are missing from
    // the index list on purpose: Pan Spread and Stereo Width sit on the Main page.
    auto showInstrumentView = [&] (bool visible)
    {
        setVisibleIfPresent (c.polyphonicEffectsHeader.get (), visible);
        setVisibleIfPresent (c.fmHeader.get (), visible);
        setControlVisible (c.operators, visible);
        setControlVisible (c.algorithm, visible);
        for (auto* k : soundKnobs)
            setKnobVisible (*k, visible);
        for (int i : instrumentInfos)
            c.infoButtons[(size_t)i].setVisible (visible);
    };

    // Without a matrix the routing view has nothing to show, so the knob view is laid out instead.
    if (routingView && c.operatorMatrix != nullptr)
    {
        showInstrumentView (false);
        setFilterShapeControlsVisible (false);
        setEnvelopeControlsVisible (false);
        auto& matrix = *c.operatorMatrix;
        matrix.setVisible (true);
        // Brings the matrix up to date before its height is asked for, as the height is used for
        // the bounds right below.
        matrix.refresh ();
        matrix.setBounds (4, y, 708, matrix.getPreferredHeight ());
        // The second call is not redundant: the first gives the matrix its width of 708, and the
        // preferred height is then read again in case that layout changed it.
        matrix.setBounds (4, y, 708, matrix.getPreferredHeight ());
        std::vector<juce::Rectangle<int>> matrixCards;
        matrix.appendCardBounds (matrixCards);
        for (const auto& r : matrixCards)
            cards.add (r);
        // Leaves 26 pixels under the matrix; a bottom edge at 500 gives 526.
        return matrix.getBottom () + 26;
    }

    if (c.operatorMatrix != nullptr)
        c.operatorMatrix->setVisible (false);
    showInstrumentView (true);
    // Runs after showInstrumentView has made the controls visible, so whatever it sets for the
    // current operator count is not overwritten.
    refreshOperatorControls (*processor, c);
    setFilterShapeControlsVisible (true);
    setEnvelopeControlsVisible (true);
    // The two headings share one line and meet at 14 + 354 = 368. That is also 14 + 3 * 118, the
    // left edge of the fourth card in the envelope row.
    if (c.polyphonicEffectsHeader != nullptr)
        c.polyphonicEffectsHeader->setBounds (14, y, 354, 18);
    if (c.fmHeader != nullptr)
        c.fmHeader->setBounds (368, y, 330, 18);
    // Three filter cells come first, then the operator controls and the sound knobs. The literal
    // button numbers follow the help text order in buildInstrumentControls, not the order of the
    // cells.
    const std::vector<std::function<void (int, int)>> cells{
        [&] (int x, int cy) { layoutFilledCell (filterCutoffKnob, cardInfoButtons[cutoffInfo].get (), x, cy, cards); },
        [&] (int x, int cy)
        { layoutFilledCell (resonanceKnob, cardInfoButtons[resonanceInfo].get (), x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (driveKnob, cardInfoButtons[driveInfo].get (), x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.operators, &c.infoButtons[7], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.algorithm, &c.infoButtons[8], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.feedback, &c.infoButtons[9], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.tone, &c.infoButtons[0], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.mod, &c.infoButtons[1], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.detuneSpread, &c.infoButtons[2], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.pwm, &c.infoButtons[3], x, cy, cards); },
        [&] (int x, int cy) { layoutFilledCell (c.harmonicSolo, &c.infoButtons[4], x, cy, cards); }};
    const int below = layoutCellGrid (y + 30, cells);
    // The envelope starts where the grid ends, so adding a row of cells above moves it down by
    // itself.
    return layoutEnvelopeSection (below, cards);
}

//==============================================================================
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::buildPageComponentLists ()
{
    using namespace mainpage;
    // Emptied first, so a repeated call does not list a component twice. The lists hold plain
    // pointers without owning anything; after a listed control is replaced they must be built
    // again.
    for (auto& list : pageComponents)
        list.clear ();
    // Drops null pointers, so whoever walks the lists needs no test for optional controls.
    auto add = [] (std::vector<juce::Component*>& list, juce::Component* c)
    {
        if (c != nullptr)
            list.push_back (c);
    };
    auto& main = pageComponents[0];
    add (main, inOutTitle.get ());
    add (main, performanceTitle.get ());
    add (main, outputMeter.get ());
    add (main, limiterButton.get ());
    // Covers the eight badges from 0 to 7, including Tune Lock and Pitch Slide from the CONTROL
    // grid. Tempo, LFO and Swell stand at the end of InfoIndex and are added separately below.
    for (int i = mainInfo; i <= pitchSlideInfo; ++i)
        add (main, cardInfoButtons[(size_t)i].get ());
    for (auto* k : {&volumeKnob, &instrumentLevelKnob, &playModeKnob, &glideKnob, &velocityRangeKnob, &transposeKnob})
        appendParamKnobComponents (main, *k);
    add (main, tuneLockControl.caption.get ());
    add (main, tuneLockControl.control.get ());
    appendParamKnobComponents (main, pitchSlideKnob);
    add (main, lfoWaveformIcon.get ());
    for (int i : {tempoInfo, lfoInfo, swellInfo})
        add (main, cardInfoButtons[(size_t)i].get ());
    for (auto* k : {&tempoKnob, &lfoRateKnob, &swellKnob})
        appendParamKnobComponents (main, *k);
    add (main, controlTitle.get ());
    // Pan Spread and Stereo Width are kept in the FM record but shown on the Main page, so they
    // and their badges 5 and 6 go into this list.
    auto& fm = instrumentPage;
    appendParamKnobComponents (main, fm.panSpread);
    appendParamKnobComponents (main, fm.stereoWidth);
    add (main, &fm.infoButtons[5]);
    add (main, &fm.infoButtons[6]);

    auto& effects = pageComponents[3];
    add (effects, bypassButton.get ());
    add (effects, bypassLabel.get ());

    // Holds the controls of both views, matrix and knobs. Being listed therefore does not mean
    // being visible: layoutOperatorsPage decides which half is shown.
    auto& ops = pageComponents[2];
    add (ops, fm.polyphonicEffectsHeader.get ());
    add (ops, fm.fmHeader.get ());
    add (ops, fm.operators.caption.get ());
    add (ops, fm.operators.control.get ());
    add (ops, fm.algorithm.caption.get ());
    add (ops, fm.algorithm.control.get ());
    appendParamKnobComponents (ops, fm.feedback);
    for (int i : {7, 8, 9})
        add (ops, &fm.infoButtons[(size_t)i]);
    add (ops, fm.operatorMatrix.get ());
    for (auto* k : {&fm.tone, &fm.mod, &fm.detuneSpread, &fm.pwm, &fm.harmonicSolo})
        appendParamKnobComponents (ops, *k);
    for (int i = 0; i < 5; ++i)
        add (ops, &fm.infoButtons[(size_t)i]);
    for (int i : {cutoffInfo, resonanceInfo, driveInfo})
        add (ops, cardInfoButtons[(size_t)i].get ());
    for (auto* k : {&filterCutoffKnob, &resonanceKnob, &driveKnob})
        appendParamKnobComponents (ops, *k);
    add (ops, envelopeTitle.get ());
    for (int i = attackInfo; i <= vibratoRateInfo; ++i)
        add (ops, cardInfoButtons[(size_t)i].get ());
    for (auto* k : {&attackKnob, &decayKnob, &sustainKnob, &releaseKnob, &vibratoKnob, &vibratoRateKnob})
        appendParamKnobComponents (ops, *k);
}

// Collects pointers to the editor's ParamKnob members, then lets the matrix add its own. Tune
// Lock, Operators and Algorithm are LabelledControls without a badge and are left out. The
// pointers lead into the editor, so a caller must not keep them beyond its lifetime.
template <typename P, typename T> std::vector<ParamKnob*> CommonPagedSynthEditor<P, T>::modulatedKnobs ()
{
    auto& fm = instrumentPage;
    std::vector<ParamKnob*> knobs{&volumeKnob,      &instrumentLevelKnob, &tempoKnob,      &lfoRateKnob,
                                  &swellKnob,       &playModeKnob,        &velocityRangeKnob, &glideKnob,
                                  &pitchSlideKnob,  &transposeKnob,       &attackKnob,     &decayKnob,
                                  &sustainKnob,     &releaseKnob,         &vibratoKnob,    &vibratoRateKnob,
                                  &filterCutoffKnob, &resonanceKnob,      &driveKnob,      &fm.tone,
                                  &fm.mod,          &fm.detuneSpread,     &fm.pwm,         &fm.harmonicSolo,
                                  &fm.panSpread,    &fm.stereoWidth,      &fm.feedback};
    if (fm.operatorMatrix != nullptr)
        fm.operatorMatrix->appendModulatedKnobs (knobs);
    return knobs;
}

//==============================================================================
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::refreshPlayModeControls ()
{
    // A missing knob counts as mode off. The new layout is needed as well as the restyling,
    // because layoutMainPage works out the dimmed glide card from the same value.
    const bool modeOn = playModeKnob.knob != nullptr && playModeKnob.knob->getValue () >= 0.5;
    stylePlayModeDependentKnobs (glideKnob, velocityRangeKnob, accentColours, modeOn);
    resized ();
}

// Checks the destination and arms the count-in; no audio is recorded yet. The recorder is started
// separately by startLiveExportRecorder.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::startLiveExportCountIn (const juce::File& file)
{
    // Remembered before anything can fail, since the recorder start and the messages read the path
    // from this member and not from an argument.
    liveExportFile = file;
    // A destination that cannot be written is told now, not after three
    // seconds of counting in to nothing.
    if (const auto ready = LiveExportRecorder::prepareDestination (file); ready.failed ())
    {
        // Returns before the count is set, so a failed check leaves no count-in behind.
        abandonLiveExport (ready.getErrorMessage ());
        return;
    }
    liveExportCountIn = 3;
    // The first step is due one second from now: a clock reading of 5000 gives a deadline of 6000.
    // millisecondClock replaces the system counter when it is set, which allows the count-in to
    // run on a supplied time.
    liveExportDeadline = (millisecondClock ? millisecondClock () : juce::Time::getMillisecondCounter ()) + 1000;
    showToast ("3", "Recording will start");
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::stopLiveExport ()
{
    // Zero means that no count-in is running, so this also ends one that has not yet reached the
    // recorder.
    liveExportCountIn = 0;
    processor->liveExportRecorder.stop ();
    showToast ("Recording stopped", liveExportFile.getFullPathName ());
}

template <typename P, typename T> void CommonPagedSynthEditor<P, T>::startLiveExportRecorder ()
{
    // The result is checked again although the destination was tested earlier: seconds have passed
    // since then, and opening the file can still fail. The sample rate is the processor's at this
    // moment.
    const auto result = processor->liveExportRecorder.start (liveExportFile, processor->getSampleRate ());
    if (result.failed ())
    {
        abandonLiveExport (result.getErrorMessage ());
        return;
    }
    // Reached only after a successful start, so the message does not announce a recording that is
    // not running.
    showToast ("GO", "Recording started\n" + liveExportFile.getFullPathName ());
}

// Common exit for a failed destination check and a failed recorder start. It clears the count,
// tells the reason and puts both buttons back to their idle look.
template <typename P, typename T> void CommonPagedSynthEditor<P, T>::abandonLiveExport (const juce::String& why)
{
    // A recording that could not start must not look like one.
    liveExportCountIn = 0;
    showToast ("Recording failed", why);
    // The two buttons are made in the standalone program only, hence the null tests.
    if (liveExportButton != nullptr)
        liveExportButton->returnToIdle ();
    if (recordButton != nullptr)
    {
        // The same caption the constructor gives the button; the two strings have to be kept
        // equal. Text and selection are plain fields, so the repaint must be asked for explicitly.
        recordButton->text = "RECORD (* / SPACE STOP)";
        recordButton->selected = false;
        recordButton->repaint ();
    }
}
} // namespace kelvo
