/*
 * Builds the header controls and operator cards for the processor's current operator count, lays
 * them out page by page and turns user input into parameter writes. A rebuild recreates the knobs
 * and buttons, refills the algorithm list and ends in resized(), which fills the knob bounds and
 * card rectangles that painting, appendCardBounds and the small-screen layout read afterwards. An
 * edited routing cell or output goes through enterCustomRouting before its value is written, and
 * the algorithm is then detected again from the processor. updatingControls is set during those
 * writes, so control callbacks they set off return at once.
 */
#include "ui/sounddesign/FMOperatorMatrixComponent.h"

#include "processor/CommonSynthProcessor.h"
#include "ui/widgets/KnobCells.h"
#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

#include <cmath>

namespace kelvo
{
namespace
{
// One row of a knob table. The suffix completes a parameter id: operator 1 with "Ratio" gives
// "op1Ratio" or "sixOperatorOp1Ratio". In the six-operator table, modulated decides whether the
// knob gets a modulation prefix, and so whether it becomes a ParamKnob or a plain control.
struct CardKnobSpec
{
    const char* suffix;
    const char* caption;
    bool modulated;
};

// Used for two operators as well as four. These ten knobs plus the routing cells make 14 knobs
// with four operators and 12 with two, which fill two rows of 7 or of 6 columns.
constexpr CardKnobSpec fourOperatorKnobs[] = {
    { "Ratio", "RATIO", true },         { "Detune", "DETUNE", true },   { "OffsetHz", "OFFSET", true },
    { "AttackMs", "ATTACK", true },     { "DecayMs", "DECAY", true },   { "Sustain", "SUSTAIN", true },
    { "ReleaseSec", "RELEASE", true },  { "Drift", "DRIFT", true },     { "Level", "LEVEL", true },
    { "KeyTrack", "KEY TRK", true },
};

// These 19 knobs, the velocity knob and six routing cells make 26, or two groups of 13, which is
// the pattern that knobRows() and resized() lay out.
constexpr CardKnobSpec sixOperatorKnobs[] = {
    { "Ratio", "RATIO", true },          { "Detune", "DETUNE", true },          { "OutputLevel", "LEVEL", true },
    { "Rate1", "RATE 1", true },         { "Level1", "LVL 1", true },           { "Rate2", "RATE 2", true },
    { "Level2", "LVL 2", true },         { "Rate3", "RATE 3", true },           { "Level3", "LVL 3", true },
    { "Rate4", "RATE 4", true },         { "Level4", "LVL 4", true },           { "RateScaling", "RATE SCALE", true },
    { "BreakPoint", "KEY BREAK", true }, { "LeftDepth", "LEFT DEPTH", true },   { "RightDepth", "RIGHT DEPTH", true },
    { "LeftCurve", "LEFT CURVE", false }, { "RightCurve", "RIGHT CURVE", false }, { "Fixed", "FIXED", false },
    { "FixedHz", "FIXED HZ", true },
};

// With the default floating-point rounding mode a tie goes to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int roundHalfEven (float value) { return static_cast<int> (std::nearbyint (value)); }

// Accepts null because a card knob's slider(), caption() or badge may be missing.
void setShown (juce::Component* c, bool shown)
{
    if (c != nullptr)
        c->setVisible (shown);
}
} // namespace

juce::Slider* OperatorCardKnob::slider() const
{
    // Whichever of the two owners is set supplies the slider; with neither, the result is null and
    // callers have to check it.
    return knob != nullptr ? knob->knob.get() : control != nullptr ? control->control.get() : nullptr;
}

juce::Label* OperatorCardKnob::caption() const
{
    return knob != nullptr ? knob->caption.get() : control != nullptr ? control->caption.get() : nullptr;
}

//==============================================================================
FMOperatorMatrixComponent::OutputButton::OutputButton() : juce::TextButton ("OUT")
{
    // The toggle state has already flipped when onClick runs, so the click handler reads the new
    // state from the button.
    setClickingTogglesState (true);
}

void FMOperatorMatrixComponent::OutputButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A button wider than it is high has room for the normal text. In the narrow margin beside a
    // card, the letters are stacked instead.
    if (getWidth() > getHeight())
    {
        juce::TextButton::paintButton (g, highlighted, down);
        return;
    }
    auto& lf = getLookAndFeel();
    const bool on = getToggleState();
    lf.drawButtonBackground (g, *this, findColour (on ? buttonOnColourId : buttonColourId), highlighted, down);
    g.setColour (findColour (on ? textColourOnId : textColourOffId));
    g.setFont (boldLabelFont());
    g.drawFittedText ("O\nU\nT", 2, 2, std::max (getWidth() - 4, 0), std::max (getHeight() - 4, 0),
                      juce::Justification::centred, 3, 0.0f);
}

//==============================================================================
FMOperatorMatrixComponent::FMOperatorMatrixComponent (RoutingProcessor& p, const AccentColours& colours)
    : processor (p), accent (colours)
{
    previousButton.colour = accent.primary;
    previousButton.arrowDirection = -1;
    nextButton.colour = accent.primary;
    nextButton.arrowDirection = 1;

    titleLabel.setColour (juce::Label::textColourId, accent.secondary);
    titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    operatorCountBox.addItem ("2 OP", 1);
    operatorCountBox.addItem ("4 OP", 2);
    operatorCountBox.addItem ("6 OP", 3);
    styleComboBox (operatorCountBox);
    operatorCountBox.onChange = [this] { operatorCountChosen(); };
    addAndMakeVisible (operatorCountBox);

    initButton.setButtonText ("INIT");
    initButton.setColour (juce::TextButton::buttonColourId, themePalette()[1]);
    initButton.setColour (juce::TextButton::textColourOffId, accent.shades.light);
    initButton.setColour (juce::ComboBox::outlineColourId, accent.secondary);
    initButton.onClick = [this] { initialiseOperators(); };
    addAndMakeVisible (initButton);

    styleComboBox (algorithmBox);
    algorithmBox.onChange = [this] { algorithmChosen(); };
    addAndMakeVisible (algorithmBox);

    previousButton.onClick = [this] { stepPage (-1); };
    nextButton.onClick = [this] { stepPage (1); };
    previousButton.setTooltip ("Previous operators");
    nextButton.setTooltip ("Next operators");
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    pageLabel.setJustificationType (juce::Justification::centred);
    pageLabel.setColour (juce::Label::textColourId, accent.shades.light);
    addAndMakeVisible (pageLabel);

    // Comes last because it fills the boxes styled above and lays out the header controls.
    // onLayoutChanged cannot be set yet, so this first rebuild notifies nobody.
    rebuildOperatorCards();
}

FMOperatorMatrixComponent::~FMOperatorMatrixComponent()
{
    knobCards.clear();
    outputButtons.clear();
    operatorLabels.clear();
    // These lists hold raw pointers into cardKnobs, so they are emptied before the records they
    // point to are destroyed.
    for (auto& list : knobsByOperator)
        list.clear();
    cardKnobs.clear();
}

void FMOperatorMatrixComponent::styleComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, themePalette()[1]);
    box.setColour (juce::ComboBox::textColourId, accent.shades.light);
    box.setColour (juce::ComboBox::outlineColourId, accent.secondary);
    box.setColour (juce::ComboBox::arrowColourId, accent.primary);
    box.getProperties().set ("fontHeight", 13.0);
}

FMOperatorMatrixComponent::OutputButton* FMOperatorMatrixComponent::outputButton (int op) const
{
    // An index outside the built buttons gives null, unlike knobsOfOperator(), which does not
    // check its index.
    return op >= 0 && op < (int) outputButtons.size() ? outputButtons[(size_t) op].button.get() : nullptr;
}

//==============================================================================
int FMOperatorMatrixComponent::detectAlgorithm() const { return kelvo::detectAlgorithm (processor, shownOperatorCount); }

void FMOperatorMatrixComponent::showDetectedAlgorithm()
{
    // Item ids are one above the algorithm number because id 1 is CUSTOM: a detected 0 shows
    // CUSTOM and a detected 5 selects id 6. The change is silent, so algorithmChosen() does not
    // run and write the routing again.
    const int id = detectAlgorithm() + 1;
    if (algorithmBox.getSelectedId() != id)
        algorithmBox.setSelectedId (id, juce::dontSendNotification);
}

void FMOperatorMatrixComponent::selectAlgorithm (int algorithm)
{
    // Numbers below 1 are no algorithm, so CUSTOM can't be applied through here.
    if (algorithm < 1)
        return;
    // The routing writes move the knobs and buttons through their attachments. Without the flag,
    // routingCellEdited() would take those moves for user edits and switch to custom routing in
    // the middle of the selection.
    updatingControls = true;
    selectAlgorithmRouting (processor, shownOperatorCount, algorithm);
    updatingControls = false;
    showDetectedAlgorithm();
}

void FMOperatorMatrixComponent::routingCellEdited (const juce::String& id, float value)
{
    // Attachments also move the slider when a parameter is written, so this callback fires for
    // this component's own writes too. Those are dropped here.
    if (updatingControls)
        return;
    const bool wasUpdating = updatingControls;
    updatingControls = true;
    // Entering custom routing comes first and the edited value second, so that the user's value is
    // the last one written to this cell.
    enterCustomRouting (processor, shownOperatorCount);
    // The write comes back through the knob's attachment; it is no new edit.
    setParameterValueWithoutGesture (processor, id, value);
    updatingControls = wasUpdating;
    showDetectedAlgorithm();
}

void FMOperatorMatrixComponent::outputToggled (int op, bool on)
{
    if (updatingControls)
        return;
    const bool wasUpdating = updatingControls;
    updatingControls = true;
    // Same order as for a routing cell: custom routing first, then the new output state as 1 or 0,
    // then a fresh detection for the algorithm box.
    enterCustomRouting (processor, shownOperatorCount);
    setParameterValueWithoutGesture (processor, operatorOutputId (shownOperatorCount, op), on ? 1.0f : 0.0f);
    updatingControls = wasUpdating;
    showDetectedAlgorithm();
}

void FMOperatorMatrixComponent::algorithmChosen()
{
    if (updatingControls)
        return;
    const int id = algorithmBox.getSelectedId();
    // Id 1 is CUSTOM and 0 means no selection; neither has a routing to apply. Id 2 stands for
    // algorithm 1.
    if (id >= 2)
        selectAlgorithm (id - 1);
}

void FMOperatorMatrixComponent::operatorCountChosen()
{
    if (updatingControls)
        return;
    const int id = operatorCountBox.getSelectedId();
    if (id <= 0)
        return;
    // The parameter holds the choice index, not the count itself: "4 OP" has id 2 and writes 1.
    setParameterValueWithoutGesture (processor, "operatorCount", static_cast<float> (id - 1));
    // A listener of the count (the instrument page) may have rebuilt already.
    if (operatorCountFromParameter (processor) != shownOperatorCount || cardKnobs.empty())
        rebuildOperatorCards();
}

void FMOperatorMatrixComponent::refillAlgorithmBox()
{
    // Clearing silently keeps algorithmChosen() from running while the list is empty or half
    // filled.
    algorithmBox.clear (juce::dontSendNotification);
    algorithmBox.addItem ("CUSTOM", 1);
    // Disabled so that the user cannot pick it; showDetectedAlgorithm() still selects it from code
    // when the routing matches no listed algorithm.
    algorithmBox.setItemEnabled (1, false);
    // Two operators offer 2 algorithms, six offer 32 and the remaining case, four, offers 8.
    const int count = shownOperatorCount == 2 ? 2 : shownOperatorCount == 6 ? 32 : 8;
    for (int k = 1; k <= count; ++k)
        algorithmBox.addItem ("ALGORITHM " + juce::String (k), k + 1);
    showDetectedAlgorithm();
}

void FMOperatorMatrixComponent::refresh()
{
    // A changed count needs new cards, since parameter ids and knob sets depend on it. With the
    // same count the attachments keep the knobs current, and only the algorithm box has to be
    // worked out again.
    if (operatorCountFromParameter (processor) != shownOperatorCount)
        rebuildOperatorCards();
    else
        showDetectedAlgorithm();
}

void FMOperatorMatrixComponent::initialiseOperators()
{
    // Resetting the routing cells fires their value callbacks, which must not count as edits. The
    // flag goes down before selectAlgorithm(), which raises it for its own writes.
    updatingControls = true;
    for (auto& k : cardKnobs)
        resetKnobToDefault (processor, k->parameterId, k->modulationPrefix);
    resetAlgorithmParametersToDefault (processor, shownOperatorCount);
    updatingControls = false;
    // Runs after the resets, so that the default algorithm's routing is what remains in the cells
    // and outputs.
    selectAlgorithm (defaultAlgorithmNumber (processor, shownOperatorCount));
}

//==============================================================================
void FMOperatorMatrixComponent::rebuildOperatorCards()
{
    // Stays up until the cards, boxes and buttons are complete, because the initial values sent by
    // new attachments can fire the same callbacks as user input.
    updatingControls = true;
    outputButtons.clear();
    operatorLabels.clear();
    // The raw pointers go before cardKnobs frees their targets.
    for (auto& list : knobsByOperator)
        list.clear();
    cardKnobs.clear();

    const int n = operatorCountFromParameter (processor);
    // A page number from another count may not exist now: page 6 of six operators has no match
    // among two pages. A rebuild with the same count keeps the page.
    if (n != shownOperatorCount)
        pageIndex = 0;
    shownOperatorCount = n;

    for (int i = 0; i < n; ++i)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText ("O\nP\n" + juce::String (i + 1), juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (boldLabelFont());
        label->setColour (juce::Label::textColourId, accent.primary);
        addAndMakeVisible (*label);
        operatorLabels.push_back (std::move (label));

        OutputRecord record;
        // The button lives on the heap, so the references captured below stay valid when the
        // record is moved into the vector or the vector grows.
        record.button = std::make_unique<OutputButton>();
        auto& button = *record.button;
        button.setColour (juce::TextButton::buttonColourId, themePalette()[10]);
        button.setColour (juce::TextButton::buttonOnColourId, accent.primary);
        button.setColour (juce::TextButton::textColourOffId, accent.primary);
        button.setColour (juce::ComboBox::outlineColourId, accent.secondary);
        button.setColour (juce::TextButton::textColourOnId, themePalette()[4]);
        addAndMakeVisible (button);
        button.onClick = [this, i, &button] { outputToggled (i, button.getToggleState()); };
        // Without such a parameter the button is still built, but nothing keeps its state in step
        // with the processor.
        if (auto* parameter = processor.getParameter (operatorOutputId (n, i)))
        {
            // Follows the parameter silently: values of 0.5 and above light the button, and
            // outputToggled() is not called back.
            record.attachment = std::make_unique<juce::ParameterAttachment> (
                *parameter, [&button] (float value) { button.setToggleState (value >= 0.5f, juce::dontSendNotification); },
                nullptr);
            record.attachment->sendInitialUpdate();
        }
        outputButtons.push_back (std::move (record));

        buildOperatorCard (i);
    }

    // Needs the new shownOperatorCount for the number of entries and for the detection.
    refillAlgorithmBox();
    operatorCountBox.setSelectedId (roundHalfEven (rawRoutingValue (processor, "operatorCount")) + 1,
                                    juce::dontSendNotification);
    titleLabel.setText ("OPERATORS", juce::dontSendNotification);
    updatingControls = false;

    // The preferred height depends on the knob lists, so it is taken only after the cards exist.
    // resized() is then called directly as well, because setBounds() does not trigger it when the
    // size stays the same, and the new controls would be left without positions.
    setBounds (getX(), getY(), getWidth(), getPreferredHeight());
    resized();
    repaint();
    if (onLayoutChanged)
        onLayoutChanged();
}

void FMOperatorMatrixComponent::buildOperatorCard (int op)
{
    const int n = shownOperatorCount;
    const juce::String number (op + 1);
    if (n == 6)
    {
        for (const auto& spec : sixOperatorKnobs)
        {
            const juce::String id = "sixOperatorOp" + number + spec.suffix;
            // The switches and curves marked false get an empty prefix and therefore a plain knob.
            addCardKnob (op, id, spec.modulated ? id + "Mode" : juce::String(), spec.caption, false, false);
        }
        // Velocity uses the "op1..." form of id rather than "sixOperatorOp1...", so it stands
        // outside the table.
        addCardKnob (op, "op" + number + "VelocitySensitivity", {}, "VELOCITY", false, false);
    }
    else
    {
        for (const auto& spec : fourOperatorKnobs)
        {
            const juce::String id = "op" + number + spec.suffix;
            addCardKnob (op, id, id + "Mode", spec.caption, false, false);
        }
    }
    // One cell for each operator j that can feed this one. The diagonal, j == op, is the
    // operator's own feedback.
    for (int j = 0; j < n; ++j)
    {
        const auto id = routingCellId (n, op, j);
        addCardKnob (op, id, id + "Mode", j == op ? juce::String ("FEEDBACK") : "MOD OP" + juce::String (j + 1), true,
                     j == op);
    }
}

void FMOperatorMatrixComponent::addCardKnob (int op, const juce::String& id, const juce::String& modulationPrefix,
                                             const juce::String& caption, bool routingCell, bool feedbackCell)
{
    // A parameter the processor does not have leaves no gap: the knob is left out and the
    // following ones move up.
    if (processor.getParameter (id) == nullptr)
        return;
    auto record = std::make_unique<OperatorCardKnob>();
    record->parameterId = id;
    record->modulationPrefix = modulationPrefix;
    record->isRoutingCell = routingCell;
    record->isFeedbackCell = feedbackCell;
    if (modulationPrefix.isNotEmpty())
        record->knob = std::make_unique<ParamKnob> (
            makeParamKnob (processor, *this, accent, id, modulationPrefix, caption, false));
    else
        record->control = std::make_unique<LabelledControl> (makePlainKnob (processor, *this, accent, id, caption));

    // Only routing cells need a callback of their own, to leave the selected algorithm. The
    // captured slider pointer is sound because the callback is stored in that same slider.
    if (routingCell)
        if (auto* slider = record->slider())
            slider->onValueChange = [this, id, slider] { routingCellEdited (id, static_cast<float> (slider->getValue())); };

    // Taken before the move below. Moving the unique_ptr leaves the record at the same address, so
    // the raw pointer stays valid until the next rebuild.
    knobsByOperator[(size_t) op].push_back (record.get());
    cardKnobs.push_back (std::move (record));
}

//==============================================================================
int FMOperatorMatrixComponent::margin() const
{
    // 3.5 percent of the width on either side, at least one pixel: 1000 wide gives 35.
    return std::max (1, roundHalfEven (0.035f * static_cast<float> (std::max (getWidth(), 1))));
}

int FMOperatorMatrixComponent::knobCellHeight() const
{
    // Keeps the 114 by 119 proportions up to a cap. With four operators, a width of 600 gives
    // margins of 21, cells 558 / 7 = 79 wide and a height of 82; at 1000 the height would be 138
    // and is held at 88.
    const int m = margin();
    const int cell = std::max (1, (getWidth() - 2 * m) / columns());
    const int h = roundHalfEven (static_cast<float> (cell) * 119.0f / 114.0f);
    return juce::jlimit (1, shownOperatorCount == 6 ? 89 : 88, h);
}

int FMOperatorMatrixComponent::knobRows (int k) const
{
    if (k <= 0)
        return 0;
    // Knobs come in groups of 13, with 7 on the upper row and 6 on the lower. For 26 knobs, k - 1
    // = 25 gives 2 * 1 + 1 + 1 = 4 rows; for 7 knobs it gives 1. It has to agree with the row
    // formula in resized().
    if (shownOperatorCount == 6)
        return 2 * ((k - 1) / 13) + ((k - 1) % 13 >= 7 ? 1 : 0) + 1;
    return (k - 1) / columns() + 1;
}

int FMOperatorMatrixComponent::getPreferredHeight() const
{
    // Depends on the current width through the cell height, so the width must be set first. It
    // counts the operators of the first page whichever page is shown. With full cards at the cap,
    // four operators need 38 + 2 * (4 + 2 * 88) = 398 and six need 38 + 4 + 4 * 89 = 398.
    const int h = knobCellHeight();
    int height = 38;
    for (int i = 0; i < std::min (cardsPerPage(), shownOperatorCount); ++i)
        height += 4 + knobRows ((int) knobsByOperator[(size_t) i].size()) * h;
    return height;
}

// The knob cell scaled from the 114 x 119 design cell, as everywhere else:
// caption on top, the knob with its value below, the badge over the whole
// card, all drawn at the cell's scale so the value stays inside the card.
juce::Rectangle<int> FMOperatorMatrixComponent::placeKnob (OperatorCardKnob& k, juce::Rectangle<int> cell)
{
    KnobCardList placed;
    const auto card = k.knob != nullptr ? layoutScaledKnobCell (*k.knob, cell, placed)
                                        : k.control != nullptr ? layoutScaledPlainKnobCell (*k.control, cell, placed)
                                                               : juce::Rectangle<int>();
    // resized() empties knobCards before placing knobs, so the list ends up with the cards of the
    // current page only.
    for (const auto& r : placed)
        knobCards.push_back (r);
    return card;
}

void FMOperatorMatrixComponent::resized()
{
    // While layoutSmallScreenCards() is resizing the component, this layout must not run, or it
    // would overwrite the mapped bounds.
    if (layoutGuard)
        return;
    titleLabel.setText ("OPERATORS", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setVisible (true);

    const int pages = pageCount();
    const bool multi = pages >= 2;
    previousButton.setVisible (multi);
    nextButton.setVisible (multi);
    pageLabel.setVisible (multi);

    const int hh = std::min (getHeight(), 38);
    // The header is filled from the right edge inwards and r is the left end of what has been
    // used. cut() never takes more than is left, so r does not go below 0 in a narrow component.
    int r = getWidth();
    auto cut = [&r] (int wanted) {
        const int s = std::min (r, wanted);
        r -= s;
        return s;
    };
    // Centres a control of size w by h in its slot. At a width of 1000, INIT takes 66, r becomes
    // 934 and the button sits at x = 936, y = 7.
    auto place = [&] (juce::Component& c, int slot, int w, int h) {
        const int s = cut (slot);
        c.setBounds (r + (s - w) / 2, (hh - h) / 2, w, h);
    };
    place (initButton, 66, 62, 24);
    cut (6);
    place (algorithmBox, 178, 178, 24);
    cut (6);
    place (operatorCountBox, 92, 92, 24);
    if (multi)
    {
        // Placed from right to left, so on screen the order is previous button, page label, next
        // button.
        cut (6);
        place (nextButton, 18, 18, 18);
        const int s = cut (32);
        pageLabel.setBounds (r, 0, s, hh);
        place (previousButton, 18, 18, 18);
    }
    // The title gets whatever the controls left over, which can be nothing.
    titleLabel.setBounds (8, 0, std::max (r - 16, 0), hh);

    pageLabel.setFont (getLookAndFeel().getComboBoxFont (algorithmBox));
    previousButton.setEnabled (pageIndex > 0);
    nextButton.setEnabled (pageIndex + 1 < pages);
    pageLabel.setText (juce::String (pageIndex + 1) + "/" + juce::String (pages), juce::dontSendNotification);

    knobCards.clear();
    const int width = getWidth();
    int y = hh;
    // Height still free for cards. Rows and gaps are taken from it with a minimum, so a component
    // that is too short gets shortened cards spacings rather than negative ones.
    int remaining = getHeight() - hh;
    const int p = cardsPerPage();
    const int c = columns();
    const int m = margin();
    const int h = knobCellHeight();
    const int n = shownOperatorCount;
    for (int i = 0; i < std::min ({ (int) operatorLabels.size(), (int) outputButtons.size(), 6 }); ++i)
    {
        // With two cards per page, operators 0 and 1 are on page 0 and operators 2 and 3 on page
        // 1.
        const bool shown = i / p == pageIndex;
        setShown (operatorLabels[(size_t) i].get(), shown);
        setShown (outputButtons[(size_t) i].button.get(), shown);
        for (auto* k : knobsByOperator[(size_t) i])
        {
            setShown (k->caption(), shown);
            setShown (k->slider(), shown);
            if (k->knob != nullptr)
                setShown (k->knob->badge.get(), shown);
            // Empty bounds mark a knob as not on this page; paint() and layoutSmallScreenCards()
            // rely on that. Visible knobs get theirs back below.
            k->bounds = {};
        }
        if (!shown)
            continue;

        const int sh = std::min (remaining, knobRows ((int) knobsByOperator[(size_t) i].size()) * h);
        const int top = y;
        y += sh;
        remaining -= sh;
        if (i + 1 < n)
        {
            const int gap = std::min (remaining, 4);
            y += gap;
            remaining -= gap;
        }
        // The left margin holds the operator label and the right one its OUT button, both beside
        // the first knob row. The knobs share the middle.
        const int left = std::min (width, m);
        const int right = width - left >= m ? m : width - left;
        const int middle = width - left - right;
        operatorLabels[(size_t) i]->setBounds (2, top + 2, std::max (left - 4, 0), std::max (h - 4, 0));
        outputButtons[(size_t) i].button->setBounds (left + middle + 2, top + 2, std::max (right - 4, 0),
                                                     std::max (h - 4, 0));
        const int cw = std::max (1, middle / c);
        int index = 0;
        for (auto* k : knobsByOperator[(size_t) i])
        {
            int row, column;
            if (n == 6)
            {
                // Index 20, the first routing cell of a full six-operator card, gives 20 / 13 = 1
                // and 20 % 13 = 7, so it starts row 3 at column 0 and the six cells share the last
                // row.
                const int inPair = index % 13;
                row = 2 * (index / 13) + (inPair >= 7 ? 1 : 0);
                column = inPair >= 7 ? inPair - 7 : inPair;
            }
            else
            {
                row = index / c;
                column = index % c;
            }
            k->bounds = placeKnob (*k, { left + column * cw, top + row * h, cw, h });
            ++index;
        }
    }
}

void FMOperatorMatrixComponent::paint (juce::Graphics& g)
{
    for (const auto& k : cardKnobs)
    {
        // Only routing cells are outlined, and cells of other pages are skipped by their empty
        // bounds.
        if (!k->isRoutingCell || k->bounds.getWidth() <= 0 || k->bounds.getHeight() <= 0)
            continue;
        g.setColour (k->isFeedbackCell ? accent.shades.light : accent.secondary);
        const auto b = k->bounds.toFloat();
        // The half-pixel offsets put the one-pixel line on pixel centres. The nested maxima keep
        // the width from going negative when a cell is under 5 pixels wide.
        g.drawRoundedRectangle (b.getX() + 2.5f, b.getY() + 0.5f, std::max (std::max (b.getWidth() - 4.0f, 0.0f) - 1.0f, 0.0f),
                                std::max (b.getHeight() - 1.0f, 0.0f), 13.0f, 1.0f);
    }
}

void FMOperatorMatrixComponent::stepPage (int delta)
{
    // Stops at the first and last page instead of wrapping round.
    pageIndex = pageIndex + delta < 0 ? 0 : std::min (pageCount() - 1, pageIndex + delta);
    // Lays out before notifying, so a listener that asks for the card bounds gets those of the new
    // page.
    resized();
    repaint();
    if (onLayoutChanged)
        onLayoutChanged();
}

void FMOperatorMatrixComponent::appendCardBounds (std::vector<juce::Rectangle<int>>& list) const
{
    // Converts to the parent's coordinates and adds to the list without clearing it.
    for (const auto& r : knobCards)
        list.push_back (r.translated (getX(), getY()));
}

void FMOperatorMatrixComponent::appendModulatedKnobs (std::vector<ParamKnob*>& list)
{
    // Includes knobs on hidden pages. The pointers are good until the next rebuild destroys the
    // knobs.
    for (const auto& k : cardKnobs)
        if (k->knob != nullptr)
            list.push_back (k->knob.get());
}

void FMOperatorMatrixComponent::layoutSmallScreenCards (juce::Rectangle<int> area,
                                                        std::function<juce::Rectangle<int> (juce::Rectangle<int>)> map)
{
    // Works on bounds left by the last resized() and maps them in place, so a second call without
    // relayout() in between maps them twice. The former flag value is restored at the end.
    const bool wasGuarded = layoutGuard;
    layoutGuard = true;
    // Sized to reach the area's right and bottom edges from the component's own origin, so
    // coordinates inside the area can be used directly.
    setBounds (getX(), getY(), std::max (1, area.getRight()), std::max (1, area.getBottom()));
    for (auto& k : cardKnobs)
        if (k->bounds.getWidth() > 0 && k->bounds.getHeight() > 0 && map)
            k->bounds = map (k->bounds);
    if (map)
        for (auto& r : knobCards)
            r = map (r);
    operatorCountBox.setBounds (0, 0, 76, 28);
    algorithmBox.setBounds (80, 0, 210, 28);
    initButton.setBounds (294, 0, 50, 28);
    pageLabel.setBounds (348, 0, 70, 28);
    // Names the first operator of the page instead of the page number: page index 1 of four
    // operators shows "OP 3/4".
    pageLabel.setText ("OP " + juce::String (cardsPerPage() * pageIndex + 1) + "/" + juce::String (shownOperatorCount),
                       juce::dontSendNotification);
    previousButton.setVisible (false);
    nextButton.setVisible (false);
    titleLabel.setVisible (false);
    for (auto& label : operatorLabels)
        label->setVisible (false);
    for (int i = 0; i < (int) outputButtons.size(); ++i)
    {
        // An operator counts as on screen if at least one of its knobs still has non-empty bounds
        // after mapping. The first such knob sets the label's height and position.
        OperatorCardKnob* first = nullptr;
        for (auto* k : knobsByOperator[(size_t) i])
            if (k->bounds.getWidth() > 0 && k->bounds.getHeight() > 0)
            {
                first = k;
                break;
            }
        if (first != nullptr)
        {
            if (i < (int) operatorLabels.size())
            {
                operatorLabels[(size_t) i]->setBounds (0, first->bounds.getY(), 30, first->bounds.getHeight());
                operatorLabels[(size_t) i]->setVisible (true);
            }
            outputButtons[(size_t) i].button->setBounds (424, 0, 44, 28);
            outputButtons[(size_t) i].button->setVisible (true);
        }
        else
            outputButtons[(size_t) i].button->setVisible (false);
    }
    layoutGuard = wasGuarded;
}
} // namespace kelvo
