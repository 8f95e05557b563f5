/*
 * Edits and draws a 32-step pattern, sixteen steps at a time, and surrounds that grid with power,
 * knob, preset and page controls. A press, drag or click on the grid becomes writes to the
 * processor's step parameters, whose values are read back when notes are placed and painted. Each
 * such write also fires a callback through which the panel relabels its preset button, while a
 * pattern chosen from the menu is applied first and named afterwards. A drag holds one host change
 * gesture open across many mouse events, so whatever can interrupt it has to end in
 * finishOpenDrag.
 */
#include "ui/performance/SequencerPanel.h"

#include "processor/FMProcessor.h"
#include "processor/SequencerParameters.h"
#include "ui/sounddesign/SequencerPatterns.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

namespace kelvo
{
namespace
{
const juce::Colour cellFill { 0xff262a30 };
const juce::Colour beatCellFill { 0xff2e333b };
} // namespace

//==============================================================================
template <typename Processor>
SequencerGrid<Processor>::SequencerGrid (Processor& owner, const AccentColours& colours)
    : processor (owner), accent (colours)
{
    // Remembers only the parameters that exist, so the destructor detaches exactly what was
    // attached here. An id the processor does not know is skipped.
    auto listen = [this] (const juce::String& id)
    {
        if (auto* parameter = processor.getParameter (id))
        {
            parameter->addListener (this);
            listenedParameters.push_back (parameter);
        }
    };
    listen ("seqLength");
    for (int i = 0; i < 32; ++i)
        for (const char* suffix : { "Enabled", "Offset", "Octave", "Velocity", "Length" })
            listen ("seqStep" + juce::String (i) + suffix);
}

// The open gesture is ended while the parameters can still be reached. The pending update is
// cancelled after the listeners are removed, so no parameter callback can queue another one behind
// the cancel.
template <typename Processor>
SequencerGrid<Processor>::~SequencerGrid()
{
    finishOpenDrag();
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);
    cancelPendingUpdate();
}

// Ends the drag from any state and can be called repeatedly. A press that has not moved far enough
// still has dragMode 0 and opened no gesture, so there is none to end. The parameter is looked up
// from dragStep and dragMode, which is why both are reset only afterwards.
template <typename Processor>
void SequencerGrid<Processor>::finishOpenDrag()
{
    if (dragStep >= 0 && dragMode != 0)
        if (auto* parameter = getDragParameter())
            parameter->endChangeGesture();
    dragStep = -1;
    dragMode = 0;
    createdOnPress = false;
}

template <typename Processor>
void SequencerGrid<Processor>::visibilityChanged()
{
    // A grid hidden in mid-drag may not get its mouse-up, which would leave the host with an open
    // gesture. Should the mouse-up still arrive, dragStep is -1 and it does nothing.
    if (! isVisible())
        finishOpenDrag();
}

// Makes one complete edit with its own gesture, for clicks. plainValue is in the parameter's own
// units, such as 100 for a velocity, and is normalised because the host works with 0 to 1.
template <typename Processor>
void SequencerGrid<Processor>::setStepValue (int step, const juce::String& suffix, float plainValue)
{
    auto* parameter = processor.getParameter ("seqStep" + juce::String (step) + suffix);
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
    if (onPatternEdited)
        onPatternEdited();
}

// The same write without a gesture: mouseDrag has already opened one and finishOpenDrag closes it.
// Using setStepValue here would nest gestures and split one drag into many edits for the host.
template <typename Processor>
void SequencerGrid<Processor>::setStepValueInDrag (int step, const juce::String& suffix, float plainValue)
{
    auto* parameter = processor.getParameter ("seqStep" + juce::String (step) + suffix);
    if (parameter == nullptr)
        return;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    if (onPatternEdited)
        onPatternEdited();
}

// Returns the value in plain units, or 0 when the parameter does not exist.
template <typename Processor>
float SequencerGrid<Processor>::getStepValue (int step, const juce::String& suffix) const
{
    if (auto* parameter = processor.getParameter ("seqStep" + juce::String (step) + suffix))
        return parameter->convertFrom0to1 (parameter->getValue());
    return 0.0f;
}

template <typename Processor>
juce::RangedAudioParameter* SequencerGrid<Processor>::getDragParameter() const
{
    if (dragStep < 0)
        return nullptr;
    // Any mode other than 1 selects Length, so the answer is meaningful only once mouseDrag has
    // chosen an axis.
    return processor.getParameter ("seqStep" + juce::String (dragStep) + (dragMode == 1 ? "Velocity" : "Length"));
}

// Gives the note's rectangle in grid coordinates, used for both hit-testing and painting so that
// they agree. The step should be on the current page, since x counts from the page's first column:
// step 20 on page 1 lies in column 4. Offset 0 is the bottom row and 11 the top one.
template <typename Processor>
juce::Rectangle<float> SequencerGrid<Processor>::noteBounds (int step) const
{
    const int offset = stepInt (step, "Offset");
    const float length = getStepValue (step, "Length");
    const float x = origin.x + (float) (step - page * 16) * cellWidth;
    const float y = origin.y + (float) (11 - offset) * rowHeight;
    const float natural = cellWidth * length;
    // Length counts in cells. With cells 40 wide, a length of 2 on step 15 would be 80 but is cut
    // to 40 at the page's edge, and a length of 0.02 would be 0.8 but is widened to 3 so it can
    // still be seen and grabbed.
    const float width = natural < 3.0f ? 3.0f
                                       : juce::jmin (natural, juce::jmax ((float) ((page + 1) * 16 - step) * cellWidth, 3.0f));
    return { x, y, width, rowHeight };
}

// A note longer than one cell also covers its neighbours, so the result can be an earlier step
// than the column under the pointer. Where notes overlap, the lowest step wins.
template <typename Processor>
int SequencerGrid<Processor>::noteAt (juce::Point<float> position) const
{
    for (int s = page * 16; s < page * 16 + 16; ++s)
        if (isStepEnabled (s) && noteBounds (s).contains (position))
            return s;
    return -1;
}

template <typename Processor>
void SequencerGrid<Processor>::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.position;
    // Before the first layout the cell size may be zero, and the divisions below depend on it.
    if (cellWidth <= 0.0f || rowHeight <= 0.0f)
        return;
    const float column = (position.x - origin.x) / cellWidth;
    const float row = (position.y - origin.y) / rowHeight;
    // Checked before the conversion to int, which rounds towards zero and would turn -0.5 into
    // column 0.
    if (column < 0.0f || column >= 16.0f || row < 0.0f || row >= 12.0f)
        return;
    const int step = page * 16 + (int) column;
    const int r = (int) row;
    const int note = noteAt (position);

    if (event.mods.isRightButtonDown())
    {
        if (note >= 0)
        {
            const int octave = stepInt (note, "Octave");
            // Steps through the octaves in a ring: 0, 1, 2, -2, -1 and back to 0. A right click
            // leaves the drag state alone, and on an empty cell it does nothing.
            setStepValue (note, "Octave", (float) (octave >= 2 ? -2 : octave + 1));
            repaint();
        }
        return;
    }

    mouseDownPosition = position;
    dragMode = 0;
    // Pressing an existing note changes nothing yet: the release decides between a click, which
    // removes it, and a drag, which edits it from the values saved here.
    if (note >= 0)
    {
        dragStep = note;
        dragStartVelocity = stepInt (note, "Velocity");
        dragStartLength = getStepValue (note, "Length");
        createdOnPress = false;
        return;
    }
    // A step holds a single note, so pressing another row of an occupied column moves that note
    // there and resets its octave, velocity and length. Row 3 gives offset 8. Enabled is written
    // last, so the step is switched on only when its other values are in place.
    setStepValue (step, "Offset", (float) (11 - r));
    setStepValue (step, "Octave", 0.0f);
    setStepValue (step, "Velocity", 100.0f);
    setStepValue (step, "Length", 0.5f);
    setStepValue (step, "Enabled", 1.0f);
    dragStep = step;
    dragStartVelocity = 100;
    dragStartLength = 0.5f;
    // Keeps the release of this same press from removing the new note. Dragging on without letting
    // go adjusts it from the values just written.
    createdOnPress = true;
    repaint();
}

template <typename Processor>
void SequencerGrid<Processor>::mouseDrag (const juce::MouseEvent& event)
{
    if (dragStep < 0)
        return;
    const auto delta = event.position - mouseDownPosition;
    if (dragMode == 0)
    {
        // Movement under 4 pixels on both axes still counts as a click. The first larger move
        // fixes the axis for the rest of the drag, with a tie going to length, and coming back to
        // the start no longer makes it a click.
        if (std::abs (delta.x) < 4.0f && std::abs (delta.y) < 4.0f)
            return;
        dragMode = std::abs (delta.y) > std::abs (delta.x) ? 1 : 2;
        // Needs dragMode to be set already, because that picks the parameter whose gesture is
        // opened.
        if (auto* parameter = getDragParameter())
            parameter->beginChangeGesture();
    }
    if (dragMode == 1)
    {
        // Worked out from the velocity at the press rather than the last event, so rounding does
        // not add up. Moving up 20 pixels adds 12; from 100, moving up 50 would give 130 and is
        // held at 127.
        const int velocity = juce::jlimit (1, 127, dragStartVelocity + juce::roundToInt (-0.6f * delta.y));
        setStepValueInDrag (dragStep, "Velocity", (float) velocity);
    }
    else
    {
        // One cell of sideways movement is one unit of length: with cells 40 wide, dragging 20 to
        // the right takes 0.5 to 1.0.
        const float extra = cellWidth > 0.0f ? delta.x / cellWidth : 0.0f;
        setStepValueInDrag (dragStep, "Length", juce::jlimit (0.02f, 2.0f, dragStartLength + extra));
    }
    repaint();
}

template <typename Processor>
void SequencerGrid<Processor>::mouseUp (const juce::MouseEvent&)
{
    if (dragStep < 0)
        return;
    // A click on an existing note only switches the step off; its other values stay in the
    // parameters until a new press in that column overwrites them.
    if (dragMode == 0 && ! createdOnPress)
        setStepValue (dragStep, "Enabled", 0.0f);
    finishOpenDrag();
    repaint();
}

template <typename Processor>
void SequencerGrid<Processor>::paint (juce::Graphics& g)
{
    if (cellWidth <= 0.0f)
        return;
    const auto& palette = themePalette();
    const auto& shades = rowEnabled ? accent.shades : disabledAccentColours();
    const auto& grey = disabledAccentColours();
    // Without the parameter all 32 steps count as in use.
    int length = 32;
    if (auto* parameter = processor.getMainTree().getParameter ("seqLength"))
        length = juce::jlimit (1, 32, (int) parameter->convertFrom0to1 (parameter->getValue()));

    for (int c = 0; c < 16; ++c)
    {
        const int s = page * 16 + c;
        const float x = origin.x + (float) c * cellWidth;
        const bool beat = s % 4 == 0;
        g.setColour (rowEnabled ? (beat ? beatCellFill : cellFill) : (beat ? grey.dark : grey.darker));
        for (int r = 0; r < 12; ++r)
            g.fillRoundedRectangle (x + 1.0f, origin.y + (float) r * rowHeight + 1.0f, juce::jmax (cellWidth - 2.0f, 0.0f),
                                    juce::jmax (rowHeight - 2.0f, 0.0f), 2.0f);
        // Steps beyond the pattern length are covered but can still be edited. A length of 20
        // covers columns 4 to 15 of the second page.
        if (s >= length)
        {
            g.setColour (palette[4]);
            g.fillRect (x, origin.y, cellWidth, 12.0f * rowHeight);
        }
    }

    // Drawn between cells and notes, so the notes stay on top. A step on the other page, or a
    // negative one, highlights nothing.
    if (playingStep >= page * 16 && playingStep < page * 16 + 16)
    {
        g.setColour (palette[9]);
        g.fillRect (origin.x + (float) (playingStep - page * 16) * cellWidth, origin.y, cellWidth, 12.0f * rowHeight);
    }

    const juce::Font font (juce::jmin (0.7f * rowHeight, 11.0f), juce::Font::bold);
    g.setFont (font);
    for (int s = page * 16; s < page * 16 + 16; ++s)
    {
        if (! isStepEnabled (s))
            continue;
        const auto note = noteBounds (s);
        // The minimum width of 3 from noteBounds leaves at least 1 pixel after this inset.
        const juce::Rectangle<float> body (note.getX() + 1.0f, note.getY() + 1.0f, note.getWidth() - 2.0f, rowHeight - 2.0f);
        const float v = (float) stepInt (s, "Velocity") / 127.0f;
        // Louder notes are lighter: velocities from 96 use the light shade, 64 to 95 the base, 32
        // to 63 the dark and lower ones the darker. The new-note velocity of 100 therefore starts
        // light.
        juce::Colour fill = v >= 0.75f ? shades.light : v >= 0.5f ? shades.base : v >= 0.25f ? shades.dark : shades.darker;
        if (dragStep == s && dragMode == 2)
            fill = shades.base;
        g.setColour (fill);
        g.fillRoundedRectangle (body, 3.0f);
        g.setColour (palette[5]);
        g.drawRoundedRectangle (body, 3.0f, 1.0f);
        const int octave = stepInt (s, "Octave");
        if (octave != 0)
        {
            g.setColour (palette[6]);
            g.drawText (octave > 0 ? "+" + juce::String (octave) : juce::String (octave),
                        juce::Rectangle<float> (note.getX() + 2.0f, note.getY() + 2.0f, juce::jmax (note.getWidth() - 4.0f, 0.0f),
                                                juce::jmax (rowHeight - 4.0f, 0.0f)),
                        juce::Justification::topLeft, true);
        }
    }
}

template <typename Processor>
void SequencerGrid<Processor>::resized()
{
    cellWidth = (float) getWidth() * 0.0625f;
    // Twelve rows of 16 make the 192 pixels that the panel gives the grid; change both together.
    rowHeight = 16.0f;
    origin = {};
}

//==============================================================================
template <typename Processor>
SequencerPanel<Processor>::SequencerPanel (Processor& owner, const AccentColours& colours)
    : processor (owner),
      accent (colours),
      powerButton (colours.primary),
      stepGrid (owner, colours)
{
    powerButton.setClickingTogglesState (true);
    powerButton.setTooltip ("Sequencer on / off");
    styleCaptionLabel (titleLabel, "SEQUENCER");
    if (processor.getMainTree().getParameter ("seqOn") != nullptr)
        powerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.getMainTree(), "seqOn", powerButton);

    knobCells[0] = makePlainKnob (processor, *this, accent, "seqRateDivisionIndex", "Rate");
    if (auto* rate = knobCells[0].control.get())
    {
        rate->textFromValueFunction = [] (double value)
        {
            const auto& names = sequencerRateNames();
            return names[juce::jlimit (0, names.size() - 1, juce::roundToInt (value))];
        };
        // The knob made its text before the function above was set, so it has to be asked to
        // format it again.
        rate->updateText();
    }
    knobCells[1] = makePlainKnob (processor, *this, accent, "seqLength", "Length");
    knobCells[2] = makePlainKnob (processor, *this, accent, "standaloneTempoBpm", "Tempo");

    // The caption doubles as the record of what is loaded: a pattern's name after a menu choice,
    // CUSTOM after a manual edit. The menu ticks its entry by comparing against it.
    presetButton = std::make_unique<PresetActionButton> ("PRESET", accent.primary);
    presetButton->setTooltip ("Load a pattern, enable the sequencer and hold a note to play it.");
    presetButton->onClick = [this] { showPresetMenu(); };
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
    addAndMakeVisible (*presetButton);
    for (auto& button : pageButtons)
        addAndMakeVisible (*button);
    addAndMakeVisible (stepGrid);

    // Runs for every write during a drag, hence the check that avoids repainting a caption that
    // already reads CUSTOM.
    stepGrid.onPatternEdited = [this]
    {
        if (presetButton->text != "CUSTOM")
        {
            presetButton->text = "CUSTOM";
            presetButton->repaint();
        }
    };
    refreshLaneView();
}

template <typename Processor>
SequencerPanel<Processor>::~SequencerPanel() = default;

template <typename Processor>
void SequencerPanel<Processor>::paint (juce::Graphics& g)
{
    // The playing step is handed to the grid when the panel paints, and the grid is repainted only
    // if it moved.
    if (stepGrid.playingStep != shownPlayingStep)
    {
        stepGrid.playingStep = shownPlayingStep;
        stepGrid.repaint();
    }
    drawPanelCard (g, getLocalBounds(), sequencerEnabled ? accent.primary : disabledAccentColours().base);
}

template <typename Processor>
void SequencerPanel<Processor>::visibilityChanged()
{
    // JUCE reports a visibility change to the component itself and not to its children, so hiding
    // the panel has to end the grid's drag from here.
    if (! isVisible())
        stepGrid.finishOpenDrag();
}

template <typename Processor>
void SequencerPanel<Processor>::resized()
{
    // The header row comes first because the preset button and the knob cells are measured from
    // the title's new bounds. The button ends 134 past the title's right edge, 10 before the first
    // knob cell.
    const auto area = layoutPanelHeaderRow (getLocalBounds(), powerButton, titleLabel);
    presetButton->setBounds (titleLabel.getRight() + 10, titleLabel.getY() + 31, 124, 32);
    const auto below = layoutPerformancePanelBody (area, titleLabel, knobCells, pageButtons);
    stepGrid.setBounds (below.withHeight (192));
}

// Shows the given state in the controls without writing any parameter. Off only greys the panel:
// the grid still accepts edits.
template <typename Processor>
void SequencerPanel<Processor>::setSequencerEnabled (bool on)
{
    // No notification, so showing the state does not act like a click on the button.
    powerButton.setToggleState (on, juce::dontSendNotification);
    powerButton.lit = on;
    powerButton.repaint();
    sequencerEnabled = on;
    const auto& grey = disabledAccentColours();
    titleLabel.setColour (juce::Label::textColourId, on ? accent.shades.light : grey.light);
    for (auto& cell : knobCells)
        if (cell.control != nullptr && cell.caption != nullptr)
        {
            styleKnobColours (*cell.control, *cell.caption, accent, on);
            // Set after styleKnobColours so that this text colour is the one that holds.
            cell.control->setColour (juce::Slider::textBoxTextColourId, on ? accent.shades.light : grey.light);
        }
    presetButton->colour = on ? accent.primary : grey.base;
    presetButton->repaint();
    for (auto& button : pageButtons)
    {
        button->colour = on ? accent.primary : grey.base;
        button->repaint();
    }
    stepGrid.rowEnabled = on;
    stepGrid.repaint();
    repaint();
}

template <typename Processor>
void SequencerPanel<Processor>::refreshLaneView()
{
    stepGrid.setVisible (true);
}

template <typename Processor> juce::PopupMenu SequencerPanel<Processor>::makePresetMenu () const
{
    juce::PopupMenu menu;
    for (int i = 0; i < numSequencerFactoryPatterns; ++i)
        menu.addItem (i + 1, sequencerFactoryPatterns[i].name, true,
                      presetButton->text == sequencerFactoryPatterns[i].name);
    return menu;
}

template <typename Processor> void SequencerPanel<Processor>::showPresetMenu ()
{
    // The menu answers later, by which time the panel may have been deleted; the safe pointer is
    // then null.
    juce::Component::SafePointer<SequencerPanel> safeThis (this);
    makePresetMenu ().showMenuAsync (menuOptionsAt (*presetButton),
                                     [safeThis] (int result)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->handlePresetMenuResult (result);
                                     });
}

template <typename Processor>
void SequencerPanel<Processor>::handlePresetMenuResult (int result)
{
    if (result < 1 || result > numSequencerFactoryPatterns)
        return;
    const auto& pattern = sequencerFactoryPatterns[result - 1];
    applySequencerPattern (processor, pattern);
    // Named after the pattern is applied, so the loaded name replaces whatever the caption said
    // before.
    presetButton->text = pattern.name;
    presetButton->repaint();
}

// Changes only which sixteen steps the grid shows and hit-tests; the pattern and its length are
// untouched.
template <typename Processor>
void SequencerPanel<Processor>::showPage (int index)
{
    stepGrid.page = juce::jlimit (0, 1, index);
    stepGrid.repaint();
    pageButtons[0]->selected = index == 0;
    pageButtons[1]->selected = index == 1;
    pageButtons[0]->repaint();
    pageButtons[1]->repaint();
}

// The template bodies live in this source file, so a further processor type needs its own
// instantiation here before other files can link against it.
template class SequencerGrid<FMProcessor>;
template class SequencerPanel<FMProcessor>;
} // namespace kelvo
