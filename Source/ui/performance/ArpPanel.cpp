/*
 * Shows the arpeggiator's controls and a 32-step pattern in two pages of 16. The row keeps no copy
 * of the pattern: it reads the step parameters when painting and writes them from mouse gestures.
 * After each write it calls onPatternEdited, through which the panel switches the mode to the
 * custom pattern. The panel in turn sets the row's page, its enabled look and its playing step.
 * The pattern button's text is state as well, since the menu finds the current factory pattern by
 * it.
 */
#include "ui/performance/ArpPanel.h"

#include "processor/ArpeggiatorParameters.h"
#include "processor/FMProcessor.h"
#include "ui/widgets/KnobCells.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

namespace kelvo
{
namespace
{
const juce::Colour stepFill { 0xff262a30 };
const juce::Colour beatStepFill { 0xff2e333b };

juce::Colour velocityColour (const ColourShades& shades, int velocity)
{
    // Velocity 100 gives 0.79 and the light shade, 64 gives 0.504 and the base, 32 gives 0.252 and
    // the dark one, and 31 falls to the darkest.
    const float v = (float) velocity / 127.0f;
    if (v >= 0.75f)
        return shades.light;
    if (v >= 0.5f)
        return shades.base;
    if (v >= 0.25f)
        return shades.dark;
    return shades.darker;
}

juce::String octaveText (int octave)
{
    return octave > 0 ? "+" + juce::String (octave) : juce::String (octave);
}
} // namespace

//==============================================================================
template <typename Processor>
ArpPatternRow<Processor>::ArpPatternRow (Processor& owner, const AccentColours& colours)
    : processor (owner), accent (colours)
{
    // Remembers only the parameters that exist, so the destructor removes the listener from
    // exactly those it was added to.
    auto listen = [this] (const juce::String& id)
    {
        if (auto* parameter = processor.getParameter (id))
        {
            parameter->addListener (this);
            listenedParameters.push_back (parameter);
        }
    };
    listen ("arpPatternLength");
    for (int i = 0; i < 32; ++i)
        for (const char* suffix : { "Note", "Velocity", "Length", "Octave" })
            listen ("arpStep" + juce::String (i) + suffix);
}

template <typename Processor>
ArpPatternRow<Processor>::~ArpPatternRow()
{
    // The listeners go first: a parameter change arriving after cancelPendingUpdate() could
    // otherwise queue a new update for a row being destroyed.
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);
    cancelPendingUpdate();
}

// Takes the value in the parameter's own units and writes it as one complete gesture for the host.
// The edit callback runs after the write, and not at all when the parameter does not exist.
template <typename Processor>
void ArpPatternRow<Processor>::setStepValue (int step, const juce::String& suffix, float plainValue)
{
    auto* parameter = processor.getParameter ("arpStep" + juce::String (step) + suffix);
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
    if (onPatternEdited)
        onPatternEdited();
}

template <typename Processor>
float ArpPatternRow<Processor>::getStepValue (int step, const juce::String& suffix) const
{
    if (auto* parameter = processor.getParameter ("arpStep" + juce::String (step) + suffix))
        return parameter->convertFrom0to1 (parameter->getValue());
    // For "Note" this fallback means an empty step.
    return 0.0f;
}

template <typename Processor>
int ArpPatternRow<Processor>::getStepInt (int step, const juce::String& suffix) const
{
    return juce::roundToInt (getStepValue (step, suffix));
}

template <typename Processor>
int ArpPatternRow<Processor>::getPatternLength() const
{
    if (auto* parameter = processor.getParameter ("arpPatternLength"))
        return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
    // With length 0 all steps are drawn as lying past the end, and clicks on them are ignored.
    return 0;
}

template <typename Processor>
int ArpPatternRow<Processor>::stepAt (float x) const
{
    // With cells 20 wide, x = 45 is column 2, which is step 18 on the second page. The limit keeps
    // the right edge in the last column. cellWidth must be above 0, which mouseDown checks before
    // calling.
    const int column = juce::jlimit (0, 15, (int) (x / cellWidth));
    return page * 16 + column;
}

template <typename Processor>
void ArpPatternRow<Processor>::cycleOctave (int step)
{
    const int octave = getStepInt (step, "Octave");
    // Runs through -2 to 2 and starts again: 1 becomes 2, and 2 becomes -2.
    setStepValue (step, "Octave", (float) (octave >= 2 ? -2 : octave + 1));
    // Ends the gesture, so that the mouseUp that follows does not also advance the note.
    dragStep = -1;
    repaint();
}

template <typename Processor>
void ArpPatternRow<Processor>::mouseDown (const juce::MouseEvent& event)
{
    dragStep = -1;
    if (cellWidth <= 0.0f)
        return;
    const int step = stepAt (event.position.x);
    // Steps past the pattern's length cannot be edited.
    if (step >= getPatternLength())
        return;
    dragStep = step;
    if (event.mods.isRightButtonDown())
    {
        cycleOctave (step);
        return;
    }
    // The top 14 pixels, where the octave is drawn, change the octave. An empty step shows no
    // octave, so there the click counts as a normal one.
    if (event.position.y < 14.0f && getStepInt (step, "Note") > 0)
    {
        cycleOctave (step);
        return;
    }
    // The drag is worked out from these starting values and the total distance, so rounding does
    // not add up from event to event.
    mouseDownPosition = event.position;
    dragStartVelocity = getStepInt (step, "Velocity");
    dragStartLength = getStepValue (step, "Length");
    dragMoved = false;
}

template <typename Processor>
void ArpPatternRow<Processor>::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStep < 0)
        return;
    const auto delta = event.position - mouseDownPosition;
    // Movement under 4 pixels still counts as a click. Once the limit is passed dragMoved stays
    // set, so returning to the start does not turn the drag back into a click.
    if (! dragMoved && std::abs (delta.x) < 4.0f && std::abs (delta.y) < 4.0f)
        return;
    dragMoved = true;
    // The larger total distance picks the value on each event, so one drag can pass from velocity
    // to length; what it has already written stays.
    if (std::abs (delta.y) > std::abs (delta.x))
    {
        // Up is negative y: 50 pixels up adds 40, taking velocity 80 to 120. The lower limit is 1,
        // so a drag cannot reach 0.
        const int velocity = juce::jlimit (1, 127, dragStartVelocity + juce::roundToInt (-0.8f * delta.y));
        setStepValue (dragStep, "Velocity", (float) velocity);
    }
    else
    {
        // One cell width to the right adds 1.0, so 0.5 becomes 1.5, within 0.02 to 2.
        const float length = juce::jlimit (0.02f, 2.0f, dragStartLength + delta.x / cellWidth);
        setStepValue (dragStep, "Length", length);
    }
    repaint();
}

template <typename Processor>
void ArpPatternRow<Processor>::mouseUp (const juce::MouseEvent&)
{
    // A click without a drag advances the note from 0 to 16 and then back to 0, which empties the
    // step.
    if (dragStep >= 0 && ! dragMoved)
        setStepValue (dragStep, "Note", (float) ((getStepInt (dragStep, "Note") + 1) % 17));
    dragStep = -1;
    repaint();
}

template <typename Processor>
void ArpPatternRow<Processor>::paint (juce::Graphics& g)
{
    const auto& palette = themePalette();
    const auto& shades = rowEnabled ? accent.shades : disabledAccentColours();
    const auto& grey = disabledAccentColours();
    const float h = (float) getHeight();
    const int length = getPatternLength();
    const juce::Font font (12.0f, juce::Font::bold);
    g.setFont (font);

    for (int c = 0; c < 16; ++c)
    {
        const int s = page * 16 + c;
        const float x = (float) c * cellWidth;
        const bool beat = s % 4 == 0;
        g.setColour (rowEnabled ? (beat ? beatStepFill : stepFill) : (beat ? grey.dark : grey.darker));
        g.fillRoundedRectangle (x + 1.0f, 1.0f, juce::jmax (cellWidth - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 2.0f);

        // Drawn over the background but under the note, and before the length test, so a playing
        // step past the end is marked too.
        if (s == playingStep)
        {
            g.setColour (palette[9]);
            g.fillRect (x, 0.0f, cellWidth, h);
        }

        // Steps past the end are covered and their notes left out, though the parameters keep
        // their values.
        if (s >= length)
        {
            g.setColour (palette[4]);
            g.fillRect (x, 0.0f, cellWidth, h);
            continue;
        }

        const int note = getStepInt (s, "Note");
        if (note <= 0)
            continue;
        const float w = juce::jmax (cellWidth - 4.0f, 0.0f);
        const float ih = juce::jmax (h - 4.0f, 0.0f);
        g.setColour (velocityColour (shades, getStepInt (s, "Velocity")));
        g.fillRoundedRectangle (x + 2.0f, 2.0f, w, ih, 3.0f);

        g.setColour (palette[5]);
        g.drawText (juce::String (note), juce::Rectangle<float> (x + 2.0f, 7.0f, w, juce::jmax (ih - 5.0f, 0.0f)),
                    juce::Justification::centred, true);

        g.setColour (palette[6]);
        g.drawText (octaveText (getStepInt (s, "Octave")),
                    juce::Rectangle<float> (x + 3.0f, 3.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (ih - 2.0f, 0.0f)),
                    juce::Justification::topLeft, true);

        // The bar spans the full width at length 2 and half of it at length 1; with w = 16, a
        // length of 0.5 gives 4 pixels.
        const float stepLength = juce::jlimit (0.02f, 2.0f, getStepValue (s, "Length"));
        g.setColour (palette[7]);
        g.fillRoundedRectangle (x + 2.0f, ih - 1.0f, juce::jmin (w * stepLength * 0.5f, w), 2.0f, 1.0f);
    }
}

template <typename Processor>
void ArpPatternRow<Processor>::resized()
{
    // A sixteenth of the width, one cell for each step of a page.
    cellWidth = (float) getWidth() * 0.0625f;
}

//==============================================================================
template <typename Processor>
ArpPanel<Processor>::ArpPanel (Processor& owner, const AccentColours& colours)
    : processor (owner),
      accent (colours),
      powerButton (colours.primary),
      patternRow (owner, colours)
{
    powerButton.setClickingTogglesState (true);
    powerButton.setTooltip ("Arpeggiator on / off");
    styleCaptionLabel (titleLabel, "ARP");
    if (processor.getMainTree().getParameter ("arpOn") != nullptr)
        powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.getMainTree(), "arpOn", powerButton);

    knobCells[0] = makePlainKnob (processor, *this, accent, "arpRatePercent", "Arp Rate");
    // makePlainKnob may leave a cell without a control, so the cells are tested for null here and
    // wherever they are used.
    if (knobCells[0].control != nullptr)
        attachTempoDivisionText (*knobCells[0].control);
    knobCells[1] = makePlainKnob (processor, *this, accent, "arpPatternLength", "Length");
    knobCells[2] = makePlainKnob (processor, *this, accent, "standaloneTempoBpm", "Tempo");

    patternButton = std::make_unique<PresetActionButton> ("PATTERN", accent.primary);
    patternButton->onClick = [this] { showPatternMenu(); };
    for (int i = 0; i < 2; ++i)
    {
        pageButtons[(size_t) i] = std::make_unique<PresetActionButton> (juce::String (i + 1), accent.primary);
        pageButtons[(size_t) i]->onClick = [this, i] { showPage (i); };
    }
    pageButtons[0]->selected = true;

    addAndMakeVisible (powerButton);
    addAndMakeVisible (titleLabel);
    for (auto& cell : knobCells)
    {
        if (cell.caption != nullptr)
            addAndMakeVisible (*cell.caption);
        if (cell.control != nullptr)
            addAndMakeVisible (*cell.control);
    }
    addAndMakeVisible (*patternButton);
    for (auto& button : pageButtons)
        addAndMakeVisible (*button);
    addAndMakeVisible (patternRow);

    patternRow.onPatternEdited = [this]
    {
        // The last mode name stands for the custom pattern, so editing a step by hand selects it.
        const int target = arpModeNames().size() - 1;
        if (auto* mode = processor.getMainTree().getParameter ("arpMode"))
        {
            const float normalised = mode->convertTo0to1 ((float) target);
            // A drag calls this for each value it writes; the comparison keeps the host from
            // getting a mode gesture every time.
            if (mode->getValue() != normalised)
            {
                mode->beginChangeGesture();
                mode->setValueNotifyingHost (normalised);
                mode->endChangeGesture();
            }
        }
        refreshPatternButton();
    };
    refreshPatternButton();
}

template <typename Processor>
ArpPanel<Processor>::~ArpPanel() = default;

template <typename Processor>
void ArpPanel<Processor>::paint (juce::Graphics& g)
{
    // The playing step reaches the row only when the panel itself is painted, so a change of
    // shownPlayingStep needs a repaint of the panel. The comparison stops the row from being
    // repainted without a change.
    if (patternRow.playingStep != shownPlayingStep)
    {
        patternRow.playingStep = shownPlayingStep;
        patternRow.repaint();
    }
    drawPanelCard (g, getLocalBounds(), arpEnabled ? accent.primary : disabledAccentColours().base);
}

template <typename Processor>
void ArpPanel<Processor>::resized()
{
    const auto area = layoutPanelHeaderRow (getLocalBounds(), powerButton, titleLabel);
    patternButton->setBounds (titleLabel.getRight() + 10, titleLabel.getY() + 18, 124, 32);
    const auto below = layoutPerformancePanelBody (area, titleLabel, knobCells, pageButtons);
    // The row is at most 42 pixels high and shrinks when less room is left.
    patternRow.setBounds (below.withHeight (juce::jmin (42, below.getHeight())));
}

template <typename Processor>
void ArpPanel<Processor>::setArpeggiatorEnabled (bool on)
{
    // Sent without notification, because this call only shows the state; a notification could
    // write it back to the parameter.
    powerButton.setToggleState (on, juce::dontSendNotification);
    powerButton.lit = on;
    powerButton.repaint();
    arpEnabled = on;
    const auto& grey = disabledAccentColours();
    titleLabel.setColour (juce::Label::textColourId, on ? accent.shades.light : grey.light);
    for (auto& cell : knobCells)
        if (cell.control != nullptr && cell.caption != nullptr)
        {
            styleKnobColours (*cell.control, *cell.caption, accent, on);
            // Set after styleKnobColours, so this text colour is the one that remains.
            cell.control->setColour (juce::Slider::textBoxTextColourId, on ? accent.shades.light : grey.light);
        }
    patternButton->colour = on ? accent.primary : grey.base;
    patternButton->repaint();
    for (auto& button : pageButtons)
    {
        button->colour = on ? accent.primary : grey.base;
        button->repaint();
    }
    patternRow.rowEnabled = on;
    patternRow.repaint();
    repaint();
}

// Names the button after the current mode, with the last mode shown as CUSTOM. This replaces a
// factory pattern's name, after which the menu no longer marks that pattern as current.
template <typename Processor>
void ArpPanel<Processor>::refreshPatternButton()
{
    if (auto* mode = processor.getMainTree().getParameter ("arpMode"))
    {
        const auto& names = arpModeNames();
        const int index = juce::jlimit (0, names.size() - 1, juce::roundToInt (mode->convertFrom0to1 (mode->getValue())));
        patternButton->text = index == names.size() - 1 ? juce::String ("CUSTOM") : names[index];
        patternButton->repaint();
    }
    patternRow.repaint();
}

// Gives the menu id to tick: 100 and up for a factory pattern, the mode's index plus one for a
// mode, or 0 for none when there is no mode parameter. The button's text is compared first, so a
// factory name on it wins over the mode.
template <typename Processor> int ArpPanel<Processor>::currentPatternMenuItem () const
{
    // A factory pattern stays named on the button until the mode changes.
    for (int i = 0; i < numArpFactoryPatterns; ++i)
        if (patternButton->text == arpFactoryPatterns[i].name)
            return 100 + i;
    if (auto* mode = processor.getMainTree ().getParameter ("arpMode"))
    {
        const int last = arpModeNames ().size () - 1;
        return juce::jlimit (0, last, juce::roundToInt (mode->convertFrom0to1 (mode->getValue ()))) + 1;
    }
    return 0;
}

template <typename Processor> juce::PopupMenu ArpPanel<Processor>::makePatternMenu () const
{
    const int current = currentPatternMenuItem ();
    juce::PopupMenu menu;
    const auto& names = arpModeNames();
    for (int i = 0; i < names.size() - 1; ++i)
        menu.addItem (i + 1, names[i], true, current == i + 1);
    // The fixed id 9 stands for mode index 8. It agrees with the id from currentPatternMenuItem
    // only while arpModeNames holds nine names, the custom one last.
    menu.addItem (9, "Custom Pattern", true, current == 9);
    // The factory patterns in a column of their own keep the menu short
    // enough to open wholly below or above its button.
    menu.addColumnBreak ();
    for (int i = 0; i < numArpFactoryPatterns; ++i)
        menu.addItem (100 + i, arpFactoryPatterns[i].name, true, current == 100 + i);
    return menu;
}

template <typename Processor> void ArpPanel<Processor>::showPatternMenu ()
{
    // The choice arrives after this method has returned, when the panel may already be gone.
    juce::Component::SafePointer<ArpPanel> safeThis (this);
    makePatternMenu ().showMenuAsync (menuOptionsAt (*patternButton),
                                      [safeThis] (int result)
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->handlePatternMenuResult (result);
                                      });
}

template <typename Processor>
void ArpPanel<Processor>::handlePatternMenuResult (int result)
{
    // Ids 1 to 9 are modes, so id 4 sets mode 3; id 102 is factory pattern 2. A dismissed menu
    // gives 0, which falls in neither range and changes nothing.
    if (result >= 1 && result <= 9)
    {
        if (auto* mode = processor.getMainTree().getParameter ("arpMode"))
            mode->setValueNotifyingHost (mode->convertTo0to1 ((float) (result - 1)));
        refreshPatternButton();
    }
    else if (result >= 100 && result < 100 + numArpFactoryPatterns)
    {
        const auto& pattern = arpFactoryPatterns[result - 100];
        applyArpPattern (processor, pattern);
        // Written after the pattern is applied. This text is all that later tells
        // currentPatternMenuItem which factory pattern is in use.
        patternButton->text = pattern.name;
        patternButton->repaint();
        patternRow.repaint();
    }
}

template <typename Processor>
void ArpPanel<Processor>::showPage (int index)
{
    // Page 0 shows steps 0 to 15 and page 1 steps 16 to 31; the limit keeps the row within the 32
    // steps.
    patternRow.page = juce::jlimit (0, 1, index);
    patternRow.repaint();
    pageButtons[0]->selected = index == 0;
    pageButtons[1]->selected = index == 1;
    pageButtons[0]->repaint();
    pageButtons[1]->repaint();
}

// The members are defined in this source file, so another processor type would need its own
// instantiation here.
template class ArpPatternRow<FMProcessor>;
template class ArpPanel<FMProcessor>;
} // namespace kelvo
