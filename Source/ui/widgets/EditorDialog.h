#pragma once

#include "ui/widgets/RoundedTextBoxLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// A question or notice shown inside the editor. It is an alert window, so its
// buttons, fields, results and modal callback work as the framework's do, but
// it is drawn as one of the editor's own cards (palette colours, the program
// typeface, a warning or question mark inside the card) and it lays itself
// out for the room its parent gives it: the message wraps to the card's
// width, a message taller than the room scrolls, and the buttons wrap into
// more rows rather than leave the card. It lays itself out again whenever
// its parent changes size. Buttons and fields are added before it is given
// its parent: the framework lays the window out again for each addition.
class EditorDialog : public juce::AlertWindow
{
public:
    EditorDialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                  juce::Colour accent);
    ~EditorDialog () override;

    // Sizes the card for its parent and centres it there; nothing without a parent.
    void fitToParent ();

    // A note shown in full between the message and the buttons, whatever the
    // room: a message that does not fit beside it scrolls. It is read out
    // after the message. Set before the dialog is given its parent.
    void setNote (const juce::String& text);
    const juce::String& getNoteText () const noexcept { return noteText; }
    // The note's wrapped text, in the dialog's coordinates; empty without a note.
    juce::Rectangle<int> getNoteArea () const noexcept { return noteBody.isVisible () ? noteBody.getBounds () : juce::Rectangle<int> (); }
    const juce::TextLayout& getNoteLayout () const noexcept { return noteBody.layout; }

    const juce::String& getMessageText () const noexcept { return messageText; }
    // The message's view, in the dialog's coordinates, and the height the
    // wrapped text needs (more than the view's height when it scrolls).
    juce::Viewport& getMessageView () noexcept { return messageView; }
    int getMessageTextHeight () const noexcept { return messageBody.getHeight (); }
    // The wrapped message, in the coordinates of the text inside the view.
    const juce::TextLayout& getMessageLayout () const noexcept { return messageBody.layout; }
    int getMessageTextWidth () const noexcept { return messageBody.getWidth (); }
    // The title's line, in the dialog's coordinates.
    juce::Rectangle<int> getTitleArea () const noexcept { return titleArea; }
    // The warning or question mark beside the title; empty for a plain dialog.
    juce::Rectangle<int> getMarkArea () const noexcept { return markArea; }
    static juce::Colour warningMarkColour () { return juce::Colour (0xfff0b040); }

    // Gap between the card and the edge of its parent, and the card's inner padding.
    static constexpr int outerMargin = 12;
    static constexpr int padding = 18;
    static constexpr int preferredWidth = 480;

    // The text with a line break put into every word wider than the width.
    static juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width);

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged () override;
    void parentSizeChanged () override;
    void lookAndFeelChanged () override;

private:
    // The message's text, wrapped to the component's width.
    struct MessageBody : public juce::Component
    {
        juce::TextLayout layout;
        void setText (const juce::String& text, juce::Colour colour, int width);
        void paint (juce::Graphics& g) override;
    };

    struct DialogLookAndFeel : public RoundedTextBoxLookAndFeel
    {
        explicit DialogLookAndFeel (juce::Colour accent);
        void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>&, juce::TextLayout&) override
        {
        }
        juce::Font getAlertWindowFont () override;
        juce::Font getAlertWindowMessageFont () override;
        juce::Font getAlertWindowTitleFont () override;
        int getAlertWindowButtonHeight () override { return buttonHeight; }
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
        juce::Colour accentColour;
    };

    static constexpr int buttonHeight = 32;

    void layOut (juce::Rectangle<int> space);

    juce::String messageText, noteText;
    juce::Colour accentColour;
    DialogLookAndFeel dialogLook;
    juce::Viewport messageView;
    MessageBody messageBody, noteBody;
    juce::Rectangle<int> titleArea, markArea;
    bool layingOut = false;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorDialog)
};
} // namespace kelvo
