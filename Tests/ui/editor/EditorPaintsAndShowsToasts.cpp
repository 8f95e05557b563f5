// The editor's background, the single toast and its dismissal, and dialogs
// shown inside the editor.

#include "EditorTestSupport.h"

#include "processor/StandaloneSettingsFile.h"

#include "../widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

class EditorPaintsAndShowsToasts : public ::testing::Test
{
protected:
    std::unique_ptr<FMEditor> open (bool standalone, int w, int h)
    {
        processor = makeProcessor (standalone);
        auto editor = openEditor (*processor);
        if (editor != nullptr)
            editor->setSize (w, h);
        return editor;
    }

    std::vector<ToastNotification*> toastsIn (FMEditor& editor)
    {
        std::vector<ToastNotification*> toasts;
        for (auto* child : editor.overlayLayer.getChildren ())
            if (auto* t = dynamic_cast<ToastNotification*> (child))
                toasts.push_back (t);
        return toasts;
    }

    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
};

TEST_F (EditorPaintsAndShowsToasts, BackgroundRunsFromCornerToCorner)
{
    auto editor = open (false, 726, 513);
    ASSERT_NE (editor, nullptr);
    // First colour: window background 0.11 of the way to the tertiary accent;
    // second: the background's channels times 1 / 1.12, truncated.
    auto paintedBackground = [&editor]
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth (), editor->getHeight (), true);
        juce::Graphics g (image);
        editor->paint (g);
        return image;
    };
    const auto image = paintedBackground ();
    EXPECT_TRUE (pixelNear (image, 1, 1, juce::Colour (0xff1a2024), 2));
    EXPECT_TRUE (pixelNear (image, 724, 511, juce::Colour (0xff17191d), 2));

    // The full-window visualization paints the editor flat.
    editor->visualizationFullscreen = true;
    const auto flat = paintedBackground ();
    for (int y = 0; y < flat.getHeight (); y += 7)
        for (int x = 0; x < flat.getWidth (); x += 7)
            ASSERT_EQ (flat.getPixelAt (x, y).getARGB (), 0xff080604u) << x << ", " << y;
    editor->visualizationFullscreen = false;
}

TEST_F (EditorPaintsAndShowsToasts, ANewToastReplacesTheOldOneAndIsCentred)
{
    auto editor = open (true, 726, 527);
    ASSERT_NE (editor, nullptr);
    editor->showToast ("First", "One line.");
    editor->showToast ("Second", "One line.");
    const auto toasts = toastsIn (*editor);
    ASSERT_EQ (toasts.size (), 1u);
    EXPECT_EQ (toasts[0]->title, "Second");
    EXPECT_EQ (toasts[0], editor->toast.get ());
    // 520 wide, 119 high for one line, centred in the 726 x 527 design area.
    EXPECT_TRUE (boundsAre (designBounds (*editor, *toasts[0]), 103, 204, 520, 119));
    EXPECT_EQ (editor->rootComponent.getChildren ().getLast (), &editor->overlayLayer) << "toasts are above everything";

    // A low design area cuts the toast, never below 104.
    editor->setSize (600, 400);
    const int hd = editor->rootComponent.getHeight ();
    EXPECT_EQ (editor->toast->getHeight (), juce::jmax (104, juce::jmin (119, hd - 32)));
}

TEST_F (EditorPaintsAndShowsToasts, ABackgroundClickDismissesThatToastOnce)
{
    auto editor = open (true, 726, 527);
    ASSERT_NE (editor, nullptr);
    editor->showToast ("First", "One line.");
    const auto click = mouseEventAt (editor->rootComponent, {5.0f, 300.0f});
    editor->mouseDown (click);
    editor->mouseDown (click);
    // Replaced before the posted calls run: the new toast is not theirs.
    editor->showToast ("Second", "Another line.");
    runMessageLoop (30);
    ASSERT_NE (editor->toast, nullptr);
    EXPECT_EQ (editor->toast->title, "Second");

    editor->mouseDown (click);
    runMessageLoop (30);
    EXPECT_EQ (editor->toast, nullptr);
    EXPECT_TRUE (toastsIn (*editor).empty ());

    // The toast's own click closes it as well.
    editor->showToast ("Third", "Line.");
    editor->toast->timerCallback ();
    EXPECT_EQ (editor->toast, nullptr);
}

TEST_F (EditorPaintsAndShowsToasts, DialogsStillOpenAreDeletedWithTheEditor)
{
    auto editor = open (false, 726, 513);
    ASSERT_NE (editor, nullptr);
    // A dialog the editor showed and one that has already closed itself.
    auto* open = new juce::Component ();
    editor->overlayLayer.addAndMakeVisible (open);
    editor->openAlertWindows.emplace_back (open);
    auto* closed = new juce::Component ();
    editor->openAlertWindows.emplace_back (closed);
    delete closed;

    juce::Component::SafePointer<juce::Component> watch (open);
    editor.reset ();
    EXPECT_EQ (watch.getComponent (), nullptr) << "the open dialog is deleted with the editor";
}

TEST_F (EditorPaintsAndShowsToasts, ADamagedSettingsFileIsToldOnceWithWhereTheOldFileIs)
{
    // What the standalone program finds before its window opens.
    const auto settings = juce::File::createTempFile (".settings");
    ASSERT_TRUE (settings.replaceWithText ("<PROPERTIES><VALUE name=\"x\" val=unquoted/></PROPERTIES>"));
    const auto check = checkStandaloneSettingsFile (settings);
    ASSERT_TRUE (check.movedAside);

    auto editor = open (true, 726, 527);
    ASSERT_NE (editor, nullptr);
    editor->timerCallback ();
    const auto toasts = toastsIn (*editor);
    ASSERT_EQ (toasts.size (), 1u);
    EXPECT_EQ (toasts[0]->title, "Settings reset");
    EXPECT_TRUE (toasts[0]->message.contains (check.aside.getFullPathName ())) << toasts[0]->message;

    // Dismissed, it does not come back.
    editor->toast.reset ();
    editor->timerCallback ();
    EXPECT_TRUE (toastsIn (*editor).empty ());
    check.aside.deleteFile ();
}

} // namespace
} // namespace kelvo
