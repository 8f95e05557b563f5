/*
 * Positions the parts of knob cells and gives sliders readable texts for their 0..100 values. The
 * layout functions store each card in its record and append it to the caller's list; they never
 * remove one, so a list reused for another layout has to be emptied first. The text functions
 * install a pair of conversions on the slider, value to text and back, then refresh the text
 * already on display. Both directions must agree, or typing a displayed text would move the knob.
 */
#include "ui/widgets/KnobCells.h"

#include "effects/catalogue/TempoSyncDivisions.h"

#include <cmath>

namespace kelvo
{
namespace
{
// Either component may be null; the card is recorded all the same. With x = 10, y = 20, width 106
// and trim 16 the caption is at (10, 22), the control at (10, 38) with a height of 61, and the
// card is (6, 10, 114, 115). The trim shortens the control only, not the card.
void layoutCell (juce::Label* caption, juce::Component* control, juce::Rectangle<int>& card, int x, int y, int width,
                 int trim, KnobCardList& cards)
{
    if (caption != nullptr)
        caption->setBounds (x, y + 2, width, 16);
    if (control != nullptr)
        control->setBounds (x, y + 18, width, 77 - trim);
    card = { x - 4, y - 10, std::max (width + 8, 0), 115 };
    cards.add (card);
}

constexpr double semitonesPerPercent = 0.12; // 0..100 stands for 0..12 semitones

double semitonesFromText (const juce::String& text, bool down)
{
    // Dropping other characters lets a typed unit pass: "3 st" gives 3 semitones, which is 25
    // percent. Text without digits reads as 0.
    double semitones = text.retainCharacters ("0123456789.-").getDoubleValue();
    // A downward knob expects the minus sign it displays: "-3" gives 25 percent, while "3" turns
    // negative and is clamped to 0.
    if (down)
        semitones = -semitones;
    return juce::jlimit (0.0, 12.0, semitones) / semitonesPerPercent;
}

void attachSemitonesText (juce::Slider* slider, bool down)
{
    if (slider == nullptr)
        return;
    slider->textFromValueFunction = [down] (double value) {
        const double semitones = juce::jlimit (0.0, 100.0, value) * semitonesPerPercent;
        // Adding 0 turns a negated zero into a plain 0.0.
        return juce::String (down ? -semitones + 0.0 : semitones, 1);
    };
    slider->valueFromTextFunction = [down] (const juce::String& text) { return semitonesFromText (text, down); };
    // Installing the functions does not change the text box by itself.
    slider->updateText();
}
} // namespace

void layoutKnobCell (LabelledControl& record, int x, int y, int width, int trim, KnobCardList& cards)
{
    layoutCell (record.caption.get(), record.control.get(), record.card, x, y, width, trim, cards);
}

void layoutKnobCell (ParamKnob& record, int x, int y, int width, int trim, KnobCardList& cards)
{
    layoutCell (record.caption.get(), record.knob.get(), record.card, x, y, width, trim, cards);
}

void layoutParamKnobCell (ParamKnob& record, int x, int y, KnobCardList& cards)
{
    layoutKnobCell (record, x, y, 106, 16, cards);
    if (record.badge != nullptr)
        record.badge->setBounds (record.card);
}

namespace
{
// Places caption, control and (when there is one) badge in the cell's 114 x 119
// design box and draws them scaled into the area.
juce::Rectangle<int> layoutScaledCell (juce::Label* caption, juce::Slider* control, juce::Component* badge,
                                       int controlHeight, juce::Rectangle<int>& storedCard,
                                       juce::Rectangle<int> area, KnobCardList& cards)
{
    if (caption == nullptr || control == nullptr || area.getWidth() <= 0 || area.getHeight() <= 0)
        return {};
    // The smaller ratio makes the whole box fit: an area of 57 x 60 gives 0.5 from the width, not
    // 0.504 from the height.
    const float s = juce::jmin (static_cast<float> (area.getWidth()) / 114.0f,
                                static_cast<float> (area.getHeight()) / 119.0f);
    // Scaling comes before the move, so the area's corner is not scaled. The bounds below stay in
    // design units; putting the area's position into them as well would shift the cell twice.
    const auto t = juce::AffineTransform::scale (s).translated (static_cast<float> (area.getX()),
                                                                static_cast<float> (area.getY()));
    const juce::Rectangle<int> card (0, 0, 114, 115);
    caption->setTransform ({});
    control->setTransform ({});
    // These are the numbers layoutCell produces for x = 4, y = 10 and width 106, so scaled and
    // unscaled cells share their proportions.
    caption->setBounds (4, 12, 106, 16);
    control->setBounds (4, 28, 106, controlHeight);
    caption->setTransform (t);
    control->setTransform (t);
    if (badge != nullptr)
    {
        badge->setTransform ({});
        badge->setBounds (card);
        badge->setTransform (t);
    }
    // Rounded outwards: at scale 0.5 the 57 x 57.5 card becomes 57 x 58.
    const auto mapped = card.toFloat().transformedBy (t).getSmallestIntegerContainer();
    storedCard = mapped;
    cards.add (mapped);
    return mapped;
}
} // namespace

juce::Rectangle<int> layoutScaledKnobCell (ParamKnob& cell, juce::Rectangle<int> area, KnobCardList& cards)
{
    // 61 is the control height of layoutCell with a trim of 16; the plain cell below uses the
    // untrimmed 77.
    return layoutScaledCell (cell.caption.get(), cell.knob.get(), cell.badge.get(), 61, cell.card, area, cards);
}

juce::Rectangle<int> layoutScaledPlainKnobCell (LabelledControl& cell, juce::Rectangle<int> area, KnobCardList& cards)
{
    return layoutScaledCell (cell.caption.get(), cell.control.get(), nullptr, 77, cell.card, area, cards);
}

void attachTempoDivisionText (juce::Slider& slider)
{
    slider.textFromValueFunction = [] (double value) {
        return tempoSyncDivisionNames()[tempoSyncDivisionIndex (static_cast<float> (value))];
    };
    slider.valueFromTextFunction = [] (const juce::String& text) {
        // A text that is no name reads as the first division.
        return static_cast<double> (tempoSyncDivisionPercent (tempoSyncDivisionNames().indexOf (text, false)));
    };
    // Entry 0 of the names is no knob position, which leaves count - 1 stops and count - 2 gaps.
    // Eleven stops are 10 percent apart.
    slider.setRange (slider.getMinimum(), slider.getMaximum(), 100.0 / (tempoSyncDivisionCount - 2));
    slider.updateText();
}

float tempoDivisionValueFromText (const juce::String& text, float fallback)
{
    const auto trimmed = text.trim();
    const auto& names = tempoSyncDivisionNames();
    // Starts at 1 to pass over "Free". Unlike the slider's own text function, an unknown name
    // keeps the caller's fallback.
    for (int i = 1; i < tempoSyncDivisionCount; ++i)
        if (trimmed.equalsIgnoreCase (names[i]))
            return tempoSyncDivisionPercent (i);
    return fallback;
}

void attachSemitonesUpText (LabelledControl& record) { attachSemitonesText (record.control.get(), false); }
void attachSemitonesUpText (ParamKnob& record) { attachSemitonesText (record.knob.get(), false); }
void attachSemitonesDownText (LabelledControl& record) { attachSemitonesText (record.control.get(), true); }
void attachSemitonesDownText (ParamKnob& record) { attachSemitonesText (record.knob.get(), true); }

// Spreads the choices evenly over 0..100 and snaps to the nearest: five choices sit at 0, 25, 50,
// 75 and 100, so a value of 30 shows the second and 40 the third. The clamp keeps the index inside
// the list for values beyond the range.
void ParamKnob::setChoiceTexts (ParamKnob& record, const juce::StringArray& choices)
{
    if (choices.isEmpty() || record.knob == nullptr)
        return;
    const int n = choices.size();
    auto indexOf = [n] (double value) {
        return juce::jlimit (0, n - 1, static_cast<int> (std::lround (static_cast<double> (n - 1) * value / 100.0)));
    };
    // A single choice would divide by zero here, so it maps to 0.
    auto valueOf = [n] (int index) { return n == 1 ? 0.0 : static_cast<double> (index) * 100.0 / (n - 1); };

    // The functions hold their own copy of the choices, so the caller's list may go away.
    record.knob->textFromValueFunction = [choices, indexOf] (double value) { return choices[indexOf (value)]; };
    record.knob->valueFromTextFunction = [choices, valueOf] (const juce::String& text) {
        const auto trimmed = text.trim();
        for (int i = 0; i < choices.size(); ++i)
            if (trimmed.equalsIgnoreCase (choices[i]))
                return valueOf (i);
        // Text that names no choice is read as a raw knob value, so "30" sets 30.
        return text.getDoubleValue();
    };

    if (record.badge != nullptr)
    {
        // The click callbacks live in the badge, and this pointer turns null if the slider is
        // deleted before them.
        juce::Component::SafePointer<juce::Slider> knob (record.knob.get());
        auto step = [knob, n, indexOf, valueOf] {
            if (knob == nullptr || n < 2)
                return;
            // Wraps from the last choice to the first.
            const int next = (indexOf (knob->getValue()) + 1) % n;
            setSliderValueAsGesture (*knob, valueOf (next));
        };
        record.badge->onBodyClick = step;
        record.badge->onValueLabelClick = step;
    }
    record.knob->updateText();
}

std::pair<float, float> effectRateRange (InstrumentEffectType type) noexcept
{
    struct RateRange
    {
        InstrumentEffectType type;
        float minimumHz, ratio;
    };
    // Tremolo runs from 0.05 Hz to 0.05 x 300 = 15 Hz, with about 0.87 Hz at 50 percent. The
    // Panner's ratio is written as a quotient so that its top comes to 8 Hz.
    static constexpr RateRange ranges[] = {
        { InstrumentEffectType::Tremolo, 0.05f, 300.0f },
        { InstrumentEffectType::Vibrato, 0.05f, 240.0f },
        { InstrumentEffectType::Scanner, 0.05f, 160.0f },
        { InstrumentEffectType::DopplerOrbit, 0.02f, 200.0f },
        { InstrumentEffectType::PhaseModulator, 0.03f, 400.0f },
        { InstrumentEffectType::Panner, 0.03f, 800.0f / 3.0f },
    };
    for (const auto& range : ranges)
        if (range.type == type)
            return { range.minimumHz, range.ratio };
    return { 1.0f, 1.0f }; // a constant 1 Hz
}
} // namespace kelvo
