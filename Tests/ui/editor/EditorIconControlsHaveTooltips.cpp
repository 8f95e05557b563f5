// Every control that shows only an icon (or a lone sign) says what it does
// when the pointer rests on it: on every page of the editor, in the standalone
// program and in the plug-in, with an effect card on the Effects page and the
// tutorial open on each of its pages.

#include "EditorTestSupport.h"

#include "ui/editor/ControlHelpTexts.h"
#include "ui/effects/editor/EffectsPageMembers.h"
#include "ui/widgets/ThreeStateModButton.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// A button whose face carries no word: a drawn icon, an arrow or a sign. A
// knob's modulation badge is the knob's face, named by the knob's caption.
bool isIconOnly (juce::Button& b)
{
    if (dynamic_cast<ThreeStateModButton*> (&b) != nullptr)
        return false;
    if (auto* action = dynamic_cast<PresetActionButton*> (&b))
        return action->arrowDirection != 0 || action->text == "+" || action->text == "-" || action->text.isEmpty ();
    if (auto* text = dynamic_cast<juce::TextButton*> (&b))
        return text->getButtonText ().isEmpty ();
    if (dynamic_cast<juce::ToggleButton*> (&b) != nullptr)
        return b.getButtonText ().isEmpty ();
    // The instrument's own icon buttons draw their face and have no text.
    return true;
}

// Shown inside the editor: the control and every parent up to the editor visible.
bool shownInside (FMEditor& editor, juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent ())
    {
        if (!p->isVisible ())
            return false;
        if (p == &editor)
            return true;
    }
    return false;
}

// The text a resting pointer shows: the control's tooltip or, for a part of a
// control, that of the nearest ancestor up to the editor (as the editor's
// tooltip window answers once its window has the focus).
juce::String tipFor (FMEditor& editor, juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent ())
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (p))
            if (const auto tip = client->getTooltip (); tip.isNotEmpty ())
                return tip;
        if (p == &editor)
            break;
    }
    return {};
}

// The tooltip of each icon-only control shown inside the editor that takes
// clicks (the tutorial's display copies take none), by a description.
void collect (FMEditor& editor, juce::Component& c, const juce::String& where,
              std::map<juce::String, juce::String>& found)
{
    if (!c.isVisible ())
        return;
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    if (auto* b = dynamic_cast<juce::Button*> (&c);
        b != nullptr && self && isIconOnly (*b) && !b->getBounds ().isEmpty () && shownInside (editor, c))
    {
        const auto name = where + ": " + juce::String (typeid (c).name ()) + " '" + c.getName () + "' at " +
                          editor.getLocalArea (&c, c.getLocalBounds ()).toString ();
        found[name] = tipFor (editor, c);
    }
    if (!self && !children)
        return; // a display copy, with its parts
    for (auto* child : c.getChildren ())
        collect (editor, *child, where, found);
}

class EditorIconControls : public ::testing::Test
{
protected:
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display (EditorTestsUnderXvfb)";
    }
    void TearDown () override { close (); }

    void open (bool standalone)
    {
        close ();
        processor = makeProcessor (standalone);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, 527);
        editor->appendEffect (InstrumentEffectType::Reverb);
        editor->setVisible (true); // as a host shows it
    }
    void close ()
    {
        editor.reset ();
        processor.reset ();
        runMessageLoop (20);
    }

    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorIconControls, EveryIconOnlyControlHasATooltip)
{
    for (const bool standalone : {true, false})
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        open (standalone);
        ASSERT_NE (editor, nullptr);
        std::map<juce::String, juce::String> found;
        const auto walk = [&] (const juce::String& where)
        {
            runMessageLoop (20);
            collect (*editor, *editor, where, found);
        };

        // Each page the bar opens, and Settings from the header.
        for (auto* button : editor->navBar.buttonsInBarOrder ())
            if (button != nullptr && button != editor->navBar.helpButton.get ())
            {
                button->onClick ();
                walk ("page " + button->getTooltip ());
            }
        editor->header.settingsButton->onClick ();
        walk ("Settings");

        // The tutorial, page by page.
        editor->showHelp ();
        for (int page = 0; page < HelpTutorialView::numPages; ++page)
        {
            editor->helpView->setPage (page);
            walk ("tutorial page " + juce::String (page + 1));
        }

        ASSERT_GT (found.size (), 20u) << "the walk reached the controls";
        for (const auto& [control, tip] : found)
            EXPECT_TRUE (tip.trim ().isNotEmpty ()) << control << " has no tooltip";
    }
}

// The controls the round of trying found silent, with the tooltips they now
// give: short and in the wording of their neighbours.
TEST_F (EditorIconControls, TheControlsFoundSilentSayWhatTheyDo)
{
    open (true);
    ASSERT_NE (editor, nullptr);
    auto& e = *editor;
    EXPECT_EQ (tipFor (e, *e.header.previousPresetButton), "Previous preset");
    EXPECT_EQ (tipFor (e, *e.header.nextPresetButton), "Next preset");
    EXPECT_EQ (tipFor (e, *e.header.powerButton), "Sound on / off");
    EXPECT_EQ (tipFor (e, *e.header.settingsButton), "Settings");
    EXPECT_EQ (tipFor (e, *e.importBankButton), "Import user bank (ZIP) or preset (XML)");
    for (size_t k = 0; k < e.cardInfoButtons.size (); ++k)
        EXPECT_EQ (tipFor (e, *e.cardInfoButtons[k]), "About " + juce::String (controlHelpTexts ()[k].title)) << k;
    ASSERT_NE (e.recordButton, nullptr);
    EXPECT_EQ (tipFor (e, *e.recordButton), "Record what you play to a WAV file");
}
} // namespace
} // namespace kelvo
