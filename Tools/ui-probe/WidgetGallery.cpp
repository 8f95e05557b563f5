/*
 * Turns a widget name and a state string into a live component on a Stage, ready for a snapshot or
 * a text dump. The heart is a table whose entries pair a description with a builder function.
 * build finds the entry, parses the state into StateTokens, runs the builder, refuses tokens
 * nobody asked about, and only then sizes the stage and hands it the widget. Builders must
 * therefore read their tokens before they return. The table, the public widget list and the accent
 * colours are function-local statics made on first use.
 */
#include "WidgetGallery.h"
#include "VisualizationDemo.h"

#include "processor/FMProcessor.h"
#include "ui/effects/GraphicEqDisplay.h"
#include "ui/instrument/FMEditor.h"
#include "ui/performance/PerformanceKeysOverlay.h"
#include "ui/widgets/CurvePreview.h"
#include "ui/widgets/DrawingHelpers.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/KnobCells.h"
#include "ui/widgets/LfoWaveformIcon.h"
#include "ui/widgets/PageNavButton.h"
#include "ui/widgets/ParamKnob.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/PresetAndVisualizationButtons.h"
#include "ui/widgets/RangeArcKnob.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/ThreeStateModButton.h"
#include "ui/widgets/ToastNotification.h"
#include "ui/widgets/VolumeLevelIndicator.h"

#include <cxxabi.h>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <typeinfo>

namespace kelvo::gallery
{
namespace
{
const AccentColours& accent()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Being local to the function, it does not depend on the order in which global objects are
    // initialised.
    static const AccentColours colours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    return colours;
}

// The tokens of one state; remembers which ones a builder looked at so that
// a misspelt token is reported instead of silently ignored.
class StateTokens
{
public:
    // Splits at commas with no quote characters, so a value such as text= cannot contain a comma.
    // A token is cut at its first equals sign: "range=0.8:0.2" gives key "range" and value
    // "0.8:0.2", while a bare "off" gives key "off" with an empty value. When a key is repeated,
    // the last one wins.
    explicit StateTokens (const juce::String& state)
    {
        for (auto token : juce::StringArray::fromTokens (state, ",", ""))
        {
            // Only the outside of the token is trimmed. Spaces around the equals sign stay in the
            // key or the value, so "value = 1" is stored under "value " and a lookup of "value"
            // does not find it.
            token = token.trim();
            if (token.isEmpty())
                continue;
            values[token.upToFirstOccurrenceOf ("=", false, false)] = token.fromFirstOccurrenceOf ("=", false, false);
        }
    }

    // Records the question even when the answer is no. integer, number and text all come through
    // here, so each lookup marks its key as known. A lookup skipped by an untaken branch or a
    // short-circuited condition leaves its key unmarked, and the token is then reported by unused.
    bool has (const juce::String& key)
    {
        used.insert (key);
        return values.count (key) > 0;
    }

    // The fallback stands in for a missing key only. A key that is present without a readable
    // number gives 0, as getIntValue does for such text, so "face" alone means 0.
    int integer (const juce::String& key, int fallback)
    {
        return has (key) ? values[key].getIntValue() : fallback;
    }

    // Follows the rule of integer: a missing key gives the fallback, a present key without a
    // number gives 0.
    float number (const juce::String& key, float fallback)
    {
        return has (key) ? values[key].getFloatValue() : fallback;
    }

    // A key given with nothing after the equals sign returns the empty string, not the fallback.
    juce::String text (const juce::String& key, const juce::String& fallback)
    {
        return has (key) ? values[key] : fallback;
    }

    // Meaningful only after the builder has run, since before that no key has been asked for. The
    // names come out in the map's sorted order, not in the order they were typed.
    juce::StringArray unused() const
    {
        juce::StringArray names;
        for (const auto& [key, value] : values)
            if (used.count (key) == 0)
                names.add (key);
        return names;
    }

private:
    // Looked up with [] only after has has confirmed the key, so reading a value does not add an
    // empty entry that unused would later report.
    std::map<juce::String, juce::String> values;
    // Holds keys that were asked for, including those absent from the state; unused compares it
    // with the keys of values.
    std::set<juce::String> used;
};

// Mouse-over, press, toggle and enabled state shared by every button.
// The framework recomputes a button's mouse state when it joins a parent, so
// over and down are kept in a property and applied once the button is staged.
const juce::Identifier mouseStateProperty ("galleryMouseState");

// Takes the four tokens common to buttons. Over and down are only noted as a property here; build
// reads it back once the widget sits on the stage. Toggle and enabled state survive the change of
// parent and are set directly.
void applyButtonState (juce::Button& button, StateTokens& state)
{
    // Down takes precedence. When it is present the else branch does not ask for highlighted, so a
    // state naming both fails in build with highlighted as the unknown token.
    if (state.has ("down"))
        button.getProperties().set (mouseStateProperty, static_cast<int> (juce::Button::buttonDown));
    else if (state.has ("highlighted"))
        button.getProperties().set (mouseStateProperty, static_cast<int> (juce::Button::buttonOver));
    // The toggle changes without a notification, so no click or state listener of the button runs
    // while a picture is being prepared.
    if (state.has ("toggled"))
        button.setToggleState (true, juce::dontSendNotification);
    if (state.has ("disabled"))
        button.setEnabled (false);
}

// The eleven palette entries as swatches, with the accent's shades below.
class PaletteSwatches : public juce::Component
{
public:
    // Both rows use whole-pixel cells, so any remainder of the division stays unpainted at the
    // right edge. At the listed width of 440, eight shades get 55 pixels each and eleven palette
    // colours get 40.
    void paint (juce::Graphics& g) override
    {
        const auto& palette = themePalette();
        const int cell = getWidth() / ThemePalette::numColours;
        for (int i = 0; i < ThemePalette::numColours; ++i)
        {
            g.setColour (palette[i]);
            g.fillRect (i * cell, 0, cell, getHeight() / 2);
        }
        // Four accent shades followed by the four matching disabled shades, light to darker in
        // both halves. The literal 8 in the cell width and the loop must follow the length of this
        // array.
        const juce::Colour shades[] = { accent().shades.light, accent().shades.base, accent().shades.dark,
                                        accent().shades.darker, disabledAccentColours().light,
                                        disabledAccentColours().base, disabledAccentColours().dark,
                                        disabledAccentColours().darker };
        const int shadeCell = getWidth() / 8;
        for (int i = 0; i < 8; ++i)
        {
            g.setColour (shades[i]);
            // The lower row takes what the upper row left instead of another half, so an odd
            // height is fully covered: 61 pixels split into 30 and 31.
            g.fillRect (i * shadeCell, getHeight() / 2, shadeCell, getHeight() - getHeight() / 2);
        }
    }
};

// A panel card with its header row (toggle and title) and a section caption.
class PanelCardDemo : public juce::Component
{
public:
    PanelCardDemo() : toggle (accent().primary)
    {
        addAndMakeVisible (toggle);
        title.setText ("PANEL", juce::dontSendNotification);
        title.setColour (juce::Label::textColourId, accent().shades.light);
        title.setFont (boldLabelFont());
        addAndMakeVisible (title);
    }

    // Card and header row both start from the full local bounds, which keeps the toggle and title
    // in line with the card drawn behind them.
    void paint (juce::Graphics& g) override { drawPanelCard (g, getLocalBounds(), accent().primary); }
    void resized() override { layoutPanelHeaderRow (getLocalBounds(), toggle, title); }

private:
    MinimalPowerButton toggle;
    juce::Label title;
};

// The whole editor on a processor of its own, built as the chosen wrapper
// builds it; the holder keeps the processor alive behind the editor.
class EditorHolder : public juce::Component
{
public:
    // The order matters: wrapper type, processor, editor hook, editor. JUCE's AudioProcessor
    // constructor picks up the type set just before it, so the choice has to be made before
    // make_unique.
    EditorHolder (bool standalone)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<FMProcessor>();
        // The type is a setting outside the object that would also apply to the next processor
        // created. Putting it back to undefined keeps this holder's choice from leaking into that
        // one.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        // Has to come before createEditor, because the static_cast on the next line is unchecked
        // and relies on the returned editor being an FMEditor.
        useFMEditorForEveryProcessor();
        editor.reset (static_cast<FMEditor*> (processor->createEditor()));
        addAndMakeVisible (*editor);
    }

    // The editor refers to its processor, so it goes first. Member order would give the same
    // result, since members are destroyed in reverse of their declaration; the explicit resets
    // keep it right if the fields are ever reordered.
    ~EditorHolder() override
    {
        editor.reset();
        processor.reset();
    }

    void resized() override { editor->setBounds (getLocalBounds()); }

    // Both are open to the rest of the file: the editor entry drives them directly while building,
    // and designScaleOf reads the editor's scale. Keep the processor declared before the editor.
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};


// A knob whose value 0..100 reads as a percentage, as most of the instrument's knobs.
void makePercentKnob (juce::Slider& knob)
{
    // The range is 0 to 100 in steps of 0.1, while the state tokens use 0 to 1, so callers
    // multiply by 100. The step also absorbs float rounding: 0.35f times 100 is slightly below 35
    // and snaps to 35.0.
    knob.setRange (0.0, 100.0, 0.1);
    knob.textFromValueFunction = [] (double v) { return trimTrailingPointZero (juce::String (v, 1) + "%"); };
    // getDoubleValue reads the leading number and stops at the percent sign, so typing "35%" or
    // "35" both give 35.
    knob.valueFromTextFunction = [] (const juce::String& t) { return t.getDoubleValue(); };
}

// A range arc knob (or its right-click variant) with value=, range=START:END
// and textBox (the factory's text box below the knob).
template <typename KnobType>
std::unique_ptr<juce::Component> buildArcKnob (StateTokens& s)
{
    // Works for any slider type that also has setModulationRange. Styling comes before the value,
    // and the value is set silently so that no change callback runs.
    auto knob = std::make_unique<KnobType>();
    makePercentKnob (*knob);
    knob->setColour (juce::Slider::thumbColourId, accent().primary);
    if (s.has ("textBox"))
        styleArcKnob (*knob, accent());
    knob->setValue (100.0 * s.number ("value", 0.35f), juce::dontSendNotification);
    if (s.has ("range"))
    {
        // Start and end are passed on as written, without sorting: "0.8:0.2" gives start 0.8 and
        // end 0.2, an inverted range. Without a colon the whole text is the start and the end
        // becomes 0.
        const auto range = s.text ("range", "0:1");
        knob->setModulationRange (range.upToFirstOccurrenceOf (":", false, false).getFloatValue(),
                                  range.fromFirstOccurrenceOf (":", false, false).getFloatValue(), true);
    }
    return knob;
}

// A knob cell as the factory builds it, without a processor: caption, knob
// and badge. At the standard cell size (114 x 115 and up) it is laid out as
// a knob cell; a smaller stage shows the knob alone, with the modulation
// range its (hidden) badge sets.
class ParamKnobDemo : public juce::Component
{
public:
    // Assembles caption, knob and badge, wires the badge to the knob, then copies the tokens into
    // the badge. All tokens are read here and not in resized, because build checks for unknown
    // tokens before the component is given a size.
    explicit ParamKnobDemo (StateTokens& s)
    {
        record.caption = makeBoldCentredLabel (s.text ("caption", "Cutoff"));
        record.caption->setColour (juce::Label::textColourId, accent().primary);
        record.knob = std::make_unique<RangeArcKnob>();
        makePercentKnob (*record.knob);
        styleArcKnob (*record.knob, accent());
        record.knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        record.badge = std::make_unique<ThreeStateModButton>();
        auto& badge = *record.badge;
        // The badge receives plain pointers into the same record. The knob must stay in place for
        // as long as the badge uses them, so replacing record.knob later means setting both
        // pointers again.
        badge.linkedKnob = record.knob.get();
        badge.rangeDisplay = dynamic_cast<ModulationRangeDisplay*> (record.knob.get());
        badge.setAccentColour (accent().primary);
        badge.setSwellAvailable (true);
        badge.setLfoAvailable (true);
        addAndMakeVisible (*record.caption);
        addAndMakeVisible (*record.knob);
        addAndMakeVisible (badge);

        // Kept in a variable because it serves twice: as the knob's position and as the default
        // for live= further down.
        const float value = s.number ("value", 0.6f);
        record.knob->setValue (100.0 * value, juce::dontSendNotification);
        badge.atActive = s.has ("at");
        badge.slideActive = s.has ("slide");
        badge.wheelActive = s.has ("wheel");
        badge.expressionActive = s.has ("expression");
        badge.velocityActive = s.has ("velocity");
        badge.swellActive = s.has ("swell");
        badge.lfoActive = s.has ("lfo");
        badge.invertActive = s.has ("invert");
        badge.showKnobValue = s.has ("knobValue");
        // Without cc= the badge gets -1, a number no MIDI controller has, since controllers run
        // from 0 to 127.
        badge.learnedController = s.integer ("cc", -1);
        badge.assignmentEnabled = ! s.has ("ccOff");
        badge.midiLearnActive = s.has ("learning");
        badge.modeText = s.text ("mode", {});
        if (s.has ("min"))
            badge.setMinAvailable (true);
        // A missing min counts as 0 and a missing live follows the knob.
        // "value=0.7,min=0.2,at,wheel" therefore passes 0.2 and 0.7, while adding live=0.5 would
        // pass 0.2 and 0.5.
        badge.setLiveModulation (s.number ("min", 0.0f), s.number ("live", value));
        // One flag feeds both the badge and the colours of knob and caption, so the two cannot
        // disagree about whether the control is on.
        const bool on = ! s.has ("off");
        badge.setModulationOn (on);
        styleKnobColours (*record.knob, *record.caption, accent(), on);
        // Runs the label's click handler directly, so no mouse event is needed. It comes last in
        // order to act on a badge that already has its values and switches.
        if (s.has ("minEdit"))
            badge.minValueLabel.onClick();
    }

    // Chooses between two layouts by size. From 114 by 115 upwards the shared cell layout places
    // all three parts and fills record.card; below either limit the knob takes the whole area and
    // caption and badge are hidden.
    void resized() override
    {
        if (getWidth() >= 114 && getHeight() >= 115)
        {
            // The layout function wants a list to collect cards in. This demo needs only its own
            // card, which it copies from the record, so the list is dropped afterwards.
            KnobCardList cards;
            layoutParamKnobCell (record, 4, 10, cards);
            card = record.card;
        }
        else
        {
            // Too small for the chips: the knob alone, with the range its badge sets.
            record.caption->setVisible (false);
            record.badge->setVisible (false);
            record.knob->setBounds (getLocalBounds());
            record.badge->setBounds (getLocalBounds());
            // An empty card is the signal for paint to leave the background alone.
            card = {};
        }
        // setBounds calls resized only when the size really changes. The explicit call makes the
        // badge lay itself out again even when its bounds stayed the same, and also while it is
        // hidden.
        record.badge->resized();
    }

    void paint (juce::Graphics& g) override
    {
        if (! card.isEmpty())
        {
            g.setColour (themePalette().cardFill);
            g.fillRoundedRectangle (card.toFloat(), 6.0f);
        }
    }

    // Owns the caption, knob and badge. They are children of this component as well, but JUCE
    // parents do not own their children, so their lifetime depends on this record alone.
    ParamKnob record;
    juce::Rectangle<int> card;
};

// A factory-style plain knob (caption, knob, text box below) whose value
// texts come from one of the converters: tempo, semitonesUp, semitonesDown
// or choices=A|B|C.
class PlainKnobDemo : public juce::Component
{
public:
    // Sets the value first and then lets the tokens replace the text conversion. The checks are
    // independent, not exclusive: with several converters in one state they are applied in this
    // order, and choices has the last word on how a value is shown.
    explicit PlainKnobDemo (StateTokens& s)
    {
        record.caption = makeBoldCentredLabel (s.text ("caption", "Rate"));
        record.caption->setColour (juce::Label::textColourId, accent().primary);
        record.control = std::make_unique<RangeArcKnob>();
        makePercentKnob (*record.control);
        styleArcKnob (*record.control, accent());
        addAndMakeVisible (*record.caption);
        addAndMakeVisible (*record.control);
        record.control->setValue (100.0 * s.number ("value", 0.5f), juce::dontSendNotification);
        if (s.has ("tempo"))
            attachTempoDivisionText (*record.control);
        if (s.has ("semitonesUp"))
            attachSemitonesUpText (record);
        if (s.has ("semitonesDown"))
            attachSemitonesDownText (record);
        if (s.has ("choices"))
        {
            const auto choices = juce::StringArray::fromTokens (s.text ("choices", ""), "|", "");
            const int n = choices.size();
            // Spreads the choices evenly over 0 to 100 and rounds to the nearest. With
            // Sine|Triangle|Saw, n is 3 and a value of 50 gives lround(1.0), hence index 1,
            // Triangle; Sine ends just below 25 and Saw begins at 75. The list is captured by copy
            // because the function outlives the constructor.
            record.control->textFromValueFunction = [choices, n] (double v) {
                return choices[juce::jlimit (0, n - 1, static_cast<int> (std::lround ((n - 1) * v / 100.0)))];
            };
            // Assigning the function does not redraw the text. The value was set earlier, so
            // without this call the box would go on showing the percentage.
            record.control->updateText();
        }
    }

    void resized() override
    {
        KnobCardList cards;
        // The width passed is eight less than the component's, four for each side: a stage of 114
        // gives a cell of 106.
        layoutKnobCell (record, 4, 10, getWidth() - 8, 0, cards);
        card = record.card;
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (themePalette().cardFill);
        g.fillRoundedRectangle (card.toFloat(), 6.0f);
    }

    LabelledControl record;
    juce::Rectangle<int> card;
};

// A badge without a knob: its chips laid out on its own bounds.
std::unique_ptr<juce::Component> buildLoneBadge (StateTokens& s)
{
    // Leaves linkedKnob and rangeDisplay unassigned, unlike ParamKnobDemo. Only at, velocity, cc,
    // learning and off are read, so the other badge tokens of paramKnob, such as slide or lfo, are
    // refused here.
    auto badge = std::make_unique<ThreeStateModButton>();
    badge->setAccentColour (accent().primary);
    badge->setSwellAvailable (true);
    badge->setLfoAvailable (true);
    badge->atActive = s.has ("at");
    badge->velocityActive = s.has ("velocity");
    badge->learnedController = s.integer ("cc", -1);
    badge->midiLearnActive = s.has ("learning");
    badge->setModulationOn (! s.has ("off"));
    return badge;
}

using Builder = std::function<std::unique_ptr<juce::Component> (StateTokens&)>;

// Pairs what callers may see, copied out by widgets, with the builder, which stays private to this
// file. The table fills it by position, so the order of the two fields matters.
struct Entry
{
    WidgetInfo info;
    Builder builder;
};

// The last step of the button builders: it applies the shared tokens and turns the concrete
// pointer into a Component pointer. A builder that returns its button without it would have
// highlighted, down, toggled and disabled reported as unknown tokens.
template <typename ButtonType>
std::unique_ptr<juce::Component> finishButton (std::unique_ptr<ButtonType> button, StateTokens& state)
{
    applyButtonState (*button, state);
    return button;
}

// Filled once, in the order callers see through widgets. The braces of an entry hold the name, a
// description, a default width and height, and the sample states. To add a widget, append an entry
// whose builder reads every token it should accept; an unread one makes build fail.
const std::vector<Entry>& entries()
{
    static const std::vector<Entry> table = [] {
        // Captured by value in the builders, which run long after this initialising function has
        // returned.
        const juce::Colour c = accent().primary;
        std::vector<Entry> e;

        // This builder ignores its tokens, so nearly any state text is refused. The exception is
        // fit, which build itself asks about for all widgets.
        e.push_back ({ { "palette", "the eleven theme colours, the accent and the grey shades", 440, 60, { "" } },
                       [] (StateTokens&) { return std::make_unique<PaletteSwatches>(); } });

        e.push_back ({ { "closeButton", "MinimalCloseButton", 24, 24, { "", "highlighted", "framed", "framed,highlighted" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<MinimalCloseButton> (c);
                           b->framed = s.has ("framed");
                           return finishButton (std::move (b), s);
                       } });

        e.push_back ({ { "powerButton", "MinimalPowerButton", 30, 30, { "", "unlit", "toggles", "toggles,toggled" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<MinimalPowerButton> (c);
                           // The token names the exception: the button is lit unless unlit is
                           // given, so the empty state shows it lit.
                           b->lit = ! s.has ("unlit");
                           if (s.has ("toggles"))
                               b->setClickingTogglesState (true);
                           return finishButton (std::move (b), s);
                       } });

        // setFace is called only when face= is given; otherwise the button keeps the face it was
        // constructed with, which is what the empty, highlighted, stacked and down samples show.
        e.push_back ({ { "diceButton", "MinimalDiceButton", 30, 30,
                         { "", "face=1", "face=2", "face=3", "face=4", "face=6", "highlighted", "stacked", "down" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<MinimalDiceButton> (c);
                           b->stacked = s.has ("stacked");
                           if (s.has ("face"))
                               b->setFace (s.integer ("face", 5));
                           return finishButton (std::move (b), s);
                       } });

        e.push_back ({ { "addButton", "MinimalAddButton", 28, 28, { "", "framed", "framed,highlighted" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<MinimalAddButton> (c);
                           b->framed = s.has ("framed");
                           return finishButton (std::move (b), s);
                       } });

        e.push_back ({ { "infoButton", "CardInfoButton", 14, 14, { "", "highlighted" } },
                       [c] (StateTokens& s) { return finishButton (std::make_unique<CardInfoButton> (c), s); } });

        e.push_back ({ { "limiterButton", "MasterLimiterButton", 30, 16, { "", "toggled", "toggled,down" } },
                       [c] (StateTokens& s) { return finishButton (std::make_unique<MasterLimiterButton> (c), s); } });

        // selected is a field of the button and separate from JUCE's toggle state, which the
        // toggled token sets. dumpComponent writes the two out as separate properties.
        e.push_back ({ { "settingsButton", "MinimalSettingsButton", 30, 30, { "", "highlighted", "selected" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<MinimalSettingsButton> (c);
                           b->selected = s.has ("selected");
                           return finishButton (std::move (b), s);
                       } });

        e.push_back ({ { "menuButton", "MinimalMenuButton", 24, 24, { "", "highlighted" } },
                       [c] (StateTokens& s) { return finishButton (std::make_unique<MinimalMenuButton> (c), s); } });

        // The up direction is a constructor argument, while left and right are fields set
        // afterwards. Without any of the three the constructor receives false and both fields are
        // false.
        e.push_back ({ { "caretButton", "MinimalCaretButton", 24, 24, { "", "up", "left", "right", "framed", "framed,up,highlighted" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<MinimalCaretButton> (s.has ("up"), c);
                           b->pointsLeft = s.has ("left");
                           b->pointsRight = s.has ("right");
                           b->framed = s.has ("framed");
                           return finishButton (std::move (b), s);
                       } });

        // Generates fifteen plain states, icon=0 to icon=14, and the next call adds seven
        // combinations, making 22 samples. A new icon number means moving the loop's limit and the
        // description below together.
        juce::StringArray navStates;
        for (int icon = 0; icon <= 14; ++icon)
            navStates.add ("icon=" + juce::String (icon));
        navStates.addArray ({ "icon=1,selected", "icon=1,highlighted", "icon=1,selected,inactive", "icon=3,pin=0,pinOn",
                              "icon=3,pin=1", "icon=12,pin=1,pinOn", "icon=12,pin=2,pinOn" });
        e.push_back ({ { "pageNavButton", "PageNavButton (icon=0..14, selected, inactive, pin=0..2, pinOn)", 40, 40, navStates },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<PageNavButton> (s.integer ("icon", 0), c);
                           b->selected = s.has ("selected");
                           b->activeLook = ! s.has ("inactive");
                           // The presence of pin switches the power toggle on and its number sets
                           // the placement, so pin=0 differs from leaving pin out. The placement
                           // is stored before the toggle is enabled, and the on state is set after
                           // both.
                           if (s.has ("pin"))
                           {
                               b->indicatorPlacement = s.integer ("pin", 0);
                               b->enablePowerToggle();
                           }
                           b->setPowerOn (s.has ("pinOn"));
                           return finishButton (std::move (b), s);
                       } });

        // An arrow of 0 and a fontHeight of 0 are what the button gets when the tokens are
        // missing. None of the samples uses fontHeight, so the pictures show the button with 0
        // there.
        e.push_back ({ { "textButton", "PresetActionButton (text=, flat, selected, arrow=-1|1, fontHeight=)", 90, 28,
                         { "", "highlighted", "selected", "down", "flat", "flat,highlighted", "flat,down", "arrow=-1", "arrow=1" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<PresetActionButton> (s.text ("text", "PRESET"), c);
                           b->flat = s.has ("flat");
                           b->selected = s.has ("selected");
                           b->arrowDirection = s.integer ("arrow", 0);
                           b->fontHeight = s.number ("fontHeight", 0.0f);
                           return finishButton (std::move (b), s);
                       } });

        e.push_back ({ { "saveButton", "MinimalSaveButton", 31, 31, { "", "highlighted" } },
                       [c] (StateTokens& s) { return finishButton (std::make_unique<MinimalSaveButton> (c), s); } });

        e.push_back ({ { "presetFileButton", "PresetFileIconButton (kind=0..4, plain)", 31, 31,
                         { "kind=0", "kind=1", "kind=2", "kind=3", "kind=4", "kind=2,plain", "kind=4,disabled" } },
                       [c] (StateTokens& s) {
                           auto b = std::make_unique<PresetFileIconButton> (s.integer ("kind", 0), c);
                           b->plain = s.has ("plain");
                           return finishButton (std::move (b), s);
                       } });

        e.push_back ({ { "resetButton", "PresetMeasurementResetButton", 30, 16, { "", "highlighted", "down" } },
                       [] (StateTokens& s) { return finishButton (std::make_unique<PresetMeasurementResetButton>(), s); } });

        e.push_back ({ { "scopeFullscreenButton", "ScopeFullscreenButton", 31, 31, { "", "toggled" } },
                       [c] (StateTokens& s) { return finishButton (std::make_unique<ScopeFullscreenButton> (c), s); } });

        e.push_back ({ { "scopeSettingsButton", "ScopeSettingsButton", 30, 30, { "", "highlighted", "down" } },
                       [c] (StateTokens& s) { return finishButton (std::make_unique<ScopeSettingsButton> (c), s); } });

        e.push_back ({ { "scopeChevronButton", "ScopeChevronButton (direction=)", 30, 30, { "direction=-1", "direction=1,down" } },
                       [c] (StateTokens& s) {
                           return finishButton (std::make_unique<ScopeChevronButton> (s.integer ("direction", 1), c), s);
                       } });

        e.push_back ({ { "visualSceneButton", "VisualSceneButton (scene=0..5)", 40, 30,
                         { "scene=0", "scene=0,toggled", "scene=3", "scene=3,toggled" } },
                       [c] (StateTokens& s) {
                           return finishButton (std::make_unique<VisualSceneButton> (s.integer ("scene", 1), c), s);
                       } });

        e.push_back ({ { "keysToggleButton", "KeysToggleButton", 31, 31, { "", "toggled" } },
                       [c] (StateTokens& s) { return finishButton (std::make_unique<KeysToggleButton> (c), s); } });

        // Without level= the meter is not fed at all and appears as constructed, which is not the
        // same path as level=0, where 400 silent peaks go through it.
        e.push_back ({ { "meter", "VolumeLevelIndicator (level= linear peak fed until steady)", 40, 200,
                         { "", "level=1", "level=0.25", "level=0.01" } },
                       [c] (StateTokens& s) {
                           auto meter = std::make_unique<VolumeLevelIndicator> (c);
                           if (s.has ("level"))
                           {
                               const float level = s.number ("level", 0.0f);
                               // Calls the timer handler by hand, one fed peak before each tick.
                               // That lets the meter settle without a running message loop or real
                               // time passing, so the same level gives the same picture.
                               for (int tick = 0; tick < 400; ++tick)
                               {
                                   meter->addPeakSample (level);
                                   meter->timerCallback();
                               }
                           }
                           return meter;
                       } });

        e.push_back ({ { "curvePreview", "CurvePreview (type=0..3)", 80, 50, { "type=0", "type=1", "type=2", "type=3" } },
                       [c] (StateTokens& s) {
                           auto preview = std::make_unique<CurvePreview>();
                           preview->curveColour = c;
                           preview->curveType = s.integer ("type", 0);
                           return preview;
                       } });

        e.push_back ({ { "lfoIcon", "LfoWaveformIcon (waveform=0|1|2|4)", 100, 50,
                         { "waveform=0", "waveform=1", "waveform=2", "waveform=4" } },
                       [] (StateTokens& s) {
                           auto icon = std::make_unique<LfoWaveformIcon>();
                           icon->waveform = s.integer ("waveform", 1);
                           return icon;
                       } });

        // long replaces the message even when message= is given; both tokens count as read. The
        // fit token is not looked at here, because the final height depends on the stage width,
        // which only build knows.
        e.push_back ({ { "toast", "ToastNotification (title=, message=, long; fit sizes it by its height rule)", 360, 119,
                         { "", "long,fit" } },
                       [c] (StateTokens& s) {
                           juce::String message = s.text ("message", "Preset \"Glass Bells\" was saved to the user bank.");
                           if (s.has ("long"))
                               message = "Nothing was imported. The archive holds no preset file that this instrument "
                                         "can read; every entry was checked and none of them could be used, so the "
                                         "library is unchanged and the current sound stays loaded as it was.";
                           return std::make_unique<ToastNotification> (s.text ("title", "Preset saved"), message, c);
                       } });

        e.push_back ({ { "label", "juce::Label drawn by the editor's look-and-feel (text=, background, fixed, disabled)", 120, 24,
                         { "", "background", "text=A much longer caption than fits", "text=A much longer caption than fits,fixed" } },
                       [] (StateTokens& s) {
                           // The first argument is the component name, left empty so that the
                           // caption counts only as text. In a dump this label therefore has an
                           // empty id and its caption under "text".
                           auto label = std::make_unique<juce::Label> (juce::String(), s.text ("text", "Cutoff"));
                           label->setColour (juce::Label::textColourId, themePalette().text);
                           if (s.has ("background"))
                               label->setColour (juce::Label::backgroundColourId, themePalette().cardFill);
                           // Stored as a component property, since juce::Label has no setting of
                           // that name. The spelling of the key has to match wherever it is read.
                           if (s.has ("fixed"))
                               label->getProperties().set ("fixedFontSize", true);
                           if (s.has ("disabled"))
                               label->setEnabled (false);
                           return label;
                       } });

        e.push_back ({ { "boldCentredLabel", "makeBoldCentredLabel (text=)", 80, 20, { "" } },
                       [] (StateTokens& s) -> std::unique_ptr<juce::Component> {
                           return makeBoldCentredLabel (s.text ("text", "Glide"));
                       } });

        e.push_back ({ { "presetNameLabel", "PresetNameLabel (text=)", 160, 24, { "" } },
                       [] (StateTokens& s) {
                           auto label = std::make_unique<PresetNameLabel>();
                           label->setText (s.text ("text", "Glass Bells"), juce::dontSendNotification);
                           label->setColour (juce::Label::textColourId, themePalette().text);
                           label->setJustificationType (juce::Justification::centred);
                           return label;
                       } });

        // Drives a complete editor in a fixed order: effects, their presets, expanded cards,
        // layout, parameters, patterns, page, and overlay last. Lists inside a token use dots,
        // because commas already separate the tokens. Everything happens before the editor has a
        // place on the stage.
        e.push_back ({ { "editor", "FMEditor (wrapper=sa|pi, page=0..12, routing, ops=2|4|6, effects=T.T.T, presets=I.I.I, expanded, overlay=help|shortcuts|notices|toast|visualization, helpPage=0..2, keys)", 726, 527,
                         { "wrapper=sa,page=1", "wrapper=pi,page=1", "wrapper=sa,page=0", "wrapper=pi,page=4",
                           "wrapper=sa,page=1,overlay=help", "wrapper=pi,page=12,overlay=shortcuts",
                           "wrapper=sa,page=1,overlay=toast" } },
                       [] (StateTokens& s) -> std::unique_ptr<juce::Component> {
                           // Only "pi" selects the plug-in wrapper; any other text, and a missing
                           // token, gives the standalone one.
                           const auto wrapper = s.text ("wrapper", "sa");
                           auto holder = std::make_unique<EditorHolder> (wrapper != "pi");
                           auto& editor = *holder->editor;
                           // effects=5.1.30: append these effect types to the chain.
                           for (auto token : juce::StringArray::fromTokens (s.text ("effects", ""), ".", ""))
                               if (token.isNotEmpty ())
                                   editor.appendEffect (static_cast<kelvo::InstrumentEffectType> (token.getIntValue ()));
                           // presets=0.3: apply preset row 0 on slot 1, row 3 on slot 2 (-1 leaves a slot).
                           {
                               // Counts positions, not applied presets: the increment sits outside
                               // the condition so that a skipped entry still uses up its slot.
                               // "-1.3" leaves slot 0 alone and applies row 3 to slot 1. It runs
                               // after the effects loop because it asks the processor for each
                               // slot's type.
                               int slot = 0;
                               for (auto token : juce::StringArray::fromTokens (s.text ("presets", ""), ".", ""))
                               {
                                   if (token.isNotEmpty () && token.getIntValue () >= 0)
                                       editor.applyEffectSlotPreset (slot, holder->processor->getEffectSlotType (slot),
                                                                     token.getIntValue ());
                                   ++slot;
                               }
                           }
                           if (s.has ("expanded"))
                               for (auto& card : editor.effectGroups)
                                   card->expanded = true;
                           // Called by hand because changing the expanded flags does not by itself
                           // trigger JUCE's layout callback.
                           editor.resized ();
                           const int page = s.integer ("page", mainPageIndex);
                           if (s.has ("ops")) // 2, 4 or 6 operators
                           {
                               // Turns an operator count into the values 0, 1 and 2. ops=2 gives
                               // 0, ops=4 gives 1 and ops=6 gives 2; numbers in between fall to 1,
                               // and anything beyond either end takes the nearer end.
                               const int ops = s.integer ("ops", 4);
                               setParameterValueWithoutGesture (*holder->processor, "operatorCount",
                                                                ops <= 2 ? 0.0f : ops >= 6 ? 2.0f : 1.0f);
                           }
                           // Power the arpeggiator or the sequencer and load a factory pattern (menu id).
                           for (const char* id : { "arpOn", "seqOn" })
                               if (s.has (id))
                                   holder->processor->getParameter (id)->setValueNotifyingHost (1.0f);
                           // Passes the number to the menu's result handler as if the user had
                           // picked that item, so no menu needs to open.
                           if (s.has ("arpPattern"))
                               editor.arpPanel->handlePatternMenuResult (s.integer ("arpPattern", 100));
                           if (s.has ("seqPattern"))
                               editor.sequencerPanel->handlePresetMenuResult (s.integer ("seqPattern", 1));
                           // Operators and effects have entry methods of their own, and only the
                           // first reads routing, so routing with another page is refused as
                           // unknown. Other pages are limited to 0 to 12, so page=15 shows 12, and
                           // nothing is called when the page is already current.
                           if (page == operatorsPageIndex)
                               editor.showOperatorsPage (s.has ("routing"));
                           else if (page == effectsPageIndex)
                               editor.showEffectsPageOrToggleBypass();
                           else if (page != editor.currentPage)
                               editor.showPage (juce::jlimit (0, 12, page));
                           const auto overlay = s.text ("overlay", "");
                           // The tutorial opens by itself for a user's first editor;
                           // the probe shows it only when asked.
                           if (overlay != "help" && editor.helpVisible)
                           {
                               editor.helpVisible = false;
                               // The flag alone moves nothing; the layout has to run again to take
                               // the help view's space back.
                               editor.resized();
                           }
                           // The click toggles, so it is sent only while the keys are off;
                           // otherwise it would hide them. The token is asked for first in the
                           // condition, so it counts as known even when the editor has no such
                           // button.
                           if (s.has ("keys") && editor.keysToggleButton != nullptr
                               && ! editor.visualizationSettings.showVirtualKeys)
                               editor.keysToggleButton->onClick();
                           if (overlay == "help")
                           {
                               // The help must be shown before the page is chosen, since the next
                               // line works on the view directly. helpPage is read in this branch
                               // only and is refused without overlay=help.
                               editor.showHelp();
                               editor.helpView->setPage (s.integer ("helpPage", 0));
                           }
                           else if (overlay == "visualization")
                           {
                               // The probe's editor is never on screen; without this the
                               // visualization skips its frames and keeps an empty title.
                               if (editor.visualization != nullptr)
                                   editor.visualization->showingCheck = [] { return true; };
                               editor.setVisualizationFullscreen (true);
                           }
                           else if (overlay == "shortcuts")
                               editor.toggleShortcutList();
                           else if (overlay == "notices")
                               editor.toggleNoticesView();
                           else if (overlay == "toast")
                               editor.showToast ("Preset saved", "Preset \"Glass Bells\" was saved to the user bank.");
                           return holder;
                       } });

        // The frames are played in one go when the demo first gets a size, at 1/30 s each. The
        // default of 60 covers two seconds; chords change every 24 frames, so the picture falls in
        // the third chord.
        e.push_back ({ { "visualization",
                         "FMTunnelVisualization playing a chord sequence (scene=1..5, silent, cycle=SECONDS, frames=N, scale=, maxResolution=)",
                         1280, 720, { "scene=1", "scene=2", "scene=3", "scene=4", "scene=5" } },
                       [] (StateTokens& s) -> std::unique_ptr<juce::Component> {
                           VisualizationDemo::Options options;
                           options.scene = s.integer ("scene", 1);
                           options.silent = s.has ("silent");
                           // Out-of-range requests are clamped and not refused: cycle=300 becomes
                           // 209.9, and frames=5000 becomes 3000, or 100 seconds of sound. The
                           // upper limit also bounds how long building a snapshot can take.
                           options.cycleSeconds = juce::jlimit (0.0f, 209.9f, s.number ("cycle", 100.0f));
                           options.frames = juce::jlimit (0, 3000, s.integer ("frames", 60));
                           options.scale = s.number ("scale", 1.0f);
                           options.maxResolution = s.integer ("maxResolution", 720);
                           return std::make_unique<VisualizationDemo> (options);
                       } });

        e.push_back ({ { "effectPicker", "EffectPickerPanel (all: no filter)", 470, 222, { "", "all" } },
                       [] (StateTokens& s) -> std::unique_ptr<juce::Component> {
                           // An empty filter stands for no filtering, while the default passes
                           // isOfferedEffectType. Both callbacks do nothing, so choosing an effect
                           // or a preset in the gallery has no result.
                           const bool all = s.has ("all");
                           auto panel = std::make_unique<EffectPickerPanel> (
                               juce::Colour (0xff34a0c0), [] (InstrumentEffectType) {},
                               all ? EffectPickerPanel::Filter{} : EffectPickerPanel::Filter{ isOfferedEffectType },
                               [] (InstrumentEffectType, const EffectFactoryPreset&) {});
                           return panel;
                       } });

        e.push_back ({ { "graphicEq", "GraphicEqDisplay (off, steep, edited: moved bands and filters)", 590, 260,
                         { "", "edited", "off,steep" } },
                       [] (StateTokens& s) -> std::unique_ptr<juce::Component> {
                           auto display = std::make_unique<GraphicEqDisplay> (accentPrimary());
                           if (s.has ("edited"))
                           {
                               const float gains[] = { 80.0f, 30.0f, 65.0f, 40.0f };
                               const float qs[] = { 20.0f, 70.0f, 50.0f, 90.0f };
                               for (int b = 0; b < 4; ++b)
                               {
                                   display->setBandGain (b, gains[b]);
                                   display->setBandQ (b, qs[b]);
                               }
                               display->setHighPass (15.0f, false);
                               display->setLowPass (92.0f, false);
                           }
                           // Comes after the edited block on purpose of order: with "edited,steep"
                           // the moved bands stay, but the filters end at 20 and 85 with the steep
                           // flag, replacing 15 and 92.
                           const bool steep = s.has ("steep");
                           if (steep)
                           {
                               display->setHighPass (20.0f, true);
                               display->setLowPass (85.0f, true);
                           }
                           display->setBypassed (s.has ("off"));
                           return display;
                       } });

        e.push_back ({ { "rangeArcKnob", "RangeArcKnob (value=0..1, range=START:END, textBox)", 60, 60,
                         { "", "value=0", "value=1", "value=0.5,range=0.8:0.2", "value=0.5,textBox" } },
                       [] (StateTokens& s) { return buildArcKnob<RangeArcKnob> (s); } });

        e.push_back ({ { "rightClickToggleSlider", "RightClickToggleSlider (value=0..1, range=START:END, textBox)", 60, 60,
                         { "value=0.25" } },
                       [] (StateTokens& s) { return buildArcKnob<RightClickToggleSlider> (s); } });

        // The constructor reads all tokens. The component does not keep the StateTokens reference,
        // which would dangle, because build holds the tokens in a local variable.
        e.push_back ({ { "paramKnob",
                         "knob cell with ThreeStateModButton (value=, min=, live=, off, at, slide, wheel, expression, "
                         "velocity, swell, lfo, invert, minEdit, knobValue, cc=, ccOff, learning, mode=, caption=)",
                         114, 115,
                         { "", "value=0", "off", "value=0.5,min=0.2", "value=0.7,min=0.2,at,wheel",
                           "value=0.8,min=0.25,live=0.5,at,slide,velocity,lfo,invert", "value=0.7,min=0.3,at,minEdit",
                           "learning", "cc=7", "cc=110,ccOff", "mode=KEY", "off,mode=KEY" } },
                       [] (StateTokens& s) { return std::make_unique<ParamKnobDemo> (s); } });

        e.push_back ({ { "modBadge", "ThreeStateModButton without a knob (off, at, velocity, cc=, learning)", 120, 100,
                         { "", "at,velocity,cc=64", "off,learning" } },
                       [] (StateTokens& s) { return buildLoneBadge (s); } });

        e.push_back ({ { "plainKnob",
                         "makePlainKnob-style cell with a text box (value=, tempo, semitonesUp, semitonesDown, "
                         "choices=A|B|C, caption=)",
                         114, 115,
                         { "", "tempo,value=0.5", "semitonesUp,value=0.5", "semitonesDown,value=0.5",
                           "choices=Sine|Triangle|Saw,value=0.5" } },
                       [] (StateTokens& s) { return std::make_unique<PlainKnobDemo> (s); } });

        e.push_back ({ { "panelCard", "drawPanelCard with layoutPanelHeaderRow", 200, 100, { "" } },
                       [] (StateTokens&) { return std::make_unique<PanelCardDemo>(); } });

        e.push_back ({ { "performanceKeys", "PerformanceKeysOverlay (full, low=24..60, voices, held, strip=0..4)", 1012, 165,
                         { "", "voices", "held,voices", "full,voices", "low=24,strip=0", "strip=1,voices" } },
                       [c] (StateTokens& s) {
                           auto keys = std::make_unique<PerformanceKeysOverlay> (c);
                           keys->setLayout (s.has ("full"), s.integer ("low", 48));
                           // Installed before the simulated pointer calls, so messages handed to
                           // it are dropped. The gallery has no synthesiser to play them.
                           keys->onMidiMessage = [] (const juce::MidiMessage&) {};
                           if (s.has ("voices"))
                           {
                               // Fills the first four voices from the table below, six numbers per
                               // row in the order of the voice's fields. Changing the field order
                               // of the voice type means reordering these rows too.
                               PerformanceKeysOverlay::VoiceView view;
                               view.controllerValues = { 0.6f, 0.3f, 0.8f, 0.5f, 0.4f, 0.2f };
                               const float voices[][6] = { { 60, 0.0f, 0.2f, 0.1f, 0.5f, 1 }, { 64, 0.4f, 0.6f, 0.5f, 0.9f, 1 },
                                                           { 67, -0.3f, 1.0f, 0.9f, 0.2f, 1 }, { 73, 0.0f, 0.4f, 0.6f, 0.7f, 1 } };
                               for (size_t j = 0; j < 4; ++j)
                                   view.voices[j] = { voices[j][0], voices[j][1], voices[j][2], voices[j][3], voices[j][4], voices[j][5] };
                               keys->updateVoices (view);
                           }
                           // The overlay has no parent yet, so it gets its size by hand before
                           // geometry is used to work out pointer positions. The stage gives it
                           // its final bounds later, which may differ from this size.
                           keys->setSize (1012, 165);
                           if (s.has ("held"))
                           {
                               // Presses at note 76, 40 percent down the inner height below an
                               // offset of 6, then drags 18 to the right and 30 up. There is no
                               // release, so the key is still held when the picture is taken.
                               const auto g = keys->geometry();
                               const juce::Point<float> down (keys->noteX (g, 76.0f), 6.0f + 0.4f * g.innerHeight);
                               keys->pointerDown (0, down);
                               keys->pointerDrag (0, down + juce::Point<float> (18.0f, -30.0f));
                           }
                           if (s.has ("strip"))
                           {
                               const auto g = keys->geometry();
                               // Clamped to 0 to 4, so strip=9 touches strip 4. The half added
                               // below aims at the middle of a column: strip 1 is pressed at 6
                               // plus one and a half column widths, ten units below the strip's
                               // top edge.
                               const int strip = juce::jlimit (0, 4, s.integer ("strip", 0));
                               keys->pointerDown (0, { 6.0f + (strip + 0.5f) * g.columnWidth, g.stripBounds (strip).getY() + 10.0f });
                           }
                           return keys;
                       } });

        return e;
    }();
    return table;
}

// typeid on a reference to a polymorphic class gives the object's real type, not Component. The
// demangler returns a malloc'd buffer, so it must be released with free and not delete; the String
// has copied the text by then, and free accepts null. If demangling fails, the raw name is used.
juce::String className (const juce::Component& c)
{
    const char* mangled = typeid (c).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    juce::String name = status == 0 && demangled != nullptr ? juce::String (demangled) : juce::String (mangled);
    std::free (demangled);
    return name;
}

// The order x, y, width, height is part of the dump's format, for both "bounds" and "design".
juce::var rectangleVar (juce::Rectangle<float> r)
{
    juce::Array<juce::var> values { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    return values;
}

// Writes one line of JSON for this component and then recurses, so a parent precedes its children
// and siblings keep JUCE's back-to-front order. Hidden components are included with "visible"
// false, and their children are visited as well.
void dumpComponent (juce::Component& c, juce::Component& root, float designScale, juce::StringArray& lines)
{
    // A bare pointer until the var near the end takes a reference and so becomes its owner. An
    // early return added in between would leak the object.
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", c.getComponentID().isNotEmpty() ? c.getComponentID() : c.getName());
    object->setProperty ("class", className (c));
    // Mapped in floating point, so that a scaled tree gives exact design units.
    const auto inWindow = &c == &root ? c.getLocalBounds().toFloat() : root.getLocalArea (&c, c.getLocalBounds().toFloat());
    object->setProperty ("bounds", rectangleVar (inWindow));
    // Divides the position in the root by the scale: with a scale of 1.5, an x of 150 becomes 100.
    // The scale must not be zero, which dumpTree makes sure of.
    object->setProperty ("design", rectangleVar ({ inWindow.getX() / designScale, inWindow.getY() / designScale,
                                                   inWindow.getWidth() / designScale, inWindow.getHeight() / designScale }));
    object->setProperty ("visible", c.isVisible());

    // The first matching type wins. PresetActionButton has to be tested before juce::Button
    // because it is one too, and its caption lives in its own text field. Types outside this chain
    // get an empty text.
    juce::String text;
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        text = label->getText();
    else if (auto* action = dynamic_cast<PresetActionButton*> (&c))
        text = action->text;
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        text = editor->getText();
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
        text = combo->getText();
    else if (auto* button = dynamic_cast<juce::Button*> (&c))
        text = button->getButtonText();
    object->setProperty ("text", text);

    if (auto* button = dynamic_cast<juce::Button*> (&c))
    {
        object->setProperty ("toggle", button->getToggleState());
        // Stays false for buttons other than the three types tested here. A new button class with
        // a selected field needs its own branch, or its dump will say false whatever it shows.
        // Components that are not buttons get neither "toggle" nor "selected".
        bool selected = false;
        if (auto* action = dynamic_cast<PresetActionButton*> (&c))
            selected = action->selected;
        else if (auto* nav = dynamic_cast<PageNavButton*> (&c))
            selected = nav->selected;
        else if (auto* settings = dynamic_cast<MinimalSettingsButton*> (&c))
            selected = settings->selected;
        object->setProperty ("selected", selected);
    }

    // The true asks for output on a single line, which keeps one array entry equal to one
    // component.
    lines.add (juce::JSON::toString (juce::var (object), true));
    for (auto* child : c.getChildren())
        dumpComponent (*child, root, designScale, lines);
}
} // namespace

// Copies the public part of each entry once, in table order. The copy stays unchanged until the
// program ends, so references and pointers into it remain valid.
const std::vector<WidgetInfo>& widgets()
{
    static const std::vector<WidgetInfo> infos = [] {
        std::vector<WidgetInfo> list;
        for (const auto& entry : entries())
            list.push_back (entry.info);
        return list;
    }();
    return infos;
}

// The match is exact, including case. The result is null for an unknown name; otherwise it points
// into the static list, and the caller must not delete it.
const WidgetInfo* findWidget (const juce::String& name)
{
    for (const auto& info : widgets())
        if (info.name == name)
            return &info;
    return nullptr;
}

// Gives other files the accent's main colour, since accent itself is local to this one.
juce::Colour accentPrimary() { return accent().primary; }

// The accent colours go into the look-and-feel before it is attached, so the stage starts with the
// right ones. The stage may call itself opaque only because paint fills its whole area. JUCE
// components start hidden, hence the explicit setVisible.
Stage::Stage() : lookAndFeel (std::make_unique<RoundedTextBoxLookAndFeel>())
{
    static_cast<RoundedTextBoxLookAndFeel&> (*lookAndFeel).applyAccentColours (accent());
    setLookAndFeel (lookAndFeel.get());
    setOpaque (true);
    setVisible (true);
}

// The widget inherits the stage's look-and-feel, so it is destroyed while that still exists. The
// stage then lets go of it before the member is freed; JUCE asserts when a look-and-feel is
// deleted while a component still uses it.
Stage::~Stage()
{
    widget.reset();
    setLookAndFeel (nullptr);
}

void Stage::paint (juce::Graphics& g) { g.fillAll (themePalette().windowBackground); }

// The null check is needed because build sizes the stage before it has received its first widget.
void Stage::resized()
{
    if (widget != nullptr)
        widget->setBounds (getLocalBounds());
}

// Takes ownership and destroys the previous widget, which removes itself from the stage as it
// goes. Null simply empties the stage. The bounds are set here because the stage's own size may
// not change afterwards, and then resized would not run.
void Stage::setWidget (std::unique_ptr<juce::Component> newWidget)
{
    widget = std::move (newWidget);
    if (widget != nullptr)
    {
        addAndMakeVisible (*widget);
        widget->setBounds (getLocalBounds());
    }
}

// Returns a failure for an unknown name, a size that is not positive, or a token nobody read.
// These checks all come before the stage is touched, so after a failure it still holds its former
// widget and size. The new widget is then discarded by its unique_ptr.
juce::Result build (const juce::String& name, const juce::String& state, int width, int height, Stage& stage)
{
    const Entry* found = nullptr;
    for (const auto& entry : entries())
        if (entry.info.name == name)
            found = &entry;
    if (found == nullptr)
        return juce::Result::fail ("unknown widget \"" + name + "\"");
    if (width <= 0 || height <= 0)
        return juce::Result::fail ("the size must be positive");

    StateTokens tokens (state);
    auto widget = found->builder (tokens);

    // Asked for every widget, so fit is accepted everywhere but changes the height of toasts only.
    // It must precede the call to unused, and it needs the finished widget to ask for the height
    // at this width.
    if (tokens.has ("fit"))
        if (auto* toast = dynamic_cast<ToastNotification*> (widget.get()))
            height = toast->getHeightForWidth (width);
    const auto unused = tokens.unused();
    if (unused.size() > 0)
        return juce::Result::fail ("unknown state token for " + name + ": " + unused.joinIntoString (", "));

    // Size first, then widget, so the new widget is laid out straight at its final size. This
    // matters for the visualization, which plays its frames on the first layout.
    stage.setSize (width, height);
    stage.setWidget (std::move (widget));
    // Runs after setWidget because joining a parent makes the button recompute its mouse state,
    // which would undo an earlier setState. The property was stored as an int, hence the cast
    // through int back to the enum.
    if (auto* button = dynamic_cast<juce::Button*> (stage.getWidget()))
        if (button->getProperties().contains (mouseStateProperty))
            button->setState (static_cast<juce::Button::ButtonState> (static_cast<int> (button->getProperties()[mouseStateProperty])));
    return juce::Result::ok();
}

// The scale of 1.0 gives one image pixel per unit of the stage, so the picture has exactly the
// width and height the stage was built with.
juce::Image snapshot (Stage& stage)
{
    return stage.createComponentSnapshot (stage.getLocalBounds(), true, 1.0f);
}

// Only a whole editor has a scale of its own. Other widgets, and an empty stage, where the cast
// yields null, give 1, which makes "design" equal to "bounds" in the dump.
float designScaleOf (Stage& stage)
{
    if (auto* holder = dynamic_cast<EditorHolder*> (stage.getWidget()))
        return holder->editor->uiScale;
    return 1.0f;
}

juce::StringArray dumpTree (juce::Component& root, float designScale)
{
    juce::StringArray lines;
    // A scale of zero or less is replaced by 1, which protects the divisions in dumpComponent. The
    // same component is passed twice: as the place to start and as the origin for all coordinates.
    dumpComponent (root, root, designScale > 0.0f ? designScale : 1.0f, lines);
    return lines;
}

// Replaces each character that is not a letter or digit with one underscore: "value=0.5,min=0.2"
// becomes "value_0_5_min_0_2". A blank state gives "default". The mapping is not reversible, and
// states that differ only in punctuation give the same slug.
juce::String stateSlug (const juce::String& state)
{
    if (state.trim().isEmpty())
        return "default";
    juce::String slug;
    for (auto ch : state)
        slug << (juce::CharacterFunctions::isLetterOrDigit (ch) ? juce::String::charToString (ch) : juce::String ("_"));
    return slug;
}
} // namespace kelvo::gallery
