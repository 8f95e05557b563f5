/*
 * Turns knob values into text and back, places the output and performance row, and shows live
 * modulation on knobs. Layout and styling check each caption, knob and badge before touching it,
 * so a partly built ParamKnob is accepted. applyLiveModulation works from the parameter's value
 * and moves the slider without notifying, so the parameter stays the one source of truth and the
 * slider only displays the result.
 */
#include "ui/editor/MainPageControls.h"

#include "processor/CommonSynthProcessor.h"
#include "ui/editor/InstrumentPageControls.h"

#include <cmath>

namespace kelvo
{
// Rounds first, so 1.4 reads "4 OP"; an index outside 0..2 reads "4 OP" too.
juce::String operatorCountText (double value)
{
    const auto index = std::lround (value);
    return index == 0 ? "2 OP" : index == 2 ? "6 OP" : "4 OP";
}

double operatorCountFromText (const juce::String& text)
{
    // "4 OP" keeps "4" and gives 1. Text without digits becomes an empty string, which parses as 0
    // and gives index 0.
    const int n = text.retainCharacters ("0123456789").getIntValue ();
    return n <= 2 ? 0.0 : n >= 6 ? 2.0 : 1.0;
}

juce::String algorithmText (double value)
{
    // Rounding comes before the test, so 0.4 still reads "CUSTOM".
    const auto n = std::lround (value);
    return n == 0 ? juce::String ("CUSTOM") : juce::String (static_cast<int> (n));
}

int layoutOutputSection (juce::Label* inOutTitle, ParamKnob& volumeKnob, ParamKnob& instrumentLevelKnob,
                         VolumeLevelIndicator* outputMeter, juce::Label* performanceTitle, ParamKnob& playModeKnob,
                         ParamKnob& glideKnob, ParamKnob& velocityRangeKnob, ParamKnob& transposeKnob, int y,
                         KnobCardList& cards)
{
    // A y of 15 or more moves up by 10: 20 gives top 10 and returns 161, while 14 stays and
    // returns 165.
    const int top = y >= 15 ? y - 10 : y;
    if (inOutTitle != nullptr)
    {
        inOutTitle->setText ("OUT", juce::dontSendNotification);
        inOutTitle->setBounds (14, top, 114, 18);
    }
    auto levelCell = [&] (ParamKnob& knob, int x)
    {
        if (knob.caption != nullptr)
            knob.caption->setVisible (true);
        layoutKnobCell (knob, x, top + 30, 106, 16, cards);
        if (knob.badge != nullptr)
            knob.badge->setBounds (knob.card);
    };
    levelCell (volumeKnob, 14);
    if (outputMeter != nullptr)
        outputMeter->setVisible (false);
    levelCell (instrumentLevelKnob, 132);
    if (performanceTitle != nullptr)
        performanceTitle->setBounds (250, top, 456, 18);
    // 250 is 132 + 118, so all six knobs of the row share one column pitch.
    int x = 250;
    for (auto* knob : {&playModeKnob, &glideKnob, &velocityRangeKnob, &transposeKnob})
    {
        layoutParamKnobCell (*knob, x, top + 30, cards);
        x += 118;
    }
    return top + 151;
}

// The list receives plain pointers; the ParamKnob keeps ownership and has to outlive their use.
void appendParamKnobComponents (std::vector<juce::Component*>& list, ParamKnob& knob)
{
    if (knob.caption != nullptr)
        list.push_back (knob.caption.get ());
    if (knob.knob != nullptr)
        list.push_back (knob.knob.get ());
    if (knob.badge != nullptr)
        list.push_back (knob.badge.get ());
}

void stylePlayModeDependentKnobs (ParamKnob& glide, ParamKnob& velocityRange, const AccentColours& colours,
                                  bool modeOn)
{
    // Outside modeOn Glide stays visible but disabled, so the row keeps its shape.
    for (juce::Component* c : std::initializer_list<juce::Component*>{glide.caption.get (), glide.knob.get (),
                                                                       glide.badge.get ()})
        if (c != nullptr)
        {
            c->setVisible (true);
            c->setEnabled (modeOn);
        }
    if (glide.knob != nullptr && glide.caption != nullptr)
        styleKnobColours (*glide.knob, *glide.caption, colours, modeOn);
    if (glide.badge != nullptr)
        glide.badge->setAccentColour (modeOn ? colours.primary : disabledAccentColours ().base);
    // Enabled whatever modeOn says, which also undoes an earlier disabling.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             velocityRange.caption.get (), velocityRange.knob.get (), velocityRange.badge.get ()})
        if (c != nullptr)
        {
            c->setVisible (true);
            c->setEnabled (true);
        }
}

void applyLiveModulation (KnobProcessor& processor, ParamKnob& knob, float pressure, float slide, float wheel,
                          float expression, float velocity, float swell, float lfo)
{
    auto* badge = knob.badge.get ();
    auto* slider = knob.knob.get ();
    if (badge == nullptr || slider == nullptr || knob.parameterId.isEmpty () || !slider->isShowing () ||
        badge->midiLearnActive)
        return;

    // The strongest active source wins and levels are not added: pressure 0.3 with wheel 0.8 gives
    // 0.8.
    float m = 0.0f;
    bool anySource = false;
    const std::pair<bool, float> sources[] = {
        {badge->atActive, pressure},     {badge->slideActive, slide},       {badge->wheelActive, wheel},
        {badge->expressionActive, expression}, {badge->velocityActive, velocity}, {badge->swellActive, swell},
        {badge->lfoActive, lfo}};
    for (const auto& [flag, level] : sources)
        if (flag)
        {
            anySource = true;
            m = std::max (m, level);
        }
    // A learned controller competes as one more source; a negative value does not count, but 0
    // does.
    bool learnedValue = false;
    if (auto* entry = processor.findMidiLearnAssignment (knob.parameterId))
        if (auto* target = entry->fixedSourceTarget.load ())
            if (const float v = target->load (); v >= 0.0f)
            {
                learnedValue = true;
                m = std::max (m, v);
            }
    const bool active = (anySource || learnedValue) && badge->modulationOn && badge->isEnabled () &&
                        slider->isEnabled ();

    auto* parameter = processor.getParameter (knob.parameterId);
    if (parameter == nullptr)
        return;
    // Read from the parameter, not the slider: the slider may already show a modulated value, and
    // using it would feed the modulation back into itself.
    const double plain = parameter->convertFrom0to1 (parameter->getValue ());
    const double lo = slider->getMinimum (), hi = slider->getMaximum ();
    // An empty range gives r = 0, and position then stays 0 instead of dividing by zero.
    const double r = std::max (hi, lo) - lo;
    const double minPlain = lo + badge->minAmount * r;
    const double position = r > 0.0 ? (plain - lo) / r : 0.0;

    // With a range of 0..100, minAmount 0.2, plain 80 and m 0.25, the knob shows 20 + 60 * 0.25 =
    // 35, or inverted 80 - 60 * 0.25 = 65. With no active source it returns to plain.
    double shown = plain;
    if (active)
        shown = badge->invertActive ? plain + (minPlain - plain) * m : minPlain + (plain - minPlain) * m;
    // Sending no notification keeps the displayed movement out of the parameter. Both drag flags
    // leave the slider to the user's hand.
    if (!badge->knobDragStarted && !badge->minDragActive && std::abs (slider->getValue () - shown) > 0.000001)
        slider->setValue (shown, juce::dontSendNotification);
    badge->setLiveModulation (badge->minAmount, static_cast<float> (position));
}
} // namespace kelvo
