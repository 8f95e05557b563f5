/*
 * Positions the knob cells from the title's edges alone, while the button row and the returned
 * rectangle are cut from the given area top to bottom, so neither group reacts to the other's
 * size.
 */
#include "ui/performance/PerformancePanelLayout.h"

namespace kelvo
{
juce::Rectangle<int> layoutPerformancePanelBody (juce::Rectangle<int> area, const juce::Component& title,
                                                 std::array<LabelledControl, 3>& knobCells,
                                                 std::array<std::unique_ptr<PresetActionButton>, 2>& pageButtons)
{
    const int tr = title.getRight(), ty = title.getY();
    for (int i = 0; i < 3; ++i)
    {
        const int x = tr + 144 + 114 * i;
        auto& cell = knobCells[(size_t) i];
        if (cell.caption != nullptr)
            cell.caption->setBounds (x, ty, 106, 18);
        if (cell.control != nullptr)
            cell.control->setBounds (x, ty + 18, 106, 77);
    }
    int y = area.getY(), left = area.getHeight();
    // Hands out height until none is left, so later pieces shrink to zero instead of going
    // negative. With a height of 80, the buttons get 13 and the returned area 0.
    auto take = [&] (int amount)
    {
        const int taken = juce::jmin (amount, juce::jmax (left, 0));
        y += taken;
        left -= taken;
        return taken;
    };
    take (63);
    take (4);
    const int buttonsY = y;
    const int bh = take (28);
    take (4);
    const int aw = area.getWidth(), ax = area.getX();
    // With a width of 50 the first button gets 34, the gap 4 and the second button the remaining
    // 12.
    const int w1 = juce::jmin (34, aw), r = aw - w1;
    pageButtons[0]->setBounds (ax, buttonsY, w1, bh);
    pageButtons[1]->setBounds (ax + w1 + juce::jmin (4, r), buttonsY, juce::jmin (34, r - juce::jmin (4, r)), bh);
    return { ax, y, aw, juce::jmax (left, 0) };
}
} // namespace kelvo
