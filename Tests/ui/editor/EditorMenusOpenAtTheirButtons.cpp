// The arpeggiator's PATTERN menu and the sequencer's PRESET menu open at the
// button that opens them, in an editor in a window as a musician sees it.

#include "EditorTestSupport.h"

#include "ui/widgets/MenuTestSupport.h"

#include <cstdlib>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

class EditorMenusOpenAtTheirButtons : public EditorInAWindowTest
{
protected:
    // Clicks the button and checks that the menu that opens touches it: its
    // left edge at the button's, and its top at the button's bottom or its
    // bottom at the button's top, each within 4 pixels.
    void expectMenuAtButton (juce::Button& button)
    {
        ASSERT_TRUE (button.isShowing ());
        // A menu closes at once while no window of the program has the focus,
        // as when a click on the button had brought the window forward.
        button.setWantsKeyboardFocus (true);
        button.grabKeyboardFocus ();
        button.triggerClick ();
        runMessageLoop (150);
        auto* menu = findOpenMenu (*editor->getTopLevelComponent ());
        ASSERT_NE (menu, nullptr);
        const auto menuArea = menu->getScreenBounds ();
        const auto buttonArea = button.getScreenBounds ();
        EXPECT_LE (std::abs (menuArea.getX () - buttonArea.getX ()), 4)
            << "menu " << menuArea.toString () << ", button " << buttonArea.toString ();
        const int below = std::abs (menuArea.getY () - buttonArea.getBottom ());
        const int above = std::abs (menuArea.getBottom () - buttonArea.getY ());
        EXPECT_LE (juce::jmin (below, above), 4)
            << "menu " << menuArea.toString () << ", button " << buttonArea.toString ();
        // The menu is wholly inside the window.
        EXPECT_TRUE (editor->getTopLevelComponent ()->getScreenBounds ().contains (menuArea));
        juce::PopupMenu::dismissAllActiveMenus ();
        runMessageLoop (100);
        EXPECT_EQ (findOpenMenu (*editor->getTopLevelComponent ()), nullptr);
    }
};

TEST_F (EditorMenusOpenAtTheirButtons, ArpeggiatorPatternMenu)
{
    editor->showPage (arpPageIndex);
    runMessageLoop (30);
    ASSERT_NE (editor->arpPanel, nullptr);
    expectMenuAtButton (*editor->arpPanel->patternButton);
}

TEST_F (EditorMenusOpenAtTheirButtons, SequencerPresetMenu)
{
    editor->showPage (sequencerPageIndex);
    runMessageLoop (30);
    ASSERT_NE (editor->sequencerPanel, nullptr);
    expectMenuAtButton (*editor->sequencerPanel->presetButton);
}
} // namespace
} // namespace kelvo
