// A dialog or the save-as overlay lies over the whole editor: the two bar
// buttons that live on the editor itself (the visualization's eye and the
// keys toggle) must neither show through it nor take clicks meant for it,
// and come back once it is gone. A toast covers nothing.

#include "EditorTestSupport.h"

#include "ui/presets/PresetSaveAsOverlay.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// The component that a click at the centre of the button would reach.
bool buttonTakesItsClick (FMEditor& editor, juce::Component& button)
{
    const auto centre = editor.getLocalArea (&button, button.getLocalBounds ()).getCentre ();
    auto* hit = editor.getComponentAt (centre);
    return hit == &button || button.isParentOf (hit);
}

PresetSaveAsOverlay* openSaveAsOverlay (FMEditor& editor)
{
    for (auto* child : editor.overlayLayer.getChildren ())
        if (auto* overlay = dynamic_cast<PresetSaveAsOverlay*> (child))
            return overlay;
    return nullptr;
}

TEST (EditorOverlaysCoverTheBarButtons, SaveAsOverlayLiesOverTheEyeAndTheKeysToggle)
{
    test::FreshHome home;
    auto processor = test::makeProcessor (true);
    auto editor = test::openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    // On screen, as in a window: only a showing overlay tells its parent
    // that it went away.
    ASSERT_TRUE (ignoreXErrors ());
    editor->setName ("Kelvo Vorrel");
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    editor->setSize (726, 527);
    ASSERT_NE (editor->fullscreenButton, nullptr);
    ASSERT_NE (editor->keysToggleButton, nullptr);
    juce::Component* buttons[] = {editor->fullscreenButton.get (), editor->keysToggleButton.get ()};

    for (auto* b : buttons)
        EXPECT_TRUE (buttonTakesItsClick (*editor, *b)) << b->getName ();

    editor->showSaveAsOverlay (false);
    auto* overlay = openSaveAsOverlay (*editor);
    ASSERT_NE (overlay, nullptr);
    for (auto* b : buttons)
        EXPECT_FALSE (buttonTakesItsClick (*editor, *b)) << b->getName ();

    // A later layout pass (a resized window) keeps the order.
    editor->setSize (1089, 790);
    for (auto* b : buttons)
        EXPECT_FALSE (buttonTakesItsClick (*editor, *b)) << b->getName ();

    overlay->finish (false);
    test::runMessageLoop (50);
    ASSERT_EQ (openSaveAsOverlay (*editor), nullptr);
    for (auto* b : buttons)
        EXPECT_TRUE (buttonTakesItsClick (*editor, *b)) << b->getName ();
}

TEST (EditorOverlaysCoverTheBarButtons, AToastLeavesThemOnTop)
{
    test::FreshHome home;
    auto processor = test::makeProcessor (true);
    auto editor = test::openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->setSize (726, 527);
    ASSERT_NE (editor->fullscreenButton, nullptr);
    editor->showToast ("Preset saved", "Saved to the user bank.");
    EXPECT_TRUE (buttonTakesItsClick (*editor, *editor->fullscreenButton));
    EXPECT_TRUE (buttonTakesItsClick (*editor, *editor->keysToggleButton));
}
} // namespace
} // namespace kelvo
