// The notices view: opened and closed from the settings page, its two tabs
// and the texts behind them, the read-only text view and the format logo.

#include "EditorTestSupport.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Keeps one plug-in editor alive for the length of each test. The tests start from open (), which
// leaves the settings page showing with the notices view still hidden, and then either press the
// buttons through their onClick handlers or call the editor's own methods. Every check reads the
// same text view, whose content depends on the tab chosen last.
class EditorNoticesView : public ::testing::Test
{
protected:
    // Must run first in a test, since both pointers are null until then. The returned reference
    // stays valid until the fixture is destroyed.
    FMEditor& open ()
    {
        processor = makeProcessor (false);
        editor = openEditor (*processor);
        EXPECT_NE (editor, nullptr);
        editor->setSize (726, 513);
        // Calling the handler directly runs it before the next line, so the settings page is open
        // on return and no message loop has to run.
        editor->header.settingsButton->onClick ();
        return *editor;
    }

    // Members are destroyed in reverse order: the editor goes before the processor it was opened
    // on, and the home outlives both.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

// One walk through the states, where each block starts from what the one before it left behind, so
// the blocks can't be reordered.
TEST_F (EditorNoticesView, TheNoticesButtonOpensAndClosesTheViewOnTheLastTab)
{
    auto& e = open ();
    ASSERT_NE (e.noticesButton, nullptr);
    EXPECT_EQ (e.noticesButton->text, "KELVO AND 3RD PARTY LICENSES");
    EXPECT_FALSE (e.noticesView.isVisible ());

    e.noticesButton->onClick ();
    EXPECT_TRUE (e.noticesView.isVisible ());
    EXPECT_FALSE (e.settingsViewport.isVisible ());
    EXPECT_TRUE (e.noticesButton->selected);
    EXPECT_EQ (e.backToSettingsButton->text, "BACK TO SETTINGS");
    EXPECT_EQ (e.productTermsTab->text, "KELVO VORREL");
    EXPECT_EQ (e.libraryNoticesTab->text, "3RD PARTY");
    EXPECT_TRUE (e.productTermsTab->selected) << "the first opening shows the product's terms";
    EXPECT_FALSE (e.libraryNoticesTab->selected);
    EXPECT_TRUE (e.noticesText.getText ().contains ("GNU General Public License"));

    // Choosing a tab swaps the selection and the text but leaves the view open.
    e.libraryNoticesTab->onClick ();
    EXPECT_TRUE (e.libraryNoticesTab->selected);
    EXPECT_FALSE (e.productTermsTab->selected);
    EXPECT_EQ (e.noticesText.getCaretPosition (), 0) << "a new text starts at its top";

    // The second click hides the view; the next opening keeps the tab.
    e.noticesButton->onClick ();
    EXPECT_FALSE (e.noticesView.isVisible ());
    EXPECT_TRUE (e.settingsViewport.isVisible ());
    EXPECT_FALSE (e.noticesButton->selected);
    // The handler toggles, so this third call opens the view again, now with the library tab still
    // selected from before.
    e.noticesButton->onClick ();
    EXPECT_TRUE (e.libraryNoticesTab->selected);
    EXPECT_TRUE (e.noticesText.getText ().contains ("THIRD-PARTY NOTICES"));

    // Opening the settings page again closes it.
    e.header.settingsButton->onClick ();
    EXPECT_FALSE (e.noticesView.isVisible ());
    EXPECT_FALSE (e.noticesButton->selected);
}

TEST_F (EditorNoticesView, TheLibraryNoticesNameEveryLibraryAndTheTypeface)
{
    auto& e = open ();
    // The argument picks the text: true for the library notices, false for the product's terms.
    // The text is set even though the view hasn't been opened here.
    e.showNoticesText (true);
    const auto text = e.noticesText.getText ();
    // Every library the two deliverables link, with the licence it comes under.
    const char* const named[] = {"JUCE 7.0.5", "VST3 SDK", "zlib", "libpng", "libjpeg", "FLAC", "Ogg", "Vorbis",
                                 "FreeType", "Brotli", "ALSA", "libX11", "libxcb", "libXau", "libXdmcp", "libbsd",
                                 "libmd", "GNU C Library", "libstdc++", "Inter typeface"};
    for (const char* name : named)
        EXPECT_TRUE (text.contains (name)) << name;
    // Licence names are matched without regard to case, while the library names above must match
    // exactly.
    const char* const licences[] = {"GPL-3", "ISC", "SIL Open Font License", "BSD-3-clause", "Zlib"};
    for (const char* licence : licences)
        EXPECT_TRUE (text.containsIgnoreCase (licence)) << licence;

    // Switching back must replace the text, not append to it, which the missing heading below
    // proves.
    e.showNoticesText (false);
    const auto terms = e.noticesText.getText ();
    EXPECT_TRUE (terms.contains ("Kelvo Vorrel"));
    EXPECT_TRUE (terms.contains ("version 3"));
    EXPECT_FALSE (terms.contains ("THIRD-PARTY NOTICES"));
}

TEST_F (EditorNoticesView, TheTextIsReadOnlyOnTheCardColourAndTheLogoIsOurs)
{
    auto& e = open ();
    e.toggleNoticesView ();
    EXPECT_TRUE (e.noticesText.isReadOnly ());
    EXPECT_TRUE (e.noticesText.isMultiLine ());
    EXPECT_FALSE (e.noticesText.isCaretVisible ());
    EXPECT_FALSE (e.noticesText.getWantsKeyboardFocus ());
    EXPECT_EQ (e.noticesText.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff22262c));
    EXPECT_EQ (e.noticesText.findColour (juce::TextEditor::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (e.noticesText.findColour (juce::TextEditor::outlineColourId).getAlpha (), 0);

    // Typing into the view changes nothing.
    const auto before = e.noticesText.getText ();
    // The key goes straight to the view, past the focus it refuses, so it is the read-only state
    // itself that has to reject the letter.
    e.noticesText.keyPressed (juce::KeyPress ('x', 0, 'x'));
    EXPECT_EQ (e.noticesText.getText (), before);

    const auto logo = e.pluginFormatLogo.getImage ();
    EXPECT_TRUE (logo.isValid ());
    EXPECT_GT (logo.getWidth (), 0);
    EXPECT_EQ (e.pluginFormatLogo.getTooltip (), "VST is a registered trademark of Steinberg Media Technologies GmbH.");
    EXPECT_TRUE (boundsAre (e.pluginFormatLogo.getBounds (), 14, 106, 100, 64));
}
} // namespace
} // namespace kelvo
