#pragma once

// The Parametric EQ card's curve editor: the response of four bell bands and
// a high-pass and a low-pass filter over 20 Hz..20 kHz and ±12 dB, with
// draggable band handles and filter markers, an on/off button and a "+"
// button that opens a large copy in a window of its own. It works in the
// knobs' percent units and reports every edit through its callbacks; it never
// talks to the processor.

#include "ui/effects/GraphicEqResponse.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{
class GraphicEqDisplay : public juce::Component
{
public:
    class EqPopupWindow;

    explicit GraphicEqDisplay (juce::Colour accentColour);
    ~GraphicEqDisplay () override;

    // The accent of the curve, handles and button; the card recolours it for
    // its on and off looks.
    juce::Colour colour;

    // Setters for the bound parameters (band 0..3); each stores and repaints.
    void setBandGain (int band, float percent);
    void setBandFrequency (int band, float percent);
    void setBandQ (int band, float percent);
    void setHighPass (float frequencyPercent, bool steep);
    void setLowPass (float frequencyPercent, bool steep);
    void setBypassed (bool shouldBeBypassed);
    const GraphicEqSettings& getSettings () const noexcept { return settings; }

    // Edits, each skipped while empty. Percent values 0..100, bands 0..3.
    std::function<void (float)> onBand1GainChanged;
    std::function<void (float)> onBand2GainChanged;
    std::function<void (float)> onBand1FrequencyChanged;
    std::function<void (float)> onBand2FrequencyChanged;
    std::function<void (int, float, float)> onBandChanged; // band, gain, frequency
    std::function<void (int, float)> onBandQChanged;
    std::function<void (bool)> onBypassChanged; // true: switch the slot off
    std::function<void (float)> onHighPassFrequencyChanged;
    std::function<void (bool)> onHighPassSlopeChanged;
    std::function<void (float)> onLowPassFrequencyChanged;
    std::function<void (bool)> onLowPassSlopeChanged;

    // Geometry for the current size.
    juce::Rectangle<float> getPanelArea () const;
    juce::Rectangle<float> getPlotArea () const;
    juce::Rectangle<float> getOnButtonArea () const;
    juce::Rectangle<float> getPlusButtonArea () const;
    float xForFrequency (double hz) const;
    float yForGain (float decibels) const;
    // Handle 0..3 band, 4 high-pass marker, 5 low-pass marker.
    juce::Point<float> getHandlePosition (int handle) const;
    int getActiveHandle () const noexcept { return activeHandle; }
    bool showsReadouts () const noexcept { return getHeight () >= 160; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Moves the active handle to a position (press and drag). A band with the
    // right button or Alt changes its width only.
    void applyDrag (juce::Point<float> position, bool rightButton);

    // The large copy: opened by "+", brought to the front when already open.
    void openPopupWindow ();
    EqPopupWindow* getPopupWindow () const noexcept { return popupWindow.get (); }
    // Closes the window on a later turn of the message loop.
    void requestClosePopup ();

    class EqPopupWindow : public juce::DocumentWindow
    {
    public:
        EqPopupWindow (juce::Colour accentColour, std::function<void ()> onClose);

        GraphicEqDisplay* getDisplay () const;

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void closeButtonPressed () override;
        juce::BorderSize<int> getContentComponentBorder () override;

    private:
        juce::Colour accent;
        std::function<void ()> closeCallback;
        juce::ComponentDragger dragger;
    };

private:
    void drawBandHandle (juce::Graphics& g, int band) const;
    void drawFilterMarker (juce::Graphics& g, bool highPass) const;
    void drawBandReadouts (juce::Graphics& g) const;
    bool hasPlot () const;

    GraphicEqSettings settings;
    int activeHandle = -1;
    std::unique_ptr<EqPopupWindow> popupWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphicEqDisplay)
};
} // namespace kelvo
