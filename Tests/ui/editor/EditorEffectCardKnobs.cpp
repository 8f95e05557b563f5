// The knobs of the effect cards: the knob list and captions per type, the
// variant captions read once per build, the tempo-sync switch of knob "A",
// the slot's on/off look, knob help, and the Parametric EQ display binding.

#include "EditorTestSupport.h"

#include "effects/catalogue/EffectParameterHelpText.h"
#include "effects/catalogue/EffectParameterNames.h"
#include "ui/effects/EffectCardKnobs.h"
#include "ui/effects/editor/EffectsPageMembers.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Every value change and gesture of one parameter, in order.
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction, so writes made before the recorder exists are not
    // in its list. The parameter must outlive it.
    explicit ParameterRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterRecorder () override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { events.add ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};

// A single right-button press at the centre of the component. The press position equals the
// current position and the dragged flag is false, so it reads as a click and not as a drag.
juce::MouseEvent rightButtonEventOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime ();
    const juce::Point<float> centre (c.getWidth () * 0.5f, c.getHeight () * 0.5f);
    return juce::MouseEvent (juce::Desktop::getInstance ().getMainMouseSource (), centre,
                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, centre, now, 1, false);
}

// Fills slots through the processor and then rebuilds the editor's cards from them. A rebuild
// replaces the card objects, so a test that adds or rebuilds again should fetch its card anew with
// cardOfSlot.
class EditorEffectCardKnobs : public EffectsPageEditorTest
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor->getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
    // The effect with its defaults, behind the occupied slots; its card.
    EffectGroup& add (InstrumentEffectType type, std::initializer_list<std::pair<const char*, float>> values = {})
    {
        // insertEffect reports a slot index counted from 0, while parameter ids count from 1: slot
        // 0 with key "Mix" is "effectSlot1Mix".
        int slot = -1;
        EXPECT_TRUE (processor->insertEffect (7, type, &slot));
        for (const auto& [key, value] : values)
            setPlain (appendSlotNumber (slot, "effectSlot") + key, value);
        // The values are written before this rebuild because a card takes its name and variant
        // captions from them when it is built.
        rebuildExpanded ();
        return cardOfSlot (slot);
    }
    // Full cards show all of their knobs.
    void rebuildExpanded ()
    {
        editor->rebuildEffectCards ();
        // Set after the rebuild, since the new cards do not inherit the flag, and before resized,
        // which lays the cards out with it.
        for (auto& card : editor->effectGroups)
            card->expanded = true;
        editor->resized ();
    }
    EffectGroup& cardOfSlot (int slot)
    {
        for (auto& card : editor->effectGroups)
            if (card->slot == slot)
                return *card;
        // Records the failure and still returns a card, because a reference has to come back; this
        // needs at least one card to exist.
        ADD_FAILURE () << "no card for slot " << slot;
        return *editor->effectGroups.front ();
    }
    // The position of the knob of a key on the card; -1 when it has none.
    static int positionOf (const EffectGroup& card, const juce::String& key)
    {
        // Compares whole parameter ids, so the key is matched together with the card's own slot
        // number.
        for (size_t i = 0; i < card.knobs.size (); ++i)
            if (card.knobs[i].parameterId == appendSlotNumber (card.slot, "effectSlot") + key)
                return (int)i;
        return -1;
    }
    static juce::String captionOf (const EffectGroup& card, const juce::String& key)
    {
        const int i = positionOf (card, key);
        // A text no caption uses, so a missing knob cannot pass for one whose caption is empty, as
        // the Tremolo's fourth knob has.
        return i >= 0 ? card.knobs[(size_t)i].caption->getText () : juce::String ("<no knob>");
    }
    static juce::StringArray captions (const EffectGroup& card)
    {
        juce::StringArray result;
        // A knob without a caption object keeps its place in the list, so that indices here equal
        // knob positions.
        for (const auto& knob : card.knobs)
            result.add (knob.caption != nullptr ? knob.caption->getText () : "<none>");
        return result;
    }
    static juce::StringArray parameterIds (const EffectGroup& card)
    {
        juce::StringArray result;
        for (const auto& knob : card.knobs)
            result.add (knob.parameterId);
        return result;
    }

    FreshHome home;
};

TEST_F (EditorEffectCardKnobs, DelayCardKnobsAndCaptions)
{
    auto& card = add (InstrumentEffectType::Delay, {{"E", 0.0f}});
    // The full list also shows what is left out: "E", the sync switch, and "F" have no knob of
    // their own.
    EXPECT_EQ (parameterIds (card),
               juce::StringArray ({"effectSlot1Mix", "effectSlot1A", "effectSlot1B", "effectSlot1C", "effectSlot1D",
                                   "effectSlot1G", "effectSlot1H", "effectSlot1I", "effectSlot1J", "effectSlot1K",
                                   "effectSlot1L", "effectSlot1M"}));
    const auto c = captions (card);
    EXPECT_EQ (c[0], "DELAY");
    EXPECT_EQ (c[1], "TIME");
    const juce::StringArray tail (
        {"PITCH", "PITCH MIX", "PITCH SPREAD", "TAP MIX", "TAP PATTERN", "TAP SPREAD", "TAP DENSITY"});
    // "Mix" and "A" to "D" take positions 0 to 4, so "G" sits at 5 and the seven names run to "M"
    // at 11.
    for (int i = 0; i < tail.size (); ++i)
        EXPECT_EQ (c[5 + i], tail[i]);
    ASSERT_EQ (card.knobs[0].modeId, "effectSlot1MixMode");
    EXPECT_EQ (card.knobs[3].modeId, "effectSlot1CMode");

    // Value texts: time in ms, the pitch knob in semitones, "D" by its choices.
    EXPECT_EQ (card.knobs[1].knob->getTextFromValue (0.0), "20 ms");
    // Knob values run from 0 to 100 whatever the unit shown, so these two checks cover both ends
    // of the time range.
    EXPECT_EQ (card.knobs[1].knob->getTextFromValue (100.0), "1000 ms");
    EXPECT_EQ (card.knobs[5].knob->getTextFromValue (0.0), "-12.0 st");
    // The typed text goes back to a knob value: on a span from -12 to +12 semitones, -6 is (-6 +
    // 12) / 24 * 100 = 25.
    EXPECT_NEAR (card.knobs[5].knob->getValueFromText ("-6"), 25.0, 1.0e-6);
    EXPECT_EQ (card.knobs[4].knob->getTextFromValue (100.0), "Ping-Pong");
    // Every captioned knob has its help button.
    ASSERT_EQ (card.knobInfoButtons.size (), card.knobs.size ());
    // The size check above matters here: with an empty list this loop would pass without testing a
    // button.
    for (auto& info : card.knobInfoButtons)
        EXPECT_NE (info, nullptr);
}

TEST_F (EditorEffectCardKnobs, RightClickOnDelayTimeSwitchesSyncAndCaption)
{
    // Starts unsynced with "A" at 40, a value that must survive both switches.
    auto& card = add (InstrumentEffectType::Delay, {{"E", 0.0f}, {"A", 40.0f}});
    auto* slider = dynamic_cast<RightClickToggleSlider*> (card.knobs[1].knob.get ());
    ASSERT_NE (slider, nullptr);
    // The click is aimed at the centre of the slider, so the slider must have been laid out first.
    ASSERT_GT (slider->getWidth (), 0);

    // The rounds depend on each other: the first click turns sync on, the second turns it off
    // again.
    for (const auto& [sync, caption, text] : {std::tuple<float, const char*, const char*>{100.0f, "STEP", "1/16T"},
                                              std::tuple<float, const char*, const char*>{0.0f, "TIME", "20 ms"}})
    {
        slider->mouseDown (rightButtonEventOn (*slider));
        slider->mouseUp (rightButtonEventOn (*slider));
        EXPECT_EQ (plain ("effectSlot1E"), sync);
        EXPECT_FLOAT_EQ (plain ("effectSlot1A"), 40.0f);
        EXPECT_EQ (card.knobs[1].caption->getText (), caption);
        // Asks for the text of value 0, not of the current 40, to show that the slider's text
        // conversion changed along with the caption.
        EXPECT_EQ (slider->getTextFromValue (0.0), text);
    }
    // Typing a division while synced.
    setPlain ("effectSlot1E", 100.0f);
    // The loop ended unsynced, so sync is set again first; the same slider then reads "1/4" as a
    // division, at 70.
    EXPECT_NEAR (slider->getValueFromText ("1/4"), 70.0, 0.01);
}

TEST_F (EditorEffectCardKnobs, BadgeClickSwitchesSyncInOneGesture)
{
    // The Delay's time and a syncable rate; their slots are 1 and 2.
    add (InstrumentEffectType::Delay, {{"E", 0.0f}});
    // This second add rebuilds the cards, so the loop below looks up both of them afterwards and
    // keeps no reference from the first add.
    add (InstrumentEffectType::Tremolo, {{"E", 0.0f}});
    for (int slot : {0, 1})
    {
        SCOPED_TRACE (slot);
        auto& card = cardOfSlot (slot);
        auto& knob = card.knobs[1];
        // Gives "effectSlot1" for index 0 and "effectSlot2" for index 1.
        const auto prefix = appendSlotNumber (slot, "effectSlot");
        ASSERT_NE (knob.badge, nullptr);
        ASSERT_TRUE (knob.badge->onBodyClick != nullptr);
        // Snapshots of what the click must leave alone: the modulation switch of "A", the look of
        // its badge and the value of "A" itself.
        const float modeOnBefore = plain (prefix + "AModeOn");
        const bool badgeOnBefore = knob.badge->modulationOn;
        const float valueBefore = plain (prefix + "A");

        // Created just before the click, so the list holds that click's events alone. One begin
        // and one end around the value let a host record it as a single edit.
        ParameterRecorder recorder (parameter (prefix + "E"));
        knob.badge->onBodyClick ();
        EXPECT_EQ (recorder.events, juce::StringArray ({"begin", "value", "end"}));
        EXPECT_EQ (plain (prefix + "E"), 100.0f);
        EXPECT_EQ (plain (prefix + "AModeOn"), modeOnBefore);
        EXPECT_EQ (knob.badge->modulationOn, badgeOnBefore);
        EXPECT_EQ (plain (prefix + "A"), valueBefore);
        // Synced, the knob shows divisions; back off, milliseconds.
        EXPECT_EQ (knob.knob->getTextFromValue (100.0), "1 bar");
        // The second click has to bring the switch back to 0, which also returns the text to
        // milliseconds.
        knob.badge->onBodyClick ();
        EXPECT_EQ (plain (prefix + "E"), 0.0f);
        EXPECT_TRUE (knob.knob->getTextFromValue (100.0).endsWith (" ms"));
    }
    // Looked up once more after both rounds: the Delay's caption has followed its switch back from
    // sync.
    EXPECT_EQ (cardOfSlot (0).knobs[1].caption->getText (), "TIME");
}

TEST_F (EditorEffectCardKnobs, TremoloHidesItsSyncAndModeKnobs)
{
    // "F" picks the Tremolo's variant; 83 lands on the one whose names tremoloDeviceParameterNames
    // (3) returns.
    auto& card = add (InstrumentEffectType::Tremolo, {{"F", 83.0f}});
    for (const auto& id : parameterIds (card))
    {
        EXPECT_NE (id, "effectSlot1E");
        EXPECT_NE (id, "effectSlot1F");
    }
    // With no knob for "E", sync is still reachable: knob "A" is a right-click slider and the card
    // holds a sync attachment.
    EXPECT_NE (dynamic_cast<RightClickToggleSlider*> (card.knobs[1].knob.get ()), nullptr);
    EXPECT_NE (card.syncAttachment, nullptr);
    EXPECT_EQ (card.deviceAttachment, nullptr);
    // "Pattern": no shape caption at position 4; the Pattern names from 5 on.
    EXPECT_EQ (card.knobs[4].caption->getText (), "");
    const auto names = tremoloDeviceParameterNames (3);
    // Bounded by both lists, as the variant may have more names than the card has knobs after
    // position 4, or fewer.
    for (size_t j = 0; j < names.size () && 5 + j < card.knobs.size (); ++j)
    {
        EXPECT_EQ (card.knobs[5 + j].caption->getText (), names[j].toUpperCase ());
        // An empty name means that the variant has no use for the knob, which is then hidden.
        EXPECT_EQ (card.knobs[5 + j].knob->isVisible (), names[j].isNotEmpty ()) << j;
    }
}

TEST_F (EditorEffectCardKnobs, ReverbIsNamedAfterItsDevice)
{
    // "Device" at 1 changes the card's name, the effect selector and the first caption, while the
    // type selector goes on saying REVERB.
    auto& plate = add (InstrumentEffectType::Reverb, {{"Device", 1.0f}});
    EXPECT_EQ (plate.name, "Plate Reverb");
    EXPECT_EQ (plate.effectSelector->text, "PLATE REVERB");
    EXPECT_EQ (plate.knobs[0].caption->getText (), "PLATE REVERB");
    EXPECT_EQ (plate.selectorCard->text, "REVERB");
    // Low cut "I" in hertz.
    auto* lowCut = plate.knobs.back ().knob.get ();
    // Confirms that the last knob is "I", on which the two low cut checks below rely.
    EXPECT_EQ (plate.knobs.back ().parameterId, "effectSlot1I");
    EXPECT_EQ (lowCut->getTextFromValue (50.0), "110 Hz");
    // Typing 10 gives the bottom of the knob's range.
    EXPECT_NEAR (lowCut->getValueFromText ("10"), 0.0, 1.0e-6);

    setPlain ("effectSlot1Device", 5.0f);
    rebuildExpanded ();
    // The new device's captions belong to the rebuilt card, so it is fetched again and the earlier
    // reference is left alone.
    auto& reverse = cardOfSlot (0);
    EXPECT_EQ (reverse.knobs[6].caption->getText (), "RISE");
    EXPECT_EQ (reverse.knobs[7].caption->getText (), "SMEAR");
}

TEST_F (EditorEffectCardKnobs, VariantCaptionsAreReadOncePerBuild)
{
    add (InstrumentEffectType::Vibrato, {{"F", 33.0f}});
    auto* card = &cardOfSlot (0);
    // The captions that "F" at 33 selects for knobs "G", "H" and "I".
    const juce::StringArray mode2 ({"CLOCK STEPS", "DARKNESS", "CLOCK NOISE"});
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ (captionOf (*card, juce::String::charToString ("GHI"[j])), mode2[j]);

    // A host change of the mode knob leaves the open card as it is.
    setPlain ("effectSlot1F", 100.0f);
    // Still the names of the old mode, although the parameter already holds 100: the captions were
    // read when the card was built.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ (captionOf (*card, juce::String::charToString ("GHI"[j])), mode2[j]);

    rebuildExpanded ();
    // The rebuild put a new card in the slot, so the pointer has to be renewed before it is read.
    card = &cardOfSlot (0);
    // "F" at 100 selects mode 6; its names come from the catalogue, so the test follows a renaming
    // there.
    const auto mode6 = vibratoDeviceParameterNames (6);
    for (int j = 0; j < 3; ++j)
    {
        const auto key = juce::String::charToString ("GHI"[j]);
        EXPECT_EQ (captionOf (*card, key), mode6[(size_t)j].toUpperCase ());
        // Visibility follows the same names: a knob whose name is empty in this mode is hidden.
        EXPECT_EQ (card->knobs[(size_t)positionOf (*card, key)].knob->isVisible (), mode6[(size_t)j].isNotEmpty ());
    }
}

TEST_F (EditorEffectCardKnobs, CardBuiltOnAnotherPageHidesRelabelledKnobs)
{
    // Leaves the effects page before the card is built, so the relabelling runs while its knobs
    // must not show.
    editor->showPage (mainPageIndex);
    add (InstrumentEffectType::Distortion, {{"Device", 0.0f}});
    auto& card = cardOfSlot (0);
    const auto names = distortionDeviceParameterNames (0);
    // Names start at knob 1 because knob 0 is the mix knob.
    for (size_t j = 0; j < names.size () && 1 + j < card.knobs.size (); ++j)
    {
        EXPECT_EQ (card.knobs[1 + j].caption->getText (), names[j].toUpperCase ());
        // Hidden even where the name is not empty: relabelling must not make a knob appear over
        // another page.
        EXPECT_FALSE (card.knobs[1 + j].knob->isVisible ());
    }
    editor->showPage (effectsPageIndex);
    // Only once the effects page is shown does the name decide which knobs are visible.
    for (size_t j = 0; j < names.size () && 1 + j < card.knobs.size (); ++j)
        EXPECT_EQ (card.knobs[1 + j].knob->isVisible (), names[j].isNotEmpty ()) << j;
}

TEST_F (EditorEffectCardKnobs, SwitchedOffSlotGreysItsKnobs)
{
    auto& card = add (InstrumentEffectType::Chorus);
    // The loops below start at 1, so a card with too few knobs would leave them with little or
    // nothing to check.
    ASSERT_GT (card.knobs.size (), 3u);
    // One knob's own modulation is off; the slot's switch overrides it.
    setPlain ("effectSlot1BModeOn", 0.0f);
    // Both colours are read from the editor's own palette functions and state, so the test does
    // not fix particular shades.
    const auto grey = disabledAccentColours ().light;
    const auto lit = editor->accentColours.shades.light;

    setPlain ("effectSlot1MixModeOn", 0.0f);
    EXPECT_FALSE (card.enabled);
    // Knob 0 is left out: it is the mix knob, whose ModeOn parameter is the slot's switch itself.
    for (size_t i = 1; i < card.knobs.size (); ++i)
    {
        EXPECT_FALSE (card.knobs[i].badge->modulationOn) << i;
        EXPECT_EQ (card.knobs[i].knob->findColour (juce::Slider::textBoxTextColourId), grey) << i;
    }
    EXPECT_FALSE (card.presetSelector->enabledLook);

    setPlain ("effectSlot1MixModeOn", 1.0f);
    EXPECT_TRUE (card.enabled);
    // All badges from 1 on read as on, although "BModeOn" was left at 0: the slot's switch decides
    // how they look.
    for (size_t i = 1; i < card.knobs.size (); ++i)
    {
        EXPECT_TRUE (card.knobs[i].badge->modulationOn) << i;
        EXPECT_EQ (card.knobs[i].knob->findColour (juce::Slider::textBoxTextColourId), lit) << i;
    }
    EXPECT_TRUE (card.effectSelector->enabledLook);
}

TEST_F (EditorEffectCardKnobs, MixModeOnReachesOnlyTheNewCard)
{
    add (InstrumentEffectType::Chorus);
    // A raw pointer, because the rebuild takes this card out of effectGroups while the object
    // lives on for a while.
    EffectGroup* old = editor->effectGroups[0].get ();
    editor->rebuildEffectCards ();
    EffectGroup* fresh = editor->effectGroups[0].get ();
    // Both objects exist at this point, so different addresses show that the card was replaced and
    // not reused.
    ASSERT_NE (old, fresh);
    // The old card still exists until the message loop runs.
    setPlain ("effectSlot1MixModeOn", 0.0f);
    EXPECT_FALSE (fresh->enabled);
    // The old card keeps its last state, which shows that it no longer follows the parameter while
    // it waits to be deleted.
    EXPECT_TRUE (old->enabled);
    EXPECT_TRUE (old->knobs[1].badge->modulationOn);
    // Lets the pending deletion happen. From here on the old pointer must not be read, and the
    // write below has to work with the new card alone.
    runMessageLoop (30);
    setPlain ("effectSlot1MixModeOn", 1.0f);
    EXPECT_TRUE (fresh->enabled);
}

TEST_F (EditorEffectCardKnobs, LimiterAndPitchShiftKnobs)
{
    auto& limiter = add (InstrumentEffectType::Limiter);
    // Only knob 1 is drawn as a vertical slider; its neighbour keeps another style.
    EXPECT_EQ (limiter.knobs[1].knob->getSliderStyle (), juce::Slider::LinearVertical);
    EXPECT_NE (limiter.knobs[2].knob->getSliderStyle (), juce::Slider::LinearVertical);

    // The Limiter holds the first slot, so this effect's ids start with "effectSlot2". The limiter
    // reference is not used after this rebuild.
    auto& shift = add (InstrumentEffectType::PitchShift);
    auto* up = shift.knobs[1].knob.get ();
    auto* down = shift.knobs[2].knob.get ();
    EXPECT_EQ (up->getTextFromValue (0.0), "0.0");
    EXPECT_EQ (up->getTextFromValue (100.0), "12.0");
    // The downward knob shows negative semitones although its value rises from 0 to 100.
    EXPECT_EQ (down->getTextFromValue (100.0), "-12.0");
    // On a span from 0 to -12 semitones, -5 is 5 / 12 * 100 = 41.67.
    EXPECT_NEAR (down->getValueFromText ("-5"), 41.67, 0.01);
    // A positive number lies outside the downward knob's range and ends at 0; its sign is not
    // flipped.
    EXPECT_NEAR (down->getValueFromText ("5"), 0.0, 1.0e-6);
    for (const auto& id : parameterIds (shift))
        EXPECT_NE (id, "effectSlot2F");
}

TEST_F (EditorEffectCardKnobs, KnobHelpTexts)
{
    auto& chorus = add (InstrumentEffectType::Chorus);
    // Help buttons share the index of their knob, so button 0 explains the mix knob. Its title is
    // "Mix", whereas the caption of that knob can be the effect's name, as on the Delay card.
    chorus.knobInfoButtons[0]->onClick ();
    ASSERT_NE (editor->toast, nullptr);
    EXPECT_EQ (editor->toast->title, "Mix");
    EXPECT_EQ (editor->toast->message, "Blends Chorus's fully processed signal in against the dry, unprocessed "
                                       "signal - 0% is bypassed, 100% is fully wet.");

    // A relabelled caption has no catalogue text: the generic sentence.
    auto& vibrato = add (InstrumentEffectType::Vibrato, {{"F", 33.0f}});
    // positionOf returns -1 for a missing knob, which the cast below would turn into a huge index.
    ASSERT_GT (positionOf (vibrato, "G"), 0);
    vibrato.knobInfoButtons[(size_t)positionOf (vibrato, "G")]->onClick ();
    ASSERT_NE (editor->toast, nullptr);
    // The title is the caption as shown on the card, so the user sees the variant's name even with
    // the generic sentence.
    EXPECT_EQ (editor->toast->title, "CLOCK STEPS");
    EXPECT_TRUE (editor->toast->message.startsWith ("A control of this Vibrato effect."));

    // A catalogue caption gets the catalogue's text, here the Delay's own.
    auto& delay = add (InstrumentEffectType::Delay);
    const auto caption = delay.knobs[2].caption->getText ();
    EXPECT_EQ (caption, "FEEDBACK");
    // Looked up as "Feedback" while the card shows it in capitals, so the help must find its text
    // despite the difference in case.
    const auto expected = effectParameterHelpText (InstrumentEffectType::Delay, "Feedback");
    ASSERT_TRUE (expected.isNotEmpty ());
    // The Chorus has a different text under the same name; otherwise the last check could not tell
    // whether the right effect was looked up.
    EXPECT_NE (expected, effectParameterHelpText (InstrumentEffectType::Chorus, "Feedback"));
    delay.knobInfoButtons[2]->onClick ();
    EXPECT_EQ (editor->toast->title, caption);
    EXPECT_EQ (editor->toast->message, expected);
}

TEST_F (EditorEffectCardKnobs, ParametricEqCardBindsItsDisplay)
{
    // Two values are set before the card is built, to test that the display starts from the slot's
    // state.
    auto& card = add (InstrumentEffectType::ParametricEq, {{"C", 40.0f}, {"N", 100.0f}});
    ASSERT_NE (card.eqDisplay, nullptr);
    // The display takes the place of the knobs, so the parts that go with them are absent too:
    // help buttons, mix mode attachment and expand button.
    EXPECT_TRUE (card.knobs.empty ());
    EXPECT_TRUE (card.knobInfoButtons.empty ());
    EXPECT_EQ (card.mixModeAttachment, nullptr);
    EXPECT_EQ (card.expandButton, nullptr);
    auto& display = *card.eqDisplay;
    // Bound once and read after each write below, so it has to refer to the display's live
    // settings; a copy would keep the starting values.
    const auto& shown = display.getSettings ();
    EXPECT_FLOAT_EQ (shown.bandFrequency[0], 40.0f);
    EXPECT_TRUE (shown.highPassSteep);

    // The slot to the display.
    setPlain ("effectSlot1E", 70.0f);
    EXPECT_FLOAT_EQ (shown.bandGain[2], 70.0f);
    setPlain ("effectSlot1MixModeOn", 0.0f);
    // The two switches are opposites: MixModeOn at 0 means bypassed, and clearing the bypass
    // further down writes 1.
    EXPECT_TRUE (shown.bypassed);
    setPlain ("effectSlot1O", 60.0f);
    // The display follows the slot while bypassed as well.
    EXPECT_FLOAT_EQ (shown.lowPassFrequency, 60.0f);

    // The display to the slot, each write one gesture.
    ParameterRecorder recorder (parameter ("effectSlot1F"));
    // One call carries two values, which go to "E" and "F" for band 2. The recorder watches "F",
    // the second of them, which must get a complete gesture of its own.
    display.onBandChanged (2, 60.0f, 30.0f);
    EXPECT_FLOAT_EQ (plain ("effectSlot1E"), 60.0f);
    EXPECT_FLOAT_EQ (plain ("effectSlot1F"), 30.0f);
    EXPECT_EQ (recorder.events, juce::StringArray ({"begin", "value", "end"}));
    display.onBandQChanged (3, 20.0f);
    EXPECT_FLOAT_EQ (plain ("effectSlot1L"), 20.0f);
    display.onBypassChanged (false);
    EXPECT_EQ (plain ("effectSlot1MixModeOn"), 1.0f);
    // The slope switches are stored as 0 or 100: false writes 0 to "N", and true writes 100 to "P"
    // below.
    display.onHighPassSlopeChanged (false);
    EXPECT_EQ (plain ("effectSlot1N"), 0.0f);
    display.onLowPassSlopeChanged (true);
    EXPECT_EQ (plain ("effectSlot1P"), 100.0f);
    display.onBand2FrequencyChanged (55.0f);
    EXPECT_FLOAT_EQ (plain ("effectSlot1D"), 55.0f);

    // Band numbers outside 0..3 and values that are not numbers write nothing.
    ParameterRecorder quiet (parameter ("effectSlot1G"));
    // Bands count from 0, so 4 is the first number past the end.
    display.onBandChanged (4, 10.0f, 10.0f);
    // The two values of a band are checked separately: the NaN leaves "G" untouched, while the
    // valid 80 still reaches "H".
    display.onBandChanged (3, std::numeric_limits<float>::quiet_NaN (), 80.0f);
    // Not even an empty gesture is allowed, so a host sees no edit of "G" at all.
    EXPECT_TRUE (quiet.events.isEmpty ());
    EXPECT_FLOAT_EQ (plain ("effectSlot1H"), 80.0f);
}
} // namespace
} // namespace kelvo
