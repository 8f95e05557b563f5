#pragma once

#include "ui/widgets/RangeArcKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
// Removes the first ".0" of a value text when no digit follows it anywhere
// after: "12.0 Hz" becomes "12 Hz", "0.0" becomes "0"; "1.05" and "10.00" stay.
juce::String trimTrailingPointZero (const juce::String& text);

// Sets a knob's value as one host gesture (begin, set with synchronous
// notification, end), the way a typed value or a wheel step on the badge edits it.
void setSliderValueAsGesture (juce::Slider& slider, double value);

// The modulation badge laid over a knob's cell (the knob is its sibling,
// underneath). It shows and switches the control and its expression sources,
// edits the Min end of the modulation range, shows MIDI learn, and passes
// ordinary drags and wheel turns through to the knob. It holds no parameter
// binding: every user change is reported through the callbacks.
class ThreeStateModButton : public juce::Button
{
public:
    // A value text under the knob: wheel and click go to the badge, a double
    // click types a value.
    class AdjustableValueLabel : public juce::Label
    {
    public:
        AdjustableValueLabel();

        std::function<void (float deltaY)> onWheel;
        std::function<void()> onClick;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void paint (juce::Graphics& g) override;

    protected:
        juce::TextEditor* createEditorComponent() override;
        void editorShown (juce::TextEditor* editor) override;
        void editorAboutToBeHidden (juce::TextEditor* editor) override;
    };

    // Which chip a point hits.
    enum class Chip
    {
        none,
        at,
        wheel,
        expression,
        slide,
        velocity,
        lfo,
        swell,
        learn,
        invert
    };

    ThreeStateModButton();
    ~ThreeStateModButton() override;

    // The badge lies over its knob and takes the pointer for it, so without
    // a tooltip of its own it shows the knob's.
    juce::String getTooltip() override
    {
        const auto own = juce::Button::getTooltip();
        return own.isEmpty() && linkedKnob != nullptr ? linkedKnob->getTooltip() : own;
    }

    std::function<void (bool on, bool at, bool slide, bool wheel, bool expression, bool velocity, bool swell, bool lfo)>
        onSourcesChanged;
    std::function<void()> onBodyClick;
    std::function<void()> onModeTextClick;
    std::function<void()> onDoubleClick;
    std::function<void (float amount)> onMinAmountChanged;
    std::function<void (bool inverted)> onInvertChanged;
    std::function<void()> onMidiLearnStart;
    std::function<void()> onMidiLearnCancel;
    std::function<void (bool enabled)> onMidiLearnToggle;

    bool modulationOn = false;
    bool atActive = false, atAvailable = true;
    bool slideActive = false, slideAvailable = true;
    bool wheelActive = false, expressionActive = false, velocityActive = false;
    bool wheelAvailable = true, expressionAvailable = true, velocityAvailable = true;
    bool swellActive = false, swellAvailable = false;
    bool lfoActive = false, lfoAvailable = false;
    bool midiLearnAvailable = true;
    int learnedController = -1;
    bool midiLearnActive = false;
    bool assignmentEnabled = true;
    bool minAvailable = false;
    bool invertActive = false;
    bool showKnobValue = false;
    juce::String modeText;
    std::function<void()> onValueLabelClick;
    bool knobDragStarted = false;
    bool verticalDrag = false;
    bool minDragActive = false;
    float minDragStartY = 0.0f;
    float minDragStartAmount = 0.0f;
    bool minEditActive = false;
    AdjustableValueLabel minValueLabel, valueLabel;
    juce::String laidOutMinText, laidOutValueText;
    bool minRowShown = false;
    juce::Label minCaption, maxCaption;
    bool pressOnChip = false;
    bool clickTogglesOn = true;
    float minAmount = 0.0f;
    float liveValue = 1.0f;
    bool liveValueReceived = false;
    juce::Slider* linkedKnob = nullptr;
    ModulationRangeDisplay* rangeDisplay = nullptr;
    juce::Colour accentColour { 0xff5aa0d8 };

    void setModulationOn (bool on);
    void setAftertouchAvailable (bool available) { atAvailable = available; }
    void setSlideAvailable (bool available) { slideAvailable = available; }
    void setVelocityAvailable (bool available) { velocityAvailable = available; }
    void setSwellAvailable (bool available) { swellAvailable = available; }
    void setLfoAvailable (bool available) { lfoAvailable = available; }
    void setMinAvailable (bool available);
    void setAccentColour (juce::Colour colour);
    void setModeText (const juce::String& newText);
    void setLiveModulation (float minFraction, float liveFraction);

    bool hasActiveSource() const noexcept;
    void refreshActiveState();
    void updateRangeDisplay();
    void updateLabelColours();
    void updateValueLabels();
    void layoutLabels();

    // Ends a knob drag the badge passed on, as a release would: the knob's
    // host gesture closes. Used when the badge goes away mid-drag.
    void finishKnobDrag();

    // Geometry in badge coordinates.
    juce::Rectangle<float> knobRectangle() const;
    juce::Rectangle<float> knobSquare() const;
    juce::Rectangle<float> modeTextRectangle() const;
    juce::Rectangle<float> chipRectangle (Chip chip) const;
    juce::Rectangle<float> valueLabelRectangle() const;
    juce::Rectangle<float> minLabelRectangle() const;
    bool isChipShown (Chip chip) const noexcept;
    Chip chipAt (juce::Point<float> point) const;
    bool isOnKnobBody (juce::Point<float> point) const;
    juce::String learnChipText() const;
    // Chip texts of four characters and more are set smaller.
    static float chipFontHeight (const juce::String& chipText, float chipHeight) noexcept
    {
        return chipHeight * (chipText.length() < 4 ? 0.76f : 0.66f);
    }

    // Fractions of the knob's linear range and back.
    double valueOfFraction (float fraction) const;
    float fractionOfValue (double value) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool isVerticalKnob() const noexcept;
    void keepLiveAboveMin();
    void keepMinBelowValue();
    void restoreLiveValueOnKnob();
    void setKnobValueAsEdit (double value);
    void leaveMinEdit();
    void toggleSource (Chip chip);
    void drawChip (juce::Graphics& g, const juce::String& chipText, juce::Rectangle<float> r, bool lit) const;

    std::unique_ptr<juce::Slider::ScopedDragNotification> verticalDragGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeStateModButton)
};

// A knob bound to nothing (the help pages' demonstrations) shows its own
// position as the badge's live value, so the range display moves with it.
inline void showKnobPositionOnBadge (juce::Slider& slider, ThreeStateModButton& badge)
{
    slider.onValueChange = [&slider, &badge]
    {
        const auto range = slider.getRange ();
        const double span = range.getLength () > 0.0 ? range.getLength () : 1.0;
        badge.setLiveModulation (badge.minAmount, static_cast<float> ((slider.getValue () - range.getStart ()) / span));
    };
}
} // namespace kelvo
