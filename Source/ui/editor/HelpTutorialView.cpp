/*
 * Shows a three-page guide in which live widgets and display-only copies sit beside explanatory
 * text. The constructor builds the widgets once. From then on setPage changes the page and calls
 * resized, which hides the page-specific widgets, places those of the current page and records the
 * text rectangles in geometry. Painting reads those rectangles back, so the layout has to run
 * before paint and the two must agree on row order. The knob with its badge and the effect card
 * react to the mouse, while the other copies ignore clicks. Texts are written in touch wording and
 * turned into mouse wording as they are drawn.
 */
#include "ui/editor/HelpTutorialView.h"

#include "processor/UserSettingsFiles.h"
#include "ui/editor/EditorLayoutHelpers.h"

#include <cmath>

namespace kelvo
{
namespace
{
// One row of the badge table. The tag and name are drawn as they stand, and only the description
// passes through toMouseWording.
struct BadgeRow
{
    const char* tag;
    const char* name;
    const char* description;
};

// The nine badge chips of the first page, in the order they are listed.
const std::array<BadgeRow, 9>& badgeRows ()
{
    // The array size is fixed at nine: an extra row fails to compile, while a missing one would
    // leave null pointers at the end. badgeTable divides its height by a literal 9, so that number
    // has to change together with this size.
    static const std::array<BadgeRow, 9> rows{{
        {"PRS", "Pressure",
         "Aftertouch, poly aftertouch or MPE pressure: pressing harder on a held key moves the knob."},
        {"SLD", "Slide", "Sliding your finger along an MPE key moves the knob."},
        {"WHL", "Wheel", "The mod wheel moves the knob."},
        {"EXP", "Expression", "An expression control moves the knob."},
        {"VEL", "Velocity", "How hard you strike each note moves the knob."},
        {"SWL", "Swell", "Each note sweeps the knob from the first number to the second."},
        {"LFO", "LFO", "The LFO moves the knob back and forth."},
        {"LRN", "MIDI Learn",
         "Double-tap, then turn a knob on your controller: the badge shows its CC, e.g. C14. Tap ... to cancel "
         "learning. Tap an assigned badge to switch it off and on."},
        {"INV", "Invert", "Shown once a badge is lit. Reverses the direction in which the badges move the knob."},
    }};
    return rows;
}

// Stored in touch wording like the other help texts. New text should use "tap" in a form that
// toMouseWording knows, or it will reach the screen unconverted.
const char* const knobsIntroText =
    "Drag to turn. Depending on the knob, tapping the dial either switches it off or on, or cycles through its "
    "available modes. Tap a badge to light it: a lit badge moves the knob between the two numbers under it, from "
    "the first one to the second, the value you set. Tap a number to choose which one the dial sets; double-tap it "
    "to type.";

// Indexed by row. The order must match the rows in resized: effect name, preset name, expand, the
// two move arrows, the two insert buttons, remove, Mix knob.
const char* const effectRowTexts[7] = {
    "Tap the effect name for the full list.",
    "Use the arrows or tap the preset name for the full list.",
    "Open or close the extra controls.",
    "Move the effect earlier or later in the chain.",
    "Insert an effect before or after this one.",
    "Remove the effect.",
    "Tap the Mix knob centre to switch the effect off or on.",
};

// Same order as pinAndDiceTextAreas in resized: effects pin, sequencer pin, random sound, random
// preset. paintButtonsPage indexes this array by the number of areas, so it needs at least one
// text for each.
const char* const pinAndDiceTexts[4] = {
    "Pinning Effects keeps your effects when you change presets. Tap the pin to toggle it.",
    "Pinning Sequencer keeps Keyboard, Arp and Sequencer settings when you change presets.",
    "A new sound from random values.",
    "A random preset from the whole library.",
};

// All three arguments must have one type, which is why callers cast before mixing int and float.
// The low bound is tested first, so it wins for a value below both bounds.
template <typename N> N clampTo (N value, N low, N high)
{
    return value < low ? low : (value > high ? high : value);
}

// Makes a copy ignore the mouse. The first false covers the component itself and the second its
// children, so buttons inside a copy do not react either.
void displayOnly (juce::Component& c)
{
    c.setInterceptsMouseClicks (false, false);
}

void removeTextBox (juce::Slider& knob)
{
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}
} // namespace

// The order in the body matters. The final setPage (0) runs resized, which uses mixKnobDemo
// without a null check, so that knob has to exist by then. The view may still have no size at that
// point, and computeGeometry copes by clamping its lengths to zero or to fixed minimums.
HelpTutorialView::HelpTutorialView (const AccentColours& colours, std::vector<int> pageButtonKinds)
    : accent (colours.primary), previousButton ("<", colours.primary), nextButton (">", colours.primary),
      doneButton ("DONE", colours.primary), settingsDemo (colours.primary), scopeDemo (colours.primary),
      keysDemo (colours.primary), logoDemo (colours.primary), effectsPinDemo (3, colours.primary),
      sequencerPinDemo (12, colours.primary), randomSoundDemo (colours.primary), randomPresetDemo (colours.primary),
      effectCard (colours), effectNameDemo ("CHORUS", colours.primary), presetNameDemo ("WIDE", colours.primary),
      expandDemo (false, colours.primary), moveEarlierDemo (true, colours.primary),
      moveLaterDemo (false, colours.primary), insertBeforeDemo (colours.primary), insertAfterDemo (colours.primary),
      removeDemo (colours.primary)
{
    // 2. The two arrows only turn the page.
    previousButton.arrowDirection = -1;
    nextButton.arrowDirection = 1;
    // No range check is needed here, because setPage clamps the index: page - 1 on the first page
    // simply stays at 0.
    previousButton.onClick = [this] { setPage (page - 1); };
    nextButton.onClick = [this] { setPage (page + 1); };
    previousButton.setTooltip ("Previous page");
    nextButton.setTooltip ("Next page");
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    // onDone is looked up at click time, so it can be assigned after construction. With no handler
    // set, the click does nothing.
    doneButton.onClick = [this]
    {
        if (onDone)
            onDone ();
    };
    // Added without being made visible; setPage shows it on the last page.
    addChildComponent (doneButton);

    // 3. A live knob with a lit Pressure badge.
    {
        knobDemo.caption = makeBoldCentredLabel ("CUTOFF");
        auto knob = std::make_unique<RangeArcKnob> ();
        styleArcKnob (*knob, colours);
        removeTextBox (*knob);
        // The range has to come before the value. A slider limits setValue to its current range,
        // and the default one ends at 10, so 70 would be cut down if these two lines were swapped.
        knob->setRange (0.0, 100.0, 1.0);
        knob->setValue (70.0, juce::dontSendNotification);
        auto badge = std::make_unique<ThreeStateModButton> ();
        // The badge holds plain pointers to the knob. They stay valid when both unique_ptrs move
        // into knobDemo below, since a move hands over ownership and leaves the object at its
        // address.
        badge->linkedKnob = knob.get ();
        badge->rangeDisplay = knob.get ();
        badge->updateRangeDisplay ();
        badge->resized ();
        badge->setAccentColour (accent);
        badge->showKnobValue = true;
        badge->setAftertouchAvailable (true);
        badge->setSlideAvailable (true);
        badge->wheelAvailable = true;
        badge->expressionAvailable = true;
        badge->setVelocityAvailable (true);
        badge->setSwellAvailable (true);
        badge->setLfoAvailable (true);
        badge->setMinAvailable (true);
        badge->setModulationOn (true);
        badge->atActive = true;
        badge->refreshActiveState ();
        badge->updateRangeDisplay ();
        badge->updateLabelColours ();
        badge->repaint ();
        badge->setLiveModulation (0.25f, 0.7f);

        auto* slider = knob.get ();
        showKnobPositionOnBadge (*slider, *badge);
        slider->setColour (juce::Slider::thumbColourId, colours.primary);
        slider->setColour (juce::Slider::rotarySliderFillColourId, colours.secondary);
        slider->setColour (juce::Slider::rotarySliderOutlineColourId, colours.tertiary);
        knobDemo.caption->setColour (juce::Label::textColourId, colours.primary);
        knobDemo.knob = std::move (knob);
        knobDemo.badge = std::move (badge);
        addAndMakeVisible (*knobDemo.caption);
        addAndMakeVisible (*knobDemo.knob);
        addAndMakeVisible (*knobDemo.badge);
    }

    // 4. One display copy of each page button of the bar.
    for (const int kind : pageButtonKinds)
    {
        // The copies keep the order of pageButtonKinds, and resized lists them in that order,
        // taking each text from the button's own icon value.
        auto button = std::make_unique<PageNavButton> (kind, accent);
        displayOnly (*button);
        addAndMakeVisible (*button);
        pageButtons.push_back (std::move (button));
    }

    // 5. Header copies, the two lit pins and the dice.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&settingsDemo, &scopeDemo, &keysDemo, &logoDemo})
    {
        displayOnly (*c);
        addAndMakeVisible (c);
    }
    // Both pins have the same type, so a bare brace list with auto* works and keeps access to the
    // pin's own methods. The mixed list above has to name juce::Component* because its element
    // types differ.
    for (auto* pin : {&effectsPinDemo, &sequencerPinDemo})
    {
        displayOnly (*pin);
        pin->enablePowerToggle ();
        pin->setPowerOn (true);
        pin->indicatorPlacement = 1;
        addAndMakeVisible (*pin);
    }
    for (auto* dice : {&randomSoundDemo, &randomPresetDemo})
    {
        displayOnly (*dice);
        addAndMakeVisible (*dice);
    }

    // 6. The selectors look like the card's own.
    presetNameDemo.createArrowButtons ();
    {
        auto nameStyle = makeBoldCentredLabel ("CHORUS");
        nameStyle->setColour (juce::Label::textColourId, colours.primary);
        effectNameDemo.useLabelStyle (*nameStyle);
        juce::Label presetStyle;
        presetStyle.setFont (juce::Font (8.0f, juce::Font::bold));
        presetStyle.setColour (juce::Label::textColourId, colours.secondary);
        presetNameDemo.useLabelStyle (presetStyle);
    }

    // 7. Framed like the buttons of a real card.
    for (auto* caret : {&expandDemo, &moveEarlierDemo, &moveLaterDemo})
        caret->framed = true;
    for (auto* add : {&insertBeforeDemo, &insertAfterDemo})
        add->framed = true;
    removeDemo.framed = true;

    // 8. The small Mix knob beside its sentence.
    mixKnobDemo = std::make_unique<RangeArcKnob> ();
    // Same preparation as the large knob: no text box, and the range set before the value. Unlike
    // that one, this knob is made display-only in the next step.
    styleArcKnob (*mixKnobDemo, colours);
    removeTextBox (*mixKnobDemo);
    mixKnobDemo->setRange (0.0, 100.0, 1.0);
    mixKnobDemo->setValue (50.0, juce::dontSendNotification);

    // 9. The page-2 copies show only; the demo card is live.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &effectNameDemo, &presetNameDemo, &expandDemo, &moveEarlierDemo, &moveLaterDemo, &insertBeforeDemo,
             &insertAfterDemo, &removeDemo, mixKnobDemo.get ()})
    {
        displayOnly (*c);
        addAndMakeVisible (c);
    }
    addAndMakeVisible (effectCard);

    // 10.
    setPage (0);
}

HelpTutorialView::~HelpTutorialView ()
{
    // Members are destroyed after this body has run. Clearing the callbacks first means none of
    // them can reach a member that is already gone.
    if (knobDemo.knob != nullptr)
        knobDemo.knob->onValueChange = nullptr;
    previousButton.onClick = nullptr;
    nextButton.onClick = nullptr;
    doneButton.onClick = nullptr;
}

juce::File HelpTutorialView::helpSeenFile ()
{
    return settingsFile ("Kelvo Vorrel-help-seen.txt");
}

// Replaces whole words only. The text is split into runs of letters, and everything else is copied
// unchanged. "Double-tap, then" becomes "Double-click, then" because the hyphen ends the first
// run, while a longer word that merely contains "tap" is left alone. The match is case-sensitive,
// so capitals need their own table entries; "TAP" would not be converted.
juce::String HelpTutorialView::toMouseWording (const juce::String& text)
{
    static const std::pair<const char*, const char*> words[] = {
        {"tap", "click"},         {"Tap", "Click"},         {"tapping", "clicking"}, {"Tapping", "Clicking"},
        {"tapped", "clicked"},    {"Tapped", "Clicked"},    {"taps", "clicks"},      {"Taps", "Clicks"},
    };
    juce::String result;
    // Only reserves space, as a replacement is longer than the word it replaces. Longer results
    // still grow as needed.
    result.preallocateBytes (text.getNumBytesAsUTF8 () + 16);
    auto p = text.getCharPointer ();
    while (!p.isEmpty ())
    {
        if (!juce::CharacterFunctions::isLetter (*p))
        {
            result += *p;
            ++p;
            continue;
        }
        juce::String word;
        while (!p.isEmpty () && juce::CharacterFunctions::isLetter (*p))
        {
            word += *p;
            ++p;
        }
        for (const auto& [touch, mouse] : words)
            if (word == touch)
            {
                word = mouse;
                break;
            }
        result += word;
    }
    return result;
}

juce::String HelpTutorialView::pageIndicatorText () const
{
    return juce::String (page + 1) + " / " + juce::String (numPages);
}

juce::String HelpTutorialView::pageTitle () const
{
    // Sized by numPages, so raising that number without adding a title would leave a null entry
    // here. A new page also needs its own branch in resized and in paint, where the last else
    // takes any page other than 0 and 1.
    static const char* const titles[numPages] = {"EASILY ASSIGN THE KNOBS", "BUTTONS, PINS AND DICE", "EFFECTS"};
    return titles[juce::jlimit (0, numPages - 1, page)];
}

juce::String HelpTutorialView::pageButtonText (int iconKind)
{
    // Indexed by the button's icon kind, so entries must keep their positions. Kinds outside 0 to
    // 14 give an empty string. The wording is still for touch here; paintButtonsPage converts it.
    static const char* const texts[15] = {
        "Browse - find and load presets.",
        "Main - the controls you reach for first.",
        "Instrument - the rest of the sound's controls.",
        "Effects - the effect chain. Tap it again to switch all effects off or on.",
        "Keyboard - play on screen.",
        "Settings - MIDI and MPE input, audio.",
        "Sample - the sample's own page.",
        "Kit - the kit's own page.",
        "Instrument - simple settings for the whole sound; they scale all operators at once.",
        "Routing - operator routing, if you wish to tweak more.",
        "",
        "Arp - the arpeggiator.",
        "Sequencer - the step sequencer.",
        "Keyboard - play on screen.",
        "Help - this guide.",
    };
    return iconKind >= 0 && iconKind < 15 ? juce::String (texts[iconKind]) : juce::String ();
}

// Any index is accepted and clamped, so a caller cannot leave the valid pages. The direct call to
// resized is needed because turning a page does not change the component's size, so no layout
// would follow by itself.
void HelpTutorialView::setPage (int index)
{
    page = juce::jlimit (0, numPages - 1, index);
    previousButton.setEnabled (page != 0);
    nextButton.setEnabled (page < numPages - 1);
    // Dims an arrow that has nowhere to go, based on the enabled state set just above.
    previousButton.setAlpha (previousButton.isEnabled () ? 1.0f : 0.3f);
    nextButton.setAlpha (nextButton.isEnabled () ? 1.0f : 0.3f);
    doneButton.setVisible (page == numPages - 1);
    resized ();
    repaint ();
}

// Adds or removes one entry of the button list. That can change the number of rows and so every
// position on that page, hence the full layout. The repaint is needed because the list texts are
// drawn by this view and not by child components.
void HelpTutorialView::setVisualizationAvailable (bool available)
{
    showsVisualizationButton = available;
    resized ();
    repaint ();
}

void HelpTutorialView::setPerformanceKeysAvailable (bool available)
{
    showsPerformanceKeysButton = available;
    resized ();
    repaint ();
}

void HelpTutorialView::setLogoImage (juce::Image image)
{
    logoDemo.setImage (std::move (image));
}

// Derives the measures that layout and painting share, inside a 16 pixel margin. For a view of 800
// by 600, W is 768 and H is 568, the title height T is 22, content starts at Y = 16 + 22 + 12 = 50
// and the arrows are 42. That leaves U = 534 - 42 - 8 = 484, so content ends at 534, 8 pixels
// above the arrows at 542.
void HelpTutorialView::computeGeometry ()
{
    auto& m = geometry;
    m.W = juce::jmax (0, getWidth () - 32);
    m.H = juce::jmax (0, getHeight () - 32);
    m.T = static_cast<int> (std::nearbyint (clampTo (static_cast<float> (m.H) / 20.0f, 16.0f, 22.0f)));
    m.Y = 16 + m.T + 12;
    // Height from the content top to the bottom margin. It is zero when the title alone uses up
    // the view, which in turn makes U zero.
    const int B = juce::jmax (0, 16 + m.H - m.Y);
    m.arrowSize = clampTo (m.H / 12, 28, 42);
    m.U = juce::jmax (0, B - m.arrowSize - 8);
}

// Places the widgets of the current page and fills the rectangles that paint reads. It is also
// called directly when the page or the available buttons change, so it must give the same result
// when run repeatedly at one size.
void HelpTutorialView::resized ()
{
    computeGeometry ();
    auto& m = geometry;
    const int W = m.W, H = m.H, Y = m.Y, U = m.U, s = m.arrowSize;

    // 1. Arrows; every page's copies start hidden.
    previousButton.setBounds (16 + W / 2 - 40 - s, 16 + H - s, s, s);
    nextButton.setBounds (16 + W / 2 + 40, 16 + H - s, s, s);
    {
        // Right-aligned in the arrows' row, never over the next arrow.
        const int doneWidth = juce::jmin (juce::jmax (s, 96), juce::jmax (0, 16 + W - nextButton.getRight () - 8));
        // The button is at least 96 wide where there is room, and shrinks to keep 8 pixels from
        // the next arrow. With W = 200 and arrows of 28, that arrow ends at 184, so 216 - 184 - 8
        // = 24 pixels remain.
        doneButton.setBounds (16 + W - doneWidth, 16 + H - s, doneWidth, s);
    }
    for (auto& b : pageButtons)
        b->setVisible (false);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&settingsDemo, &scopeDemo, &keysDemo, &logoDemo,
                                                                      &effectsPinDemo, &sequencerPinDemo})
        c->setVisible (false);
    // These lists are appended to below, so without clearing them each layout would add its
    // entries to the old ones.
    knobCards.clear ();
    m.listTextAreas.clear ();
    m.listTexts.clear ();
    // Stays empty on the other pages. badgeTable reads the width of this cell, so its columns are
    // right only after page 0 has been laid out.
    m.knobCell = {};

    // 2. The knob demo on page 0.
    for (juce::Component* c : std::initializer_list<juce::Component*>{knobDemo.caption.get (), knobDemo.knob.get (),
                                                                      knobDemo.badge.get ()})
        if (c != nullptr)
            c->setVisible (page == 0);
    if (page == 0)
    {
        // Height of the intro text plus an 8 pixel gap. paintKnobsPage and badgeTable repeat the
        // same clamp of U / 7, so the three must be changed together or the knob and the table
        // will no longer line up with the intro.
        const int V = juce::jmin (U, clampTo (U / 7, 44, 64) + 8);
        // Keeps the cell at 114 to 119 and limits it to a third of the width. With U = 484 and V =
        // 72, the height would allow 394, but W / 3 = 256 is smaller, so the cell becomes 256 by
        // 267 and is centred in the space below the intro.
        const int w = juce::jmax (0, juce::jmin ((U - V) * 114 / 119, W / 3));
        const int h = w * 119 / 114;
        m.knobCell = {16, Y + V + (U - V - h) / 2, w, h};
        KnobCardList cards;
        layoutScaledKnobCell (knobDemo, m.knobCell, cards);
        for (const auto& r : cards)
            knobCards.push_back (r);
    }

    // 3.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &randomSoundDemo, &randomPresetDemo, &effectNameDemo, &presetNameDemo, &expandDemo, &moveEarlierDemo,
             &moveLaterDemo, &insertBeforeDemo, &insertAfterDemo, &removeDemo, mixKnobDemo.get ()})
        c->setVisible (false);
    // The card is only hidden, not rebuilt, so whatever the user changed on it is still there
    // after turning the pages.
    effectCard.setVisible (page == 2);

    if (page == 1)
    {
        // 4. The buttons list, filled column by column.
        std::vector<juce::Component*> entries{&logoDemo};
        // Each entry needs its text pushed in the same step, since component, text and rectangle
        // are matched by index alone.
        m.listTexts.push_back ("Logo - tap to switch the sound off; tap again to switch it back on.");
        for (auto& b : pageButtons)
        {
            entries.push_back (b.get ());
            m.listTexts.push_back (pageButtonText (b->icon));
        }
        entries.push_back (&settingsDemo);
        m.listTexts.push_back ("Settings - MIDI and MPE input, audio.");
        if (showsVisualizationButton)
        {
            entries.push_back (&scopeDemo);
            m.listTexts.push_back ("Visualization - watch the sound react to your playing.");
        }
        if (showsPerformanceKeysButton)
        {
            entries.push_back (&keysDemo);
            m.listTexts.push_back ("Keys - show or hide the performance keys below the pages.");
        }
        const int L = juce::jmin (U, U * 7 / 10);
        const int N = static_cast<int> (entries.size ());
        const int C = W > 560 ? 2 : 1;
        // Rounds up so that the last entries get a row too. Nine entries in two columns give (9 +
        // 1) / 2 = 5 rows; entries 0 to 4 fill the first column and entry 5 starts the second. The
        // lower limit of 1 keeps the division below valid.
        const int R = juce::jmax (1, (N + C - 1) / C);
        const int r = L / R;
        const int i = clampTo (r - 4, 18, 34);
        const int c = W / C;
        m.listRowHeight = r;
        for (int k = 0; k < N; ++k)
        {
            const int column = k / R, row = k % R;
            const juce::Rectangle<int> icon (16 + column * c, Y + row * r + (r - i) / 2, i, i);
            entries[(size_t)k]->setBounds (icon);
            entries[(size_t)k]->setVisible (true);
            // The text starts 10 pixels after the icon and stops 4 before the next column: 10 + (c
            // - i - 14) + i = c - 4.
            m.listTextAreas.push_back ({icon.getX () + i + 10, Y + row * r, juce::jmax (0, c - i - 14), r});
        }

        // 5. Pins and dice below the list.
        const int P = juce::jmin (U, U * 3 / 10);
        // Measured up from the bottom of the content area. The list takes at most 70 percent of U
        // and this block at most 30, both rounded down, so the two cannot overlap.
        const int Q = Y + U - P;
        const int q = P / 2;
        const int j = clampTo (q - 4, 18, 34);
        const int G = W / 2;
        effectsPinDemo.setBounds (16, Q + (q - j) / 2, j + 15, j);
        sequencerPinDemo.setBounds (16, Q + q + (q - j) / 2, j + 15, j);
        randomSoundDemo.setBounds (16 + G, Q + (q - j) / 2, j, j);
        randomPresetDemo.setBounds (16 + G, Q + q + (q - j) / 2, j, j);
        // The texts start 10 pixels after their icon. The pins are 15 wider than they are high,
        // which is why the first two use j + 25 and the dice j + 10. Each text ends 8 pixels
        // before its half of the page does. The order must match pinAndDiceTexts.
        m.pinAndDiceTextAreas = {juce::Rectangle<int> (16 + j + 25, Q, juce::jmax (0, G - j - 33), q),
                                 juce::Rectangle<int> (16 + j + 25, Q + q, juce::jmax (0, G - j - 33), q),
                                 juce::Rectangle<int> (16 + G + j + 10, Q, juce::jmax (0, G - j - 18), q),
                                 juce::Rectangle<int> (16 + G + j + 10, Q + q, juce::jmax (0, G - j - 18), q)};
        for (juce::Component* c2 : std::initializer_list<juce::Component*>{&effectsPinDemo, &sequencerPinDemo,
                                                                           &randomSoundDemo, &randomPresetDemo})
            c2->setVisible (true);
    }

    if (page == 2)
    {
        // 6. The demo card, scaled into the upper part, and seven rows.
        const int K = juce::jmin (U, U * 45 / 100);
        // The smaller ratio wins, so the whole card fits without distortion. With K = 217 and W =
        // 768 that is 217 / 151, about 1.44, rather than 768 / 418. The floor of 0.01 keeps the
        // transform invertible when the view has no size.
        const float f = juce::jmax (0.01f, juce::jmin (static_cast<float> (K) / 151.0f, static_cast<float> (W) / 418.0f));
        effectCard.setTransform ({});
        effectCard.setBounds (0, 0, HelpEffectCard::designWidth, HelpEffectCard::designHeight);
        // The card keeps its design size, and this transform alone scales and moves it. 209 and
        // 75.5 are half of 418 and 151, so subtracting them times f puts the card's centre at the
        // middle of the upper part. They have to follow any change to the design size.
        effectCard.setTransform (juce::AffineTransform::scale (f).translated (
            static_cast<float> (16 + W / 2) - f * 209.0f, static_cast<float> (Y + K / 2) - f * 75.5f));
        const int Z = Y + juce::jmin (U, U * 45 / 100 + 12);
        // Four rows because the left column holds four of the seven entries; the right one holds
        // the other three. With U = 484 the rows start 229 below Y and are (484 - 229) / 4 = 63
        // high.
        const int g = (U - (Z - Y)) / 4;
        const int G = W / 2;
        // 106 leaves 5 pixels on each side of the 96 wide name selectors. In a narrow view the
        // icon cell takes the whole column less its 12 pixel gap, and the text width t falls to
        // zero.
        const int e = juce::jmin (juce::jmax (0, G - 12), 106);
        const int t = juce::jmax (0, G - 12) - e;
        m.effectRowHeight = g;
        std::array<juce::Rectangle<int>, 7> icons;
        for (int row = 0; row < 7; ++row)
        {
            const int x = row < 4 ? 16 : 16 + G;
            const int y = Z + (row < 4 ? row : row - 4) * g;
            icons[(size_t)row] = {x, y, e, g};
            m.effectTextAreas[(size_t)row] = {x + e, y, t, g};
        }

        // 7. The copies around the centre of their icon cells.
        auto centreOf = [&icons] (int row) { return icons[(size_t)row].getCentre (); };
        // The offsets are measured from the cell centre to the copy's top left corner, so a single
        // copy uses minus half its size, such as -48 and -7 for 96 by 14.
        auto place = [] (juce::Component& c, juce::Point<int> centre, int dx, int dy, int w, int h)
        { c.setBounds (centre.x + dx, centre.y + dy, w, h); };
        place (effectNameDemo, centreOf (0), -48, -7, 96, 14);
        place (presetNameDemo, centreOf (1), -48, -5, 96, 10);
        place (expandDemo, centreOf (2), -7, -7, 14, 14);
        // A pair shares one cell: 14 pixel buttons at -17 and 3 cover -17 to -3 and 3 to 17, which
        // is symmetrical with a 6 pixel gap.
        place (moveEarlierDemo, centreOf (3), -17, -7, 14, 14);
        place (moveLaterDemo, centreOf (3), 3, -7, 14, 14);
        place (insertBeforeDemo, centreOf (4), -17, -7, 14, 14);
        place (insertAfterDemo, centreOf (4), 3, -7, 14, 14);
        place (removeDemo, centreOf (5), -7, -7, 14, 14);
        place (*mixKnobDemo, centreOf (6), -20, -20, 40, 40);
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &effectNameDemo, &presetNameDemo, &expandDemo, &moveEarlierDemo, &moveLaterDemo, &insertBeforeDemo,
                 &insertAfterDemo, &removeDemo, mixKnobDemo.get ()})
            if (c->getWidth () > 0 && c->getHeight () > 0)
                c->setVisible (true);
    }
}

void HelpTutorialView::paint (juce::Graphics& g)
{
    const auto& m = geometry;
    g.fillAll (themePalette ().windowBackground);

    // Title.
    g.setColour (accent);
    // Repeats the clamp that gives T in computeGeometry, without the rounding. The two belong
    // together, because T reserves the height in which this font is drawn.
    g.setFont (juce::Font (clampTo (static_cast<float> (m.H) / 20.0f, 16.0f, 22.0f), juce::Font::bold));
    g.drawText (pageTitle (), juce::Rectangle<int> (16, 16, m.W, m.T + 4), juce::Justification::centredLeft, true);

    // Page indicator between the arrows.
    {
        // The union of both arrows is centred on the page and has an 80 pixel gap in its middle,
        // where the centred text lands.
        auto area = previousButton.getBounds ();
        if (area.isEmpty ())
            area = nextButton.getBounds ();
        else if (!nextButton.getBounds ().isEmpty ())
            area = area.getUnion (nextButton.getBounds ());
        // The cast picks the overload that takes alpha from 0 to 255, so 178 means about 70
        // percent; the float overload expects 0 to 1.
        g.setColour (makeColourShades (accent).light.withAlpha (static_cast<juce::uint8> (178)));
        g.setFont (juce::Font (12.0f));
        g.drawText (pageIndicatorText (), area, juce::Justification::centred, true);
    }

    if (page == 0)
        paintKnobsPage (g);
    else if (page == 1)
        paintButtonsPage (g);
    else
        paintEffectsPage (g);
}

void HelpTutorialView::paintKnobsPage (juce::Graphics& g)
{
    const auto& m = geometry;
    const int W = m.W, Y = m.Y, U = m.U;
    const auto light = makeColourShades (accent).light;

    // 1. Intro.
    const int I = juce::jmin (U, clampTo (U / 7, 44, 64));
    g.setColour (light);
    g.setFont (juce::Font (clampTo (static_cast<float> (I) * 0.25f, 12.0f, 15.0f)));
    g.drawFittedText (toMouseWording (knobsIntroText), juce::Rectangle<int> (16, Y, W, I),
                      juce::Justification::topLeft, 4, 0.9f);

    // 2. and 3.
    paintKnobCards (g, knobCards, {}, themePalette ().insetFill);

    // 4. to 6. Nine rows of chip, name and description right of the knob.
    const auto t = badgeTable ();
    // Brightened from the accent so that the names differ from the chips, which use the accent
    // itself.
    const auto nameColour = accent.brighter (0.45f).brighter (0.2f);
    for (size_t index = 0; index < badgeRows ().size (); ++index)
    {
        const auto& row = badgeRows ()[index];
        const float y = t.top + static_cast<float> (index) * t.rowHeight;
        // Centred vertically in its row. The width follows the height, so a 20 pixel chip is 46
        // wide, and the name column below uses the same 2.3 factor to start 10 pixels after it.
        const juce::Rectangle<float> chip (t.x0, y + t.rowHeight / 2.0f - t.chipHeight / 2.0f, 2.3f * t.chipHeight,
                                           t.chipHeight);
        g.setColour (accent);
        g.fillRoundedRectangle (chip, 0.3f * t.chipHeight);
        g.setColour (themePalette ().iconInk);
        g.setFont (juce::Font (0.62f * t.chipHeight, juce::Font::bold));
        g.drawText (row.tag, chip, juce::Justification::centred, true);

        g.setColour (nameColour);
        g.setFont (juce::Font (t.textHeight, juce::Font::bold));
        g.drawText (row.name, juce::Rectangle<float> (t.x0 + 2.3f * t.chipHeight + 10.0f, y, t.nameWidth, t.rowHeight),
                    juce::Justification::centredLeft, true);

        g.setColour (light);
        badgeDescriptionLayout (index).draw (g);
    }
}

// Computes the columns and rows right of the knob, used both by paintKnobsPage and
// badgeDescriptionLayout so that names and descriptions share one grid. With U = 484 and a knob
// cell of 256, the intro takes 64 and the gap 8, the rows are 412 / 9, about 45.8 high, and the
// table starts at 16 + 272 = 288.
HelpTutorialView::BadgeTable HelpTutorialView::badgeTable () const
{
    const auto& m = geometry;
    const int W = m.W, Y = m.Y, U = m.U;
    const int I = juce::jmin (U, clampTo (U / 7, 44, 64));
    // Shrinks with the space left under the intro, so the table height below never becomes
    // negative.
    const int gap = juce::jmin (8, U - I);
    const int L2 = U - I - gap;
    const int leftWidth = juce::jmin (W, m.knobCell.getWidth () + 16);
    BadgeTable t;
    t.top = static_cast<float> (Y + I + gap);
    t.x0 = static_cast<float> (16 + leftWidth);
    t.width = static_cast<float> (W - leftWidth);
    t.rowHeight = static_cast<float> (L2) / 9.0f;
    t.chipHeight = clampTo (t.rowHeight * 0.62f, 12.0f, 20.0f);
    t.nameWidth = clampTo (t.width * 0.2f, 70.0f, 110.0f);
    t.textHeight = clampTo (t.rowHeight * 0.42f, 11.0f, 15.0f);
    return t;
}

juce::String HelpTutorialView::badgeDescription (size_t row)
{
    return row < badgeRows ().size () ? toMouseWording (badgeRows ()[row].description) : juce::String ();
}

// Builds the wrapped glyphs without drawing them, so the fit of a description can be examined
// without a graphics context. The result is empty for a row past the table or when no room is left
// for the text.
juce::GlyphArrangement HelpTutorialView::badgeDescriptionLayout (size_t row) const
{
    juce::GlyphArrangement lines;
    if (row >= badgeRows ().size ())
        return lines;
    const auto t = badgeTable ();
    const float y = t.top + static_cast<float> (row) * t.rowHeight;
    // Chip, 10 pixel gap and name column, as in paintKnobsPage. If these pass the right edge of
    // the table, the width below becomes zero and nothing is laid out.
    const float dx = t.x0 + 2.3f * t.chipHeight + 10.0f + t.nameWidth;
    const auto area = juce::Rectangle<float> (dx, y, juce::jmax (0.0f, t.x0 + t.width - dx), t.rowHeight).toNearestInt ();
    if (area.isEmpty ())
        return lines;
    // The longest description (MIDI learn) needs a third line at the
    // editor's own size; shorter ones keep one or two lines as before.
    lines.addFittedText (juce::Font (t.textHeight), badgeDescription (row), static_cast<float> (area.getX ()),
                         static_cast<float> (area.getY ()), static_cast<float> (area.getWidth ()),
                         static_cast<float> (area.getHeight ()), juce::Justification::centredLeft, 3, 0.85f);
    return lines;
}

void HelpTutorialView::paintButtonsPage (juce::Graphics& g)
{
    const auto& m = geometry;
    g.setColour (makeColourShades (accent).light);
    g.setFont (juce::Font (clampTo (static_cast<float> (m.listRowHeight) * 0.45f, 11.0f, 15.0f)));
    // Both sizes are checked because the lists are filled separately. Before page 1 has been laid
    // out they are empty and nothing is drawn.
    for (size_t k = 0; k < m.listTextAreas.size () && k < m.listTexts.size (); ++k)
        g.drawFittedText (toMouseWording (m.listTexts[k]), m.listTextAreas[k], juce::Justification::centredLeft, 2,
                          0.85f);
    for (size_t k = 0; k < m.pinAndDiceTextAreas.size (); ++k)
        g.drawFittedText (toMouseWording (pinAndDiceTexts[k]), m.pinAndDiceTextAreas[k],
                          juce::Justification::centredLeft, 3, 0.85f);
}

void HelpTutorialView::paintEffectsPage (juce::Graphics& g)
{
    const auto& m = geometry;
    g.setColour (makeColourShades (accent).light);
    // The factor is smaller than in the button list because these rows are taller and hold up to
    // three lines. A row of 63 would give 17.6, so the upper limit of 15 applies.
    g.setFont (juce::Font (clampTo (static_cast<float> (m.effectRowHeight) * 0.28f, 11.0f, 15.0f)));
    for (size_t row = 0; row < m.effectTextAreas.size (); ++row)
        g.drawFittedText (toMouseWording (effectRowTexts[row]), m.effectTextAreas[row],
                          juce::Justification::centredLeft, 3, 0.85f);
}
} // namespace kelvo
