// The Main and Operators pages: where their cells lie, the help badges, the
// play-mode look of Glide, the refresh timer's readouts and live modulation,
// the shortcut keys and the effects bypass look.

#include "EditorTestSupport.h"

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "ui/editor/ControlHelpTexts.h"


namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Opens the editor as the standalone program or as the plug-in and compares its Main and Operators
// pages with fixed positions, texts and colours. Each test calls open() first, which fills the
// shared processor and editor and ties both of the editor's clocks to one counter. From there a
// test acts through setPlain(), which changes a parameter as a host would, through tick(), which
// moves the counter and runs the refresh callback, or by calling a control's handler directly.
// Results are read from the editor's own members, so no real time has to pass except where a
// posted call must arrive.
class EditorMainAndOperatorsPages : public ::testing::Test
{
protected:
    FMEditor& open (bool standalone)
    {
        processor = makeProcessor (standalone);
        editor = openEditor (*processor);
        EXPECT_NE (editor, nullptr);
        // The standalone window is 14 pixels taller than the plug-in's, and the expected positions
        // hold for these sizes.
        editor->setSize (726, standalone ? 527 : 513);
        editor->millisecondClock = [this] { return clock; };
        // Both clocks return the same number, so a single tick() moves everything the editor
        // measures by either of them.
        editor->highResolutionClock = [this] { return static_cast<double> (clock); };
        return *editor;
    }

    // On screen, so that the knobs are showing and follow their modulation.
    void putOnDesktop ()
    {
        // This comes before the window is created, since adding the editor to the desktop is what
        // starts talking to the X server.
        ASSERT_TRUE (ignoreXErrors ());
        editor->setName ("Kelvo Vorrel");
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }

    // The default of 100 ms is the spacing of the modulation passes, so a plain tick() is always
    // long enough for the knobs to follow.
    void tick (juce::uint32 advance = 100)
    {
        clock += advance;
        editor->timerCallback ();
    }

    void setPlain (const char* id, float plain)
    {
        auto* parameter = processor->getParameter (id);
        // A failed assertion leaves only this helper, not the calling test. The id in the message
        // shows which parameter was missing.
        ASSERT_NE (parameter, nullptr) << id;
        // Hosts see parameters as 0 to 1, so the plain value is converted first. Listeners are
        // told, which is how the editor learns of the change.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Counts what is really in the overlay layer, not just the toast the editor points to, so a
    // replaced toast that was left behind would be found.
    std::vector<ToastNotification*> toasts ()
    {
        std::vector<ToastNotification*> found;
        for (auto* child : editor->overlayLayer.getChildren ())
            if (auto* t = dynamic_cast<ToastNotification*> (child))
                found.push_back (t);
        return found;
    }

    // The order matters for destruction, which runs backwards: the editor goes before the
    // processor it was opened on, and both before the home folder.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
    juce::uint32 clock = 1000000;

public:
    void TearDown () override
    {
        // Takes the native window away while the editor is still whole. Tests that never called
        // putOnDesktop() skip this.
        if (editor != nullptr && editor->isOnDesktop ())
            editor->removeFromDesktop ();
    }

protected:
    std::unique_ptr<juce::DocumentWindow> window;
};

TEST_F (EditorMainAndOperatorsPages, MainPageCellsInTheStandaloneProgram)
{
    auto& e = open (true);
    e.showPage (mainPageIndex);
    EXPECT_EQ (e.inOutTitle->getText (), "OUT");
    EXPECT_TRUE (boundsAre (e.inOutTitle->getBounds (), 14, 0, 114, 18));
    EXPECT_TRUE (boundsAre (e.volumeKnob.caption->getBounds (), 14, 32, 106, 16));
    EXPECT_TRUE (boundsAre (e.volumeKnob.knob->getBounds (), 14, 48, 106, 61));
    // The card extends four pixels beyond the caption on either side, 14 - 4 = 10 and 106 + 8 =
    // 114, and starts 12 above it. The badge covers the whole card and not just a corner.
    EXPECT_TRUE (boundsAre (e.volumeKnob.card, 10, 20, 114, 115));
    EXPECT_TRUE (boundsAre (e.volumeKnob.badge->getBounds (), 10, 20, 114, 115));
    // The limiter button lies over the middle of the volume knob: 50 + 17 = 67 is also the knob's
    // centre, 14 + 53.
    EXPECT_TRUE (boundsAre (e.limiterButton->getBounds (), 50, 70, 34, 16));
    EXPECT_TRUE (e.limiterButton->isVisible ());
    EXPECT_FALSE (e.outputMeter->isVisible ());
    EXPECT_TRUE (boundsAre (e.performanceTitle->getBounds (), 250, 0, 456, 18));
    // Cards repeat every 118 pixels from x = 10, so this section starts in the third column, 10 +
    // 2 * 118 = 246.
    const int performanceX[] = {246, 364, 482, 600};
    ParamKnob* performance[] = {&e.playModeKnob, &e.glideKnob, &e.velocityRangeKnob, &e.transposeKnob};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (boundsAre (performance[i]->card, performanceX[i], 20, 114, 115)) << i;
    // Each info badge at (right - 11, top - 3) of its card.
    EXPECT_TRUE (boundsAre (e.cardInfoButtons[0]->getBounds (), 10 + 114 - 11, 17, 14, 14));

    EXPECT_TRUE (boundsAre (e.controlTitle->getBounds (), 14, 141, 684, 18));
    juce::Label* control[] = {e.tuneLockControl.caption.get (),        e.pitchSlideKnob.caption.get (),
                              e.instrumentPage.panSpread.caption.get (), e.instrumentPage.stereoWidth.caption.get (),
                              e.tempoKnob.caption.get (),               e.lfoRateKnob.caption.get ()};
    // The six captions fill one row at the same spacing of 118. The last starts at 14 + 5 * 118 =
    // 604.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (boundsAre (control[i]->getBounds (), 14 + 118 * i, 173, 106, 16)) << i;
    // Swell opens the second row, 121 pixels below the first: 173 + 121 = 294.
    EXPECT_TRUE (boundsAre (e.swellKnob.caption->getBounds (), 14, 294, 106, 16));
    // The waveform icon shares the rate knob's bounds, so the two must be moved together.
    EXPECT_EQ (e.lfoWaveformIcon->getBounds (), e.lfoRateKnob.knob->getBounds ());
    EXPECT_TRUE (e.tempoKnob.knob->isVisible ());
    EXPECT_FALSE (e.hostTempoLabel->isVisible ());
    // Entry 17 is the tempo card's help badge. It is visible here and hidden in the plug-in, along
    // with the knob.
    EXPECT_TRUE (e.cardInfoButtons[17]->isVisible ());
}

TEST_F (EditorMainAndOperatorsPages, PluginShowsHostInPlaceOfTheTempoKnob)
{
    auto& e = open (false);
    e.showPage (mainPageIndex);
    EXPECT_FALSE (e.tempoKnob.knob->isVisible ());
    EXPECT_FALSE (e.tempoKnob.badge->isVisible ());
    EXPECT_FALSE (e.cardInfoButtons[17]->isVisible ());
    EXPECT_TRUE (e.hostTempoLabel->isVisible ());
    EXPECT_EQ (e.hostTempoLabel->getText (), "HOST");
    // The label takes over the knob's place exactly, so the rest of the row stays where it is.
    EXPECT_EQ (e.hostTempoLabel->getBounds (), e.tempoKnob.knob->getBounds ());
    // The label must leave with the Main page like the other cells, or HOST would remain on top of
    // the Operators page.
    e.showPage (operatorsPageIndex);
    EXPECT_FALSE (e.hostTempoLabel->isVisible ());
}

TEST_F (EditorMainAndOperatorsPages, OperatorsInstrumentViewGrid)
{
    auto& e = open (true);
    e.showOperatorsPage (false);
    auto& fm = e.instrumentPage;
    // The two headings split the six columns in half: three columns of 118 make 354, and the
    // second heading begins at 14 + 354 = 368.
    EXPECT_TRUE (boundsAre (fm.polyphonicEffectsHeader->getBounds (), 14, 0, 354, 18));
    EXPECT_TRUE (boundsAre (fm.fmHeader->getBounds (), 368, 0, 330, 18));
    juce::Label* firstRow[] = {e.filterCutoffKnob.caption.get (), e.resonanceKnob.caption.get (),
                               e.driveKnob.caption.get (),        fm.operators.caption.get (),
                               fm.algorithm.caption.get (),       fm.feedback.caption.get ()};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (boundsAre (firstRow[i]->getBounds (), 14 + 118 * i, 32, 106, 16)) << i;
        EXPECT_TRUE (firstRow[i]->isVisible ()) << i;
    }
    // The second row lies 121 pixels below the first, 32 + 121 = 153, and leaves its sixth column
    // out of this check.
    juce::Label* secondRow[] = {fm.tone.caption.get (), fm.mod.caption.get (), fm.detuneSpread.caption.get (),
                                fm.pwm.caption.get (), fm.harmonicSolo.caption.get ()};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (boundsAre (secondRow[i]->getBounds (), 14 + 118 * i, 153, 106, 16)) << i;
    // Operators and Algorithm have no badge and the taller knob.
    EXPECT_TRUE (boundsAre (fm.operators.control->getBounds (), 368, 48, 106, 77));
    EXPECT_TRUE (boundsAre (e.envelopeTitle->getBounds (), 14, 262, 684, 18));
    // Captions start 32 pixels below their heading here too, 262 + 32 = 294, as in the section at
    // the top of the page.
    ParamKnob* envelope[] = {&e.attackKnob, &e.decayKnob, &e.sustainKnob, &e.releaseKnob, &e.vibratoKnob,
                             &e.vibratoRateKnob};
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE (boundsAre (envelope[k]->caption->getBounds (), 14 + 118 * k, 294, 106, 16)) << k;
    // Pan Spread and Stereo Width belong to the Main page.
    EXPECT_FALSE (fm.panSpread.knob->isVisible ());
    EXPECT_FALSE (fm.infoButtons[5].isVisible ());
    EXPECT_FALSE (e.volumeKnob.knob->isVisible ());
}

TEST_F (EditorMainAndOperatorsPages, OperatorsKnobTextsAndCustomAlgorithm)
{
    auto& e = open (true);
    auto& operators = *e.instrumentPage.operators.control;
    // The knob only displays the operator count; it cannot be turned. Its text conversions are
    // checked all the same.
    EXPECT_FALSE (operators.isEnabled ());
    EXPECT_EQ (operators.getTextFromValue (0.0), "2 OP");
    EXPECT_EQ (operators.getTextFromValue (1.0), "4 OP");
    EXPECT_EQ (operators.getTextFromValue (2.0), "6 OP");
    // Typed text gives an index and not the count itself: 4 becomes 1. A number beyond the range
    // ends on the last index, so 12 gives 2, and text without a number gives 0.
    const std::pair<const char*, double> typed[] = {{"6 OP", 2.0}, {"4", 1.0}, {"12", 2.0}, {"x", 0.0}, {"2 OP", 0.0}};
    for (const auto& [text, index] : typed)
        EXPECT_EQ (operators.getValueFromText (text), index) << text;

    // Listens at the processor, so a change sent to any parameter would be counted, not only one
    // to the algorithm's own.
    struct Counter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int changes = 0;
    } counter;
    processor->addListener (&counter);
    auto& algorithm = *e.instrumentPage.algorithm.control;
    // The synchronous notification runs the knob's listeners before the counter is removed. Sent
    // later, a change could slip past it.
    algorithm.setValue (0.0, juce::sendNotificationSync);
    // The counter lives on this test's stack, so it must be taken off the processor before the
    // test returns.
    processor->removeListener (&counter);
    EXPECT_EQ (algorithm.getTextFromValue (algorithm.getValue ()), "CUSTOM");
    EXPECT_EQ (algorithm.getTextFromValue (5.0), "5");
    // Position 0 is only a way of showing CUSTOM. Moving the knob there must not write a value to
    // the host.
    EXPECT_EQ (counter.changes, 0);
}

TEST_F (EditorMainAndOperatorsPages, EveryInfoBadgeShowsItsHelpAndOnlyOneToastStays)
{
    auto& e = open (true);
    // The table and the badges share their numbering: entry k belongs to button k. A badge
    // inserted in one needs an entry at the same place in the other.
    const auto& texts = controlHelpTexts ();
    for (size_t k = 0; k < e.cardInfoButtons.size (); ++k)
    {
        ASSERT_TRUE (e.cardInfoButtons[k]->onClick != nullptr) << k;
        e.cardInfoButtons[k]->onClick ();
        ASSERT_NE (e.toast, nullptr);
        EXPECT_EQ (e.toast->title, juce::String (texts[k].title)) << k;
        EXPECT_EQ (e.toast->message, juce::String (texts[k].text)) << k;
    }
    // The loop compares only with the table, so a few entries are spelled out to fix their wording
    // and their place.
    e.cardInfoButtons[7]->onClick ();
    EXPECT_EQ (e.toast->title, "Pitch Slide Range");
    EXPECT_EQ (e.toast->message, "Controls lateral MPE pitch movement. 100% is fully continuous; 0% moves only in "
                                 "exact semitone steps.");
    e.cardInfoButtons[0]->onClick ();
    EXPECT_TRUE (e.toast->message.contains ("Double-click"));
    // Every badge was clicked by now, yet one toast remains, because each new one replaces the one
    // before.
    EXPECT_EQ (toasts ().size (), 1u);

    const auto& fmTexts = instrumentHelpTexts ();
    // The instrument page numbers its badges separately and has its own table, but its texts
    // appear in the same toast of the editor.
    for (size_t k = 0; k < e.instrumentPage.infoButtons.size (); ++k)
    {
        e.instrumentPage.infoButtons[k].onClick ();
        EXPECT_EQ (e.toast->title, juce::String (fmTexts[k].title)) << k;
        EXPECT_EQ (e.toast->message, juce::String (fmTexts[k].text)) << k;
    }
    e.instrumentPage.infoButtons[7].onClick ();
    EXPECT_EQ (e.toast->message, "4 OP - editable matrix voices.\n6 OP - rate/level recipe voices.\n2 OP - seven-lane "
                                 "wide voices.");
    EXPECT_EQ (toasts ().size (), 1u);
}

TEST_F (EditorMainAndOperatorsPages, PolyGreysGlideAndMonoOrLegatoRestoresIt)
{
    auto& e = open (true);
    e.showPage (mainPageIndex);
    const juce::Colour grey (0xff6a6e76), accent (0xff349aba);
    const juce::Rectangle<int> glideCard (364, 20, 114, 115);
    // Looks for Glide's exact rectangle in the list the editor paints from. A change to the card's
    // position has to be made here as well.
    const auto dimmed = [&e, glideCard]
    { return std::find (e.dimmedCardList.begin (), e.dimmedCardList.end (), glideCard) != e.dimmedCardList.end (); };

    // Begins with Mono and returns to Poly after each of the other modes, so greying and restoring
    // are both seen twice. The last value leaves the card dimmed for the painting check below.
    for (float mode : {1.0f, 0.0f, 2.0f, 0.0f})
    {
        setPlain ("playMode", mode);
        const bool on = mode >= 0.5f;
        EXPECT_EQ (e.glideKnob.caption->findColour (juce::Label::textColourId), on ? accent : grey) << mode;
        EXPECT_EQ (e.glideKnob.knob->isEnabled (), on) << mode;
        EXPECT_EQ (e.glideKnob.badge->isEnabled (), on) << mode;
        EXPECT_EQ (dimmed (), !on) << mode;
        // The neighbouring card must not be touched, which shows that the greying is limited to
        // Glide.
        EXPECT_TRUE (e.velocityRangeKnob.knob->isEnabled ()) << mode;
        EXPECT_TRUE (e.velocityRangeKnob.caption->isEnabled ()) << mode;
    }
    // The dimmed card is painted over Glide's card from the grey set's darkest shade.
    EXPECT_EQ (disabledAccentColours ().darker, juce::Colour (0xff2f3136));
    juce::Image image (juce::Image::ARGB, e.getWidth (), e.getHeight (), true);
    {
        // The inner scope ends the graphics context before the pixels are read, so that all
        // drawing has reached the image.
        juce::Graphics g (image);
        // Calls the editor's own paint alone, which does not draw child components, so no knob
        // covers the point sampled.
        e.paint (g);
    }
    // The card's centre, (421, 77), is in the coordinates of the scrolled content. Adding the
    // viewport's position and taking off its scroll offset gives the unscaled place in the editor.
    const auto inside = e.instrumentViewport.getPosition () + glideCard.getCentre () -
                        e.instrumentViewport.getViewPosition ();
    // The layout is drawn scaled and shifted, so the point needs the same scale and offsets before
    // it names a pixel.
    const auto scaled = (inside.toFloat () * e.uiScale).roundToInt () + juce::Point<int> (e.xOffset, e.yOffset);
    const auto sampled = image.getPixelAt (scaled.x, scaled.y);
    const auto body = disabledAccentColours ().darker;
    // Twelve steps per channel leave room for shading on the card but not for its normal accent
    // colour.
    EXPECT_NEAR (sampled.getRed (), body.getRed (), 12);
    EXPECT_NEAR (sampled.getGreen (), body.getGreen (), 12);
    EXPECT_NEAR (sampled.getBlue (), body.getBlue (), 12);
}

TEST_F (EditorMainAndOperatorsPages, CpuReadoutAndProgramChangeSteps)
{
    // The presets are saved through short-lived processors before the editor opens, so they are
    // already on disk when it builds its list.
    ASSERT_EQ (saveUserPreset (*makeProcessor (true), "Alpha", "Pads", false, {}, "User", defaultUserBankId, {}),
               PresetSaveResult::presetSaved);
    ASSERT_EQ (saveUserPreset (*makeProcessor (true), "Bravo", "Bass", false, {}, "User", defaultUserBankId, {}),
               PresetSaveResult::presetSaved);
    auto& e = open (true);
    ASSERT_NE (e.header.cpuLabel, nullptr);
    processor->cpuLoadPercent.store (3.44f);
    tick ();
    // The small value keeps one decimal, 3.44 becoming 3.4%, while 12.4 below is shown as a whole
    // number.
    EXPECT_EQ (e.header.cpuLabel->getText (), "3.4%");
    processor->cpuLoadPercent.store (12.4f);
    tick ();
    EXPECT_EQ (e.header.cpuLabel->getText (), "12%");

    e.rebuildPresetList ();
    // With a single preset in the list there would be no other one to step to.
    ASSERT_GE (e.libraryPresets.size (), 2u);
    // The serial goes up by one for each load started, so it shows how many loads a tick caused.
    const auto serial = e.presetLoadSerial;
    e.pendingPresetStep = -1; // a waiting Left press is replaced by the program change
    processor->programChangeStep.store (1);
    tick (200);
    // The timer takes the step and leaves zero behind, which is why the second tick finds nothing
    // to do.
    EXPECT_EQ (processor->programChangeStep.load (), 0);
    EXPECT_EQ (e.presetLoadSerial, serial + 1);
    EXPECT_EQ (e.pendingPresetStep, 0);
    tick (200);
    EXPECT_EQ (e.presetLoadSerial, serial + 1) << "one step only";
}

TEST_F (EditorMainAndOperatorsPages, KnobsFollowTheirLiveModulation)
{
    auto& e = open (true);
    e.showOperatorsPage (false);
    putOnDesktop ();
    auto& k = e.filterCutoffKnob;
    auto& badge = *k.badge;
    auto* parameter = processor->getParameter ("filterCutoff");
    ASSERT_NE (parameter, nullptr);
    const double lo = k.knob->getMinimum (), hi = k.knob->getMaximum ();
    // A point at 60 % of the range differs from both ends, so the minimum, the set value and the
    // middle between them cannot be confused.
    const float set = static_cast<float> (lo + 0.6 * (hi - lo));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (set));
    // Read back from the parameter, because converting to 0 to 1 and back may move the value
    // slightly and the knob is compared closely.
    const double setPlain = parameter->convertFrom0to1 (parameter->getValue ());
    // Leaves the wheel as the source with a minimum amount of zero, so the knob should stand at lo
    // + (set - lo) * level. On a range of 0 to 1 the set value is 0.6, and half a wheel gives 0.3.
    badge.modulationOn = true;
    badge.wheelActive = true;
    badge.minAmount = 0.0f;
    badge.invertActive = false;

    auto& levels = processor->modulationSourceLevels;
    levels.wheel.store (0.0f);
    tick ();
    EXPECT_NEAR (k.knob->getValue (), lo, 1.0e-4) << "no level: the range minimum";
    levels.wheel.store (1.0f);
    tick ();
    EXPECT_NEAR (k.knob->getValue (), setPlain, 1.0e-4) << "full level: the set value";
    levels.wheel.store (0.5f);
    tick ();
    // The knob shows the modulated position while the parameter keeps the set value, so each new
    // level is applied to the same starting point.
    EXPECT_NEAR (k.knob->getValue (), lo + (setPlain - lo) * 0.5, 1.0e-3);

    badge.invertActive = true;
    levels.wheel.store (1.0f);
    tick ();
    EXPECT_NEAR (k.knob->getValue (), lo, 1.0e-4) << "inverted, full level: the range minimum";
    badge.invertActive = false;

    // A tick sooner than 100 ms after the last pass leaves the knob alone.
    levels.wheel.store (0.0f);
    tick (33);
    EXPECT_NEAR (k.knob->getValue (), lo, 1.0e-4);
    // The knob already stands at the minimum, so the first short tick alone would prove little.
    // With the wheel up and only 66 ms gone it must still wait; the next 67 ms bring the total to
    // 133 and it moves.
    levels.wheel.store (1.0f);
    tick (33);
    EXPECT_NEAR (k.knob->getValue (), lo, 1.0e-4);
    tick (67);
    EXPECT_NEAR (k.knob->getValue (), setPlain, 1.0e-4);

    // While the full-window flag is set nothing follows; within 100 ms of
    // its clearing the knob does again.
    e.visualizationFullscreen = true;
    levels.wheel.store (0.0f);
    tick ();
    EXPECT_NEAR (k.knob->getValue (), setPlain, 1.0e-4);
    e.visualizationFullscreen = false;
    tick ();
    EXPECT_NEAR (k.knob->getValue (), lo, 1.0e-4);

    // A knob waiting for a MIDI controller keeps its value.
    levels.wheel.store (1.0f);
    tick ();
    // Learning is started in the processor as well as marked on the badge, and the mark must still
    // be there after the tick.
    ASSERT_NE (processor->startMidiLearn ("filterCutoff", "filterCutoffMode"), nullptr);
    badge.midiLearnActive = true;
    levels.wheel.store (0.0f);
    tick ();
    // The wheel has dropped to zero, so a knob that still followed would be at the minimum by now.
    EXPECT_NEAR (k.knob->getValue (), setPlain, 1.0e-4);
    EXPECT_TRUE (badge.midiLearnActive);
}

TEST_F (EditorMainAndOperatorsPages, ShortcutsInThePlugin)
{
    auto& e = open (false);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    // The key only stores a step for later. No tick follows, so the value can still be read.
    EXPECT_EQ (e.pendingPresetStep, -1);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    // The latest press replaces the waiting one. Were they added up, Left and then Right would
    // give 0.
    EXPECT_EQ (e.pendingPresetStep, 1);

    processor->currentPreset.name = "Init";
    // A factory preset makes the deletion stop with a message, so no confirmation has to be
    // answered here.
    processor->currentPreset.isFactory.store (true);
    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('R', ctrlShift, 'R')));
    ASSERT_NE (e.toast, nullptr);
    EXPECT_EQ (e.toast->title, "Delete unavailable");
    EXPECT_EQ (e.toast->message, "\"Init\" is a factory preset and is read-only. Only presets you saved yourself can "
                                 "be deleted.");

    // The key code is 0 and only the character is set, so the shortcut has to be recognised by the
    // character typed and not by a key position.
    const juce::KeyPress section (0, juce::ModifierKeys (), static_cast<juce::juce_wchar> (0xa7));
    EXPECT_TRUE (e.keyPressed (section));
    EXPECT_TRUE (e.shortcutsVisible);
    int headings = 0, rows = 0;
    // The list mixes headings with shortcuts, so the two are counted apart. The standalone program
    // has two shortcuts more.
    for (const auto& row : e.shortcutRows)
        (row.heading ? headings : rows)++;
    EXPECT_EQ (headings, 1);
    EXPECT_EQ (rows, 2);
    EXPECT_TRUE (e.keyPressed (section));
    EXPECT_FALSE (e.shortcutsVisible);

    // No live export in the plug-in: "*" and Space go to the on-screen
    // keyboard, which has no use for them.
    EXPECT_EQ (e.liveExportButton, nullptr);
    ASSERT_NE (e.virtualKeyboard, nullptr);
    EXPECT_FALSE (e.virtualKeyboard->isVisible ());
    // Compared with the keyboard's own answer and not with a fixed value, since the point is that
    // the key is passed on.
    EXPECT_EQ (e.keyPressed (juce::KeyPress ('8', juce::ModifierKeys::shiftModifier, '*')),
               e.virtualKeyboard->keyPressed (juce::KeyPress ('8', juce::ModifierKeys::shiftModifier, '*')));
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

TEST_F (EditorMainAndOperatorsPages, ShortcutsInTheStandaloneProgram)
{
    auto& e = open (true);
    int headings = 0, rows = 0;
    for (const auto& row : e.shortcutRows)
        (row.heading ? headings : rows)++;
    EXPECT_EQ (headings, 1);
    EXPECT_EQ (rows, 4);

    ASSERT_NE (e.liveExportButton, nullptr);
    int clicks = 0;
    // Replaces the button's click handler, so the clicks can be counted without opening a file
    // dialog.
    e.liveExportButton->onClick = [&clicks] { ++clicks; };
    // Space starts nothing while idle.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // A click may be posted and not made at once, so the loop runs before the count is trusted to
    // be zero.
    runMessageLoop (50);
    EXPECT_EQ (clicks, 0);

    // While recording, Ctrl+R is one click on the live-export button.
    e.liveExportButton->setToggleState (true, juce::dontSendNotification);
    // The shortcut must act as one click in full: the handler runs once and the toggle ends up
    // off.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('R', juce::ModifierKeys::ctrlModifier, 'r')));
    runMessageLoop (100);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (e.liveExportButton->getToggleState ());
    ASSERT_NE (e.toast, nullptr);
    EXPECT_EQ (e.toast->title, "Recording stopped");

    // The RECORD button follows the hidden button on the next tick.
    tick ();
    EXPECT_EQ (e.recordButton->text, "RECORD (* / SPACE STOP)");
    e.liveExportButton->setToggleState (true, juce::dontSendNotification);
    tick ();
    EXPECT_EQ (e.recordButton->text, "STOP RECORDING (* / SPACE)");
    EXPECT_TRUE (e.recordButton->selected);
    e.liveExportButton->setToggleState (false, juce::dontSendNotification);
}

TEST_F (EditorMainAndOperatorsPages, CountInShowsThreeTwoOneGo)
{
    auto& e = open (true);
    // A running device: the recorder only starts at a known rate.
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    const auto file = home.home.getChildFile ("take.wav");
    // Goes directly to the count-in, past the dialog and the button. The times below are counted
    // from this call.
    e.startLiveExportCountIn (file);
    EXPECT_EQ (e.toast->title, "3");
    tick (999);
    EXPECT_EQ (e.toast->title, "3");
    tick (1);
    EXPECT_EQ (e.toast->title, "2");
    // A stall: the overdue step follows on the next tick, counted from the deadline.
    tick (1500);
    // The step was due at 2000 ms and is shown at 2500. The following one stays due at 3000: 1 ms
    // more changes nothing, and the 499 after it reach GO.
    EXPECT_EQ (e.toast->title, "1");
    tick (1);
    EXPECT_EQ (e.toast->title, "1");
    tick (499);
    EXPECT_EQ (e.toast->title, "GO");
    EXPECT_EQ (e.toast->message, "Recording started\n" + file.getFullPathName ());
    EXPECT_EQ (e.liveExportCountIn, 0);
    e.stopLiveExport ();
    EXPECT_EQ (e.toast->title, "Recording stopped");
}

TEST_F (EditorMainAndOperatorsPages, BypassGreysEveryCardAndRestoresTheAccent)
{
    auto& e = open (true);
    // Builds a small effect card by hand with the parts whose colours are checked, so the test
    // does not depend on any particular effect being loaded.
    auto card = std::make_unique<EffectGroup> ();
    card->title = std::make_unique<juce::Label> ("", "Delay");
    card->removeButton = std::make_unique<MinimalCloseButton> (e.accentColours.primary);
    card->expandButton = std::make_unique<MinimalCaretButton> (false, e.accentColours.primary);
    card->infoButton = std::make_unique<CardInfoButton> (e.accentColours.primary);
    for (const char* caption : {"Mix", "Time"})
    {
        // The knob's parts are held by unique pointers, so it is moved into the card and not
        // copied.
        ParamKnob k;
        k.caption = std::make_unique<juce::Label> ("", caption);
        k.knob = std::make_unique<juce::Slider> ();
        k.badge = std::make_unique<ThreeStateModButton> ();
        k.badge->modulationOn = true;
        card->knobs.push_back (std::move (k));
    }
    card->knobs[1].badge->modulationOn = false; // its own badge is off
    e.effectGroups.push_back (std::move (card));
    // The list holds pointers, so this reference stays valid even if the list itself moves its
    // entries.
    auto& c = *e.effectGroups.back ();
    const juce::Colour grey (0xff6a6e76);

    // No tick() follows: the new look has to come with the parameter change itself.
    setPlain ("effectsEnabled", 0.0f);
    EXPECT_EQ (c.title->findColour (juce::Label::textColourId), grey);
    EXPECT_EQ (c.removeButton->colour, grey);
    EXPECT_EQ (c.expandButton->colour, grey);
    EXPECT_EQ (c.infoButton->colour, grey);
    for (auto& k : c.knobs)
        EXPECT_EQ (k.caption->findColour (juce::Label::textColourId), grey);
    EXPECT_FALSE (e.navBar.effectsButton->activeLook);

    setPlain ("effectsEnabled", 1.0f);
    // The title returns to the secondary accent and the other parts to the primary one, so
    // restoring needs more than a single colour.
    EXPECT_EQ (c.title->findColour (juce::Label::textColourId), e.accentColours.secondary);
    EXPECT_EQ (c.removeButton->colour, e.accentColours.primary);
    EXPECT_EQ (c.infoButton->colour, e.accentColours.primary);
    EXPECT_EQ (c.knobs[0].caption->findColour (juce::Label::textColourId), e.accentColours.primary);
    // The second knob was grey on its own account before the bypass. Restoring must look at each
    // badge and not simply colour every caption.
    EXPECT_EQ (c.knobs[1].caption->findColour (juce::Label::textColourId), grey);
    EXPECT_TRUE (e.navBar.effectsButton->activeLook);
}
TEST_F (EditorMainAndOperatorsPages, DoubleClickResetsTheLevelsToZeroDecibelsInOneGesture)
{
    auto& e = open (true);
    for (auto* knob : {&e.volumeKnob, &e.instrumentLevelKnob})
    {
        auto* parameter = processor->getParameter (knob->parameterId);
        ASSERT_NE (parameter, nullptr);
        // Starts away from zero, so the reset is a real change and its notification can be
        // counted.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (-12.0f));
        // A host records what lies between a gesture's start and end as one edit, so the starts,
        // ends and values are counted separately.
        struct Gestures : juce::AudioProcessorParameter::Listener
        {
            void parameterValueChanged (int, float) override { ++values; }
            void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
            int begins = 0, ends = 0, values = 0;
        } log;
        parameter->addListener (&log);
        ASSERT_TRUE (knob->badge->onDoubleClick != nullptr);
        knob->badge->onDoubleClick ();
        // The log goes out of scope at the end of each round, so the parameter must not keep a
        // pointer to it.
        parameter->removeListener (&log);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue ()), 0.0f) << knob->parameterId;
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_EQ (log.values, 1);
        // The level knobs take Wheel and Expression only.
        EXPECT_FALSE (knob->badge->atAvailable);
        EXPECT_FALSE (knob->badge->lfoAvailable);
        EXPECT_FALSE (knob->badge->minAvailable);
    }
}

TEST_F (EditorMainAndOperatorsPages, LfoWaveformDrivesTheIconAndTheRateKnob)
{
    auto& e = open (true);
    auto* waveform = dynamic_cast<juce::AudioParameterChoice*> (processor->getParameter ("lfoWaveform"));
    ASSERT_NE (waveform, nullptr);
    setPlain ("lfoWaveform", 0.0f);
    EXPECT_EQ (e.lfoWaveformIcon->waveform, 0);
    // The first waveform choice leaves the rate without effect on the display: its badge is off
    // and its caption grey, as for an unused control.
    EXPECT_FALSE (e.lfoRateKnob.badge->modulationOn);
    EXPECT_EQ (e.lfoRateKnob.caption->findColour (juce::Label::textColourId), juce::Colour (0xff6a6e76));
    setPlain ("lfoWaveform", 3.0f);
    // The icon has its own numbering, which is not the choice's index: choice 3 is drawn as
    // waveform 4.
    EXPECT_EQ (e.lfoWaveformIcon->waveform, 4);
    EXPECT_TRUE (e.lfoRateKnob.badge->modulationOn);
    EXPECT_EQ (e.lfoRateKnob.caption->findColour (juce::Label::textColourId), juce::Colour (0xff349aba));
    // A tap on the badge steps the waveform and wraps from the last choice.
    setPlain ("lfoWaveform", static_cast<float> (waveform->choices.size () - 1));
    e.lfoRateKnob.badge->onBodyClick ();
    EXPECT_EQ (waveform->getIndex (), 0);
    e.lfoRateKnob.badge->onBodyClick ();
    EXPECT_EQ (waveform->getIndex (), 1);
}

TEST_F (EditorMainAndOperatorsPages, OnlyMainOperatorsAndTheEffectsHeaderHavePageLists)
{
    auto& e = open (true);
    // The lists count from zero, so Main is entry 0, Operators entry 2 and the effects page entry
    // 3.
    EXPECT_FALSE (e.pageComponents[0].empty ());
    EXPECT_FALSE (e.pageComponents[2].empty ());
    // The effects list holds its header row only: the cards come and go.
    EXPECT_EQ (e.pageComponents[3], (std::vector<juce::Component*>{e.bypassButton.get (), e.bypassLabel.get ()}));
    // These lists exist but hold nothing, so showing or hiding a page through them has no effect
    // on any component.
    for (size_t list : {1u, 4u, 5u, 6u, 7u})
        EXPECT_TRUE (e.pageComponents[list].empty ()) << list;
    // The meter belongs to the Main list but stays hidden there.
    const auto& main = e.pageComponents[0];
    // Being in a page's list is not enough to be seen, so membership and visibility are checked
    // separately.
    EXPECT_NE (std::find (main.begin (), main.end (), e.outputMeter.get ()), main.end ());
    e.showPage (mainPageIndex);
    EXPECT_FALSE (e.outputMeter->isVisible ());
    // Glide and Vel Range leave with the Main page.
    e.showPage (operatorsPageIndex);
    EXPECT_FALSE (e.glideKnob.knob->isVisible ());
    EXPECT_FALSE (e.velocityRangeKnob.knob->isVisible ());
    EXPECT_FALSE (e.cardInfoButtons[0]->isVisible ());
}
} // namespace
} // namespace kelvo
