#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
// The square icon button of the page navigation bar. Icons 0..14 (folder,
// wave, faders, sparkle, keys, sun, level bars, pads, four squares, routing,
// layers, steps, step bars, XY pad, question mark). It can carry a pin
// indicator with a click zone and a callback of its own.
class PageNavButton : public juce::Button
{
public:
    PageNavButton (int iconNumber, juce::Colour buttonColour);
    ~PageNavButton() override;

    void setPowerOn (bool on);
    void enablePowerToggle();

    // The pin's rectangle for the current placement.
    juce::Rectangle<float> indicatorBounds() const;
    // The area whose mouse-up goes to onPowerClick instead of onClick.
    juce::Rectangle<float> powerClickZone() const;
    // The square the icon and its background occupy.
    juce::Rectangle<float> iconArea() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onPowerClick;
    int icon = 0;
    juce::Colour colour;
    bool selected = false;
    bool activeLook = true;
    bool powerOn = false;
    bool hasPowerToggle = false;
    int indicatorPlacement = 0; // 0 above the icon, 1 right of it, 2 left of it

private:
    void drawIcon (juce::Graphics& g, juce::Rectangle<float> glyphArea) const;
    void drawPin (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageNavButton)
};
} // namespace kelvo
