#pragma once

// A minimal help overlay with the interface the editor uses: the logo, a
// title and the page buttons' icons. The tutorial itself comes with [U3].

#include "ui/widgets/ThemePalette.h"

#include <vector>

namespace kelvo
{
class HelpTutorialView : public juce::Component
{
public:
    HelpTutorialView (const AccentColours& colours, std::vector<int> navigationIcons)
        : accent (colours), icons (std::move (navigationIcons))
    {
    }

    void setLogoImage (juce::Image image)
    {
        logo = std::move (image);
        repaint ();
    }
    void setPage (int newPage) { page = newPage; }
    int getPage () const noexcept { return page; }
    void setVisualizationAvailable (bool available) { visualizationAvailable = available; }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds ().reduced (14).toFloat ();
        g.setColour (themePalette ().cardFill);
        g.fillRoundedRectangle (area, 10.0f);
        g.setColour (accent.shades.dark);
        g.drawRoundedRectangle (area, 10.0f, 1.3f);
        auto inner = area.reduced (20.0f);
        if (logo.isValid ())
            g.drawImage (logo, inner.removeFromTop (64.0f).withSizeKeepingCentre (64.0f, 64.0f),
                         juce::RectanglePlacement::centred);
        g.setColour (accent.shades.light);
        g.setFont (juce::Font (18.0f, juce::Font::bold));
        g.drawText ("HELP", inner.removeFromTop (32.0f), juce::Justification::centred);
    }

    AccentColours accent;
    std::vector<int> icons;
    juce::Image logo;
    int page = 0;
    bool visualizationAvailable = false;
};
} // namespace kelvo
