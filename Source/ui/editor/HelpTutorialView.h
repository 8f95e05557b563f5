#pragma once

// The editor's built-in guide: three pages that explain the knobs and their
// badges, the header and navigation buttons with the pins and dice, and the
// controls of an effect card, each beside copies of the real widgets. The
// knob and the effect card are live; the other copies only show.

#include "ui/editor/HelpEffectCard.h"
#include "ui/effects/EffectSelectorControl.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/PageNavButton.h"
#include "ui/widgets/ParamKnob.h"
#include "ui/widgets/PresetActionButton.h"
#include "ui/widgets/PresetAndVisualizationButtons.h"
#include "ui/widgets/RangeArcKnob.h"
#include "ui/widgets/ThemePalette.h"

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
class HelpTutorialView : public juce::Component
{
public:
    static constexpr int numPages = 3;

    HelpTutorialView (const AccentColours& colours, std::vector<int> pageButtonKinds);
    ~HelpTutorialView () override;

    void paint (juce::Graphics& g) override;
    void resized () override;

    // Clamps to 0..2; an arrow that leads nowhere is disabled and faded.
    void setPage (int index);
    int getPage () const noexcept { return page; }
    void setVisualizationAvailable (bool available);
    // The performance keys' piano button is listed only where the bar has it.
    void setPerformanceKeysAvailable (bool available);
    void setLogoImage (juce::Image image);

    // The help texts are written for touch screens; the view shows them for
    // the mouse: tap, taps, tapped, tapping (and capitalised) become click …
    static juce::String toMouseWording (const juce::String& text);

    // The per-user marker whose existence means the tutorial was shown once.
    static juce::File helpSeenFile ();

    // "1 / 3" .. "3 / 3".
    juce::String pageIndicatorText () const;
    juce::String pageTitle () const;
    // The text beside a page button of the given icon kind (empty for kinds
    // without one).
    static juce::String pageButtonText (int iconKind);

    juce::Colour accent;
    int page = 0;
    PresetActionButton previousButton, nextButton;
    // Shown on the last page only, at the right end of the arrows' row: the
    // way out of the tutorial once it has been read.
    PresetActionButton doneButton;
    std::function<void ()> onDone;
    ParamKnob knobDemo;
    std::vector<juce::Rectangle<int>> knobCards;
    std::vector<std::unique_ptr<PageNavButton>> pageButtons;
    MinimalSettingsButton settingsDemo;
    ScopeFullscreenButton scopeDemo;
    bool showsVisualizationButton = false;
    KeysToggleButton keysDemo;
    bool showsPerformanceKeysButton = false;
    MinimalPowerButton logoDemo;
    PageNavButton effectsPinDemo, sequencerPinDemo;
    MinimalDiceButton randomSoundDemo, randomPresetDemo;
    HelpEffectCard effectCard;
    EffectSelectorControl effectNameDemo, presetNameDemo;
    MinimalCaretButton expandDemo, moveEarlierDemo, moveLaterDemo;
    MinimalAddButton insertBeforeDemo, insertAfterDemo;
    MinimalCloseButton removeDemo;
    std::unique_ptr<RangeArcKnob> mixKnobDemo;

    // Where resized put the texts of the current page, read by paint.
    struct Geometry
    {
        int W = 0, H = 0, T = 0, Y = 0, U = 0, arrowSize = 0;
        juce::Rectangle<int> knobCell;
        int listRowHeight = 0;
        std::vector<juce::Rectangle<int>> listTextAreas; // logo, page buttons, settings, visualization
        std::vector<juce::String> listTexts;
        std::array<juce::Rectangle<int>, 4> pinAndDiceTextAreas;
        int effectRowHeight = 0;
        std::array<juce::Rectangle<int>, 7> effectTextAreas;
    };
    Geometry geometry;

    // The descriptions of the badge table on the first page, in mouse
    // wording, and their lines as painted.
    static constexpr size_t numBadgeRows = 9;
    static juce::String badgeDescription (size_t row);
    juce::GlyphArrangement badgeDescriptionLayout (size_t row) const;

private:
    struct BadgeTable
    {
        float top = 0, x0 = 0, width = 0, rowHeight = 0, chipHeight = 0, nameWidth = 0, textHeight = 0;
    };
    BadgeTable badgeTable () const;
    void computeGeometry ();
    void paintKnobsPage (juce::Graphics& g);
    void paintButtonsPage (juce::Graphics& g);
    void paintEffectsPage (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpTutorialView)
};
} // namespace kelvo
