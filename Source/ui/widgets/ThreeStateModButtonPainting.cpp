// Where the badge's chips, mode text and value labels sit, and how they are drawn.
#include "ui/widgets/ThreeStateModButton.h"

#include "ui/widgets/ThemePalette.h"

#include <cmath>

namespace kelvo
{
namespace
{
// chipRectangle() holds numbers worked out from these sizes: its 30 is 26 plus a 4 px margin, and
// its 29 is half of 3 * 15 + 13 = 58. Change them together.
constexpr float chipWidth = 26.0f;
constexpr float chipHeight = 13.0f;
constexpr float chipRowStep = 15.0f; // 13 high plus 2 apart

// The label's rectangle widened, around its centre, to fit its text.
juce::Rectangle<float> fitToText (juce::Rectangle<float> r, const juce::Label& label)
{
    // The 6 px are shared by both sides. A 40 px wide rectangle at x 50 with 54 px of text needs
    // 60, so it becomes x 40, width 60. A rectangle that is already wide enough is returned as it
    // is.
    const float needed = label.getFont().getStringWidthFloat (label.getText()) + 6.0f;
    if (r.getWidth() >= needed)
        return r;
    return { r.getX() - (needed - r.getWidth()) * 0.5f, r.getY(), needed, r.getHeight() };
}
} // namespace

juce::Rectangle<float> ThreeStateModButton::knobRectangle() const
{
    if (linkedKnob == nullptr)
        return getLocalBounds().toFloat();
    // Both bounds are in the shared parent's coordinates, so subtracting the badge's position
    // gives badge coordinates: a knob at (110, 60) under a badge at (100, 50) lies at (10, 10).
    return (linkedKnob->getBounds() - getPosition()).toFloat();
}

juce::Rectangle<float> ThreeStateModButton::knobSquare() const
{
    if (linkedKnob == nullptr)
        return getLocalBounds().toFloat();
    const auto knob = knobRectangle();
    if (isVerticalKnob())
        return knob;
    // The largest centred square: an 80 x 60 knob gives a side of 60, moved 10 px in from the
    // left.
    const float side = std::min (knob.getWidth(), knob.getHeight());
    return { knob.getX() + (knob.getWidth() - side) * 0.5f, knob.getY() + (knob.getHeight() - side) * 0.5f, side, side };
}

juce::Rectangle<float> ThreeStateModButton::modeTextRectangle() const
{
    if (isVerticalKnob())
    {
        // The text follows the slider's thumb.
        const auto knob = knobRectangle();
        // Proportion 0 puts the text's centre on the knob's bottom edge and 1 on its top edge; the
        // 8 px are half the text's height. This branch reads linkedKnob unchecked, so
        // isVerticalKnob() must be false when no knob is linked.
        const float p = static_cast<float> (linkedKnob->valueToProportionOfLength (linkedKnob->getValue()));
        return { knob.getX() + knob.getWidth() * 0.5f - 17.0f,
                 p * (knob.getY() - knob.getBottom()) + knob.getBottom() - 8.0f, 34.0f, 16.0f };
    }
    const auto square = knobSquare();
    return { square.getX() + (square.getWidth() - 34.0f) * 0.5f, square.getY() + (square.getHeight() - 16.0f) * 0.5f,
             34.0f, 16.0f };
}

juce::Rectangle<float> ThreeStateModButton::chipRectangle (Chip chip) const
{
    const float left = 4.0f, right = static_cast<float> (getWidth()) - 30.0f;
    // Centres the four rows on the badge's height: at a height of 100 they start at 21, 36, 51 and
    // 66, and the last one ends at 79.
    const float firstRow = static_cast<float> (getHeight()) * 0.5f - 29.0f;
    auto at = [&] (float x, int row) {
        return juce::Rectangle<float> (x, firstRow + chipRowStep * static_cast<float> (row), chipWidth, chipHeight);
    };
    switch (chip)
    {
        case Chip::at: return at (left, 0);
        case Chip::wheel: return at (left, 1);
        case Chip::expression: return at (left, 2);
        case Chip::slide: return at (left, 3);
        case Chip::velocity: return at (right, 0);
        case Chip::lfo: return at (right, 1);
        case Chip::swell: return at (right, 2);
        case Chip::learn: return at (right, 3);
        case Chip::invert:
        {
            // INV keeps to the right column but follows the value label instead of the rows,
            // sharing its bottom edge. It therefore moves with the knob's lower edge.
            const auto value = valueLabelRectangle();
            return { right, value.getBottom() - chipHeight, chipWidth, chipHeight };
        }
        case Chip::none: break;
    }
    return {};
}

juce::Rectangle<float> ThreeStateModButton::valueLabelRectangle() const
{
    if (linkedKnob == nullptr)
        return { static_cast<float> (getWidth()) * 0.5f - 30.0f, static_cast<float> (getHeight()) - 20.0f, 60.0f, 16.0f };
    const auto knob = knobRectangle();
    // With the Min row shown the value label narrows to 36 px around the same centre, leaving room
    // on its left. Whoever changes minRowShown has to lay out again afterwards, as
    // updateValueLabels() does.
    const float width = minRowShown ? 36.0f : knob.getWidth();
    return { knob.getX() + knob.getWidth() * 0.5f - width * 0.5f, knob.getBottom(), width, 16.0f };
}

juce::Rectangle<float> ThreeStateModButton::minLabelRectangle() const
{
    const auto value = valueLabelRectangle();
    // Runs from x 6 to 4 px short of the value label: a value label at x 50 leaves a width of 40.
    // The inner max stops the width going negative, so a value label at x 8 gives 0.
    return { 6.0f, value.getY(), std::max (value.getX() - 4.0f, 6.0f) - 6.0f, value.getHeight() };
}

bool ThreeStateModButton::isChipShown (Chip chip) const noexcept
{
    switch (chip)
    {
        case Chip::at: return atAvailable;
        case Chip::slide: return slideAvailable;
        case Chip::wheel: return wheelAvailable;
        case Chip::expression: return expressionAvailable;
        case Chip::velocity: return velocityAvailable;
        case Chip::swell: return swellAvailable;
        case Chip::lfo: return lfoAvailable;
        case Chip::learn: return midiLearnAvailable;
        // The same condition decides in updateValueLabels() whether the Min row shows and in
        // paintButton() whether INV is drawn. Keep the three alike, or clicks and drawing
        // disagree.
        case Chip::invert: return minAvailable && hasActiveSource();
        case Chip::none: break;
    }
    return false;
}

ThreeStateModButton::Chip ThreeStateModButton::chipAt (juce::Point<float> point) const
{
    // Display order: left column, right column, each top to bottom, INV last.
    static constexpr Chip order[] = { Chip::at,       Chip::wheel, Chip::expression, Chip::slide, Chip::velocity,
                                      Chip::lfo,      Chip::swell, Chip::learn,      Chip::invert };
    // Rows are only 2 px apart while each chip accepts points up to 8 px outside itself, so
    // neighbours' areas overlap and the nearest centre wins. With centres at y 27.5 and 42.5, a
    // point at y 36 goes to the lower chip.
    Chip best = Chip::none;
    float bestDistance = 0.0f;
    for (auto chip : order)
    {
        // Skipping hidden chips also lets a shown neighbour catch points that fall within 8 px of
        // it on the empty place.
        if (! isChipShown (chip))
            continue;
        const auto r = chipRectangle (chip);
        if (! r.expanded (8.0f).contains (point))
            continue;
        const float distance = r.getCentre().getDistanceFrom (point);
        // The strict comparison keeps the earlier chip in display order when two centres are
        // equally far.
        if (best == Chip::none || distance < bestDistance)
        {
            best = chip;
            bestDistance = distance;
        }
    }
    return best;
}

bool ThreeStateModButton::isOnKnobBody (juce::Point<float> point) const
{
    const auto square = knobSquare();
    if (isVerticalKnob())
        return square.contains (point);
    // A rotary knob counts only inside the circle that fits its square, so the square's corners
    // are not part of the body.
    return square.getCentre().getDistanceFrom (point) <= square.getWidth() * 0.5f;
}

juce::String ThreeStateModButton::learnChipText() const
{
    if (midiLearnActive)
        return "...";
    // Controller 0 is a valid assignment; only negative numbers mean none. A three-digit number
    // such as "C127" makes four characters and so gets the smaller chip font.
    if (learnedController < 0)
        return "LRN";
    return "C" + juce::String (learnedController);
}

//==============================================================================
void ThreeStateModButton::layoutLabels()
{
    // The plain rectangles are kept beside the fitted ones because they set the limits when the
    // fitted ones collide.
    const auto minR = minLabelRectangle(), valR = valueLabelRectangle();
    auto a = fitToText (minR, minValueLabel);
    auto b = fitToText (valR, valueLabel);

    const bool overlap = a.getX() + a.getWidth() > b.getX() && b.getX() + b.getWidth() > a.getX();
    // A hidden Min label takes no space from the value label, which then keeps its full fitted
    // width.
    if (overlap && minValueLabel.isVisible())
    {
        // Each label gives up the half of the overlap on its neighbour's side,
        // but never shrinks inside its own rectangle.
        const bool minIsLeft = ! (valR.getCentreX() < minR.getCentreX());
        auto& leftFitted = minIsLeft ? a : b;
        auto& rightFitted = minIsLeft ? b : a;
        const auto& leftUnfitted = minIsLeft ? minR : valR;
        const auto& rightUnfitted = minIsLeft ? valR : minR;
        const float lr = leftUnfitted.getRight(), rl = rightUnfitted.getX();
        // The labels meet in the middle of the gap between the plain rectangles. With plain spans
        // 6 to 46 and 50 to 86, fitted to 0 to 52 and 43 to 93, the meeting point is 48 and the
        // results are 0 to 48 and 48 to 93.
        const float m = (lr + rl) * 0.5f;

        const float leftEdge = std::max (std::min (m, leftFitted.getRight()), lr);
        const float leftX = std::min (leftEdge, leftFitted.getX());
        const float rightX = std::min (std::max (m, rightFitted.getX()), rl);
        const float rightWidth = std::max (rightFitted.getRight() - rightX, 0.0f);
        leftFitted = { leftX, leftFitted.getY(), leftEdge - leftX, leftFitted.getHeight() };
        rightFitted = { rightX, rightFitted.getY(), rightWidth, rightFitted.getHeight() };
    }

    minValueLabel.setBounds (a.toNearestInt());
    valueLabel.setBounds (b.toNearestInt());
    // Remembers which texts these bounds were made for, so paintButton() lays out again only after
    // a text has changed.
    laidOutMinText = minValueLabel.getText();
    laidOutValueText = valueLabel.getText();
}

void ThreeStateModButton::resized()
{
    layoutLabels();
    // Captions take the plain rectangles, not the fitted ones, so they stay put while the value
    // texts grow and shrink.
    const auto minR = minLabelRectangle(), valR = valueLabelRectangle();
    minCaption.setBounds (juce::Rectangle<float> (minR.getX(), minR.getBottom(), minR.getWidth(), 8.0f).toNearestInt());
    maxCaption.setBounds (juce::Rectangle<float> (valR.getX(), valR.getBottom(), valR.getWidth(), 8.0f).toNearestInt());
}

void ThreeStateModButton::updateValueLabels()
{
    if (linkedKnob == nullptr)
    {
        for (juce::Component* c : { static_cast<juce::Component*> (&minValueLabel), static_cast<juce::Component*> (&valueLabel),
                                    static_cast<juce::Component*> (&minCaption), static_cast<juce::Component*> (&maxCaption) })
            c->setVisible (false);
        return;
    }

    const double v = showKnobValue ? linkedKnob->getValue() : valueOfFraction (liveValue);
    valueLabel.setVisible (true);
    // A text being typed is left alone, since a repaint during the edit comes through here too.
    // Setting it without notification keeps a mere refresh from looking like a user's edit.
    if (! valueLabel.isBeingEdited())
        valueLabel.setText (trimTrailingPointZero (linkedKnob->getTextFromValue (v)), juce::dontSendNotification);

    const bool showMin = minAvailable && hasActiveSource();
    minValueLabel.setVisible (showMin);
    minCaption.setVisible (showMin);
    maxCaption.setVisible (showMin);
    // Visibility and minRowShown must both be set before resized(): layoutLabels() tests whether
    // the Min label is visible, and valueLabelRectangle() takes its width from minRowShown.
    if (showMin != minRowShown)
    {
        minRowShown = showMin;
        resized();
    }
    if (showMin && ! minValueLabel.isBeingEdited())
        minValueLabel.setText (trimTrailingPointZero (linkedKnob->getTextFromValue (valueOfFraction (minAmount))),
                               juce::dontSendNotification);
}

void ThreeStateModButton::updateLabelColours()
{
    const auto shades = makeColourShades (accentColour);
    minValueLabel.setColour (juce::Label::textColourId, minEditActive ? shades.light : shades.darker);
    // While Min is edited the two labels swap emphasis: Min turns light and the value darker. With
    // modulation off, the value shows the disabled colour in either case.
    const auto valueColour = modulationOn ? (minEditActive ? shades.darker : shades.light) : disabledAccentColours().base;
    valueLabel.setColour (juce::Label::textColourId, valueColour);
    for (auto* label : { &minValueLabel, &valueLabel })
    {
        label->setColour (juce::Label::textWhenEditingColourId, shades.light);
        label->setColour (juce::TextEditor::highlightedTextColourId, shades.light);
        label->setColour (juce::CaretComponent::caretColourId, shades.light);
        // The cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous with
        // the float one. 0x40 is 64 of 255, about a quarter opaque.
        label->setColour (juce::TextEditor::highlightColourId, shades.light.withAlpha (static_cast<juce::uint8> (0x40)));
    }
}

void ThreeStateModButton::drawChip (juce::Graphics& g, const juce::String& chipText, juce::Rectangle<float> r, bool lit) const
{
    g.setColour (lit ? accentColour : disabledAccentColours().dark);
    g.fillRoundedRectangle (r, 0.3f * r.getHeight());
    g.setColour (themePalette().iconInk);
    g.setFont (juce::Font (chipFontHeight (chipText, r.getHeight()), juce::Font::bold));
    // One line only, squeezed to as little as 45 % of its width before the text is cut short.
    g.drawFittedText (chipText, r.toNearestInt(), juce::Justification::centred, 1, 0.45f);
}

void ThreeStateModButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Painting refreshes the labels first, so a repaint is enough to bring changed values into
    // them. The text comparison has to follow, because this call may alter either text.
    updateValueLabels();
    if (minValueLabel.getText() != laidOutMinText || valueLabel.getText() != laidOutValueText)
        layoutLabels();

    struct SourceChip
    {
        const char* text;
        Chip chip;
        bool available, active;
    };
    const SourceChip sources[] = { { "PRS", Chip::at, atAvailable, atActive },
                                   { "SLD", Chip::slide, slideAvailable, slideActive },
                                   { "WHL", Chip::wheel, wheelAvailable, wheelActive },
                                   { "EXP", Chip::expression, expressionAvailable, expressionActive },
                                   { "SWL", Chip::swell, swellAvailable, swellActive },
                                   { "LFO", Chip::lfo, lfoAvailable, lfoActive },
                                   { "VEL", Chip::velocity, velocityAvailable, velocityActive } };
    for (const auto& source : sources)
        if (source.available)
            drawChip (g, source.text, chipRectangle (source.chip), modulationOn && source.active);

    // Unlike the source chips, this one ignores modulationOn. An assigned but disabled controller
    // still shows its number, unlit.
    if (midiLearnAvailable)
        drawChip (g, learnChipText(), chipRectangle (Chip::learn),
                  midiLearnActive || (assignmentEnabled && learnedController >= 0));

    if (minAvailable && hasActiveSource())
        drawChip (g, "INV", chipRectangle (Chip::invert), invertActive);

    if (modeText.isNotEmpty())
    {
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.setColour (modulationOn ? accentColour : disabledAccentColours().darker);
        g.drawText (modulationOn ? modeText : juce::String ("OFF"), modeTextRectangle(), juce::Justification::centred,
                    false);
    }
}

void ThreeStateModButton::AdjustableValueLabel::paint (juce::Graphics& g)
{
    // The editor shows the text during an edit; drawing it here as well would double it.
    if (isBeingEdited())
        return;
    // The text may spill 60 px past either side; the label paints unclipped.
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (getFont());
    // The area grows equally on both sides, so the text stays centred on the label: at a width of
    // 36 it spans -60 to 96, centre 18.
    g.drawText (getText(), juce::Rectangle<int> (-60, 0, std::max (getWidth() + 120, 0), std::max (getHeight(), 0)),
                juce::Justification::centred, false);
}
} // namespace kelvo
