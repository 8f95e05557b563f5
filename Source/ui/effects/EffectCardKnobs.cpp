/*
 * Builds the controls of one effect slot and ties them to the slot's parameters, whose IDs are the
 * slot prefix plus a key. buildEffectCardControls creates the knobs from their specs, adds help
 * buttons and value texts, and then makes attachments whose initial update applies the current
 * captions and on/off look. The Parametric EQ takes a separate path: bindEqDisplayToSlot links a
 * curve display to seventeen parameters in both directions. Many callbacks keep a pointer to the
 * card or the processor, so the card must stay at its address and the processor must outlive the
 * controls. Tooltips derive from the card's name and captions and are refreshed after those
 * change.
 */
#include "ui/effects/EffectCardKnobs.h"

#include "effects/catalogue/EffectDeviceNames.h"
#include "effects/catalogue/EffectParameterHelpText.h"
#include "effects/catalogue/InstrumentEffectType.h"
#include "fm/FMSynthTraits.h"
#include "processor/CommonSynthProcessor.h"
#include "ui/effects/EffectKnobTexts.h"
#include "ui/effects/EffectSlotPresets.h"
#include "ui/effects/EffectsPageFrame.h"
#include "ui/widgets/KnobCells.h"

#include <cmath>

namespace kelvo
{
namespace
{
using T = InstrumentEffectType;

constexpr int parametricEqType = toInt (T::ParametricEq);

bool isSyncCapable (int type)
{
    return type == toInt (T::Delay) || effectHasSyncableRate (type);
}

// getValue returns the normalised 0 to 1 value; thresholds such as 50 in this code refer to the
// converted one.
float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue ());
}

// Whether the slot's "E" is on; false when the slot has none.
bool slotSynced (const juce::RangedAudioParameter* sync)
{
    return sync != nullptr && plainValue (*sync) >= 50.0f;
}

// Returns null past the end, so callers can cope with a card that has fewer knobs than they
// expect.
ParamKnob* knobAt (EffectGroup& card, size_t position)
{
    return position < card.knobs.size () ? &card.knobs[position] : nullptr;
}

// The check to make before setShown, which uses the caption and the slider without testing them.
// The badge may be missing and is tested there.
bool hasCaptionAndSlider (const ParamKnob* knob)
{
    return knob != nullptr && knob->caption != nullptr && knob->knob != nullptr;
}

void setShown (ParamKnob& knob, bool shown)
{
    knob.caption->setVisible (shown);
    knob.knob->setVisible (shown);
    if (knob.badge != nullptr)
        knob.badge->setVisible (shown);
}

// Starts with an apostrophe because it is joined directly to the card's name: "Delay" gives
// "Blends Delay's fully processed signal in ...".
const juce::String mixHelpSuffix =
    "'s fully processed signal in against the dry, unprocessed signal - 0% is bypassed, 100% is fully wet.";
const juce::String genericHelpSuffix = " effect. Drag the dial to set its value, use the badges around it to modulate "
                                       "it while you play, or assign it to a hardware control with LRN.";
} // namespace

// Returns null when the parameter doesn't exist, so a missing key just leaves that binding out. On
// the message thread the initial update runs the callback before this function returns, so
// whatever the callback touches must already exist, and the card member that receives the
// attachment isn't set yet at that moment. The callback gets the value in the parameter's own
// range, not normalised.
std::unique_ptr<juce::ParameterAttachment> makeRelabelAttachment (KnobProcessor& processor, const juce::String& id,
                                                                  std::function<void (float)> callback)
{
    auto* parameter = processor.getParameter (id);
    if (parameter == nullptr)
        return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (callback), nullptr);
    attachment->sendInitialUpdate ();
    return attachment;
}

bool toggleSlotSync (KnobProcessor& processor, const juce::String& prefix, bool asGesture)
{
    auto* sync = processor.getParameter (prefix + "E");
    if (sync == nullptr)
        return false;
    // The begin and end calls have to stay paired around the write, so the host sees the toggle as
    // one finished user action.
    if (asGesture)
        sync->beginChangeGesture ();
    // Works on the normalised value: anything from 0.5 up goes to 0 and the rest to 1, so the
    // result lies at one end of the range.
    sync->setValueNotifyingHost (sync->getValue () >= 0.5f ? 0.0f : 1.0f);
    if (asGesture)
        sync->endChangeGesture ();
    return true;
}

std::unique_ptr<RightClickToggleSlider> makeSyncToggleKnob (KnobProcessor& processor, const juce::String& prefix,
                                                            bool refreshText)
{
    auto slider = std::make_unique<RightClickToggleSlider> ();
    auto* knob = slider.get ();
    auto* owner = &processor;
    // The callback is stored in the slider it points to, so the raw pointer lasts as long as the
    // callback does. The prefix is copied because the caller's string may be gone by the time of a
    // click.
    slider->onRightClick = [owner, prefix, knob, refreshText]
    {
        // The value is toggled before the text is refreshed, because the text functions read "E"
        // at the moment they run. The Delay passes refreshText as false; showDelaySyncCaption
        // refreshes its text through the sync attachment.
        toggleSlotSync (*owner, prefix, false);
        if (refreshText)
            knob->updateText ();
        knob->repaint ();
    };
    return slider;
}

void attachSyncKnobTexts (ParamKnob& record, KnobProcessor& processor, const juce::String& prefix)
{
    auto* knob = record.knob.get ();
    if (knob == nullptr)
        return;
    auto* sync = processor.getParameter (prefix + "E");
    // The sync state is looked up on each conversion, so the same knob value can switch between
    // its free and synced text without installing new functions. A slot without "E" counts as
    // unsynced.
    knob->textFromValueFunction = [sync] (double v) { return delayTimeText ((float)v, slotSynced (sync)); };
    knob->valueFromTextFunction = [sync, knob] (const juce::String& text)
    { return (double)delayTimeValue (text, slotSynced (sync), (float)knob->getValue ()); };
    if (auto* badge = record.badge.get ())
    {
        auto* owner = &processor;
        // A click on the badge body toggles sync as a full gesture, unlike the right click on the
        // dial, and then redraws both parts.
        badge->onBodyClick = [owner, prefix, knob, badge]
        {
            toggleSlotSync (*owner, prefix, true);
            knob->updateText ();
            knob->repaint ();
            badge->repaint ();
        };
    }
    // Assigning the text functions doesn't reformat the text already on display, so it is
    // refreshed once here.
    knob->updateText ();
}

// Replaces both text functions set by attachSyncKnobTexts but leaves its badge click in place. It
// therefore has to run second; the other way round the knob would show delay times for a rate.
void attachRateKnobTexts (ParamKnob& record, int type, KnobProcessor& processor, const juce::String& prefix)
{
    auto* knob = record.knob.get ();
    if (knob == nullptr)
        return;
    auto* sync = processor.getParameter (prefix + "E");
    const auto t = (InstrumentEffectType)type;
    knob->textFromValueFunction = [sync, t] (double v)
    { return effectRatePeriodText (t, (float)v, slotSynced (sync)); };
    knob->valueFromTextFunction = [sync, knob, t] (const juce::String& text)
    { return (double)effectRatePeriodValue (t, text, slotSynced (sync), (float)knob->getValue ()); };
    knob->updateText ();
}

void showDelaySyncCaption (EffectGroup& card, float value)
{
    auto* knob = knobAt (card, 1);
    if (!hasCaptionAndSlider (knob))
        return;
    // Uses the same threshold of 50 as slotSynced, so the caption changes to STEP at the point
    // where the value text changes to its synced form.
    knob->caption->setText (value >= 50.0f ? "STEP" : "TIME", juce::dontSendNotification);
    knob->knob->updateText ();
    if (knob->badge != nullptr)
        knob->badge->repaint ();
}

// The value is ignored because the knob's text function reads "E" itself; the call just signals
// that the text is out of date.
void refreshRateKnobText (EffectGroup& card, float)
{
    auto* knob = knobAt (card, 1);
    if (knob == nullptr || knob->knob == nullptr)
        return;
    knob->knob->updateText ();
    knob->knob->repaint ();
    if (knob->badge != nullptr)
        knob->badge->repaint ();
}

void applySlotOnLook (EffectGroup& card, float value, const AccentColours& colours, bool effectsOn)
{
    const bool on = value >= 0.5f;
    // Starts at 1, so the Mix knob keeps its colours and is not restyled here when the slot is
    // switched off.
    for (size_t i = 1; i < card.knobs.size (); ++i)
    {
        auto& knob = card.knobs[i];
        if (knob.badge != nullptr)
            knob.badge->setModulationOn (on);
        if (hasCaptionAndSlider (&knob))
        {
            styleKnobColours (*knob.knob, *knob.caption, colours, on);
            // Set after styleKnobColours so that this text colour is the one that remains.
            knob.knob->setColour (juce::Slider::textBoxTextColourId,
                                  on ? colours.shades.light : disabledAccentColours ().light);
        }
    }
    for (auto* selector : {card.categorySelector.get (), card.effectSelector.get (), card.deviceSelector.get (),
                           card.presetSelector.get ()})
        if (selector != nullptr)
        {
            selector->enabledLook = on;
            selector->repaint ();
        }
    // Stored before the call below, so applyEffectCardState receives a card that already holds the
    // new state.
    card.enabled = on;
    applyEffectCardState (card, effectsOn, colours);
}

void applyEffectCardRelabel (EffectGroup& card, const EffectCardRelabel& relabel, bool effectsPageShown)
{
    if (!relabel.applies)
        return;
    const auto prefix = effectSlotParameterPrefix (card.slot);
    // Matches on the full parameter ID, not on position, because hidden letters have no knob and
    // shift the others. A letter without a knob gives null and is skipped.
    auto knobOf = [&card, &prefix] (juce::juce_wchar letter) -> ParamKnob*
    {
        for (auto& knob : card.knobs)
            if (knob.parameterId == prefix + juce::String::charToString (letter))
                return &knob;
        return nullptr;
    };
    if (relabel.shapeCaption.has_value ())
        if (auto* shape = knobOf ('D'); shape != nullptr && shape->caption != nullptr)
            shape->caption->setText (*relabel.shapeCaption, juce::dontSendNotification);
    // Stops at the shorter of the two lists. With letters "GH" and names "Boing" and "Motion",
    // knob "G" becomes BOING and "H" becomes MOTION.
    for (int j = 0; j < relabel.names.size () && j < relabel.letters.length (); ++j)
    {
        auto* knob = knobOf (relabel.letters[j]);
        if (!hasCaptionAndSlider (knob))
            continue;
        const auto& name = relabel.names[j];
        knob->caption->setText (name.toUpperCase (), juce::dontSendNotification);
        // A knob is shown only if it has a name and the effects page is in view; without the
        // second test, a relabel could bring knobs up over another page.
        if (!relabel.captionsOnly)
            setShown (*knob, effectsPageShown && name.isNotEmpty ());
    }
    // The help texts are looked up by caption, so they would describe the old variant if this were
    // left out or done earlier.
    refreshEffectKnobTooltips (card);
}

void bindEqDisplayToSlot (EffectGroup& card, KnobProcessor& processor, const juce::String& prefix,
                          const AccentColours& colours, juce::Component& content)
{
    card.eqDisplay = std::make_unique<GraphicEqDisplay> (colours.primary);
    auto* display = card.eqDisplay.get ();
    content.addAndMakeVisible (*display);

    auto* owner = &processor;
    // Reads the current value of a partner parameter for setters that need two values at once. A
    // missing parameter reads as 0.
    auto plainOf = [owner, prefix] (const char* key)
    {
        auto* p = owner->getParameter (prefix + key);
        return p != nullptr ? plainValue (*p) : 0.0f;
    };

    // Keys in the order of eqAttachments.
    static const char* const keys[17] = {"A", "B", "C", "D",         "E", "F", "G", "H", "I",
                                         "J", "K", "L", "MixModeOn", "M", "N", "O", "P"};
    // Gives the display update for one index of the key list. The gains and frequencies are not in
    // simple band order: bands 0 and 1 have gains at 0, 1 and frequencies at 2, 3, while band 2
    // uses 4, 5 and band 3 uses 6, 7.
    auto setterFor = [display, plainOf] (int index) -> std::function<void (float)>
    {
        switch (index)
        {
        case 0:
            return [display] (float v) { display->setBandGain (0, v); };
        case 1:
            return [display] (float v) { display->setBandGain (1, v); };
        case 4:
            return [display] (float v) { display->setBandGain (2, v); };
        case 6:
            return [display] (float v) { display->setBandGain (3, v); };
        case 2:
            return [display] (float v) { display->setBandFrequency (0, v); };
        case 3:
            return [display] (float v) { display->setBandFrequency (1, v); };
        case 5:
            return [display] (float v) { display->setBandFrequency (2, v); };
        case 7:
            return [display] (float v) { display->setBandFrequency (3, v); };
        case 8:
        case 9:
        case 10:
        case 11:
            // The four Q keys are consecutive, so index 10, key "K", belongs to band 2.
            return [display, band = index - 8] (float v) { display->setBandQ (band, v); };
        case 12:
            // The parameter says whether the slot is on and the display wants to know whether it
            // is bypassed, hence the inverted test; onBypassChanged inverts it again when writing.
            return [display] (float v) { display->setBypassed (v < 0.5f); };
        case 13:
            // setHighPass takes frequency and slope together, so the setter for one fetches the
            // other from its parameter. The low-pass pair works the same way.
            return [display, plainOf] (float v) { display->setHighPass (v, plainOf ("N") >= 50.0f); };
        case 14:
            return [display, plainOf] (float v) { display->setHighPass (plainOf ("M"), v >= 50.0f); };
        case 15:
            return [display, plainOf] (float v) { display->setLowPass (v, plainOf ("P") >= 50.0f); };
        default:
            return [display, plainOf] (float v) { display->setLowPass (plainOf ("O"), v >= 50.0f); };
        }
    };
    // Fills the display with the current values. The display's change callbacks are assigned after
    // this loop, so the initial fill can't write anything back to the parameters.
    for (int i = 0; i < 17; ++i)
        card.eqAttachments[(size_t)i] = makeRelabelAttachment (processor, prefix + keys[i], setterFor (i));

    // Each write is one complete gesture through the key's attachment.
    auto* attachments = &card.eqAttachments;
    auto write = [attachments] (int index, float value)
    {
        // Skips parameters that don't exist, whose attachment is null, and drops a non-finite
        // value before it reaches the host.
        if (auto& attachment = (*attachments)[(size_t)index]; attachment != nullptr && std::isfinite (value))
            attachment->setValueAsCompleteGesture (value);
    };
    // Maps a band to its places in the key list and must mirror the cases in setterFor: band 2 has
    // its gain at 4, key "E", and its frequency at 5, key "F".
    static constexpr int gainIndex[4] = {0, 1, 4, 6};
    static constexpr int frequencyIndex[4] = {2, 3, 5, 7};
    display->onBand1GainChanged = [write] (float v) { write (0, v); };
    display->onBand2GainChanged = [write] (float v) { write (1, v); };
    display->onBand1FrequencyChanged = [write] (float v) { write (2, v); };
    display->onBand2FrequencyChanged = [write] (float v) { write (3, v); };
    display->onBandChanged = [write] (int band, float gain, float frequency)
    {
        // The band indexes two arrays of four, so anything outside 0 to 3 is dropped. A valid drag
        // writes gain and frequency as two separate gestures.
        if (band < 0 || band > 3)
            return;
        write (gainIndex[band], gain);
        write (frequencyIndex[band], frequency);
    };
    display->onBandQChanged = [write] (int band, float q)
    {
        if (band >= 0 && band <= 3)
            write (8 + band, q);
    };
    display->onBypassChanged = [write] (bool bypass) { write (12, bypass ? 0.0f : 1.0f); };
    display->onHighPassFrequencyChanged = [write] (float v) { write (13, v); };
    // Writes 100 or 0, which fall on either side of the threshold of 50 used when the slope is
    // read back.
    display->onHighPassSlopeChanged = [write] (bool steep) { write (14, steep ? 100.0f : 0.0f); };
    display->onLowPassFrequencyChanged = [write] (float v) { write (15, v); };
    display->onLowPassSlopeChanged = [write] (bool steep) { write (16, steep ? 100.0f : 0.0f); };
}

void buildEffectCardControls (EffectGroup& card, const EffectCardKnobContext& context)
{
    auto& processor = context.processor;
    const int t = card.type;
    const auto prefix = effectSlotParameterPrefix (card.slot);
    // Holds the context by reference, which works because the attachment using this callback is
    // reset before the function returns. Keeping that attachment longer would mean copying what it
    // needs from the context.
    const auto relabelCallback = [&card, &context, t] (float v)
    {
        applyEffectCardRelabel (card, effectCardRelabel (t, v),
                                context.effectsPageShown ? context.effectsPageShown () : false);
        if (context.relayout)
            context.relayout ();
    };

    if (t == parametricEqType)
    {
        bindEqDisplayToSlot (card, processor, prefix, context.colours, context.content);
        // Made for its initial update alone: that runs relabelCallback once, and with it the
        // relayout, and the attachment is then dropped.
        card.deviceAttachment = makeRelabelAttachment (processor, prefix + "Device", relabelCallback);
        card.deviceAttachment.reset ();
        return;
    }

    // 1. The knobs in card order.
    const auto specs = effectCardKnobSpecs (t);
    for (size_t i = 0; i < specs.size (); ++i)
    {
        const auto& spec = specs[i];
        std::unique_ptr<juce::Slider> slider;
        // The "A" knob of a type that can sync gets a slider with a right-click toggle. For the
        // others the slider stays null when it is passed to makeParamKnob.
        if (spec.key == "A" && isSyncCapable (t))
            slider = makeSyncToggleKnob (processor, prefix, t != toInt (T::Delay));
        const bool isMix = i == 0;
        // Mix is captioned with the card's own name, not the caption in the spec, which is built
        // from the type's display name.
        const auto caption = isMix ? card.name.toUpperCase () : spec.caption;
        card.knobs.push_back (makeParamKnob (processor, context.content, context.colours, prefix + spec.key,
                                             prefix + spec.key + "Mode", caption, !isMix, std::move (slider)));
        auto& knob = card.knobs.back ();
        if (spec.key == "A" && t == toInt (T::Limiter) && knob.knob != nullptr)
            knob.knob->setSliderStyle (juce::Slider::LinearVertical);
        // Mix, A and B have no choices in their specs, so option texts can apply from position 3
        // on.
        if (i >= 3 && !spec.choices.isEmpty ())
            ParamKnob::setChoiceTexts (knob, spec.choices);
        if (spec.key == "I" && t == toInt (T::Reverb) && knob.knob != nullptr)
        {
            knob.knob->textFromValueFunction = [] (double v) { return reverbLowCutText ((float)v); };
            knob.knob->valueFromTextFunction = [] (const juce::String& text)
            { return (double)reverbLowCutValue (text); };
            knob.knob->updateText ();
        }
    }

    // 2. One help button per captioned knob.
    card.knobInfoButtons.clear ();
    // Keeps one entry per knob so that both lists share an index; a knob without a caption leaves
    // its entry null. Clearing first removes the buttons of an earlier build.
    card.knobInfoButtons.resize (card.knobs.size ());
    auto* cardPointer = &card;
    for (size_t i = 0; i < card.knobs.size (); ++i)
    {
        if (card.knobs[i].caption == nullptr)
            continue;
        auto button = std::make_unique<CardInfoButton> (context.colours.primary);
        auto help = context.knobHelp;
        // Passes the knob's index, not a pointer to it, and tests the help callback at click time
        // because it may be empty.
        button->onClick = [help, cardPointer, i]
        {
            if (help)
                help (*cardPointer, i);
        };
        button->setTooltip ("About this knob");
        context.content.addAndMakeVisible (*button);
        card.knobInfoButtons[i] = std::move (button);
    }

    // 3. The Pitch Shift's semitone texts.
    if (t == toInt (T::PitchShift) && card.knobs.size () > 2)
    {
        // Positions 1 and 2 are "A" and "B", which the size check above guarantees to exist.
        attachSemitonesUpText (card.knobs[1]);
        attachSemitonesDownText (card.knobs[2]);
    }

    // 4. Attachments: sync, then the variant (for the build only), then on/off.
    if (effectHasSyncableRate (t) && card.knobs.size () > 1)
    {
        // Called first for its badge click; the next line then replaces its delay texts with rate
        // texts.
        attachSyncKnobTexts (card.knobs[1], processor, prefix);
        attachRateKnobTexts (card.knobs[1], t, processor, prefix);
        card.syncAttachment = makeRelabelAttachment (
            processor, prefix + "E", [cardPointer] (float v) { refreshRateKnobText (*cardPointer, v); });
    }
    if (t == toInt (T::Delay) && card.knobs.size () > 1)
    {
        attachSyncKnobTexts (card.knobs[1], processor, prefix);
        card.syncAttachment = makeRelabelAttachment (
            processor, prefix + "E", [cardPointer] (float v) { showDelaySyncCaption (*cardPointer, v); });
    }
    const auto watched = effectRelabelWatchedKey (t);
    // The initial update sets the captions for the current variant, which needs the knobs to be in
    // the card already.
    if (watched.isNotEmpty ())
        card.deviceAttachment = makeRelabelAttachment (processor, prefix + watched, relabelCallback);
    {
        // Colours and effectsOn are copied because this attachment stays with the card after the
        // context may be gone, unlike relabelCallback.
        const auto colours = context.colours;
        auto effectsOn = context.effectsOn;
        card.mixModeAttachment =
            makeRelabelAttachment (processor, prefix + "MixModeOn",
                                   [cardPointer, colours, effectsOn] (float v)
                                   { applySlotOnLook (*cardPointer, v, colours, effectsOn ? effectsOn () : true); });
    }
    // The variant's captions are read once per build.
    card.deviceAttachment.reset ();

    // Delay captions and value texts of its pitch knob.
    if (t == toInt (T::Delay))
    {
        static const char* const captions[] = {"PITCH",       "PITCH MIX",  "PITCH SPREAD", "TAP MIX",
                                               "TAP PATTERN", "TAP SPREAD", "TAP DENSITY"};
        // Runs after the relabel, so these fixed captions replace whatever it wrote at positions 5
        // to 11. A shorter card gets as many of them as it has knobs.
        for (size_t j = 0; j < 7 && 5 + j < card.knobs.size (); ++j)
            if (card.knobs[5 + j].caption != nullptr)
                card.knobs[5 + j].caption->setText (captions[j], juce::dontSendNotification);
        if (card.knobs.size () > 5 && card.knobs[5].knob != nullptr)
        {
            auto* pitch = card.knobs[5].knob.get ();
            pitch->textFromValueFunction = [] (double v) { return delayPitchText ((float)v); };
            pitch->valueFromTextFunction = [] (const juce::String& text) { return (double)delayPitchValue (text); };
            pitch->updateText ();
        }
    }

    // The Reverb is named after its Device.
    if (t == toInt (T::Reverb))
    {
        auto* device = processor.getParameter (prefix + "Device");
        // The device value is rounded and clamped to 0..7 before it indexes the name list; 7.8
        // rounds to 8 and is brought back to 7. A missing parameter counts as device 0.
        const int index = device != nullptr ? juce::jlimit (0, 7, (int)std::lround (plainValue (*device))) : 0;
        card.name = reverbDeviceNames ()[index] + " Reverb";
        const auto upper = card.name.toUpperCase ();
        if (card.effectSelector != nullptr)
            card.effectSelector->setText (upper);
        // The Mix caption was made from the earlier name when the knobs were built, so it has to
        // be rewritten here.
        if (!card.knobs.empty () && card.knobs[0].caption != nullptr)
            card.knobs[0].caption->setText (upper, juce::dontSendNotification);
    }
    // Comes last because the Delay captions and the Reverb name above change the text that the
    // tooltips are built from.
    refreshEffectKnobTooltips (card);
}

void refreshEffectKnobTooltips (EffectGroup& card)
{
    for (size_t i = 0; i < card.knobs.size (); ++i)
        if (card.knobs[i].knob != nullptr)
            card.knobs[i].knob->setTooltip (effectKnobHelpText (card, i).second);
}

std::pair<juce::String, juce::String> effectKnobHelpText (const EffectGroup& card, size_t knob)
{
    // Mix is answered from the card's name without a catalogue lookup, so it needs no caption.
    if (knob == 0)
        return {"Mix", "Blends " + card.name + mixHelpSuffix};
    const auto caption = knob < card.knobs.size () && card.knobs[knob].caption != nullptr
                             ? card.knobs[knob].caption->getText ()
                             : juce::String ();
    // Captions are shown in upper case; the catalogue knows its labels in
    // their own letter case.
    juce::String label = caption;
    // If the catalogue lists "Motion", the caption MOTION is matched to it and the lookup below
    // uses that spelling. A caption with no match is looked up as it stands.
    for (const auto& known : effectParameterHelpLabels ())
        if (known.equalsIgnoreCase (caption))
        {
            label = known;
            break;
        }
    auto text = effectParameterHelpText ((InstrumentEffectType)card.type, label);
    // A control without its own entry, including one with an empty caption, gets a general
    // sentence naming the card, so the help is not blank.
    if (text.isEmpty ())
        text = "A control of this " + card.name + genericHelpSuffix;
    return {caption, text};
}
} // namespace kelvo
