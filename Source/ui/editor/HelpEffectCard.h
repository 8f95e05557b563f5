#pragma once

// A working demo of one effect card for the help tutorial: a Chorus card
// that answers every click but is bound to nothing, so trying it changes no
// sound and nothing is saved.

#include "ui/effects/EffectGroup.h"
#include "ui/widgets/KnobCells.h"
#include "ui/widgets/ThemePalette.h"

#include <array>

namespace kelvo
{
class HelpEffectCard : public juce::Component
{
public:
    // The card's own size; the tutorial scales it as a whole.
    static constexpr int designWidth = 418;
    static constexpr int designHeight = 151;

    explicit HelpEffectCard (const AccentColours& accentColours);
    ~HelpEffectCard () override;

    void paint (juce::Graphics& g) override;
    void resized () override;

    // The names the two selectors step through.
    static const std::array<const char*, 4>& demoEffectNames ();
    static const std::array<const char*, 4>& demoPresetNames ();

    // The actions behind the card's buttons, public so that a test can run
    // them the way a click does.
    void toggleExpanded ();
    void toggleRemoved ();
    void toggleEnabled ();
    void stepPreset (int direction);
    void choosePreset (int index);
    void chooseEffect (int index);

    AccentColours colours;
    EffectGroup group;
    KnobCardList cardRects;
    int effectNameIndex = 0;
    int presetNameIndex = 0;
    bool removed = false;

private:
    void layoutGroup ();
    void showNameMenu (EffectSelectorControl& selector, bool presets);

    JUCE_DECLARE_NON_COPYABLE (HelpEffectCard)
};
} // namespace kelvo
