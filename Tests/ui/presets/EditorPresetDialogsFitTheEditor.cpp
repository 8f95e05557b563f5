// The editor's dialogs are laid out for the room the editor gives them: at the
// smallest, the default and a large editor size every button lies wholly
// inside the editor, the message wraps to the dialog's width, and a message
// taller than the room scrolls instead of pushing the buttons out.

#include "PresetBrowserTestSupport.h"

#include "ui/widgets/EditorDialog.h"

#include <cstdlib>
#include <functional>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

struct EditorSize
{
    int width, height;
};
// The smallest size the editor allows, its default size, and twice that.
const std::vector<EditorSize> editorSizes{{600, 400}, {726, 527}, {1452, 1054}};

juce::Rectangle<int> inEditor (FMEditor& editor, juce::Component& c)
{
    return editor.getLocalArea (&c, c.getLocalBounds ());
}

std::vector<juce::TextButton*> dialogButtonComponents (juce::Component& dialog)
{
    std::vector<juce::TextButton*> buttons;
    for (auto* child : dialog.getChildren ())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (b);
    return buttons;
}

// Everything a user needs to answer the dialog is on screen inside it.
void expectDialogFits (FMEditor& editor, EditorDialog& dialog)
{
    const auto editorArea = editor.getLocalBounds ();
    const auto own = dialog.getLocalBounds ();
    EXPECT_TRUE (editorArea.contains (inEditor (editor, dialog)))
        << inEditor (editor, dialog).toString () << " in " << editorArea.toString ();

    const auto buttons = dialogButtonComponents (dialog);
    ASSERT_FALSE (buttons.empty ());
    auto& view = dialog.getMessageView ();
    for (size_t i = 0; i < buttons.size (); ++i)
    {
        auto& b = *buttons[i];
        SCOPED_TRACE (b.getButtonText ().toStdString ());
        EXPECT_TRUE (b.isVisible ());
        EXPECT_FALSE (b.getBounds ().isEmpty ());
        EXPECT_TRUE (editorArea.contains (inEditor (editor, b)))
            << inEditor (editor, b).toString () << " in " << editorArea.toString ();
        EXPECT_TRUE (own.contains (b.getBounds ())) << b.getBounds ().toString () << " in " << own.toString ();
        EXPECT_FALSE (b.getBounds ().intersects (view.getBounds ())) << "over the message";
        EXPECT_FALSE (b.getBounds ().intersects (dialog.getTitleArea ())) << "over the title";
        for (size_t j = i + 1; j < buttons.size (); ++j)
            EXPECT_FALSE (b.getBounds ().intersects (buttons[j]->getBounds ())) << buttons[j]->getButtonText ();
        // The label fits its button in the button's font.
        EXPECT_LE (juce::Font (14.0f, juce::Font::bold).getStringWidthFloat (b.getButtonText ()),
                   static_cast<float> (b.getWidth ()));
    }

    // The title line and the message view lie inside the dialog, the message
    // under the title.
    EXPECT_TRUE (own.contains (dialog.getTitleArea ()));
    EXPECT_TRUE (own.contains (view.getBounds ())) << view.getBounds ().toString () << " in " << own.toString ();
    EXPECT_GE (view.getY (), dialog.getTitleArea ().getBottom ());

    // The text wraps inside the view: no line reaches past its width.
    EXPECT_LE (dialog.getMessageTextWidth (), view.getMaximumVisibleWidth ());
    const auto& layout = dialog.getMessageLayout ();
    ASSERT_GT (layout.getNumLines (), 0);
    for (int i = 0; i < layout.getNumLines (); ++i)
        EXPECT_LE (layout.getLine (i).getLineBounds ().getRight (),
                   static_cast<float> (dialog.getMessageTextWidth ()) + 0.5f)
            << "line " << i;

    // All of it shows, or the view scrolls to the rest.
    if (dialog.getMessageTextHeight () > view.getHeight ())
    {
        EXPECT_TRUE (view.isVerticalScrollBarShown ());
        EXPECT_GE (view.getHeight (), 3 * 14) << "a few lines of the message stay in view";
        ASSERT_NE (view.getViewedComponent (), nullptr);
        EXPECT_EQ (view.getViewedComponent ()->getHeight (), dialog.getMessageTextHeight ());
    }
    else
    {
        EXPECT_EQ (view.getHeight (), dialog.getMessageTextHeight ());
    }
}

class EditorPresetDialogsFitTheEditor : public ::testing::Test
{
protected:
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager (PresetDialogTestsUnderXvfb)";
        outside.createDirectory ();
        processor = makeProcessor (true);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
    }
    void TearDown () override
    {
        editor.reset ();
        runMessageLoop (20);
        outside.deleteRecursively ();
    }

    EditorDialog* newestDialog ()
    {
        const auto dialogs = openDialogs (*editor);
        return dialogs.empty () ? nullptr : dynamic_cast<EditorDialog*> (dialogs.back ());
    }

    void resize (const EditorSize& size)
    {
        editor->setSize (size.width, size.height);
        runMessageLoop (10);
        ASSERT_EQ (editor->getWidth (), size.width);
        ASSERT_EQ (editor->getHeight (), size.height);
    }

    FreshHome home;
    juce::File outside = juce::File::createTempFile ("fit");
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};
} // namespace

TEST_F (EditorPresetDialogsFitTheEditor, ImportDialogsOfSmallAndLargeBanks)
{
    for (const int count : {3, 40, 200})
        for (const bool existing : {false, true})
        {
            const auto title = "Bank " + juce::String (count) + (existing ? " kept" : " new");
            // Names of their own: a kept bank's names are taken for the next.
            juce::StringArray names;
            for (int i = 1; i <= count; ++i)
                names.add (title + " preset " + juce::String (i));
            std::vector<const char*> pointers;
            for (const auto& n : names)
                pointers.push_back (n.toRawUTF8 ());
            juce::String bankId;
            const auto archive = makeBankArchive (*processor, outside, title, pointers, existing, bankId);

            // Reading a large archive is slow, so each bank is imported once,
            // at the smallest size, and the open dialog is then checked at the
            // default size too (it lays itself out again for the new room).
            resize (editorSizes[0]);
            ASSERT_TRUE (importAndWait (*editor, archive));
            auto* dialog = newestDialog ();
            ASSERT_NE (dialog, nullptr) << title;
            EXPECT_EQ (dialog->getDescription ().contains ("Existing bank"), existing) << title;
            EXPECT_EQ (dialogButtons (*dialog).size (), existing ? 3 : 2) << title;
            for (const auto& size : {editorSizes[0], editorSizes[1]})
            {
                SCOPED_TRACE (title.toStdString () + " at " + std::to_string (size.width) + "x" +
                              std::to_string (size.height));
                resize (size);
                expectDialogFits (*editor, *dialog);
                // The list of a large bank is longer than any room: it scrolls.
                if (count == 200)
                {
                    auto& view = dialog->getMessageView ();
                    EXPECT_TRUE (view.isVerticalScrollBarShown ());
                    // The wheel over the list reaches the view through whatever lies under the pointer.
                    const auto point = view.getBounds ().getCentre ();
                    auto* under = dialog->getComponentAt (point);
                    ASSERT_NE (under, nullptr);
                    const auto local = under->getLocalPoint (dialog, point).toFloat ();
                    const juce::MouseEvent event (juce::Desktop::getInstance ().getMainMouseSource (), local, {},
                                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                                  0.0f, under, under, juce::Time::getCurrentTime (), local,
                                                  juce::Time::getCurrentTime (), 0, false);
                    juce::MouseWheelDetails wheel{0.0f, -1.0f, false, false, false};
                    view.setViewPosition (0, 0);
                    under->mouseWheelMove (event, wheel);
                    EXPECT_GT (view.getViewPositionY (), 0) << "the wheel scrolls the list";
                    view.setViewPosition (0, 0);
                }
                // Every preset is in the list, the last one too.
                for (const auto& name : {names[0], names[count - 1]})
                    EXPECT_TRUE (dialog->getMessageText ().contains ("\nPads / " + name + "\n") ||
                                 dialog->getMessageText ().endsWith ("\nPads / " + name))
                        << name;
                // What "Update bank" replaces is shown whole, inside the card and above its buttons.
                const auto note = dialog->getNoteArea ();
                EXPECT_EQ (note.isEmpty (), !existing);
                if (existing)
                {
                    EXPECT_TRUE (dialog->getNoteText ().contains ("Update replaces those presets, including local edits"));
                    EXPECT_TRUE (dialog->getLocalBounds ().contains (note)) << note.toString ();
                    EXPECT_GE (static_cast<float> (note.getHeight ()), dialog->getNoteLayout ().getHeight () - 0.5f);
                    EXPECT_GE (note.getY (), dialog->getMessageView ().getBottom ());
                    for (auto* b : dialogButtonComponents (*dialog))
                        EXPECT_LE (note.getBottom (), b->getY ()) << b->getButtonText ();
                }
            }
            answerDialog (*dialog, 0);
            EXPECT_TRUE (openDialogs (*editor).empty ()) << title;
        }
}

TEST_F (EditorPresetDialogsFitTheEditor, AnOpenDialogFollowsTheEditorsSize)
{
    std::vector<const char*> names;
    juce::StringArray storage;
    for (int i = 1; i <= 40; ++i)
        storage.add ("Pad " + juce::String (i));
    for (const auto& n : storage)
        names.push_back (n.toRawUTF8 ());
    juce::String bankId;
    const auto archive = makeBankArchive (*processor, outside, "Forty", names, true, bankId);

    resize (editorSizes[1]);
    ASSERT_TRUE (importAndWait (*editor, archive));
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    for (const auto& size : {editorSizes[0], editorSizes[2], editorSizes[1]})
    {
        SCOPED_TRACE (std::to_string (size.width) + "x" + std::to_string (size.height));
        resize (size);
        expectDialogFits (*editor, *dialog);
    }
    answerDialog (*dialog, 0);
}

TEST_F (EditorPresetDialogsFitTheEditor, DeleteEditAndReplaceFileDialogs)
{
    // A user preset with a long name, so that the question wraps.
    const char* longName = "A very long preset name that fills the field Right up to sixty";
    ASSERT_TRUE (saveUserPresets (*processor, {{longName, "Pads"}}));
    const auto saved = libraryPresetNamed (*processor, longName);
    ASSERT_TRUE (saved.presetId.isNotEmpty ());
    processor->setCurrentPreset (saved);

    // Deep enough that the path alone is wider than any dialog.
    auto folder = outside;
    for (int i = 0; i < 8; ++i)
        folder = folder.getChildFile ("a-folder-with-a-long-name-" + juce::String (i));
    const auto existingFile = folder.getChildFile ("take.wav");

    struct Case
    {
        const char* what;
        std::function<void ()> open;
        juce::StringArray buttons;
    };
    bool answered = false, replace = false;
    const std::vector<Case> cases{
        {"delete", [this] { editor->confirmDeleteCurrentPreset (); }, {"Delete", "Cancel"}},
        {"edit", [this] { editor->showEditPresetDialog (); }, {"Save", "Cancel"}},
        {"replace file",
         [&]
         {
             editor->askToReplaceLiveExportFile (existingFile,
                                                 [&] (bool yes)
                                                 {
                                                     answered = true;
                                                     replace = yes;
                                                 });
         },
         {"Replace", "Cancel"}},
    };
    for (const auto& c : cases)
        for (const auto& size : editorSizes)
        {
            SCOPED_TRACE (std::string (c.what) + " at " + std::to_string (size.width) + "x" +
                          std::to_string (size.height));
            resize (size);
            c.open ();
            auto* dialog = newestDialog ();
            ASSERT_NE (dialog, nullptr);
            EXPECT_EQ (dialogButtons (*dialog), c.buttons);
            expectDialogFits (*editor, *dialog);
            // Fields stay inside the dialog, above the buttons.
            for (auto* child : dialog->getChildren ())
                if (dynamic_cast<juce::TextEditor*> (child) != nullptr ||
                    dynamic_cast<juce::ComboBox*> (child) != nullptr)
                {
                    EXPECT_TRUE (dialog->getLocalBounds ().contains (child->getBounds ()));
                    for (auto* b : dialogButtonComponents (*dialog))
                        EXPECT_LT (child->getBottom (), b->getY ());
                    EXPECT_GE (child->getY (), dialog->getMessageView ().getBottom ());
                }
            answerDialog (*dialog, 0);
        }

    // The dialog's answer still reaches its caller as before.
    resize (editorSizes[1]);
    editor->askToReplaceLiveExportFile (existingFile,
                                        [&] (bool yes)
                                        {
                                            answered = true;
                                            replace = yes;
                                        });
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    answerDialog (*dialog, 1);
    EXPECT_TRUE (answered);
    EXPECT_TRUE (replace);
}

TEST_F (EditorPresetDialogsFitTheEditor, DrawnAsAnEditorCardWithItsMarkInside)
{
    resize (editorSizes[1]);
    const char* name = "Card";
    ASSERT_TRUE (saveUserPresets (*processor, {{name, "Pads"}}));
    processor->setCurrentPreset (libraryPresetNamed (*processor, name));
    editor->confirmDeleteCurrentPreset ();
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->isOnDesktop ());
    EXPECT_EQ (dialog->getParentComponent (), &editor->overlayLayer);

    const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds (), false);
    const auto opaque = [&image] (int x, int y) { return image.getPixelAt (x, y).withAlpha ((juce::uint8)255); };
    // The card's fill in the space between the title and the buttons, and
    // the accent's dark shade on its outline.
    const auto title = dialog->getTitleArea ();
    EXPECT_EQ (opaque (dialog->getWidth () / 2, title.getBottom () + 4), themePalette ().cardFill);
    EXPECT_EQ (opaque (dialog->getWidth () / 2, 0), makeColourShades (editor->accentColours.primary).dark);
    // The warning mark sits inside the card, left of the title, in its
    // own colour; the rounded card leaves the dialog's corner clear.
    const auto mark = dialog->getMarkArea ();
    ASSERT_FALSE (mark.isEmpty ());
    EXPECT_TRUE (dialog->getLocalBounds ().reduced (EditorDialog::padding / 2).contains (mark));
    EXPECT_LE (mark.getRight (), title.getX ());
    EXPECT_EQ (opaque (mark.getX () + 4, mark.getCentreY ()), EditorDialog::warningMarkColour ());
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha (), 255);
    answerDialog (*dialog, 0);
}
} // namespace kelvo
