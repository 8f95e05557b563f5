/*
 * Builds a curve knob as one movable record and takes it apart in a fixed order. makeCurveKnob
 * lets attachSliderControl bind the slider to its parameter, moves the resulting parts into the
 * record and adds the preview beside them. The knob's change handler holds raw pointers to the
 * knob and the preview; they survive a move of the record because only the unique_ptrs change
 * hands, not the components.
 */
#include "ui/widgets/CurveKnob.h"

#include "ui/widgets/RangeArcKnob.h"

namespace kelvo
{
CurveKnob::CurveKnob () = default;
CurveKnob::CurveKnob (CurveKnob&& other) noexcept = default;

CurveKnob& CurveKnob::operator= (CurveKnob&& other) noexcept
{
    if (this != &other)
    {
        // After the swaps, incoming holds the old parts and its destructor releases them in the
        // order set there. Plain member-by-member assignment would delete the old knob while its
        // attachment still listened to it.
        CurveKnob incoming (std::move (other));
        std::swap (caption, incoming.caption);
        std::swap (knob, incoming.knob);
        std::swap (attachment, incoming.attachment);
        std::swap (card, incoming.card);
        std::swap (preview, incoming.preview);
        std::swap (dragGuard, incoming.dragGuard);
    }
    return *this;
}

CurveKnob::~CurveKnob ()
{
    // An open drag closes its host gesture before the attachment goes.
    if (dragGuard != nullptr)
        dragGuard->finishOpenDrag ();
    dragGuard.reset ();
    // The knob, whose change handler reaches the preview, goes first.
    attachment.reset ();
    // The attachment had to go before this, since its destructor removes it from the slider's
    // listeners.
    knob.reset ();
    preview.reset ();
    caption.reset ();
}

CurveKnob makeCurveKnob (KnobProcessor& processor, juce::Component& parent, const AccentColours& colours,
                         const juce::String& parameterId, const juce::String& captionText)
{
    auto slider = std::make_unique<RangeArcKnob> ();
    styleArcKnob (*slider, colours);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    LabelledControl built;
    attachSliderControl (built, processor, parent, parameterId, captionText, std::move (slider));

    CurveKnob record;
    record.caption = std::move (built.caption);
    record.knob = std::move (built.control);
    record.attachment = std::move (built.attachment);
    record.card = built.card;
    record.dragGuard = std::move (built.dragGuard);

    record.preview = std::make_unique<CurvePreview> ();
    record.preview->curveColour = colours.primary;
    record.preview->curveType = 0;
    parent.addAndMakeVisible (*record.preview);
    if (record.knob != nullptr)
    {
        // The handler below runs only on later changes, so the starting value is copied here.
        record.preview->curveType = static_cast<int> (record.knob->getValue ());
        // The preview lives as long as the knob: both belong to the record.
        record.knob->onValueChange = [knob = record.knob.get (), preview = record.preview.get ()]
        {
            preview->curveType = static_cast<int> (knob->getValue ());
            preview->repaint ();
        };
    }
    return record;
}
} // namespace kelvo
