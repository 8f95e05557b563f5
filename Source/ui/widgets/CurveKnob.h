#pragma once

#include "ui/widgets/CurvePreview.h"
#include "ui/widgets/ParamKnob.h"

#include <memory>

namespace kelvo
{
// A response-curve control: caption, knob, attachment and card as a
// LabelledControl, then the preview that draws the curve the knob selects.
struct CurveKnob
{
    CurveKnob ();
    CurveKnob (CurveKnob&& other) noexcept;
    CurveKnob& operator= (CurveKnob&& other) noexcept;
    ~CurveKnob ();

    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<juce::Slider> knob;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::Rectangle<int> card;
    std::unique_ptr<CurvePreview> preview;

    std::unique_ptr<KnobDragGuard> dragGuard;

    JUCE_DECLARE_NON_COPYABLE (CurveKnob)
};

// A knob without text box bound to the curve parameter, with its caption and
// a preview in the primary colour, all added to the parent. The preview shows
// the knob's value (truncated) as its curve and follows every change.
CurveKnob makeCurveKnob (KnobProcessor& processor, juce::Component& parent, const AccentColours& colours,
                         const juce::String& parameterId, const juce::String& captionText);
} // namespace kelvo
