// The tutorial opens by itself on the user's first editor only, starts at
// its first page whenever the Help button opens it, its arrows turn the page
// without closing it, and the Help button or the last page's DONE closes it.

#include "EditorTestSupport.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

class EditorHelpTutorial : public ::testing::Test
{
protected:
    FreshHome home;
};

TEST_F (EditorHelpTutorial, OnlyTheFirstEditorOfAUserOpensIt)
{
    for (const bool standalone : {true, false})
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        const auto marker = HelpTutorialView::helpSeenFile ();
        EXPECT_EQ (marker.getFileName (), "Kelvo Vorrel-help-seen.txt");
        EXPECT_EQ (marker.getParentDirectory (), settingsFile ("x").getParentDirectory ());
        marker.deleteFile ();

        auto processor = makeProcessor (standalone);
        {
            auto first = openEditor (*processor, true);
            ASSERT_NE (first, nullptr);
            EXPECT_TRUE (marker.existsAsFile ());
            EXPECT_EQ (marker.loadFileAsString (), "1");
            EXPECT_TRUE (first->helpVisible);
            EXPECT_TRUE (first->helpView->isVisible ());
            EXPECT_EQ (first->helpView->getPage (), 0);
            EXPECT_EQ (first->helpView->pageTitle (), "EASILY ASSIGN THE KNOBS");
            // The page behind it is hidden while the tutorial covers it.
            EXPECT_FALSE (first->instrumentViewport.isVisible ());
            EXPECT_TRUE (first->navBar.helpButton->selected);
            EXPECT_FALSE (first->navBar.mainButton->selected);
        }
        {
            auto second = openEditor (*processor, true);
            ASSERT_NE (second, nullptr);
            EXPECT_FALSE (second->helpVisible);
            EXPECT_FALSE (second->helpView->isVisible ());
            EXPECT_TRUE (second->instrumentViewport.isVisible ());
        }
    }
}

TEST_F (EditorHelpTutorial, AMarkerThatCannotBeWrittenShowsItAgainNextTime)
{
    // A plain file where the settings folder belongs: the folder cannot be made.
    const auto folder = HelpTutorialView::helpSeenFile ().getParentDirectory ();
    folder.deleteRecursively ();
    folder.getParentDirectory ().createDirectory ();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    auto processor = makeProcessor (true);
    for (int opening = 0; opening < 2; ++opening)
    {
        auto editor = openEditor (*processor, true);
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (editor->helpVisible) << "opening " << opening;
    }
    EXPECT_FALSE (HelpTutorialView::helpSeenFile ().existsAsFile ());
    folder.deleteFile ();
}

TEST_F (EditorHelpTutorial, TheHelpButtonStartsAtTheFirstPageAndTheArrowsKeepItOpen)
{
    auto processor = makeProcessor (true);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    ASSERT_FALSE (editor->helpVisible);
    auto& help = *editor->helpView;
    // The standalone program lists its visualization button too.
    EXPECT_TRUE (help.showsVisualizationButton);

    editor->navBar.helpButton->onClick ();
    EXPECT_TRUE (editor->helpVisible);
    help.nextButton.onClick ();
    help.nextButton.onClick ();
    EXPECT_EQ (help.getPage (), 2);
    EXPECT_TRUE (help.isVisible ());
    EXPECT_TRUE (editor->helpVisible);
    // A second press while it is open closes it, back to the page it covered.
    editor->navBar.helpButton->onClick ();
    EXPECT_FALSE (editor->helpVisible);
    EXPECT_FALSE (help.isVisible ());
    EXPECT_TRUE (editor->instrumentViewport.isVisible ());
    EXPECT_TRUE (editor->navBar.mainButton->selected);
    EXPECT_FALSE (editor->navBar.helpButton->selected);
    editor->navBar.helpButton->onClick ();
    EXPECT_TRUE (help.isVisible ());
    EXPECT_EQ (help.getPage (), 0) << "reopened at the first page";
    help.setPage (2);

    editor->navBar.mainButton->onClick ();
    EXPECT_FALSE (editor->helpVisible);
    EXPECT_FALSE (help.isVisible ());
    editor->navBar.helpButton->onClick ();
    EXPECT_EQ (help.getPage (), 0);
    EXPECT_TRUE (help.isVisible ());
}

// The way out from the last page: DONE, shown there only, returns to the
// page the tutorial covered, with that page's button marked again.
TEST_F (EditorHelpTutorial, DoneOnTheLastPageClosesIt)
{
    auto processor = makeProcessor (true);
    auto editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    editor->setSize (726, 527);
    editor->showPage (browsePageIndex);
    editor->navBar.helpButton->onClick ();
    auto& help = *editor->helpView;
    ASSERT_TRUE (help.isVisible ());
    for (int page = 0; page < HelpTutorialView::numPages; ++page)
    {
        help.setPage (page);
        EXPECT_EQ (help.doneButton.isVisible (), page == HelpTutorialView::numPages - 1) << page;
    }
    // Inside the view, in the arrows' row, clear of the next arrow.
    EXPECT_TRUE (help.getLocalBounds ().contains (help.doneButton.getBounds ()));
    EXPECT_EQ (help.doneButton.getY (), help.nextButton.getY ());
    EXPECT_GE (help.doneButton.getX (), help.nextButton.getRight ());
    EXPECT_EQ (help.doneButton.text, "DONE");

    help.doneButton.triggerClick ();
    runMessageLoop (30);
    EXPECT_FALSE (editor->helpVisible);
    EXPECT_FALSE (help.isVisible ());
    EXPECT_TRUE (editor->browsePage.isVisible ());
    EXPECT_TRUE (editor->navBar.browseButton->selected);
    EXPECT_FALSE (editor->navBar.helpButton->selected);
}

TEST_F (EditorHelpTutorial, ThePageButtonCopiesFollowTheBar)
{
    for (const bool standalone : {true, false})
    {
        auto processor = makeProcessor (standalone);
        auto editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        auto& help = *editor->helpView;
        std::vector<int> kinds;
        for (auto* b : editor->navBar.buttonsInBarOrder ())
            if (b != nullptr)
                kinds.push_back (b->icon);
        ASSERT_EQ (help.pageButtons.size (), kinds.size ());
        for (size_t i = 0; i < kinds.size (); ++i)
            EXPECT_EQ (help.pageButtons[i]->icon, kinds[i]);
        EXPECT_EQ (help.showsVisualizationButton, standalone);
        EXPECT_EQ (help.showsPerformanceKeysButton, standalone);
        EXPECT_TRUE (help.logoDemo.image.isValid ());
    }
}

TEST_F (EditorHelpTutorial, PageTwoExplainsEveryButtonOfTheBar)
{
    for (const bool standalone : {true, false})
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto processor = makeProcessor (standalone);
        auto editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, 527);
        // The square buttons of the two bar rows right of the preset name.
        int shown = 0;
        for (auto* b : editor->navBar.buttonsInBarOrder ())
            shown += b != nullptr && b->isVisible () ? 1 : 0;
        for (juce::Component* c :
             std::initializer_list<juce::Component*>{editor->header.settingsButton.get (),
                                                     editor->fullscreenButton.get (), editor->keysToggleButton.get ()})
            shown += c != nullptr && c->isVisible () ? 1 : 0;
        EXPECT_EQ (shown, standalone ? 12 : 10);

        editor->navBar.helpButton->onClick ();
        auto& help = *editor->helpView;
        help.setPage (1);
        // One line for the logo, one for each button.
        ASSERT_EQ ((int)help.geometry.listTexts.size (), shown + 1);
        for (const auto& text : help.geometry.listTexts)
            EXPECT_FALSE (text.isEmpty ());
        EXPECT_EQ (help.keysDemo.isVisible (), standalone);
    }
}
} // namespace
} // namespace kelvo
